#ifndef _MESSAGE_QUEUE_H
#define _MESSAGE_QUEUE_H

#include <Message.h>

#include <atomic>
#include <condition_variable>
#include <mutex>

// A looper's queue: any number of threads post, one thread takes. Posting
// never blocks and takes no lock; urgent messages go ahead of all but
// earlier urgent ones and are not held to the capacity, for they are the
// platform's own few (a window's update and frame changes) that must get
// through a flood. A message the queue refuses (it is full or closed) is
// deleted and counted as dropped.
//
// Markers are messages for whoever waits on the queue (a test waiting for
// a looper to drain): they are never handed out, not held to the capacity
// and not counted when dropped; each is told whether the taker got to it.
class MessageQueue {
public:
	class Marker : public BMessage {
	public:
		Marker();

		// Called once, just before the marker is deleted: reached is true
		// when every message queued before it has been taken and handled,
		// false when the queue dropped it.
		virtual void Reached(bool reached) = 0;
	};

	explicit MessageQueue(int32 capacity);
	~MessageQueue();

	// B_OK, or the message is dropped: B_WOULD_BLOCK when the queue is
	// full (never for an urgent one), B_NOT_ALLOWED once it is closed. The queue's owner may be
	// deleted as soon as the message is in: Post touches the queue only,
	// and DropAll waits for posters still inside.
	status_t Post(BMessage* message, bool urgent);
	// The next message; waits for one, looking again for a moment before
	// it sleeps. NULL once the queue is closed.
	BMessage* Next();
	// Refuses further posts and wakes Next().
	void Close();
	bool IsClosed() const;

	// Deletes a message taken from the queue that will not be handled.
	void Drop(BMessage* message);
	// Once closed and no thread takes any more: drops what is left.
	void DropAll();

	int32 CountMessages() const;
	int64 CountDropped() const;
	// Counts a message that never reached the queue.
	void RecordDropped();

private:
	enum {
		kSpinsBeforeSleep = 200
	};

	static const size_t kCacheLine = 64;

	MessageQueue(const MessageQueue&) = delete;
	MessageQueue& operator=(const MessageQueue&) = delete;

	static void MarkAsMarker(BMessage* message);
	static bool IsMarker(const BMessage* message);
	void Push(BMessage::QueueLink* link);
	BMessage* Pop();
	BMessage* TakeUrgent();
	BMessage* Take();

	// Posters link messages in at fTail, the taker takes them at fHead;
	// fStub keeps the list from running empty. fLock guards only the
	// urgent list and the taker's sleep. What the posters write on every
	// post, what the taker writes, and what both only read lie on lines of
	// their own, so neither side's writes keep taking the other's lines.
	const int32 fCapacity;
	std::atomic<bool> fClosed;
	std::atomic<bool> fTakerWaiting;
	std::atomic<int32> fUrgentCount;

	alignas(kCacheLine) BMessage::QueueLink* fHead;
	BMessage::QueueLink fStub;

	alignas(kCacheLine) std::atomic<BMessage::QueueLink*> fTail;
	std::atomic<int32> fPostersInFlight;

	alignas(kCacheLine) std::atomic<int32> fCount;
	alignas(kCacheLine) std::atomic<int64> fDropped;

	alignas(kCacheLine) std::mutex fLock;
	std::condition_variable fChanged;
	BMessage* fUrgentHead;
	BMessage* fUrgentTail;
};

#endif
