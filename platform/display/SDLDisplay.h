#ifndef RAYDRIFT_SDL_DISPLAY_H
#define RAYDRIFT_SDL_DISPLAY_H

#include "Display.h"
#include "SDLInput.h"

#include <SDL.h>

#include <atomic>
#include <deque>
#include <future>
#include <string>
#include <thread>
#include <unordered_map>

// The display on a real screen through SDL2. One thread owns SDL: it
// initialises video, creates the windows, pumps events and copies the
// windows' finished frames to the screen; every other thread only queues
// commands for it and wakes it with SDL_PushEvent.
class SDLDisplay : public Display {
public:
	// The running display, or NULL with the reason there is none.
	static Display* Start(std::string* reason);

	virtual ~SDLDisplay();

	virtual BRect ScreenFrame();
	virtual float Scale();
	virtual bool IsHeadless() const
	{
		return false;
	}

protected:
	virtual void BackendAdd(Record& record);
	virtual void BackendRemove(Record& record);
	virtual void BackendShow(Record& record);
	virtual void BackendTitle(Record& record);
	virtual void BackendFrame(Record& record);
	virtual void BackendHints(Record& record);
	virtual void BackendPresent(Record& record,
		const std::vector<BRect>& rects);
	virtual void BackendRaise(Record& record);
	virtual void WakeForRefresh();
	virtual void BackendClipboard();
	virtual void Stop();

private:
	enum CommandType {
		kCreate,
		kDestroy,
		kShow,
		kTitle,
		kFrame,
		kHints,
		kRaise,
		kPresent,
		kClipboard,
	};

	struct Command {
		CommandType type;
		BWindow* window;
		std::vector<BRect> rects;
	};

	SDLDisplay();

	void Queue(Command command);
	void Run(std::promise<std::string>* started);
	void RunCommands();
	void RunCommand(Command& command);
	void CreateSDLWindow(BWindow* window);
	void ShowSDLWindow(BWindow* window, SDL_Window* sdlWindow);
	// Copies the frame to the screen, all of it when rects is NULL.
	void Present(SDL_Window* window, const std::shared_ptr<WindowFrame>& pixels,
		const std::vector<BRect>* rects);
	// The window's pixels when it is shown, taken under fLock.
	std::shared_ptr<WindowFrame> ShownPixels(BWindow* window);
	void HandleEvent(const SDL_Event& event);
	void HandleWindowEvent(const SDL_WindowEvent& event);
	void HandleFrameChange(BWindow* window, SDL_Window* sdlWindow);
	void HandleFocus(BWindow* window, bool gained);
	BWindow* WindowFor(Uint32 windowID);
	SDL_Window* SDLWindowOf(BWindow* window);

	std::thread fThread;
	std::atomic<bool> fReady;
	std::atomic<bool> fQuitting;
	std::atomic<bool> fWakePending;
	std::atomic<bool> fRefreshWanted;
	Uint32 fWakeEvent;
	std::mutex fCommandLock;
	std::deque<Command> fCommands;
	std::mutex fScreenLock;
	BRect fScreen;
	// Chosen once when the display starts, for all its windows.
	std::atomic<float> fScale;
	double fRefreshPeriod;
	// Touched by the display thread only, which alone creates and destroys
	// SDL windows: it may use them without fLock.
	std::unordered_map<BWindow*, SDL_Window*> fSDLWindows;
	std::unordered_map<Uint32, BWindow*> fByID;
	// Frames set by the program and not yet applied to their X windows,
	// by window; guarded by fLock.
	std::unordered_map<BWindow*, int> fFramesQueued;
	SDLInput fInput;
};

#endif
