/*
 * Drives the whole application through its windows on a headless display, with scripted devices
 * for radios. Launch mounts the devices, starts the application and finds the main window, which
 * the other helpers click, type into and read. Input is mostly followed by a wait, for a window to
 * go or the main window to fall idle, so that tests read settled state. TearDown answers open
 * questions, ends the loop, deletes the application and only then unmounts the devices; fRunning
 * and fTreeMounted tell it how far the launch got.
 */
#include "tests/app/AppFixture.h"

#include "app/AppMessages.h"
#include "app/Application.h"
#include "app/FloatField.h"

#include <Alert.h>
#include <AppDefs.h>
#include <ColumnListView.h>
#include <ColumnTypes.h>
#include <InterfaceTesting.h>
#include <LooperTesting.h>
#include <MenuBar.h>
#include <MenuField.h>
#include <MenuItem.h>
#include <MenuTesting.h>
#include <Messenger.h>
#include <WaitTesting.h>
#include <Window.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <thread>
#include <unistd.h>

using namespace InterfaceTesting;
using WaitTesting::WaitUntil;

#if defined(__SANITIZE_THREAD__)
// Pango runs fontconfig on worker threads of its own ("[pango] FcInit",
// "[pango] FcFontSetSort") and hands their results over through glib's
// futex-based locks; none of these libraries is built for
// ThreadSanitizer, which cannot see those locks and reports the handover
// as a race.
extern "C" const char*
__tsan_default_suppressions()
{
	return "race:libfontconfig.so.1\n"
		   "race:libglib-2.0.so.0\n"
		   "race:libpango-1.0.so.0\n"
		   "race:libpangoft2-1.0.so.0\n";
}
#endif


namespace {

// In microseconds: 10 seconds, the limit for a single wait.
const bigtime_t kWait = 10000000;

// Before the first application: these tests never open a real display.
const bool kHeadless = (UseHeadlessDisplay(), true);


// Takes a messenger because the window may be deleted meanwhile, when a pointer to it could no
// longer be used. A failed assertion leaves only this helper; the caller goes on.
void
WaitGone(const BMessenger& window)
{
	ASSERT_TRUE(WaitUntil([&] { return !window.IsValid(); }, kWait))
		<< "the window stays open";
}


BPoint
Middle(BRect frame)
{
	return BPoint((frame.left + frame.right) / 2,
		(frame.top + frame.bottom) / 2);
}

}


// The sequence number is stored shifted left by four bits, low byte first: 0x123 becomes 0x30,
// 0x12. Only its low 12 bits fit, so numbers repeat after 4096 frames.
std::vector<uint8>
BeaconFrame(uint8 station, uint16 sequence)
{
	std::vector<uint8> frame = {
		0x80,
		0x00,
		0x00,
		0x00,
		0xff,
		0xff,
		0xff,
		0xff,
		0xff,
		0xff,
		0x00,
		0x11,
		0x22,
		0x33,
		0x44,
		station,
		0x00,
		0x11,
		0x22,
		0x33,
		0x44,
		station,
		static_cast<uint8>(sequence << 4),
		static_cast<uint8>(sequence >> 4),
		// Time stamp, interval, capabilities, an SSID "rd".
		1,
		2,
		3,
		4,
		5,
		6,
		7,
		8,
		0x64,
		0x00,
		0x01,
		0x04,
		0x00,
		0x02,
		'r',
		'd',
	};
	return frame;
}


std::string
StationAddress(uint8 station)
{
	char text[32];
	snprintf(text, sizeof(text), "00:11:22:33:44:%02x", station);
	return text;
}


// Frames are numbered from 0. The blocking read at the end is what StartAndDrain waits for to know
// that the frames were all read.
DeviceScript
Beacons(uint8 station, int count)
{
	DeviceScript script;
	for (int i = 0; i < count; i++)
		script.Frame(BeaconFrame(station, static_cast<uint16>(i)));
	return script.ThenBlock();
}


AppTest::AppTest() :
	fApplication(NULL),
	fWindow(NULL),
	fTreeMounted(false),
	fRunning(false)
{
	(void)kHeadless;
	// The settings a test's runs keep stay in a folder of its own, away
	// from the user's, other tests' and the files the test lists.
	char pattern[] = "/tmp/raydrift-app-config-XXXXXX";
	// mkdtemp writes the final name into pattern, which therefore has to be a writable array. On
	// failure fConfig stays empty and the destructor passes over it.
	const char* made = mkdtemp(pattern);
	if (made != NULL) {
		fConfig = made;
		setenv("XDG_CONFIG_HOME", fConfig.c_str(), 1);
	}
}


AppTest::~AppTest()
{
	for (const std::string& folder : {fTemporary, fConfig}) {
		if (folder.empty())
			continue;
		std::string command = "rm -rf '" + folder + "'";
		if (system(command.c_str()) != 0)
			fprintf(stderr, "could not remove %s\n", folder.c_str());
	}
}


void
AppTest::Launch(const DeviceTree& tree)
{
	ASSERT_EQ(MountDeviceTree(tree), B_OK);
	// Set at once, so that TearDown unmounts the tree even if a later step fails.
	fTreeMounted = true;
	fApplication = new Application();
	ASSERT_EQ(StartApplication(fApplication), B_OK);
	fRunning = true;
	fWindow = WaitForWindow("Raydrift", kWait);
	ASSERT_NE(fWindow, nullptr);
	Idle();
}


void
AppTest::Launch(std::shared_ptr<ScriptedDriver> radio)
{
	// StartAndDrain waits on fRadio; a test that launches with a tree of its own has to set it
	// before using that helper.
	fRadio = radio;
	Launch(DeviceTree().AddDriver(radio));
}


std::string
AppTest::LaunchWith(std::shared_ptr<ScriptedDriver> radio,
	const std::vector<std::string>& arguments)
{
	fRadio = radio;
	EXPECT_EQ(MountDeviceTree(DeviceTree().AddDriver(radio)), B_OK);
	fTreeMounted = true;
	fApplication = new Application();
	std::vector<std::string> line = {"Raydrift"};
	line.insert(line.end(), arguments.begin(), arguments.end());
	// argv points into the strings of line, so line must not change from here on. The closing NULL
	// is not counted: one argument gives a count of 2 and three pointers.
	std::vector<char*> argv;
	for (std::string& argument : line)
		argv.push_back(argument.data());
	argv.push_back(NULL);
	::testing::internal::CaptureStderr();
	fApplication->ArgvReceived(static_cast<int32>(line.size()), argv.data());
	std::string said = ::testing::internal::GetCapturedStderr();
	EXPECT_EQ(StartApplication(fApplication), B_OK);
	// fWindow is still NULL here; the test has to find the window and set it before using helpers
	// that need it.
	fRunning = true;
	return said;
}


void
AppTest::TearDown()
{
	if (fRunning) {
		// Whatever state the test left, quit as a user would: stop and
		// don't save.
		std::atomic<bool> done(false);
		// StopApplication waits while the application asks its questions, so it runs on a second
		// thread and this one presses the buttons.
		std::thread quitter([&] {
			StopApplication(fApplication, kWait);
			done = true;
		});
		while (!done) {
			// The short wait, a tenth of a second, lets the loop look at done again when no
			// question comes.
			BWindow* alert = WaitForWindow("Warning", 100000);
			if (alert == NULL)
				continue;
			if (FindButton(alert, "Stop") != NULL)
				PressButton(alert, "Stop");
			else if (FindButton(alert, "Don't save") != NULL)
				PressButton(alert, "Don't save");
		}
		quitter.join();
		fRunning = false;
	}
	// After a Quit that ended the loop, or a start that failed, fRunning is false and the work
	// begins here.
	delete fApplication;
	fApplication = NULL;
	if (fTreeMounted)
		UnmountDeviceTree();
	fTreeMounted = false;
}


BMenuItem*
AppTest::Item(uint32 command)
{
	BMenuItem* item = NULL;
	if (fWindow->Lock()) {
		item = fWindow->KeyMenuBar()->FindItem(command);
		fWindow->Unlock();
	}
	return item;
}


bool
AppTest::IsEnabled(uint32 command)
{
	// Stays false for a missing item or a window that cannot be locked, too, so a false answer
	// alone does not prove that the item exists.
	bool enabled = false;
	if (fWindow->Lock()) {
		BMenuItem* item = fWindow->KeyMenuBar()->FindItem(command);
		enabled = item != NULL && item->IsEnabled();
		fWindow->Unlock();
	}
	return enabled;
}


// An alert or panel just answered may still be closing, and until it has
// the display refuses input to the main window (B_NOT_ALLOWED): a user
// would simply try again.
template<typename Input>
status_t
WhenNoModalIsClosing(Input input)
{
	// Only B_NOT_ALLOWED is tried again; other results end the wait at once. If the refusals
	// outlast kWait, that status is returned and the caller's assertion reports it.
	status_t status;
	WaitUntil([&] { return (status = input()) != B_NOT_ALLOWED; }, kWait);
	return status;
}


// Clicks the menu's title and then the item, as MenuTesting does, but
// without waiting for the window to go idle: many commands open an alert
// that keeps the window's thread until it is answered.
void
AppTest::Choose(const char* menu, const char* item)
{
	ASSERT_TRUE(fWindow->Lock());
	BMenuBar* bar = fWindow->KeyMenuBar();
	BMenuItem* title = bar != NULL ? bar->FindItem(menu) : NULL;
	BMenu* submenu = title != NULL ? title->Submenu() : NULL;
	BMenuItem* entry = submenu != NULL ? submenu->FindItem(item) : NULL;
	bool enabled = entry != NULL && entry->IsEnabled();
	BPoint titleWhere;
	if (title != NULL)
		titleWhere = bar->ConvertToWindow(Middle(title->Frame()));
	// Unlocked before the assertions, since a failing one returns and would leave the window
	// locked.
	fWindow->Unlock();
	ASSERT_NE(entry, nullptr) << menu << " > " << item;
	ASSERT_TRUE(enabled) << menu << " > " << item << " is disabled";

	// Counted before the click, so that the new menu window can be told from those already open
	// and its closing seen when the count is back.
	int32 before = MenuTesting::CountMenuWindows();
	ASSERT_EQ(WhenNoModalIsClosing([&] { return Click(fWindow, titleWhere); }),
		B_OK);
	BWindow* menuWindow = MenuTesting::WaitForMenuWindow(before, kWait);
	ASSERT_NE(menuWindow, nullptr) << menu;
	// The items are laid out once the menu is open.
	ASSERT_TRUE(fWindow->Lock());
	BPoint itemWhere = Middle(entry->Frame());
	fWindow->Unlock();
	ASSERT_EQ(Click(menuWindow, itemWhere), B_OK);
	ASSERT_TRUE(
		WaitUntil([&] { return MenuTesting::CountMenuWindows() == before; },
			kWait))
		<< "menu stays open";
}


std::string
AppTest::Title()
{
	std::string title;
	if (fWindow->Lock()) {
		title = fWindow->Title();
		fWindow->Unlock();
	}
	return title;
}


BColumnListView*
AppTest::List()
{
	return dynamic_cast<BColumnListView*>(FindView(fWindow, "clv"));
}


int32
AppTest::CountRows()
{
	// -1 means the window could not be locked, as distinct from 0 for an empty list.
	int32 count = -1;
	if (fWindow->Lock()) {
		count = List()->CountRows(NULL);
		fWindow->Unlock();
	}
	return count;
}


std::string
AppTest::Text(int32 row, int32 field)
{
	// "<no row>" means the index is past the list or the window could not be locked; "<no text>"
	// means the row is there but that field is not a BStringField.
	std::string text = "<no row>";
	if (fWindow->Lock()) {
		BRow* r = List()->RowAt(row, NULL);
		if (r != NULL) {
			BStringField* string = dynamic_cast<BStringField*>(
				r->GetField(field));
			text = string != NULL ? string->String() : "<no text>";
		}
		fWindow->Unlock();
	}
	return text;
}


int32
AppTest::FrameNumber(int32 row)
{
	// -1 stands for a missing row or a first field that is not a BIntegerField.
	int32 number = -1;
	if (fWindow->Lock()) {
		BRow* r = List()->RowAt(row, NULL);
		BIntegerField* field = r != NULL
			? dynamic_cast<BIntegerField*>(r->GetField(0))
			: NULL;
		if (field != NULL)
			number = field->Value();
		fWindow->Unlock();
	}
	return number;
}


float
AppTest::Time(int32 row)
{
	// This far negative value stands for a missing row or a second field of another class.
	float time = -1e9f;
	if (fWindow->Lock()) {
		BRow* r = List()->RowAt(row, NULL);
		BFloatField* field = r != NULL
			? dynamic_cast<BFloatField*>(r->GetField(1))
			: NULL;
		if (field != NULL)
			time = field->Value();
		fWindow->Unlock();
	}
	return time;
}


void
AppTest::ChooseDevice(BWindow* dialog, const char* label)
{
	BMenuField* field = dynamic_cast<BMenuField*>(FindView(dialog, "device"));
	ASSERT_NE(field, nullptr);
	ASSERT_EQ(MenuTesting::ChoosePopUpItem(field, label), B_OK) << label;
	ASSERT_EQ(WaitForIdle(dialog, kWait), B_OK);
}


BWindow*
AppTest::OpenStartDialog()
{
	Choose("Capture", "Start");
	BWindow* dialog = WaitForWindow("Start", kWait);
	// EXPECT, because gtest's ASSERT macros return without a value and cannot be used here. The
	// NULL goes back to the caller, and StartAndDrain fails on it.
	EXPECT_NE(dialog, nullptr);
	if (dialog != NULL)
		WaitForIdle(dialog, kWait);
	return dialog;
}


void
AppTest::StartAndDrain(BWindow* dialog)
{
	ASSERT_NE(dialog, nullptr);
	PressAndWaitGone(dialog, "Start");
	// The radio's script has to end in a blocking read, as Beacons' does; once that read is
	// reached, the earlier frames were taken. Idle then lets the window catch up.
	ASSERT_TRUE(fRadio->WaitForBlockedReads(1, kWait));
	Idle();
}


void
AppTest::Capture()
{
	StartAndDrain(OpenStartDialog());
	Stop();
}


void
AppTest::Stop()
{
	// Often follows an answered alert, hence the repeated try.
	ASSERT_EQ(WhenNoModalIsClosing(
				  [&] { return PressKey(fWindow, 's', B_COMMAND_KEY); }),
		B_OK);
	Idle();
}


void
AppTest::PressAndWaitGone(BWindow* window, const char* button)
{
	// Made before the press, while the window still exists.
	BMessenger messenger(window);
	ASSERT_EQ(PressButton(window, button), B_OK) << button;
	WaitGone(messenger);
}


void
AppTest::PressKeyAndWaitGone(BWindow* window, int32 key)
{
	BMessenger messenger(window);
	ASSERT_EQ(PressKey(window, key), B_OK);
	WaitGone(messenger);
}


void
AppTest::Answer(const char* title, const char* text, const char* button)
{
	BWindow* window = WaitForWindow(title, kWait);
	ASSERT_NE(window, nullptr) << "no alert " << title << ": " << text;
	BAlert* alert = dynamic_cast<BAlert*>(window);
	ASSERT_NE(alert, nullptr);
	// EXPECT, so that an alert with the wrong text is still answered and does not hold up the rest
	// of the test.
	EXPECT_STREQ(alert->Text(), text);
	PressAndWaitGone(alert, button);
}


// Twice: input handled in the first round (a key's shortcut, a click on
// an item) posts the command it stands for behind the first marker.
void
AppTest::Idle()
{
	ASSERT_EQ(WaitForIdle(fWindow, kWait), B_OK);
	ASSERT_EQ(WaitForIdle(fWindow, kWait), B_OK);
}


BWindow*
AppTest::OtherWindow()
{
	// Returns the first match, so the result is definite only while a single other window is
	// shown.
	for (BWindow* window : ShownWindows()) {
		if (window != fWindow)
			return window;
	}
	return NULL;
}


void
AppTest::PressPanelButton(BWindow* panel, const char* button)
{
	ASSERT_EQ(PressButton(panel, button), B_OK) << button;
	// A panel counts as gone once it is no longer shown, whether or not it is deleted. Only the
	// pointer is compared, so the panel itself is not touched after the press.
	auto shown = [panel] {
		std::vector<BWindow*> windows = ShownWindows();
		return std::find(windows.begin(), windows.end(), panel)
			!= windows.end();
	};
	ASSERT_TRUE(WaitUntil([&] { return !shown(); }, kWait))
		<< "the panel stays after " << button;
	Idle();
}


void
AppTest::SaveAs(const std::string& path)
{
	Choose("File", "Save as\xE2\x80\xA6");
	Idle();
	BWindow* panel = OtherWindow();
	ASSERT_NE(panel, nullptr);
	ASSERT_EQ(WaitForIdle(panel, kWait), B_OK);
	// The shortcut has to come before the typing.
	ASSERT_EQ(PressKey(panel, 'l', B_COMMAND_KEY), B_OK);
	ASSERT_EQ(TypeText(panel, path.c_str()), B_OK);
	PressPanelButton(panel, "Save");
}


void
AppTest::OpenFile(const std::string& path)
{
	// No answer is passed for the save prompt, so this is for a moment when no capture waits to be
	// saved.
	BWindow* panel = OpenPanelFor(path);
	ASSERT_NE(panel, nullptr);
	PressPanelButton(panel, "Open");
}


BWindow*
AppTest::OpenPanelFor(const std::string& path, const char* promptAnswer)
{
	return PanelFor("Open\xE2\x80\xA6", path, promptAnswer);
}


void
AppTest::ImportFile(const std::string& path)
{
	BWindow* panel = PanelFor("Import\xE2\x80\xA6", path, NULL);
	ASSERT_NE(panel, nullptr);
	PressPanelButton(panel, "Import");
}


BWindow*
AppTest::PanelFor(const char* item, const std::string& path,
	const char* promptAnswer)
{
	Choose("File", item);
	// The prompt has to be answered before Idle, which cannot finish while an alert holds the
	// window's thread. The answer must let the command go on, or no panel comes and the check
	// below fails.
	if (promptAnswer != NULL)
		Answer("Warning", "Save capture?", promptAnswer);
	Idle();
	BWindow* panel = OtherWindow();
	EXPECT_NE(panel, nullptr);
	if (panel == NULL)
		return NULL;
	EXPECT_EQ(WaitForIdle(panel, kWait), B_OK);
	EXPECT_EQ(PressKey(panel, 'l', B_COMMAND_KEY), B_OK);
	EXPECT_EQ(TypeText(panel, path.c_str()), B_OK);
	return panel;
}


void
AppTest::Quit(const std::vector<std::string>& buttons, bool quits)
{
	// Taken while the window surely lives: it may be gone once asked.
	BMessenger window(fWindow);
	Choose("File", "Quit");
	// The questions share one title; each is waited for until gone, so the next search cannot find
	// the same alert again.
	for (const std::string& button : buttons) {
		BWindow* alert = WaitForWindow("Warning", kWait);
		ASSERT_NE(alert, nullptr) << "no question for " << button;
		PressAndWaitGone(alert, button.c_str());
	}
	if (quits) {
		// A question asked a second time would stay open and keep the
		// loop from ending.
		WaitGone(window);
		// The window is gone, so helpers that use fWindow must not be called after this. With
		// fRunning cleared, TearDown does not stop the application a second time.
		fWindow = NULL;
		ASSERT_EQ(StopApplication(fApplication, kWait), B_OK);
		fRunning = false;
	} else {
		Idle();
		for (BWindow* window : ShownWindows())
			EXPECT_STRNE(window->Title(), "Warning");
	}
}


std::string
AppTest::ConfigDirectory()
{
	return fConfig;
}


std::string
AppTest::TemporaryDirectory()
{
	// Made on the first call and returned again by later ones; the destructor removes it. If it
	// cannot be made, the result is empty and the next call tries again.
	if (fTemporary.empty()) {
		char pattern[] = "/tmp/raydrift-app-test-XXXXXX";
		const char* made = mkdtemp(pattern);
		if (made != NULL)
			fTemporary = made;
	}
	return fTemporary;
}
