/*
 * Keeps a flat list of looper and token pairs, searched linearly; a looper joins in its
 * constructor and leaves early in its destructor, so a listed pointer can be followed while the
 * lock is held.
 */
#include <LooperRegistry.h>

#include <Looper.h>

#include <algorithm>


LooperRegistry::LooperRegistry()
{
}


LooperRegistry&
LooperRegistry::Default()
{
	static LooperRegistry* registry = new LooperRegistry;
	return *registry;
}


std::mutex&
LooperRegistry::Lock()
{
	return fLock;
}


void
LooperRegistry::Add(BLooper* looper, uint32 token)
{
	fLoopers.push_back(Entry{looper, token});
}


void
LooperRegistry::Remove(BLooper* looper)
{
	fLoopers.erase(std::remove_if(fLoopers.begin(), fLoopers.end(),
					   [looper](const Entry& entry) {
						   return entry.fLooper == looper;
					   }),
		fLoopers.end());
}


bool
LooperRegistry::IsLive(const BLooper* looper, uint32 token) const
{
	for (const Entry& entry : fLoopers) {
		// An address is listed at most once, so a match with another token means the looper asked
		// for is gone.
		if (entry.fLooper == looper)
			return entry.fToken == token;
	}
	return false;
}


int32
LooperRegistry::CountLoopers() const
{
	return int32(fLoopers.size());
}


BLooper*
LooperRegistry::LooperAt(int32 index) const
{
	if (index < 0 || index >= int32(fLoopers.size()))
		return NULL;
	return fLoopers[index].fLooper;
}


BLooper*
LooperRegistry::LooperForThread(thread_id thread) const
{
	// A looper not yet run has thread -1; without this test, -1 would find it.
	if (thread < 0)
		return NULL;
	for (const Entry& entry : fLoopers) {
		if (entry.fLooper->Thread() == thread)
			return entry.fLooper;
	}
	return NULL;
}
