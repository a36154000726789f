// Rows are filled on the window's thread and may be deleted on another; the
// allocator's per-thread lists must hand blocks across without a race
// (run under ThreadSanitizer) and without losing or sharing a block.

#include <ColumnTypes.h>
#include <Row.h>

#include <gtest/gtest.h>

#include <atomic>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace {

class RowQueue {
public:
	void Push(BRow* row)
	{
		std::lock_guard<std::mutex> locked(fLock);
		fRows.push_back(row);
		fChanged.notify_one();
	}

	// NULL once every producer is done and the queue is empty.
	BRow* Pop()
	{
		std::unique_lock<std::mutex> locked(fLock);
		fChanged.wait(locked,
			[this] { return !fRows.empty() || fProducers == 0; });
		if (fRows.empty())
			return nullptr;
		BRow* row = fRows.front();
		fRows.pop_front();
		return row;
	}

	void AddProducer()
	{
		std::lock_guard<std::mutex> locked(fLock);
		fProducers++;
	}

	void ProducerDone()
	{
		std::lock_guard<std::mutex> locked(fLock);
		fProducers--;
		fChanged.notify_all();
	}

private:
	std::mutex fLock;
	std::condition_variable fChanged;
	std::deque<BRow*> fRows;
	int fProducers = 0;
};


std::string
AddressOf(int producer, int i)
{
	char text[18];
	snprintf(text, sizeof(text), "%02x:%02x:%02x:%02x:%02x:%02x", producer,
		(i >> 16) & 0xFF, (i >> 8) & 0xFF, i & 0xFF, 0xAA, 0x55);
	return text;
}


BRow*
MakeRow(int producer, int i)
{
	BRow* row = new BRow;
	row->SetField(new BIntegerField(producer), 0);
	row->SetField(new BIntegerField(i), 1);
	row->SetField(new BStringField(AddressOf(producer, i).c_str()), 2);
	row->SetField(new BStringField(i % 2 == 0
						  ? "data"
						  : "data contention free acknowledgment poll no data"),
		5);
	return row;
}


// True when the row holds what make_row put in.
bool
RowIsIntact(BRow* row)
{
	int producer = static_cast<BIntegerField*>(row->GetField(0))->Value();
	int i = static_cast<BIntegerField*>(row->GetField(1))->Value();
	std::string address
		= static_cast<BStringField*>(row->GetField(2))->String();
	std::string information
		= static_cast<BStringField*>(row->GetField(5))->String();
	return address == AddressOf(producer, i)
		&& information
		== (i % 2 == 0 ? "data"
					   : "data contention free acknowledgment poll no data");
}


TEST(RowThreadTest, RowsMadeOnSeveralThreadsAreDeletedOnOthers)
{
	const int kProducers = 4;
	const int kConsumers = 3;
	const int kRowsEach = 20000;

	for (int round = 0; round < 3; round++) {
		RowQueue queue;
		for (int p = 0; p < kProducers; p++)
			queue.AddProducer();

		std::vector<std::thread> threads;
		std::vector<int> broken(kConsumers, 0);
		std::vector<int> deleted(kConsumers, 0);
		for (int p = 0; p < kProducers; p++) {
			threads.emplace_back([&queue, p] {
				for (int i = 0; i < kRowsEach; i++)
					queue.Push(MakeRow(p, i));
				queue.ProducerDone();
			});
		}
		for (int c = 0; c < kConsumers; c++) {
			threads.emplace_back([&queue, &broken, &deleted, c] {
				while (BRow* row = queue.Pop()) {
					if (!RowIsIntact(row))
						broken[c]++;
					delete row;
					deleted[c]++;
				}
			});
		}
		for (std::thread& thread : threads)
			thread.join();

		int total = 0;
		for (int c = 0; c < kConsumers; c++) {
			EXPECT_EQ(broken[c], 0) << "consumer " << c;
			total += deleted[c];
		}
		EXPECT_EQ(total, kProducers * kRowsEach);
	}

	// The ended threads' blocks are used again here, with no row sharing
	// memory with another.
	std::vector<BRow*> rows;
	for (int i = 0; i < kRowsEach; i++)
		rows.push_back(MakeRow(9, i));
	for (BRow* row : rows) {
		EXPECT_TRUE(RowIsIntact(row));
		delete row;
	}
}


// Rows may also be made and deleted by a thread's own exit-time destructors,
// after the allocator has handed that thread's lists back.
struct ExitTimeRows {
	~ExitTimeRows()
	{
		for (int i = 0; i < 3000; i++)
			delete MakeRow(7, i);
		for (BRow* row : fKept) {
			if (!RowIsIntact(row))
				fBroken->fetch_add(1);
			delete row;
		}
	}

	std::vector<BRow*> fKept;
	std::atomic<int>* fBroken = nullptr;
};


TEST(RowThreadTest, RowsOutliveTheAllocatorsThreadState)
{
	std::atomic<int> broken{0};
	for (int round = 0; round < 4; round++) {
		std::thread thread([&broken] {
			static thread_local ExitTimeRows rows;
			rows.fBroken = &broken;
			for (int i = 0; i < 3000; i++)
				rows.fKept.push_back(MakeRow(8, i));
		});
		thread.join();
	}
	EXPECT_EQ(broken.load(), 0);

	std::vector<BRow*> rows;
	for (int i = 0; i < 10000; i++)
		rows.push_back(MakeRow(9, i));
	for (BRow* row : rows) {
		EXPECT_TRUE(RowIsIntact(row));
		delete row;
	}
}

}
