#ifndef _LOOPER_REGISTRY_H
#define _LOOPER_REGISTRY_H

#include <OS.h>

#include <mutex>
#include <vector>

class BLooper;

// Every live looper, with the token that tells it from a new looper made at
// a deleted one's address, so that messengers and LooperForThread never
// follow a pointer to a deleted looper. The registry's lock also guards
// every looper's handler list: a messenger may check its handler under it.
//
// All calls but Default() and Lock() need the lock held. Never destroyed:
// looper threads may still run while the process exits.
class LooperRegistry {
public:
	static LooperRegistry& Default();

	std::mutex& Lock();

	void Add(BLooper* looper, uint32 token);
	void Remove(BLooper* looper);
	bool IsLive(const BLooper* looper, uint32 token) const;

	int32 CountLoopers() const;
	BLooper* LooperAt(int32 index) const;
	BLooper* LooperForThread(thread_id thread) const;

private:
	struct Entry {
		BLooper* fLooper;
		uint32 fToken;
	};

	LooperRegistry();

	std::mutex fLock;
	std::vector<Entry> fLoopers;
};

#endif
