#ifndef RAYDRIFT_WINDOW_FRAME_H
#define RAYDRIFT_WINDOW_FRAME_H

#include <cairo.h>

#include <mutex>

// A window's pixels, shared between the window that draws them and the
// display that presents them: a copy the display keeps holds them while the
// window goes away. The window holds the lock while it draws, and may ask
// the display for a refresh meanwhile; the display therefore never takes
// the lock while it holds its own.
struct WindowFrame {
	// The pixels are scale device pixels to a logical one.
	WindowFrame(cairo_surface_t* pixels, float scale);
	~WindowFrame();

	WindowFrame(const WindowFrame&) = delete;
	WindowFrame& operator=(const WindowFrame&) = delete;

	std::mutex lock;
	cairo_surface_t* pixels;
	const float scale;
};

#endif
