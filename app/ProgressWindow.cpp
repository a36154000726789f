/*
 * Shows how far a long job has got and lets the user stop it. The constructor stacks bar and
 * button, fits the window's height to them and places it. After that the window reacts to
 * messages: PROGRESS_SET moves the bar, while the button and Escape both end in Cancel(). The stop
 * request travels through the shared atomic flag, which is only ever raised here.
 */
#include "app/ProgressWindow.h"

#include <AppDefs.h>
#include <Button.h>
#include <Message.h>
#include <Screen.h>
#include <StatusBar.h>
#include <String.h>
#include <View.h>

#include <algorithm>
#include <cmath>

namespace {

const float kWidth = 340;
// BRect edges are inclusive, so a width of 340 runs from 0 to 339; hence the "- 1" in right edges
// below.
const float kMargin = 12;
const float kButtonWidth = 75;

}


ProgressWindow::ProgressWindow(const char* title, BRect over,
	std::shared_ptr<std::atomic<bool>> cancel) :
	BWindow(BRect(0, 0, kWidth - 1, 99), title, B_MODAL_WINDOW,
		B_NOT_RESIZABLE | B_NOT_CLOSABLE | B_NOT_ZOOMABLE | B_NOT_MINIMIZABLE),
	fCancel(cancel),
	fBar(NULL),
	fCancelButton(NULL)
{
	BView* panel = new BView(Bounds(), "panel", B_FOLLOW_ALL_SIDES,
		B_WILL_DRAW);
	panel->SetViewColor(ui_color(B_PANEL_BACKGROUND_COLOR));
	AddChild(panel);

	fBar = new BStatusBar(BRect(kMargin, kMargin, kWidth - 1 - kMargin,
							  kMargin + 30),
		"progress");
	float barWidth;
	float barHeight;
	// The bar must have its final height before the button is placed under its bottom edge.
	fBar->GetPreferredSize(&barWidth, &barHeight);
	fBar->ResizeTo(barWidth, barHeight);
	fBar->SetMaxValue(kProgressSteps);
	fBar->SetTrailingText("0%");
	panel->AddChild(fBar);

	float top = fBar->Frame().bottom + kMargin;
	fCancelButton = new BButton(BRect(kWidth - kMargin - kButtonWidth, top,
									kWidth - 1 - kMargin, top + 20),
		"cancel", "Cancel", new BMessage(PROGRESS_CANCEL),
		B_FOLLOW_RIGHT | B_FOLLOW_BOTTOM);
	panel->AddChild(fCancelButton);

	float height = fCancelButton->Frame().bottom + kMargin;
	ResizeTo(kWidth - 1, height);
	panel->ResizeTo(kWidth - 1, height);

	// Over the middle of the window doing the work, inside the screen.
	BRect screen = BScreen(B_MAIN_SCREEN_ID).Frame();
	BRect place = over.IsValid() ? over : screen;
	float left = floorf((place.left + place.right + 1 - kWidth) / 2);
	float topEdge = floorf((place.top + place.bottom + 1 - height) / 2);
	// The outer max wins, so a window wider than the screen keeps its left edge visible. On a
	// screen from 0 to 1023, a wished left of 792 becomes 1024 - 340 = 684.
	left = std::max(screen.left, std::min(left, screen.right + 1 - kWidth));
	topEdge = std::max(screen.top,
		std::min(topEdge, screen.bottom + 1 - height));
	MoveTo(left, topEdge);
}


// Closed before the work ended (the application quitting closes every
// window), it stops the work as Cancel does.
ProgressWindow::~ProgressWindow()
{
	fCancel->store(true);
}


void
ProgressWindow::MessageReceived(BMessage* message)
{
	switch (message->what) {
		case PROGRESS_SET:
		{
			float value;
			if (message->FindFloat("value", &value) != B_OK)
				break;
			BString percent;
			// The cast drops the fraction: 455 of 1000 steps shows "45%", and "100%" appears only
			// at the full value.
			percent << static_cast<int>(value * 100 / kProgressSteps) << "%";
			fBar->SetTo(value, NULL, percent.String());
			break;
		}

		case PROGRESS_CANCEL:
			Cancel();
			break;

		default:
			BWindow::MessageReceived(message);
			break;
	}
}


void
ProgressWindow::DispatchMessage(BMessage* message, BHandler* handler)
{
	int8 byte;
	// Caught before dispatch, Escape works whichever view has the focus, and no view sees it.
	if (message->what == B_KEY_DOWN && message->FindInt8("byte", &byte) == B_OK
		&& byte == B_ESCAPE) {
		Cancel();
		return;
	}
	BWindow::DispatchMessage(message, handler);
}


// The work stops at its next report; until then the button shows that
// the press was taken.
void
ProgressWindow::Cancel()
{
	fCancel->store(true);
	fCancelButton->SetEnabled(false);
}
