/*
 * Builds a modal alert, lays it out in the constructor and carries the pressed button's index back
 * to whoever called Go(). A press arrives in MessageReceived(), which hides the window, sends the
 * invoker's message if there is one, records the index in the AlertResult and quits. The blocking
 * Go() waits on that result, which it shares with the window because the window may be gone by the
 * time it wakes. Closing without a press records -1, and the first recorded answer stands.
 */
#include <Alert.h>

#include "ModalWait.h"

#include <AppDefs.h>
#include <Button.h>
#include <Invoker.h>
#include <Message.h>
#include <Screen.h>
#include <String.h>
#include <View.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <new>
#include <vector>

namespace {

enum {
	kMsgAlertButton = '_ABT',
};

const float kMargin = 12;
const float kIconSize = 32;
// 12 + 32 + 12 = 56, right of the icon. An empty alert has no icon and starts its text at kMargin.
const float kTextLeft = kMargin + kIconSize + 12;
const float kMinimumWidth = 310;
const float kButtonGap = 10;
// The smallest gap after the first button with offset spacing; it grows when the alert is wider
// than its buttons need.
const float kOffsetGap = 30;
const float kUsualButtonWidth = 75;
const float kButtonLabelPadding = 20;


// The answer outlives the alert, which deletes itself before Go() returns.
struct AlertResult {
	std::mutex lock;
	std::condition_variable changed;
	bool done = false;
	int32 index = -1;

	// The first call wins and wakes the waiter; later ones return false, so the destructor's -1
	// cannot replace a press.
	bool Finish(int32 which)
	{
		std::lock_guard<std::mutex> guard(lock);
		if (done)
			return false;
		done = true;
		index = which;
		changed.notify_all();
		return true;
	}
};


// False when the answer could not be sent for want of memory or room, so
// that the user may press again.
bool
SendAnswer(BInvoker* invoker, int32 which)
{
	BMessage* message = invoker->Message();
	// With no message there is nothing to send, which counts as answered.
	if (message == NULL)
		return true;
	// The index goes into a copy, so the invoker's own message stays as it was for another try.
	// Replacing comes first because the message may already have a "which" of its own.
	BMessage answer(*message);
	if (answer.InitCheck() != B_OK
		|| (answer.ReplaceInt32("which", which) != B_OK
			&& answer.AddInt32("which", which) != B_OK))
		return false;
	status_t status = invoker->Invoke(&answer);
	// Any other error counts as sent, so the alert still closes.
	return status != B_NO_MEMORY && status != B_WOULD_BLOCK;
}


// Greedy word wrap by pixel width; "\n" ends a line, a word wider than the
// line is broken between characters.
std::vector<BString>
WrapText(const char* text, float width, const BFont& font)
{
	std::vector<BString> lines;
	BString paragraph;
	// Wraps one paragraph. An empty one gives an empty line, so blank lines in the text keep their
	// height.
	auto flushParagraph = [&](const BString& source) {
		BString line;
		const char* p = source.String();
		if (*p == '\0') {
			lines.push_back(BString());
			return;
		}
		while (*p != '\0') {
			const char* wordEnd = p;
			while (*wordEnd != '\0' && *wordEnd != ' ')
				wordEnd++;
			BString word(p, int32(wordEnd - p));
			BString candidate(line);
			if (candidate.Length() > 0)
				candidate << " ";
			candidate << word;
			if (font.StringWidth(candidate.String()) <= width)
				line = candidate;
			else if (line.Length() > 0) {
				lines.push_back(line);
				line = word;
			} else
				line = word;
			// A single word too wide for a line: cut it at character
			// boundaries.
			while (
				font.StringWidth(line.String()) > width && line.Length() > 1) {
				// Shortens the piece until it fits. cut stays at 1 or more, so each round takes
				// something off the line and the loop ends.
				int32 cut = line.Length();
				while (cut > 1) {
					cut--;
					// Bytes of the form 10xxxxxx continue a UTF-8 character, so cut steps back to
					// where the character starts. In "abé", 4 bytes long, cut goes to 3, finds a
					// continuation byte and moves on to 2.
					while (cut > 1 && (uint8(line.ByteAt(cut)) & 0xc0) == 0x80)
						cut--;
					if (font.StringWidth(BString(line.String(), cut).String())
						<= width)
						break;
				}
				lines.push_back(BString(line.String(), cut));
				// The rest becomes the current line, and the next word may still join it.
				line = BString(line.String() + cut);
			}
			p = wordEnd;
			// A run of spaces counts as one break; leading and trailing spaces disappear.
			while (*p == ' ')
				p++;
		}
		lines.push_back(line);
	};

	const char* start = text != NULL ? text : "";
	// The terminating NUL ends the last paragraph as a newline would, so the result has at least
	// one line even for NULL text. "a\n\nb" gives "a", "" and "b".
	for (const char* p = start;; p++) {
		if (*p == '\n' || *p == '\0') {
			flushParagraph(BString(start, int32(p - start)));
			if (*p == '\0')
				break;
			start = p + 1;
		}
	}
	return lines;
}


// The alert's background: its icon and its wrapped text.
class AlertView : public BView {
public:
	AlertView(BRect frame, alert_type type, std::vector<BString> lines,
		float textLeft) :
		BView(frame, "alert", B_FOLLOW_ALL_SIDES, B_WILL_DRAW),
		fType(type),
		fLines(std::move(lines)),
		fTextLeft(textLeft)
	{
		SetViewColor(ui_color(B_PANEL_BACKGROUND_COLOR));
	}

	virtual void Draw(BRect)
	{
		// Rectangle edges are inclusive, hence the -1: 32 pixels run from 12 to 43.
		DrawIcon(BRect(kMargin, kMargin, kMargin + kIconSize - 1,
			kMargin + kIconSize - 1));
		font_height height;
		GetFontHeight(&height);
		// The constructor sizes the window with the same formula; changing one alone would let the
		// text run into the buttons or leave a gap.
		float lineHeight = ceilf(
			height.ascent + height.descent + height.leading);
		SetHighColor(ui_color(B_PANEL_TEXT_COLOR));
		SetLowColor(ViewColor());
		float y = kMargin + ceilf(height.ascent);
		for (const BString& line : fLines) {
			if (line.Length() > 0)
				DrawString(line.String(), BPoint(fTextLeft, y));
			y += lineHeight;
		}
	}

private:
	// The exclamation mark has its dot below the stem, the "i" above. For an icon from 12 to 43
	// the middle is floor(27.5) = 27.
	void DrawMark(BRect icon, rgb_color color, bool exclamation)
	{
		// "!" or "i" as a stem and a dot, centred in the icon.
		float middle = floorf((icon.left + icon.right) / 2);
		SetHighColor(color);
		if (exclamation) {
			FillRect(BRect(middle - 1.5f, icon.top + 8, middle + 1.5f,
				icon.top + 20));
			FillEllipse(BPoint(middle, icon.top + 25), 2.2f, 2.2f);
		} else {
			FillEllipse(BPoint(middle, icon.top + 9), 2.2f, 2.2f);
			FillRect(BRect(middle - 1.5f, icon.top + 14, middle + 1.5f,
				icon.top + 25));
		}
	}

	void DrawIcon(BRect icon)
	{
		rgb_color white = make_color(255, 255, 255);
		switch (fType) {
			case B_INFO_ALERT:
				SetHighColor(make_color(40, 100, 200));
				FillEllipse(icon);
				DrawMark(icon, white, false);
				break;
			case B_IDEA_ALERT:
				SetHighColor(make_color(60, 150, 70));
				FillEllipse(icon);
				DrawMark(icon, white, true);
				break;
			case B_WARNING_ALERT:
			{
				BPoint top((icon.left + icon.right) / 2, icon.top + 1);
				BPoint left(icon.left, icon.bottom - 1);
				BPoint right(icon.right, icon.bottom - 1);
				SetHighColor(make_color(250, 200, 40));
				FillTriangle(top, left, right);
				SetHighColor(make_color(150, 110, 0));
				StrokeTriangle(top, left, right);
				// Three pixels lower, towards the wide part of the triangle.
				DrawMark(icon.OffsetByCopy(0, 3), make_color(0, 0, 0), true);
				break;
			}
			case B_STOP_ALERT:
			{
				// An octagon.
				float cut = floorf(kIconSize * 0.29f);
				// A cut of 29% makes the sides nearly equal: 32 * 0.29 floors to 9, which leaves
				// straight sides of 31 - 18 = 13 and diagonals of about 12.7.
				BPoint points[8] = {
					BPoint(icon.left + cut, icon.top),
					BPoint(icon.right - cut, icon.top),
					BPoint(icon.right, icon.top + cut),
					BPoint(icon.right, icon.bottom - cut),
					BPoint(icon.right - cut, icon.bottom),
					BPoint(icon.left + cut, icon.bottom),
					BPoint(icon.left, icon.bottom - cut),
					BPoint(icon.left, icon.top + cut),
				};
				SetHighColor(make_color(200, 30, 30));
				FillPolygon(points, 8);
				DrawMark(icon, white, true);
				break;
			}
			case B_EMPTY_ALERT:
				break;
		}
	}

	alert_type fType;
	std::vector<BString> fLines;
	float fTextLeft;
};

}


// State from construction to answer. buttons and shortcuts share their index; the result is shared
// with a waiting Go(), and the invoker belongs to the alert once stored.
struct BAlert::Data {
	BString text;
	alert_type type;
	std::vector<BButton*> buttons;
	std::vector<char> shortcuts;
	std::shared_ptr<AlertResult> result;
	BInvoker* invoker = NULL;
	bool started = false;
	// A button could not get its message: the alert cannot be answered.
	bool incomplete = false;
};


BAlert::BAlert(const char* title, const char* text, const char* button1,
	const char* button2, const char* button3, button_width width,
	alert_type type) :
	BAlert(title, text, button1, button2, button3, width, B_EVEN_SPACING, type)
{
}


// Works from widths to heights: the buttons decide the alert's width, the width decides how the
// text wraps, and the wrapped text decides where the buttons go. The frame given to BWindow is
// only provisional.
BAlert::BAlert(const char* title, const char* text, const char* button1,
	const char* button2, const char* button3, button_width width,
	button_spacing spacing, alert_type type) :
	BWindow(BRect(0, 0, kMinimumWidth - 1, 99), title, B_MODAL_WINDOW,
		B_NOT_RESIZABLE | B_NOT_CLOSABLE | B_NOT_ZOOMABLE | B_NOT_MINIMIZABLE),
	fAlertData(new Data)
{
	fAlertData->text = text != NULL ? text : "";
	fAlertData->type = type;
	fAlertData->result = std::make_shared<AlertResult>();

	// At least one button, so the alert can always be answered.
	std::vector<const char*> labels;
	// The first NULL ends the list, so button3 is ignored when button2 is NULL.
	for (const char* label : {button1, button2, button3}) {
		if (label == NULL)
			break;
		labels.push_back(label);
	}
	if (labels.empty())
		labels.push_back("Ok");

	const BFont* font = be_plain_font;
	std::vector<float> widths;
	for (const char* label : labels) {
		float labelWidth = ceilf(font->StringWidth(label))
			+ kButtonLabelPadding;
		// A label 40 pixels wide needs 60 with its padding. It gets 60 with B_WIDTH_FROM_LABEL and
		// at least 75 otherwise.
		widths.push_back(width == B_WIDTH_FROM_LABEL
				? labelWidth
				: std::max(kUsualButtonWidth, labelWidth));
	}
	if (width == B_WIDTH_FROM_WIDEST) {
		float widest = *std::max_element(widths.begin(), widths.end());
		std::fill(widths.begin(), widths.end(), widest);
	}
	float buttonsWidth = 0;
	for (float w : widths)
		buttonsWidth += w;
	bool offset = spacing == B_OFFSET_SPACING && labels.size() > 1;
	// Three buttons of 75 take 225 + 20 = 245, and 265 with the offset gap. With both margins that
	// is 289, still below the minimum of 310.
	buttonsWidth += kButtonGap * (labels.size() - 1);
	if (offset)
		buttonsWidth += kOffsetGap - kButtonGap;

	float textLeft = type == B_EMPTY_ALERT ? kMargin : kTextLeft;
	float alertWidth = std::max(kMinimumWidth,
		ceilf(kMargin + buttonsWidth + kMargin));
	// At the minimum width, an alert with an icon has 310 - 56 - 12 = 242 pixels for its text.
	std::vector<BString> lines = WrapText(fAlertData->text.String(),
		alertWidth - textLeft - kMargin, *font);
	font_height height;
	font->GetHeight(&height);
	float lineHeight = ceilf(height.ascent + height.descent + height.leading);
	// The lower of icon and text counts. The icon ends at 44; two lines of 15 pixels end at 42, so
	// only a third one pushes the buttons down.
	float contentBottom = std::max(type == B_EMPTY_ALERT ? 0
														 : kMargin + kIconSize,
		kMargin + lineHeight * lines.size());

	AlertView* view = new AlertView(BRect(0, 0, alertWidth - 1, 99), type,
		lines, textLeft);
	float buttonTop = ceilf(contentBottom + 14);
	float x = alertWidth - kMargin;
	float buttonHeight = 0;
	std::vector<BButton*> buttons(labels.size());
	// Places the buttons from right to left. In an alert 310 wide, three buttons of 75 start at
	// 223, 138 and 53; offset spacing puts the first at 12 instead.
	for (int32 i = int32(labels.size()) - 1; i >= 0; i--) {
		x -= widths[i];
		float left = offset && i == 0 ? kMargin : x;
		BMessage* message = new (std::nothrow) BMessage(kMsgAlertButton);
		// MessageReceived() ignores a message without a valid index, so a button whose index
		// cannot be stored counts as having no message.
		if (message != NULL && message->AddInt32("which", i) != B_OK) {
			delete message;
			message = NULL;
		}
		if (message == NULL)
			fAlertData->incomplete = true;
		BString name("button");
		name << i;
		BButton* button = new BButton(BRect(left, buttonTop,
										  left + widths[i] - 1, buttonTop + 20),
			name.String(), labels[i], message,
			B_FOLLOW_RIGHT | B_FOLLOW_BOTTOM);
		buttons[i] = button;
		// BButton sets its own height from the font, so the real one is read back here.
		buttonHeight = button->Bounds().Height() + 1;
		x -= kButtonGap;
	}
	float alertHeight = buttonTop + buttonHeight + kMargin;
	// Both sizes are final before the buttons are added. They follow the right and bottom edges,
	// so a later resize would move them.
	view->ResizeTo(alertWidth - 1, alertHeight - 1);
	ResizeTo(alertWidth - 1, alertHeight - 1);
	AddChild(view);
	for (BButton* button : buttons)
		view->AddChild(button);
	fAlertData->buttons = buttons;
	fAlertData->shortcuts.assign(buttons.size(), 0);

	BButton* last = buttons.back();
	SetDefaultButton(last);
	last->MakeFocus(true);

	// Where alerts usually sit: centred across, a little above the middle.
	BRect screen = BScreen(B_MAIN_SCREEN_ID).Frame();
	float left = screen.left + floorf((screen.Width() + 1 - alertWidth) / 2);
	float top = screen.top
		+ floorf((screen.Height() + 1) * 0.4f - alertHeight / 2);
	// If the alert is larger than the screen, its top left corner stays visible.
	MoveTo(std::max(left, screen.left), std::max(top, screen.top));
}


BAlert::~BAlert()
{
	// Closed without an answer (the application quitting): Go() gets -1.
	fAlertData->result->Finish(-1);
	delete fAlertData->invoker;
	delete fAlertData;
}


int32
BAlert::Go()
{
	if (fAlertData->started)
		return B_ERROR;
	fAlertData->started = true;
	if (fAlertData->incomplete) {
		// Closed unanswered, as when the application quits.
		if (Lock())
			Quit();
		return -1;
	}
	// Taken before Show(): once the window runs, a press can delete the alert and fAlertData with
	// it, so nothing below uses a member.
	std::shared_ptr<AlertResult> result = fAlertData->result;
	Show();
	std::unique_lock<std::mutex> guard(result->lock);
	WaitKeepingCallerDrawn(guard, result->changed,
		[&result] { return result->done; });
	return result->index;
}


status_t
BAlert::Go(BInvoker* invoker)
{
	if (fAlertData->started)
		return B_ERROR;
	fAlertData->started = true;
	// Stored before Show(), since a press can follow at once. A refused second Go() returns
	// earlier, so its invoker stays with the caller.
	fAlertData->invoker = invoker;
	if (fAlertData->incomplete) {
		if (Lock())
			Quit();
		return B_NO_MEMORY;
	}
	Show();
	return B_OK;
}


void
BAlert::SetShortcut(int32 index, char key)
{
	// A key of 0 means no shortcut, which is also what each button starts with.
	if (index >= 0 && index < CountButtons())
		fAlertData->shortcuts[index] = key;
}


char
BAlert::Shortcut(int32 index) const
{
	if (index < 0 || index >= CountButtons())
		return 0;
	return fAlertData->shortcuts[index];
}


BButton*
BAlert::ButtonAt(int32 index) const
{
	if (index < 0 || index >= CountButtons())
		return NULL;
	return fAlertData->buttons[index];
}


int32
BAlert::CountButtons() const
{
	return int32(fAlertData->buttons.size());
}


const char*
BAlert::Text() const
{
	return fAlertData->text.String();
}


alert_type
BAlert::Type() const
{
	return fAlertData->type;
}


void
BAlert::MessageReceived(BMessage* message)
{
	if (message->what != kMsgAlertButton) {
		BWindow::MessageReceived(message);
		return;
	}
	int32 which = -1;
	if (message->FindInt32("which", &which) != B_OK || which < 0
		|| which >= CountButtons())
		return;
	// Gone from the screen before Go() returns, so the caller's next alert
	// never shows beside this one.
	Hide();
	if (fAlertData->invoker != NULL
		&& !SendAnswer(fAlertData->invoker, which)) {
		// Nothing has been recorded yet, so showing the window again is enough to allow another
		// press.
		Show();
		return;
	}
	if (!fAlertData->result->Finish(which))
		return;
	// Comes last, because quitting destroys the window and its data.
	Quit();
}


// Looks at keys before the focused view does, so Enter, Escape and shortcuts work wherever the
// focus is. A matching key is used up even when its button is disabled.
void
BAlert::DispatchMessage(BMessage* message, BHandler* handler)
{
	if (message->what == B_KEY_DOWN) {
		// Stays 0 if the field is missing, and 0 matches no shortcut.
		int8 byte = 0;
		int32 modifiers = 0;
		message->FindInt8("byte", &byte);
		message->FindInt32("modifiers", &modifiers);
		int32 count = CountButtons();
		int32 press = -1;
		if (byte == B_ENTER) {
			// SetDefaultButton() may have named another button than the last. If the default is
			// none of these, press stays -1 and Enter goes on to the window.
			for (int32 i = 0; i < count; i++) {
				if (ButtonAt(i) == DefaultButton())
					press = i;
			}
		} else if (byte == B_ESCAPE)
			press = 0;
		else if ((modifiers & B_COMMAND_KEY) == 0) {
			for (int32 i = 0; i < count; i++) {
				char key = fAlertData->shortcuts[i];
				// Case is ignored, and the last of several buttons with the same key wins. The
				// casts keep bytes above 127 from reaching tolower() as negative values.
				if (key != 0 && tolower(uint8(key)) == tolower(uint8(byte)))
					press = i;
			}
		}
		if (press >= 0) {
			BButton* button = ButtonAt(press);
			if (button->IsEnabled())
				button->Invoke();
			return;
		}
	}
	BWindow::DispatchMessage(message, handler);
}


bool
BAlert::QuitRequested()
{
	// Wakes a waiting Go() with -1, unless a press was recorded first.
	fAlertData->result->Finish(-1);
	return true;
}
