/*
 * Turns a window's frame into a cairo surface in memory so that tests can compare its pixels. The
 * constructor does all the file work, and the other methods only read the surface, so a test has
 * to check image before calling them. Coordinates are pixels of the image, which at a display
 * scale other than 1 are not the window's logical units.
 */
#ifndef RAYDRIFT_RENDERED_WINDOW_H
#define RAYDRIFT_RENDERED_WINDOW_H

#include <GraphicsDefs.h>
#include <InterfaceTesting.h>
#include <Rect.h>

#include <cairo.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <initializer_list>
#include <unistd.h>

// A window's frame as the display holds it, rendered to a PNG and read
// back; image is NULL when that failed.
struct RenderedWindow {
	explicit RenderedWindow(BWindow* window)
	{
		char path[] = "/tmp/raydrift-render-XXXXXX.png";
		// The 4 is the length of ".png", which mkstemps keeps while it replaces the X's before it.
		int fd = mkstemps(path, 4);
		if (fd < 0)
			return;
		close(fd);
		if (InterfaceTesting::RenderToPNG(window, path) == B_OK) {
			image = cairo_image_surface_create_from_png(path);
			// Cairo reports a failed read through an error surface, not NULL; it is turned into
			// NULL here so that one check covers all failures.
			if (cairo_surface_status(image) != CAIRO_STATUS_SUCCESS) {
				cairo_surface_destroy(image);
				image = NULL;
			}
		}
		unlink(path);
	}

	~RenderedWindow()
	{
		if (image != NULL)
			cairo_surface_destroy(image);
	}

	// A copy would share the surface, and both destructors would then release it.
	RenderedWindow(const RenderedWindow&) = delete;
	RenderedWindow& operator=(const RenderedWindow&) = delete;

	int Width() const
	{
		return cairo_image_surface_get_width(image);
	}

	int Height() const
	{
		return cairo_image_surface_get_height(image);
	}

	rgb_color At(int x, int y) const
	{
		unsigned char* data = cairo_image_surface_get_data(image);
		int stride = cairo_image_surface_get_stride(image);
		// Cairo keeps such a pixel as one 32-bit word with red in bits 16 to 23, so 0xffc80000
		// reads as 200, 0, 0. The point must lie inside the image.
		uint32 pixel = *reinterpret_cast<uint32*>(data + y * stride + x * 4);
		return make_color((pixel >> 16) & 0xff, (pixel >> 8) & 0xff,
			pixel & 0xff);
	}

	// The box around every pixel in the area darker than near-white;
	// invalid when there is none.
	BRect Ink(BRect area) const
	{
		// Starts inside out, so the first dark pixel sets all four sides and an area without one
		// leaves left greater than right. The sides are inclusive: a single pixel at 12,50 gives a
		// box of Width() 0.
		BRect ink(1e9, 1e9, -1, -1);
		for (int y = int(area.top); y <= int(area.bottom); y++) {
			for (int x = int(area.left); x <= int(area.right); x++) {
				rgb_color pixel = At(x, y);
				if (pixel.red < 200 || pixel.green < 200 || pixel.blue < 200) {
					ink.left = std::min(ink.left, float(x));
					ink.top = std::min(ink.top, float(y));
					ink.right = std::max(ink.right, float(x));
					ink.bottom = std::max(ink.bottom, float(y));
				}
			}
		}
		return ink;
	}

	struct Pixel {
		int x;
		int y;
		rgb_color expected;
	};

	void ExpectPixels(std::initializer_list<Pixel> pixels) const
	{
		for (const Pixel& point : pixels) {
			rgb_color pixel = At(point.x, point.y);
			EXPECT_EQ(pixel, point.expected)
				<< "at " << point.x << "," << point.y << ": " << int(pixel.red)
				<< " " << int(pixel.green) << " " << int(pixel.blue);
		}
	}

	cairo_surface_t* image = NULL;
};

#endif
