#ifndef RAYDRIFT_FILE_PROGRESS_H
#define RAYDRIFT_FILE_PROGRESS_H

#include "capture/CaptureProgress.h"

#include <Messenger.h>
#include <String.h>

#include <atomic>
#include <functional>
#include <memory>

class BWindow;

// The progress of one open or save, told on the thread doing it. Once the
// work has run half a second a ProgressWindow shows how far it got, so
// short work shows nothing; the window goes when this is closed or
// destroyed. A press of its Cancel makes the next report answer false.
class FileProgress : public CaptureProgress {
public:
	// Work shorter than this shows no window at all, so small files do not
	// flash one.
	static const bigtime_t kShowDelay = 500000;

	// title: what the window says is being done; owner: the window doing
	// it, on whose thread, locked, every report comes.
	FileProgress(const char* title, BWindow* owner);
	virtual ~FileProgress();

	// The reports that follow fill the bar from `from` to `to`, fractions
	// of the whole work.
	void SetStage(float from, float to);
	virtual bool Progressed(int64 done, int64 total);
	// A report answered false because Cancel was pressed.
	bool Cancelled() const;
	void Close();

	// For tests: the delay before the window shows, and a call on the
	// working thread at every report, after the window was shown or
	// updated and before Cancel is looked at, told whether it is shown.
	static void SetTestHook(bigtime_t delay,
		std::function<void(bool shown)> report);
	static void ClearTestHook();

private:
	void Show();

	BString fTitle;
	BWindow* fOwner;
	bigtime_t fStart;
	bigtime_t fDelay;
	std::function<void(bool)> fReport;
	float fFrom;
	float fTo;
	float fPosted;
	bool fMade;
	bool fCancelled;
	BMessenger fWindow;
	std::shared_ptr<std::atomic<bool>> fCancel;
};

#endif
