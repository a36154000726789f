#include "tests/platform/tracker/PanelTestSupport.h"

#include <Alert.h>
#include <AllocatorTesting.h>
#include <AppDefs.h>
#include <Button.h>
#include <Entry.h>
#include <FileListView.h>
#include <FilePanel.h>
#include <InterfaceTesting.h>
#include <PanelLabel.h>
#include <PanelSettings.h>
#include <Path.h>
#include <TextControl.h>
#include <Window.h>

#include <gtest/gtest.h>

#include <climits>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <string>
#include <vector>

using namespace InterfaceTesting;

namespace {

::testing::Environment* const gEnvironment
	= ::testing::AddGlobalTestEnvironment(new HeadlessApplicationEnvironment);

// Waits for a panel's reaction without a message to wait for: long enough
// that one sent would have arrived.
const bigtime_t kNothingTimeout = 300000;


// A folder under /tmp with folders, files, a hidden file and folder, and a
// link to a folder; removed with its contents at the end.
class PanelTree {
public:
	PanelTree()
	{
		char pattern[] = "/tmp/raydrift-panel-XXXXXX";
		char resolved[PATH_MAX];
		if (mkdtemp(pattern) == NULL || realpath(pattern, resolved) == NULL) {
			ADD_FAILURE() << "no temporary folder";
			return;
		}
		fRoot = resolved;
		for (const char* folder : {"alpha", "Beta", ".hidden-folder", "gone"})
			std::filesystem::create_directory(Path(folder));
		for (const char* file : {"zeta", "Gamma.pcap", "beta.pcap", "_under",
				 "case", "Case", ".hidden", "alpha/inner.pcap", "gone/f"})
			std::ofstream(Path(file)) << "x";
		std::filesystem::create_directory_symlink("alpha", Path("link-dir"));
	}

	~PanelTree()
	{
		std::error_code error;
		if (!fRoot.empty())
			std::filesystem::remove_all(fRoot, error);
	}

	const std::string& Root() const
	{
		return fRoot;
	}
	std::string Path(const std::string& relative) const
	{
		return fRoot + "/" + relative;
	}

private:
	std::string fRoot;
};


// Asks whether to save first and then shows its open panel, both from its
// own thread, as the main window's Open… does.
class Opener : public BWindow {
public:
	Opener(BFilePanel* panel) :
		BWindow(BRect(100, 100, 399, 299), "Opener", B_TITLED_WINDOW, 0),
		fPanel(panel)
	{
	}

	void MessageReceived(BMessage* message) override
	{
		if (message->what != 'open') {
			BWindow::MessageReceived(message);
			return;
		}
		BAlert* alert = new BAlert("Warning", "Save capture?", "Cancel",
			"Don't save", "Save", B_WIDTH_AS_USUAL, B_OFFSET_SPACING,
			B_WARNING_ALERT);
		if (alert->Go() == 1)
			fPanel->Show();
	}

private:
	BFilePanel* fPanel;
};


std::string
PathOf(const entry_ref& ref)
{
	BPath path(&ref);
	return path.InitCheck() == B_OK ? path.Path() : "";
}


class FilePanelTest : public ::testing::Test {
protected:
	void SetUp() override
	{
		fTarget = StartTarget();
		// What one test's panels leave behind is not the next one's.
		PanelSettings::SetShowsHidden(false);
		PanelSettings::SetLastFolder("");
	}

	// A panel as the main window makes it: no start folder.
	static std::unique_ptr<BFilePanel> NewPanel(file_panel_mode mode,
		RecordingTarget* target)
	{
		std::unique_ptr<BFilePanel> panel(
			new BFilePanel(mode, NULL, NULL, 0, false, NULL, NULL, true, true));
		panel->SetTarget(BMessenger(target));
		return panel;
	}

	// The panel the helpers below drive becomes the other one kept.
	void SwapPanels()
	{
		fPanel.swap(fOther);
	}

	void ShowAgain()
	{
		fPanel->Show();
		ASSERT_EQ(B_OK, WaitForIdle(Window()));
	}

	// A key that reached the window at the given time, as the display
	// stamps it.
	void TypeAt(const char* bytes, bigtime_t when)
	{
		BMessage* key = new BMessage(B_KEY_DOWN);
		key->AddInt64("when", when);
		key->AddInt8("byte", int8(bytes[0]));
		key->AddString("bytes", bytes);
		key->AddInt32("key", 0);
		key->AddInt32("modifiers", 0);
		key->AddInt32("raw_char", uint8(bytes[0]));
		ASSERT_EQ(B_OK, Window()->PostMessage(key));
		ASSERT_EQ(B_OK, WaitForIdle(Window()));
	}

	BView* Focus() const
	{
		EXPECT_EQ(B_OK, WaitForIdle(Window()));
		if (!Window()->Lock())
			return NULL;
		BView* focus = Window()->CurrentFocus();
		Window()->Unlock();
		return focus;
	}

	// A panel as the main window makes it, shown in the given folder.
	BWindow* ShowPanel(file_panel_mode mode, const std::string& folder)
	{
		fPanel.reset(
			new BFilePanel(mode, NULL, NULL, 0, false, NULL, NULL, true, true));
		fPanel->SetTarget(BMessenger(fTarget.get()));
		fPanel->SetPanelDirectory(folder.c_str());
		fPanel->Show();
		BWindow* window = fPanel->Window();
		EXPECT_NE(nullptr, window);
		EXPECT_EQ(B_OK, WaitForIdle(window));
		return window;
	}

	BWindow* Window() const
	{
		return fPanel->Window();
	}

	FileListView* List() const
	{
		return dynamic_cast<FileListView*>(FindView(Window(), "files"));
	}

	std::string LabelText(const char* name) const
	{
		EXPECT_EQ(B_OK, WaitForIdle(Window()));
		PanelLabel* label = dynamic_cast<PanelLabel*>(FindView(Window(), name));
		EXPECT_NE(nullptr, label);
		if (label == NULL || !Window()->Lock())
			return "";
		std::string text = label->Text();
		Window()->Unlock();
		return text;
	}

	std::string Folder() const
	{
		return LabelText("path");
	}
	std::string Problem() const
	{
		return LabelText("message");
	}

	std::vector<std::string> Names() const
	{
		EXPECT_EQ(B_OK, WaitForIdle(Window()));
		std::vector<std::string> names;
		FileListView* list = List();
		if (list == NULL || !Window()->Lock())
			return names;
		for (int32 i = 0; i < list->CountItems(); i++) {
			const FileListView::Item* item = list->ItemAt(i);
			names.push_back(item->name + (item->isFolder ? "/" : ""));
		}
		Window()->Unlock();
		return names;
	}

	std::string Selected() const
	{
		EXPECT_EQ(B_OK, WaitForIdle(Window()));
		std::string name;
		if (!Window()->Lock())
			return name;
		const FileListView::Item* item = List()->ItemAt(
			List()->CurrentSelection());
		if (item != NULL)
			name = item->name;
		Window()->Unlock();
		return name;
	}

	std::string FieldText(const char* name) const
	{
		EXPECT_EQ(B_OK, WaitForIdle(Window()));
		BTextControl* field = dynamic_cast<BTextControl*>(
			FindView(Window(), name));
		if (field == NULL || !Window()->Lock())
			return "<none>";
		std::string text = field->IsHidden() ? "<hidden>" : field->Text();
		Window()->Unlock();
		return text;
	}

	void ClickItem(const std::string& name, int32 clicks = 1)
	{
		ASSERT_TRUE(Window()->Lock());
		int32 index = List()->IndexOf(name.c_str());
		BRect frame = List()->ItemFrame(index);
		Window()->Unlock();
		ASSERT_GE(index, 0) << name;
		BPoint middle((frame.left + frame.right) / 2,
			(frame.top + frame.bottom) / 2);
		for (int32 click = 1; click <= clicks; click++) {
			ASSERT_EQ(B_OK,
				ClickView(List(), middle, B_PRIMARY_MOUSE_BUTTON, 0, click));
		}
		ASSERT_EQ(B_OK, WaitForIdle(Window()));
	}

	void Type(const std::string& text)
	{
		ASSERT_EQ(B_OK, TypeText(Window(), text.c_str()));
		ASSERT_EQ(B_OK, WaitForIdle(Window()));
	}

	void Press(int32 key, uint32 modifierKeys = 0)
	{
		// A key that closes the panel, or opens the replace question over
		// it, leaves its key-up nowhere to go.
		status_t status = PressKey(Window(), key, modifierKeys);
		if (status == B_BAD_VALUE) {
			ASSERT_FALSE(fPanel->IsShowing());
		} else if (status != B_NOT_ALLOWED) {
			ASSERT_EQ(B_OK, status);
		}
		ASSERT_EQ(B_OK, WaitForIdle(Window()));
	}

	void ExpectNothingSent()
	{
		EXPECT_EQ(nullptr, fTarget->Take(kNothingTimeout));
	}

	std::shared_ptr<BMessage> ExpectSent(uint32 what)
	{
		std::shared_ptr<BMessage> message = fTarget->Take();
		EXPECT_NE(nullptr, message);
		if (message != NULL) {
			EXPECT_EQ(what, message->what);
		}
		return message;
	}

	void ExpectRefs(const std::string& path)
	{
		std::shared_ptr<BMessage> message = ExpectSent(B_REFS_RECEIVED);
		entry_ref ref;
		if (message == NULL)
			return;
		ASSERT_EQ(B_OK, message->FindRef("refs", &ref));
		EXPECT_EQ(path, PathOf(ref));
		EXPECT_FALSE(message->HasRef("refs", 1));
		EXPECT_FALSE(fPanel->IsShowing());
	}

	void ExpectSave(const std::string& folder, const std::string& name)
	{
		std::shared_ptr<BMessage> message = ExpectSent(B_SAVE_REQUESTED);
		if (message == NULL)
			return;
		entry_ref directory;
		ASSERT_EQ(B_OK, message->FindRef("directory", &directory));
		EXPECT_EQ(folder, PathOf(directory));
		EXPECT_STREQ(name.c_str(), message->GetString("name", ""));
		EXPECT_FALSE(fPanel->IsShowing());
	}

	BAlert* WaitForReplaceQuestion(const std::string& name)
	{
		BAlert* alert = dynamic_cast<BAlert*>(WaitForWindow("Replace file"));
		EXPECT_NE(nullptr, alert);
		if (alert != NULL) {
			EXPECT_EQ("\"" + name + "\" already exists. Replace it?",
				std::string(alert->Text()));
		}
		return alert;
	}

	PanelTree fTree;
	TargetPointer fTarget;
	std::unique_ptr<BFilePanel> fPanel;
	std::unique_ptr<BFilePanel> fOther;
};


TEST_F(FilePanelTest, ListsFoldersFirstThenFilesByNameWithoutHiddenOnes)
{
	// Case folds beyond ASCII too; a name that is not UTF-8 keeps its bytes.
	for (const char* name : {"\u00c9c", "\u00e9b", "\u00c9a", "bad\xff"})
		std::ofstream(fTree.Path(name)) << "x";
	ShowPanel(B_OPEN_PANEL, fTree.Root());

	EXPECT_EQ(fTree.Root(), Folder());
	EXPECT_EQ((std::vector<std::string>{"alpha/", "Beta/", "gone/", "link-dir/",
				  "_under", "bad\xff", "beta.pcap", "Case", "case",
				  "Gamma.pcap", "zeta", "\u00c9a", "\u00e9b", "\u00c9c"}),
		Names());
	EXPECT_EQ("Open", std::string(Window()->Title()));
	EXPECT_TRUE(Window()->IsModal());
}


TEST_F(FilePanelTest, EntersFoldersAndGoesBackUp)
{
	ShowPanel(B_OPEN_PANEL, fTree.Root());

	ClickItem("alpha", 2);
	EXPECT_EQ(fTree.Path("alpha"), Folder());
	EXPECT_EQ(std::vector<std::string>{"inner.pcap"}, Names());

	// Backspace in the list goes up, and the folder left is selected.
	Press(B_BACKSPACE);
	EXPECT_EQ(fTree.Root(), Folder());
	EXPECT_EQ("alpha", Selected());

	// A link to a folder is entered under its own name; Up returns to
	// where it was.
	ClickItem("link-dir", 2);
	EXPECT_EQ(fTree.Path("link-dir"), Folder());
	ASSERT_EQ(B_OK, PressButton(Window(), "Up"));
	EXPECT_EQ(fTree.Root(), Folder());

	// Keys: End selects the last entry, Home the first, Enter enters it.
	Press(B_END);
	EXPECT_EQ("zeta", Selected());
	Press(B_HOME);
	EXPECT_EQ("alpha", Selected());
	Press(B_DOWN_ARROW);
	EXPECT_EQ("Beta", Selected());
	Press(B_ENTER);
	EXPECT_EQ(fTree.Path("Beta"), Folder());
	Press(B_UP_ARROW, B_OPTION_KEY);
	EXPECT_EQ(fTree.Root(), Folder());
	ExpectNothingSent();
}


TEST_F(FilePanelTest, OpeningAFileSendsItsRef)
{
	for (const char* how : {"button", "enter", "double-click"}) {
		SCOPED_TRACE(how);
		ShowPanel(B_OPEN_PANEL, fTree.Root());
		ClickItem("beta.pcap");
		if (std::string(how) == "button")
			ASSERT_EQ(B_OK, PressButton(Window(), "Open"));
		else if (std::string(how) == "enter")
			Press(B_ENTER);
		else
			ClickItem("beta.pcap", 2);
		ExpectRefs(fTree.Path("beta.pcap"));
		ExpectNothingSent();
	}
}


TEST_F(FilePanelTest, ShowingAgainShowsTheSameFolderRefreshed)
{
	ShowPanel(B_OPEN_PANEL, fTree.Root());
	ClickItem("alpha", 2);
	ClickItem("inner.pcap", 2);
	ExpectRefs(fTree.Path("alpha/inner.pcap"));

	std::ofstream(fTree.Path("alpha/later.pcap")) << "x";
	fPanel->Show();
	EXPECT_EQ(fTree.Path("alpha"), Folder());
	EXPECT_EQ((std::vector<std::string>{"inner.pcap", "later.pcap"}), Names());
}


TEST_F(FilePanelTest, CancellingSendsOnlyCancel)
{
	for (const char* how : {"button", "escape", "close box"}) {
		SCOPED_TRACE(how);
		ShowPanel(B_OPEN_PANEL, fTree.Root());
		ClickItem("beta.pcap");
		if (std::string(how) == "button")
			ASSERT_EQ(B_OK, PressButton(Window(), "Cancel"));
		else if (std::string(how) == "escape")
			Press(B_ESCAPE);
		else
			ASSERT_EQ(B_OK, CloseWindow(Window()));

		std::shared_ptr<BMessage> message = ExpectSent(B_CANCEL);
		if (message != NULL) {
			EXPECT_EQ(int32(B_REFS_RECEIVED), message->GetInt32("old_what", 0));
		}
		EXPECT_FALSE(fPanel->IsShowing());
		ExpectNothingSent();
	}
}


TEST_F(FilePanelTest, ACustomMessageCarriesThePanelsFieldsAndNamesTheCancel)
{
	ShowPanel(B_OPEN_PANEL, fTree.Root());
	BMessage custom('mine');
	custom.AddInt32("extra", 7);
	fPanel->SetMessage(&custom);
	fPanel->SetHideWhenDone(false);

	ClickItem("zeta", 2);
	std::shared_ptr<BMessage> message = ExpectSent('mine');
	ASSERT_NE(nullptr, message);
	EXPECT_EQ(7, message->GetInt32("extra", 0));
	entry_ref ref;
	ASSERT_EQ(B_OK, message->FindRef("refs", &ref));
	EXPECT_EQ(fTree.Path("zeta"), PathOf(ref));
	EXPECT_TRUE(fPanel->IsShowing());

	Press(B_ESCAPE);
	message = ExpectSent(B_CANCEL);
	ASSERT_NE(nullptr, message);
	EXPECT_EQ(int32('mine'), message->GetInt32("old_what", 0));
}


TEST_F(FilePanelTest, EscapeClosesTheLocationFieldBeforeThePanel)
{
	ShowPanel(B_OPEN_PANEL, fTree.Root());
	Type("/");
	EXPECT_EQ("/", FieldText("location"));
	Press(B_ESCAPE);
	EXPECT_EQ("<hidden>", FieldText("location"));
	EXPECT_EQ(fTree.Root(), Folder());
	EXPECT_TRUE(fPanel->IsShowing());
	ExpectNothingSent();

	// The list has the keys again.
	Press(B_END);
	EXPECT_EQ("zeta", Selected());
	Press(B_ESCAPE);
	ExpectSent(B_CANCEL);
}


TEST_F(FilePanelTest, SavingANewNameSendsTheFolderAndTheName)
{
	ShowPanel(B_SAVE_PANEL, fTree.Root());
	EXPECT_EQ("Save", std::string(Window()->Title()));
	fPanel->SetSaveText("Untitled 1");
	EXPECT_EQ("Untitled 1", FieldText("name"));

	// The proposed name is selected, so typing replaces it.
	Type("capture.pcap");
	EXPECT_EQ("capture.pcap", FieldText("name"));
	Press(B_ENTER);
	ExpectSave(fTree.Root(), "capture.pcap");
}


TEST_F(FilePanelTest, SaveNamesAreTakenAsNamesOrPaths)
{
	struct Case {
		const char* name;
		const char* folder;
		const char* saved;
	};
	const Case cases[] = {
		{"new.pcap", "", "new.pcap"},
		{"alpha/new.pcap", "alpha", "new.pcap"},
		{"./Beta/../alpha/new.pcap", "alpha", "new.pcap"},
		{"link-dir/x", "link-dir", "x"},
		{"caf\u00e9 \u20ac.pcap", "", "caf\u00e9 \u20ac.pcap"},
	};
	for (const Case& test : cases) {
		SCOPED_TRACE(test.name);
		ShowPanel(B_SAVE_PANEL, fTree.Root());
		fPanel->SetSaveText(test.name);
		ASSERT_EQ(B_OK, PressButton(Window(), "Save"));
		std::string folder = test.folder[0] == '\0' ? fTree.Root()
													: fTree.Path(test.folder);
		ExpectSave(folder, test.saved);
	}
}


TEST_F(FilePanelTest, SaveWithAFolderNameEntersItAndAnEmptyNameDoesNothing)
{
	ShowPanel(B_SAVE_PANEL, fTree.Root());
	fPanel->SetSaveText("");
	ASSERT_EQ(B_OK, PressButton(Window(), "Save"));
	EXPECT_TRUE(fPanel->IsShowing());
	EXPECT_EQ("", Problem());

	fPanel->SetSaveText("alpha");
	Press(B_ENTER);
	EXPECT_EQ(fTree.Path("alpha"), Folder());
	EXPECT_TRUE(fPanel->IsShowing());
	ExpectNothingSent();
}


TEST_F(FilePanelTest, SaveNamesThatCannotBeUsedAreExplainedAndNothingSent)
{
	struct Case {
		std::string name;
		const char* problem;
	};
	const Case cases[] = {
		{"missing/x.pcap", "does not exist"},
		{"zeta/x.pcap", "is not a folder"},
		{"Beta/", "alpha"},
		{std::string(300, 'n'), "is too long"},
	};
	for (const Case& test : cases) {
		SCOPED_TRACE(test.name);
		ShowPanel(B_SAVE_PANEL, fTree.Root());
		fPanel->SetSaveText(test.name.c_str());
		Press(B_ENTER);
		if (std::string(test.problem) == "alpha") {
			// A trailing '/' asks for a folder, which is entered.
			EXPECT_EQ(fTree.Path("Beta"), Folder());
		} else {
			EXPECT_NE(std::string::npos, Problem().find(test.problem))
				<< Problem();
			EXPECT_EQ(fTree.Root(), Folder());
		}
		EXPECT_TRUE(fPanel->IsShowing());
		ExpectNothingSent();
	}
}


TEST_F(FilePanelTest, LongFoldersScrollWithKeysWheelAndScrollBar)
{
	for (int i = 0; i < 60; i++) {
		std::string name = "Beta/file-" + std::to_string(100 + i);
		std::ofstream(fTree.Path(name)) << "x";
	}
	ShowPanel(B_OPEN_PANEL, fTree.Path("Beta"));
	FileListView* list = List();

	auto frameOf = [&](int32 index) {
		EXPECT_EQ(B_OK, WaitForIdle(Window()));
		EXPECT_TRUE(Window()->Lock());
		BRect frame = list->ItemFrame(index);
		Window()->Unlock();
		return frame;
	};
	ASSERT_TRUE(Window()->Lock());
	BRect bounds = list->Bounds();
	Window()->Unlock();
	EXPECT_GT(frameOf(59).top, bounds.bottom);

	Press(B_END);
	EXPECT_EQ("file-159", Selected());
	EXPECT_LE(frameOf(59).bottom, bounds.bottom);
	EXPECT_GE(frameOf(59).top, bounds.top);
	Press(B_HOME);
	EXPECT_EQ(bounds.top + 1, frameOf(0).top);

	// A page moves by the rows in sight but one, and the row stays in sight.
	Press(B_PAGE_DOWN);
	Press(B_PAGE_DOWN);
	ASSERT_TRUE(Window()->Lock());
	int32 selected = list->CurrentSelection();
	Window()->Unlock();
	int32 inSight = int32(
		(bounds.Height() - 1) / (frameOf(1).top - frameOf(0).top));
	EXPECT_EQ(2 * (inSight - 1), selected);
	EXPECT_LE(frameOf(selected).bottom, bounds.bottom);
	Press(B_PAGE_UP);
	Press(B_PAGE_UP);
	Press(B_PAGE_UP);
	EXPECT_EQ("file-100", Selected());
	EXPECT_EQ(bounds.top + 1, frameOf(0).top);

	BPoint middle = list->ConvertToWindow(
		BPoint(bounds.Width() / 2, bounds.Height() / 2));
	ASSERT_EQ(B_OK, Wheel(Window(), middle, 0, 1));
	float rowHeight = frameOf(1).top - frameOf(0).top;
	EXPECT_EQ(bounds.top + 1 - 3 * rowHeight, frameOf(0).top);
	ASSERT_EQ(B_OK, Wheel(Window(), middle, 0, -5));
	EXPECT_EQ(bounds.top + 1, frameOf(0).top);

	// A click in the bar's track below its thumb (just above the down
	// arrow) pages down, until the thumb comes under the pointer; the down
	// arrow then takes the list to its end, and no further.
	for (int page = 0; page < 10; page++) {
		ASSERT_EQ(B_OK,
			ClickView(list, BPoint(bounds.right - 6, bounds.bottom - 18)));
	}
	EXPECT_GE(frameOf(59).bottom, bounds.bottom - 1);
	EXPECT_LT(frameOf(59).top, bounds.bottom);
	for (int row = 0; row < 5; row++) {
		ASSERT_EQ(B_OK,
			ClickView(list, BPoint(bounds.right - 6, bounds.bottom - 4)));
	}
	EXPECT_EQ(bounds.bottom - 1, frameOf(59).bottom);
	EXPECT_EQ("file-100", Selected());

	// Dragging the thumb to the top, past the window's edge, scrolls back
	// to the start.
	BPoint thumb = list->ConvertToWindow(
		BPoint(bounds.right - 6, bounds.bottom - 18));
	ASSERT_EQ(B_OK, MouseMove(Window(), thumb));
	ASSERT_EQ(B_OK, MouseDown(Window(), thumb));
	ASSERT_EQ(B_OK, MouseMove(Window(), BPoint(thumb.x, thumb.y - 100)));
	ASSERT_EQ(B_OK, MouseMove(Window(), BPoint(thumb.x + 50, -20)));
	ASSERT_EQ(B_OK, MouseUp(Window(), BPoint(thumb.x + 50, -20)));
	EXPECT_EQ(bounds.top + 1, frameOf(0).top);
}


TEST_F(FilePanelTest, AHeldArrowOrTrackRepeatsAndShiftWheelLeavesTheList)
{
	UseManualTimerClock();
	for (int i = 0; i < 200; i++) {
		std::string name = "Beta/file-" + std::to_string(100 + i);
		std::ofstream(fTree.Path(name)) << "x";
	}
	ShowPanel(B_OPEN_PANEL, fTree.Path("Beta"));
	FileListView* list = List();
	ASSERT_TRUE(Window()->Lock());
	BRect bounds = list->Bounds();
	float rowHeight = list->ItemFrame(1).top - list->ItemFrame(0).top;
	Window()->Unlock();
	// How far the list is scrolled, in rows.
	auto scrolled = [&] {
		EXPECT_EQ(B_OK, WaitForIdle(Window()));
		EXPECT_TRUE(Window()->Lock());
		float top = list->ItemFrame(0).top;
		Window()->Unlock();
		return int((bounds.top + 1 - top) / rowHeight + 0.5f);
	};

	// The down arrow at the bar's foot.
	BPoint arrow = list->ConvertToWindow(
		BPoint(bounds.right - 7, bounds.bottom - 7));
	ASSERT_EQ(B_OK, MouseMove(Window(), arrow));
	ASSERT_EQ(B_OK, MouseDown(Window(), arrow));
	EXPECT_EQ(scrolled(), 1);
	struct {
		const char* what;
		bigtime_t advance;
		int rows;
	} steps[] = {
		{"nothing before the delay", 299999, 1},
		{"a row once it has passed", 1, 2},
		{"then one each interval", 49999, 2},
		{"the second", 1, 3},
		{"ten more in half a second", 500000, 13},
	};
	for (const auto& step : steps) {
		SCOPED_TRACE(step.what);
		AdvanceTimerClock(step.advance);
		EXPECT_EQ(scrolled(), step.rows);
	}
	// Off the arrow it waits; back on it, it goes on; released, it stops.
	BPoint off = list->ConvertToWindow(BPoint(20, 20));
	ASSERT_EQ(B_OK, MouseMove(Window(), off));
	EXPECT_EQ(scrolled(), 13);
	AdvanceTimerClock(200000);
	EXPECT_EQ(scrolled(), 13);
	ASSERT_EQ(B_OK, MouseMove(Window(), arrow));
	EXPECT_EQ(scrolled(), 13);
	AdvanceTimerClock(50000);
	EXPECT_EQ(scrolled(), 14);
	ASSERT_EQ(B_OK, MouseUp(Window(), arrow));
	EXPECT_EQ(scrolled(), 14);
	EXPECT_EQ(CountTimers(), 0);
	AdvanceTimerClock(1000000);
	EXPECT_EQ(scrolled(), 14);

	// The track pages until the thumb has come under the pointer, short of
	// the end.
	BPoint track = list->ConvertToWindow(
		BPoint(bounds.right - 7, bounds.top + bounds.Height() / 2));
	ASSERT_EQ(B_OK, MouseMove(Window(), track));
	ASSERT_EQ(B_OK, MouseDown(Window(), track));
	int afterPress = scrolled();
	EXPECT_GT(afterPress, 14);
	AdvanceTimerClock(2000000);
	int stopped = scrolled();
	EXPECT_GT(stopped, afterPress);
	AdvanceTimerClock(1000000);
	EXPECT_EQ(scrolled(), stopped);
	ASSERT_EQ(B_OK, MouseUp(Window(), track));
	EXPECT_EQ(scrolled(), stopped);
	EXPECT_EQ(CountTimers(), 0);
	ASSERT_TRUE(Window()->Lock());
	EXPECT_GT(list->ItemFrame(199).top, bounds.bottom);
	Window()->Unlock();

	// The list has nothing to its sides: Shift with the wheel, and a wheel
	// rolled sideways, leave it where it is; the wheel alone scrolls.
	BPoint middle = list->ConvertToWindow(
		BPoint(bounds.Width() / 2, bounds.Height() / 2));
	ASSERT_EQ(B_OK, Wheel(Window(), middle, 0, 2, B_SHIFT_KEY));
	ASSERT_EQ(B_OK, Wheel(Window(), middle, 3, 0));
	EXPECT_EQ(scrolled(), stopped);
	ASSERT_EQ(B_OK, Wheel(Window(), middle, 0, 2));
	EXPECT_EQ(scrolled(), stopped + 6);
}


TEST_F(FilePanelTest, SavingOverAnExistingFileAsksFirst)
{
	ShowPanel(B_SAVE_PANEL, fTree.Root());
	fPanel->SetSaveText("beta.pcap");
	Press(B_ENTER);

	BAlert* alert = WaitForReplaceQuestion("beta.pcap");
	ASSERT_NE(nullptr, alert);
	ASSERT_EQ(B_OK, PressButton(alert, "Cancel"));
	ASSERT_EQ(B_OK, WaitForWindowToQuit(alert));
	ExpectNothingSent();
	EXPECT_TRUE(fPanel->IsShowing());

	// Choosing the file in the list proposes its name; Enter there takes
	// the name into the field, and the Save button asks.
	ClickItem("zeta");
	EXPECT_EQ("zeta", FieldText("name"));
	Press(B_ENTER);
	ASSERT_EQ(B_OK, WaitForIdle(Window()));
	EXPECT_EQ(1u, ShownWindows().size());
	ASSERT_TRUE(Window()->Lock());
	EXPECT_EQ(FindView(Window(), "name"), Window()->CurrentFocus());
	Window()->Unlock();
	ASSERT_EQ(B_OK, PressButton(Window(), "Save"));
	alert = WaitForReplaceQuestion("zeta");
	ASSERT_NE(nullptr, alert);
	ASSERT_EQ(B_OK, PressButton(alert, "Replace"));
	ExpectSave(fTree.Root(), "zeta");
	ExpectNothingSent();
}


TEST_F(FilePanelTest, EnterOrSpaceOnTheReplaceQuestionKeepsTheFile)
{
	for (int32 key : {B_ENTER, B_SPACE}) {
		SCOPED_TRACE(key);
		ShowPanel(B_SAVE_PANEL, fTree.Root());
		fPanel->SetSaveText("beta.pcap");
		Press(B_ENTER);
		BAlert* alert = WaitForReplaceQuestion("beta.pcap");
		ASSERT_NE(nullptr, alert);
		ASSERT_EQ(B_OK, PressKey(alert, key));
		ASSERT_EQ(B_OK, WaitForWindowToQuit(alert));
		// The answer was posted to the panel before the question went.
		ASSERT_EQ(B_OK, WaitForIdle(Window()));
		EXPECT_TRUE(fTarget->Codes().empty());
		EXPECT_TRUE(fPanel->IsShowing());
		std::ifstream kept(fTree.Path("beta.pcap"));
		EXPECT_EQ("x", std::string(std::istreambuf_iterator<char>(kept), {}));
	}
}


TEST_F(FilePanelTest, KeysStillSentToTheWindowBehindAFreshPanelReachThePanel)
{
	// When the save question closes, the window system hands the keyboard
	// back to the window behind it, and only then to the panel shown next.
	struct Case {
		int32 key;
		uint32 modifiers;
		const char* expected;
	} cases[] = {
		{'l', B_COMMAND_KEY, "location"},
		{'z', 0, "zeta"},
	};
	fPanel.reset(new BFilePanel(B_OPEN_PANEL, NULL, NULL, 0, false, NULL, NULL,
		true, true));
	fPanel->SetTarget(BMessenger(fTarget.get()));
	fPanel->SetPanelDirectory(fTree.Root().c_str());
	Opener* opener = new Opener(fPanel.get());
	opener->Show();
	ASSERT_EQ(B_OK, WaitForIdle(opener));
	for (const Case& test : cases) {
		SCOPED_TRACE(test.expected);
		ASSERT_EQ(B_OK, opener->PostMessage('open'));
		BWindow* question = WaitForWindow("Warning");
		ASSERT_NE(nullptr, question);
		ASSERT_EQ(B_OK, PressButton(question, "Don't save"));
		ASSERT_EQ(Window(), WaitForWindow("Open"));

		ASSERT_EQ(B_OK, PressKey(opener, test.key, test.modifiers));
		if (std::string(test.expected) == "location")
			EXPECT_EQ(fTree.Root() + "/", FieldText("location"));
		else
			EXPECT_EQ(test.expected, Selected());
		fPanel->Hide();
		ASSERT_EQ(B_OK, WaitForIdle(opener));
	}
	ASSERT_TRUE(opener->Lock());
	opener->Quit();
}


TEST_F(FilePanelTest, WithoutMemoryTheListAndThePanelStayAsTheyWere)
{
	ShowPanel(B_OPEN_PANEL, fTree.Root());
	BMessage custom('cust');
	fPanel->SetMessage(&custom);
	ClickItem("zeta");
	ASSERT_TRUE(Window()->Lock());
	FileListView* list = List();
	int32 selected = list->CurrentSelection();
	BRect frame = list->ItemFrame(selected);
	{
		AllocatorTesting::MessageShortage shortage;
		for (const char* key : {"\x1e", "\x1f", "a", "\x01"})
			list->KeyDown(key, 1);
		list->MouseDown(BPoint(5, list->ItemFrame(0).top + 2));
		BMessage other('othr');
		fPanel->SetMessage(&other);
	}
	EXPECT_EQ(selected, list->CurrentSelection());
	EXPECT_EQ(frame, list->ItemFrame(selected));
	Window()->Unlock();

	// The panel kept its message, and hears of the list again.
	ClickItem("zeta", 2);
	ExpectSent('cust');
}


TEST_F(FilePanelTest, TypedLocationsAreFollowed)
{
	setenv("HOME", fTree.Path("alpha").c_str(), 1);
	struct Case {
		file_panel_mode mode;
		// How the location field is opened: "/" or "~" typed in the list, or
		// Ctrl+L (which proposes the current folder, selected).
		const char* opener;
		std::string typed;
		// What is expected: "folder:" the folder shown, "open:" the file
		// sent, "save:" the path saved to, "ask:" the replace question,
		// "problem:" a message in the panel.
		std::string expected;
	};
	const Case cases[] = {
		{B_OPEN_PANEL, "/", fTree.Root().substr(1) + "/Beta",
			"folder:" + fTree.Path("Beta")},
		{B_OPEN_PANEL, "ctrl-l", fTree.Path("alpha/inner.pcap"),
			"open:" + fTree.Path("alpha/inner.pcap")},
		{B_OPEN_PANEL, "~", "/inner.pcap",
			"open:" + fTree.Path("alpha/inner.pcap")},
		{B_OPEN_PANEL, "~", "", "folder:" + fTree.Path("alpha")},
		// Hidden entries are left out of the list, not out of reach.
		{B_OPEN_PANEL, "ctrl-l", fTree.Path(".hidden"),
			"open:" + fTree.Path(".hidden")},
		{B_OPEN_PANEL, "/", fTree.Root().substr(1) + "/.hidden-folder",
			"folder:" + fTree.Path(".hidden-folder")},
		{B_OPEN_PANEL, "ctrl-l", fTree.Path("nothing"),
			"problem:does not exist"},
		{B_OPEN_PANEL, "ctrl-l", fTree.Path("zeta/"),
			"problem:is not a folder"},
		{B_SAVE_PANEL, "ctrl-l", fTree.Path("Beta/new.pcap"),
			"save:" + fTree.Path("Beta/new.pcap")},
		{B_SAVE_PANEL, "~", "/new.pcap",
			"save:" + fTree.Path("alpha/new.pcap")},
		{B_SAVE_PANEL, "/", fTree.Root().substr(1) + "/zeta", "ask:zeta"},
		{B_SAVE_PANEL, "ctrl-l", fTree.Path(".hidden"), "ask:.hidden"},
		{B_SAVE_PANEL, "ctrl-l", fTree.Path("missing/new.pcap"),
			"problem:does not exist"},
	};
	for (const Case& test : cases) {
		SCOPED_TRACE(std::string(test.opener) + " " + test.typed);
		ShowPanel(test.mode, fTree.Root());
		if (std::string(test.opener) == "ctrl-l") {
			Press('l', B_COMMAND_KEY | B_CONTROL_KEY);
			EXPECT_EQ(fTree.Root() + "/", FieldText("location"));
		} else {
			ASSERT_EQ(B_OK, WaitForIdle(Window()));
			ASSERT_TRUE(Window()->Lock());
			List()->MakeFocus(true);
			Window()->Unlock();
			Type(test.opener);
			EXPECT_EQ(test.opener, FieldText("location"));
		}
		Type(test.typed);
		Press(B_ENTER);

		std::string kind = test.expected.substr(0, test.expected.find(':'));
		std::string value = test.expected.substr(kind.size() + 1);
		if (kind == "folder") {
			EXPECT_EQ(value, Folder());
			EXPECT_EQ("<hidden>", FieldText("location"));
			ExpectNothingSent();
		} else if (kind == "open") {
			ExpectRefs(value);
		} else if (kind == "save") {
			size_t slash = value.rfind('/');
			ExpectSave(value.substr(0, slash), value.substr(slash + 1));
		} else if (kind == "ask") {
			BAlert* alert = WaitForReplaceQuestion(value);
			ASSERT_NE(nullptr, alert);
			ASSERT_EQ(B_OK, PressButton(alert, "Cancel"));
			ExpectNothingSent();
		} else {
			EXPECT_NE(std::string::npos, Problem().find(value)) << Problem();
			EXPECT_TRUE(fPanel->IsShowing());
			ExpectNothingSent();
		}
	}
}


TEST_F(FilePanelTest, SaveWithAFolderInTheLocationSavesTheProposedNameThere)
{
	ShowPanel(B_SAVE_PANEL, fTree.Root());
	fPanel->SetSaveText("Untitled 2");
	Press('l', B_COMMAND_KEY);
	Type(fTree.Path("Beta/"));
	ASSERT_EQ(B_OK, PressButton(Window(), "Save"));
	ExpectSave(fTree.Path("Beta"), "Untitled 2");

	// Enter in the field only goes there.
	fPanel->Show();
	Press('l', B_COMMAND_KEY);
	Type(fTree.Path("alpha"));
	Press(B_ENTER);
	EXPECT_EQ(fTree.Path("alpha"), Folder());
	EXPECT_EQ("<hidden>", FieldText("location"));
	ExpectNothingSent();
}


TEST_F(FilePanelTest, TabCompletesTheLocation)
{
	ShowPanel(B_OPEN_PANEL, fTree.Root());
	Press('l', B_COMMAND_KEY);
	Type(fTree.Path("al"));
	Press(B_TAB);
	EXPECT_EQ(fTree.Path("alpha/"), FieldText("location"));
	Press(B_TAB);
	EXPECT_EQ(fTree.Path("alpha/inner.pcap"), FieldText("location"));
	Press(B_ENTER);
	ExpectRefs(fTree.Path("alpha/inner.pcap"));

	// Shown again, the panel names its folder and the field is closed.
	fPanel->Show();
	EXPECT_EQ("<hidden>", FieldText("location"));
	EXPECT_EQ(fTree.Path("alpha"), Folder());
}


TEST_F(FilePanelTest, TabCompletesTheNameToSaveUnder)
{
	struct Case {
		const char* typed;
		// The name afterwards, and whether the field keeps the keys.
		const char* completed;
		bool keepsFocus;
	};
	const Case cases[] = {
		{"Gam", "Gamma.pcap", true},
		{"al", "alpha/", true},
		{"alpha/i", "alpha/inner.pcap", true},
		// Several matches are completed as far as they agree, hidden ones
		// only when the name starts with '.'.
		{".h", ".hidden", true},
		{".hidden", ".hidden", true},
		{"z", "zeta", true},
		// A name that begins nothing leaves the field, as Tab does
		// elsewhere.
		{"nothing", "nothing", false},
		{"", "", false},
	};
	for (const Case& test : cases) {
		SCOPED_TRACE(test.typed);
		ShowPanel(B_SAVE_PANEL, fTree.Root());
		fPanel->SetSaveText(test.typed);
		ASSERT_TRUE(Window()->Lock());
		BView* name = FindView(Window(), "name");
		name->MakeFocus(true);
		Window()->Unlock();
		Press(B_TAB);
		EXPECT_EQ(test.completed, FieldText("name"));
		EXPECT_EQ(test.keepsFocus, Focus() == name);
		EXPECT_EQ(fTree.Root(), Folder());
	}

	// The name completed is the one saved under.
	ShowPanel(B_SAVE_PANEL, fTree.Root());
	fPanel->SetSaveText("alpha/inn");
	Press(B_TAB);
	Press(B_ENTER);
	BAlert* alert = WaitForReplaceQuestion("inner.pcap");
	ASSERT_NE(nullptr, alert);
	ASSERT_EQ(B_OK, PressButton(alert, "Replace"));
	ExpectSave(fTree.Path("alpha"), "inner.pcap");
}


TEST_F(FilePanelTest, CtrlHShowsHiddenEntriesAndLaterPanelsRememberIt)
{
	const std::vector<std::string> shown = {".hidden-folder/", "alpha/",
		"Beta/", "gone/", "link-dir/", ".hidden", "_under", "beta.pcap", "Case",
		"case", "Gamma.pcap", "zeta"};
	ShowPanel(B_OPEN_PANEL, fTree.Root());
	std::vector<std::string> hidden = Names();
	ClickItem("zeta");
	Press('h', B_COMMAND_KEY);
	EXPECT_EQ(shown, Names());
	EXPECT_EQ("zeta", Selected());
	ClickItem(".hidden", 2);
	ExpectRefs(fTree.Path(".hidden"));

	// The save panel shown next lists them too, and Ctrl+H in its name
	// field types nothing there.
	ShowPanel(B_SAVE_PANEL, fTree.Root());
	EXPECT_EQ(shown, Names());
	fPanel->SetSaveText("kept");
	Press('h', B_COMMAND_KEY);
	EXPECT_EQ(hidden, Names());
	EXPECT_EQ("kept", FieldText("name"));

	// So does the location field, with or without Shift.
	ShowPanel(B_OPEN_PANEL, fTree.Root());
	EXPECT_EQ(hidden, Names());
	Press('l', B_COMMAND_KEY);
	Press('H', B_COMMAND_KEY | B_SHIFT_KEY);
	EXPECT_EQ(shown, Names());
	EXPECT_EQ(fTree.Root() + "/", FieldText("location"));
	ExpectNothingSent();
}


TEST_F(FilePanelTest, TypingInTheListSelectsByTheNameTyped)
{
	// Each key at a time after the first, in milliseconds.
	struct Key {
		const char* bytes;
		int32 at;
		const char* selected;
	};
	struct Case {
		const char* what;
		std::vector<Key> keys;
	};
	const int32 pause = int32(FileListView::kTypeAheadInterval / 1000) + 1;
	std::ofstream(fTree.Path("case study")) << "x";
	const Case cases[] = {
		{"a prefix typed quickly grows",
			{{"b", 0, "Beta"}, {"e", 100, "Beta"}, {"t", 200, "Beta"},
				{"a", 300, "Beta"}, {".", 400, "beta.pcap"},
				{"P", 500, "beta.pcap"}}},
		{"after a pause a key starts again past the selection",
			{{"b", 0, "Beta"}, {"b", pause, "beta.pcap"},
				{"b", 2 * pause, "Beta"}}},
		{"the same key quickly again walks its entries",
			{{"c", 0, "Case"}, {"c", 100, "case"}, {"c", 200, "case study"},
				{"c", 300, "Case"}}},
		{"a key just inside the interval still counts",
			{{"g", 0, "gone"}, {"a", pause - 2, "Gamma.pcap"},
				{"a", 2 * pause, "alpha"}}},
		{"a prefix that fits nothing leaves the selection",
			{{"z", 0, "zeta"}, {"q", 100, "zeta"}, {"e", 200, "zeta"},
				{"_", 300, "zeta"}, {"_", 300 + pause, "_under"}}},
		{"a space continues a name and starts none",
			{{" ", 0, ""}, {"c", pause, "Case"}, {"a", pause + 100, "Case"},
				{"s", pause + 200, "Case"}, {"e", pause + 300, "Case"},
				{" ", pause + 400, "case study"}}},
		{"another key ends the name",
			{{"g", 0, "gone"}, {"\x1f", 100, "link-dir"}, {"a", 200, "alpha"}}},
	};
	for (const Case& test : cases) {
		SCOPED_TRACE(test.what);
		ShowPanel(B_OPEN_PANEL, fTree.Root());
		bigtime_t start = system_time();
		for (const Key& key : test.keys) {
			SCOPED_TRACE(
				std::string(key.bytes) + " at " + std::to_string(key.at));
			TypeAt(key.bytes, start + bigtime_t(key.at) * 1000);
			EXPECT_EQ(key.selected, Selected());
		}
	}

	// In the save panel the entry found proposes its name.
	ShowPanel(B_SAVE_PANEL, fTree.Root());
	ASSERT_TRUE(Window()->Lock());
	List()->MakeFocus(true);
	Window()->Unlock();
	bigtime_t start = system_time();
	TypeAt("z", start);
	EXPECT_EQ("zeta", FieldText("name"));
}


TEST_F(FilePanelTest, BothPanelsStartInTheFolderLastUsedByEither)
{
	setenv("HOME", fTree.Path("Beta").c_str(), 1);
	fPanel = NewPanel(B_OPEN_PANEL, fTarget.get());
	fOther = NewPanel(B_SAVE_PANEL, fTarget.get());
	ShowAgain();
	EXPECT_EQ(fTree.Path("Beta"), Folder());
	Press('l', B_COMMAND_KEY);
	Type(fTree.Path("alpha/inner.pcap"));
	Press(B_ENTER);
	ExpectRefs(fTree.Path("alpha/inner.pcap"));

	// The save panel starts where the file was opened from, and says so
	// before it is shown.
	SwapPanels();
	entry_ref ref;
	fPanel->GetPanelDirectory(&ref);
	EXPECT_EQ(fTree.Path("alpha"), PathOf(ref));
	ShowAgain();
	EXPECT_EQ(fTree.Path("alpha"), Folder());
	fPanel->SetSaveText("../new.pcap");
	Press(B_ENTER);
	ExpectSave(fTree.Root(), "new.pcap");

	// The open panel follows; merely moving about in a panel moves no
	// other.
	SwapPanels();
	ShowAgain();
	EXPECT_EQ(fTree.Root(), Folder());
	ClickItem("gone", 2);
	Press(B_ESCAPE);
	ExpectSent(B_CANCEL);
	SwapPanels();
	ShowAgain();
	EXPECT_EQ(fTree.Root(), Folder());
	ASSERT_EQ(B_OK, PressButton(Window(), "Cancel"));
	ExpectSent(B_CANCEL);

	// A folder the program sets is where the panel is shown next; after
	// that it follows again.
	fPanel->SetPanelDirectory(fTree.Path("Beta").c_str());
	fPanel->GetPanelDirectory(&ref);
	EXPECT_EQ(fTree.Path("Beta"), PathOf(ref));
	ShowAgain();
	EXPECT_EQ(fTree.Path("Beta"), Folder());
	ASSERT_EQ(B_OK, PressButton(Window(), "Cancel"));
	ExpectSent(B_CANCEL);
	ShowAgain();
	EXPECT_EQ(fTree.Root(), Folder());
	ExpectNothingSent();
}


TEST_F(FilePanelTest, AVanishedLastFolderGivesWayToTheOneAboveIt)
{
	fPanel = NewPanel(B_OPEN_PANEL, fTarget.get());
	fOther = NewPanel(B_SAVE_PANEL, fTarget.get());
	fPanel->SetPanelDirectory(fTree.Path("gone").c_str());
	ShowAgain();
	ClickItem("f", 2);
	ExpectRefs(fTree.Path("gone/f"));
	std::filesystem::remove_all(fTree.Path("gone"));

	SwapPanels();
	ShowAgain();
	EXPECT_EQ(fTree.Root(), Folder());
	EXPECT_EQ("The folder \u201c" + fTree.Path("gone")
			+ "\u201d does not exist.",
		Problem());
	SwapPanels();
	ShowAgain();
	EXPECT_EQ(fTree.Root(), Folder());
	EXPECT_EQ("The folder \u201c" + fTree.Path("gone")
			+ "\u201d no longer exists.",
		Problem());
}


TEST_F(FilePanelTest, AFolderThatVanishedIsReportedAndItsParentShown)
{
	ShowPanel(B_OPEN_PANEL, fTree.Path("gone"));
	EXPECT_EQ(std::vector<std::string>{"f"}, Names());
	std::filesystem::remove_all(fTree.Path("gone"));

	ClickItem("f", 2);
	EXPECT_NE(std::string::npos, Problem().find("no longer exists"))
		<< Problem();
	EXPECT_EQ(fTree.Root(), Folder());
	EXPECT_TRUE(fPanel->IsShowing());
	ExpectNothingSent();

	// Shown again after its folder went away, the panel starts higher up.
	std::filesystem::create_directory(fTree.Path("gone"));
	fPanel->SetPanelDirectory(fTree.Path("gone").c_str());
	fPanel->Hide();
	std::filesystem::remove_all(fTree.Path("gone"));
	fPanel->Show();
	EXPECT_EQ(fTree.Root(), Folder());
	EXPECT_NE(std::string::npos, Problem().find("no longer exists"));
}


TEST_F(FilePanelTest, AModalPanelBlocksTheApplicationsOtherWindows)
{
	BWindow* other = new BWindow(BRect(50, 50, 249, 149), "Other",
		B_TITLED_WINDOW, 0);
	BButton* button = new BButton(BRect(10, 10, 110, 30), "press", "Press",
		new BMessage('prss'));
	button->SetTarget(BMessenger(fTarget.get()));
	other->AddChild(button);
	other->Show();
	ASSERT_EQ(B_OK, WaitForIdle(other));

	ShowPanel(B_OPEN_PANEL, fTree.Root());
	EXPECT_EQ(B_NOT_ALLOWED, PressButton(other, "Press"));
	// A key meant for the other window is the panel's.
	ASSERT_TRUE(other->Lock());
	button->MakeFocus(true);
	other->Unlock();
	EXPECT_EQ(B_OK, PressKey(other, B_SPACE));
	ASSERT_EQ(B_OK, WaitForIdle(Window()));
	ExpectNothingSent();

	fPanel->Hide();
	ASSERT_EQ(B_OK, PressButton(other, "Press"));
	ExpectSent('prss');

	ASSERT_TRUE(other->Lock());
	other->Quit();
}


TEST_F(FilePanelTest, AStartFolderThatDoesNotExistIsReported)
{
	ShowPanel(B_SAVE_PANEL, fTree.Path("alpha/none/deeper"));
	EXPECT_EQ(fTree.Path("alpha"), Folder());
	EXPECT_NE(std::string::npos, Problem().find("does not exist")) << Problem();
	EXPECT_EQ(std::vector<std::string>{"inner.pcap"}, Names());
}


TEST_F(FilePanelTest, ARefFilterLeavesOutWhatItRefuses)
{
	// Keeps folders and files ending in ".pcap"; sees each entry's ref.
	class PcapFilter : public BRefFilter {
	public:
		bool Filter(const entry_ref* ref, const char* name,
			bool isDirectory) override
		{
			std::string leaf = name;
			refsMatch = refsMatch && ref != NULL && leaf == ref->name;
			return isDirectory
				|| (leaf.size() > 5
					&& leaf.compare(leaf.size() - 5, 5, ".pcap") == 0);
		}

		bool refsMatch = true;
	};
	PcapFilter filter;
	ShowPanel(B_OPEN_PANEL, fTree.Root());
	fPanel->SetRefFilter(&filter);
	EXPECT_EQ((std::vector<std::string>{"alpha/", "Beta/", "gone/", "link-dir/",
				  "beta.pcap", "Gamma.pcap"}),
		Names());
	EXPECT_TRUE(filter.refsMatch);

	// A refused dangling link, read last, leaves no error behind.
	std::filesystem::create_symlink("missing", fTree.Path("Beta/dangling"));
	ClickItem("Beta", 2);
	EXPECT_EQ(fTree.Path("Beta"), Folder());
	EXPECT_EQ("", Problem());
	EXPECT_TRUE(Names().empty());

	fPanel->SetRefFilter(NULL);
	EXPECT_EQ(std::vector<std::string>{"dangling"}, Names());
}


TEST_F(FilePanelTest, StartsInTheHomeFolderWhenGivenNone)
{
	setenv("HOME", fTree.Path("Beta").c_str(), 1);
	BFilePanel panel(B_SAVE_PANEL);
	entry_ref ref;
	panel.GetPanelDirectory(&ref);
	EXPECT_EQ(fTree.Path("Beta"), PathOf(ref));
}

}


namespace {

// What a program that keeps the panels' choices hears, in order.
class RecordingListener : public PanelSettings::Listener {
public:
	virtual void PanelSettingsChanged()
	{
		std::string heard = (PanelSettings::ShowsHidden() ? "hidden " : "")
			+ PanelSettings::LastFolder();
		std::lock_guard<std::mutex> lock(fLock);
		fHeard.push_back(heard);
	}

	std::vector<std::string> Heard()
	{
		std::lock_guard<std::mutex> lock(fLock);
		return fHeard;
	}

private:
	std::mutex fLock;
	std::vector<std::string> fHeard;
};

}


// Each change a user makes in a panel is told once, with the values
// already changed; the same value again tells nothing, and a listener
// removed hears no more.
TEST_F(FilePanelTest, AListenerHearsEachChangeOfThePanelsChoices)
{
	RecordingListener listener;
	PanelSettings::SetListener(&listener);
	ShowPanel(B_OPEN_PANEL, fTree.Root());
	Press('h', B_COMMAND_KEY);
	Press('l', B_COMMAND_KEY);
	Type(fTree.Path("alpha/inner.pcap"));
	Press(B_ENTER);
	ExpectRefs(fTree.Path("alpha/inner.pcap"));
	PanelSettings::SetShowsHidden(true);
	PanelSettings::SetLastFolder(fTree.Path("alpha"));
	EXPECT_EQ(listener.Heard(),
		(std::vector<std::string>{"hidden ", "hidden " + fTree.Path("alpha")}));

	PanelSettings::SetListener(NULL);
	PanelSettings::SetShowsHidden(false);
	EXPECT_EQ(listener.Heard().size(), 2u);
	EXPECT_FALSE(PanelSettings::ShowsHidden());
}
