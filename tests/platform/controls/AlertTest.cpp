/*
 * Checks BAlert from the outside: which button index Go() returns, how the buttons and text are
 * laid out, and what happens to the asking window meanwhile. Since Go() blocks until the alert is
 * answered, most tests run it on a thread of its own through AlertRun, wait until the alert is
 * shown, then press keys or click and collect the answer with Join(). Geometry is read under the
 * alert's lock and before the answer, as the alert is gone once Go() returns. The later tests
 * cover the invoker variant, a shortage of memory, and quitting the application.
 */
#include "tests/platform/menus/UiTestSupport.h"

#include <Alert.h>
#include <AlertTesting.h>
#include <AllocatorTesting.h>
#include <Button.h>
#include <InterfaceTesting.h>
#include <Invoker.h>
#include <Screen.h>
#include <View.h>
#include <WaitTesting.h>
#include <Window.h>

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

using AlertTesting::WaitForAlert;
using InterfaceTesting::PressKey;

namespace {

// The position in this array is the index that Go() returns for the button.
const char* const kSaveButtons[] = {"Cancel", "Don't save", "Save"};


// Looks the button up by label under the alert's lock, then releases the lock before clicking, so
// that the alert's own thread can handle the click.
void
ClickButton(BAlert* alert, const char* label)
{
	ASSERT_TRUE(alert->Lock());
	BButton* button = NULL;
	for (int32 i = 0; i < alert->CountButtons(); i++) {
		if (std::string(alert->ButtonAt(i)->Label()) == label)
			button = alert->ButtonAt(i);
	}
	ASSERT_NE(nullptr, button);
	// Bounds() is in the button's own coordinates, so half its width and height give its centre.
	BRect bounds = button->Bounds();
	alert->Unlock();
	ASSERT_EQ(B_OK,
		InterfaceTesting::ClickView(button,
			BPoint(bounds.Width() / 2, bounds.Height() / 2)));
}


// Runs Go() on a thread of its own, as the application's thread would.
class AlertRun {
public:
	AlertRun(BAlert* alert) :
		fResult(-2),
		fThread([this, alert] { fResult = alert->Go(); })
	{
	}

	// Must be called once for each run, because destroying a std::thread that is still joinable
	// ends the program.
	int32 Join()
	{
		fThread.join();
		return fResult;
	}

private:
	// Declared before fThread, as members are initialized in this order: the thread may store its
	// result at once, and a later initialization would overwrite it. The initial -2 is neither a
	// button index nor the -1 of an unanswered alert.
	std::atomic<int32> fResult;
	std::thread fThread;
};


TEST_F(UiTest, AlertsReturnTheIndexOfTheButtonPressed)
{
	// Enter presses the last button, so its answer moves with the count: 2, 1, 0. Escape answers 0
	// for any of these counts.
	struct Case {
		int32 buttons;
		const char* action;
		int32 expected;
	} cases[] = {
		{3, "enter", 2},
		{3, "escape", 0},
		{2, "enter", 1},
		{2, "escape", 0},
		{1, "enter", 0},
		{1, "escape", 0},
		{3, "shortcut d", 1},
		{3, "click Don't save", 1},
		{3, "click Cancel", 0},
	};
	for (const Case& test : cases) {
		SCOPED_TRACE(
			testing::Message() << test.buttons << " buttons, " << test.action);
		BAlert* alert = new BAlert("Warning", "Save capture?", kSaveButtons[0],
			test.buttons > 1 ? kSaveButtons[1] : NULL,
			test.buttons > 2 ? kSaveButtons[2] : NULL, B_WIDTH_AS_USUAL,
			B_OFFSET_SPACING, B_WARNING_ALERT);
		alert->SetShortcut(1, 'd');
		AlertRun run(alert);
		ASSERT_EQ(alert, WaitForAlert("Save capture?", kUiTimeout));

		// For clicks the label follows the six characters of "click ", so "click Don't save"
		// becomes "Don't save".
		std::string action = test.action;
		if (action == "enter")
			PressKey(alert, B_ENTER);
		else if (action == "escape")
			PressKey(alert, B_ESCAPE);
		else if (action == "shortcut d")
			PressKey(alert, 'd');
		else
			ClickButton(alert, action.substr(6).c_str());
		EXPECT_EQ(test.expected, run.Join());
	}
	// Go() closes the alert itself, so no window may be left after the last case.
	EXPECT_TRUE(InterfaceTesting::ShownWindows().empty());
}


TEST_F(UiTest, OtherKeysLeaveTheAlertOpen)
{
	BAlert* alert = new BAlert("Stop", "Unable to open file", "Ok", NULL, NULL,
		B_WIDTH_AS_USUAL, B_STOP_ALERT);
	AlertRun run(alert);
	ASSERT_EQ(alert, WaitForAlert("Stop", kUiTimeout));
	EXPECT_EQ("Unable to open file", AlertTesting::AlertText(alert));
	EXPECT_EQ(std::vector<std::string>{"Ok"},
		AlertTesting::AlertButtonLabels(alert));
	// Neither an unassigned key nor Command with the first letter of the label counts as an
	// answer.
	PressKey(alert, 'x');
	PressKey(alert, 'o', B_COMMAND_KEY);
	// The keys have to be handled before the next check, or it would pass simply because the alert
	// hadn't got to them yet.
	ASSERT_EQ(B_OK, InterfaceTesting::WaitForIdle(alert, kUiTimeout));
	EXPECT_EQ(alert, WaitForAlert("Stop", 0));
	PressKey(alert, B_ENTER);
	EXPECT_EQ(0, run.Join());
}


TEST_F(UiTest, ButtonsSitRightAlignedWithTheFirstSetApartAndTheLastDefault)
{
	BAlert* alert = new BAlert("Warning", "Save capture?", kSaveButtons[0],
		kSaveButtons[1], kSaveButtons[2], B_WIDTH_AS_USUAL, B_OFFSET_SPACING,
		B_WARNING_ALERT);
	AlertRun run(alert);
	ASSERT_EQ(alert, WaitForAlert("Warning", kUiTimeout));
	ASSERT_TRUE(alert->Lock());
	BRect bounds = alert->Bounds();
	BRect first = alert->ButtonAt(0)->Frame();
	BRect second = alert->ButtonAt(1)->Frame();
	BRect third = alert->ButtonAt(2)->Frame();
	// BRect's Width() is right minus left, one less than the number of pixels covered, so a button
	// 75 pixels wide reports 74.
	for (BRect frame : {first, second, third})
		EXPECT_GE(frame.Width() + 1, 75);
	EXPECT_LT(first.right, second.left);
	EXPECT_LT(second.right, third.left);
	// Offset spacing shows as a wider gap after the first button than between the other two.
	EXPECT_GT(second.left - first.right, third.left - second.right);
	EXPECT_GT(third.right, bounds.right - 20);
	EXPECT_LE(third.right, bounds.right);
	EXPECT_EQ(third.top, first.top);
	EXPECT_EQ(alert->ButtonAt(2), alert->DefaultButton());
	EXPECT_TRUE(alert->ButtonAt(2)->IsDefault());
	EXPECT_EQ(B_WARNING_ALERT, alert->Type());
	BRect frame = alert->Frame();
	alert->Unlock();

	// Centred across the screen, a little above the middle.
	BRect screen = BScreen().Frame();
	// The tolerance of 1 allows for rounding when the space left over is odd.
	EXPECT_NEAR((frame.left + frame.right) / 2,
		(screen.left + screen.right) / 2, 1);
	// Coordinates grow downwards, so a smaller value means higher on the screen.
	EXPECT_LT((frame.top + frame.bottom) / 2, (screen.top + screen.bottom) / 2);
	EXPECT_GT(frame.top, screen.top);
	PressKey(alert, B_ESCAPE);
	EXPECT_EQ(0, run.Join());
}


TEST_F(UiTest, ButtonWidthsFollowTheWidthMode)
{
	// With the usual width "Ok" gets 75 pixels and the long label widens just its own button. From
	// the widest, both take the long button's width. From the label, "Ok" shrinks below 75.
	struct Case {
		button_width mode;
		bool shortIsUsual;
		bool equal;
	} cases[] = {
		{B_WIDTH_AS_USUAL, true, false},
		{B_WIDTH_FROM_WIDEST, false, true},
		{B_WIDTH_FROM_LABEL, false, false},
	};
	for (const Case& test : cases) {
		SCOPED_TRACE(testing::Message() << "mode " << test.mode);
		BAlert* alert = new BAlert("Widths", "Which?", "Ok",
			"A label far longer than usual", NULL, test.mode);
		AlertRun run(alert);
		ASSERT_EQ(alert, WaitForAlert("Widths", kUiTimeout));
		ASSERT_TRUE(alert->Lock());
		float shortWidth = alert->ButtonAt(0)->Bounds().Width() + 1;
		float longWidth = alert->ButtonAt(1)->Bounds().Width() + 1;
		float longLabel = alert->ButtonAt(1)->StringWidth(
			"A label far longer than usual");
		alert->Unlock();
		// The button has to leave some room around its label, not merely fit it.
		EXPECT_GT(longWidth, longLabel);
		EXPECT_EQ(test.shortIsUsual, shortWidth == 75);
		EXPECT_EQ(test.equal, shortWidth == longWidth);
		if (test.mode == B_WIDTH_FROM_LABEL) {
			EXPECT_LT(shortWidth, 75);
		}
		PressKey(alert, B_ENTER);
		EXPECT_EQ(1, run.Join());
	}
}


TEST_F(UiTest, LongTextWrapsIntoATallerAlertOfTheUsualWidth)
{
	std::string longText;
	for (int i = 0; i < 12; i++)
		longText += "The capture could not be written to the chosen file. ";
	// A word without spaces offers no place to break, so wrapping has to cope with it without
	// widening the alert.
	longText += "Averyveryveryveryveryveryveryveryveryveryveryverylongword";
	BRect frames[2];
	const char* texts[2] = {"Short", longText.c_str()};
	for (int i = 0; i < 2; i++) {
		BAlert* alert = new BAlert("Stop", texts[i], "Ok");
		AlertRun run(alert);
		ASSERT_EQ(alert, WaitForAlert("Stop", kUiTimeout));
		ASSERT_TRUE(alert->Lock());
		frames[i] = alert->Frame();
		// The button must stay inside the window even when the text has made it taller.
		EXPECT_LE(alert->ButtonAt(0)->Frame().bottom, alert->Bounds().bottom);
		alert->Unlock();
		PressKey(alert, B_ENTER);
		EXPECT_EQ(0, run.Join());
	}
	EXPECT_EQ(frames[0].Width(), frames[1].Width());
	// Twelve sentences have to add several lines; the 60 pixels are a lower bound, not an exact
	// height.
	EXPECT_GT(frames[1].Height(), frames[0].Height() + 60);
}


// Asks in its own thread, as the main window does, while one of its views
// still has a redraw pending.
class AskingWindow : public RecordingWindow {
public:
	class CountingView : public BView {
	public:
		CountingView(BRect frame) :
			BView(frame, "counting", B_FOLLOW_ALL_SIDES, B_WILL_DRAW)
		{
		}

		void Draw(BRect) override
		{
			fDraws++;
		}

		// Counted on the window's thread and read from the test's, hence atomic.
		std::atomic<int32> fDraws{0};
	};

	AskingWindow() :
		RecordingWindow(BRect(50, 50, 250, 150), "Asking")
	{
		fView = new CountingView(Bounds());
		AddChild(fView);
	}

	// Invalidating, noting the count and calling Go() all happen within one message on the
	// window's thread, so no draw can slip in between. A count that rises while the alert is up
	// must come from drawing done during Go().
	void MessageReceived(BMessage* message) override
	{
		if (message->what != 'ask ') {
			RecordingWindow::MessageReceived(message);
			return;
		}
		fView->Invalidate();
		fDrawsBefore = fView->fDraws.load();
		BAlert* alert = new BAlert("Warning", "Capture in progress", "Cancel",
			"Stop", NULL, B_WIDTH_AS_USUAL, B_OFFSET_SPACING, B_WARNING_ALERT);
		fAnswer = alert->Go();
	}

	// Belongs to the window as its child, so it isn't deleted here.
	CountingView* fView;
	std::atomic<int32> fDrawsBefore{-1};
	std::atomic<int32> fAnswer{-2};
};


TEST_F(UiTest, TheWindowWaitingInGoKeepsDrawing)
{
	AskingWindow* window = new AskingWindow;
	ShowAndWait(window);
	window->PostMessage('ask ');
	// The count is noted before Go() is called, so once the alert is up fDrawsBefore no longer
	// holds its initial -1, which any count would exceed.
	BAlert* alert = WaitForAlert("Capture in progress", kUiTimeout);
	ASSERT_NE(nullptr, alert);

	EXPECT_TRUE(WaitTesting::WaitUntil(
		[&] {
			return window->fView->fDraws.load() > window->fDrawsBefore.load();
		},
		kUiTimeout))
		<< "the asking window stopped drawing";

	// The asking window is blocked while the alert is up.
	EXPECT_EQ(B_NOT_ALLOWED, InterfaceTesting::Click(window, BPoint(5, 5)));
	PressKey(alert, B_ENTER);
	// Go() returns inside the window's message handler, so the window has to finish that message
	// before fAnswer is set.
	ASSERT_EQ(B_OK, InterfaceTesting::WaitForIdle(window, kUiTimeout));
	EXPECT_EQ(1, window->fAnswer.load());
}


TEST_F(UiTest, WithAnInvokerGoReturnsAtOnceAndTheAnswerComesAsAMessage)
{
	RecordingWindow* window = new RecordingWindow(BRect(50, 50, 250, 150),
		"Owner");
	ShowAndWait(window);
	BAlert* alert = new BAlert("Warning", "Capture in progress", "Cancel",
		"Stop", NULL, B_WIDTH_AS_USUAL, B_OFFSET_SPACING, B_WARNING_ALERT);
	BMessage* answer = new BMessage('answ');
	// Go() with an invoker reports whether the alert could be started; the button pressed arrives
	// later in the invoker's message.
	EXPECT_EQ(B_OK, alert->Go(new BInvoker(answer, window)));
	ASSERT_EQ(alert, WaitForAlert("Capture in progress", kUiTimeout));
	PressKey(alert, B_ENTER);
	// The alert sends the answer before it is gone, and the window then needs time to handle it.
	// Waiting in this order covers both steps.
	ASSERT_EQ(B_OK, InterfaceTesting::WaitForWindowToQuit(alert, kUiTimeout));
	ASSERT_EQ(B_OK, InterfaceTesting::WaitForIdle(window, kUiTimeout));
	std::vector<Received> received = window->fRecorder.Take();
	ASSERT_EQ(1u, received.size());
	EXPECT_EQ(uint32('answ'), received[0].what);
	// The message carries the button's index, here 1 for "Stop", the default.
	EXPECT_EQ(1, received[0].which);
}


TEST_F(UiTest, AnAlertWithoutMemoryForItsButtonsAnswersAsUnansweredUnshown)
{
	RecordingWindow* window = new RecordingWindow(BRect(50, 50, 250, 150),
		"Owner");
	ShowAndWait(window);
	for (bool withInvoker : {false, true}) {
		SCOPED_TRACE(withInvoker ? "with an invoker" : "waiting");
		BAlert* alert;
		{
			// The shortage lasts for this block, so the alert is constructed under it while Go()
			// is called with memory available again. The failure must be remembered from
			// construction.
			AllocatorTesting::MessageShortage shortage;
			alert = new BAlert("Warning", "Save capture?", kSaveButtons[0],
				kSaveButtons[1], kSaveButtons[2], B_WIDTH_AS_USUAL,
				B_OFFSET_SPACING, B_WARNING_ALERT);
		}
		if (withInvoker) {
			EXPECT_EQ(B_NO_MEMORY,
				alert->Go(new BInvoker(new BMessage('answ'), window)));
		} else
			EXPECT_EQ(-1, alert->Go());
		// The owner is still the one window shown, so the incomplete alert never came up.
		EXPECT_EQ((std::vector<BWindow*>{window}),
			InterfaceTesting::ShownWindows());
	}
	ASSERT_EQ(B_OK, InterfaceTesting::WaitForIdle(window, kUiTimeout));
	// The invoker's message must not arrive either; the status from Go() has already told the
	// caller.
	EXPECT_TRUE(window->fRecorder.Take().empty());
}


TEST_F(UiTest, QuittingTheApplicationClosesAnOpenAlertWithMinusOne)
{
	BAlert* alert = new BAlert("About Raydrift", "Raydrift", "Ok");
	AlertRun run(alert);
	ASSERT_EQ(alert, WaitForAlert("About Raydrift", kUiTimeout));
	// Stopping the application closes its windows, which must release the thread blocked in Go()
	// with -1, as no button was pressed.
	ASSERT_EQ(B_OK, InterfaceTesting::StopApplication(fApp));
	EXPECT_EQ(-1, run.Join());
	// The fixture stops it again; a new application keeps that harmless.
	delete fApp;
	fApp = new RecordingApplication;
	ASSERT_EQ(B_OK, InterfaceTesting::StartApplication(fApp));
}

}
