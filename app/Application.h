#ifndef RAYDRIFT_APPLICATION_H
#define RAYDRIFT_APPLICATION_H

#include <Application.h>

extern const char* kApplicationSignature;

// Shows the main window once the loop runs and answers About; quitting is
// BApplication's.
class Application : public BApplication {
public:
	Application();
	virtual ~Application();

	virtual void ReadyToRun();
	virtual void AboutRequested();
};

#endif
