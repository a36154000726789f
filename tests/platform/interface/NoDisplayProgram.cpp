// Opens a window the ordinary way, without choosing the headless display.
#include <Application.h>
#include <Window.h>

int
main()
{
	BApplication app("application/x-vnd.Raydrift-NoDisplay");
	BWindow* window = new BWindow(BRect(0, 0, 99, 99), "Window",
		B_TITLED_WINDOW, 0);
	window->Show();
	return 0;
}
