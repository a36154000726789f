#include "app/Application.h"

#include "app/Window.h"

#include <Alert.h>
#include <String.h>

#include <new>

const char* kApplicationSignature = "application/x-vnd.Tarn-Raydrift";


Application::Application() :
	BApplication(kApplicationSignature)
{
}


Application::~Application()
{
}


void
Application::ReadyToRun()
{
	// The window deletes itself when it quits.
	Window* window = new Window();
	window->Show();
}


void
Application::AboutRequested()
{
	BString text;
	text << "Raydrift " RAYDRIFT_VERSION "\n\n";
	text << "BeOS network capture tool\n";
	// Credit lines, a blank line between them and no line feed after the
	// last.
	text << "Written by the Raydrift developers.";
	text << "\n\nFrames decoded by the 802.11 add-on.";

	BAlert* alert = new (std::nothrow) BAlert("About Raydrift", text.String(),
		"Ok", NULL, NULL, B_WIDTH_AS_USUAL, B_INFO_ALERT);
	if (alert != NULL)
		alert->Go();
}
