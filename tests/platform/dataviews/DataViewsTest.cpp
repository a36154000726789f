// The outline and dump views on their own, in a window on the headless
// display: their keys, clicks and scrolling, and what they tell their
// window.

#include "tests/platform/menus/UiTestSupport.h"

#include <DumpView.h>
#include <InterfaceTesting.h>
#include <OutlineView.h>

#include <gtest/gtest.h>

#include <mutex>
#include <string>
#include <vector>

using InterfaceTesting::ClickView;
using InterfaceTesting::PressKey;
using InterfaceTesting::WaitForIdle;

namespace {

const uint32 kSelected = 'sel_';
const uint32 kClicked = 'clk_';


BPoint
Middle(BRect frame)
{
	return BPoint((frame.left + frame.right) / 2,
		(frame.top + frame.bottom) / 2);
}


// Records the "index" of selections and the "offset" of byte clicks.
class ViewWindow : public BWindow {
public:
	ViewWindow(BRect frame) :
		BWindow(frame, "views", B_DOCUMENT_WINDOW, 0)
	{
	}

	void MessageReceived(BMessage* message) override
	{
		std::lock_guard<std::mutex> guard(fLock);
		if (message->what == kSelected)
			fSelections.push_back(message->GetInt32("index", -2));
		else if (message->what == kClicked)
			fClicks.push_back(message->GetInt32("offset", -2));
		else
			BWindow::MessageReceived(message);
	}

	std::vector<int32> TakeSelections()
	{
		std::lock_guard<std::mutex> guard(fLock);
		std::vector<int32> taken;
		taken.swap(fSelections);
		return taken;
	}

	std::vector<int32> TakeClicks()
	{
		std::lock_guard<std::mutex> guard(fLock);
		std::vector<int32> taken;
		taken.swap(fClicks);
		return taken;
	}

private:
	std::mutex fLock;
	std::vector<int32> fSelections;
	std::vector<int32> fClicks;
};


class OutlineViewTest : public UiTest {
protected:
	// 0 A, 1 A1, 2 A1a, 3 A2, 4 B, then leaves L0 to L19: a tree with
	// every kind of step and more rows than the view shows.
	void Open()
	{
		fWindow = new ViewWindow(BRect(50, 50, 249, 149));
		fView = new BOutlineView(fWindow->Bounds(), "outline",
			B_FOLLOW_ALL_SIDES);
		fView->SetSelectionMessage(new BMessage(kSelected));
		int32 a = fView->AddItem("A");
		int32 a1 = fView->AddItem("A1", a);
		fView->AddItem("A1a", a1);
		fView->AddItem("A2", a);
		fView->AddItem("B");
		for (int i = 0; i < 20; i++)
			fView->AddItem(("L" + std::to_string(i)).c_str());
		fWindow->AddChild(fView);
		fView->MakeFocus(true);
		ShowAndWait(fWindow);
	}

	void TearDown() override
	{
		if (fWindow != NULL && fWindow->Lock())
			fWindow->Quit();
		UiTest::TearDown();
	}

	void Key(int32 byte)
	{
		ASSERT_EQ(PressKey(fWindow, byte), B_OK);
		ASSERT_EQ(WaitForIdle(fWindow, kUiTimeout), B_OK);
	}

	void Click(int32 item, float x, int32 clicks = 1)
	{
		ASSERT_TRUE(fWindow->Lock());
		int32 row = -1;
		for (size_t i = 0; i < fView->ShownItems().size(); i++) {
			if (fView->ShownItems()[i] == item)
				row = int32(i);
		}
		BRect frame = fView->RowFrame(row);
		fWindow->Unlock();
		ASSERT_GE(row, 0);
		ASSERT_EQ(ClickView(fView, BPoint(x, Middle(frame).y),
					  B_PRIMARY_MOUSE_BUTTON, 0, clicks),
			B_OK);
		ASSERT_EQ(WaitForIdle(fWindow, kUiTimeout), B_OK);
	}

	// Runs fn with the window locked.
	template<typename Function>
	auto Locked(Function fn)
	{
		EXPECT_TRUE(fWindow->Lock());
		auto result = fn();
		fWindow->Unlock();
		return result;
	}

	ViewWindow* fWindow = NULL;
	BOutlineView* fView = NULL;
};


TEST_F(OutlineViewTest, ArrowsMoveOpenAndCloseTheTree)
{
	Open();
	struct Step {
		int32 key;
		int32 selected;
		// Whether A and A1 are open afterwards.
		bool aOpen;
		bool a1Open;
	} const steps[] = {
		{B_DOWN_ARROW, 0, false, false},
		// Closed children are skipped.
		{B_DOWN_ARROW, 4, false, false},
		{B_UP_ARROW, 0, false, false},
		// Right opens, then goes to the first child.
		{B_RIGHT_ARROW, 0, true, false},
		{B_RIGHT_ARROW, 1, true, false},
		{B_RIGHT_ARROW, 1, true, true},
		{B_RIGHT_ARROW, 2, true, true},
		// A leaf stays where it is on Right.
		{B_RIGHT_ARROW, 2, true, true},
		{B_DOWN_ARROW, 3, true, true},
		{B_UP_ARROW, 2, true, true},
		// Left goes to the parent, then closes it, then to its parent.
		{B_LEFT_ARROW, 1, true, true},
		{B_LEFT_ARROW, 1, true, false},
		{B_LEFT_ARROW, 0, true, false},
		{B_LEFT_ARROW, 0, false, false},
		// At the top, Up and Left change nothing.
		{B_UP_ARROW, 0, false, false},
		{B_LEFT_ARROW, 0, false, false},
		{B_END, 24, false, false},
		{B_HOME, 0, false, false},
	};
	int32 last = -1;
	for (size_t i = 0; i < std::size(steps); i++) {
		const Step& step = steps[i];
		Key(step.key);
		EXPECT_EQ(Locked([&] { return fView->CurrentSelection(); }),
			step.selected)
			<< "step " << i;
		EXPECT_EQ(Locked([&] { return fView->IsExpanded(0); }), step.aOpen)
			<< "step " << i;
		EXPECT_EQ(Locked([&] { return fView->IsExpanded(1); }), step.a1Open)
			<< "step " << i;
		// A message for each change of the selection, none otherwise.
		std::vector<int32> sent = fWindow->TakeSelections();
		if (step.selected != last)
			EXPECT_EQ(sent, std::vector<int32>{step.selected}) << "step " << i;
		else
			EXPECT_TRUE(sent.empty()) << "step " << i;
		last = step.selected;
	}
}


TEST_F(OutlineViewTest, ClosingAnItemMovesASelectionItHidesToIt)
{
	Open();
	Locked([&] {
		fView->Select(2);
		return 0;
	});
	// Selecting opens the way to it.
	EXPECT_TRUE(Locked([&] { return fView->IsItemShown(2); }));
	ASSERT_EQ(WaitForIdle(fWindow, kUiTimeout), B_OK);
	EXPECT_EQ(fWindow->TakeSelections(), std::vector<int32>{2});
	Locked([&] {
		fView->SetExpanded(0, false);
		return 0;
	});
	ASSERT_EQ(WaitForIdle(fWindow, kUiTimeout), B_OK);
	EXPECT_EQ(Locked([&] { return fView->CurrentSelection(); }), 0);
	EXPECT_EQ(fWindow->TakeSelections(), std::vector<int32>{0});
}


TEST_F(OutlineViewTest, TheTriangleAndDoubleClicksOpenAndClose)
{
	Open();
	// The triangle lies left of the label; a click there opens.
	Click(0, 8);
	EXPECT_TRUE(Locked([&] { return fView->IsExpanded(0); }));
	EXPECT_EQ(Locked([&] { return fView->ShownItems().size(); }), 24u);
	// A click on the label only selects.
	Click(1, 80);
	EXPECT_FALSE(Locked([&] { return fView->IsExpanded(1); }));
	EXPECT_EQ(Locked([&] { return fView->CurrentSelection(); }), 1);
	Click(1, 80, 2);
	EXPECT_TRUE(Locked([&] { return fView->IsExpanded(1); }));
	// A leaf has nothing to open.
	Click(4, 80, 2);
	EXPECT_FALSE(Locked([&] { return fView->HasChildren(4); }));
	Click(0, 8);
	EXPECT_EQ(Locked([&] { return fView->ShownItems().size(); }), 22u);
}


TEST_F(OutlineViewTest, TheSelectionStaysInViewAndTheBarScrolls)
{
	Open();
	auto inView = [&](int32 item) {
		return Locked([&] {
			const std::vector<int32>& shown = fView->ShownItems();
			for (size_t row = 0; row < shown.size(); row++) {
				if (shown[row] == item) {
					BRect frame = fView->RowFrame(int32(row));
					return frame.top >= fView->Bounds().top
						&& frame.bottom <= fView->Bounds().bottom;
				}
			}
			return false;
		});
	};
	Key(B_END);
	EXPECT_GT(Locked([&] { return fView->ScrollOffset(); }), 0);
	EXPECT_TRUE(inView(24));
	Key(B_PAGE_UP);
	EXPECT_TRUE(inView(Locked([&] { return fView->CurrentSelection(); })));
	Key(B_HOME);
	EXPECT_EQ(Locked([&] { return fView->ScrollOffset(); }), 0);

	// The bar's lower arrow steps a row, the wheel three.
	BRect bar = Locked([&] { return fView->ScrollBarFrame(); });
	float row = Locked([&] { return fView->RowHeight(); });
	ASSERT_EQ(ClickView(fView, BPoint(Middle(bar).x, bar.bottom - 3)), B_OK);
	ASSERT_EQ(WaitForIdle(fWindow, kUiTimeout), B_OK);
	EXPECT_EQ(Locked([&] { return fView->ScrollOffset(); }), row);
	ASSERT_EQ(InterfaceTesting::Wheel(fWindow, BPoint(100, 50), 0, 1), B_OK);
	ASSERT_EQ(WaitForIdle(fWindow, kUiTimeout), B_OK);
	EXPECT_EQ(Locked([&] { return fView->ScrollOffset(); }), 4 * row);
	// The scroll stops at the last row.
	for (int i = 0; i < 10; i++)
		ASSERT_EQ(InterfaceTesting::Wheel(fWindow, BPoint(100, 50), 0, 1),
			B_OK);
	ASSERT_EQ(WaitForIdle(fWindow, kUiTimeout), B_OK);
	double bottom = Locked([&] {
		return double(fView->ShownItems().size()) * fView->RowHeight()
			- fView->Bounds().Height() - 1;
	});
	EXPECT_EQ(Locked([&] { return fView->ScrollOffset(); }), bottom);
}


class DumpViewTest : public UiTest {
protected:
	// A view of six lines' height.
	void Open(size_t length)
	{
		fWindow = new ViewWindow(BRect(50, 50, 549, 149));
		fView = new BDumpView(fWindow->Bounds(), "dump", B_FOLLOW_ALL_SIDES);
		fView->SetMessage(new BMessage(kClicked));
		std::vector<uint8> bytes(length);
		for (size_t i = 0; i < length; i++)
			bytes[i] = uint8(i);
		fView->SetBytes(bytes.data(), bytes.size());
		fWindow->AddChild(fView);
		fView->MakeFocus(true);
		ShowAndWait(fWindow);
	}

	void TearDown() override
	{
		if (fWindow != NULL && fWindow->Lock())
			fWindow->Quit();
		UiTest::TearDown();
	}

	void Key(int32 byte, uint32 modifiers = 0)
	{
		ASSERT_EQ(PressKey(fWindow, byte, modifiers), B_OK);
		ASSERT_EQ(WaitForIdle(fWindow, kUiTimeout), B_OK);
	}

	void ClickByte(size_t offset, uint32 modifiers = 0)
	{
		ASSERT_TRUE(fWindow->Lock());
		BRect frame = fView->ByteFrame(offset);
		fWindow->Unlock();
		ASSERT_EQ(ClickView(fView, BPoint(frame.left + 2, Middle(frame).y),
					  B_PRIMARY_MOUSE_BUTTON, modifiers),
			B_OK);
		ASSERT_EQ(WaitForIdle(fWindow, kUiTimeout), B_OK);
	}

	std::pair<size_t, size_t> Selection()
	{
		std::pair<size_t, size_t> range;
		EXPECT_TRUE(fWindow->Lock());
		fView->GetSelection(&range.first, &range.second);
		fWindow->Unlock();
		return range;
	}

	bool InView(size_t offset)
	{
		EXPECT_TRUE(fWindow->Lock());
		BRect frame = fView->ByteFrame(offset);
		bool shown = frame.top >= fView->Bounds().top
			&& frame.bottom <= fView->Bounds().bottom;
		fWindow->Unlock();
		return shown;
	}

	ViewWindow* fWindow = NULL;
	BDumpView* fView = NULL;
};


TEST_F(DumpViewTest, ClicksAndKeysChooseBytes)
{
	Open(40);
	ClickByte(20);
	EXPECT_EQ(fWindow->TakeClicks(), std::vector<int32>{20});
	struct Step {
		int32 key;
		uint32 modifiers;
		size_t offset;
		size_t length;
	} const steps[] = {
		{B_RIGHT_ARROW, B_SHIFT_KEY, 20, 2},
		{B_RIGHT_ARROW, B_SHIFT_KEY, 20, 3},
		// Back past the anchor the selection turns round it.
		{B_UP_ARROW, B_SHIFT_KEY, 6, 15},
		{B_RIGHT_ARROW, 0, 7, 1},
		{B_DOWN_ARROW, 0, 23, 1},
		{B_END, 0, 31, 1},
		{B_HOME, B_SHIFT_KEY, 16, 16},
		// The ends hold: the last line is short.
		{B_DOWN_ARROW, 0, 32, 1},
		{B_DOWN_ARROW, 0, 39, 1},
		{B_RIGHT_ARROW, 0, 39, 1},
		{B_PAGE_UP, 0, 0, 1},
		{B_LEFT_ARROW, 0, 0, 1},
	};
	for (size_t i = 0; i < std::size(steps); i++) {
		Key(steps[i].key, steps[i].modifiers);
		EXPECT_EQ(Selection(), std::make_pair(steps[i].offset, steps[i].length))
			<< "step " << i;
	}
	// The keys report no click.
	EXPECT_TRUE(fWindow->TakeClicks().empty());

	ClickByte(36, B_SHIFT_KEY);
	EXPECT_EQ(Selection(), std::make_pair(size_t(0), size_t(37)));
	EXPECT_EQ(fWindow->TakeClicks(), std::vector<int32>{36});

	// The characters stand for their bytes as well; between the two parts
	// and past the last byte a click finds none.
	ASSERT_TRUE(fWindow->Lock());
	BRect character = fView->AsciiFrame(21);
	BRect gap = fView->ByteFrame(15);
	gap.left = gap.right + 2;
	BRect after = fView->ByteFrame(39);
	after.OffsetBy(after.Width() + 1, 0);
	fWindow->Unlock();
	ASSERT_EQ(ClickView(fView, Middle(character)), B_OK);
	ASSERT_EQ(WaitForIdle(fWindow, kUiTimeout), B_OK);
	EXPECT_EQ(fWindow->TakeClicks(), std::vector<int32>{21});
	EXPECT_EQ(Selection(), std::make_pair(size_t(21), size_t(1)));
	for (BRect nowhere : {gap, after}) {
		ASSERT_EQ(ClickView(fView, BPoint(nowhere.left + 1, Middle(nowhere).y)),
			B_OK);
		ASSERT_EQ(WaitForIdle(fWindow, kUiTimeout), B_OK);
	}
	EXPECT_TRUE(fWindow->TakeClicks().empty());
	EXPECT_EQ(Selection(), std::make_pair(size_t(21), size_t(1)));
}


TEST_F(DumpViewTest, TheBarShowsOnlyWhenTheLinesDoNotFit)
{
	struct {
		size_t length;
		bool bar;
	} const cases[] = {{0, false}, {16, false}, {80, false}, {2000, true}};
	for (const auto& test : cases) {
		Open(test.length);
		ASSERT_TRUE(fWindow->Lock());
		EXPECT_EQ(fView->IsScrollBarShown(), test.bar)
			<< test.length << " bytes";
		fWindow->Quit();
		fWindow = NULL;
	}
}


TEST_F(DumpViewTest, AHighlightAndTheKeysScrollTheirBytesIntoView)
{
	Open(2000);
	EXPECT_FALSE(InView(1900));
	ASSERT_TRUE(fWindow->Lock());
	fView->SetHighlight(1900, 40);
	fWindow->Unlock();
	EXPECT_TRUE(InView(1900));
	// A highlight too long for the view shows its start.
	ASSERT_TRUE(fWindow->Lock());
	fView->SetHighlight(100, 1000);
	fWindow->Unlock();
	EXPECT_TRUE(InView(100));

	Key(B_PAGE_DOWN);
	size_t cursor = Selection().first;
	EXPECT_GT(cursor, 0u);
	EXPECT_TRUE(InView(cursor));
	for (int i = 0; i < 40; i++)
		ASSERT_EQ(PressKey(fWindow, B_PAGE_DOWN), B_OK);
	ASSERT_EQ(WaitForIdle(fWindow, kUiTimeout), B_OK);
	EXPECT_EQ(Selection(), std::make_pair(size_t(1999), size_t(1)));
	EXPECT_TRUE(InView(1999));
}

}
