/*
 * Plays scripted devices back to whoever opens them and counts what they are asked. Open looks a
 * device up by name and hands out a Handle with its own copy of the script; Read walks that copy
 * step by step, Control answers from its fixed values, and Close ends reads that wait at the
 * script's end. Handles report into the driver's atomic counters through a plain pointer. Each
 * handle's lock guards its position and closed flag, while a separate driver lock serves tests
 * that wait for blocked reads.
 */
#include <ScriptedDriver.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <cstring>
#include <new>

class ScriptedDriver::Handle : public DeviceHandle {
public:
	Handle(ScriptedDriver* driver, const DeviceScript& script) :
		fDriver(driver),
		fScript(script),
		fNext(0),
		fClosed(false)
	{
	}

	~Handle() override
	{
		fDriver->fFrees++;
	}

	ssize_t Read(void* buffer, size_t size) override;
	status_t Control(uint32 op, void* data) override;
	status_t Close() override;

private:
	ScriptedDriver* const fDriver;
	// A copy, since AddDevice may move the driver's entries while this handle is open.
	const DeviceScript fScript;
	std::mutex fLock;
	std::condition_variable fClosedCondition;
	size_t fNext;
	bool fClosed;
};


ssize_t
ScriptedDriver::Handle::Read(void* buffer, size_t size)
{
	// Counted before the closed check, so reads that fail are included.
	fDriver->fReads++;

	std::unique_lock<std::mutex> lock(fLock);
	if (fClosed)
		return B_FILE_ERROR;

	const std::vector<DeviceScript::Step>& steps = fScript.Steps();
	// With two steps and END_REPEAT, the third read finds fNext at 2, sets it back to 0 and plays
	// the first step again. An empty script has no step to return to, hence the 0.
	if (fNext >= steps.size()) {
		switch (fScript.EndMode()) {
			case DeviceScript::END_REPEAT:
				if (steps.empty())
					return 0;
				fNext = 0;
				break;
			case DeviceScript::END_FAIL:
				return fScript.EndError();
			case DeviceScript::END_BLOCK:
				// Counted under the handle's lock, which the wait gives up:
				// a Close seen after the count finds the reader waiting.
				fDriver->ReaderBlocked(1);
				fClosedCondition.wait(lock, [this] { return fClosed; });
				fDriver->ReaderBlocked(-1);
				return B_FILE_ERROR;
		}
	}

	// The position moves on even when the step is an error, so the next read gets the following
	// step.
	const DeviceScript::Step& step = steps[fNext++];
	if (step.fError != B_OK)
		return step.fError;

	// A frame longer than the caller's buffer is cut, as a driver would.
	size_t count = std::min(size, step.fBytes.size());
	// A step of 100 bytes read with a size of 60 returns 60; the other 40 are not delivered later.
	// Empty results return 0 and do not count as frames.
	if (count > 0) {
		memcpy(buffer, step.fBytes.data(), count);
		fDriver->fFrames++;
	}
	return static_cast<ssize_t>(count);
}


status_t
ScriptedDriver::Handle::Control(uint32 op, void* data)
{
	fDriver->fControls++;
	if (op == B_DROPPED_FRAMES_REQUEST) {
		if (fScript.DroppedError() != B_OK)
			return fScript.DroppedError();
		if (data == nullptr)
			return B_BAD_ADDRESS;
		uint64 dropped = fScript.DroppedAnswer();
		memcpy(data, &dropped, sizeof(dropped));
		return B_OK;
	}
	if (op != kReadyRequest)
		return B_DEV_INVALID_IOCTL;
	if (fScript.ReadyError() != B_OK)
		return fScript.ReadyError();
	if (data == nullptr)
		return B_BAD_ADDRESS;

	int32 answer = fScript.ReadyAnswer();
	memcpy(data, &answer, sizeof(answer));
	return B_OK;
}


status_t
ScriptedDriver::Handle::Close()
{
	fDriver->fCloses++;
	{
		// Set under the lock, so a reader cannot miss the notification between testing the flag
		// and starting to wait.
		std::lock_guard<std::mutex> guard(fLock);
		fClosed = true;
	}
	fClosedCondition.notify_all();
	return B_OK;
}


ScriptedDriver::ScriptedDriver(const char* name) :
	fName(name != nullptr ? name : ""),
	fOpens(0),
	fControls(0),
	fCloses(0),
	fFrees(0),
	fReads(0),
	fFrames(0),
	fBlockedReads(0)
{
}


ScriptedDriver::~ScriptedDriver()
{
}


ScriptedDriver&
ScriptedDriver::AddDevice(const char* name, const DeviceScript& script)
{
	std::lock_guard<std::mutex> guard(fLock);
	fDevices.emplace_back(name != nullptr ? name : "", script);
	return *this;
}


const char*
ScriptedDriver::Name() const
{
	return fName.c_str();
}


std::vector<std::string>
ScriptedDriver::PublishDevices()
{
	std::lock_guard<std::mutex> guard(fLock);
	std::vector<std::string> names;
	for (const auto& device : fDevices)
		names.push_back(device.first);
	return names;
}


status_t
ScriptedDriver::Open(const char* device, std::unique_ptr<DeviceHandle>* handle)
{
	if (device == nullptr || handle == nullptr)
		return B_BAD_VALUE;

	std::lock_guard<std::mutex> guard(fLock);
	// When two devices share a name, the one added first is opened.
	auto found = std::find_if(fDevices.begin(), fDevices.end(),
		[device](const auto& entry) { return entry.first == device; });
	if (found == fDevices.end())
		return B_ENTRY_NOT_FOUND;
	if (found->second.OpenError() != B_OK)
		return found->second.OpenError();

	handle->reset(new (std::nothrow) Handle(this, found->second));
	if (!*handle)
		return B_NO_MEMORY;
	fOpens++;
	return B_OK;
}


int32
ScriptedDriver::CountOpens() const
{
	return fOpens;
}


int32
ScriptedDriver::CountControls() const
{
	return fControls;
}


int32
ScriptedDriver::CountCloses() const
{
	return fCloses;
}


int32
ScriptedDriver::CountFrees() const
{
	return fFrees;
}


int64
ScriptedDriver::CountReads() const
{
	return fReads;
}


int64
ScriptedDriver::CountFramesDelivered() const
{
	return fFrames;
}


int32
ScriptedDriver::CountBlockedReads() const
{
	return fBlockedReads;
}


bool
ScriptedDriver::WaitForBlockedReads(int32 count, bigtime_t timeout) const
{
	std::unique_lock<std::mutex> lock(fBlockedLock);
	// A negative timeout becomes 0, which tests the count once without waiting.
	return fBlockedChanged.wait_for(lock,
		std::chrono::microseconds(std::max(timeout, bigtime_t(0))),
		[&] { return fBlockedReads >= count; });
}


// Read calls this with its handle's lock held, so fBlockedLock is always the inner of the two.
void
ScriptedDriver::ReaderBlocked(int32 change)
{
	std::lock_guard<std::mutex> lock(fBlockedLock);
	fBlockedReads += change;
	fBlockedChanged.notify_all();
}
