#include <Looper.h>

#include <AppDefs.h>
#include <List.h>
#include <Locker.h>
#include <Message.h>
#include <MessageFilter.h>
#include <Messenger.h>

#include <algorithm>
#include <chrono>
#include <new>
#include <thread>

namespace {

// Every live looper, so messengers and LooperForThread never follow a
// pointer to a deleted one. Handler lists change only with this lock held
// as well, so messengers may check their handler under it. Never destroyed:
// looper threads may still run while the process exits.
struct Registry {
	static Registry& Get()
	{
		static Registry* registry = new Registry;
		return *registry;
	}

	std::mutex fLock;
	std::vector<BLooper*> fLoopers;
};

std::atomic<uint32> sNextLooperToken(1);

// What WaitForLooper waits on; the waiter and the queued marker message
// each hold one reference.
struct Marker {
	enum {
		kPending,
		kHandled,
		kDropped
	};

	std::mutex fLock;
	std::condition_variable fChanged;
	int fState = kPending;
	std::atomic<int32> fReferences{2};

	void Release()
	{
		if (fReferences.fetch_sub(1, std::memory_order_acq_rel) == 1)
			delete this;
	}
};


inline void
CpuRelax()
{
#if defined(__x86_64__) || defined(__i386__)
	__builtin_ia32_pause();
#elif defined(__aarch64__)
	asm volatile("yield");
#endif
}


void
SignalMarker(BMessage* message, bool handled)
{
	void* pointer;
	if (message->FindPointer("marker", &pointer) != B_OK)
		return;
	Marker* marker = static_cast<Marker*>(pointer);
	{
		std::lock_guard<std::mutex> lock(marker->fLock);
		marker->fState = handled ? Marker::kHandled : Marker::kDropped;
		marker->fChanged.notify_all();
	}
	marker->Release();
}

}


// The lock outlives the looper while threads still wait for it: a thread
// that wins it once the looper is being deleted sees fClosing and backs off.
struct BLooper::LockState {
	LockState(const char* name)
		:
		fLocker(name != NULL ? name : "looper")
	{
	}

	void Acquire()
	{
		fReferences.fetch_add(1, std::memory_order_relaxed);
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


BLooper::BLooper(const char* name, int32 priority, int32 portCapacity)
	:
	BHandler(name),
	fLockState(new LockState(name)),
	fLooperToken(sNextLooperToken.fetch_add(1, std::memory_order_relaxed)),
	fPriority(priority),
	fCapacity(portCapacity > 0 ? portCapacity : B_LOOPER_PORT_DEFAULT_CAPACITY),
	fThread(-1),
	fTail(&fStub),
	fHead(&fStub),
	fQueueCount(0),
	fPostersInFlight(0),
	fLoopWaiting(false),
	fQuitting(false),
	fDropped(0),
	fUrgentHead(NULL),
	fUrgentTail(NULL),
	fUrgentCount(0),
	fCurrentMessage(NULL),
	fPreferred(NULL)
{
	fStub.fNext.store(NULL, std::memory_order_relaxed);
	fStub.fMessage = NULL;

	std::lock_guard<std::mutex> registry(Registry::Get().fLock);
	fHandlers.push_back(this);
	SetLooper(this);
	Registry::Get().fLoopers.push_back(this);
}


BLooper::~BLooper()
{
	const thread_id self = find_thread(NULL);

	{
		Registry& live = Registry::Get();
		std::lock_guard<std::mutex> registry(live.fLock);
		live.fLoopers.erase(std::remove(live.fLoopers.begin(),
			live.fLoopers.end(), this), live.fLoopers.end());
		for (BHandler* handler : fHandlers)
			handler->SetLooper(NULL);
		fHandlers.clear();
		fPreferred = NULL;
	}

	StopLoop();
	DeleteQueue();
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
	BMessage* message = new(std::nothrow) BMessage(command);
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
	BMessage* message = new(std::nothrow) BMessage(command);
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
		Drop(message);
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
		Drop(message);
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
	const bool marker = (message->fFlags & BMessage::kFlagMarker) != 0;
	message->fFlags = (marker ? BMessage::kFlagMarker : 0)
		| BMessage::kFlagDelivered
		| (preferred ? BMessage::kFlagPreferred : 0);
	if (replyTo != NULL)
		message->fReplyTo = *replyTo;

	// The looper may quit and be deleted as soon as the message is in; its
	// destructor waits until no poster is inside here any more.
	fPostersInFlight.fetch_add(1);
	status_t status = B_OK;
	if (fQuitting.load())
		status = B_NOT_ALLOWED;
	else if (fQueueCount.fetch_add(1) >= fCapacity && !marker) {
		fQueueCount.fetch_sub(1);
		status = B_WOULD_BLOCK;
	}

	if (status == B_OK) {
		if (urgent) {
			// Behind earlier urgent messages, ahead of all others.
			std::lock_guard<std::mutex> lock(fQueueLock);
			message->fQueueLink.fNext.store(NULL, std::memory_order_relaxed);
			if (fUrgentTail != NULL) {
				fUrgentTail->fQueueLink.fNext.store(&message->fQueueLink,
					std::memory_order_relaxed);
			} else
				fUrgentHead = message;
			fUrgentTail = message;
			fUrgentCount.fetch_add(1);
		} else
			Push(&message->fQueueLink);

		// After the count went up: a loop about to sleep either sees the
		// count or is seen waiting here.
		if (fLoopWaiting.load()) {
			std::lock_guard<std::mutex> lock(fQueueLock);
			fQueueChanged.notify_one();
		}
	} else
		Drop(message);

	fPostersInFlight.fetch_sub(1, std::memory_order_release);
	return status;
}


void
BLooper::Push(BMessage::QueueLink* link)
{
	link->fNext.store(NULL, std::memory_order_relaxed);
	BMessage::QueueLink* previous
		= fTail.exchange(link, std::memory_order_acq_rel);
	previous->fNext.store(link, std::memory_order_release);
}


BMessage*
BLooper::Pop()
{
	// Only one thread takes: the loop's, or the destructor's once the loop
	// has ended. NULL also while a poster is between the two steps of Push.
	BMessage::QueueLink* head = fHead;
	BMessage::QueueLink* next = head->fNext.load(std::memory_order_acquire);
	if (head == &fStub) {
		if (next == NULL)
			return NULL;
		fHead = next;
		head = next;
		next = next->fNext.load(std::memory_order_acquire);
	}
	if (next != NULL) {
		fHead = next;
		return head->fMessage;
	}
	if (head != fTail.load(std::memory_order_acquire))
		return NULL;
	Push(&fStub);
	next = head->fNext.load(std::memory_order_acquire);
	if (next != NULL) {
		fHead = next;
		return head->fMessage;
	}
	return NULL;
}


BMessage*
BLooper::NextMessage()
{
	while (true) {
		if (fQuitting.load(std::memory_order_acquire))
			return NULL;

		if (fUrgentCount.load(std::memory_order_acquire) > 0) {
			std::lock_guard<std::mutex> lock(fQueueLock);
			BMessage* message = fUrgentHead;
			BMessage::QueueLink* next
				= message->fQueueLink.fNext.load(std::memory_order_relaxed);
			fUrgentHead = next != NULL ? next->fMessage : NULL;
			if (fUrgentHead == NULL)
				fUrgentTail = NULL;
			fUrgentCount.fetch_sub(1);
			fQueueCount.fetch_sub(1, std::memory_order_relaxed);
			return message;
		}

		BMessage* message = Pop();
		if (message != NULL) {
			fQueueCount.fetch_sub(1, std::memory_order_relaxed);
			return message;
		}

		// A poster that keeps up would otherwise pay a wake-up per message:
		// look again for a moment before going to sleep. The moment is kept
		// short, since a live capture of a few thousand frames a second
		// would spend it after every frame.
		int32 spins = 0;
		while (spins < kSpinsBeforeSleep
			&& fQueueCount.load(std::memory_order_relaxed) == 0
			&& !fQuitting.load(std::memory_order_relaxed)) {
			CpuRelax();
			spins++;
		}
		if (fQueueCount.load(std::memory_order_relaxed) != 0) {
			// Counted but not linked in yet: a poster is inside Push.
			if (spins == 0)
				std::this_thread::yield();
			continue;
		}

		std::unique_lock<std::mutex> lock(fQueueLock);
		fLoopWaiting.store(true);
		while (fQueueCount.load() == 0 && !fQuitting.load())
			fQueueChanged.wait(lock);
		fLoopWaiting.store(false, std::memory_order_relaxed);
	}
}


void
BLooper::StopLoop()
{
	std::lock_guard<std::mutex> lock(fQueueLock);
	fQuitting.store(true);
	fQueueChanged.notify_all();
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
		BMessage* message = NextMessage();
		if (message == NULL)
			return;

		if ((message->fFlags & BMessage::kFlagMarker) != 0) {
			if (fQuitting.load(std::memory_order_relaxed)) {
				Drop(message);
				return;
			}
			SignalMarker(message, true);
			delete message;
			continue;
		}

		locker.Lock();
		if (fQuitting.load(std::memory_order_relaxed)) {
			// Quit from another thread while this one waited for the lock.
			locker.Unlock();
			Drop(message);
			return;
		}
		DispatchQueued(message);
		// Only this thread can have asked to quit during the dispatch: the
		// lock stays held until the looper is gone.
		if (fQuitting.load(std::memory_order_relaxed))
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
	if (looper->IsLocked())
		delete looper;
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
			Drop(message);
			return;
		}
	}

	fCurrentMessage = message;
	if (RunFilters(fCommonFilters.List(), message, &target) && Owns(target)
		&& RunFilters(target->FilterList(), message, &target)
		&& Owns(target))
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
		BMessageFilter* filter
			= static_cast<BMessageFilter*>(filters->ItemAt(i));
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
BLooper::Drop(BMessage* message)
{
	if ((message->fFlags & BMessage::kFlagMarker) != 0)
		SignalMarker(message, false);
	else
		fDropped.fetch_add(1, std::memory_order_relaxed);
	delete message;
}


void
BLooper::DeleteQueue()
{
	// Called once no thread takes from the queue any more.
	while (fPostersInFlight.load(std::memory_order_acquire) != 0)
		std::this_thread::yield();

	BMessage* urgent;
	{
		std::lock_guard<std::mutex> lock(fQueueLock);
		urgent = fUrgentHead;
		fUrgentHead = NULL;
		fUrgentTail = NULL;
		fUrgentCount.store(0);
	}
	while (urgent != NULL) {
		BMessage::QueueLink* next
			= urgent->fQueueLink.fNext.load(std::memory_order_relaxed);
		Drop(urgent);
		urgent = next != NULL ? next->fMessage : NULL;
	}
	while (BMessage* message = Pop())
		Drop(message);
	fQueueCount.store(0);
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
	std::lock_guard<std::mutex> registry(Registry::Get().fLock);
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
	std::lock_guard<std::mutex> registry(Registry::Get().fLock);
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
	if (fThread.load(std::memory_order_acquire) >= 0
		|| fQuitting.load(std::memory_order_relaxed))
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
	if (thread < 0)
		return NULL;
	std::lock_guard<std::mutex> registry(Registry::Get().fLock);
	for (BLooper* looper : Registry::Get().fLoopers) {
		if (looper->fThread.load(std::memory_order_acquire) == thread)
			return looper;
	}
	return NULL;
}


bool
BLooper::IsLive(const BLooper* looper, uint32 token)
{
	// Called with the registry locked.
	for (BLooper* live : Registry::Get().fLoopers) {
		if (live == looper)
			return live->fLooperToken == token;
	}
	return false;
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
	int32 count = fQueueCount.load(std::memory_order_relaxed);
	return count > 0 ? count : 0;
}


int64
BLooper::CountDroppedMessages() const
{
	return fDropped.load(std::memory_order_relaxed);
}


void
BLooper::ReleaseAllLocks()
{
	const thread_id self = find_thread(NULL);
	while (fLockState->fLocker.LockingThread() == self)
		fLockState->fLocker.Unlock();
}


status_t
BLooper::WaitForQueue(bigtime_t timeout)
{
	if (find_thread(NULL) == Thread())
		return B_WOULD_BLOCK;

	Marker* marker = new(std::nothrow) Marker;
	BMessage* message = new(std::nothrow) BMessage(0);
	if (marker == NULL || message == NULL
		|| message->AddPointer("marker", marker) != B_OK) {
		delete marker;
		delete message;
		return B_NO_MEMORY;
	}
	message->fFlags |= BMessage::kFlagMarker;

	// From here on the looper may be gone; only the marker is used.
	status_t status = Enqueue(message, this, false, NULL, false);
	if (status != B_OK) {
		marker->Release();
		return status;
	}

	{
		std::unique_lock<std::mutex> lock(marker->fLock);
		auto done = [marker] { return marker->fState != Marker::kPending; };
		if (timeout == B_INFINITE_TIMEOUT)
			marker->fChanged.wait(lock, done);
		else
			marker->fChanged.wait_for(lock,
				std::chrono::microseconds(timeout > 0 ? timeout : 0), done);
		switch (marker->fState) {
			case Marker::kHandled:
				status = B_OK;
				break;
			case Marker::kDropped:
				status = B_CANCELED;
				break;
			default:
				status = B_TIMED_OUT;
				break;
		}
	}
	marker->Release();
	return status;
}


bool
BLooper::IsLiveTarget(const BMessenger& target)
{
	std::lock_guard<std::mutex> registry(Registry::Get().fLock);
	return IsLive(target.fLooper, target.fLooperToken);
}


BHandler*
BLooper::TargetOf(const BMessenger& target, BLooper** _looper)
{
	std::lock_guard<std::mutex> registry(Registry::Get().fLock);
	BLooper* looper = NULL;
	BHandler* handler = NULL;
	if (IsLive(target.fLooper, target.fLooperToken)) {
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
		std::lock_guard<std::mutex> registry(Registry::Get().fLock);
		if (!IsLive(target.fLooper, target.fLooperToken))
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
	std::lock_guard<std::mutex> registry(Registry::Get().fLock);
	if (!IsLive(target.fLooper, target.fLooperToken)) {
		delete message;
		return B_BAD_HANDLER;
	}
	BLooper* looper = target.fLooper;
	BHandler* handler = target.fHandler;
	if (handler != NULL && (!looper->Owns(handler)
			|| handler->fToken != target.fHandlerToken)) {
		delete message;
		return B_BAD_HANDLER;
	}
	return looper->Enqueue(message, handler, handler == NULL, &replyTo, false);
}
