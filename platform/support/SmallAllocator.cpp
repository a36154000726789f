#include <SmallAllocator.h>

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <mutex>
#include <new>
#include <pthread.h>
#include <vector>

#if defined(__SANITIZE_ADDRESS__)
#define RAYDRIFT_ASAN 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define RAYDRIFT_ASAN 1
#endif
#endif

#ifdef RAYDRIFT_ASAN
#include <sanitizer/asan_interface.h>
#define POISON(block, size) ASAN_POISON_MEMORY_REGION(block, size)
#define UNPOISON(block, size) ASAN_UNPOISON_MEMORY_REGION(block, size)
#else
#define POISON(block, size) ((void)(block), (void)(size))
#define UNPOISON(block, size) ((void)(block), (void)(size))
#endif

namespace {

// Classes of 8-byte steps up to 256 bytes, where rows, fields, message
// objects and small message fields fall; beyond, four classes for every
// doubling, up to the largest block.
const size_t kGrain = 8;
const size_t kFineLimit = 256;
const int kFineClasses = int(kFineLimit / kGrain);
const int kClassCount = kFineClasses + 4 * 4;
// What one batch holds, in bytes and in blocks.
const size_t kBatchBytes = 64 * 1024;
const uint32 kMinBatch = 16;
const uint32 kMaxBatch = 1024;
#ifndef RAYDRIFT_ASAN
// Leaves room for malloc's own header and the alignment below, so that a
// chunk takes 64 pages exactly.
const size_t kChunkSize = 256 * 1024 - 512;
const size_t kLinePair = 128;
#endif


constexpr size_t
ClassSize(int sizeClass)
{
	if (sizeClass < kFineClasses)
		return size_t(sizeClass + 1) * kGrain;
	int coarse = sizeClass - kFineClasses;
	int shift = 6 + coarse / 4;
	return size_t(5 + coarse % 4) << shift;
}

static_assert(ClassSize(kFineClasses - 1) == kFineLimit);
static_assert(ClassSize(kFineClasses) == 320);
static_assert(ClassSize(kClassCount - 1) == BSmallAllocator::kMaxBlockSize);


constexpr uint32
BatchCount(int sizeClass)
{
	size_t count = kBatchBytes / ClassSize(sizeClass);
	if (count < kMinBatch)
		return kMinBatch;
	return count > kMaxBatch ? kMaxBatch : uint32(count);
}


// Looked up rather than computed on the hot paths.
struct ClassTable {
	constexpr ClassTable() :
		fSizes(),
		fBatches()
	{
		for (int i = 0; i < kClassCount; i++) {
			fSizes[i] = ClassSize(i);
			fBatches[i] = BatchCount(i);
		}
	}

	size_t fSizes[kClassCount];
	uint32 fBatches[kClassCount];
};

constexpr ClassTable kClasses;


inline int
ClassOf(size_t size)
{
	if (size <= kFineLimit)
		return size == 0 ? 0 : int((size - 1) / kGrain);
	size_t last = size - 1;
	int top = 63 - __builtin_clzll(last);
	return kFineClasses + (top - 8) * 4 + int((last >> (top - 2)) & 3);
}


struct FreeList {
	void* fHead;
	uint32 fCount;
};


// Where a free block keeps the link to the next one: its first word, or
// under AddressSanitizer a word of its own past the block's end. The whole
// block then stays poisoned while free, and the leak checker, which ignores
// pointers kept in poisoned memory, still follows the lists.
inline void**
LinkOf(void* block, int sizeClass)
{
#ifdef RAYDRIFT_ASAN
	return reinterpret_cast<void**>(
		static_cast<char*>(block) + kClasses.fSizes[sizeClass]);
#else
	(void)sizeClass;
	return static_cast<void**>(block);
#endif
}


inline void*
Pop(FreeList& list, int sizeClass)
{
	void* block = list.fHead;
	list.fHead = *LinkOf(block, sizeClass);
	list.fCount--;
	UNPOISON(block, kClasses.fSizes[sizeClass]);
	return block;
}


// The block is poisoned already.
inline void
Push(FreeList& list, void* block, int sizeClass)
{
	*LinkOf(block, sizeClass) = list.fHead;
	list.fHead = block;
	list.fCount++;
}


std::atomic<bool> sExhausted(false);


// Batches shared by all threads, and the chunks blocks are cut from. Never
// destroyed: threads may free blocks while the process exits.
class Pool {
public:
	static Pool& Get()
	{
		static Pool* pool = new Pool;
		return *pool;
	}

	pthread_key_t ThreadKey() const
	{
		return fThreadKey;
	}

	bool HasThreadKey() const
	{
		return fHasThreadKey;
	}

	// A batch of free blocks, or new ones; false when memory is out.
	bool Take(int sizeClass, FreeList* list)
	{
		std::lock_guard<std::mutex> lock(fLock);
		Class& pool = fClasses[sizeClass];
		if (!pool.fBatches.empty()) {
			*list = pool.fBatches.back();
			pool.fBatches.pop_back();
			return true;
		}
		if (pool.fLoose.fCount > 0) {
			*list = pool.fLoose;
			pool.fLoose = FreeList{NULL, 0};
			return true;
		}
		return Carve(sizeClass, list);
	}

	void Give(int sizeClass, FreeList list)
	{
		if (list.fCount == 0)
			return;
		std::lock_guard<std::mutex> lock(fLock);
		fClasses[sizeClass].fBatches.push_back(list);
	}

	// One block at a time, from threads whose lists were handed back;
	// gathered into batches again.
	void GiveOne(int sizeClass, void* block)
	{
		std::lock_guard<std::mutex> lock(fLock);
		Class& pool = fClasses[sizeClass];
		Push(pool.fLoose, block, sizeClass);
		if (pool.fLoose.fCount >= kClasses.fBatches[sizeClass]) {
			pool.fBatches.push_back(pool.fLoose);
			pool.fLoose = FreeList{NULL, 0};
		}
	}

private:
	struct Class {
		std::vector<FreeList> fBatches;
		FreeList fLoose = {NULL, 0};
		char* fCursor = NULL;
		char* fEnd = NULL;
	};

	Pool();

	bool Carve(int sizeClass, FreeList* list);

	std::mutex fLock;
	Class fClasses[kClassCount];
	pthread_key_t fThreadKey;
	bool fHasThreadKey;
};


// A thread's own lists: a current one per class, and one full batch held
// back so a thread freeing and allocating around a batch's edge does not
// trade with the pool each time. Trivially destructible, so it stays usable
// while the thread's other exit-time destructors run.
struct ThreadLists {
	enum {
		// Not yet known to the pool: nothing to hand back.
		kFresh = 0,
		kRegistered,
		// Lists handed back, or never to be: trades block by block.
		kEnded
	};

	FreeList fLists[kClassCount];
	FreeList fSpares[kClassCount];
	uint8 fState;
};

__attribute__((tls_model("initial-exec"))) thread_local ThreadLists tLists;


// Runs after the thread's thread_local destructors, when the thread's last
// objects are gone: its lists go back to the pool, and from then on it
// trades with the pool block by block.
void
ThreadEnded(void* data)
{
	ThreadLists* lists = static_cast<ThreadLists*>(data);
	lists->fState = ThreadLists::kEnded;
	Pool& pool = Pool::Get();
	for (int i = 0; i < kClassCount; i++) {
		pool.Give(i, lists->fLists[i]);
		pool.Give(i, lists->fSpares[i]);
		lists->fLists[i] = FreeList{NULL, 0};
		lists->fSpares[i] = FreeList{NULL, 0};
	}
}


Pool::Pool()
{
	fHasThreadKey = pthread_key_create(&fThreadKey, ThreadEnded) == 0;
}


bool
Pool::Carve(int sizeClass, FreeList* list)
{
	// Called with the lock held.
	if (sExhausted.load(std::memory_order_relaxed))
		return false;
	const size_t size = kClasses.fSizes[sizeClass];
	const uint32 count = kClasses.fBatches[sizeClass];
	FreeList carved = {NULL, 0};
#ifdef RAYDRIFT_ASAN
	for (uint32 i = 0; i < count; i++) {
		void* block = malloc(size + sizeof(void*));
		if (block == NULL)
			break;
		POISON(block, size);
		Push(carved, block, sizeClass);
	}
#else
	Class& pool = fClasses[sizeClass];
	if (size_t(pool.fEnd - pool.fCursor) < size) {
		size_t chunkSize = std::max(kChunkSize, size * count);
		// On a pair of cache lines: blocks of a class of whole pairs share
		// none.
		void* chunk;
		if (posix_memalign(&chunk, kLinePair, chunkSize) != 0)
			return false;
		pool.fCursor = static_cast<char*>(chunk);
		pool.fEnd = pool.fCursor + chunkSize;
	}
	while (carved.fCount < count && size_t(pool.fEnd - pool.fCursor) >= size) {
		Push(carved, pool.fCursor, sizeClass);
		pool.fCursor += size;
	}
#endif
	*list = carved;
	return carved.fCount > 0;
}


// Makes sure the thread's lists are handed back when it ends; a thread that
// cannot be told about trades with the pool block by block from the start.
void
Register(ThreadLists& lists)
{
	Pool& pool = Pool::Get();
	if (pool.HasThreadKey()
		&& pthread_setspecific(pool.ThreadKey(), &lists) == 0)
		lists.fState = ThreadLists::kRegistered;
	else
		lists.fState = ThreadLists::kEnded;
}


void*
AllocateFromPool(int sizeClass)
{
	FreeList batch;
	if (!Pool::Get().Take(sizeClass, &batch))
		return NULL;
	void* block = Pop(batch, sizeClass);
	Pool::Get().Give(sizeClass, batch);
	return block;
}


void*
Refill(ThreadLists& lists, int sizeClass)
{
	if (lists.fState == ThreadLists::kFresh)
		Register(lists);
	if (lists.fState == ThreadLists::kEnded)
		return AllocateFromPool(sizeClass);

	FreeList& list = lists.fLists[sizeClass];
	FreeList& spare = lists.fSpares[sizeClass];
	if (spare.fCount > 0) {
		list = spare;
		spare = FreeList{NULL, 0};
	} else if (!Pool::Get().Take(sizeClass, &list))
		return NULL;
	return Pop(list, sizeClass);
}


void
Spill(ThreadLists& lists, int sizeClass)
{
	FreeList& list = lists.fLists[sizeClass];
	FreeList& spare = lists.fSpares[sizeClass];
	if (spare.fCount == 0)
		spare = list;
	else
		Pool::Get().Give(sizeClass, list);
	list = FreeList{NULL, 0};
}

}


void*
BSmallAllocator::Allocate(size_t size, size_t* usable)
{
	if (size > kMaxBlockSize) {
		if (sExhausted.load(std::memory_order_relaxed))
			return NULL;
		void* block = malloc(size);
		if (block != NULL && usable != NULL)
			*usable = size;
		return block;
	}

	int sizeClass = ClassOf(size);
	ThreadLists& lists = tLists;
	FreeList& list = lists.fLists[sizeClass];
	void* block = list.fHead != NULL ? Pop(list, sizeClass)
									 : Refill(lists, sizeClass);
	if (block != NULL && usable != NULL)
		*usable = kClasses.fSizes[sizeClass];
	return block;
}


void
BSmallAllocator::Free(void* block, size_t size)
{
	if (block == NULL)
		return;
	if (size > kMaxBlockSize) {
		free(block);
		return;
	}

	int sizeClass = ClassOf(size);
	POISON(block, kClasses.fSizes[sizeClass]);
	ThreadLists& lists = tLists;
	if (lists.fState != ThreadLists::kRegistered) {
		if (lists.fState == ThreadLists::kFresh)
			Register(lists);
		if (lists.fState == ThreadLists::kEnded) {
			Pool::Get().GiveOne(sizeClass, block);
			return;
		}
	}

	FreeList& list = lists.fLists[sizeClass];
	Push(list, block, sizeClass);
	if (list.fCount >= kClasses.fBatches[sizeClass])
		Spill(lists, sizeClass);
}


void
BSmallAllocator::SetExhausted(bool exhausted)
{
	sExhausted.store(exhausted, std::memory_order_relaxed);
}
