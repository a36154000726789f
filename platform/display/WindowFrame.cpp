/*
 * Takes over the caller's surface reference and drops it when destroyed.
 */
#include "WindowFrame.h"


WindowFrame::WindowFrame(cairo_surface_t* pixels, float scale) :
	pixels(pixels),
	scale(scale)
{
}


WindowFrame::~WindowFrame()
{
	cairo_surface_destroy(pixels);
}
