/*
 * Checks that a display scale changes the pixels a window is drawn with but not the coordinates
 * its program sees. One test passes strings straight to ChooseScale; the others set the headless
 * scale, then create and show a window, and either render it and look at device pixels or click at
 * a device pixel and look at the logical point received. The scale belongs to the display and not
 * to a window, so it is set before the window is made and put back to 1 after the test.
 */
#include "InterfaceFixture.h"
#include "RenderedWindow.h"

#include <Font.h>

using InterfaceTesting::WaitForIdle;

namespace {

// White, with a square, a one-pixel line and a line of text, all placed in
// logical units.
class SampleView : public BView {
public:
	explicit SampleView(BRect frame) :
		BView(frame, "sample", B_FOLLOW_ALL, B_WILL_DRAW)
	{
		// The white ground is what lets Ink() find the text, since it takes a pixel as ink when a
		// channel is below 200.
		SetViewColor(255, 255, 255);
	}

	void Draw(BRect) override
	{
		SetHighColor(200, 0, 0);
		FillRect(BRect(10, 10, 19, 19));
		SetHighColor(0, 0, 0);
		// Both ends are included, so the line covers 40 logical pixels, which are device columns 0
		// to 79 at scale 2.
		StrokeLine(BPoint(0, 30), BPoint(39, 30));
		SetFont(be_plain_font);
		// The point is the left end of the baseline. At 60 it keeps the text inside rows 40 to 79,
		// which the text test searches, clear of the square and the line above.
		DrawString("Raydrift Hg", BPoint(10, 60));
	}
};


class ScaleTest : public HeadlessTest {
protected:
	void TearDown() override
	{
		InterfaceTesting::SetHeadlessScale(1);
		HeadlessTest::TearDown();
	}

	// The edges of a BRect are inclusive, so the default frame is 589 - 50 + 1 = 540 wide and 419
	// - 40 + 1 = 380 high.
	BWindow* SampleWindow(float scale, BRect frame = BRect(50, 40, 589, 419))
	{
		InterfaceTesting::SetHeadlessScale(scale);
		BWindow* window = new BWindow(frame, "Scaled", B_TITLED_WINDOW, 0);
		window->AddChild(new SampleView(window->Bounds()));
		return ShowWindow(window);
	}

	static void Close(BWindow* window)
	{
		ASSERT_TRUE(window->Lock());
		// Quit() deletes the window, so the pointer must not be used afterwards. A RenderedWindow
		// made earlier stays valid because it holds its own pixels.
		window->Quit();
	}
};

}


TEST(ScaleSourceTest, FirstUsableSourceWinsAndBadOnesAreIgnored)
{
	// The dpi line sits between other resources and uses a tab, so it has to be picked out by
	// name; 192 / 96 makes the scale 2.
	const char* dpi192
		= "Xft.antialias:\t1\nXft.dpi:\t192\nXcursor.size:\t48\n";
	struct {
		const char* setting;
		// A fraction is accepted from the setting but not from the desktop: "1.5" here costs one
		// warning, and the resources decide.
		const char* desktop;
		const char* resources;
		// For a dpi of 110.5 the ratio is 1.151, which is nearer to 1.25 than to 1. When Xft.dpi
		// appears twice, the later line counts.
		float expected;
		// One warning for each unusable source that was passed over, so three bad ones give 3 and
		// the scale falls back to 1. A number that is merely out of range, such as "0.5", is
		// clamped without a warning.
		size_t warnings;
	} cases[] = {
		{NULL, NULL, NULL, 1, 0},
		{"", "", "", 1, 0},
		// The order: the setting, then the desktop, then the resources.
		{"3", "2", dpi192, 3, 0},
		{NULL, "3", dpi192, 3, 0},
		{NULL, NULL, dpi192, 2, 0},
		{"1.5", NULL, NULL, 1.5, 0},
		// Xft.dpi as the ratio to 96, to the nearest quarter.
		{NULL, NULL, "Xft.dpi: 96", 1, 0},
		{NULL, NULL, "Xft.dpi: 100", 1, 0},
		{NULL, NULL, "Xft.dpi: 120", 1.25, 0},
		{NULL, NULL, "Xft.dpi: 144", 1.5, 0},
		{NULL, NULL, "Xft.dpi: 110.5", 1.25, 0},
		{NULL, NULL, "Xft.dpi: 96\nXft.dpi: 288\n", 3, 0},
		{NULL, NULL, "Xcursor.size: 24\n*dpi: 192", 1, 0},
		// Kept within 1 to 4.
		{"0.5", NULL, NULL, 1, 0},
		{"1e9", NULL, NULL, 4, 0},
		{NULL, "8", NULL, 4, 0},
		{NULL, NULL, "Xft.dpi: 960", 4, 0},
		{NULL, NULL, "Xft.dpi: 48", 1, 0},
		// Bad values fall through to the next source.
		{"large", "2", NULL, 2, 1},
		{"2x", NULL, dpi192, 2, 1},
		{"0", NULL, NULL, 1, 1},
		{"-2", "3", NULL, 3, 1},
		{"nan", NULL, NULL, 1, 1},
		{"inf", NULL, NULL, 1, 1},
		{NULL, "1.5", dpi192, 2, 1},
		{NULL, "0", NULL, 1, 1},
		{NULL, NULL, "Xft.dpi: lots", 1, 1},
		{NULL, NULL, "Xft.dpi: 0", 1, 1},
		{"abc", "two", "Xft.dpi:", 1, 3},
	};
	for (const auto& c : cases) {
		std::vector<std::string> warnings;
		float scale = InterfaceTesting::ChooseScale(c.setting, c.desktop,
			c.resources, &warnings);
		// A std::string cannot be built from NULL, so a missing source is shown as "-", which also
		// tells it apart from an empty one.
		std::string name = std::string(c.setting ? c.setting : "-") + " / "
			+ (c.desktop ? c.desktop : "-") + " / "
			+ (c.resources ? c.resources : "-");
		// Comparing floats exactly works because the expected scales are whole numbers or
		// quarters, which a float holds without error.
		EXPECT_EQ(scale, c.expected) << name;
		EXPECT_EQ(warnings.size(), c.warnings) << name;
	}
}


TEST_F(ScaleTest, SurfacesAreTheLogicalSizeTimesTheScale)
{
	// The sizes are chosen to come out whole at these scales, as in 380 * 1.25 = 475, so no
	// rounding rule is tested here.
	struct {
		float scale;
		int width;
		int height;
	} cases[] = {
		{1, 540, 380},
		{2, 1080, 760},
		{1.5, 810, 570},
		{1.25, 675, 475},
	};
	for (const auto& c : cases) {
		BWindow* window = SampleWindow(c.scale);
		ASSERT_TRUE(window->Lock());
		// What the program states stays logical.
		EXPECT_EQ(window->Frame(), BRect(50, 40, 589, 419));
		EXPECT_EQ(window->Bounds(), BRect(0, 0, 539, 379));
		window->Unlock();
		RenderedWindow rendered(window);
		ASSERT_NE(rendered.image, nullptr);
		EXPECT_EQ(rendered.Width(), c.width) << "scale " << c.scale;
		EXPECT_EQ(rendered.Height(), c.height) << "scale " << c.scale;
		Close(window);
	}
}


TEST_F(ScaleTest, ResizedWindowsKeepTheScale)
{
	BWindow* window = SampleWindow(2, BRect(0, 0, 199, 99));
	ASSERT_TRUE(window->Lock());
	window->ResizeTo(299, 149);
	// The window's thread needs this lock to handle the resize and draw, so waiting for idle with
	// it held could not succeed.
	window->Unlock();
	ASSERT_EQ(WaitForIdle(window, kTimeout), B_OK);
	RenderedWindow rendered(window);
	ASSERT_NE(rendered.image, nullptr);
	// ResizeTo(299, 149) means 300 by 150 logical pixels, since width is right minus left, and
	// scale 2 doubles both.
	EXPECT_EQ(rendered.Width(), 600);
	EXPECT_EQ(rendered.Height(), 300);
	// Drawn again at the device's resolution: the line is two rows, sharp.
	EXPECT_EQ(rendered.At(40, 60), make_color(0, 0, 0));
	EXPECT_EQ(rendered.At(40, 61), make_color(0, 0, 0));
	Close(window);
}


TEST_F(ScaleTest, DrawingIsSharpAtTheDevicesResolution)
{
	BWindow* window = SampleWindow(2);
	RenderedWindow rendered(window);
	ASSERT_NE(rendered.image, nullptr);
	// At scale 2 logical pixel n covers device pixels 2n and 2n + 1. The points are taken in pairs
	// on either side of an edge, so a shift or a blur by one device pixel shows.
	rendered.ExpectPixels({
		// The square (10..19 logical) covers device pixels 20..39 exactly.
		{20, 20, make_color(200, 0, 0)},
		{39, 39, make_color(200, 0, 0)},
		{19, 20, make_color(255, 255, 255)},
		{40, 39, make_color(255, 255, 255)},
		// The one-pixel line on row 30 is rows 60 and 61, full black, not
		// a grey smear over three.
		{10, 59, make_color(255, 255, 255)},
		{10, 60, make_color(0, 0, 0)},
		{10, 61, make_color(0, 0, 0)},
		{10, 62, make_color(255, 255, 255)},
		{79, 60, make_color(0, 0, 0)},
		{80, 60, make_color(255, 255, 255)},
	});
	Close(window);
}


TEST_F(ScaleTest, TextIsDrawnAtTheScaledSize)
{
	// Index 0 holds the text's box at scale 1 and index 1 the one at scale 2.
	BRect ink[2];
	for (int i = 0; i < 2; i++) {
		float scale = i + 1;
		BWindow* window = SampleWindow(scale);
		RenderedWindow rendered(window);
		ASSERT_NE(rendered.image, nullptr);
		// The text's line, logical rows 40 to 79.
		ink[i] = rendered.Ink(
			BRect(0, 40 * scale, rendered.Width() - 1, 80 * scale - 1));
		ASSERT_TRUE(ink[i].IsValid()) << "no text at scale " << scale;
		Close(window);
	}
	// Twice as tall and as wide in pixels, give or take what hinting and
	// antialiasing move, and in the same place.
	EXPECT_NEAR(ink[1].Height() + 1, 2 * (ink[0].Height() + 1), 2);
	// The 1 is added before doubling because Width() is one less than the number of pixels
	// covered.
	EXPECT_NEAR(ink[1].Width() + 1, 2 * (ink[0].Width() + 1), 4);
	EXPECT_NEAR(ink[1].left, 2 * ink[0].left, 2);
	EXPECT_NEAR(ink[1].bottom, 2 * ink[0].bottom, 3);
	// Measuring stays logical.
	font_height height;
	be_plain_font->GetHeight(&height);
	// The display is still at scale 2 from the last round, so a height measured in device pixels
	// would come out about twice as large.
	EXPECT_LT(height.ascent + height.descent, ink[1].Height() + 1);
}


TEST_F(ScaleTest, DevicePixelsOfInputArriveInLogicalUnits)
{
	// The expected point is the device pixel divided by the scale, less the view's offset of 20.
	// At scale 2, 201 becomes 100.5 and then 80.5, which the view records as 80.
	struct {
		float scale;
		int x;
		int y;
		const char* expected;
	} cases[] = {
		{1, 100, 60, "down 80,40"},
		{2, 100, 60, "down 30,10"},
		{2, 201, 121, "down 80,40"},
		{1.5, 150, 90, "down 80,40"},
	};
	for (const auto& c : cases) {
		InterfaceTesting::SetHeadlessScale(c.scale);
		BWindow* window = new BWindow(BRect(0, 0, 399, 299), "Input",
			B_TITLED_WINDOW, 0);
		RecordingView* view = new RecordingView(BRect(20, 20, 399, 299),
			"view");
		window->AddChild(view);
		ShowWindow(window);
		ASSERT_EQ(InterfaceTesting::ClickAtDevicePixel(window, c.x, c.y), B_OK);
		// The click has to be handled before the events are read, or the list could still be
		// empty.
		ASSERT_EQ(WaitForIdle(window, kTimeout), B_OK);
		std::vector<std::string> events = view->Events();
		ASSERT_FALSE(events.empty()) << "scale " << c.scale;
		// Only the first event is compared. Moves are not recorded unless fRecordMoves is set, so
		// the pointer's way to the spot cannot come before the press.
		EXPECT_EQ(events.front(), c.expected) << "scale " << c.scale;
		Close(window);
	}
}
