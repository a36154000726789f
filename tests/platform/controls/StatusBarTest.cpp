/*
 * Checks a status bar at three levels: its arithmetic, its texts and its pixels. The value and
 * text tests use a bar outside any window, so they need no lock and no waiting. The window tests
 * change an attached bar under the lock, wait until the window is idle, then render it to an image
 * and count coloured pixels, or compare the window's redraw count. Waiting before looking matters,
 * since drawing and messages are handled on the window's thread.
 */
#include "tests/platform/menus/UiTestSupport.h"

#include <AppDefs.h>
#include <InterfaceTesting.h>
#include <StatusBar.h>
#include <Window.h>

#include <cairo.h>
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <functional>
#include <string>
#include <unistd.h>

using InterfaceTesting::WaitForIdle;

namespace {

// The bar's inside is 100 pixels wide: one value step per pixel.
const BRect kBarFrame(10, 10, 111, 45);


// One case: the operations run on a fresh bar, then the value and maximum expected of it. The name
// becomes part of the test's name, so it may hold only letters, digits and underscores.
struct Values {
	const char* name;
	std::function<void(BStatusBar*)> operations;
	float value;
	float max;
};


// Found by googletest through the argument's type; without it a failing case would be printed as
// raw bytes.
void
PrintTo(const Values& c, std::ostream* stream)
{
	*stream << c.name;
}


class StatusBarValuesTest : public ::testing::TestWithParam<Values> {};


TEST_P(StatusBarValuesTest, StayWithinZeroAndTheMaximum)
{
	BStatusBar bar(kBarFrame, "bar");
	GetParam().operations(&bar);
	// Exact comparison is fine here, as the cases expect whole numbers that a float holds exactly.
	EXPECT_EQ(bar.CurrentValue(), GetParam().value);
	EXPECT_EQ(bar.MaxValue(), GetParam().max);
}


INSTANTIATE_TEST_SUITE_P(StatusBar, StatusBarValuesTest,
	::testing::Values(Values{"StartsEmpty", [](BStatusBar*) {}, 0, 100},
		Values{"UpdatesAdd",
			[](BStatusBar* bar) {
				bar->Update(30);
				bar->Update(20);
			},
			50, 100},
		Values{"SetToReplaces",
			[](BStatusBar* bar) {
				bar->Update(30);
				bar->SetTo(10);
			},
			10, 100},
		Values{"NotPastTheMaximum", [](BStatusBar* bar) { bar->Update(150); },
			100, 100},
		Values{"NotBelowZero",
			[](BStatusBar* bar) {
				bar->SetTo(40);
				// 40 - 60 would be -20; the value stops at 0.
				bar->Update(-60);
			},
			0, 100},
		Values{"ALowerMaximumTakesTheValueDown",
			[](BStatusBar* bar) {
				bar->SetTo(80);
				bar->SetMaxValue(50);
			},
			50, 50},
		Values{"NoMaximumStaysEmpty",
			[](BStatusBar* bar) {
				// A negative maximum counts as 0, which leaves the 5 set next no room.
				bar->SetMaxValue(-5);
				bar->SetTo(5);
			},
			0, 0},
		Values{"NaNChangesNothing",
			[](BStatusBar* bar) {
				bar->SetTo(30);
				// NaN fails every ordered comparison, so limiting by comparisons alone could let
				// it through. It has to be turned away, for the value and for the maximum.
				bar->SetTo(NAN);
				bar->SetMaxValue(NAN);
			},
			30, 100},
		Values{"ResetEmptiesAndRestoresTheMaximum",
			[](BStatusBar* bar) {
				bar->SetMaxValue(10);
				bar->SetTo(5);
				bar->Reset();
			},
			0, 100}),
	[](const ::testing::TestParamInfo<Values>& info) {
		return info.param.name;
	});


TEST(StatusBarTest, TextsChangeOnlyWhenGiven)
{
	BStatusBar bar(kBarFrame, "bar", "Reading", "done");
	bar.Update(10, "big.pcap", "10%");
	EXPECT_STREQ(bar.Text(), "big.pcap");
	EXPECT_STREQ(bar.TrailingText(), "10%");
	// NULL here means "leave this text alone", not "clear it".
	bar.SetTo(20, NULL, "20%");
	EXPECT_STREQ(bar.Text(), "big.pcap");
	EXPECT_STREQ(bar.TrailingText(), "20%");
	bar.Update(5);
	EXPECT_STREQ(bar.TrailingText(), "20%");

	// Reset does replace what it is not given: the trailing label "done" becomes empty, as do both
	// texts.
	bar.Reset("Writing");
	EXPECT_STREQ(bar.Label(), "Writing");
	EXPECT_STREQ(bar.TrailingLabel(), "");
	EXPECT_STREQ(bar.Text(), "");
	EXPECT_STREQ(bar.TrailingText(), "");
}


// Cairo keeps a pixel as a native 32-bit word with red in bits 16 to 23, so 0xff336699 gives 0x33,
// 0x66, 0x99. Rows are a stride apart, counted in bytes, which may exceed four times the width.
// The point must lie inside the image.
rgb_color
PixelAt(cairo_surface_t* surface, int x, int y)
{
	unsigned char* data = cairo_image_surface_get_data(surface);
	int stride = cairo_image_surface_get_stride(surface);
	uint32 pixel = *reinterpret_cast<uint32*>(data + y * stride + x * 4);
	return make_color((pixel >> 16) & 0xff, (pixel >> 8) & 0xff, pixel & 0xff);
}


// A window holding one bar, drawn to a PNG on demand.
class StatusBarWindowTest : public UiTest {
protected:
	void SetUp() override
	{
		UiTest::SetUp();
		fWindow = new RecordingWindow(BRect(0, 0, 121, 55), "Bar",
			B_TITLED_WINDOW, 0);
		fBar = new BStatusBar(kBarFrame, "bar");
		fWindow->AddChild(fBar);
		ShowAndWait(fWindow);
	}

	void TearDown() override
	{
		if (fImage != NULL)
			cairo_surface_destroy(fImage);
		UiTest::TearDown();
	}

	// Makes the change under one lock, then waits for idle, so that any drawing it caused is done
	// before the caller renders or counts.
	void Change(const std::function<void()>& change)
	{
		ASSERT_TRUE(fWindow->Lock());
		change();
		fWindow->Unlock();
		ASSERT_EQ(WaitForIdle(fWindow, kUiTimeout), B_OK);
	}

	void Render()
	{
		if (fImage != NULL)
			cairo_surface_destroy(fImage);
		// Cleared before the first ASSERT that can return early; otherwise TearDown would destroy
		// the same surface again.
		fImage = NULL;
		char path[] = "/tmp/raydrift-status-bar-XXXXXX.png";
		// The 4 is the length of ".png", which mkstemps leaves in place. Only the unique name is
		// wanted, so the descriptor is closed at once.
		int fd = mkstemps(path, 4);
		ASSERT_GE(fd, 0);
		close(fd);
		ASSERT_EQ(InterfaceTesting::RenderToPNG(fWindow, path), B_OK);
		fImage = cairo_image_surface_create_from_png(path);
		unlink(path);
		// On failure cairo returns a surface in an error state rather than NULL, so the status
		// must be asked for.
		ASSERT_EQ(cairo_surface_status(fImage), CAIRO_STATUS_SUCCESS);
	}

	// Pixels of the bar's colour along the middle of the bar.
	int FilledPixels()
	{
		int y = static_cast<int>(kBarFrame.bottom) - 8;
		int filled = 0;
		// The frame spans 102 columns, 10 to 111; a full bar colours 100 of them.
		for (int x = int(kBarFrame.left); x <= int(kBarFrame.right); x++) {
			if (PixelAt(fImage, x, y) == fBar->BarColor())
				filled++;
		}
		return filled;
	}

	// Pixels of the text colour in the line over the bar, left or right of
	// its middle.
	int TextPixels(bool left)
	{
		rgb_color text = ui_color(B_PANEL_TEXT_COLOR);
		rgb_color panel = ui_color(B_PANEL_BACKGROUND_COLOR);
		// (10 + 111) / 2 gives column 60, which counts for both halves.
		int middle = int(kBarFrame.left + kBarFrame.right) / 2;
		int from = left ? int(kBarFrame.left) : middle;
		int to = left ? middle : int(kBarFrame.right);
		int count = 0;
		// Rows 10 to 28, which stay above the bar.
		for (int y = int(kBarFrame.top); y < int(kBarFrame.bottom) - 16; y++) {
			for (int x = from; x <= to; x++) {
				rgb_color pixel = PixelAt(fImage, x, y);
				// Anti-aliased text: closer to the text than to the panel.
				int toText = std::abs(pixel.red - text.red);
				// Only red is compared, so this relies on the two colours differing in red.
				int toPanel = std::abs(pixel.red - panel.red);
				if (toText < toPanel)
					count++;
			}
		}
		return count;
	}

	RecordingWindow* fWindow = NULL;
	BStatusBar* fBar = NULL;
	cairo_surface_t* fImage = NULL;
};


TEST_F(StatusBarWindowTest, FillsInProportionToTheValue)
{
	struct {
		float max;
		float value;
		int filled;
	} const cases[] = {
		{100, 0, 0},
		{100, 1, 1},
		{100, 50, 50},
		{100, 100, 100},
		{1000, 999, 99},
		{1000, 1000, 100},
		{3, 1, 33},
	};
	for (const auto& c : cases) {
		Change([&] {
			// The maximum goes first: with the old maximum of 100 still set, 999 would be cut to
			// 100. Part pixels are dropped, so 999 of 1000 fills 99 and 1 of 3 fills 33.
			fBar->SetMaxValue(c.max);
			fBar->SetTo(c.value);
		});
		Render();
		EXPECT_EQ(FilledPixels(), c.filled) << c.value << " of " << c.max;
	}
}


TEST_F(StatusBarWindowTest, LabelsStandOverTheirEnds)
{
	Render();
	EXPECT_EQ(TextPixels(true), 0);
	EXPECT_EQ(TextPixels(false), 0);

	Change([&] { fBar->SetText("Reading"); });
	Render();
	EXPECT_GT(TextPixels(true), 0);
	EXPECT_EQ(TextPixels(false), 0);

	Change([&] {
		// Unlike in SetTo, NULL clears the text here.
		fBar->SetText(NULL);
		fBar->SetTrailingText("50%");
	});
	Render();
	EXPECT_EQ(TextPixels(true), 0);
	EXPECT_GT(TextPixels(false), 0);
}


// Updates far more frequent than the pixels they move cost no drawing.
TEST_F(StatusBarWindowTest, RedrawsOnlyWhenWhatItShowsChanges)
{
	Change([&] { fBar->SetTo(50); });
	int64 before = fWindow->CountRedraws();
	// Fifty steps of 0.01 bring 50 to about 50.5, still 50 pixels, and the text was empty already.
	// The later step of 1 reaches 51.5 and so moves the edge by one pixel.
	Change([&] {
		for (int i = 0; i < 50; i++)
			fBar->Update(0.01f);
		fBar->SetText("");
	});
	EXPECT_EQ(fWindow->CountRedraws(), before);

	Change([&] { fBar->Update(1); });
	EXPECT_EQ(fWindow->CountRedraws(), before + 1);
}


TEST_F(StatusBarWindowTest, TakesUpdateAndResetMessages)
{
	BMessage update(B_UPDATE_STATUS_BAR);
	update.AddFloat("delta", 25);
	update.AddString("trailing_text", "25%");
	ASSERT_EQ(BMessenger(fBar).SendMessage(&update), B_OK);
	// Sending returns before the bar has handled the message, so the wait has to come before the
	// lock and the checks.
	ASSERT_EQ(WaitForIdle(fWindow, kUiTimeout), B_OK);
	ASSERT_TRUE(fWindow->Lock());
	EXPECT_EQ(fBar->CurrentValue(), 25);
	EXPECT_STREQ(fBar->TrailingText(), "25%");
	fWindow->Unlock();

	BMessage reset(B_RESET_STATUS_BAR);
	reset.AddString("label", "Saving");
	ASSERT_EQ(BMessenger(fBar).SendMessage(&reset), B_OK);
	ASSERT_EQ(WaitForIdle(fWindow, kUiTimeout), B_OK);
	ASSERT_TRUE(fWindow->Lock());
	EXPECT_EQ(fBar->CurrentValue(), 0);
	EXPECT_STREQ(fBar->Label(), "Saving");
	EXPECT_STREQ(fBar->TrailingText(), "");
	fWindow->Unlock();
}

}
