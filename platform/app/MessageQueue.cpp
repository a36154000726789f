/*
 * Carries messages from many posting threads to one taking thread. Next goes through Take, which
 * tries the mutex-guarded urgent list before the lock-free chain. Post raises fCount before it
 * links a message in, so the taker may see a count for something it cannot reach yet; it then
 * retries instead of sleeping. To shut down, call Close, let the taker leave, then call DropAll;
 * the destructor does the first and last of these.
 */
#include <MessageQueue.h>

#include <thread>

namespace {

inline void
CpuRelax()
{
#if defined(__x86_64__) || defined(__i386__)
	__builtin_ia32_pause();
#elif defined(__aarch64__)
	asm volatile("yield");
#endif
}

}


MessageQueue::Marker::Marker() :
	BMessage(0)
{
	MarkAsMarker(this);
}


MessageQueue::MessageQueue(int32 capacity) :
	fCapacity(capacity),
	fClosed(false),
	fTakerWaiting(false),
	fUrgentCount(0),
	fHead(&fStub),
	fTail(&fStub),
	fPostersInFlight(0),
	fCount(0),
	fDropped(0),
	fUrgentHead(NULL),
	fUrgentTail(NULL)
{
	fStub.fNext.store(NULL, std::memory_order_relaxed);
	fStub.fMessage = NULL;
}


MessageQueue::~MessageQueue()
{
	Close();
	DropAll();
}


status_t
MessageQueue::Post(BMessage* message, bool urgent)
{
	const bool marker = IsMarker(message);
	// Counted before fClosed is read, so DropAll can wait for a poster that got past the closed
	// check and is still linking.
	fPostersInFlight.fetch_add(1);
	status_t status = B_OK;
	if (fClosed.load())
		status = B_NOT_ALLOWED;
	else if (fCount.fetch_add(1) >= fCapacity && !marker && !urgent) {
		// Takes back the count just added. With capacity 2 and two messages queued, fetch_add
		// returns 2, the post is refused and the count returns from 3 to 2.
		fCount.fetch_sub(1);
		status = B_WOULD_BLOCK;
	}

	if (status == B_OK) {
		if (urgent) {
			std::lock_guard<std::mutex> lock(fLock);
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

		// After the count went up: a taker about to sleep either sees the
		// count or is seen waiting here.
		if (fTakerWaiting.load()) {
			std::lock_guard<std::mutex> lock(fLock);
			fChanged.notify_one();
		}
	} else
		Drop(message);

	// This must stay the last access to the queue: once the number reaches zero, DropAll can
	// finish and the queue may be destroyed.
	fPostersInFlight.fetch_sub(1, std::memory_order_release);
	return status;
}


BMessage*
MessageQueue::Next()
{
	while (true) {
		if (fClosed.load(std::memory_order_acquire))
			return NULL;

		BMessage* message = Take();
		if (message != NULL) {
			if (!IsMarker(message))
				return message;
			// Everything queued before it has been handled.
			static_cast<Marker*>(message)->Reached(true);
			delete message;
			continue;
		}

		// A poster that keeps up would otherwise pay a wake-up per message:
		// look again for a moment before going to sleep. The moment is kept
		// short, since a live capture of a few thousand frames a second
		// would spend it after every frame.
		int32 spins = 0;
		while (spins < kSpinsBeforeSleep
			&& fCount.load(std::memory_order_relaxed) == 0
			&& !fClosed.load(std::memory_order_relaxed)) {
			CpuRelax();
			spins++;
		}
		if (fCount.load(std::memory_order_relaxed) != 0) {
			// Counted but not linked in yet: a poster is inside Push.
			if (spins == 0)
				std::this_thread::yield();
			continue;
		}

		std::unique_lock<std::mutex> lock(fLock);
		// Set before the count is read again, while Post raises the count before reading this
		// flag, so at least one side notices the other. Post notifies under fLock, so the wake-up
		// cannot fall between the check and the wait.
		fTakerWaiting.store(true);
		while (fCount.load() == 0 && !fClosed.load())
			fChanged.wait(lock);
		fTakerWaiting.store(false, std::memory_order_relaxed);
	}
}


void
MessageQueue::Close()
{
	std::lock_guard<std::mutex> lock(fLock);
	fClosed.store(true);
	fChanged.notify_all();
}


bool
MessageQueue::IsClosed() const
{
	return fClosed.load(std::memory_order_acquire);
}


void
MessageQueue::Drop(BMessage* message)
{
	if (IsMarker(message))
		static_cast<Marker*>(message)->Reached(false);
	else
		fDropped.fetch_add(1, std::memory_order_relaxed);
	delete message;
}


void
MessageQueue::DropAll()
{
	// A half-linked message makes Pop return NULL, which would end the loop below too early.
	while (fPostersInFlight.load(std::memory_order_acquire) != 0)
		std::this_thread::yield();
	while (BMessage* message = Take())
		Drop(message);
	fCount.store(0);
}


int32
MessageQueue::CountMessages() const
{
	int32 count = fCount.load(std::memory_order_relaxed);
	return count > 0 ? count : 0;
}


int64
MessageQueue::CountDropped() const
{
	return fDropped.load(std::memory_order_relaxed);
}


void
MessageQueue::RecordDropped()
{
	fDropped.fetch_add(1, std::memory_order_relaxed);
}


void
MessageQueue::MarkAsMarker(BMessage* message)
{
	message->fFlags |= BMessage::kFlagMarker;
}


bool
MessageQueue::IsMarker(const BMessage* message)
{
	return (message->fFlags & BMessage::kFlagMarker) != 0;
}


void
MessageQueue::Push(BMessage::QueueLink* link)
{
	link->fNext.store(NULL, std::memory_order_relaxed);
	BMessage::QueueLink* previous = fTail.exchange(link,
		std::memory_order_acq_rel);
	// Until this store the chain is broken after previous: later posters may already have linked
	// behind link, but the taker cannot get past previous.
	previous->fNext.store(link, std::memory_order_release);
}


BMessage*
MessageQueue::Pop()
{
	// Only one thread takes. NULL also while a poster is between the two
	// steps of Push.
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
	// The last message cannot leave while fTail points at it, so the stub goes in behind it. With
	// A alone, A is then followed by fStub, fHead moves to the stub and A is handed out.
	Push(&fStub);
	next = head->fNext.load(std::memory_order_acquire);
	if (next != NULL) {
		fHead = next;
		return head->fMessage;
	}
	return NULL;
}


BMessage*
MessageQueue::TakeUrgent()
{
	if (fUrgentCount.load(std::memory_order_acquire) == 0)
		return NULL;
	std::lock_guard<std::mutex> lock(fLock);
	BMessage* message = fUrgentHead;
	if (message == NULL)
		return NULL;
	BMessage::QueueLink* next = message->fQueueLink.fNext.load(
		std::memory_order_relaxed);
	fUrgentHead = next != NULL ? next->fMessage : NULL;
	if (fUrgentHead == NULL)
		fUrgentTail = NULL;
	fUrgentCount.fetch_sub(1);
	return message;
}


BMessage*
MessageQueue::Take()
{
	BMessage* message = TakeUrgent();
	if (message == NULL)
		message = Pop();
	if (message != NULL)
		fCount.fetch_sub(1, std::memory_order_relaxed);
	return message;
}
