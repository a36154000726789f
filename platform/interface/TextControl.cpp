/*
 * Edits a single line of UTF-8 text. Clicks and keys move the caret and the anchor, two byte
 * offsets kept in Data beside the text, and Insert and DeleteSelection change the text between
 * them; ScrollCaretIntoView then corrects the scroll and Invalidate asks for a redraw. Draw and
 * OffsetAt both measure from TextLeft, so a click lands on the character drawn there. SetText
 * repairs bad bytes and KeyDown refuses them, which lets the offset steps rely on whole
 * characters. Only edits by key send the modification message; SetText does not.
 */
#include <TextControl.h>

#include <AppDefs.h>
#include <Message.h>
#include <Window.h>

#include <glib.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

namespace {

// Space between the field's frame and its text.
const float kTextInset = 4.0f;
// Space between the label's end and the field when the divider is derived.
const float kLabelGap = 6.0f;


// Bytes after the first of a character have the top bits 10: in 0xc3 0xa9 (é) the second gives
// 0x80 under the mask, while 'a' (0x61) gives 0x40.
bool
IsContinuation(char c)
{
	return (uint8(c) & 0xc0) == 0x80;
}


// Typed text is inserted only when it is whole UTF-8 without control
// characters: a key that sends anything else is not text.
bool
IsInsertableText(const char* bytes, int32 length)
{
	if (length <= 0 || !g_utf8_validate(bytes, length, NULL))
		return false;
	// Testing single bytes is enough, since each byte of a longer UTF-8 character is 0x80 or
	// above.
	for (int32 i = 0; i < length; i++) {
		if (uint8(bytes[i]) < 0x20 || uint8(bytes[i]) == 0x7f)
			return false;
	}
	return true;
}

}


struct BTextControl::Data {
	std::string text;
	// Byte offsets, always on character boundaries. The selection runs
	// between anchor and caret.
	int32 caret = 0;
	// Equal to the caret when nothing is selected. It stays in place while Shift moves the caret.
	int32 anchor = 0;
	float divider = 0;
	// How far the text is scrolled left to keep the caret in the field.
	float scroll = 0;
	// Owned by the control, which deletes it when it is replaced and at the end.
	BMessage* modification = NULL;

	int32 SelectionStart() const
	{
		return std::min(caret, anchor);
	}
	int32 SelectionEnd() const
	{
		return std::max(caret, anchor);
	}
	bool HasSelection() const
	{
		return caret != anchor;
	}

	// In "aé", three bytes long, offset 3 steps to 2, finds a continuation byte there and goes on
	// to 1, the start of é. The start of the text returns 0.
	int32 PreviousBoundary(int32 offset) const
	{
		if (offset <= 0)
			return 0;
		offset--;
		while (offset > 0 && IsContinuation(text[offset]))
			offset--;
		return offset;
	}

	// The mirror of PreviousBoundary: in "aé" offset 1 passes the continuation byte at 2 and stops
	// at 3. At or past the end it returns the length.
	int32 NextBoundary(int32 offset) const
	{
		int32 length = int32(text.size());
		if (offset >= length)
			return length;
		offset++;
		while (offset < length && IsContinuation(text[offset]))
			offset++;
		return offset;
	}
};


BTextControl::BTextControl(BRect frame, const char* name, const char* label,
	const char* text, BMessage* message, uint32 resizingMode, uint32 flags) :
	BControl(frame, name, label, message, resizingMode, flags),
	fTextData(new Data)
{
	// Set before SetText, which scrolls by the field's width and so needs the divider. Without a
	// label it stays 0 and the field fills the view.
	if (label != NULL && label[0] != '\0')
		fTextData->divider = be_plain_font->StringWidth(label) + kLabelGap;
	SetText(text);
}


BTextControl::~BTextControl()
{
	delete fTextData->modification;
	delete fTextData;
}


void
BTextControl::SetText(const char* text)
{
	// The field edits characters, so bytes that are not UTF-8 become U+FFFD
	// here rather than confuse every later step.
	std::string newText;
	if (text != NULL && g_utf8_validate(text, -1, NULL)) {
		newText = text;
	} else if (text != NULL) {
		// GLib allocates the repaired copy, so it is freed once newText holds its own.
		gchar* valid = g_utf8_make_valid(text, -1);
		newText = valid;
		g_free(valid);
	}
	// Setting the same text again keeps the caret, the selection and the scroll. NULL counts as
	// empty text.
	if (newText == fTextData->text)
		return;
	fTextData->text = newText;
	// The old offsets could lie past the new end or inside a character, so both move to the end.
	fTextData->caret = int32(fTextData->text.size());
	fTextData->anchor = fTextData->caret;
	fTextData->scroll = 0;
	ScrollCaretIntoView();
	Invalidate();
}


const char*
BTextControl::Text() const
{
	return fTextData->text.c_str();
}


void
BTextControl::SetModificationMessage(BMessage* message)
{
	// Takes ownership and deletes the earlier message, so a pointer got from ModificationMessage()
	// is good only until then.
	delete fTextData->modification;
	fTextData->modification = message;
}


BMessage*
BTextControl::ModificationMessage() const
{
	return fTextData->modification;
}


void
BTextControl::SetDivider(float position)
{
	fTextData->divider = std::max(0.0f, position);
	ScrollCaretIntoView();
	Invalidate();
}


float
BTextControl::Divider() const
{
	return fTextData->divider;
}


void
BTextControl::SelectAll(bool select)
{
	fTextData->caret = int32(fTextData->text.size());
	// With select false the selection is dropped and the caret still goes to the end.
	fTextData->anchor = select ? 0 : fTextData->caret;
	ScrollCaretIntoView();
	Invalidate();
}


BRect
BTextControl::FieldFrame() const
{
	BRect bounds = Bounds();
	// A divider wider than the view gives a field of no width instead of an inverted rectangle.
	bounds.left = std::min(bounds.right, bounds.left + fTextData->divider);
	return bounds;
}


float
BTextControl::TextLeft() const
{
	return FieldFrame().left + kTextInset - fTextData->scroll;
}


// Moves the scroll no further than the caret needs. With 100 visible and the caret at the end of a
// text 130 wide, the scroll becomes 30. If deleting then cuts the text to 110, 20 would stand
// empty on the right, and the scroll falls back to 10.
void
BTextControl::ScrollCaretIntoView()
{
	BRect field = FieldFrame();
	float visible = field.Width() - 2 * kTextInset;
	if (visible <= 0) {
		fTextData->scroll = 0;
		return;
	}
	float caretX = StringWidth(fTextData->text.c_str(), fTextData->caret);
	float textWidth = StringWidth(fTextData->text.c_str());
	if (caretX - fTextData->scroll > visible)
		fTextData->scroll = caretX - visible;
	if (caretX < fTextData->scroll)
		fTextData->scroll = caretX;
	// No empty space to the right of the text while it could fill it.
	float slack = visible - (textWidth - fTextData->scroll);
	if (slack > 0)
		fTextData->scroll = std::max(0.0f, fTextData->scroll - slack);
}


void
BTextControl::Draw(BRect)
{
	BRect bounds = Bounds();
	rgb_color panel = ui_color(B_PANEL_BACKGROUND_COLOR);
	rgb_color text = ui_color(B_CONTROL_TEXT_COLOR);
	if (!IsEnabled())
		text = tint_color(panel, B_DARKEN_3_TINT);

	font_height height;
	GetFontHeight(&height);
	float baseline = floorf(
		(bounds.top + bounds.bottom + height.ascent - height.descent) / 2
		+ 0.5f);

	const char* label = Label();
	if (label != NULL && label[0] != '\0' && fTextData->divider > 0) {
		SetHighColor(text);
		SetLowColor(panel);
		PushState();
		// A label longer than the divider is cut off here instead of running into the field.
		ClipToRect(BRect(bounds.left, bounds.top,
			bounds.left + fTextData->divider - 1, bounds.bottom));
		DrawString(label, BPoint(bounds.left, baseline));
		PopState();
	}

	BRect field = FieldFrame();
	rgb_color background = IsEnabled() ? ui_color(B_DOCUMENT_BACKGROUND_COLOR)
									   : panel;
	SetHighColor(background);
	FillRect(field);

	BRect inner = field.InsetByCopy(1, 1);
	PushState();
	// Scrolled text can start left of the field and end right of it; the clip keeps it off the
	// label and the frame.
	ClipToRect(inner);
	float left = TextLeft();
	SetHighColor(text);
	SetLowColor(background);
	DrawString(fTextData->text.c_str(), BPoint(left, baseline));
	if (IsFocus() && fTextData->HasSelection()) {
		// The selected part again, light on the highlight.
		float start = left
			+ StringWidth(fTextData->text.c_str(), fTextData->SelectionStart());
		float end = left
			+ StringWidth(fTextData->text.c_str(), fTextData->SelectionEnd());
		BRect selection(floorf(start), inner.top + 2, ceilf(end) - 1,
			inner.bottom - 2);
		PushState();
		// The whole text is drawn again from the same left edge and the clip lets only the
		// selection through, so its letters fall exactly on those below.
		ClipToRect(selection & inner);
		SetHighColor(ui_color(B_CONTROL_HIGHLIGHT_COLOR));
		FillRect(selection);
		SetHighColor(ui_color(B_MENU_SELECTED_ITEM_TEXT_COLOR));
		SetLowColor(ui_color(B_CONTROL_HIGHLIGHT_COLOR));
		DrawString(fTextData->text.c_str(), BPoint(left, baseline));
		PopState();
	}
	// The caret line shows only where typing would insert; a selection takes its place.
	if (IsFocus() && IsEnabled() && !fTextData->HasSelection()) {
		float x = floorf(
			left + StringWidth(fTextData->text.c_str(), fTextData->caret));
		SetHighColor(ui_color(B_DOCUMENT_TEXT_COLOR));
		StrokeLine(BPoint(x, baseline - height.ascent),
			BPoint(x, baseline + height.descent));
	}
	PopState();

	// Drawn last, outside the clip, so the frame lies over the field's background. Focus makes it
	// two pixels thick.
	if (IsFocus()) {
		SetHighColor(ui_color(B_NAVIGATION_BASE_COLOR));
		StrokeRect(field);
		StrokeRect(field.InsetByCopy(1, 1));
	} else {
		SetHighColor(ui_color(B_CONTROL_BORDER_COLOR));
		StrokeRect(field);
	}
}


int32
BTextControl::OffsetAt(float x) const
{
	// Widths grow with the offset, so the nearest boundary is found by
	// halving instead of measuring every prefix.
	const std::string& text = fTextData->text;
	float target = x - TextLeft();
	if (target <= 0)
		return 0;
	std::vector<int32> boundaries;
	for (int32 offset = 0; offset <= int32(text.size());
		 offset = fTextData->NextBoundary(offset)) {
		boundaries.push_back(offset);
		// NextBoundary returns the length again at the end, so without this break the loop would
		// never finish.
		if (offset == int32(text.size()))
			break;
	}
	size_t low = 0;
	size_t high = boundaries.size() - 1;
	while (low < high) {
		// Rounded up so that the range shrinks: with low 3 and high 4, rounding down would give 3
		// and low would stay there forever.
		size_t middle = (low + high + 1) / 2;
		if (StringWidth(text.c_str(), boundaries[middle]) <= target)
			low = middle;
		else
			high = middle - 1;
	}
	// low is the last boundary at or before the target. With boundaries at 20 and 30, a target of
	// 26 goes to the later one, and 25 stays with the earlier.
	if (low + 1 < boundaries.size()) {
		float before = StringWidth(text.c_str(), boundaries[low]);
		float after = StringWidth(text.c_str(), boundaries[low + 1]);
		if (target - before > after - target)
			low++;
	}
	return boundaries[low];
}


void
BTextControl::MouseDown(BPoint where)
{
	if (!IsEnabled())
		return;
	if (!IsFocus())
		MakeFocus(true);
	int32 clicks = 1;
	if (Window() != NULL && Window()->CurrentMessage() != NULL)
		Window()->CurrentMessage()->FindInt32("clicks", &clicks);
	// A second click takes the whole text and leaves the caret at its end.
	if (clicks >= 2) {
		SelectAll(true);
		return;
	}
	fTextData->caret = OffsetAt(where.x);
	fTextData->anchor = fTextData->caret;
	ScrollCaretIntoView();
	Invalidate();
}


void
BTextControl::KeyDown(const char* bytes, int32 numBytes)
{
	if (!IsEnabled() || numBytes <= 0) {
		BControl::KeyDown(bytes, numBytes);
		return;
	}

	int32 modifierKeys = 0;
	if (Window() != NULL && Window()->CurrentMessage() != NULL)
		Window()->CurrentMessage()->FindInt32("modifiers", &modifierKeys);
	bool extend = (modifierKeys & B_SHIFT_KEY) != 0;

	Data& data = *fTextData;
	// A command key that was no shortcut of the window is not text.
	if ((modifierKeys & B_COMMAND_KEY) != 0) {
		// Command-A selects everything; other command keys go to the base class.
		if (numBytes == 1 && (bytes[0] == 'a' || bytes[0] == 'A')) {
			SelectAll(true);
			return;
		}
		BControl::KeyDown(bytes, numBytes);
		return;
	}
	// Kept to tell an edit from a mere caret move at the end: replacing a selection with the same
	// text sends no modification message.
	std::string before = data.text;
	int32 length = int32(data.text.size());

	if (numBytes == 1) {
		switch (bytes[0]) {
			case B_ENTER:
				// Enter sends the control's own message and leaves the text and the selection
				// alone.
				Invoke();
				return;
			case B_BACKSPACE:
				// Without a selection the character before the caret is selected first, so one
				// deletion serves both cases. At offset 0 that selection is empty and nothing
				// goes.
				if (!data.HasSelection())
					data.anchor = data.PreviousBoundary(data.caret);
				DeleteSelection();
				break;
			case B_DELETE:
				if (!data.HasSelection())
					data.anchor = data.NextBoundary(data.caret);
				DeleteSelection();
				break;
			case B_LEFT_ARROW:
				// A plain arrow closes a selection at its near side without a further step: with 2
				// to 5 selected, left goes to 2 and right goes to 5.
				if (data.HasSelection() && !extend)
					data.caret = data.SelectionStart();
				else
					data.caret = data.PreviousBoundary(data.caret);
				// Moving the anchor along leaves nothing selected; with Shift it stays, and the
				// selection runs from it to the new caret.
				if (!extend)
					data.anchor = data.caret;
				break;
			case B_RIGHT_ARROW:
				if (data.HasSelection() && !extend)
					data.caret = data.SelectionEnd();
				else
					data.caret = data.NextBoundary(data.caret);
				if (!extend)
					data.anchor = data.caret;
				break;
			case B_HOME:
				data.caret = 0;
				if (!extend)
					data.anchor = data.caret;
				break;
			case B_END:
				data.caret = length;
				if (!extend)
					data.anchor = data.caret;
				break;
			default:
				if (!IsInsertableText(bytes, numBytes)) {
					BControl::KeyDown(bytes, numBytes);
					return;
				}
				Insert(bytes, numBytes);
				break;
		}
	} else {
		// Characters beyond ASCII arrive here, as é does with its two bytes.
		if (!IsInsertableText(bytes, numBytes)) {
			BControl::KeyDown(bytes, numBytes);
			return;
		}
		Insert(bytes, numBytes);
	}

	ScrollCaretIntoView();
	Invalidate();
	// Sent last, when the text, caret and scroll already agree.
	if (data.text != before && data.modification != NULL)
		Invoke(data.modification);
}


// The bytes must have passed IsInsertableText, so that the caret after them is again on a
// character boundary. A selection is replaced.
void
BTextControl::Insert(const char* bytes, int32 numBytes)
{
	DeleteSelection();
	fTextData->text.insert(size_t(fTextData->caret), bytes, size_t(numBytes));
	fTextData->caret += numBytes;
	fTextData->anchor = fTextData->caret;
}


// Leaves the caret where the selection began. With none, the text and both offsets stay as they
// are.
void
BTextControl::DeleteSelection()
{
	Data& data = *fTextData;
	int32 start = data.SelectionStart();
	int32 end = data.SelectionEnd();
	if (end > start)
		data.text.erase(size_t(start), size_t(end - start));
	data.caret = start;
	data.anchor = start;
}


void
BTextControl::MakeFocus(bool focus)
{
	// The window tells the view losing the focus after it already moved,
	// so this redraws whatever IsFocus() says by now.
	BControl::MakeFocus(focus);
	Invalidate();
}


void
BTextControl::AttachedToWindow()
{
	BControl::AttachedToWindow();
	// The scroll worked out before the view had a window is checked again.
	ScrollCaretIntoView();
}


void
BTextControl::GetPreferredSize(float* width, float* height)
{
	font_height fontHeight;
	be_plain_font->GetHeight(&fontHeight);
	// Asks for more than the current width only when the label and the whole text need it. Either
	// pointer may be NULL.
	if (width != NULL) {
		*width = std::max(Bounds().Width(),
			fTextData->divider + 2 * kTextInset
				+ StringWidth(fTextData->text.c_str()));
	}
	if (height != NULL) {
		*height = ceilf(fontHeight.ascent + fontHeight.descent
					  + fontHeight.leading)
			+ 2 * kTextInset + 2;
	}
}
