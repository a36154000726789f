#include "app/StartWindow.h"

#include "capture/Capture.h"

#include <AppDefs.h>
#include <Box.h>
#include <Button.h>
#include <CheckBox.h>
#include <Font.h>
#include <MenuField.h>
#include <MenuItem.h>
#include <MessageFilter.h>
#include <PopUpMenu.h>
#include <Screen.h>
#include <String.h>

namespace {

const float kButtonWidth = 75;
const float kMargin = 11;
const float kTop = 18;


void
CenterWindowOnScreen(BWindow* window)
{
	BRect screen = BScreen(B_MAIN_SCREEN_ID).Frame();
	BRect bounds = window->Bounds();
	float x = screen.Width() / 2 - bounds.Width() / 2;
	float y = screen.Height() / 2 - bounds.Height() / 2;
	// A screen smaller than the window leaves it where it is.
	if (screen.Contains(BPoint(x, y)))
		window->MoveTo(x, y);
}


float
FontHeight(BView* view, bool withLeading)
{
	font_height height;
	view->GetFontHeight(&height);
	float result = height.ascent + height.descent;
	if (withLeading)
		result += height.leading;
	return result;
}


// The dialog's key filter: Escape becomes 'canc', so it ends the dialog as
// Cancel does. Every key goes on to its target.
filter_result
cancel_filter(BMessage* message, BHandler** /*target*/,
	BMessageFilter* /*filter*/)
{
	int8 byte;
	if (message->FindInt8("byte", &byte) == B_OK && byte == B_ESCAPE)
		message->what = START_CANCEL;
	return B_DISPATCH_MESSAGE;
}

}


StartWindow::StartWindow(Capture* capture) :
	BWindow(BRect(0, 0, 300, 200), "Start", B_MODAL_WINDOW,
		B_NOT_RESIZABLE | B_NOT_CLOSABLE | B_NOT_ZOOMABLE),
	fCapture(capture)
{
	BRect bounds = Bounds();
	float width = bounds.Width();
	float height = bounds.Height();

	BRect boxFrame = bounds;
	boxFrame.InsetBy(-1, -1);
	BBox* box = new BBox(boxFrame, "box", B_FOLLOW_ALL_SIDES,
		B_WILL_DRAW | B_FRAME_EVENTS | B_NAVIGABLE_JUMP, B_FANCY_BORDER);
	box->SetFont(be_plain_font, B_FONT_ALL);
	AddChild(box);

	float lineHeight = FontHeight(box, true);

	BPopUpMenu* devices = new BPopUpMenu("device", true, true,
		B_ITEMS_IN_COLUMN);
	for (int32 i = 0;; i++) {
		BString* name = fCapture->GetDevice(i);
		if (name == NULL)
			break;
		// Without its message the device is still listed, but choosing it
		// changes nothing.
		BMessage* message = new BMessage(START_DEVICE);
		if (message != NULL && message->AddInt32("index", i) != B_OK) {
			delete message;
			message = NULL;
		}
		BMenuItem* item = new BMenuItem(name->String(), message, 0, 0);
		devices->AddItem(item);
		if (i == fCapture->fDeviceIndex)
			item->SetMarked(true);
	}

	BMenuField* field = new BMenuField(BRect(kMargin, kTop, boxFrame.right,
										   kTop + lineHeight),
		"device", "Device", devices, B_FOLLOW_LEFT | B_FOLLOW_TOP,
		B_WILL_DRAW | B_NAVIGABLE);
	field->SetAlignment(B_ALIGN_LEFT);
	field->SetDivider(field->StringWidth("Device") + 10);
	box->AddChild(field);

	BCheckBox* scroll = new BCheckBox(BRect(kMargin, kTop + 2 * lineHeight,
										  width - kMargin,
										  kTop + 3 * lineHeight),
		"scroll", "Scroll in view", new BMessage(START_SCROLL),
		B_FOLLOW_TOP | B_FOLLOW_RIGHT, B_WILL_DRAW | B_NAVIGABLE);
	box->AddChild(scroll);

	float fieldBottom = field->Frame().bottom;
	BRect buttonFrame(width - 20 - kButtonWidth - kButtonWidth, fieldBottom + 6,
		width - 20 - kButtonWidth, fieldBottom + 6 + lineHeight);
	BButton* cancel = new BButton(buttonFrame, "cancel", "Cancel",
		new BMessage(START_CANCEL), B_FOLLOW_TOP | B_FOLLOW_RIGHT,
		B_WILL_DRAW | B_NAVIGABLE);
	cancel->MoveTo(buttonFrame.left, height - 10 - cancel->Bounds().Height());
	box->AddChild(cancel);

	buttonFrame.left = buttonFrame.right + 10;
	buttonFrame.right = buttonFrame.left + kButtonWidth;
	BButton* start = new BButton(buttonFrame, "start", "Start",
		new BMessage(START_START), B_FOLLOW_TOP | B_FOLLOW_RIGHT,
		B_WILL_DRAW | B_NAVIGABLE);
	start->MoveTo(buttonFrame.left, height - 10 - start->Bounds().Height());
	box->AddChild(start);
	SetDefaultButton(start);

	AddCommonFilter(new BMessageFilter(B_ANY_DELIVERY, B_ANY_SOURCE, B_KEY_DOWN,
		cancel_filter));

	CenterWindowOnScreen(this);
}


StartWindow::~StartWindow()
{
}


void
StartWindow::MessageReceived(BMessage* message)
{
	switch (message->what) {
		case START_DEVICE:
		{
			int32 index;
			if (message->FindInt32("index", &index) == B_OK)
				fCapture->fDeviceIndex = index;
			break;
		}

		case START_SCROLL:
		{
			BControl* source = NULL;
			if (message->FindPointer("source",
					reinterpret_cast<void**>(&source))
					== B_OK
				&& source != NULL) {
				fCapture->fScroll = source->Value() == B_CONTROL_ON ? 1 : 0;
			}
			break;
		}

		case START_START:
		case START_CANCEL:
			Finish(message->what);
			break;

		default:
			BWindow::MessageReceived(message);
			break;
	}
}


// Every write to the capture happened before this post, so the main window
// reads the options only after they were set. An answer that cannot be
// posted keeps the dialog open, to be answered again: the main window
// waits for exactly one.
void
StartWindow::Finish(uint32 result)
{
	if (fCapture->fLooper->PostMessage(result) != B_OK)
		return;
	Lock();
	Quit();
}
