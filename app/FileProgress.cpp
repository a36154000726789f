#include "app/FileProgress.h"

#include "app/ProgressWindow.h"

#include <Looper.h>
#include <Message.h>
#include <OS.h>
#include <Window.h>

#include <cmath>
#include <mutex>
#include <new>

namespace {

std::mutex sHookLock;
bigtime_t sDelay = FileProgress::kShowDelay;
std::function<void(bool)> sReport;

}


FileProgress::FileProgress(const char* title, BWindow* owner) :
	fTitle(title),
	fOwner(owner),
	fStart(system_time()),
	fFrom(0),
	fTo(1),
	fPosted(-1),
	fMade(false),
	fCancelled(false),
	fCancel(std::make_shared<std::atomic<bool>>(false))
{
	std::lock_guard<std::mutex> guard(sHookLock);
	fDelay = sDelay;
	fReport = sReport;
}


FileProgress::~FileProgress()
{
	Close();
}


void
FileProgress::SetStage(float from, float to)
{
	fFrom = from;
	fTo = to;
}


bool
FileProgress::Progressed(int64 done, int64 total)
{
	if (!fMade && system_time() - fStart >= fDelay)
		Show();

	if (fMade) {
		float fraction = total > 0
			? fFrom + (fTo - fFrom) * static_cast<float>(done) / total
			: fFrom;
		float value = roundf(fraction * kProgressSteps);
		// Only a step the bar can show costs a message.
		if (value != fPosted) {
			BMessage update(PROGRESS_SET);
			if (update.AddFloat("value", value) == B_OK
				&& fWindow.SendMessage(&update) == B_OK)
				fPosted = value;
		}
	}

	if (fReport)
		fReport(fWindow.IsValid());

	if (fCancel->load()) {
		fCancelled = true;
		return false;
	}
	return true;
}


bool
FileProgress::Cancelled() const
{
	return fCancelled;
}


// The window may already be gone (the application closes every window
// when it quits); the messenger says so rather than a dangling pointer.
void
FileProgress::Close()
{
	BLooper* looper = NULL;
	fWindow.Target(&looper);
	if (looper != NULL && fWindow.LockTarget())
		looper->Quit();
	fWindow = BMessenger();
}


void
FileProgress::SetTestHook(bigtime_t delay,
	std::function<void(bool shown)> report)
{
	std::lock_guard<std::mutex> guard(sHookLock);
	sDelay = delay;
	sReport = report;
}


void
FileProgress::ClearTestHook()
{
	SetTestHook(kShowDelay, nullptr);
}


// Shown once only: a window the application closed is not made again.
// The owner draws once first, so what the work already changed there (a
// list emptied, a title) shows behind the progress rather than what was
// before.
void
FileProgress::Show()
{
	fMade = true;
	fOwner->UpdateIfNeeded();
	ProgressWindow* window = new (std::nothrow)
		ProgressWindow(fTitle.String(), fOwner->Frame(), fCancel);
	if (window == NULL)
		return;
	fWindow = BMessenger(window);
	window->Show();
}
