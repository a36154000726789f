/*
 * Drives a real menu bar with synthetic clicks and keys and checks which messages reach the window
 * or the application. Menus open in windows of their own, so a test usually acts, waits for a menu
 * window to appear or close, lets the main window settle and then takes what was recorded. The
 * base fixture builds the bar and a view below it; one derived fixture gives that view the focus
 * to test keyboard access, another adds a submenu. Window and item state is read under a window
 * lock, because the window threads work on it too.
 */
#include "tests/platform/menus/UiTestSupport.h"

#include <InterfaceTesting.h>
#include <LooperTesting.h>
#include <Menu.h>
#include <MenuBar.h>
#include <MenuItem.h>
#include <MenuTesting.h>
#include <Screen.h>
#include <View.h>
#include <Window.h>

#include <gtest/gtest.h>

#include <string>

using InterfaceTesting::Click;
using InterfaceTesting::PressKey;
using InterfaceTesting::WaitForIdle;
using MenuTesting::ChooseMenuItem;

namespace {

// A view that counts the clicks and keeps the keys that reach it.
class ClickCountingView : public BView {
public:
	ClickCountingView(BRect frame) :
		BView(frame, "below", B_FOLLOW_ALL_SIDES, B_WILL_DRAW | B_NAVIGABLE)
	{
	}

	// Runs in the window's thread, so tests lock the window before they read the count.
	void MouseDown(BPoint) override
	{
		fClicks++;
	}

	void KeyDown(const char* bytes, int32) override
	{
		// The bytes are a terminated string, so the count is not needed. A function key arrives as
		// the single byte 0x10.
		fKeys += bytes;
	}

	int32 fClicks = 0;
	std::string fKeys;
};


// The main window's menus: File and Capture, shortcuts with modifiers 0,
// two items disabled, About aimed at the application.
class MenuBarTest : public UiTest {
protected:
	void SetUp() override
	{
		UiTest::SetUp();
		fWindow = new RecordingWindow(BRect(100, 100, 640, 480), "Menus");
		fBar = new BMenuBar(BRect(0, 0, 0, 0), "Menu");
		fFile = new BMenu("File");
		// The escaped bytes are the UTF-8 form of the ellipsis. Lookups by label in the tests have
		// to use the same bytes.
		fOpen = new BMenuItem("Open\xE2\x80\xA6", new BMessage('open'), 'O');
		fFile->AddItem(fOpen);
		fSave = new BMenuItem("Save as\xE2\x80\xA6", new BMessage('save'));
		fSave->SetEnabled(false);
		fFile->AddItem(fSave);
		fFile->AddSeparatorItem();
		fAbout = new BMenuItem("About\xE2\x80\xA6",
			new BMessage(B_ABOUT_REQUESTED));
		// An explicit target keeps this item from sending to the window, as the items without one
		// do.
		fAbout->SetTarget(NULL, be_app);
		fFile->AddItem(fAbout);
		fFile->AddSeparatorItem();
		fFile->AddItem(new BMenuItem("Quit", new BMessage('quit'), 'Q'));
		fBar->AddItem(fFile);
		fCapture = new BMenu("Capture");
		fCapture->AddItem(new BMenuItem("Start", new BMessage('star')));
		fStop = new BMenuItem("Stop", new BMessage('stop'), 'S');
		fStop->SetEnabled(false);
		fCapture->AddItem(fStop);
		fBar->AddItem(fCapture);
		fWindow->AddChild(fBar);
		// The bar is created with an empty frame and gets its height when added to the window, so
		// this must come after AddChild. A bar 20 pixels high has a Height() of 19, which puts the
		// view's top at 20.
		fBelow = new ClickCountingView(
			BRect(0, fBar->Bounds().Height() + 1, 540, 380));
		fWindow->AddChild(fBelow);
		ShowAndWait(fWindow);
	}

	void SetEnabled(BMenuItem* item, bool enabled)
	{
		ASSERT_TRUE(fWindow->Lock());
		item->SetEnabled(enabled);
		fWindow->Unlock();
	}

	BPoint TitlePoint(BMenu* menu)
	{
		EXPECT_TRUE(fWindow->Lock());
		BRect frame = menu->Superitem()->Frame();
		// An item's frame is in the coordinates of the menu that holds it, here the bar. The
		// centre is taken there and then converted: a title from x = 10 with width 40 gives x = 30
		// in the bar.
		BPoint where = fBar->ConvertToWindow(
			BPoint(frame.left + frame.Width() / 2,
				frame.top + frame.Height() / 2));
		fWindow->Unlock();
		return where;
	}

	// Clicks a title and returns the menu window that opened.
	BWindow* OpenByClick(BMenu* menu)
	{
		// Counted before the click, since a count taken afterwards could already include the new
		// window and the wait would look for one more.
		int32 before = MenuTesting::CountMenuWindows();
		EXPECT_EQ(B_OK, Click(fWindow, TitlePoint(menu)));
		return MenuWindows::Track(
			MenuTesting::WaitForMenuWindow(before, kUiTimeout));
	}

	void Settle()
	{
		ASSERT_EQ(B_OK, WaitForIdle(fWindow, kUiTimeout));
		// The second pass covers work that the first one posted to the window.
		ASSERT_EQ(B_OK, WaitForIdle(fWindow, kUiTimeout));
	}

	// Only borrowed pointers follow: the window owns the bar and the view, the bar owns its menus
	// and the menus own their items. Deleting the bar or the window ends them all.
	RecordingWindow* fWindow = NULL;
	BMenuBar* fBar = NULL;
	BMenu* fFile = NULL;
	BMenu* fCapture = NULL;
	BMenuItem* fOpen = NULL;
	BMenuItem* fSave = NULL;
	BMenuItem* fAbout = NULL;
	BMenuItem* fStop = NULL;
	ClickCountingView* fBelow = NULL;
};


TEST_F(MenuBarTest, BarHeightIsFinalOnAddAndWidthFollowsTheWindow)
{
	ASSERT_TRUE(fWindow->Lock());
	font_height height;
	fBar->GetFontHeight(&height);
	// A BRect's height is one less than the pixels it covers, hence the + 1.
	float bar = fBar->Bounds().Height() + 1;
	EXPECT_GE(bar, height.ascent + height.descent + 4);
	EXPECT_LE(bar, 26);
	EXPECT_EQ(fWindow->Bounds().Width(), fBar->Bounds().Width());
	EXPECT_EQ(fBar, fWindow->KeyMenuBar());
	// Checked under the same lock, so the bar must have its new width by the time ResizeBy
	// returns, with its height unchanged.
	fWindow->ResizeBy(60, 0);
	EXPECT_EQ(fWindow->Bounds().Width(), fBar->Bounds().Width());
	EXPECT_EQ(bar, fBar->Bounds().Height() + 1);
	fWindow->Unlock();
}


TEST_F(MenuBarTest, ChoosingAnItemSendsItsMessageWithWhenSourceAndIndex)
{
	ASSERT_EQ(B_OK, ChooseMenuItem(fWindow, "File", "Open\xE2\x80\xA6"));
	ASSERT_EQ(B_OK, ChooseMenuItem(fWindow, "Capture", "Start"));
	std::vector<Received> received = fWindow->fRecorder.Take();
	ASSERT_EQ(2u, received.size());
	EXPECT_EQ(uint32('open'), received[0].what);
	// The index is the item's position in its own menu, and Open… comes first in File.
	EXPECT_EQ(0, received[0].index);
	EXPECT_EQ(fOpen, received[0].source);
	EXPECT_TRUE(received[0].hasWhen);
	EXPECT_EQ(uint32('star'), received[1].what);
}


TEST_F(MenuBarTest, DisabledItemsAndMissingItemsChooseNothing)
{
	// A disabled item, an unknown item and an unknown menu all give the same error, and none may
	// leave a menu window behind.
	EXPECT_EQ(B_ERROR, ChooseMenuItem(fWindow, "File", "Save as\xE2\x80\xA6"));
	EXPECT_EQ(B_ERROR, ChooseMenuItem(fWindow, "File", "Print"));
	EXPECT_EQ(B_ERROR, ChooseMenuItem(fWindow, "Edit", "Copy"));
	EXPECT_EQ(0, MenuTesting::CountMenuWindows());
	EXPECT_TRUE(fWindow->fRecorder.Take().empty());

	// The same choice now succeeds, which shows that the disabled state alone stopped it.
	SetEnabled(fSave, true);
	EXPECT_EQ(B_OK, ChooseMenuItem(fWindow, "File", "Save as\xE2\x80\xA6"));
	EXPECT_EQ(std::vector<uint32>{'save'}, fWindow->fRecorder.TakeCodes());

	// A whole menu disabled: its title opens nothing.
	ASSERT_TRUE(fWindow->Lock());
	// Start itself stays enabled; only the menu around it is off.
	fCapture->SetEnabled(false);
	fWindow->Unlock();
	EXPECT_EQ(B_ERROR, ChooseMenuItem(fWindow, "Capture", "Start"));
	EXPECT_TRUE(fWindow->fRecorder.Take().empty());
}


TEST_F(MenuBarTest, AnItemTargetedAtTheApplicationReachesItNotTheWindow)
{
	ASSERT_EQ(B_OK, ChooseMenuItem(fWindow, "File", "About\xE2\x80\xA6"));
	// The application handles its messages in another thread than the window, so idling the window
	// would not be enough here.
	ASSERT_EQ(B_OK, LooperTesting::WaitForLooper(fApp, kUiTimeout));
	EXPECT_EQ(std::vector<uint32>{B_ABOUT_REQUESTED},
		fApp->fRecorder.TakeCodes());
	EXPECT_TRUE(fWindow->fRecorder.Take().empty());
}


TEST_F(MenuBarTest, ShortcutsRunOnlyForEnabledItemsWithTheCommandKey)
{
	// Shift is tolerated beside the command key, but the option key is not. The two rows for 's'
	// differ only in whether Stop is enabled.
	struct Case {
		int32 key;
		uint32 modifiers;
		bool stopEnabled;
		std::vector<uint32> expected;
	} cases[] = {
		{'o', B_COMMAND_KEY, false, {'open'}},
		{'O', B_COMMAND_KEY | B_SHIFT_KEY, false, {'open'}},
		{'q', B_COMMAND_KEY, false, {'quit'}},
		{'o', 0, false, {}},
		{'o', B_COMMAND_KEY | B_OPTION_KEY, false, {}},
		{'s', B_COMMAND_KEY, false, {}},
		{'s', B_COMMAND_KEY, true, {'stop'}},
		{'x', B_COMMAND_KEY, true, {}},
	};
	for (const Case& test : cases) {
		SCOPED_TRACE(testing::Message()
			<< char(test.key) << " modifiers " << test.modifiers);
		// Set for every row, since the state would otherwise carry over from the row before.
		SetEnabled(fStop, test.stopEnabled);
		ASSERT_EQ(B_OK, PressKey(fWindow, test.key, test.modifiers));
		Settle();
		std::vector<uint32> codes;
		for (uint32 code : fWindow->fRecorder.TakeCodes()) {
			// Plain keys with no focus view end up nowhere; only commands
			// count here.
			if (code != B_KEY_DOWN && code != B_KEY_UP)
				codes.push_back(code);
		}
		EXPECT_EQ(test.expected, codes);
	}

	// A disabled menu runs none of its items' shortcuts.
	ASSERT_TRUE(fWindow->Lock());
	fFile->SetEnabled(false);
	fWindow->Unlock();
	ASSERT_EQ(B_OK, PressKey(fWindow, 'o', B_COMMAND_KEY));
	Settle();
	EXPECT_TRUE(fWindow->fRecorder.Take().empty());
}


TEST_F(MenuBarTest, ShortcutsAreShownAsCtrlPlusTheLetter)
{
	ASSERT_TRUE(fWindow->Lock());
	// Starts at 1 so that the 0 below can only come from the call. Zero means no modifier beyond
	// the implied command key.
	uint32 modifiers = 1;
	EXPECT_EQ('O', fOpen->Shortcut(&modifiers));
	EXPECT_EQ(0u, modifiers);
	EXPECT_EQ(fSave, fFile->FindItem('save'));
	// A search from the bar descends into its menus, by command as well as by label.
	EXPECT_EQ(fStop, fBar->FindItem('stop'));
	EXPECT_EQ(NULL, fBar->FindItem('none'));
	EXPECT_EQ(fStop, fBar->FindItem("Stop"));
	fWindow->Unlock();
	EXPECT_EQ(fOpen, MenuTesting::FindMenuItem(fWindow, "Open\xE2\x80\xA6"));

	// The menu is wide enough for the label and the right-aligned
	// shortcut: the item spans the label, a gap and "Ctrl+O".
	BWindow* menuWindow = OpenByClick(fFile);
	ASSERT_NE(nullptr, menuWindow);
	ASSERT_TRUE(fWindow->Lock());
	// The 20 pixels stand for the gap and margins around the two texts.
	float needed = fFile->StringWidth("Open\xE2\x80\xA6")
		+ fFile->StringWidth("Ctrl+O") + 20;
	EXPECT_GT(fOpen->Frame().Width(), needed);
	fWindow->Unlock();
	// The test ends only after the menu window has closed, so that none is left open for the
	// fixture's teardown.
	PressKey(menuWindow, B_ESCAPE);
	MenuWindows::WaitClosed(menuWindow);
}


TEST_F(MenuBarTest, MenusOpenBelowTheirTitleOnTheScreen)
{
	// Items know their place before their menu first opens.
	ASSERT_TRUE(fWindow->Lock());
	// Kept to compare with the frame after opening: showing the menu must not move its items.
	BRect stopBefore = fStop->Frame();
	fWindow->Unlock();
	EXPECT_TRUE(stopBefore.IsValid());

	BWindow* menuWindow = OpenByClick(fCapture);
	ASSERT_NE(nullptr, menuWindow);
	ASSERT_TRUE(fWindow->Lock());
	// A window's frame is in screen coordinates, so title and bar are converted before the
	// comparison.
	BRect title = fBar->ConvertToScreen(fCapture->Superitem()->Frame());
	BRect bar = fBar->ConvertToScreen(fBar->Bounds());
	fWindow->Unlock();
	// The two windows are locked one after the other, not nested, so the test cannot deadlock with
	// a thread that takes them in the other order.
	ASSERT_TRUE(menuWindow->Lock());
	BRect frame = menuWindow->Frame();
	menuWindow->Unlock();
	EXPECT_EQ(title.left, frame.left);
	// The bottom of a BRect is inclusive: a bar ending at y = 119 puts the menu at 120.
	EXPECT_EQ(bar.bottom + 1, frame.top);
	ASSERT_TRUE(fWindow->Lock());
	EXPECT_EQ(stopBefore, fStop->Frame());
	fWindow->Unlock();
	PressKey(menuWindow, B_ESCAPE);
	MenuWindows::WaitClosed(menuWindow);
}


TEST_F(MenuBarTest, KeysMoveChooseAndSwitchMenus)
{
	// Down twice passes the disabled "Save as…": About is chosen.
	BWindow* menuWindow = OpenByClick(fFile);
	ASSERT_NE(nullptr, menuWindow);
	// A menu opened by a click has nothing highlighted, so the first Down lands on Open… and the
	// second on About….
	PressKey(menuWindow, B_DOWN_ARROW);
	PressKey(menuWindow, B_DOWN_ARROW);
	PressKey(menuWindow, B_ENTER);
	MenuWindows::WaitClosed(menuWindow);
	Settle();
	ASSERT_EQ(B_OK, LooperTesting::WaitForLooper(fApp, kUiTimeout));
	EXPECT_EQ(std::vector<uint32>{B_ABOUT_REQUESTED},
		fApp->fRecorder.TakeCodes());

	// Keys typed into the window go to the open menu: Right opens Capture,
	// Enter on it chooses Start.
	menuWindow = OpenByClick(fFile);
	ASSERT_NE(nullptr, menuWindow);
	PressKey(fWindow, B_RIGHT_ARROW);
	// File's window has to be gone first. The wait below starts from a count of 0 and could
	// otherwise pick up the old window.
	MenuWindows::WaitClosed(menuWindow);
	BWindow* captureWindow = MenuWindows::Track(
		MenuTesting::WaitForMenuWindow(0, kUiTimeout));
	ASSERT_NE(nullptr, captureWindow);
	// Start is the only enabled item in Capture, so Down ends on it whether or not it was
	// highlighted already.
	PressKey(fWindow, B_DOWN_ARROW);
	PressKey(fWindow, B_ENTER);
	MenuWindows::WaitClosed(captureWindow);
	Settle();
	EXPECT_EQ(std::vector<uint32>{'star'}, fWindow->fRecorder.TakeCodes());

	// Escape closes without a choice.
	menuWindow = OpenByClick(fCapture);
	ASSERT_NE(nullptr, menuWindow);
	PressKey(fWindow, B_ESCAPE);
	MenuWindows::WaitClosed(menuWindow);
	Settle();
	EXPECT_TRUE(fWindow->fRecorder.Take().empty());
}


TEST_F(MenuBarTest, AClickOutsideClosesTheMenuAndGoesNoFurther)
{
	BWindow* menuWindow = OpenByClick(fFile);
	ASSERT_NE(nullptr, menuWindow);
	// This point lies in the view below the bar, which would count the click if the menu let it
	// through.
	ASSERT_EQ(B_OK, Click(fWindow, BPoint(400, 300)));
	MenuWindows::WaitClosed(menuWindow);
	Settle();
	ASSERT_TRUE(fWindow->Lock());
	EXPECT_EQ(0, fBelow->fClicks);
	fWindow->Unlock();

	// Clicking the open menu's title again closes it too; with no menu
	// open, clicks reach the view again.
	menuWindow = OpenByClick(fFile);
	ASSERT_NE(nullptr, menuWindow);
	ASSERT_EQ(B_OK, Click(fWindow, TitlePoint(fFile)));
	MenuWindows::WaitClosed(menuWindow);
	ASSERT_EQ(B_OK, Click(fWindow, BPoint(400, 300)));
	Settle();
	ASSERT_TRUE(fWindow->Lock());
	// Only the last click counts; the one that closed the menu by its title and the earlier one
	// outside it must not.
	EXPECT_EQ(1, fBelow->fClicks);
	fWindow->Unlock();
	EXPECT_EQ(0, MenuTesting::CountMenuWindows());
	EXPECT_TRUE(fWindow->fRecorder.Take().empty());
}


TEST_F(MenuBarTest, AClickOutsideSentToTheMenuClosesItOrSwitchesTitles)
{
	// A display may hand the menu window the click that fell outside it.
	BWindow* fileWindow = OpenByClick(fFile);
	ASSERT_NE(nullptr, fileWindow);
	// The point goes from the main window to the screen and from there into the menu window.
	// Titles lie above the menu, so its y is negative there.
	BPoint capture = TitlePoint(fCapture);
	ASSERT_TRUE(fWindow->Lock());
	capture = fWindow->ConvertToScreen(capture);
	fWindow->Unlock();
	ASSERT_TRUE(fileWindow->Lock());
	capture = fileWindow->ConvertFromScreen(capture);
	fileWindow->Unlock();
	// A press without a release is enough to switch menus.
	ASSERT_EQ(B_OK, InterfaceTesting::MouseDown(fileWindow, capture));
	MenuWindows::WaitClosed(fileWindow);
	BWindow* captureWindow = MenuWindows::Track(
		MenuTesting::WaitForMenuWindow(0, kUiTimeout));
	ASSERT_NE(nullptr, captureWindow);
	ASSERT_TRUE(fWindow->Lock());
	// The left edge tells the two menus apart: it must be Capture's title, not File's, that the
	// new window lines up with.
	float titleLeft
		= fBar->ConvertToScreen(fCapture->Superitem()->Frame()).left;
	fWindow->Unlock();
	ASSERT_TRUE(captureWindow->Lock());
	EXPECT_EQ(titleLeft, captureWindow->Frame().left);
	captureWindow->Unlock();

	// Anywhere else it only closes.
	ASSERT_EQ(B_OK,
		InterfaceTesting::MouseDown(captureWindow, BPoint(-50, 300)));
	MenuWindows::WaitClosed(captureWindow);
	Settle();
	EXPECT_EQ(0, MenuTesting::CountMenuWindows());
	EXPECT_TRUE(fWindow->fRecorder.Take().empty());
}


TEST_F(MenuBarTest, MenusNearTheScreenEdgeStayOnTheScreen)
{
	ASSERT_TRUE(fWindow->Lock());
	BRect screen = BScreen().Frame();
	// Leaves only about 60 by 30 pixels of the window on the screen, so a menu placed plainly
	// below its title would run over the edge.
	fWindow->MoveTo(screen.right - 60, screen.bottom - 30);
	fWindow->Unlock();
	// The move has to be done before a click is aimed at the title.
	Settle();
	BWindow* menuWindow = OpenByClick(fCapture);
	ASSERT_NE(nullptr, menuWindow);
	ASSERT_TRUE(menuWindow->Lock());
	BRect frame = menuWindow->Frame();
	menuWindow->Unlock();
	EXPECT_TRUE(screen.Contains(frame));
	PressKey(menuWindow, B_ESCAPE);
	MenuWindows::WaitClosed(menuWindow);
}


TEST_F(MenuBarTest, AnItemDisabledWhileItsMenuIsOpenCannotBeChosen)
{
	BWindow* menuWindow = OpenByClick(fFile);
	ASSERT_NE(nullptr, menuWindow);
	SetEnabled(fOpen, false);
	// Lets the menu window take in the change before it gets the click.
	ASSERT_EQ(B_OK, WaitForIdle(menuWindow, kUiTimeout));
	ASSERT_TRUE(fWindow->Lock());
	BRect frame = fOpen->Frame();
	fWindow->Unlock();
	// The item's frame serves as a position in the menu window; the offsets put the click inside
	// the item.
	Click(menuWindow, BPoint(frame.left + 30, frame.top + 4));
	ASSERT_EQ(B_OK, WaitForIdle(menuWindow, kUiTimeout));
	Settle();
	EXPECT_TRUE(fWindow->fRecorder.Take().empty());
	// Clicking a disabled item neither sends anything nor closes the menu.
	EXPECT_EQ(1, MenuTesting::CountMenuWindows());
	PressKey(menuWindow, B_ESCAPE);
	MenuWindows::WaitClosed(menuWindow);
}


TEST_F(MenuBarTest, PressDragAndReleaseOverAnItemChoosesIt)
{
	int32 before = MenuTesting::CountMenuWindows();
	// Only the press is sent, so the menu has to open before the button is released.
	ASSERT_EQ(B_OK, InterfaceTesting::MouseDown(fWindow, TitlePoint(fCapture)));
	BWindow* menuWindow = MenuWindows::Track(
		MenuTesting::WaitForMenuWindow(before, kUiTimeout));
	ASSERT_NE(nullptr, menuWindow);
	ASSERT_TRUE(fWindow->Lock());
	BRect item = fCapture->ItemAt(0)->Frame();
	fWindow->Unlock();
	ASSERT_TRUE(menuWindow->Lock());
	// The release goes to the main window, where the press began, although the pointer is over the
	// menu. The item's point is therefore converted to the screen and back into the main window's
	// coordinates.
	BPoint release = menuWindow->ConvertToScreen(
		BPoint(item.left + 20, item.top + item.Height() / 2));
	menuWindow->Unlock();
	ASSERT_TRUE(fWindow->Lock());
	release = fWindow->ConvertFromScreen(release);
	fWindow->Unlock();
	ASSERT_EQ(B_OK, InterfaceTesting::MouseUp(fWindow, release));
	MenuWindows::WaitClosed(menuWindow);
	Settle();
	EXPECT_EQ(std::vector<uint32>{'star'}, fWindow->fRecorder.TakeCodes());
}


// Menus opened from the keyboard, with the view below holding the focus.
class KeyboardMenuTest : public MenuBarTest {
protected:
	void SetUp() override
	{
		MenuBarTest::SetUp();
		ASSERT_TRUE(fWindow->Lock());
		// The window is already shown by now, so the focus is set under its lock. With a focus
		// view, keys that no menu or shortcut takes end up in its key string.
		fBelow->MakeFocus(true);
		fWindow->Unlock();
	}

	// Presses the key (F10 for B_FUNCTION_KEY) and returns the menu window
	// it opened, or NULL when none opened.
	BWindow* OpenByKey(int32 byte, uint32 modifiers)
	{
		int32 before = MenuTesting::CountMenuWindows();
		// Function keys all share one byte, so F10 needs the helper that also gives the key code.
		if (byte == B_FUNCTION_KEY)
			EXPECT_EQ(B_OK,
				InterfaceTesting::PressFunctionKey(fWindow, B_F10_KEY,
					modifiers));
		else
			EXPECT_EQ(B_OK, PressKey(fWindow, byte, modifiers));
		// A key that opens nothing leaves no window to wait for. Settling first and then comparing
		// the counts gives NULL without running into the timeout.
		Settle();
		if (MenuTesting::CountMenuWindows() == before)
			return NULL;
		return MenuWindows::Track(
			MenuTesting::WaitForMenuWindow(before, kUiTimeout));
	}

	static float FrameLeft(BWindow* window)
	{
		EXPECT_TRUE(window->Lock());
		float left = window->Frame().left;
		window->Unlock();
		return left;
	}

	float TitleLeft(BMenu* menu)
	{
		EXPECT_TRUE(fWindow->Lock());
		float left = fBar->ConvertToScreen(menu->Superitem()->Frame()).left;
		fWindow->Unlock();
		return left;
	}

	std::string TakeKeys()
	{
		EXPECT_TRUE(fWindow->Lock());
		std::string keys;
		// Swapping empties the view's string, so each case sees only its own keys.
		keys.swap(fBelow->fKeys);
		fWindow->Unlock();
		return keys;
	}

	std::vector<uint32> Commands()
	{
		std::vector<uint32> codes;
		for (uint32 code : fWindow->fRecorder.TakeCodes()) {
			// Keeps the order of the commands and drops the plain key events recorded between
			// them.
			if (code != B_KEY_DOWN && code != B_KEY_UP)
				codes.push_back(code);
		}
		return codes;
	}
};


TEST_F(KeyboardMenuTest, F10AndAltWithATitlesLetterOpenThatMenuReadyForEnter)
{
	// Each opens its menu below its title with the first enabled item
	// highlighted, so Enter chooses that item.
	struct Case {
		// Here Alt is the option key and Ctrl the command key. The letter matches in either case,
		// with or without Shift.
		const char* name;
		int32 byte;
		uint32 modifiers;
		bool capture;
		uint32 chosen;
	} cases[] = {
		{"F10", B_FUNCTION_KEY, 0, false, 'open'},
		{"Alt+f", 'f', B_OPTION_KEY, false, 'open'},
		{"Alt+Shift+F", 'F', B_OPTION_KEY | B_SHIFT_KEY, false, 'open'},
		{"Alt+c", 'c', B_OPTION_KEY, true, 'star'},
		{"Alt+C", 'C', B_OPTION_KEY, true, 'star'},
	};
	for (const Case& test : cases) {
		SCOPED_TRACE(test.name);
		BWindow* menuWindow = OpenByKey(test.byte, test.modifiers);
		ASSERT_NE(nullptr, menuWindow);
		EXPECT_EQ(TitleLeft(test.capture ? fCapture : fFile),
			FrameLeft(menuWindow));
		// Enter is sent to the main window, yet the open menu must get it.
		PressKey(fWindow, B_ENTER);
		MenuWindows::WaitClosed(menuWindow);
		Settle();
		EXPECT_EQ(std::vector<uint32>{test.chosen}, Commands());
		// Neither the opening key nor Enter may leak through to the focus view.
		EXPECT_EQ("", TakeKeys());
	}
}


TEST_F(KeyboardMenuTest, OtherKeysAndShortcutsAreNotTakenOver)
{
	// None of these opens a menu; shortcuts run as before and plain keys
	// reach the focus view.
	struct Case {
		// Where no menu or shortcut claims the key, its byte must turn up in the view: "f" for
		// Ctrl+F, and 0x10 for F10 with a modifier.
		const char* name;
		int32 byte;
		uint32 modifiers;
		std::vector<uint32> commands;
		std::string keys;
	} cases[] = {
		{"Ctrl+O", 'o', B_COMMAND_KEY, {'open'}, ""},
		{"Ctrl+Q", 'q', B_COMMAND_KEY, {'quit'}, ""},
		{"Ctrl+F", 'f', B_COMMAND_KEY, {}, "f"},
		{"Ctrl+Alt+F", 'f', B_COMMAND_KEY | B_OPTION_KEY, {}, "f"},
		{"Alt+X, no such title", 'x', B_OPTION_KEY, {}, "x"},
		{"f", 'f', 0, {}, "f"},
		{"Shift+F10", B_FUNCTION_KEY, B_SHIFT_KEY, {}, "\x10"},
		{"Alt+F10", B_FUNCTION_KEY, B_OPTION_KEY, {}, "\x10"},
	};
	for (const Case& test : cases) {
		SCOPED_TRACE(test.name);
		EXPECT_EQ(nullptr, OpenByKey(test.byte, test.modifiers));
		EXPECT_EQ(test.commands, Commands());
		EXPECT_EQ(test.keys, TakeKeys());
	}

	// A disabled menu does not open from its letter, and F10 goes to the
	// first menu that can open.
	ASSERT_TRUE(fWindow->Lock());
	fFile->SetEnabled(false);
	fWindow->Unlock();
	EXPECT_EQ(nullptr, OpenByKey('f', B_OPTION_KEY));
	EXPECT_EQ("f", TakeKeys());
	// With File disabled, the first menu that can open is Capture.
	BWindow* menuWindow = OpenByKey(B_FUNCTION_KEY, 0);
	ASSERT_NE(nullptr, menuWindow);
	EXPECT_EQ(TitleLeft(fCapture), FrameLeft(menuWindow));
	PressKey(fWindow, B_ESCAPE);
	MenuWindows::WaitClosed(menuWindow);
}


TEST_F(KeyboardMenuTest, ArrowsSkipDisabledItemsAndSeparatorsAndSwitchMenus)
{
	struct Case {
		const char* name;
		// The keys are pressed after F10 has opened File on Open…. Three times Down goes to
		// About…, Quit and back to Open…; Up from Open… goes to Quit.
		std::vector<int32> keys;
		// Zero in either of these two means that nothing may arrive there.
		uint32 toWindow;
		uint32 toApplication;
	} cases[] = {
		// Open… is highlighted; Down passes Save as… (disabled) and the
		// separator.
		{"Down", {B_DOWN_ARROW}, 0, B_ABOUT_REQUESTED},
		{"Down Down", {B_DOWN_ARROW, B_DOWN_ARROW}, 'quit', 0},
		{"Down Down Down wraps", {B_DOWN_ARROW, B_DOWN_ARROW, B_DOWN_ARROW},
			'open', 0},
		{"Up wraps to the end", {B_UP_ARROW}, 'quit', 0},
		{"Up Up", {B_UP_ARROW, B_UP_ARROW}, 0, B_ABOUT_REQUESTED},
		// Capture opens with Start highlighted; Stop is disabled.
		{"Right", {B_RIGHT_ARROW}, 'star', 0},
		{"Right Down", {B_RIGHT_ARROW, B_DOWN_ARROW}, 'star', 0},
		{"Left wraps to Capture", {B_LEFT_ARROW}, 'star', 0},
		{"Right Left", {B_RIGHT_ARROW, B_LEFT_ARROW}, 'open', 0},
	};
	for (const Case& test : cases) {
		SCOPED_TRACE(test.name);
		BWindow* menuWindow = OpenByKey(B_FUNCTION_KEY, 0);
		ASSERT_NE(nullptr, menuWindow);
		for (int32 key : test.keys) {
			PressKey(fWindow, key);
			Settle();
			// Left and Right replace the menu window, so the old one must close before the new one
			// is fetched. Up and Down stay in the same window, which only has to go idle.
			if (key == B_LEFT_ARROW || key == B_RIGHT_ARROW) {
				MenuWindows::WaitClosed(menuWindow);
				menuWindow = MenuWindows::Track(
					MenuTesting::WaitForMenuWindow(0, kUiTimeout));
				ASSERT_NE(nullptr, menuWindow);
			} else
				ASSERT_EQ(B_OK, WaitForIdle(menuWindow, kUiTimeout));
		}
		EXPECT_EQ(1, MenuTesting::CountMenuWindows());
		PressKey(fWindow, B_ENTER);
		MenuWindows::WaitClosed(menuWindow);
		Settle();
		ASSERT_EQ(B_OK, LooperTesting::WaitForLooper(fApp, kUiTimeout));
		// Both receivers are compared, so a message that reaches the wrong one fails the case too.
		std::vector<uint32> toWindow;
		if (test.toWindow != 0)
			toWindow.push_back(test.toWindow);
		std::vector<uint32> toApplication;
		if (test.toApplication != 0)
			toApplication.push_back(test.toApplication);
		EXPECT_EQ(toWindow, Commands());
		EXPECT_EQ(toApplication, fApp->fRecorder.TakeCodes());
		EXPECT_EQ("", TakeKeys());
	}
}


TEST_F(KeyboardMenuTest, EscapeAndF10CloseAndTheWindowHasTheKeysAgain)
{
	struct Case {
		const char* name;
		int32 byte;
		uint32 modifiers;
	} closers[] = {
		{"Escape", B_ESCAPE, 0},
		{"F10", B_FUNCTION_KEY, 0},
	};
	for (const Case& test : closers) {
		SCOPED_TRACE(test.name);
		BWindow* menuWindow = OpenByKey('c', B_OPTION_KEY);
		ASSERT_NE(nullptr, menuWindow);
		// While it is open the keys are the menu's.
		PressKey(fWindow, 'x');
		if (test.byte == B_FUNCTION_KEY)
			InterfaceTesting::PressFunctionKey(fWindow, B_F10_KEY);
		else
			PressKey(fWindow, test.byte, test.modifiers);
		MenuWindows::WaitClosed(menuWindow);
		Settle();
		EXPECT_EQ(0, MenuTesting::CountMenuWindows());
		EXPECT_TRUE(Commands().empty());
		// Covers both the 'x' typed into the open menu and the key that closed it.
		EXPECT_EQ("", TakeKeys());

		// With the menu closed, the same plain key reaches the view and shortcuts run again.
		PressKey(fWindow, 'x');
		PressKey(fWindow, 'o', B_COMMAND_KEY);
		Settle();
		EXPECT_EQ("x", TakeKeys());
		EXPECT_EQ(std::vector<uint32>{'open'}, Commands());
	}

	// Alt with another title's letter switches menus.
	BWindow* fileWindow = OpenByKey('f', B_OPTION_KEY);
	ASSERT_NE(nullptr, fileWindow);
	// Sent while File is still open, so the open menu has to handle it rather than the bar.
	PressKey(fWindow, 'c', B_OPTION_KEY);
	MenuWindows::WaitClosed(fileWindow);
	BWindow* captureWindow = MenuWindows::Track(
		MenuTesting::WaitForMenuWindow(0, kUiTimeout));
	ASSERT_NE(nullptr, captureWindow);
	PressKey(fWindow, B_ENTER);
	MenuWindows::WaitClosed(captureWindow);
	Settle();
	EXPECT_EQ(std::vector<uint32>{'star'}, Commands());
}


// A submenu inside File: "Recent" with two files.
class SubmenuTest : public MenuBarTest {
protected:
	void SetUp() override
	{
		MenuBarTest::SetUp();
		// The base fixture has already shown the window, so the menu may be changed only under its
		// lock.
		ASSERT_TRUE(fWindow->Lock());
		fRecent = new BMenu("Recent");
		for (int32 i = 0; i < 2; i++) {
			BMessage* message = new BMessage('rcnt');
			message->AddInt32("file", i);
			fRecent->AddItem(
				new BMenuItem(i == 0 ? "a.pcap" : "b.pcap", message));
		}
		// Index 1 puts Recent between Open… and the disabled "Save as…".
		fFile->AddItem(new BMenuItem(fRecent), 1);
		fWindow->Unlock();
	}

	BPoint ItemPoint(BMenuItem* item)
	{
		EXPECT_TRUE(fWindow->Lock());
		BRect frame = item->Frame();
		fWindow->Unlock();
		// The frame is relative to the item's own menu, so the point is valid only in the window
		// that shows that menu.
		return BPoint(frame.left + 30, frame.top + frame.Height() / 2);
	}

	BMenu* fRecent = NULL;
};


TEST_F(SubmenuTest, PointingAtASubmenuOpensItBesideItsItem)
{
	BWindow* fileWindow = OpenByClick(fFile);
	ASSERT_NE(nullptr, fileWindow);
	// Moving the pointer is enough, without a click. The 1 in the wait below is File's window,
	// already open, so the wait is for a second one.
	ASSERT_EQ(B_OK,
		InterfaceTesting::MouseMove(fileWindow,
			ItemPoint(fRecent->Superitem())));
	BWindow* recentWindow = MenuWindows::Track(
		MenuTesting::WaitForMenuWindow(1, kUiTimeout));
	ASSERT_NE(nullptr, recentWindow);
	ASSERT_TRUE(fileWindow->Lock());
	BRect file = fileWindow->Frame();
	fileWindow->Unlock();
	ASSERT_TRUE(recentWindow->Lock());
	BRect recent = recentWindow->Frame();
	recentWindow->Unlock();
	// The right edge is inclusive, so + 1 makes the two windows touch without overlapping.
	EXPECT_EQ(file.right + 1, recent.left);

	// The pointer leaving for the submenu is last seen on the menu's edge,
	// whatever item lies there: the submenu stays.
	BPoint quit = ItemPoint(fFile->FindItem("Quit"));
	// In the menu's own coordinates its width is the last column: a frame from 100 to 219 gives x
	// = 119. The height is that of Quit, an item that would otherwise take the highlight from
	// Recent.
	ASSERT_EQ(B_OK,
		InterfaceTesting::MouseMove(fileWindow, BPoint(file.Width(), quit.y)));
	// Both windows must have handled the move before the count, or a submenu about to close would
	// still be counted.
	ASSERT_EQ(B_OK, WaitForIdle(fileWindow, kUiTimeout));
	Settle();
	EXPECT_EQ(2, MenuTesting::CountMenuWindows());

	// Choosing in the submenu closes both menus.
	ASSERT_EQ(B_OK, Click(recentWindow, ItemPoint(fRecent->ItemAt(1))));
	MenuWindows::WaitClosed(recentWindow);
	MenuWindows::WaitClosed(fileWindow);
	Settle();
	std::vector<Received> received = fWindow->fRecorder.Take();
	ASSERT_EQ(1u, received.size());
	EXPECT_EQ(uint32('rcnt'), received[0].what);
	// Both entries send the same code; index 1 shows that the second one was chosen.
	EXPECT_EQ(1, received[0].index);
}


TEST_F(SubmenuTest, KeysEnterASubmenuAndEscapeLeavesItFirst)
{
	BWindow* fileWindow = OpenByClick(fFile);
	ASSERT_NE(nullptr, fileWindow);
	// Open…, then Recent; Right opens it with its first item highlighted.
	PressKey(fWindow, B_DOWN_ARROW);
	PressKey(fWindow, B_DOWN_ARROW);
	PressKey(fWindow, B_RIGHT_ARROW);
	BWindow* recentWindow = MenuWindows::Track(
		MenuTesting::WaitForMenuWindow(1, kUiTimeout));
	ASSERT_NE(nullptr, recentWindow);

	// The first Escape closes only the submenu, so File's window must remain.
	PressKey(fWindow, B_ESCAPE);
	MenuWindows::WaitClosed(recentWindow);
	Settle();
	EXPECT_EQ(1, MenuTesting::CountMenuWindows());

	// A click on its item opens it again; Down and Enter choose in it.
	ASSERT_EQ(B_OK, Click(fileWindow, ItemPoint(fRecent->Superitem())));
	recentWindow = MenuWindows::Track(
		MenuTesting::WaitForMenuWindow(1, kUiTimeout));
	ASSERT_NE(nullptr, recentWindow);
	// Opened by a click, the submenu has no highlight, so Down lands on its first entry and index
	// 0 is expected. After opening with Right, that entry would be highlighted already.
	PressKey(fWindow, B_DOWN_ARROW);
	PressKey(fWindow, B_ENTER);
	MenuWindows::WaitClosed(recentWindow);
	MenuWindows::WaitClosed(fileWindow);
	Settle();
	std::vector<Received> received = fWindow->fRecorder.Take();
	ASSERT_EQ(1u, received.size());
	EXPECT_EQ(uint32('rcnt'), received[0].what);
	EXPECT_EQ(0, received[0].index);
}


TEST_F(MenuBarTest, ABarDeletedFromItsWindowLeavesTheWindowWorking)
{
	ASSERT_TRUE(fWindow->Lock());
	// The bar's menus and items go with it, so the fixture's pointers to them must not be used
	// from here on.
	delete fBar;
	EXPECT_EQ(NULL, fWindow->KeyMenuBar());
	fWindow->Unlock();
	// Input still passes the window's filters.
	ASSERT_EQ(B_OK, PressKey(fWindow, 'o', B_COMMAND_KEY));
	// This point is where the bar was.
	ASSERT_EQ(B_OK, Click(fWindow, BPoint(10, 10)));
	Settle();
	EXPECT_TRUE(fWindow->fRecorder.Take().empty());
}


TEST_F(MenuBarTest, ClosingTheWindowWithAMenuOpenClosesTheMenu)
{
	BWindow* menuWindow = OpenByClick(fFile);
	ASSERT_NE(nullptr, menuWindow);
	ASSERT_TRUE(fWindow->Lock());
	// Quit deletes the window and releases its lock, so there is no Unlock and the test does not
	// touch the window again.
	fWindow->Quit();
	MenuWindows::WaitClosed(menuWindow);
}

}
