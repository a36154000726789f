#ifndef RAYDRIFT_APPLICATION_H
#define RAYDRIFT_APPLICATION_H

#include <Application.h>
#include <Messenger.h>

class Settings;

extern const char* kApplicationSignature;

// Shows the main window once the loop runs and answers About; quitting is
// BApplication's. A file named on the command line is imported in the main
// window as if it had been chosen in its import panel. It owns the settings
// kept between runs.
class Application : public BApplication {
public:
	Application();
	virtual ~Application();

	virtual void ReadyToRun();
	virtual void AboutRequested();
	// Called before Run(): argv[1] is imported once the window is up, the
	// other files are named on standard error as ignored.
	virtual void ArgvReceived(int32 argc, char** argv);
	virtual void RefsReceived(BMessage* message);

private:
	BMessenger fWindow;
	Settings* fSettings;
};

#endif
