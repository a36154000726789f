#include <Looper.h>

#include <AppDefs.h>
#include <List.h>
#include <Locker.h>
#include <LooperRegistry.h>
#include <Message.h>
#include <MessageFilter.h>
#include <Messenger.h>
#include <ThreadTable.h>

#include <algorithm>
#include <new>

namespace {

std::atomic<uint32> sNextLooperToken(1);

}


// The lock outlives the looper while threads still wait for it: a thread
// that wins it once the looper is being deleted sees fClosing and backs off.
struct BLooper::LockState {
	LockState(const char* name) :
		fLocker(name != NULL ? name : "looper")
	{
	}

	// Release: the caller read the looper's fLockState before, and the
	// looper's destructor, whose Release reads this count, must see that
	// read done before it frees the looper.
	void Acquire()
	{
		fReferences.fetch_add(1, std::memory_order_release);
	}

	void Release()
	{
		if (fReferences.fetch_sub(1, std::memory_order_acq_rel) == 1)
			delete this;
	}

	// Taken by any thread but the one deleting the looper: fails once the
	// looper is on its way out.
	status_t LockFromOutside(bigtime_t timeout)
	{
		Acquire();
		status_t status;
		if (timeout == B_INFINITE_TIMEOUT)
			status = fLocker.Lock() ? B_OK : B_ERROR;
		else
			status = fLocker.LockWithTimeout(timeout);
		if (status == B_OK && fClosing.load(std::memory_order_acquire)) {
			fLocker.Unlock();
			status = B_BAD_VALUE;
		}
		Release();
		return status;
	}

	BLocker fLocker;
	std::atomic<int32> fReferences{1};
	std::atomic<bool> fClosing{false};
};


BLooper::BLooper(const char* name, int32 priority, int32 portCapacity) :
	BHandler(name),
	fLockState(new LockState(name)),
	fLooperToken(sNextLooperToken.fetch_add(1, std::memory_order_relaxed)),
	fPriority(priority),
	fThread(-1),
	fQueue(portCapacity > 0 ? portCapacity : B_LOOPER_PORT_DEFAULT_CAPACITY),
	fCurrentMessage(NULL),
	fPreferred(NULL)
{
	LooperRegistry& registry = LooperRegistry::Default();
	std::lock_guard<std::mutex> lock(registry.Lock());
	fHandlers.push_back(this);
	SetLooper(this);
	registry.Add(this, fLooperToken);
}


BLooper::~BLooper()
{
	const thread_id self = find_thread(NULL);

	{
		LooperRegistry& registry = LooperRegistry::Default();
		std::lock_guard<std::mutex> lock(registry.Lock());
		registry.Remove(this);
		for (BHandler* handler : fHandlers)
			handler->SetLooper(NULL);
		fHandlers.clear();
		fPreferred = NULL;
	}

	// Posters still inside the queue are waited for: a looper may be
	// deleted as soon as their message is in.
	fQueue.Close();
	fQueue.DropAll();
	fCommonFilters.Set(NULL, NULL);

	if (fLockState->fLocker.LockingThread() != self)
		fLockState->fLocker.Lock();
	fLockState->fClosing.store(true, std::memory_order_release);
	ReleaseAllLocks();
	fLockState->Release();
}


status_t
BLooper::PostMessage(uint32 command)
{
	BMessage* message = new (std::nothrow) BMessage(command);
	if (message == NULL)
		return B_NO_MEMORY;
	return Enqueue(message, this, false, NULL, false);
}


status_t
BLooper::PostMessage(BMessage* message)
{
	if (message == NULL)
		return B_BAD_VALUE;
	return Enqueue(message, this, false, NULL, false);
}


status_t
BLooper::PostMessage(uint32 command, BHandler* handler, BHandler* replyTo)
{
	BMessage* message = new (std::nothrow) BMessage(command);
	if (message == NULL)
		return B_NO_MEMORY;
	return PostMessage(message, handler, replyTo);
}


status_t
BLooper::PostMessage(BMessage* message, BHandler* handler, BHandler* replyTo)
{
	if (message == NULL)
		return B_BAD_VALUE;
	if (handler != NULL && handler->Looper() != this) {
		fQueue.Drop(message);
		return B_MISMATCHED_VALUES;
	}
	if (replyTo == NULL)
		return Enqueue(message, handler, handler == NULL, NULL, false);
	BMessenger reply(replyTo);
	return Enqueue(message, handler, handler == NULL, &reply, false);
}


status_t
BLooper::PostUrgentMessage(BMessage* message, BHandler* handler)
{
	if (message == NULL)
		return B_BAD_VALUE;
	if (handler != NULL && handler->Looper() != this) {
		fQueue.Drop(message);
		return B_MISMATCHED_VALUES;
	}
	return Enqueue(message, handler != NULL ? handler : this, false, NULL,
		true);
}


status_t
BLooper::Enqueue(BMessage* message, BHandler* handler, bool preferred,
	const BMessenger* replyTo, bool urgent)
{
	message->fTarget = handler;
	message->fTargetToken = handler != NULL ? handler->fToken : 0;
	message->fFlags = (message->fFlags & BMessage::kFlagMarker)
		| BMessage::kFlagDelivered | (preferred ? BMessage::kFlagPreferred : 0);
	if (replyTo != NULL)
		message->fReplyTo = *replyTo;
	// The looper may be gone once this returns.
	return fQueue.Post(message, urgent);
}


void
BLooper::StopLoop()
{
	fQueue.Close();
}


void
BLooper::SetLoopThread(thread_id thread)
{
	fThread.store(thread, std::memory_order_release);
}


void
BLooper::MessageLoop()
{
	BLocker& locker = fLockState->fLocker;
	while (true) {
		BMessage* message = fQueue.Next();
		if (message == NULL)
			return;

		locker.Lock();
		if (fQueue.IsClosed()) {
			// Quit from another thread while this one waited for the lock.
			locker.Unlock();
			fQueue.Drop(message);
			return;
		}
		DispatchQueued(message);
		// Only this thread can have asked to quit during the dispatch: the
		// lock stays held until the looper is gone.
		if (fQueue.IsClosed())
			return;
		locker.Unlock();
	}
}


int32
BLooper::LoopThread(void* data)
{
	BLooper* looper = static_cast<BLooper*>(data);
	looper->MessageLoop();
	// Still locked: it quit from inside a dispatch, and nobody else will
	// delete it. Otherwise the thread that called Quit() does.
	if (looper->IsLocked()) {
		delete looper;
		// Nobody holds the looper to wait on its thread: a window that
		// closed itself must not leave a record behind for every run.
		ThreadTable::Default().ReleaseCurrent();
	}
	return 0;
}


void
BLooper::DispatchQueued(BMessage* message)
{
	BHandler* target;
	if ((message->fFlags & BMessage::kFlagPreferred) != 0)
		target = fPreferred != NULL ? fPreferred : this;
	else {
		target = message->fTarget;
		if (!Owns(target) || target->fToken != message->fTargetToken) {
			// Its handler left the looper after the message was posted.
			fQueue.Drop(message);
			return;
		}
	}

	fCurrentMessage = message;
	if (RunFilters(fCommonFilters.List(), message, &target) && Owns(target)
		&& RunFilters(target->FilterList(), message, &target) && Owns(target))
		DispatchMessage(message, target);
	delete fCurrentMessage;
	fCurrentMessage = NULL;
}


bool
BLooper::RunFilters(BList* filters, BMessage* message, BHandler** target)
{
	if (filters == NULL)
		return true;
	for (int32 i = 0; i < filters->CountItems(); i++) {
		BMessageFilter* filter = static_cast<BMessageFilter*>(
			filters->ItemAt(i));
		if (!filter->Applies(message))
			continue;
		if (filter->Filter(message, target) == B_SKIP_MESSAGE)
			return false;
		if (*target == NULL)
			return false;
	}
	return true;
}


bool
BLooper::Owns(const BHandler* handler) const
{
	if (handler == this)
		return true;
	if (handler == NULL)
		return false;
	return std::find(fHandlers.begin(), fHandlers.end(), handler)
		!= fHandlers.end();
}


void
BLooper::DispatchMessage(BMessage* message, BHandler* handler)
{
	if (handler == this && message->what == B_QUIT_REQUESTED) {
		if (QuitRequested())
			Quit();
		return;
	}
	handler->MessageReceived(message);
}


void
BLooper::MessageReceived(BMessage* message)
{
	BHandler::MessageReceived(message);
}


BMessage*
BLooper::CurrentMessage() const
{
	return fCurrentMessage;
}


BMessage*
BLooper::DetachCurrentMessage()
{
	BMessage* message = fCurrentMessage;
	fCurrentMessage = NULL;
	return message;
}


void
BLooper::AddHandler(BHandler* handler)
{
	if (handler == NULL || handler->Looper() != NULL)
		return;
	std::lock_guard<std::mutex> lock(LooperRegistry::Default().Lock());
	fHandlers.push_back(handler);
	handler->SetLooper(this);
	if (handler->NextHandler() == NULL)
		handler->SetNextHandler(this);
}


bool
BLooper::RemoveHandler(BHandler* handler)
{
	if (handler == NULL || handler == this)
		return false;
	std::lock_guard<std::mutex> lock(LooperRegistry::Default().Lock());
	auto found = std::find(fHandlers.begin(), fHandlers.end(), handler);
	if (found == fHandlers.end())
		return false;
	fHandlers.erase(found);
	handler->SetLooper(NULL);
	if (handler->NextHandler() == this)
		handler->SetNextHandler(NULL);
	if (fPreferred == handler)
		fPreferred = NULL;
	return true;
}


int32
BLooper::CountHandlers() const
{
	return int32(fHandlers.size());
}


BHandler*
BLooper::HandlerAt(int32 index) const
{
	if (index < 0 || index >= int32(fHandlers.size()))
		return NULL;
	return fHandlers[index];
}


int32
BLooper::IndexOf(BHandler* handler) const
{
	auto found = std::find(fHandlers.begin(), fHandlers.end(), handler);
	if (found == fHandlers.end())
		return -1;
	return int32(found - fHandlers.begin());
}


BHandler*
BLooper::PreferredHandler() const
{
	return fPreferred;
}


void
BLooper::SetPreferredHandler(BHandler* handler)
{
	if (handler != NULL && !Owns(handler))
		return;
	fPreferred = handler;
}


thread_id
BLooper::Run()
{
	if (fThread.load(std::memory_order_acquire) >= 0 || fQueue.IsClosed())
		return B_NOT_ALLOWED;

	thread_id thread = spawn_thread(LoopThread,
		Name() != NULL ? Name() : "looper", fPriority, this);
	if (thread < 0)
		return thread;
	fThread.store(thread, std::memory_order_release);

	// The looper may quit and be deleted as soon as its thread runs.
	status_t status = resume_thread(thread);
	if (status != B_OK) {
		status_t exitValue;
		wait_for_thread(thread, &exitValue);
		fThread.store(-1, std::memory_order_release);
		return status;
	}
	return thread;
}


void
BLooper::Quit()
{
	const thread_id self = find_thread(NULL);
	const thread_id thread = fThread.load(std::memory_order_acquire);
	if (thread >= 0 && thread == self) {
		// The loop deletes the looper once the current dispatch returns.
		fLockState->fClosing.store(true, std::memory_order_release);
		StopLoop();
		return;
	}

	if (!IsLocked() && !Lock())
		return;
	fLockState->fClosing.store(true, std::memory_order_release);
	if (thread < 0) {
		delete this;
		return;
	}

	StopLoop();
	// The loop may be waiting for the lock to finish a dispatch; nobody
	// else can take it now.
	ReleaseAllLocks();
	status_t exitValue;
	wait_for_thread(thread, &exitValue);
	fLockState->fLocker.Lock();
	delete this;
}


bool
BLooper::QuitRequested()
{
	return true;
}


bool
BLooper::Lock()
{
	return LockWithTimeout(B_INFINITE_TIMEOUT) == B_OK;
}


void
BLooper::Unlock()
{
	fLockState->fLocker.Unlock();
}


status_t
BLooper::LockWithTimeout(bigtime_t timeout)
{
	// Only the lock state is touched once the wait begins: the looper may be
	// deleted meanwhile.
	return fLockState->LockFromOutside(timeout);
}


bool
BLooper::IsLocked() const
{
	return fLockState->fLocker.LockingThread() == find_thread(NULL);
}


thread_id
BLooper::LockingThread() const
{
	return fLockState->fLocker.LockingThread();
}


int32
BLooper::CountLocks() const
{
	return fLockState->fLocker.CountLocks();
}


thread_id
BLooper::Thread() const
{
	return fThread.load(std::memory_order_acquire);
}


BLooper*
BLooper::LooperForThread(thread_id thread)
{
	LooperRegistry& registry = LooperRegistry::Default();
	std::lock_guard<std::mutex> lock(registry.Lock());
	return registry.LooperForThread(thread);
}


void
BLooper::AddCommonFilter(BMessageFilter* filter)
{
	fCommonFilters.Add(filter, this);
}


bool
BLooper::RemoveCommonFilter(BMessageFilter* filter)
{
	return fCommonFilters.Remove(filter);
}


void
BLooper::SetCommonFilterList(BList* filters)
{
	fCommonFilters.Set(filters, this);
}


BList*
BLooper::CommonFilterList() const
{
	return fCommonFilters.List();
}


int32
BLooper::CountQueuedMessages() const
{
	return fQueue.CountMessages();
}


int64
BLooper::CountDroppedMessages() const
{
	return fQueue.CountDropped();
}


void
BLooper::RecordDroppedMessage()
{
	fQueue.RecordDropped();
}


void
BLooper::ReleaseAllLocks()
{
	const thread_id self = find_thread(NULL);
	while (fLockState->fLocker.LockingThread() == self)
		fLockState->fLocker.Unlock();
}


bool
BLooper::IsLiveTarget(const BMessenger& target)
{
	LooperRegistry& registry = LooperRegistry::Default();
	std::lock_guard<std::mutex> lock(registry.Lock());
	return registry.IsLive(target.fLooper, target.fLooperToken);
}


BHandler*
BLooper::TargetOf(const BMessenger& target, BLooper** _looper)
{
	LooperRegistry& registry = LooperRegistry::Default();
	std::lock_guard<std::mutex> lock(registry.Lock());
	BLooper* looper = NULL;
	BHandler* handler = NULL;
	if (registry.IsLive(target.fLooper, target.fLooperToken)) {
		if (target.fHandler == NULL)
			looper = target.fLooper;
		else if (target.fLooper->Owns(target.fHandler)
			&& target.fHandler->fToken == target.fHandlerToken) {
			looper = target.fLooper;
			handler = target.fHandler;
		}
	}
	if (_looper != NULL)
		*_looper = looper;
	return handler;
}


status_t
BLooper::LockTargetOf(const BMessenger& target, bigtime_t timeout)
{
	LockState* state;
	{
		LooperRegistry& registry = LooperRegistry::Default();
		std::lock_guard<std::mutex> lock(registry.Lock());
		if (!registry.IsLive(target.fLooper, target.fLooperToken))
			return B_BAD_VALUE;
		state = target.fLooper->fLockState;
		state->Acquire();
	}

	// A looper is deleted only with its lock held, and marks the lock
	// closing first: holding an open lock means the looper is still there.
	status_t status = state->LockFromOutside(timeout);
	state->Release();
	return status;
}


status_t
BLooper::SendTo(const BMessenger& target, BMessage* message,
	const BMessenger& replyTo)
{
	// Posting under the registry lock keeps the looper from being deleted
	// halfway: its destructor leaves the registry first.
	LooperRegistry& registry = LooperRegistry::Default();
	std::lock_guard<std::mutex> lock(registry.Lock());
	if (!registry.IsLive(target.fLooper, target.fLooperToken)) {
		delete message;
		return B_BAD_HANDLER;
	}
	BLooper* looper = target.fLooper;
	BHandler* handler = target.fHandler;
	if (handler != NULL
		&& (!looper->Owns(handler)
			|| handler->fToken != target.fHandlerToken)) {
		delete message;
		return B_BAD_HANDLER;
	}
	return looper->Enqueue(message, handler, handler == NULL, &replyTo, false);
}
