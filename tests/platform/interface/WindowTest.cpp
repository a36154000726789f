/*
 * Drives windows and views on a headless display and checks what comes of it. A test typically
 * builds a window of recording views, shows it, puts input in through InterfaceTesting and calls
 * WaitForIdle, since the window's own thread handles the input. Only then does it compare the
 * recorded events, message codes, focus, redraw counts or pixels with what it expects. Calls that
 * change a shown window or its views take the window's lock, and Quit is called with that lock
 * held and ends the window. The running application lives in the fixture's fApp, so a test that
 * stops it has to leave a new one there.
 */
#include "InterfaceFixture.h"
#include "RenderedWindow.h"

#include <AllocatorTesting.h>
#include <Button.h>
#include <LooperTesting.h>
#include <Menu.h>
#include <MenuBar.h>
#include <MenuItem.h>
#include <MessageFilter.h>
#include <Screen.h>
#include <WaitTesting.h>

#include <cstdio>
#include <functional>
#include <unistd.h>

#include <cairo.h>

using InterfaceTesting::WaitForIdle;

namespace {

// Paints shapes at fixed places, so that the pixels expected in the window can be worked out from
// the view's frame alone.
class ColoredView : public BView {
public:
	ColoredView(BRect frame, rgb_color fill) :
		BView(frame, "colored", B_FOLLOW_LEFT | B_FOLLOW_TOP, B_WILL_DRAW),
		fFill(fill)
	{
		// The view colour fills what Draw leaves alone; the white pixels the test looks for around
		// the square and the line come from here.
		SetViewColor(255, 255, 255);
	}

	void Draw(BRect) override
	{
		SetHighColor(fFill);
		// Both edges belong to a BRect, so 10 to 19 is ten pixels. In a view at 20,5 the square
		// covers window columns 30 to 39 and rows 15 to 24.
		FillRect(BRect(10, 10, 19, 19));
		SetHighColor(0, 0, 0);
		StrokeLine(BPoint(0, 30), BPoint(39, 30));
	}

private:
	rgb_color fFill;
};


// Polls for what no message tells of; false on time out.
bool
Eventually(const std::function<bool()>& condition)
{
	return WaitTesting::WaitUntil(condition, kTimeout);
}


// Takes the lock because the window's thread changes the count while it draws. The window must
// still exist when this is called.
int64
Redraws(BWindow* window)
{
	window->Lock();
	int64 redraws = window->CountRedraws();
	window->Unlock();
	return redraws;
}


}


TEST_F(HeadlessTest, RenderedPixelsFollowViewsAndDrawingCalls)
{
	// Right and bottom are part of the frame: 50 to 149 is 100 pixels and 50 to 99 is 50, the size
	// expected of the image below.
	BWindow* window = new BWindow(BRect(50, 50, 149, 99), "Pixels",
		B_TITLED_WINDOW, 0);
	window->AddChild(
		new ColoredView(BRect(20, 5, 59, 44), make_color(200, 0, 0)));
	ShowWindow(window);

	RenderedWindow rendered(window);
	ASSERT_NE(rendered.image, nullptr);
	EXPECT_EQ(rendered.Width(), 100);
	EXPECT_EQ(rendered.Height(), 50);
	// Places are in window coordinates, whatever the window's place on the screen. The pairs lie
	// on either side of an edge: 39,24 is the square's last pixel and 40,25 is past it, while
	// column 60 is the first one right of the view, which ends at 59.
	rendered.ExpectPixels({
		{0, 0, ui_color(B_PANEL_BACKGROUND_COLOR)},
		{20, 5, make_color(255, 255, 255)},
		// The filled square covers its right and bottom edges, and no more.
		{30, 15, make_color(200, 0, 0)},
		{39, 24, make_color(200, 0, 0)},
		{40, 25, make_color(255, 255, 255)},
		{29, 14, make_color(255, 255, 255)},
		// A one-pixel line on row 30 of the view: window row 35.
		{40, 35, make_color(0, 0, 0)},
		{40, 34, make_color(255, 255, 255)},
		{40, 36, make_color(255, 255, 255)},
		{60, 20, ui_color(B_PANEL_BACKGROUND_COLOR)},
	});

	// Quit must be called with the lock held, and the window is gone afterwards, so the pointer
	// must not be used again.
	ASSERT_TRUE(window->Lock());
	window->Quit();
}


TEST_F(HeadlessTest, ClicksGoToTheViewUnderThePointerInItsCoordinates)
{
	BWindow* window = new BWindow(BRect(0, 0, 199, 99), "Clicks",
		B_TITLED_WINDOW, 0);
	RecordingView* back = new RecordingView(BRect(0, 0, 199, 99), "back");
	RecordingView* front = new RecordingView(BRect(100, 10, 149, 59), "front");
	// A frame is in the parent's coordinates: inner starts at 5,5 in front, which starts at
	// 100,10, so inner's corner is at 105,15 in the window.
	RecordingView* inner = new RecordingView(BRect(5, 5, 14, 14), "inner");
	window->AddChild(back);
	back->AddChild(front);
	front->AddChild(inner);
	ShowWindow(window);

	ASSERT_EQ(InterfaceTesting::Click(window, BPoint(20, 30)), B_OK);
	// Less front's corner at 100,10 this is 20,30, the same numbers the first click gives in back.
	// Only the view that recorded them tells the two clicks apart.
	ASSERT_EQ(InterfaceTesting::Click(window, BPoint(120, 40)), B_OK);
	// This point lies in all three views. The innermost gets it, as 107 - 105 and 17 - 15, which
	// is 2,2, and the views around it record nothing.
	ASSERT_EQ(InterfaceTesting::Click(window, BPoint(107, 17)), B_OK);
	// ClickView takes the view's own coordinates, so 9,9 arrives unchanged; it is the last pixel
	// of a view ten pixels wide and high.
	ASSERT_EQ(InterfaceTesting::ClickView(inner, BPoint(9, 9)), B_OK);
	ASSERT_EQ(WaitForIdle(window, kTimeout), B_OK);

	EXPECT_EQ(back->Events(),
		(std::vector<std::string>{"down 20,30", "up 20,30"}));
	EXPECT_EQ(front->Events(),
		(std::vector<std::string>{"down 20,30", "up 20,30"}));
	EXPECT_EQ(inner->Events(),
		(std::vector<std::string>{"down 2,2", "up 2,2", "down 9,9", "up 9,9"}));

	ASSERT_TRUE(window->Lock());
	window->Quit();
}


TEST_F(HeadlessTest,
	MovesTellViewsOfEnteringAndLeavingAndTheWheelGoesUnderThePointer)
{
	BWindow* window = new BWindow(BRect(0, 0, 199, 99), "Moves",
		B_TITLED_WINDOW, 0);
	RecordingView* left = new RecordingView(BRect(0, 0, 99, 99), "left");
	RecordingView* right = new RecordingView(BRect(100, 0, 199, 99), "right");
	// Moves are recorded on request only. The mask test below moves the pointer too, but leaves
	// this off and expects no moves in its lists.
	left->fRecordMoves = true;
	right->fRecordMoves = true;
	window->AddChild(left);
	window->AddChild(right);
	ShowWindow(window);

	// The path enters left, stays in it, crosses into right and then leaves the window, whose last
	// column is 199.
	for (BPoint where :
		{BPoint(10, 10), BPoint(20, 10), BPoint(150, 10), BPoint(250, 10)})
		ASSERT_EQ(InterfaceTesting::MouseMove(window, where), B_OK);
	ASSERT_EQ(InterfaceTesting::Wheel(window, BPoint(120, 50), 0, 3), B_OK);
	ASSERT_EQ(WaitForIdle(window, kTimeout), B_OK);

	// The view that is left hears of it with the new place in its own coordinates, here 150, well
	// past its right edge at 99.
	EXPECT_EQ(left->Events(),
		(std::vector<std::string>{"entered 10,10", "inside 20,10",
			"exited 150,10"}));
	// Right starts at column 100, so window columns 150 and 250 are 50 and 150 here. The wheel
	// arrives although the last move was outside the window: its own point decides, not the last
	// pointer place.
	EXPECT_EQ(right->Events(),
		(std::vector<std::string>{"entered 50,10", "exited 150,10",
			"wheel 3"}));

	ASSERT_TRUE(window->Lock());
	window->Quit();
}


TEST_F(HeadlessTest, MouseEventMaskKeepsTheViewUntilTheButtonsAreUp)
{
	class Tracker : public RecordingView {
	public:
		Tracker(BRect frame) :
			RecordingView(frame, "tracker")
		{
		}

		void MouseDown(BPoint where) override
		{
			RecordingView::MouseDown(where);
			// Without the mask the release at 120,10 would go to the view under it, which is
			// other. It is set during the press and holds for that press only.
			SetMouseEventMask(B_POINTER_EVENTS);
		}
	};

	BWindow* window = new BWindow(BRect(0, 0, 199, 99), "Mask", B_TITLED_WINDOW,
		0);
	Tracker* tracker = new Tracker(BRect(0, 0, 49, 49));
	RecordingView* other = new RecordingView(BRect(100, 0, 149, 49), "other");
	window->AddChild(tracker);
	window->AddChild(other);
	ShowWindow(window);

	ASSERT_EQ(InterfaceTesting::MouseDown(window, BPoint(10, 10)), B_OK);
	ASSERT_EQ(InterfaceTesting::MouseMove(window, BPoint(120, 10)), B_OK);
	ASSERT_EQ(InterfaceTesting::MouseUp(window, BPoint(120, 10)), B_OK);
	ASSERT_EQ(InterfaceTesting::Click(window, BPoint(120, 10)), B_OK);
	ASSERT_EQ(WaitForIdle(window, kTimeout), B_OK);

	// The release is told in tracker's coordinates although it lies outside its frame, which ends
	// at 49. The click that follows goes to other again, as 120 - 100, which is 20.
	EXPECT_EQ(tracker->Events(),
		(std::vector<std::string>{"down 10,10", "up 120,10"}));
	EXPECT_EQ(other->Events(),
		(std::vector<std::string>{"down 20,10", "up 20,10"}));

	ASSERT_TRUE(window->Lock());
	window->Quit();
}


TEST_F(HeadlessTest, KeysGoToTheFocusAndTabMovesItAmongNavigableViews)
{
	BWindow* window = new BWindow(BRect(0, 0, 199, 99), "Focus",
		B_TITLED_WINDOW, 0);
	RecordingView* first = new RecordingView(BRect(0, 0, 9, 9), "first");
	RecordingView* plain = new RecordingView(BRect(20, 0, 29, 9), "plain",
		B_FOLLOW_LEFT | B_FOLLOW_TOP, B_WILL_DRAW);
	// With no flags the box is no stop for Tab itself, but the search still goes into it and finds
	// nested.
	RecordingView* box = new RecordingView(BRect(40, 0, 99, 49), "box",
		B_FOLLOW_LEFT | B_FOLLOW_TOP, 0);
	RecordingView* nested = new RecordingView(BRect(0, 0, 9, 9), "nested");
	RecordingView* hidden = new RecordingView(BRect(20, 20, 29, 29), "hidden");
	window->AddChild(first);
	window->AddChild(plain);
	window->AddChild(box);
	box->AddChild(nested);
	box->AddChild(hidden);
	// Hidden is made with the same default flags as nested, so hiding it is all that keeps Tab
	// from stopping there.
	hidden->Hide();
	ShowWindow(window);

	// The window's thread moves the focus, so it is read under the lock, and the name is copied
	// before the lock is given up.
	auto focusName = [window]() {
		window->Lock();
		BView* focus = window->CurrentFocus();
		std::string name = focus != NULL ? focus->Name() : "none";
		window->Unlock();
		return name;
	};

	EXPECT_EQ(focusName(), "none");
	// Navigable views in tree order, wrapping; hidden and plain views are
	// skipped.
	const struct {
		uint32 modifiers;
		const char* expected;
	} steps[] = {
		{0, "first"},
		{0, "nested"},
		{0, "first"},
		{B_SHIFT_KEY, "nested"},
		{B_SHIFT_KEY, "first"},
	};
	for (const auto& step : steps) {
		ASSERT_EQ(InterfaceTesting::PressKey(window, B_TAB, step.modifiers),
			B_OK);
		// The key is handled on the window's thread; without this wait the focus could still be
		// the one from the step before.
		ASSERT_EQ(WaitForIdle(window, kTimeout), B_OK);
		EXPECT_EQ(focusName(), step.expected);
	}

	// The last step left the focus on first. The second character is two bytes long and must
	// arrive as one key.
	ASSERT_EQ(InterfaceTesting::TypeText(window, "a\xC3\xA9"), B_OK);
	ASSERT_EQ(WaitForIdle(window, kTimeout), B_OK);
	std::vector<std::string> events = first->Events();
	// Stops the test before the index below: with fewer than two events, size() - 2 would wrap
	// round to a huge number.
	ASSERT_GE(events.size(), 2u);
	EXPECT_EQ(events[events.size() - 2], "key a");
	EXPECT_EQ(events.back(), "key \xC3\xA9");
	EXPECT_TRUE(nested->Events().back() == "unfocus");

	ASSERT_TRUE(window->Lock());
	window->Quit();
}


namespace {

// Turns Escape into a cancel, as a dialog's key filter does.
filter_result
EscapeToCancel(BMessage* message, BHandler**, BMessageFilter*)
{
	int8 byte;
	// A message without a "byte" field fails the first test, so the unset variable is not read.
	// The message is dispatched either way, but with its new code it reaches the window as 'canc'
	// and the view gets no key.
	if (message->FindInt8("byte", &byte) == B_OK && byte == B_ESCAPE)
		message->what = 'canc';
	return B_DISPATCH_MESSAGE;
}

}


TEST_F(HeadlessTest, CommonFiltersSeeInputFirstAndShortcutsPostTheirMessage)
{
	RecordingWindow* window = new RecordingWindow(BRect(0, 0, 99, 99),
		"Filters");
	RecordingView* view = new RecordingView(BRect(0, 0, 49, 49), "view");
	window->AddChild(view);
	window->AddCommonFilter(new BMessageFilter(B_KEY_DOWN, EscapeToCancel));
	// The command key is implied: zero means Command alone. The second shortcut has the same
	// letter and differs only by Shift, so both must be kept apart by their modifiers.
	window->AddShortcut('D', 0, new BMessage('dlog'));
	window->AddShortcut('D', B_SHIFT_KEY, new BMessage('DLOG'));
	ShowWindow(window);
	window->Lock();
	view->MakeFocus(true);
	window->Unlock();

	ASSERT_EQ(InterfaceTesting::PressKey(window, B_ESCAPE), B_OK);
	ASSERT_EQ(InterfaceTesting::PressKey(window, 'x'), B_OK);
	// The small letter still finds the shortcut given as 'D'; the case of the letter does not
	// matter.
	ASSERT_EQ(InterfaceTesting::PressKey(window, 'd', B_COMMAND_KEY), B_OK);
	ASSERT_EQ(InterfaceTesting::PressKey(window, 'D',
				  B_COMMAND_KEY | B_SHIFT_KEY),
		B_OK);
	// Without the command key a shortcut's letter is just a key.
	ASSERT_EQ(InterfaceTesting::PressKey(window, 'd'), B_OK);
	ASSERT_EQ(WaitForIdle(window, kTimeout), B_OK);

	// One code for each of the first, third and fourth presses, in that order. A press taken as a
	// shortcut leaves no key in the view, so its single "key d" is from the last press.
	EXPECT_EQ(window->Codes(), (std::vector<uint32>{'canc', 'dlog', 'DLOG'}));
	EXPECT_EQ(view->Events(),
		(std::vector<std::string>{"focus", "key x", "key d"}));

	ASSERT_TRUE(window->Lock());
	window->Quit();
}


TEST_F(HeadlessTest, ModalWindowBlocksInputToTheOthers)
{
	RecordingWindow* main = new RecordingWindow(BRect(0, 0, 199, 199), "Main");
	RecordingView* mainView = new RecordingView(BRect(0, 0, 199, 199),
		"main view");
	main->AddChild(mainView);
	ShowWindow(main);

	BWindow* dialog = new BWindow(BRect(50, 50, 149, 149), "Dialog",
		B_MODAL_WINDOW, B_NOT_RESIZABLE);
	RecordingView* dialogView = new RecordingView(BRect(0, 0, 99, 99),
		"dialog view");
	dialog->AddChild(dialogView);
	ShowWindow(dialog);

	ASSERT_TRUE(dialog->Lock());
	dialogView->MakeFocus(true);
	dialog->Unlock();
	// Clicks and the close box are refused when they are sent, so nothing gets into main's queue.
	// Keys are accepted below, and go to the dialog.
	EXPECT_EQ(InterfaceTesting::Click(main, BPoint(10, 10)), B_NOT_ALLOWED);
	EXPECT_EQ(InterfaceTesting::CloseWindow(main), B_NOT_ALLOWED);
	// The window system may still send keys to the window behind a modal
	// window just shown: they are the modal window's.
	EXPECT_EQ(InterfaceTesting::PressKey(main, 'q', B_COMMAND_KEY), B_OK);
	EXPECT_EQ(InterfaceTesting::PressKey(main, 'x'), B_OK);
	EXPECT_EQ(InterfaceTesting::Click(dialog, BPoint(10, 10)), B_OK);
	ASSERT_EQ(WaitForIdle(dialog, kTimeout), B_OK);
	// Main must have gone through its queue as well, or its empty lists would prove nothing.
	ASSERT_EQ(WaitForIdle(main, kTimeout), B_OK);
	EXPECT_TRUE(mainView->Events().empty());
	EXPECT_TRUE(main->Codes().empty());
	// Both keys sent to main turn up here, ahead of the click. Command-Q comes as a plain key and
	// main's code list stays empty.
	EXPECT_EQ(dialogView->Events(),
		(std::vector<std::string>{"focus", "key q", "key x", "down 10,10",
			"up 10,10"}));

	ASSERT_TRUE(dialog->Lock());
	dialog->Quit();
	// The block ends with the dialog: the same click that was refused above is accepted right
	// after Quit.
	EXPECT_EQ(InterfaceTesting::Click(main, BPoint(10, 10)), B_OK);
	ASSERT_EQ(WaitForIdle(main, kTimeout), B_OK);
	EXPECT_EQ(mainView->Events(),
		(std::vector<std::string>{"down 10,10", "up 10,10"}));

	ASSERT_TRUE(main->Lock());
	main->Quit();
}


TEST_F(HeadlessTest, CloseBoxAsksTheWindowAndHonoursNotClosable)
{
	class Reluctant : public BWindow {
	public:
		Reluctant() :
			BWindow(BRect(0, 0, 99, 99), "Reluctant", B_TITLED_WINDOW, 0)
		{
		}

		bool QuitRequested() override
		{
			// The first call makes this 1 and refuses; the second makes it 2 and agrees.
			fAsked++;
			return fAsked > 1;
		}

		int fAsked = 0;
	};

	Reluctant* reluctant = new Reluctant;
	ShowWindow(reluctant);
	// B_OK says that the request was delivered, not that the window closed: this one is asked,
	// refuses and stays.
	ASSERT_EQ(InterfaceTesting::CloseWindow(reluctant), B_OK);
	ASSERT_EQ(WaitForIdle(reluctant, kTimeout), B_OK);
	reluctant->Lock();
	EXPECT_EQ(reluctant->fAsked, 1);
	reluctant->Unlock();
	ASSERT_EQ(InterfaceTesting::CloseWindow(reluctant), B_OK);
	// The window ends itself once it agrees, so it is neither locked nor quit from here.
	EXPECT_EQ(InterfaceTesting::WaitForWindowToQuit(reluctant, kTimeout), B_OK);

	BWindow* fixed = new BWindow(BRect(0, 0, 99, 99), "Fixed", B_TITLED_WINDOW,
		B_NOT_CLOSABLE);
	ShowWindow(fixed);
	// Refused before any request is made, unlike the refusal by QuitRequested above, where the
	// caller got B_OK.
	EXPECT_EQ(InterfaceTesting::CloseWindow(fixed), B_NOT_ALLOWED);
	// A timeout of zero only looks: the window must still be there now.
	EXPECT_EQ(InterfaceTesting::WaitForWindow("Fixed", 0), fixed);
	ASSERT_TRUE(fixed->Lock());
	fixed->Quit();
}


TEST_F(HeadlessTest, ApplicationQuitClosesItsWindowsWithoutAsking)
{
	// Says no whenever it is asked, so these windows can only go away if the answer is not waited
	// for.
	class Refusing : public BWindow {
	public:
		Refusing(const char* title, window_type type) :
			BWindow(BRect(0, 0, 99, 99), title, type, 0)
		{
		}

		bool QuitRequested() override
		{
			return false;
		}
	};

	ShowWindow(new Refusing("Document", B_DOCUMENT_WINDOW));
	ShowWindow(new Refusing("Modal", B_MODAL_WINDOW));
	EXPECT_EQ(fApp->CountWindows(), 2);
	EXPECT_EQ(InterfaceTesting::ShownWindows().size(), 2u);

	ASSERT_EQ(InterfaceTesting::StopApplication(fApp, kTimeout), B_OK);
	EXPECT_EQ(fApp->CountWindows(), 0);
	EXPECT_TRUE(InterfaceTesting::ShownWindows().empty());
	// The fixture's own stop finds nothing left to stop.
	ASSERT_EQ(InterfaceTesting::StartApplication(fApp), B_NOT_ALLOWED);
	// The stopped application cannot be started again, so a new one takes its place for the
	// fixture. The old one goes first, because a program has only one BApplication at a time.
	delete fApp;
	fApp = new BApplication("application/x-vnd.Raydrift-InterfaceTest");
	ASSERT_EQ(InterfaceTesting::StartApplication(fApp), B_OK);
}


// modifiers() sits below the display and learns the keys through the source
// the display registers.
TEST_F(HeadlessTest, ModifiersTellTheKeysOfTheLastInput)
{
	BWindow* window = ShowWindow(
		new BWindow(BRect(0, 0, 99, 99), "Keys", B_TITLED_WINDOW, 0));
	ASSERT_EQ(InterfaceTesting::PressKey(window, 'a', B_SHIFT_KEY), B_OK);
	// No wait for idle is needed: modifiers() already tells the keys when PressKey returns. The
	// next press comes without Shift and clears it.
	EXPECT_NE(modifiers() & B_SHIFT_KEY, 0u);
	ASSERT_EQ(InterfaceTesting::PressKey(window, 'a'), B_OK);
	EXPECT_EQ(modifiers() & B_SHIFT_KEY, 0u);
}


TEST_F(HeadlessTest, ResizingTheWindowMovesAndGrowsViewsByTheirModes)
{
	BWindow* window = new BWindow(BRect(0, 0, 99, 99), "Resize",
		B_DOCUMENT_WINDOW, 0);
	// The window grows from 100 by 100 to 140 by 120 pixels, 40 wider and 20 taller. Following the
	// right edge therefore turns 10..29 into 50..69, following both sides gives 10..69, and
	// centring moves by half, to 30..49.
	const struct {
		uint32 mode;
		BRect expected;
	} cases[] = {
		{B_FOLLOW_LEFT | B_FOLLOW_TOP, BRect(10, 10, 29, 29)},
		{B_FOLLOW_NONE, BRect(10, 10, 29, 29)},
		{B_FOLLOW_RIGHT | B_FOLLOW_TOP, BRect(50, 10, 69, 29)},
		{B_FOLLOW_LEFT_RIGHT | B_FOLLOW_TOP, BRect(10, 10, 69, 29)},
		{B_FOLLOW_H_CENTER | B_FOLLOW_TOP, BRect(30, 10, 49, 29)},
		{B_FOLLOW_LEFT | B_FOLLOW_BOTTOM, BRect(10, 30, 29, 49)},
		{B_FOLLOW_LEFT | B_FOLLOW_TOP_BOTTOM, BRect(10, 10, 29, 49)},
		{B_FOLLOW_LEFT | B_FOLLOW_V_CENTER, BRect(10, 20, 29, 39)},
		{B_FOLLOW_ALL_SIDES, BRect(10, 10, 69, 49)},
		{B_FOLLOW_RIGHT | B_FOLLOW_BOTTOM, BRect(50, 30, 69, 49)},
	};
	std::vector<RecordingView*> views;
	for (const auto& test : cases) {
		RecordingView* view = new RecordingView(BRect(10, 10, 29, 29), "mode",
			test.mode, B_FRAME_EVENTS);
		// Kept in the order of the cases, so that one index finds a view and its expected frame.
		views.push_back(view);
		window->AddChild(view);
	}
	// A child of a growing view follows its parent in turn.
	RecordingView* child = new RecordingView(BRect(0, 0, 4, 4), "child",
		B_FOLLOW_RIGHT | B_FOLLOW_BOTTOM, B_FRAME_EVENTS);
	views.back()->AddChild(child);
	ShowWindow(window);

	window->Lock();
	window->ResizeTo(139, 119);
	EXPECT_EQ(window->Bounds(), BRect(0, 0, 139, 119));
	for (size_t i = 0; i < views.size(); i++) {
		EXPECT_EQ(views[i]->Frame(), cases[i].expected) << "case " << i;
	}
	// Its parent, the last case, moves but stays 20 by 20. With the parent's right and bottom
	// edges at the same distance, the child keeps its place in it.
	EXPECT_EQ(child->Frame(), BRect(0, 0, 4, 4));
	window->Unlock();
	// Case 3 went from 10..29 to 10..69 across. Sizes are told as Width() and Height(), one less
	// than the pixels, hence 59 and an unchanged 19. Case 0 kept its size and hears nothing.
	EXPECT_EQ(views[3]->Events(), (std::vector<std::string>{"resized 59x19"}));
	EXPECT_TRUE(views[0]->Events().empty());

	ASSERT_TRUE(window->Lock());
	window->Quit();
}


TEST_F(HeadlessTest, RedrawsAreCoalescedToOnePerRefresh)
{
	BWindow* window = new BWindow(BRect(0, 0, 99, 99), "Storm", B_TITLED_WINDOW,
		0);
	RecordingView* view = new RecordingView(BRect(0, 0, 99, 99), "view");
	window->AddChild(view);
	ShowWindow(window);

	window->Lock();
	// Showing the window has drawn it already; only redraws after this point count.
	int64 redrawsBefore = window->CountRedraws();
	window->Unlock();
	bigtime_t start = system_time();
	for (int i = 0; i < 100000; i++) {
		// The lock is given up on each turn, so the window's thread can get in and draw while the
		// storm goes on.
		window->Lock();
		view->Invalidate(BRect(i % 100, 0, i % 100, 0));
		window->Unlock();
	}
	ASSERT_EQ(WaitForIdle(window, kTimeout), B_OK);
	bigtime_t elapsed = system_time() - start;

	window->Lock();
	int64 redraws = window->CountRedraws() - redrawsBefore;
	window->Unlock();
	// The refresh clock ticks 60 times a second; one tick may fall at each
	// end of the loop.
	int64 refreshes = elapsed * 60 / 1000000 + 2;
	// Times are in microseconds: half a second gives 500000 * 60 / 1000000 + 2, so at most 32
	// redraws for 100000 calls. At least one is due, or the invalid pixels would never be drawn.
	EXPECT_GE(redraws, 1);
	EXPECT_LE(redraws, refreshes);

	ASSERT_TRUE(window->Lock());
	window->Quit();
}


TEST_F(HeadlessTest, AWindowWhoseQueueFilledUpDrawsOnceItDrains)
{
	BWindow* window = new BWindow(BRect(0, 0, 99, 99), "Flooded",
		B_TITLED_WINDOW, 0);
	RecordingView* view = new RecordingView(BRect(0, 0, 99, 99), "view");
	window->AddChild(view);
	ShowWindow(window);
	int64 drawn = Redraws(window);

	// Its thread waits for the lock while the queue fills, and the refresh
	// comes for a view invalid meanwhile.
	ASSERT_TRUE(window->Lock());
	// The held lock keeps the window's thread from emptying the queue, so posting goes on until
	// the queue refuses a message.
	while (window->PostMessage('fill') == B_OK) {
	}
	int32 queued = window->CountQueuedMessages();
	// Read after the loop, so the refused post that ended it is not taken for the refresh's
	// message.
	int64 refused = window->CountDroppedMessages();
	view->Invalidate();
	// The lock must stay held until the refresh has shown itself in one of the counts. Given up
	// earlier, the queue could drain first and the refresh would meet an ordinary one.
	EXPECT_TRUE(Eventually([&] {
		return window->CountQueuedMessages() > queued
			|| window->CountDroppedMessages() > refused;
	}));
	window->Unlock();
	ASSERT_EQ(WaitForIdle(window, kTimeout), B_OK);
	// Exactly one more: the redraw is neither lost in the full queue nor done twice.
	EXPECT_EQ(drawn + 1, Redraws(window));
	// The wait above ends on either count, but a refresh that was refused would have raised this
	// one, so it must have been queued.
	EXPECT_EQ(refused, window->CountDroppedMessages());

	ASSERT_TRUE(window->Lock());
	view->Invalidate();
	window->Unlock();
	ASSERT_EQ(WaitForIdle(window, kTimeout), B_OK);
	// A second round shows that the window is not left thinking a redraw is still on its way,
	// which would keep later ones from being asked for.
	EXPECT_EQ(drawn + 2, Redraws(window));

	ASSERT_TRUE(window->Lock());
	window->Quit();
}


TEST_F(HeadlessTest, InputThatCannotBeMadeIsDroppedWhole)
{
	BWindow* window = new BWindow(BRect(0, 0, 99, 99), "Short", B_TITLED_WINDOW,
		0);
	RecordingView* view = new RecordingView(BRect(0, 0, 99, 99), "view");
	window->AddChild(view);
	ShowWindow(window);
	ASSERT_TRUE(window->Lock());
	view->MakeFocus(true);
	window->Unlock();

	{
		// The shortage lasts as long as this object, so the block ends it before the next key is
		// sent.
		AllocatorTesting::MessageShortage shortage;
		// A click is a press and a release. Neither may arrive when the messages cannot be made,
		// or the view would be left with half a click.
		EXPECT_EQ(B_NO_MEMORY, InterfaceTesting::Click(window, BPoint(5, 5)));
		EXPECT_EQ(B_NO_MEMORY, InterfaceTesting::PressKey(window, 'a'));
		EXPECT_EQ(B_NO_MEMORY,
			InterfaceTesting::Wheel(window, BPoint(5, 5), 0, 1));
	}
	ASSERT_EQ(B_OK, InterfaceTesting::PressKey(window, 'b'));
	ASSERT_EQ(WaitForIdle(window, kTimeout), B_OK);
	EXPECT_EQ(view->Events(), (std::vector<std::string>{"focus", "key b"}));

	ASSERT_TRUE(window->Lock());
	window->Quit();
}


TEST_F(HeadlessTest, ScreenFrameIsTheHeadlessSize)
{
	EXPECT_EQ(BScreen(B_MAIN_SCREEN_ID).Frame(), BRect(0, 0, 1023, 767));
	InterfaceTesting::SetHeadlessScreenSize(200, 100);
	EXPECT_EQ(BScreen().Frame(), BRect(0, 0, 199, 99));

	BWindow* window = new BWindow(BRect(0, 0, 99, 49), "Centred",
		B_TITLED_WINDOW, 0);
	window->CenterOnScreen();
	// The window is 100 by 50 pixels on a screen of 200 by 100, which leaves (200 - 100) / 2 = 50
	// and (100 - 50) / 2 = 25.
	EXPECT_EQ(window->Frame().LeftTop(), BPoint(50, 25));
	// The size outlives the window, so it is put back for later tests. The checks above are
	// EXPECT, which go on after a failure, so this line is still reached.
	InterfaceTesting::SetHeadlessScreenSize(1024, 768);
	window->Lock();
	window->Quit();
}


TEST_F(HeadlessTest,
	EnterPressesTheDefaultButtonAndMenuShortcutsNeedEnabledItems)
{
	RecordingWindow* window = new RecordingWindow(BRect(0, 0, 199, 99),
		"Shortcuts");
	BMenuBar* bar = new BMenuBar(BRect(0, 0, 0, 0), "bar");
	BMenu* file = new BMenu("File");
	file->AddItem(new BMenuItem("Open", new BMessage('open'), 'O'));
	BMenuItem* stop = new BMenuItem("Stop", new BMessage('stop'), 'S');
	stop->SetEnabled(false);
	file->AddItem(stop);
	bar->AddItem(file);
	window->AddChild(bar);
	BButton* ok = new BButton(BRect(100, 50, 180, 80), "ok", "OK",
		new BMessage('okay'));
	window->AddChild(ok);
	window->SetDefaultButton(ok);
	ShowWindow(window);
	// Nothing set the key menu bar: adding the bar to the window was enough.
	EXPECT_TRUE(window->KeyMenuBar() == bar);

	ASSERT_EQ(InterfaceTesting::PressKey(window, 'o', B_COMMAND_KEY), B_OK);
	ASSERT_EQ(InterfaceTesting::PressKey(window, 's', B_COMMAND_KEY), B_OK);
	// The first S must be handled while its item is still disabled; left in the queue, it would
	// find the item enabled below.
	ASSERT_EQ(WaitForIdle(window, kTimeout), B_OK);
	window->Lock();
	stop->SetEnabled(true);
	window->Unlock();
	ASSERT_EQ(InterfaceTesting::PressKey(window, 'S', B_COMMAND_KEY), B_OK);
	ASSERT_EQ(InterfaceTesting::PressKey(window, B_ENTER), B_OK);
	ASSERT_EQ(WaitForIdle(window, kTimeout), B_OK);

	// S was pressed twice but 'stop' came once, from the press after the item was enabled. Enter
	// sends the default button's message, though no view was given the focus.
	EXPECT_EQ(window->Codes(), (std::vector<uint32>{'open', 'stop', 'okay'}));
	EXPECT_EQ(InterfaceTesting::FindButton(window, "OK"), ok);
	EXPECT_EQ(InterfaceTesting::FindButton(window, "Cancel"), nullptr);
	EXPECT_EQ(InterfaceTesting::PressButton(window, "Cancel"),
		B_NAME_NOT_FOUND);

	ASSERT_TRUE(window->Lock());
	window->Quit();
}


// What the window manager is told follows from the window's type and flags;
// dialogs belong to the window in front when they are shown.
TEST_F(HeadlessTest, WindowTypesAndFlagsBecomeWindowManagerHints)
{
	struct Case {
		const char* title;
		window_type type;
		uint32 flags;
		const char* kind;
		// True when the window must be transient for the owner, false when it must be transient
		// for none.
		bool transient;
		bool decorated;
		bool resizable;
		bool minimizable;
		bool zoomable;
		bool closable;
	};
	const uint32 kAlertFlags = B_NOT_RESIZABLE | B_NOT_CLOSABLE | B_NOT_ZOOMABLE
		| B_NOT_MINIMIZABLE;
	const Case kCases[] = {
		{"alert", B_MODAL_WINDOW, kAlertFlags, "dialog", true, true, false,
			false, false, false},
		// A modal window is not minimised alone even when its flags allow.
		{"modal", B_MODAL_WINDOW,
			B_NOT_RESIZABLE | B_NOT_CLOSABLE | B_NOT_ZOOMABLE, "dialog", true,
			true, false, false, false, false},
		{"floating", B_FLOATING_WINDOW, 0, "utility", true, true, true, true,
			true, true},
		// Without resizing there is nothing to zoom to.
		{"fixed", B_TITLED_WINDOW, B_NOT_RESIZABLE, "normal", false, true,
			false, true, false, true},
		{"not zoomable", B_TITLED_WINDOW, B_NOT_ZOOMABLE, "normal", false, true,
			true, true, false, true},
		{"document", B_DOCUMENT_WINDOW, 0, "normal", false, true, true, true,
			true, true},
		{"bordered", B_BORDERED_WINDOW, 0, "normal", false, false, true, true,
			true, true},
	};

	BWindow* owner = ShowWindow(
		new BWindow(BRect(0, 0, 199, 199), "Owner", B_DOCUMENT_WINDOW, 0));
	for (const Case& test : kCases) {
		SCOPED_TRACE(test.title);
		BWindow* window = ShowWindow(new BWindow(BRect(20, 20, 119, 79),
			test.title, test.type, test.flags));
		InterfaceTesting::WindowManagerHints hints;
		ASSERT_EQ(InterfaceTesting::GetWindowManagerHints(window, &hints),
			B_OK);
		EXPECT_EQ(hints.type, test.kind);
		EXPECT_EQ(hints.transientFor, test.transient ? owner : NULL);
		EXPECT_EQ(hints.decorated, test.decorated);
		EXPECT_EQ(hints.resizable, test.resizable);
		EXPECT_EQ(hints.minimizable, test.minimizable);
		EXPECT_EQ(hints.zoomable, test.zoomable);
		EXPECT_EQ(hints.closable, test.closable);
		ASSERT_TRUE(window->Lock());
		// Each window goes before the next is shown, so that the owner is in front again.
		// Otherwise a dialog would belong to the window before it, as the two dialogs below show.
		window->Quit();
	}

	// A dialog over a dialog stays above that one, and forgets it once it
	// is gone.
	BWindow* first = ShowWindow(new BWindow(BRect(20, 20, 119, 79), "First",
		B_MODAL_WINDOW, kAlertFlags));
	BWindow* second = ShowWindow(new BWindow(BRect(30, 30, 129, 89), "Second",
		B_MODAL_WINDOW, kAlertFlags));
	InterfaceTesting::WindowManagerHints hints;
	ASSERT_EQ(InterfaceTesting::GetWindowManagerHints(second, &hints), B_OK);
	EXPECT_EQ(hints.transientFor, first);
	ASSERT_TRUE(first->Lock());
	first->Quit();
	ASSERT_EQ(InterfaceTesting::GetWindowManagerHints(second, &hints), B_OK);
	// The hint becomes NULL and does not fall back to the owner; keeping it would leave a pointer
	// to a window that is gone.
	EXPECT_EQ(hints.transientFor, nullptr);
	ASSERT_TRUE(second->Lock());
	second->Quit();
	ASSERT_TRUE(owner->Lock());
	owner->Quit();
}


// Size limits are given as Width() and Height(); the window manager counts
// pixels. ResizeTo keeps to them as the user's drag does.
TEST_F(HeadlessTest, SizeLimitsReachTheWindowManagerAndBoundResizing)
{
	BWindow* window = ShowWindow(
		new BWindow(BRect(0, 0, 299, 199), "Limited", B_DOCUMENT_WINDOW, 0));
	ASSERT_TRUE(window->Lock());
	// The order is least and greatest width, then least and greatest height. Each is one less than
	// the pixels, so 149 and 399 become 150 and 400 in the hints.
	window->SetSizeLimits(149, 399, 99, 32768);
	window->Unlock();
	InterfaceTesting::WindowManagerHints hints;
	ASSERT_EQ(InterfaceTesting::GetWindowManagerHints(window, &hints), B_OK);
	EXPECT_EQ(hints.minWidth, 150);
	EXPECT_EQ(hints.minHeight, 100);
	EXPECT_EQ(hints.maxWidth, 400);
	// Zero means that no limit is told: 32768 stands for a height without one.
	EXPECT_EQ(hints.maxHeight, 0);

	struct Resize {
		float width;
		float height;
		float wantWidth;
		float wantHeight;
	};
	// 10 by 10 is raised to the least size. Of 1000 by 1000 only the width is cut, to 399, as the
	// height has no real limit. The last lies within the limits and stays.
	const Resize kResizes[] = {
		{10, 10, 149, 99},
		{1000, 1000, 399, 1000},
		{200, 150, 200, 150},
	};
	ASSERT_TRUE(window->Lock());
	for (const Resize& resize : kResizes) {
		window->ResizeTo(resize.width, resize.height);
		EXPECT_EQ(window->Bounds().Width(), resize.wantWidth);
		EXPECT_EQ(window->Bounds().Height(), resize.wantHeight);
	}
	// Limits that the window is outside of bring it inside.
	window->SetSizeLimits(249, 32768, 0, 32768);
	// The last resize left a width of 200, below the new least width, so SetSizeLimits itself
	// widens the window with no ResizeTo.
	EXPECT_EQ(window->Bounds().Width(), 249);
	window->Quit();
}
