#include "app/Application.h"

int
main(int argc, char** argv)
{
	Application* application = new Application();
	// Without a display the platform has already said so in one line.
	if (application->InitCheck() != B_OK) {
		delete application;
		return 1;
	}
	application->ArgvReceived(argc, argv);
	application->Run();
	delete application;
	return 0;
}
