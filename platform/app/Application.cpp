#include <Application.h>

#include <Message.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <strings.h>
#include <vector>

BApplication* be_app = NULL;
BMessenger be_app_messenger;

namespace {

const char kSignaturePrefix[] = "application/x-";
const size_t kMaxSignatureLength = 255;

// Claims the one application slot; be_app follows it.
std::atomic<BApplication*> sApplication(NULL);

struct WindowEntry {
	BWindow* window;
	BLooper* looper;
};

// Every window that exists, in the order they were made; windows add and
// remove themselves from their own threads.
std::mutex sWindowsLock;
std::vector<WindowEntry> sWindows;

// Set by the display, which sits above this kit.
std::atomic<void (*)()> sRunEnded(NULL);


bool
IsValidSignature(const char* signature)
{
	if (signature == NULL)
		return false;
	size_t length = strlen(signature);
	size_t prefixLength = sizeof(kSignaturePrefix) - 1;
	if (length <= prefixLength || length > kMaxSignatureLength
		|| strncasecmp(signature, kSignaturePrefix, prefixLength) != 0)
		return false;
	// The subtype is a MIME token: printable, no space, no separators.
	for (size_t i = prefixLength; i < length; i++) {
		unsigned char c = signature[i];
		if (c <= ' ' || c >= 0x7f || strchr("()<>@,;:\\\"/[]?=", c) != NULL)
			return false;
	}
	return true;
}

}


BApplication::BApplication(const char* signature) :
	BLooper("application"),
	fSignature(NULL),
	fInitStatus(B_NO_INIT),
	fLaunching(true)
{
	Init(signature, NULL);
}


BApplication::BApplication(const char* signature, status_t* error) :
	BLooper("application"),
	fSignature(NULL),
	fInitStatus(B_NO_INIT),
	fLaunching(true)
{
	Init(signature, error);
}


void
BApplication::Init(const char* signature, status_t* error)
{
	if (!IsValidSignature(signature))
		fInitStatus = B_BAD_VALUE;
	else {
		BApplication* expected = NULL;
		if (!sApplication.compare_exchange_strong(expected, this))
			fInitStatus = B_NOT_ALLOWED;
		else {
			fSignature = strdup(signature);
			fInitStatus = fSignature != NULL ? B_OK : B_NO_MEMORY;
			if (fInitStatus == B_OK) {
				be_app = this;
				be_app_messenger = BMessenger(this);
			} else
				sApplication.store(NULL);
		}
	}
	if (error != NULL)
		*error = fInitStatus;
}


BApplication::~BApplication()
{
	if (be_app == this) {
		be_app = NULL;
		be_app_messenger = BMessenger();
		sApplication.store(NULL);
	}
	free(fSignature);
}


status_t
BApplication::InitCheck() const
{
	return fInitStatus;
}


const char*
BApplication::Signature() const
{
	return fSignature;
}


thread_id
BApplication::Run()
{
	if (fInitStatus != B_OK)
		return fInitStatus;
	if (Thread() >= 0)
		return B_NOT_ALLOWED;

	const thread_id self = find_thread(NULL);
	SetLoopThread(self);
	// Ahead of anything posted before the loop began.
	PostUrgentMessage(new BMessage(B_READY_TO_RUN));
	MessageLoop();
	CloseWindows();
	if (void (*runEnded)() = sRunEnded.load())
		runEnded();

	// A Quit() from another thread returns at once; its caller may still
	// hold the lock and unlock it. Wait for that before Run() returns, so the
	// application is never deleted under it.
	if (!IsLocked())
		Lock();
	while (IsLocked())
		Unlock();
	return self;
}


void
BApplication::Quit()
{
	StopLoop();
}


bool
BApplication::QuitRequested()
{
	return true;
}


void
BApplication::ReadyToRun()
{
}


void
BApplication::AboutRequested()
{
}


void
BApplication::ArgvReceived(int32, char**)
{
}


void
BApplication::RefsReceived(BMessage*)
{
}


void
BApplication::AppActivated(bool)
{
}


void
BApplication::MessageReceived(BMessage* message)
{
	BLooper::MessageReceived(message);
}


void
BApplication::DispatchMessage(BMessage* message, BHandler* handler)
{
	if (handler == this) {
		switch (message->what) {
			case B_READY_TO_RUN:
				if (fLaunching.exchange(false))
					ReadyToRun();
				return;
			case B_ABOUT_REQUESTED:
				AboutRequested();
				return;
			case B_REFS_RECEIVED:
				RefsReceived(message);
				return;
		}
	}
	BLooper::DispatchMessage(message, handler);
}


bool
BApplication::IsLaunching() const
{
	return fLaunching.load();
}


void
ApplicationHooks::SetRunEnded(void (*hook)())
{
	sRunEnded.store(hook);
}


int32
BApplication::CountWindows() const
{
	std::lock_guard<std::mutex> lock(sWindowsLock);
	return int32(sWindows.size());
}


BWindow*
BApplication::WindowAt(int32 index) const
{
	std::lock_guard<std::mutex> lock(sWindowsLock);
	if (index < 0 || index >= int32(sWindows.size()))
		return NULL;
	return sWindows[index].window;
}


void
BApplication::AddWindow(BWindow* window, BLooper* looper)
{
	std::lock_guard<std::mutex> lock(sWindowsLock);
	sWindows.push_back({window, looper});
}


void
BApplication::RemoveWindow(BWindow* window)
{
	std::lock_guard<std::mutex> lock(sWindowsLock);
	auto found = std::find_if(sWindows.begin(), sWindows.end(),
		[window](const WindowEntry& entry) { return entry.window == window; });
	if (found != sWindows.end())
		sWindows.erase(found);
}


void
BApplication::CloseWindows()
{
	// Newest first: an alert or a dialog goes before the window waiting
	// for it. Windows quit without being asked, as the application
	// already agreed to quit.
	std::vector<BMessenger> windows;
	{
		std::lock_guard<std::mutex> lock(sWindowsLock);
		for (auto window = sWindows.rbegin(); window != sWindows.rend();
			 window++)
			windows.push_back(BMessenger(window->looper));
	}
	for (const BMessenger& messenger : windows) {
		BLooper* looper = NULL;
		messenger.Target(&looper);
		if (looper == NULL || !messenger.LockTarget())
			continue;
		looper->Quit();
	}
}
