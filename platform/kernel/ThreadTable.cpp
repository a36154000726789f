/*
 * Starts, names, suspends, resumes and awaits threads through Record objects shared by the table,
 * the thread and its waiters. Spawn makes a detached pthread that parks in ThreadEntry until
 * Resume opens its gate or Wait cancels it; a thread made elsewhere is adopted on its first
 * Current call. When a thread's function returns or an adopted thread ends, Exit publishes the
 * result, and Forget drops the record once it is no longer needed. The mutex guards states and
 * containers, while gate, end and suspension are futex words that sleepers watch without it.
 */
#include <ThreadTable.h>

#include <Futex.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <csignal>
#include <cstring>

namespace {

// Each thread's own record. Initial-exec: read from the signal handler,
// which must not allocate, and from every BLocker::Lock.
thread_local ThreadTable::Record* sCurrent
	__attribute__((tls_model("initial-exec")));
// Meaningful only while sCurrent is set: Current() tests the pointer first, and both places that
// set the pointer store the id before it.
thread_local thread_id sCurrentId __attribute__((tls_model("initial-exec")));

// A thread holding the table's mutex defers a stop until it lets go.
thread_local int32 sCriticalDepth __attribute__((tls_model("initial-exec")));
thread_local volatile sig_atomic_t sStopPending
	__attribute__((tls_model("initial-exec")));

// Set in the constructor before the handlers are installed.
int sSuspendSignal;
int sResumeSignal;
pthread_key_t sAdoptedKey;


// Copies at most capacity - 1 bytes, never ending inside a UTF-8 sequence.
void
CopyName(char* destination, size_t capacity, const char* name)
{
	size_t length = strnlen(name, capacity);
	// Reaching capacity means there is no room for the terminator. With capacity 16, 14 ASCII
	// bytes and a two-byte character, length drops to 15, finds a continuation byte there, and
	// ends at 14, leaving the character out whole.
	if (length >= capacity) {
		length = capacity - 1;
		while (length > 0
			&& (static_cast<unsigned char>(name[length]) & 0xc0) == 0x80)
			length--;
	}
	memcpy(destination, name, length);
	destination[length] = '\0';
}

} // namespace


ThreadTable::Guard::Guard(ThreadTable& table) :
	fTable(table),
	fLocked(false)
{
	Lock();
}


ThreadTable::Guard::~Guard()
{
	if (fLocked)
		Unlock();
}


void
ThreadTable::Guard::Lock()
{
	// Raised before the mutex is taken: a suspend signal landing between the two would otherwise
	// stop a thread that holds the table. The fence keeps the compiler from swapping them.
	sCriticalDepth++;
	std::atomic_signal_fence(std::memory_order_seq_cst);
	fTable.fLock.lock();
	fLocked = true;
}


void
ThreadTable::Guard::Unlock()
{
	fTable.fLock.unlock();
	fLocked = false;
	std::atomic_signal_fence(std::memory_order_seq_cst);
	// The depth falls only after the mutex is free. A stop noted meanwhile is raised again, now at
	// depth zero, so SuspendHandler acts on it; if a resume has cleared the request by then,
	// StopHere returns at once.
	if (--sCriticalDepth == 0 && sStopPending) {
		sStopPending = 0;
		pthread_kill(pthread_self(), sSuspendSignal);
	}
}


ThreadTable&
ThreadTable::Default()
{
	// Never destroyed: threads may still end while the process exits.
	static ThreadTable* table = new ThreadTable;
	return *table;
}


ThreadTable::ThreadTable() :
	fNextId(1)
{
	sSuspendSignal = SIGRTMIN + 6;
	sResumeSignal = SIGRTMIN + 7;
	pthread_key_create(&sAdoptedKey, AdoptedThreadEnded);
	InstallSignalHandlers();
}


thread_id
ThreadTable::Spawn(thread_func function, const char* name, int32 priority,
	void* data)
{
	if (function == nullptr || priority < B_LOWEST_ACTIVE_PRIORITY
		|| priority > B_REAL_TIME_PRIORITY)
		return B_BAD_VALUE;

	RecordRef record = std::make_shared<Record>();
	record->fFunction = function;
	record->fData = data;
	record->fPriority = priority;
	CopyName(record->fName, sizeof(record->fName), name != nullptr ? name : "");
	// The OS keeps 15 bytes, fixed at the start; renaming changes ours only.
	CopyName(record->fSystemName, sizeof(record->fSystemName), record->fName);
	record->fAdopted = false;
	record->fState = STATE_NEW;
	record->fWaiters = 0;
	record->fExitValue = 0;
	record->fUnwaited = false;
	record->fReleased = false;
	record->fGate.store(GATE_CLOSED, std::memory_order_relaxed);
	record->fEnded.store(0, std::memory_order_relaxed);
	record->fSuspension.store(SUSPENSION_NONE, std::memory_order_relaxed);

	{
		Guard guard(*this);
		if (fNextId <= 0)
			return B_NO_MORE_THREADS;
		record->fId = fNextId++;
	}

	// The new thread waits at its gate and nobody knows its id until it is
	// published below, so it can be created outside the lock.
	pthread_attr_t attributes;
	if (pthread_attr_init(&attributes) != 0)
		return B_NO_MORE_THREADS;
	pthread_attr_setdetachstate(&attributes, PTHREAD_CREATE_DETACHED);
	// The new thread's own reference, which ThreadEntry moves out and frees. If creation fails no
	// thread will do that, so it is deleted here.
	RecordRef* handOver = new RecordRef(record);
	pthread_t thread;
	int error = pthread_create(&thread, &attributes, ThreadEntry, handOver);
	pthread_attr_destroy(&attributes);
	if (error != 0) {
		delete handOver;
		return error == ENOMEM ? B_NO_MEMORY : B_NO_MORE_THREADS;
	}

	Guard guard(*this);
	// Stored before the record can be found by id, because Resume and Suspend pass it to
	// pthread_kill.
	record->fThread = thread;
	fRecords.emplace(record->fId, record);
	return record->fId;
}


status_t
ThreadTable::Resume(thread_id id)
{
	Guard guard(*this);
	RecordRef record = Lookup(id);
	if (!record || record->fState == STATE_ENDED)
		return B_BAD_THREAD_ID;

	// State and gate change under one lock, so a concurrent Wait finds either a new thread to
	// cancel or a running one to wait for.
	if (record->fState == STATE_NEW) {
		record->fState = STATE_RUNNING;
		record->fGate.store(GATE_OPEN, std::memory_order_release);
		futex_wake(&record->fGate, 1);
		return B_OK;
	}

	if (record->fSuspension.load(std::memory_order_relaxed) == SUSPENSION_NONE)
		return B_BAD_THREAD_STATE;

	// Clears a request as well as a completed stop. The futex wake frees Suspend callers still
	// waiting for the stop, and the signal gets the thread itself out of sigsuspend().
	record->fSuspension.store(SUSPENSION_NONE, std::memory_order_release);
	futex_wake(&record->fSuspension, INT_MAX);
	pthread_kill(record->fThread, sResumeSignal);
	return B_OK;
}


status_t
ThreadTable::Suspend(thread_id id)
{
	Guard guard(*this);
	RecordRef record = Lookup(id);
	if (!record || record->fState == STATE_ENDED)
		return B_BAD_THREAD_ID;

	// An unstarted thread is already as good as suspended; resume starts it.
	if (record->fState == STATE_NEW)
		return B_OK;

	// Suspensions do not nest: after two Suspend calls, one Resume lets the thread run.
	int32 expected = SUSPENSION_NONE;
	if (!record->fSuspension.compare_exchange_strong(expected,
			SUSPENSION_REQUESTED, std::memory_order_acq_rel))
		return B_OK;

	// Sent under the lock: a running thread's pthread exists until it has
	// marked itself ended, which needs the lock.
	pthread_kill(record->fThread, sSuspendSignal);
	bool self = record.get() == sCurrent;
	guard.Unlock();

	// Ourselves: we stop as the guard lets go, and get here once resumed.
	if (self)
		return B_OK;

	// Resume and the target's Exit also change this word, so the wait ends even if the thread
	// never came to a stop.
	while (record->fSuspension.load(std::memory_order_acquire)
		== SUSPENSION_REQUESTED)
		futex_wait(&record->fSuspension, SUSPENSION_REQUESTED);
	return B_OK;
}


status_t
ThreadTable::Wait(thread_id id, status_t* exitValue)
{
	Guard guard(*this);
	RecordRef record = Lookup(id);
	// Waiting for oneself could never end, so it is refused.
	if (!record || record.get() == sCurrent)
		return B_BAD_THREAD_ID;

	switch (record->fState) {
		case STATE_NEW:
			// Ends it without running its function.
			record->fState = STATE_ENDED;
			// ThreadEntry leaves a canceled gate without calling Exit, so the end is recorded
			// here.
			record->fExitValue = 0;
			record->fGate.store(GATE_CANCELED, std::memory_order_release);
			futex_wake(&record->fGate, 1);
			break;

		case STATE_RUNNING:
			// Counted before the lock is dropped, so that Exit neither forgets the record nor
			// lists it as unwaited.
			record->fWaiters++;
			guard.Unlock();
			while (record->fEnded.load(std::memory_order_acquire) == 0)
				futex_wait(&record->fEnded, 0);
			guard.Lock();
			record->fWaiters--;
			break;

		default:
			break;
	}

	if (exitValue != nullptr)
		*exitValue = record->fExitValue;
	// The last waiter drops the record. With two waiters the first back takes the count from 2 to
	// 1 and leaves it; the second reaches 0 and forgets it.
	if (record->fWaiters == 0)
		Forget(record);
	return B_OK;
}


thread_id
ThreadTable::Find(const char* name)
{
	if (name == nullptr)
		return Current();

	Guard guard(*this);
	thread_id found = B_NAME_NOT_FOUND;
	// The map has no useful order, so among threads of the same name the lowest id is picked.
	for (const auto& [id, record] : fRecords) {
		if (record->fState != STATE_ENDED && strcmp(record->fName, name) == 0
			&& (found < 0 || id < found))
			found = id;
	}
	return found;
}


status_t
ThreadTable::Rename(thread_id id, const char* name)
{
	if (name == nullptr)
		return B_BAD_VALUE;

	Guard guard(*this);
	RecordRef record = Lookup(id);
	if (!record || record->fState == STATE_ENDED)
		return B_BAD_THREAD_ID;
	CopyName(record->fName, sizeof(record->fName), name);
	return B_OK;
}


int32
ThreadTable::CountWaiters(thread_id id)
{
	Guard guard(*this);
	RecordRef record = Lookup(id);
	return record ? record->fWaiters : 0;
}


thread_id
ThreadTable::Current()
{
	if (sCurrent != nullptr)
		return sCurrentId;
	return Default().Adopt()->fId;
}


void
ThreadTable::ReleaseCurrent()
{
	Record* record = sCurrent;
	if (record == nullptr)
		return;
	Guard guard(*this);
	record->fReleased = true;
}


ThreadTable::RecordRef
ThreadTable::Lookup(thread_id id) const
{
	auto found = fRecords.find(id);
	if (found == fRecords.end())
		return RecordRef();
	return found->second;
}


ThreadTable::RecordRef
ThreadTable::Adopt()
{
	RecordRef record = std::make_shared<Record>();
	record->fFunction = nullptr;
	record->fData = nullptr;
	record->fPriority = B_NORMAL_PRIORITY;
	char name[16];
	if (pthread_getname_np(pthread_self(), name, sizeof(name)) != 0)
		name[0] = '\0';
	CopyName(record->fName, sizeof(record->fName), name);
	CopyName(record->fSystemName, sizeof(record->fSystemName), name);
	record->fThread = pthread_self();
	record->fAdopted = true;
	record->fState = STATE_RUNNING;
	record->fWaiters = 0;
	record->fExitValue = 0;
	record->fUnwaited = false;
	record->fReleased = false;
	record->fGate.store(GATE_OPEN, std::memory_order_relaxed);
	record->fEnded.store(0, std::memory_order_relaxed);
	record->fSuspension.store(SUSPENSION_NONE, std::memory_order_relaxed);

	{
		Guard guard(*this);
		if (fNextId <= 0) {
			record->fId = B_NO_MORE_THREADS;
			return record;
		}
		record->fId = fNextId++;
		fRecords.emplace(record->fId, record);
	}

	// The id goes first, since a set sCurrent tells Current() that it can be read.
	sCurrentId = record->fId;
	sCurrent = record.get();
	// Ends the record when the thread ends; the main thread's lives on.
	pthread_setspecific(sAdoptedKey, new RecordRef(record));
	return record;
}


// Runs on the ending thread. Once the state is STATE_ENDED, Resume and Suspend refuse the id and
// send no more signals to a pthread that is about to vanish.
void
ThreadTable::Exit(const RecordRef& record, status_t exitValue)
{
	Guard guard(*this);
	record->fExitValue = exitValue;
	record->fState = STATE_ENDED;

	// A stop requested while we were on the way out is void.
	record->fSuspension.store(SUSPENSION_NONE, std::memory_order_release);
	futex_wake(&record->fSuspension, INT_MAX);

	if (record->fWaiters == 0 && record->fReleased)
		Forget(record);
	else if (record->fWaiters == 0) {
		record->fUnwaited = true;
		record->fUnwaitedPosition = fUnwaited.insert(fUnwaited.end(),
			record->fId);
		// The 4097th unwaited record pushes out the oldest, whose exit value can then no longer be
		// fetched.
		if (fUnwaited.size() > kMaxUnwaited) {
			RecordRef oldest = Lookup(fUnwaited.front());
			if (oldest)
				Forget(oldest);
			else
				fUnwaited.pop_front();
		}
	}

	// Waiters wake on this word but must take the mutex before reading the result, so they see
	// Exit's work complete.
	record->fEnded.store(1, std::memory_order_release);
	futex_wake(&record->fEnded, INT_MAX);
}


// Call with the lock held and with a reference other than the table's, since erasing the table's
// could otherwise destroy the record in use. The list position is valid only while fUnwaited is
// set.
void
ThreadTable::Forget(const RecordRef& record)
{
	if (record->fUnwaited) {
		fUnwaited.erase(record->fUnwaitedPosition);
		record->fUnwaited = false;
	}
	auto found = fRecords.find(record->fId);
	if (found != fRecords.end() && found->second == record)
		fRecords.erase(found);
}


void
ThreadTable::InstallSignalHandlers()
{
	struct sigaction action = {};
	action.sa_handler = SuspendHandler;
	action.sa_flags = SA_RESTART;
	sigemptyset(&action.sa_mask);
	// Held back while the handler decides to stop, so a resume that comes
	// in between wakes the sigsuspend() instead of being lost.
	sigaddset(&action.sa_mask, sResumeSignal);
	sigaction(sSuspendSignal, &action, nullptr);

	action.sa_handler = ResumeHandler;
	sigemptyset(&action.sa_mask);
	sigaction(sResumeSignal, &action, nullptr);
}


void
ThreadTable::SuspendHandler(int)
{
	Record* record = sCurrent;
	if (record == nullptr)
		return;
	if (sCriticalDepth > 0) {
		sStopPending = 1;
		return;
	}
	// The handler may interrupt code about to read errno.
	int savedErrno = errno;
	StopHere(*record);
	errno = savedErrno;
}


void
ThreadTable::ResumeHandler(int)
{
	// Its only purpose is to end the sigsuspend() in StopHere().
}


void
ThreadTable::StopHere(Record& record)
{
	// A signal can arrive after its request was withdrawn; only a request still standing turns
	// into a stop.
	int32 expected = SUSPENSION_REQUESTED;
	if (!record.fSuspension.compare_exchange_strong(expected,
			SUSPENSION_STOPPED, std::memory_order_acq_rel))
		return;
	futex_wake(&record.fSuspension, INT_MAX);

	sigset_t mask;
	pthread_sigmask(SIG_BLOCK, nullptr, &mask);
	sigdelset(&mask, sResumeSignal);
	// sigsuspend() returns for other handled signals too, hence the loop. If a resume and a new
	// suspend both come before this test, the word reads SUSPENSION_REQUESTED and the loop ends;
	// the new suspend signal, blocked while the handler runs, then enters it afresh.
	while (record.fSuspension.load(std::memory_order_acquire)
		== SUSPENSION_STOPPED)
		sigsuspend(&mask);
}


void*
ThreadTable::ThreadEntry(void* data)
{
	RecordRef* handOver = static_cast<RecordRef*>(data);
	RecordRef record = std::move(*handOver);
	delete handOver;

	sCurrentId = record->fId;
	sCurrent = record.get();

	// A thread inherits its creator's signal mask, which might block these two and leave Suspend
	// waiting.
	sigset_t signals;
	sigemptyset(&signals);
	sigaddset(&signals, sSuspendSignal);
	sigaddset(&signals, sResumeSignal);
	pthread_sigmask(SIG_UNBLOCK, &signals, nullptr);

	if (record->fSystemName[0] != '\0')
		pthread_setname_np(pthread_self(), record->fSystemName);

	int32 gate;
	while (
		(gate = record->fGate.load(std::memory_order_acquire)) == GATE_CLOSED)
		futex_wait(&record->fGate, GATE_CLOSED);
	if (gate == GATE_CANCELED) {
		sCurrent = nullptr;
		return nullptr;
	}

	status_t exitValue = record->fFunction(record->fData);
	Default().Exit(record, exitValue);
	// A late signal must not find the record, which may go with us.
	sCurrent = nullptr;
	return nullptr;
}


// Called by pthreads for the key that Adopt set. The reference in data keeps the record alive
// through Exit, where the table may drop its own, so sCurrent is cleared before it is deleted.
void
ThreadTable::AdoptedThreadEnded(void* data)
{
	RecordRef* record = static_cast<RecordRef*>(data);
	Default().Exit(*record, 0);
	sCurrent = nullptr;
	delete record;
}
