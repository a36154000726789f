// Starts an application on the X display, then makes the X server report a
// protocol error to this process (a request naming a window that does not
// exist), once while the display runs and once after it closed (SDL puts
// back the handler it found when it started), and exits 0 only if the
// process lived through both.
#include <AppDefs.h>
#include <Application.h>
#include <Screen.h>

#include <cstdio>

#include <X11/Xlib.h>

namespace {

bool
ProvokeProtocolError()
{
	Display* display = XOpenDisplay(NULL);
	if (display == NULL) {
		fprintf(stderr, "cannot open the X display\n");
		return false;
	}
	XMapWindow(display, 0x7ffffff);
	XSync(display, False);
	XCloseDisplay(display);
	return true;
}

}


int
main()
{
	BApplication application("application/x-vnd.Raydrift-X11ErrorTest");
	if (application.InitCheck() != B_OK)
		return 2;
	// The display starts with the first window or screen asked for.
	if (!BScreen().Frame().IsValid())
		return 2;
	if (!ProvokeProtocolError())
		return 3;
	puts("the application lived through an X protocol error");

	// Run() closes the display once the application quits.
	application.PostMessage(B_QUIT_REQUESTED);
	application.Run();
	if (!ProvokeProtocolError())
		return 3;
	puts("and through one after the display closed");
	return 0;
}
