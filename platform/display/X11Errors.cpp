/*
 * Installs an Xlib error handler for the whole process that discards protocol errors.
 */
#include "X11Errors.h"

#include <X11/Xlib.h>

namespace {

int
IgnoreProtocolError(Display* /*display*/, XErrorEvent* /*event*/)
{
	return 0;
}

}


void
IgnoreX11ProtocolErrors()
{
	XSetErrorHandler(IgnoreProtocolError);
}
