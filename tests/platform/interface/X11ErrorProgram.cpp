// Starts an application on the X display, then makes the X server report a
// protocol error to this process (a request naming a window that does not
// exist) and exits 0 only if the process lived through it.
#include <Application.h>
#include <Screen.h>

#include <cstdio>

#include <X11/Xlib.h>

int
main()
{
	BApplication application("application/x-vnd.Raydrift-X11ErrorTest");
	if (application.InitCheck() != B_OK)
		return 2;
	// The display starts with the first window or screen asked for.
	if (!BScreen().Frame().IsValid())
		return 2;

	Display* display = XOpenDisplay(NULL);
	if (display == NULL) {
		fprintf(stderr, "cannot open the X display\n");
		return 3;
	}
	XMapWindow(display, 0x7ffffff);
	XSync(display, False);
	XCloseDisplay(display);
	puts("the application lived through an X protocol error");
	return 0;
}
