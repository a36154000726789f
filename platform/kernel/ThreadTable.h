#ifndef _THREAD_TABLE_H
#define _THREAD_TABLE_H

#include <OS.h>

#include <atomic>
#include <list>
#include <memory>
#include <mutex>
#include <pthread.h>
#include <unordered_map>

// The kernel kit's record of every thread it knows: those made by
// spawn_thread and, lazily, any other thread that asks for its own id.
// Private to the kit; the public calls in OS.h delegate here.
//
// Records are dropped once a thread has ended and been waited for. A thread
// that ends with nobody waiting keeps its exit value until it is waited for,
// but only the most recent kMaxUnwaited of them are kept, so a program that
// never waits does not grow without bound. A thread that says nobody will
// wait for it (ReleaseCurrent) is dropped as it ends, unless a waiter is
// already there: a looper that quit itself, for one.
//
// Suspending a running thread sends it a real-time signal whose handler
// sleeps in sigsuspend() until resume_thread clears the request; a thread
// inside this table's critical sections stops as soon as it leaves them.
// suspend_thread returns once the thread has stopped. ThreadSanitizer holds
// signals back until the thread enters a call it intercepts (snooze, I/O,
// malloc, pthread calls); in such builds a thread spinning in pure
// computation is not stopped, and suspend_thread waits until it makes one;
// the same holds for a thread asleep in the kits' own futex waits, which
// stops once woken. As on any system, a thread stopped while it holds a lock
// of libc (malloc's, say) blocks whoever needs that lock until resumed.
class ThreadTable {
public:
	static ThreadTable& Default();

	thread_id Spawn(thread_func function, const char* name, int32 priority,
		void* data);
	status_t Resume(thread_id id);
	status_t Suspend(thread_id id);
	status_t Wait(thread_id id, status_t* exitValue);
	thread_id Find(const char* name);
	status_t Rename(thread_id id, const char* name);
	static thread_id Current();
	// Threads waiting in Wait for the thread now; for the testing library,
	// so a test learns that a waiter got there rather than pausing.
	int32 CountWaiters(thread_id id);
	// Nobody will wait for the calling thread: its record goes when it ends.
	void ReleaseCurrent();

	static const size_t kMaxUnwaited = 4096;

	enum {
		STATE_NEW,
		STATE_RUNNING,
		STATE_ENDED
	};

	// Values of Record::fGate, the word a spawned thread waits on before it
	// runs its function.
	enum {
		GATE_CLOSED,
		GATE_OPEN,
		GATE_CANCELED
	};

	// Values of Record::fSuspension, shared with the signal handler.
	enum {
		SUSPENSION_NONE,
		SUSPENSION_REQUESTED,
		SUSPENSION_STOPPED
	};

	// One thread's record, shared by the table, the thread itself and its
	// waiters.
	struct Record {
		thread_id fId;
		thread_func fFunction;
		void* fData;
		int32 fPriority;
		char fName[B_OS_NAME_LENGTH];
		char fSystemName[16];
		pthread_t fThread;
		bool fAdopted;

		// Guarded by the table's mutex.
		int32 fState;
		int32 fWaiters;
		status_t fExitValue;
		bool fUnwaited;
		bool fReleased;
		std::list<thread_id>::iterator fUnwaitedPosition;

		std::atomic<int32> fGate;
		std::atomic<int32> fEnded;
		std::atomic<int32> fSuspension;
	};

	typedef std::shared_ptr<Record> RecordRef;

private:
	// Holds the table's mutex; the holder cannot be stopped by
	// suspend_thread until it lets go, so nobody waits on a stopped holder.
	class Guard {
	public:
		Guard(ThreadTable& table);
		~Guard();

		void Unlock();
		void Lock();

	private:
		ThreadTable& fTable;
		bool fLocked;
	};

	ThreadTable();
	ThreadTable(const ThreadTable&) = delete;
	ThreadTable& operator=(const ThreadTable&) = delete;

	RecordRef Lookup(thread_id id) const;
	RecordRef Adopt();
	void Exit(const RecordRef& record, status_t exitValue);
	void Forget(const RecordRef& record);
	void SetName(Record& record, const char* name);

	static void InstallSignalHandlers();
	static void SuspendHandler(int signal);
	static void ResumeHandler(int signal);
	static void StopHere(Record& record);
	static void* ThreadEntry(void* data);
	static void AdoptedThreadEnded(void* data);

	std::mutex fLock;
	std::unordered_map<thread_id, RecordRef> fRecords;
	std::list<thread_id> fUnwaited;
	thread_id fNextId;
};

#endif
