#ifndef _LOOPER_H
#define _LOOPER_H

#include <Handler.h>
#include <Message.h>
#include <MessageFilterList.h>
#include <MessageQueue.h>
#include <OS.h>

#include <atomic>
#include <vector>

class BList;
class BMessageFilter;
class BMessenger;

namespace LooperTesting {
status_t WaitForLooper(BLooper* looper, bigtime_t timeout);
}

// Messages a queue holds before further posts are refused. The live capture
// posts one message per frame: a slow handler or a long redraw has this
// much room, and a post beyond it is refused (B_WOULD_BLOCK), its message
// deleted and counted in CountDroppedMessages().
#define B_LOOPER_PORT_DEFAULT_CAPACITY 50000

// One thread, one FIFO message queue and one recursive lock. The thread
// takes the lock around each dispatch and lets it go between messages; the
// lock can be taken from any thread.
//
// PostMessage(BMessage*) takes the message: the queue deletes it after
// dispatch, and PostMessage deletes it at once when it cannot be queued
// (queue full, looper quitting); such a message is counted as dropped.
// Posting never blocks and needs no lock.
//
// Quit() is called with the looper locked; it deletes the looper, after its
// thread has ended when called from another thread, or once the current
// dispatch returns when called from inside it. Once it has begun, Lock()
// and LockWithTimeout() fail on every thread, also one already waiting for
// the lock, so none is left holding a lock of a deleted looper.
class BLooper : public BHandler {
public:
	BLooper(const char* name = NULL, int32 priority = B_NORMAL_PRIORITY,
		int32 portCapacity = B_LOOPER_PORT_DEFAULT_CAPACITY);
	~BLooper() override;

	status_t PostMessage(uint32 command);
	status_t PostMessage(BMessage* message);
	status_t PostMessage(uint32 command, BHandler* handler,
		BHandler* replyTo = NULL);
	// A NULL handler stands for the preferred handler.
	status_t PostMessage(BMessage* message, BHandler* handler,
		BHandler* replyTo = NULL);

	virtual void DispatchMessage(BMessage* message, BHandler* handler);
	void MessageReceived(BMessage* message) override;
	BMessage* CurrentMessage() const;
	// The caller owns the message it gets; the queue will not delete it.
	BMessage* DetachCurrentMessage();

	// Handler calls need the looper locked.
	void AddHandler(BHandler* handler);
	bool RemoveHandler(BHandler* handler);
	int32 CountHandlers() const;
	BHandler* HandlerAt(int32 index) const;
	int32 IndexOf(BHandler* handler) const;
	BHandler* PreferredHandler() const;
	void SetPreferredHandler(BHandler* handler);

	virtual thread_id Run();
	virtual void Quit();
	virtual bool QuitRequested();

	bool Lock();
	void Unlock();
	status_t LockWithTimeout(bigtime_t timeout);
	// True when the calling thread holds the lock.
	bool IsLocked() const;
	thread_id LockingThread() const;
	int32 CountLocks() const;
	thread_id Thread() const;
	static BLooper* LooperForThread(thread_id thread);

	virtual void AddCommonFilter(BMessageFilter* filter);
	virtual bool RemoveCommonFilter(BMessageFilter* filter);
	virtual void SetCommonFilterList(BList* filters);
	BList* CommonFilterList() const;

	int32 CountQueuedMessages() const;
	int64 CountDroppedMessages() const;
	// For a poster that could not make the message it meant to post (no
	// memory): counted with the messages the queue refused.
	void RecordDroppedMessage();

protected:
	// Takes and dispatches messages on the calling thread until the looper
	// quits. When it quit from inside a dispatch, the lock is still held.
	void MessageLoop();
	// Queues ahead of everything but earlier urgent messages, even into a
	// full queue: for the few messages that must get through a flood.
	status_t PostUrgentMessage(BMessage* message, BHandler* handler = NULL);
	// Makes the loop end: from inside a dispatch after it returns, from
	// another thread at once. Refuses further posts.
	void StopLoop();
	void SetLoopThread(thread_id thread);

private:
	friend class BHandler;
	friend class BMessenger;
	friend status_t LooperTesting::WaitForLooper(BLooper*, bigtime_t);

	struct LockState;

	static int32 LoopThread(void* data);
	static bool IsLiveTarget(const BMessenger& target);
	static BHandler* TargetOf(const BMessenger& target, BLooper** looper);
	static status_t LockTargetOf(const BMessenger& target, bigtime_t timeout);
	static status_t SendTo(const BMessenger& target, BMessage* message,
		const BMessenger& replyTo);

	status_t Enqueue(BMessage* message, BHandler* handler, bool preferred,
		const BMessenger* replyTo, bool urgent);
	void DispatchQueued(BMessage* message);
	bool RunFilters(BList* filters, BMessage* message, BHandler** target);
	bool Owns(const BHandler* handler) const;
	void ReleaseAllLocks();

	LockState* const fLockState;
	const uint32 fLooperToken;
	const int32 fPriority;
	std::atomic<thread_id> fThread;
	MessageQueue fQueue;

	BMessage* fCurrentMessage;
	std::vector<BHandler*> fHandlers;
	BHandler* fPreferred;
	MessageFilterList fCommonFilters;
};

#endif
