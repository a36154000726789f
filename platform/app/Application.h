#ifndef _APPLICATION_H
#define _APPLICATION_H

#include <AppDefs.h>
#include <Looper.h>
#include <Messenger.h>

class BApplication;
class BWindow;

extern BApplication* be_app;
extern BMessenger be_app_messenger;

// For the kits above the app kit: the display registers here to be closed
// once an application's Run() has closed its windows.
class ApplicationHooks {
public:
	static void SetRunEnded(void (*hook)());
};

// The process's one application: its loop runs on the thread that calls
// Run(). The signature must be "application/x-" followed by a name; only
// one application exists at a time.
class BApplication : public BLooper {
public:
	BApplication(const char* signature);
	BApplication(const char* signature, status_t* error);
	~BApplication() override;

	status_t InitCheck() const;
	const char* Signature() const;

	// Returns once the application has quit. ReadyToRun() comes first.
	thread_id Run() override;
	// Ends Run(); from another thread it does not wait for it.
	void Quit() override;
	bool QuitRequested() override;

	virtual void ReadyToRun();
	virtual void AboutRequested();
	virtual void ArgvReceived(int32 argc, char** argv);
	virtual void RefsReceived(BMessage* message);
	virtual void AppActivated(bool active);

	void MessageReceived(BMessage* message) override;
	void DispatchMessage(BMessage* message, BHandler* handler) override;

	bool IsLaunching() const;

	// The windows that exist, in the order they were made.
	int32 CountWindows() const;
	BWindow* WindowAt(int32 index) const;

private:
	friend class BWindow;

	// The window and the looper it is: the app kit sits below windows and
	// quits them as loopers.
	static void AddWindow(BWindow* window, BLooper* looper);
	static void RemoveWindow(BWindow* window);

	void Init(const char* signature, status_t* error);
	void CloseWindows();

	char* fSignature;
	status_t fInitStatus;
	std::atomic<bool> fLaunching;
};

#endif
