/*
 * Tests how BFloatColumn draws and orders float fields. The drawing tests show one cell in a real
 * window, save it as a PNG and compare the file's bytes with those of a cell drawn from a known
 * text, so no reference pictures are needed. The ordering test calls the column's comparison
 * directly and needs no window.
 */
#include "tests/platform/listview/ListWindow.h"

#include <LooperTesting.h>
#include <String.h>
#include <View.h>

#include <cmath>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>

using namespace InterfaceTesting;

namespace {

// One cell of the "Time" column's width: Width() is 100, as the list gives
// its cells.
const BRect kCell(0, 0, 100, 15);


class CellView : public BView {
public:
	CellView(BRect frame) :
		BView(frame, "cell", B_FOLLOW_NONE, B_WILL_DRAW)
	{
	}

	// Sets font and colour itself, so both pictures of a pair start from the same state and differ
	// only by what fDraw does.
	void Draw(BRect) override
	{
		SetFont(be_fixed_font);
		SetHighColor(0, 0, 0);
		if (fDraw)
			fDraw(this);
	}

	std::function<void(BView*)> fDraw;
};


// Draws a cell one way and another and compares the pictures: the column
// must draw exactly what BTitledColumn::DrawString draws for the text.
class FloatColumnDrawTest : public HeadlessAppTest {
protected:
	void SetUp() override
	{
		fWindow = new BWindow(BRect(100, 100, 100 + kCell.right,
								  100 + kCell.bottom),
			"Cell", B_TITLED_WINDOW, 0);
		fView = new CellView(fWindow->Bounds());
		fWindow->AddChild(fView);
		fWindow->Show();
	}

	void TearDown() override
	{
		// Quit() has to be called with the window locked, and it deletes the window together with
		// the view attached to it.
		if (fWindow->Lock())
			fWindow->Quit();
	}

	// Returns the bytes of a PNG of the window after the given function has drawn it. The window
	// draws in its own thread, so the function is swapped under the lock and the picture is taken
	// only when the window is idle. Each call overwrites the test's file.
	std::string Render(std::function<void(BView*)> draw)
	{
		fWindow->Lock();
		fView->fDraw = draw;
		fView->Invalidate();
		fWindow->Unlock();
		EXPECT_EQ(WaitForIdle(fWindow, 10000000), B_OK);
		// Tests run in parallel: each has a file of its own.
		std::string path = std::string(RAYDRIFT_BINARY_DIR "/listview-cell-")
			+ ::testing::UnitTest::GetInstance()->current_test_info()->name()
			+ ".png";
		EXPECT_EQ(RenderToPNG(fWindow, path.c_str()), B_OK);
		std::ifstream file(path, std::ios::binary);
		std::stringstream bytes;
		bytes << file.rdbuf();
		return bytes.str();
	}

	std::string Field(BFloatColumn* column, float value)
	{
		return Render([column, value](BView* view) {
			BFloatField field(value);
			column->DrawField(&field, kCell, view);
		});
	}

	std::string Text(BFloatColumn* column, const char* text)
	{
		return Render([column, text](BView* view) {
			column->DrawString(text, view, kCell);
		});
	}

	BWindow* fWindow;
	CellView* fView;
};

}


TEST_F(FloatColumnDrawTest, DrawsSixDecimalsOfTheFloat)
{
	BFloatColumn column("Time", 100, 100, 100, B_ALIGN_RIGHT);
	// The last row in numbers: the step is about 0.000061, so 1000.0001 is stored as two steps
	// above 1000, which is 1000.000122.
	struct {
		float value;
		const char* text;
	} cases[] = {
		{0.0f, "0.000000"},
		{-0.25f, "-0.250000"},
		{1.5f, "1.500000"},
		// A float near 1000 s steps by 2^-14: the decimals show the step.
		{1000.0001f, "1000.000122"},
	};
	for (const auto& test : cases) {
		SCOPED_TRACE(test.text);
		std::string drawn = Field(&column, test.value);
		// Two unreadable files would both give an empty string and compare as equal.
		ASSERT_FALSE(drawn.empty());
		EXPECT_EQ(drawn, Text(&column, test.text));
	}
	// The comparison tells texts apart.
	EXPECT_NE(Field(&column, 0.2f), Text(&column, "0.200001"));
}


TEST_F(FloatColumnDrawTest, ElidesAWideTextInTheMiddle)
{
	BFloatColumn column("Time", 60, 60, 60, B_ALIGN_RIGHT);
	BRect narrow(0, 0, 60, 15);
	BString expected;
	// The expected text is worked out while drawing, because TruncateString measures with the font
	// the view has then. The width passed is 46, against a column of 60.
	std::string drawn = Render([&column, narrow, &expected](BView* view) {
		BFloatField field(123456.5f);
		column.DrawField(&field, narrow, view);
		expected = "123456.500000";
		view->TruncateString(&expected, B_TRUNCATE_MIDDLE, 60 - 16 + 2);
	});
	std::string text = expected.String();
	EXPECT_NE(text, "123456.500000");
	// The bytes are the UTF-8 form of the ellipsis character. With the first and last digit still
	// in place, the cut must be in the middle.
	EXPECT_NE(text.find("\xe2\x80\xa6"), std::string::npos) << text;
	EXPECT_EQ(text.front(), '1');
	EXPECT_EQ(text.back(), '0');
	EXPECT_EQ(drawn, Render([&column, narrow, &expected](BView* view) {
		column.DrawString(expected.String(), view, narrow);
	}));
}


TEST(FloatColumn, ComparesExactValues)
{
	BFloatColumn column("Time", 100, 100, 100, B_ALIGN_RIGHT);
	// The neighbour of 1.0f is only 2^-23 larger and prints as 1.000000 too, so comparing the
	// drawn texts would miss it. NaN sorts after numbers and equals itself, which plain float
	// comparison would not give.
	struct {
		float first;
		float second;
		int sign;
	} cases[] = {
		{0.2f, 0.7f, -1},
		{0.7f, 0.2f, 1},
		{1.5f, 1.5f, 0},
		{1.0f, std::nextafter(1.0f, 2.0f), -1},
		{-0.25f, 0.0f, -1},
		{0.0f, -0.0f, 0},
		{NAN, 1.0f, 1},
		{NAN, NAN, 0},
	};
	for (const auto& test : cases) {
		SCOPED_TRACE(
			::testing::Message() << test.first << " vs " << test.second);
		BFloatField first(test.first);
		BFloatField second(test.second);
		int result = column.CompareFields(&first, &second);
		// Reduces the result to -1, 0 or 1, since only its sign matters: -5 becomes 0 - 1 = -1.
		EXPECT_EQ((result > 0) - (result < 0), test.sign);
	}
}
