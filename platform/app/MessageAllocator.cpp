#include "MessageAllocator.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <vector>

#if defined(__SANITIZE_ADDRESS__)
#define RAYDRIFT_PLAIN_MALLOC 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define RAYDRIFT_PLAIN_MALLOC 1
#endif
#endif

namespace {

#ifndef RAYDRIFT_PLAIN_MALLOC

// Every block starts with a header naming its class, so Free needs no size;
// 16 bytes keep the payload aligned for any type.
struct Header {
	Header* fNext;
	uint32_t fClass;
	uint32_t fPadding;
};
static_assert(sizeof(Header) == 16, "the payload must stay 16-aligned");

// Total block sizes, header included: a message object, small fields, and a
// frame field of up to 2048 bytes with its name.
const size_t kClassSizes[] = { 64, 128, 256, 512, 1024, 2048, 4096 };
const int kClassCount = sizeof(kClassSizes) / sizeof(kClassSizes[0]);
const uint32_t kMallocClass = kClassCount;
const int kBatch = 64;
// What the shared pool keeps per class before it hands memory back.
const size_t kPoolLimit = 8 * 1024 * 1024;


int
ClassFor(size_t size)
{
	size_t total = size + sizeof(Header);
	for (int i = 0; i < kClassCount; i++) {
		if (total <= kClassSizes[i])
			return i;
	}
	return -1;
}


// Batches of kBatch blocks, chained through fNext, shared by all threads.
// Never destroyed: threads may free messages while the process exits.
struct Pool {
	static Pool& Get()
	{
		static Pool* pool = new Pool;
		return *pool;
	}

	bool Take(int sizeClass, Header** chain)
	{
		std::lock_guard<std::mutex> lock(fLock);
		std::vector<Header*>& batches = fBatches[sizeClass];
		if (batches.empty())
			return false;
		*chain = batches.back();
		batches.pop_back();
		return true;
	}

	void Give(int sizeClass, Header* chain)
	{
		{
			std::lock_guard<std::mutex> lock(fLock);
			std::vector<Header*>& batches = fBatches[sizeClass];
			if (batches.size() * kBatch * kClassSizes[sizeClass] < kPoolLimit) {
				batches.push_back(chain);
				return;
			}
		}
		while (chain != NULL) {
			Header* next = chain->fNext;
			free(chain);
			chain = next;
		}
	}

	std::mutex fLock;
	std::vector<Header*> fBatches[kClassCount];
};


// One per thread. Frees go to its lists; a list grown to two batches hands
// one to the pool, an empty one takes a batch from it.
struct ThreadCache {
	~ThreadCache()
	{
		for (int i = 0; i < kClassCount; i++) {
			while (fCounts[i] >= kBatch)
				Pool::Get().Give(i, Detach(i));
			while (fLists[i] != NULL) {
				Header* next = fLists[i]->fNext;
				free(fLists[i]);
				fLists[i] = next;
			}
		}
	}

	Header* Detach(int sizeClass)
	{
		Header* chain = fLists[sizeClass];
		Header* last = chain;
		for (int i = 1; i < kBatch; i++)
			last = last->fNext;
		fLists[sizeClass] = last->fNext;
		last->fNext = NULL;
		fCounts[sizeClass] -= kBatch;
		return chain;
	}

	Header* fLists[kClassCount] = {};
	int fCounts[kClassCount] = {};
};

__attribute__((tls_model("initial-exec"))) thread_local ThreadCache sCache;

#endif

}


void*
MessageAllocator::Allocate(size_t size, size_t* usable)
{
#ifdef RAYDRIFT_PLAIN_MALLOC
	void* block = malloc(size > 0 ? size : 1);
	if (block != NULL && usable != NULL)
		*usable = size;
	return block;
#else
	int sizeClass = ClassFor(size);
	Header* header;
	if (sizeClass < 0) {
		header = static_cast<Header*>(malloc(size + sizeof(Header)));
		if (header == NULL)
			return NULL;
		header->fClass = kMallocClass;
		if (usable != NULL)
			*usable = size;
		return header + 1;
	}

	ThreadCache& cache = sCache;
	header = cache.fLists[sizeClass];
	if (header == NULL) {
		Header* chain;
		if (Pool::Get().Take(sizeClass, &chain)) {
			cache.fLists[sizeClass] = chain;
			cache.fCounts[sizeClass] = kBatch;
			header = chain;
		}
	}
	if (header != NULL) {
		cache.fLists[sizeClass] = header->fNext;
		cache.fCounts[sizeClass]--;
	} else {
		header = static_cast<Header*>(malloc(kClassSizes[sizeClass]));
		if (header == NULL)
			return NULL;
	}
	header->fClass = sizeClass;
	if (usable != NULL)
		*usable = kClassSizes[sizeClass] - sizeof(Header);
	return header + 1;
#endif
}


void*
MessageAllocator::Reallocate(void* block, size_t oldSize, size_t size,
	size_t* usable)
{
	if (block == NULL)
		return Allocate(size, usable);
#ifdef RAYDRIFT_PLAIN_MALLOC
	(void)oldSize;
	void* grown = realloc(block, size > 0 ? size : 1);
	if (grown != NULL && usable != NULL)
		*usable = size;
	return grown;
#else
	Header* header = static_cast<Header*>(block) - 1;
	if (header->fClass != kMallocClass
		&& size + sizeof(Header) <= kClassSizes[header->fClass]) {
		if (usable != NULL)
			*usable = kClassSizes[header->fClass] - sizeof(Header);
		return block;
	}
	void* grown = Allocate(size, usable);
	if (grown == NULL)
		return NULL;
	memcpy(grown, block, oldSize < size ? oldSize : size);
	Free(block);
	return grown;
#endif
}


void
MessageAllocator::Free(void* block)
{
	if (block == NULL)
		return;
#ifdef RAYDRIFT_PLAIN_MALLOC
	free(block);
#else
	Header* header = static_cast<Header*>(block) - 1;
	uint32_t sizeClass = header->fClass;
	if (sizeClass == kMallocClass) {
		free(header);
		return;
	}
	ThreadCache& cache = sCache;
	header->fNext = cache.fLists[sizeClass];
	cache.fLists[sizeClass] = header;
	if (++cache.fCounts[sizeClass] >= 2 * kBatch)
		Pool::Get().Give(sizeClass, cache.Detach(sizeClass));
#endif
}
