// A window drawing and resizing on the X display while the display copies
// its frames to the screen. Exits 0 when the window kept answering, 1 when
// it stopped: the display waiting for the frame the window draws while the
// window, drawing, waits for the display.
//
//	interface-present-stress-program [seconds]
#include <Application.h>
#include <InterfaceTesting.h>
#include <LooperTesting.h>
#include <View.h>
#include <Window.h>

#include <cstdio>
#include <cstdlib>
#include <unistd.h>

namespace {

const bigtime_t kAnswerTimeout = 5000000;


// Asks for the next refresh while it draws, as the list does when its
// scroll bars change.
class Restless : public BView {
public:
	Restless(BRect frame) :
		BView(frame, "restless", B_FOLLOW_ALL_SIDES, B_WILL_DRAW)
	{
	}

	void Draw(BRect) override
	{
		fShade = (fShade + 17) % 256;
		SetHighColor(uint8(fShade), 80, uint8(255 - fShade));
		FillRect(Bounds());
		Invalidate();
	}

private:
	int fShade = 0;
};


[[noreturn]] void
Stopped(int32 resizes)
{
	printf("the window stopped answering after %d resizes\n", int(resizes));
	fflush(stdout);
	_exit(1);
}

}


int
main(int argc, char** argv)
{
	double seconds = argc > 1 ? atof(argv[1]) : 5;
	BApplication application("application/x-vnd.Raydrift-PresentStress");
	if (InterfaceTesting::StartApplication(&application) != B_OK)
		return 2;
	BWindow* window = new BWindow(BRect(100, 100, 399, 299), "Present stress",
		B_TITLED_WINDOW, 0);
	window->AddChild(new Restless(window->Bounds()));
	window->Show();

	bigtime_t end = system_time() + bigtime_t(seconds * 1000000);
	int32 resizes = 0;
	for (; system_time() < end; resizes++) {
		if (LooperTesting::WaitForLooper(window, kAnswerTimeout) != B_OK
			|| window->LockWithTimeout(kAnswerTimeout) != B_OK)
			Stopped(resizes);
		window->ResizeTo(299 + resizes % 50, 199 + resizes % 30);
		window->Unlock();
	}
	if (window->LockWithTimeout(kAnswerTimeout) != B_OK)
		Stopped(resizes);
	window->Quit();
	InterfaceTesting::StopApplication(&application);
	printf("the window answered throughout %d resizes\n", int(resizes));
	return 0;
}
