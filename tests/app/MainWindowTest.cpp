// The main window's flows and its state table, driven through the menus,
// the start dialog and the alerts, with a scripted radio under /dev/net.

#include "tests/app/AppFixture.h"

#include "app/AppMessages.h"
#include "app/StartWindow.h"

#include <Alert.h>
#include <AppDefs.h>
#include <ColumnListView.h>
#include <ColumnTypes.h>
#include <EntryRef.h>
#include <InterfaceTesting.h>
#include <Window.h>

#include <gtest/gtest.h>

using namespace InterfaceTesting;

namespace {

const char* const kOpen = "Open\xE2\x80\xA6";

// The enabled state expected of the four items that change as the window works. Tests fill it by
// position, so the order open, save as, start, stop must hold: {true, false, true, false} is idle
// without rows, {false, false, false, true} is capturing, and {true, true, true, false} is stopped
// with rows to save.
struct MenuState {
	bool open;
	bool saveAs;
	bool start;
	bool stop;
};


// One card with a single device "0" whose script holds that many beacons. With 0 frames the device
// still opens, which gives a capture without rows.
std::shared_ptr<ScriptedDriver>
Radio(int frames, uint8 station = 7)
{
	auto radio = std::make_shared<ScriptedDriver>("rt25xx");
	radio->AddDevice("0", Beacons(station, frames));
	return radio;
}

}


class MainWindowTest : public AppTest {
protected:
	// The labels tell which item failed, as EXPECT goes on to the next. About and Quit are not
	// part of MenuState because they must be enabled in every state tested here.
	void ExpectMenu(const MenuState& state)
	{
		EXPECT_EQ(IsEnabled(FILE_OPEN), state.open) << "Open";
		EXPECT_EQ(IsEnabled(FILE_SAVE_AS), state.saveAs) << "Save as";
		EXPECT_EQ(IsEnabled(CAPTURE_START), state.start) << "Start";
		EXPECT_EQ(IsEnabled(CAPTURE_STOP), state.stop) << "Stop";
		EXPECT_TRUE(IsEnabled(B_ABOUT_REQUESTED));
		EXPECT_TRUE(IsEnabled(B_QUIT_REQUESTED));
	}
};


TEST_F(MainWindowTest, StartsIdleWithOneWindow)
{
	Launch(Radio(0));
	EXPECT_EQ(ShownWindows().size(), 1u);
	EXPECT_EQ(Title(), "Raydrift");
	EXPECT_EQ(CountRows(), 0);
	ExpectMenu({true, false, true, false});
	// Nothing unsaved: quitting asks nothing.
	Quit({}, true);
}


TEST_F(MainWindowTest, CaptureListsEveryFrameThenStopKeepsTheRows)
{
	Launch(Radio(3));
	BWindow* dialog = OpenStartDialog();
	// The menu is already in its capturing state while the dialog is up, before a device is chosen
	// or opened.
	ExpectMenu({false, false, false, true});
	StartAndDrain(dialog);

	EXPECT_EQ(Title(), "Raydrift [Untitled 1]");
	ExpectMenu({false, false, false, true});
	ASSERT_EQ(CountRows(), 3);
	for (int32 i = 0; i < 3; i++) {
		// Frame numbers count from 1 while rows count from 0, so row 2 shows frame 3.
		EXPECT_EQ(FrameNumber(i), i + 1);
		EXPECT_EQ(Text(i, 2), StationAddress(7));
		EXPECT_EQ(Text(i, 3), "ff:ff:ff:ff:ff:ff");
		EXPECT_EQ(Text(i, 4), "management");
		EXPECT_EQ(Text(i, 5), "beacon");
	}
	// Times count from the first frame, so its own is exactly 0. The later ones are only compared
	// with each other, since their values depend on when the frames arrive, and two may be equal.
	EXPECT_EQ(Time(0), 0.0f);
	EXPECT_LE(Time(0), Time(1));
	EXPECT_LE(Time(1), Time(2));

	Stop();
	EXPECT_EQ(CountRows(), 3);
	EXPECT_EQ(Title(), "Raydrift [Untitled 1]");
	ExpectMenu({true, true, true, false});
}


TEST_F(MainWindowTest, StopWithoutRowsLeavesNothingToSave)
{
	Launch(Radio(0));
	Capture();
	EXPECT_EQ(CountRows(), 0);
	// Save as depends on there being rows, not on a capture having run, so it stays disabled here
	// and quitting has nothing to ask about.
	ExpectMenu({true, false, true, false});
	Quit({}, true);
}


TEST_F(MainWindowTest, OnlyOpenedDevicesUseUpATitleNumber)
{
	auto radio = std::make_shared<ScriptedDriver>("rt25xx");
	radio->AddDevice("0", Beacons(7, 1));
	// This device's script makes Start end in the alert expected below instead of a capture.
	radio->AddDevice("1", DeviceScript().Answer(0));
	Launch(radio);

	// Cancelled dialog.
	BWindow* dialog = OpenStartDialog();
	PressAndWaitGone(dialog, "Cancel");
	Idle();
	EXPECT_EQ(Title(), "Raydrift");
	ExpectMenu({true, false, true, false});

	// A device that refuses to capture.
	dialog = OpenStartDialog();
	ChooseDevice(dialog, "rt25xx/1");
	ASSERT_EQ(PressButton(dialog, "Start"), B_OK);
	Answer("Stop", "Device is already opened", "Ok");
	Idle();
	EXPECT_EQ(Title(), "Raydrift");
	ExpectMenu({true, false, true, false});
	EXPECT_EQ(CountRows(), 0);

	// No device is chosen this time, so the dialog must offer device 0 by itself. The number is
	// still 1: neither the cancelled dialog nor the refused device took one.
	StartAndDrain(OpenStartDialog());
	EXPECT_EQ(Title(), "Raydrift [Untitled 1]");
	Stop();

	Choose("Capture", "Start");
	Answer("Warning", "Save capture?", "Don't save");
	StartAndDrain(WaitForWindow("Start", 5000000));
	EXPECT_EQ(Title(), "Raydrift [Untitled 2]");
	EXPECT_EQ(CountRows(), 1);
	// Numbering starts again with each capture. A row left from the first capture would make the
	// count above 2.
	EXPECT_EQ(FrameNumber(0), 1);
}


// Start with unsaved rows: each answer of the save prompt.
TEST_F(MainWindowTest, SavePromptAtStart)
{
	Launch(Radio(2));
	Capture();
	ASSERT_EQ(CountRows(), 2);

	Choose("Capture", "Start");
	Answer("Warning", "Save capture?", "Cancel");
	Idle();
	// One window means that Cancel at the prompt opened neither the start dialog nor a file panel.
	EXPECT_EQ(ShownWindows().size(), 1u);
	EXPECT_EQ(CountRows(), 2);
	EXPECT_EQ(Title(), "Raydrift [Untitled 1]");
	ExpectMenu({true, true, true, false});

	Choose("Capture", "Start");
	Answer("Warning", "Save capture?", "Save");
	Idle();
	BWindow* panel = OtherWindow();
	ASSERT_NE(panel, nullptr);
	// Save leads to the file panel and not straight on to the start dialog. Cancelling that panel
	// keeps the rows, so the next Start has to ask again.
	EXPECT_STRNE(panel->Title(), "Start");
	EXPECT_EQ(CountRows(), 2);
	PressPanelButton(panel, "Cancel");
	EXPECT_EQ(ShownWindows().size(), 1u);
	EXPECT_EQ(CountRows(), 2);

	Choose("Capture", "Start");
	Answer("Warning", "Save capture?", "Don't save");
	BWindow* dialog = WaitForWindow("Start", 5000000);
	ASSERT_NE(dialog, nullptr);
	// The rows and the title go as soon as the prompt is answered, before a device is started, so
	// cancelling the dialog afterwards does not bring them back.
	EXPECT_EQ(CountRows(), 0);
	EXPECT_EQ(Title(), "Raydrift");
	ASSERT_EQ(PressButton(dialog, "Cancel"), B_OK);
	Idle();
	// "Don't save" let the rows go: nothing is asked any more.
	Quit({}, true);
}


TEST_F(MainWindowTest, QueuedPacketsAfterStopMakeNoRows)
{
	Launch(Radio(1));
	Capture();
	ASSERT_EQ(CountRows(), 1);

	std::vector<uint8> frame = BeaconFrame(9);
	for (int i = 0; i < 3; i++) {
		BMessage* packet = new BMessage(CAPTURE_PACKET);
		packet->AddData("packet", B_RAW_TYPE, frame.data(), frame.size());
		fWindow->PostMessage(packet);
	}
	// Posting only queues the messages. Counting before they are handled would find one row
	// whatever the window does with them.
	Idle();
	EXPECT_EQ(CountRows(), 1);
}


// Messages no user action sends while capturing: commands that would
// replace the capture under the running reader, and messages missing the
// field they are about.
TEST_F(MainWindowTest, CapturingRefusesCommandsAndMalformedMessages)
{
	Launch(Radio(2));
	StartAndDrain(OpenStartDialog());
	ASSERT_EQ(CountRows(), 2);

	entry_ref ref;
	BMessage refs(B_REFS_RECEIVED);
	BMessage saveWithoutName(B_SAVE_REQUESTED);
	saveWithoutName.AddRef("directory", &ref);
	BMessage saveWithoutDirectory(B_SAVE_REQUESTED);
	saveWithoutDirectory.AddString("name", "lost.pcap");
	BMessage packetWithoutBytes(CAPTURE_PACKET);
	// The first two are commands whose menu items are disabled while capturing. START_START names
	// no device, refs holds no ref, each save lacks either name or directory, and the packet has
	// no bytes.
	BMessage* messages[] = {
		new BMessage(CAPTURE_START),
		new BMessage(FILE_OPEN),
		new BMessage(START_START),
		new BMessage(refs),
		new BMessage(saveWithoutName),
		new BMessage(saveWithoutDirectory),
		new BMessage(packetWithoutBytes),
	};
	for (BMessage* message : messages)
		fWindow->PostMessage(message);
	Idle();

	EXPECT_EQ(ShownWindows().size(), 1u);
	EXPECT_EQ(Title(), "Raydrift [Untitled 1]");
	EXPECT_EQ(CountRows(), 2);
	// A second open would mean that one of the messages had started another capture beside the
	// running one.
	EXPECT_EQ(fRadio->CountOpens(), 1);
	ExpectMenu({false, false, false, true});

	Stop();
	EXPECT_EQ(CountRows(), 2);
	// One close for the one open: the capture that Stop ends is still the one started at the top.
	EXPECT_EQ(fRadio->CountCloses(), 1);
}


// Here Open and Save as are enabled, so the messages cannot be turned away merely because a
// capture runs; the missing refs and the missing directory must be noticed themselves.
TEST_F(MainWindowTest, MalformedFileMessagesWhileIdleChangeNothing)
{
	Launch(Radio(1));
	Capture();

	BMessage refs(B_REFS_RECEIVED);
	BMessage save(B_SAVE_REQUESTED);
	save.AddString("name", "lost.pcap");
	fWindow->PostMessage(new BMessage(refs));
	fWindow->PostMessage(new BMessage(save));
	Idle();

	EXPECT_EQ(ShownWindows().size(), 1u);
	EXPECT_EQ(Title(), "Raydrift [Untitled 1]");
	EXPECT_EQ(CountRows(), 1);
	ExpectMenu({true, true, true, false});
}


// One way through the questions asked on quitting, with the answers in the order they are given.
// The last two fields are only looked at when quits is false.
struct QuitCase {
	const char* name;
	int frames;
	std::vector<std::string> answers;
	bool quits;
	bool stillCapturing;
	bool savePanelShown;
};


class QuitWhileCapturingTest : public MainWindowTest,
							   public ::testing::WithParamInterface<QuitCase> {
};


TEST_P(QuitWhileCapturingTest, AsksEachQuestionOnce)
{
	const QuitCase& test = GetParam();
	Launch(Radio(test.frames));
	StartAndDrain(OpenStartDialog());

	Quit(test.answers, test.quits);
	// After a quit there is no main window left to look at, so the checks below are for refused
	// quits only.
	if (test.quits)
		return;

	BWindow* panel = OtherWindow();
	EXPECT_EQ(panel != NULL, test.savePanelShown);
	if (panel != NULL) {
		ASSERT_NE(panel, nullptr);
		PressPanelButton(panel, "Cancel");
	}
	Idle();
	// An enabled Stop item stands for a running capture. The rows must survive each refused quit,
	// whether or not the capture was stopped on the way.
	EXPECT_EQ(IsEnabled(CAPTURE_STOP), test.stillCapturing);
	EXPECT_EQ(CountRows(), test.frames);
}


// The first answer is for the running capture, the second for its unsaved rows. Stop is not undone
// by what follows: StopThenCancel stays open but no longer captures. With 0 frames there is
// nothing to save, so Stop alone quits.
INSTANTIATE_TEST_SUITE_P(Answers, QuitWhileCapturingTest,
	::testing::Values(QuitCase{"CancelKeepsCapturing", 2, {"Cancel"}, false,
						  true, false},
		QuitCase{"StopThenCancel", 2, {"Stop", "Cancel"}, false, false, false},
		QuitCase{"StopThenDontSave", 2, {"Stop", "Don't save"}, true, false,
			false},
		QuitCase{"StopThenSave", 2, {"Stop", "Save"}, false, false, true},
		QuitCase{"StopWithNoRowsAsksNoMore", 0, {"Stop"}, true, false, false}),
	[](const ::testing::TestParamInfo<QuitCase>& info) {
		// GoogleTest appends this to the test's name, so case names must be unique and made of
		// letters, digits and underscores only.
		return info.param.name;
	});


TEST_F(MainWindowTest, AboutWaitsForItsOk)
{
	Launch(Radio(0));
	// The second round shows that the alert can be opened again after its Ok.
	for (int i = 0; i < 2; i++) {
		Choose("File", "About Raydrift\xE2\x80\xA6");
		BWindow* window = WaitForWindow("About Raydrift", 5000000);
		ASSERT_NE(window, nullptr);
		BAlert* alert = dynamic_cast<BAlert*>(window);
		ASSERT_NE(alert, nullptr);
		EXPECT_EQ(alert->CountButtons(), 1);
		EXPECT_STREQ(alert->Text(),
			"Raydrift 0.0.4\n\nBeOS network capture tool\n"
			"Written by the Raydrift developers.\n\n"
			"Frames decoded by the 802.11 add-on.");
		// The main window goes on meanwhile.
		Idle();
		EXPECT_EQ(ShownWindows().size(), 2u);
		PressAndWaitGone(alert, "Ok");
	}
	Quit({}, true);
}


// Dragged as small as the window manager lets it, the window still shows
// its whole menu bar and the column titles above a row; the start dialog
// is a dialog that stays above it.
TEST_F(MainWindowTest, WindowManagerKeepsTheMenuAndTitlesAndTheDialogAbove)
{
	Launch(Radio(0));
	WindowManagerHints hints;
	ASSERT_EQ(GetWindowManagerHints(fWindow, &hints), B_OK);
	EXPECT_EQ(hints.type, "normal");
	EXPECT_TRUE(hints.resizable && hints.minimizable && hints.zoomable);
	ASSERT_GT(hints.minWidth, 0);
	ASSERT_GT(hints.minHeight, 0);

	ASSERT_TRUE(fWindow->Lock());
	// BRect widths are one less than the number of pixels covered, while the hints count pixels: a
	// minimum of 300 pixels is a width of 299.
	fWindow->ResizeTo(hints.minWidth - 1, hints.minHeight - 1);
	BView* menuBar = fWindow->FindView("Menu");
	BView* list = fWindow->FindView("clv");
	ASSERT_NE(menuBar, nullptr);
	ASSERT_NE(list, nullptr);
	float menuWidth;
	menuBar->GetPreferredSize(&menuWidth, NULL);
	float listWidth;
	float listHeight;
	list->GetPreferredSize(&listWidth, &listHeight);
	EXPECT_EQ(fWindow->Bounds().Width(), hints.minWidth - 1);
	EXPECT_LE(menuWidth, menuBar->Frame().Width());
	EXPECT_LE(listWidth, list->Frame().Width());
	EXPECT_LE(listHeight, list->Frame().Height());
	// The list must end exactly at the window's lower edge; its frame could be tall enough and
	// still reach out of sight.
	EXPECT_EQ(list->Frame().bottom, fWindow->Bounds().bottom);
	fWindow->Unlock();

	BWindow* dialog = OpenStartDialog();
	ASSERT_NE(dialog, nullptr);
	ASSERT_EQ(GetWindowManagerHints(dialog, &hints), B_OK);
	EXPECT_EQ(hints.type, "dialog");
	EXPECT_EQ(hints.transientFor, fWindow);
	// Without a close box the dialog is left through its own buttons, such as the Cancel pressed
	// next.
	EXPECT_FALSE(hints.resizable || hints.minimizable || hints.zoomable
		|| hints.closable);
	PressAndWaitGone(dialog, "Cancel");
	Quit({}, true);
}
