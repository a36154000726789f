#include "FieldAllocator.h"

#include <cstdlib>
#include <mutex>
#include <vector>

#if defined(__SANITIZE_ADDRESS__)
#define RAYDRIFT_POOL_POISON 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define RAYDRIFT_POOL_POISON 1
#endif
#endif

#ifdef RAYDRIFT_POOL_POISON
#include <sanitizer/asan_interface.h>
#define POISON(block, size) ASAN_POISON_MEMORY_REGION(block, size)
#define UNPOISON(block, size) ASAN_UNPOISON_MEMORY_REGION(block, size)
#else
#define POISON(block, size) ((void)(block), (void)(size))
#define UNPOISON(block, size) ((void)(block), (void)(size))
#endif

namespace {

const size_t kGrain = 8;
const size_t kClassCount = BFieldAllocator::kMaxBlockSize / kGrain;
const size_t kChunkSize = 64 * 1024;
// A thread's list of one class keeps at most twice this many blocks; the
// oldest batch beyond goes back to the shared pool.
const uint32 kBatchCount = 1024;


struct FreeList {
	void* head;
	uint32 count;
};


struct SharedPool {
	std::mutex lock;
	std::vector<FreeList> batches[kClassCount];
	std::vector<void*> chunks;
};


// Never destroyed: rows may still be freed while the process exits.
SharedPool&
TheSharedPool()
{
	static SharedPool* pool = new SharedPool;
	return *pool;
}


// Free blocks are poisoned under AddressSanitizer, so a use after free is
// caught; only the link word is opened while the pool itself reads it.
void*
NextOf(void* block)
{
	UNPOISON(block, sizeof(void*));
	void* next = *static_cast<void**>(block);
	POISON(block, sizeof(void*));
	return next;
}


void
SetNext(void* block, void* next)
{
	UNPOISON(block, sizeof(void*));
	*static_cast<void**>(block) = next;
	POISON(block, sizeof(void*));
}


// Trivially destructible, so it stays usable until the thread is gone;
// the guard below hands its blocks back when the thread ends.
thread_local FreeList tLists[kClassCount];
thread_local bool tGuarded;
thread_local bool tEnded;


void
GiveBack(size_t sizeClass, FreeList list)
{
	if (list.head == nullptr)
		return;
	SharedPool& pool = TheSharedPool();
	std::lock_guard<std::mutex> locked(pool.lock);
	pool.batches[sizeClass].push_back(list);
}


struct ThreadGuard {
	~ThreadGuard()
	{
		tEnded = true;
		for (size_t i = 0; i < kClassCount; i++) {
			GiveBack(i, tLists[i]);
			tLists[i] = FreeList{nullptr, 0};
		}
	}
};


void
GuardThread()
{
	if (tGuarded)
		return;
	tGuarded = true;
	static thread_local ThreadGuard guard;
	(void)guard;
}


bool
Refill(size_t sizeClass, FreeList& list)
{
	GuardThread();
	SharedPool& pool = TheSharedPool();
	std::lock_guard<std::mutex> locked(pool.lock);

	std::vector<FreeList>& batches = pool.batches[sizeClass];
	if (!batches.empty()) {
		list = batches.back();
		batches.pop_back();
		return true;
	}

	size_t blockSize = (sizeClass + 1) * kGrain;
	char* chunk = static_cast<char*>(malloc(kChunkSize));
	if (chunk == nullptr)
		return false;
	pool.chunks.push_back(chunk);

	size_t count = kChunkSize / blockSize;
	POISON(chunk, kChunkSize);
	void* head = nullptr;
	for (size_t i = count; i-- > 0;) {
		void* block = chunk + i * blockSize;
		SetNext(block, head);
		head = block;
	}
	list = FreeList{head, static_cast<uint32>(count)};
	return true;
}


void*
Pop(FreeList& list, size_t sizeClass)
{
	void* block = list.head;
	list.head = NextOf(block);
	list.count--;
	UNPOISON(block, (sizeClass + 1) * kGrain);
	return block;
}


// Cuts the first kBatchCount blocks off a full list and hands them back.
void
Trim(size_t sizeClass, FreeList& list)
{
	void* last = list.head;
	for (uint32 i = 1; i < kBatchCount; i++)
		last = NextOf(last);
	FreeList batch{list.head, kBatchCount};
	list.head = NextOf(last);
	list.count -= kBatchCount;
	SetNext(last, nullptr);
	GiveBack(sizeClass, batch);
}

}


void*
BFieldAllocator::Allocate(size_t size)
{
	if (size == 0)
		size = 1;
	if (size > kMaxBlockSize)
		return malloc(size);

	size_t sizeClass = (size - 1) / kGrain;
	if (tEnded) {
		// A list kept now would vanish with the thread: take one block and
		// hand the rest of its batch straight back.
		FreeList batch{nullptr, 0};
		if (!Refill(sizeClass, batch))
			return nullptr;
		void* block = Pop(batch, sizeClass);
		GiveBack(sizeClass, batch);
		return block;
	}

	FreeList& list = tLists[sizeClass];
	if (list.head == nullptr && !Refill(sizeClass, list))
		return nullptr;
	return Pop(list, sizeClass);
}


void
BFieldAllocator::Free(void* block, size_t size)
{
	if (block == nullptr)
		return;
	if (size == 0)
		size = 1;
	if (size > kMaxBlockSize) {
		free(block);
		return;
	}

	size_t sizeClass = (size - 1) / kGrain;
	POISON(block, (sizeClass + 1) * kGrain);

	if (tEnded) {
		// Thread-exit destructors of other objects may still free rows.
		SetNext(block, nullptr);
		GiveBack(sizeClass, FreeList{block, 1});
		return;
	}

	FreeList& list = tLists[sizeClass];
	if (list.head == nullptr)
		GuardThread();
	SetNext(block, list.head);
	list.head = block;
	list.count++;
	if (list.count >= 2 * kBatchCount)
		Trim(sizeClass, list);
}
