#include "app/Application.h"

#include "app/AppMessages.h"
#include "app/Settings.h"
#include "app/Window.h"

#include <Alert.h>
#include <Entry.h>
#include <String.h>

#include <cstdio>
#include <new>

const char* kApplicationSignature = "application/x-vnd.Tarn-Raydrift";


Application::Application() :
	BApplication(kApplicationSignature),
	fSettings(NULL)
{
}


Application::~Application()
{
	if (fSettings != NULL)
		fSettings->UnhookPanels();
	delete fSettings;
}


void
Application::ReadyToRun()
{
	// Read only by a program that runs, so one without a display leaves no
	// settings file behind.
	fSettings = new Settings(Settings::DefaultPath());
	fSettings->HookPanels();
	// The window deletes itself when it quits.
	Window* window = new Window(fSettings);
	fWindow = BMessenger(window);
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


// The refs are posted before the loop runs, so they are handled after
// ReadyToRun has made the window.
void
Application::ArgvReceived(int32 argc, char** argv)
{
	if (argc < 2)
		return;
	for (int32 i = 2; i < argc; i++) {
		fprintf(stderr, "Raydrift: only the first file is opened; ignored %s\n",
			argv[i]);
	}

	// A name that resolves to no entry goes to the window all the same, as
	// a ref naming nothing: its open fails there with the alert any file it
	// cannot read gets, and nothing else is shown or said twice.
	entry_ref ref;
	BEntry(argv[1]).GetRef(&ref);
	BMessage* refs = new (std::nothrow) BMessage(B_REFS_RECEIVED);
	if (refs == NULL || refs->AddRef("refs", &ref) != B_OK) {
		delete refs;
		fprintf(stderr, "Raydrift: out of memory; %s is not opened\n", argv[1]);
		return;
	}
	PostMessage(refs);
}


// The main window imports them as it imports its import panel's choice,
// so any capture another tool wrote opens.
void
Application::RefsReceived(BMessage* message)
{
	BMessage import(*message);
	import.what = IMPORT_REFS;
	fWindow.SendMessage(&import);
}
