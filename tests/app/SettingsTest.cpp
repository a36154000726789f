// The settings file: what one run keeps the next one finds, and a damaged
// or missing file gives the defaults and is written afresh.

#include "tests/app/AppFixture.h"

#include "app/AppMessages.h"
#include "app/Settings.h"
#include "app/WindowLayout.h"

#include <ColumnListView.h>
#include <InterfaceTesting.h>
#include <MenuBar.h>
#include <MenuField.h>
#include <MenuItem.h>
#include <PopUpMenu.h>
#include <WaitTesting.h>
#include <Window.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

using namespace InterfaceTesting;
using WaitTesting::WaitUntil;

namespace {

const bigtime_t kWait = 10000000;


std::string
ReadFile(const std::string& path)
{
	std::ifstream file(path, std::ios::binary);
	return std::string(std::istreambuf_iterator<char>(file), {});
}


void
WriteFile(const std::string& path, const std::string& text)
{
	std::filesystem::create_directories(
		std::filesystem::path(path).parent_path());
	std::ofstream file(path, std::ios::binary);
	file << text;
}


std::shared_ptr<ScriptedDriver>
TwoRadios()
{
	auto radio = std::make_shared<ScriptedDriver>("rt25xx");
	radio->AddDevice("0", Beacons(1, 2));
	radio->AddDevice("1", Beacons(2, 2));
	return radio;
}


class SettingsTest : public AppTest {
protected:
	std::string SettingsPath()
	{
		return ConfigDirectory() + "/raydrift/settings";
	}

	// Ends this run as a user would, answering the questions with buttons,
	// and starts the next one.
	void Relaunch(std::shared_ptr<ScriptedDriver> radio,
		const std::vector<std::string>& buttons = {})
	{
		Quit(buttons, true);
		TearDown();
		Launch(radio);
	}

	std::string MarkedDevice(BWindow* dialog)
	{
		BMenuField* field = dynamic_cast<BMenuField*>(
			FindView(dialog, "device"));
		std::string label;
		if (field != NULL && dialog->Lock()) {
			BMenuItem* item = field->Menu()->FindMarked();
			label = item != NULL ? item->Label() : "";
			dialog->Unlock();
		}
		return label;
	}
};

}


TEST(SettingsPathTest, FollowsXdgConfigHomeOnlyWhenAbsolute)
{
	struct Case {
		const char* config;
		const char* home;
		const char* expected;
	} cases[] = {
		{"/cfg", "/home/u", "/cfg/raydrift/settings"},
		{"relative/cfg", "/home/u", "/home/u/.config/raydrift/settings"},
		{"", "/home/u", "/home/u/.config/raydrift/settings"},
		{NULL, "/home/u", "/home/u/.config/raydrift/settings"},
		{NULL, NULL, ""},
	};
	const char* config = getenv("XDG_CONFIG_HOME");
	const char* home = getenv("HOME");
	std::string savedConfig = config != NULL ? config : "";
	std::string savedHome = home != NULL ? home : "";
	for (const Case& c : cases) {
		if (c.config != NULL)
			setenv("XDG_CONFIG_HOME", c.config, 1);
		else
			unsetenv("XDG_CONFIG_HOME");
		if (c.home != NULL)
			setenv("HOME", c.home, 1);
		else
			unsetenv("HOME");
		EXPECT_EQ(Settings::DefaultPath(), c.expected)
			<< (c.config != NULL ? c.config : "(unset)");
	}
	setenv("HOME", savedHome.c_str(), 1);
	if (config != NULL)
		setenv("XDG_CONFIG_HOME", savedConfig.c_str(), 1);
	else
		unsetenv("XDG_CONFIG_HOME");
}


// Each damage costs only its own key: the others are read, the damaged
// one takes its default, and the file is written again without it.
TEST(SettingsFileTest, ADamagedFileGivesDefaultsAndIsRewritten)
{
	const std::string good = "frame=10 20 610 420\nlast-device=rt25xx/1\n";
	struct Case {
		const char* what;
		std::string damage;
	} cases[] = {
		{"a line without =", "just words\n"},
		{"an empty key", "=5\n"},
		{"three numbers for a frame", "frame=1 2 3\n"},
		{"a frame turned inside out", "frame=500 500 100 100\n"},
		{"a frame of words", "frame=a b c d\n"},
		{"a frame far off any screen", "frame=0 0 99999999 99999999\n"},
		{"a negative width", "columns=100 -5 135 135 80 500\n"},
		{"an absurd width", "columns=100 100 135 135 80 5000000\n"},
		{"five widths", "columns=100 100 135 135 80\n"},
		{"a sort on no column", "sort=+9\n"},
		{"a column sorted twice", "sort=+0 -0\n"},
		{"a sort without a direction", "sort=2\n"},
		{"a bool that is not one", "status-bar=1\n"},
		{"a follow that is not one", "follow-newest=maybe\n"},
		{"a relative folder", "panel-folder=captures\n"},
		{"bytes of no text", std::string("\x01\x02\xff\x00\x7f\n", 6)},
	};
	for (const Case& c : cases) {
		SCOPED_TRACE(c.what);
		char pattern[] = "/tmp/raydrift-settings-XXXXXX";
		ASSERT_NE(mkdtemp(pattern), nullptr);
		std::string path = std::string(pattern) + "/settings";
		WriteFile(path, good + c.damage);

		Settings settings(path);
		// A damaged frame after a good one leaves the good one.
		BRect frame;
		ASSERT_TRUE(settings.GetFrame(&frame));
		EXPECT_EQ(frame, BRect(10, 20, 610, 420));
		EXPECT_EQ(settings.LastDevice(), "rt25xx/1");
		EXPECT_EQ(settings.ColumnWidths(), std::vector<float>(6, -1));
		std::vector<Settings::SortKey> keys;
		EXPECT_FALSE(settings.GetSort(&keys));
		EXPECT_FALSE(settings.StatusBar());
		bool follow;
		EXPECT_FALSE(settings.GetFollowNewest(&follow));
		EXPECT_EQ(settings.PanelFolder(), "");

		std::string rewritten = ReadFile(path);
		EXPECT_EQ(rewritten.find(c.damage), std::string::npos)
			<< "not rewritten:\n"
			<< rewritten;
		EXPECT_NE(rewritten.find("last-device=rt25xx/1\n"), std::string::npos)
			<< rewritten;
		std::filesystem::remove_all(pattern);
	}
}


TEST(SettingsFileTest, AMissingOrUnreadableFileGivesDefaults)
{
	char pattern[] = "/tmp/raydrift-settings-XXXXXX";
	ASSERT_NE(mkdtemp(pattern), nullptr);
	std::string folder = pattern;

	// Missing, in a folder that does not exist yet: made, then written.
	std::string missing = folder + "/new/raydrift/settings";
	{
		Settings settings(missing);
		EXPECT_FALSE(settings.WriteFailed());
		BRect frame;
		EXPECT_FALSE(settings.GetFrame(&frame));
		EXPECT_EQ(settings.LastDevice(), "");
	}
	EXPECT_NE(ReadFile(missing).find("status-bar=false\n"), std::string::npos);

	// Far too large for settings: not read, and written afresh.
	std::string large = folder + "/large";
	WriteFile(large, "status-bar=true\n" + std::string(1 << 20, '#') + "\n");
	{
		Settings settings(large);
		EXPECT_FALSE(settings.StatusBar());
	}
	EXPECT_LT(ReadFile(large).size(), 1000u);

	// A folder where the file should be: read as nothing, and a change is
	// kept in memory although it cannot be written.
	std::string folderInstead = folder + "/blocked";
	std::filesystem::create_directories(folderInstead);
	{
		Settings settings(folderInstead);
		EXPECT_FALSE(settings.StatusBar());
		settings.SetStatusBar(true);
		EXPECT_TRUE(settings.StatusBar());
		EXPECT_TRUE(settings.WriteFailed());
	}
	std::filesystem::remove_all(folder);
}


// A later version's keys are neither damage nor lost.
TEST(SettingsFileTest, UnknownKeysAreKeptAndChangesAreWrittenAtOnce)
{
	char pattern[] = "/tmp/raydrift-settings-XXXXXX";
	ASSERT_NE(mkdtemp(pattern), nullptr);
	std::string path = std::string(pattern) + "/settings";
	const std::string text = "# mine\nstatus-bar=true\ntheme=dark\n";
	WriteFile(path, text);
	{
		Settings settings(path);
		EXPECT_TRUE(settings.StatusBar());
		EXPECT_EQ(ReadFile(path), text) << "rewritten without a change";
		settings.SetFollowNewest(false);
		settings.SetSort({{2, false}, {0, true}});
	}
	Settings again(path);
	bool follow = true;
	EXPECT_TRUE(again.GetFollowNewest(&follow));
	EXPECT_FALSE(follow);
	std::vector<Settings::SortKey> keys;
	ASSERT_TRUE(again.GetSort(&keys));
	EXPECT_EQ(keys, (std::vector<Settings::SortKey>{{2, false}, {0, true}}));
	EXPECT_TRUE(again.StatusBar());
	EXPECT_NE(ReadFile(path).find("theme=dark\n"), std::string::npos);
	std::filesystem::remove_all(pattern);
}


// However far off or large the kept frame, the window lands on the screen
// at no less than its smallest size.
TEST(WindowLayoutTest, AFrameIsFittedToTheScreenAndTheLimits)
{
	const BRect screen(0, 0, 1023, 767);
	struct Case {
		const char* what;
		BRect frame;
		BRect expected;
	} cases[] = {
		{"on the screen", BRect(50, 60, 650, 460), BRect(50, 60, 650, 460)},
		{"off to the right and below", BRect(3000, 2000, 3600, 2400),
			BRect(423, 367, 1023, 767)},
		{"off to the left and above", BRect(-900, -700, -300, -300),
			BRect(0, 0, 600, 400)},
		{"larger than the screen", BRect(-10, -10, 4000, 3000),
			BRect(0, 0, 1023, 767)},
		{"smaller than the limits", BRect(100, 100, 110, 105),
			BRect(100, 100, 400, 300)},
	};
	for (const Case& c : cases) {
		EXPECT_EQ(WindowLayout::Fit(c.frame, screen, 300, 200), c.expected)
			<< c.what;
	}
}


// The frame, the widths and the sort of one run are those of the next.
TEST_F(SettingsTest, TheWindowsLayoutIsKeptAcrossRuns)
{
	Launch(TwoRadios());
	ASSERT_TRUE(fWindow->Lock());
	fWindow->MoveTo(40, 30);
	fWindow->ResizeTo(700, 500);
	BColumnListView* list = List();
	list->ColumnAt(2)->SetWidth(200);
	list->ColumnAt(5)->SetWidth(650);
	list->SetSortColumn(list->ColumnAt(3), false, false);
	list->SetSortColumn(list->ColumnAt(0), true, true);
	fWindow->Unlock();

	Relaunch(TwoRadios());
	ASSERT_TRUE(fWindow->Lock());
	BRect frame = fWindow->Frame();
	list = List();
	float source = list->ColumnAt(2)->Width();
	float information = list->ColumnAt(5)->Width();
	int32 keys = list->CountSortColumns();
	BColumn* first = list->SortColumnAt(0);
	BColumn* second = list->SortColumnAt(1);
	fWindow->Unlock();
	EXPECT_EQ(frame, BRect(40, 30, 740, 530));
	EXPECT_EQ(source, 200);
	EXPECT_EQ(information, 650);
	ASSERT_EQ(keys, 2);
	EXPECT_EQ(first->LogicalFieldNum(), 3);
	EXPECT_FALSE(first->IsSortAscending());
	EXPECT_EQ(second->LogicalFieldNum(), 0);
	EXPECT_TRUE(second->IsSortAscending());
	Quit({}, true);
}


// The View menu's two switches as the user left them; the first run has
// neither, as the window is described.
TEST_F(SettingsTest, TheViewMenusChoicesAreKeptAcrossRuns)
{
	Launch(TwoRadios());
	auto marked = [this](const char* label) {
		EXPECT_TRUE(fWindow->Lock());
		BMenuItem* item = fWindow->KeyMenuBar()->FindItem(label);
		bool on = item != NULL && item->IsMarked();
		fWindow->Unlock();
		return on;
	};
	auto statusShown = [this]() {
		EXPECT_TRUE(fWindow->Lock());
		bool shown = !FindView(fWindow, "status")->IsHidden();
		fWindow->Unlock();
		return shown;
	};
	EXPECT_FALSE(marked("Follow newest frame"));
	EXPECT_FALSE(statusShown());
	Choose("View", "Follow newest frame");
	Choose("View", "Status bar");
	Idle();

	Relaunch(TwoRadios());
	EXPECT_TRUE(marked("Follow newest frame"));
	EXPECT_TRUE(marked("Status bar"));
	EXPECT_TRUE(statusShown());
	Choose("View", "Status bar");
	Idle();

	Relaunch(TwoRadios());
	EXPECT_TRUE(marked("Follow newest frame"));
	EXPECT_FALSE(statusShown());
	Quit({}, true);
}


// A kept layout that would hide the window or break its columns is
// fitted, never obeyed.
TEST_F(SettingsTest, AnUnusableLayoutIsFittedToTheScreenAndColumns)
{
	WriteFile(SettingsPath(),
		"frame=5000 4000 9000 9000\ncolumns=1 9000 1 1 1 1\n");
	Launch(TwoRadios());
	ASSERT_TRUE(fWindow->Lock());
	BRect frame = fWindow->Frame();
	float minWidth, maxWidth, minHeight, maxHeight;
	fWindow->GetSizeLimits(&minWidth, &maxWidth, &minHeight, &maxHeight);
	BColumnListView* list = List();
	float frameWidth = list->ColumnAt(0)->Width();
	float timeWidth = list->ColumnAt(1)->Width();
	float sourceWidth = list->ColumnAt(2)->Width();
	fWindow->Unlock();
	EXPECT_GE(frame.left, 0);
	EXPECT_GE(frame.top, 0);
	EXPECT_LE(frame.right, 1023);
	EXPECT_LE(frame.bottom, 767);
	EXPECT_GE(frame.Width(), minWidth);
	EXPECT_GE(frame.Height(), minHeight);
	// Within each column's own bounds.
	EXPECT_EQ(frameWidth, 100);
	EXPECT_EQ(timeWidth, 100);
	EXPECT_EQ(sourceWidth, 135);
	Quit({}, true);
}


// The device last captured from is marked when the dialog opens next, in a
// later run too; one that refused to capture is not kept, and one that is
// gone leaves the first marked.
TEST_F(SettingsTest, TheLastDeviceIsPreselectedWhenPresent)
{
	Launch(TwoRadios());
	BWindow* dialog = OpenStartDialog();
	ASSERT_NE(dialog, nullptr);
	EXPECT_EQ(MarkedDevice(dialog), "rt25xx/0");
	ChooseDevice(dialog, "rt25xx/1");
	StartAndDrain(dialog);
	Stop();
	EXPECT_EQ(Text(0, 2), StationAddress(2));

	// Device 0 refuses this time.
	auto refusing = std::make_shared<ScriptedDriver>("rt25xx");
	refusing->AddDevice("0", DeviceScript().Answer(0));
	refusing->AddDevice("1", Beacons(2, 2));
	Relaunch(refusing, {"Don't save"});
	dialog = OpenStartDialog();
	ASSERT_NE(dialog, nullptr);
	EXPECT_EQ(MarkedDevice(dialog), "rt25xx/1");
	// Start at once captures from it.
	StartAndDrain(dialog);
	Stop();
	EXPECT_EQ(Text(0, 2), StationAddress(2));
	Choose("Capture", "Start");
	Answer("Warning", "Save capture?", "Don't save");
	dialog = WaitForWindow("Start", kWait);
	ASSERT_NE(dialog, nullptr);
	ChooseDevice(dialog, "rt25xx/0");
	ASSERT_EQ(PressButton(dialog, "Start"), B_OK);
	Answer("Stop", "Device is already opened", "Ok");
	Idle();
	EXPECT_NE(ReadFile(SettingsPath()).find("last-device=rt25xx/1\n"),
		std::string::npos);

	auto one = std::make_shared<ScriptedDriver>("rt25xx");
	one->AddDevice("0", Beacons(1, 2));
	Relaunch(one);
	dialog = OpenStartDialog();
	ASSERT_NE(dialog, nullptr);
	EXPECT_EQ(MarkedDevice(dialog), "rt25xx/0");
	PressAndWaitGone(dialog, "Cancel");
	Idle();
	Quit({}, true);
}


// The folder a file was opened from is where the panels start next run:
// a bare name typed there opens the file beside it.
TEST_F(SettingsTest, ThePanelsFolderIsRestored)
{
	std::string folder = TemporaryDirectory() + "/captures";
	std::filesystem::create_directories(folder);
	Launch(TwoRadios());
	Capture();
	SaveAs(folder + "/kept.pcap");
	// The panel tells of its folder on its own thread, once it has sent
	// the save.
	EXPECT_TRUE(WaitUntil(
		[&] {
			return ReadFile(SettingsPath())
					   .find("panel-folder=" + folder + "\n")
				!= std::string::npos;
		},
		kWait))
		<< ReadFile(SettingsPath());

	Relaunch(TwoRadios());
	OpenFile("kept.pcap");
	EXPECT_EQ(Title(), "Raydrift [kept.pcap]");
	EXPECT_EQ(CountRows(), 2);
	Quit({}, true);
}
