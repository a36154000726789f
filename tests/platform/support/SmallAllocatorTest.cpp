// Messages, rows and fields share one small-object allocator with lists of
// its own in every thread. What a thread frees after those lists were
// handed back, from its own exit-time destructors, must still be used again.

#include <AllocatorTesting.h>
#include <ColumnTypes.h>
#include <Message.h>
#include <Row.h>

#include <gtest/gtest.h>

#include <pthread.h>
#include <string>
#include <thread>
#include <vector>

// AddressSanitizer's verdict on an address, when there is such a runtime;
// GCC ships no header for it, and it must stay unresolved without it.
extern "C" int __asan_address_is_poisoned(const volatile void* address)
	__attribute__((weak));

using AllocatorTesting::HeapInUse;

namespace {

const int kObjectsEach = 200;


// What one thread leaves for its exit: messages with a field and rows with
// fields and a long text.
struct Leftovers {
	~Leftovers()
	{
		for (BMessage* message : fMessages)
			delete message;
		for (BRow* row : fRows)
			delete row;
	}

	void Fill(int thread)
	{
		for (int i = 0; i < kObjectsEach; i++) {
			BMessage* message = new BMessage('left');
			message->AddInt32("thread", thread);
			message->AddData("frame", B_RAW_TYPE, fFrame, sizeof(fFrame));
			fMessages.push_back(message);

			BRow* row = new BRow;
			row->SetField(new BIntegerField(thread), 0);
			row->SetField(
				new BStringField(
					"a text too long to live inside the field itself"),
				5);
			fRows.push_back(row);
		}
	}

	std::vector<BMessage*> fMessages;
	std::vector<BRow*> fRows;
	uint8 fFrame[100] = {};
};


pthread_key_t sLateKey;


void
DeleteLeftovers(void* leftovers)
{
	delete static_cast<Leftovers*>(leftovers);
}


// A thread whose objects are all freed by its exit-time destructors: a
// thread_local's and, later still, a thread-specific key's.
void
LeaveObjectsForExit(int thread)
{
	static thread_local Leftovers early;
	early.Fill(thread);
	Leftovers* late = new Leftovers;
	late->Fill(thread);
	pthread_setspecific(sLateKey, late);
}


TEST(SmallAllocatorTest, ObjectsFreedWhileAThreadEndsAreUsedAgain)
{
	// The allocator's own thread state exists before the test's key, so
	// the key's destructor runs after the allocator has let go of the
	// thread's lists.
	delete new BMessage('warm');
	delete new BRow;
	ASSERT_EQ(0, pthread_key_create(&sLateKey, DeleteLeftovers));

	auto runThreads = [](int count) {
		for (int i = 0; i < count; i++)
			std::thread(LeaveObjectsForExit, i).join();
	};
	runThreads(100);
	int64 before = HeapInUse();
	runThreads(2000);
	int64 grown = HeapInUse() - before;
	// Each thread leaves about 150 KiB for its exit: kept apart, 2000
	// threads would hold 300 MiB.
	EXPECT_LT(grown, 8 << 20) << "the heap grew by " << grown / 1024 << " KiB";

	// The blocks come back whole and unshared.
	std::vector<BMessage*> messages;
	for (int32 i = 0; i < 20000; i++) {
		BMessage* message = new BMessage('chck');
		message->AddInt32("index", i);
		message->AddString("text", std::to_string(i).c_str());
		messages.push_back(message);
	}
	for (int32 i = 0; i < int32(messages.size()); i++) {
		EXPECT_EQ(i, messages[i]->GetInt32("index", -1));
		EXPECT_STREQ(std::to_string(i).c_str(),
			messages[i]->GetString("text", ""));
		delete messages[i];
	}
	pthread_key_delete(sLateKey);
}


TEST(SmallAllocatorTest, FreeBlocksArePoisonedUnderAddressSanitizer)
{
	if (__asan_address_is_poisoned == NULL)
		GTEST_SKIP() << "not built with AddressSanitizer";

	BMessage* message = new BMessage('live');
	BRow* row = new BRow;
	BStringField* field = new BStringField("a text too long to live inline");
	const void* text = field->String();
	const void* blocks[] = {message, row, field, text};
	for (const void* block : blocks)
		EXPECT_FALSE(__asan_address_is_poisoned(block));

	// Only the addresses are looked at, never what they held.
	delete message;
	delete row;
	delete field;
	for (const void* block : blocks)
		EXPECT_TRUE(__asan_address_is_poisoned(block));
}

}
