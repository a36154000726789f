/*
 * Forwards the public thread calls to the one ThreadTable, which does the checking and locking.
 */
#include <OS.h>

#include <ThreadTable.h>


thread_id
spawn_thread(thread_func function, const char* name, int32 priority, void* data)
{
	return ThreadTable::Default().Spawn(function, name, priority, data);
}


status_t
resume_thread(thread_id thread)
{
	return ThreadTable::Default().Resume(thread);
}


status_t
suspend_thread(thread_id thread)
{
	return ThreadTable::Default().Suspend(thread);
}


status_t
wait_for_thread(thread_id thread, status_t* exitValue)
{
	return ThreadTable::Default().Wait(thread, exitValue);
}


// A null name may still register the caller: a thread the table has not met gets its record and id
// on this first call.
thread_id
find_thread(const char* name)
{
	// The common case, asked on every BLocker::Lock, needs no table.
	if (name == nullptr)
		return ThreadTable::Current();
	return ThreadTable::Default().Find(name);
}


status_t
rename_thread(thread_id thread, const char* newName)
{
	return ThreadTable::Default().Rename(thread, newName);
}
