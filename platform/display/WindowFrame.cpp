#include "WindowFrame.h"


WindowFrame::WindowFrame(cairo_surface_t* pixels) :
	pixels(pixels)
{
}


WindowFrame::~WindowFrame()
{
	cairo_surface_destroy(pixels);
}
