#ifndef RAYDRIFT_PACKET_LOOPER_H
#define RAYDRIFT_PACKET_LOOPER_H

#include <Looper.h>

#include <mutex>
#include <vector>

// Stands in for the main window: keeps the bytes and the time of every
// packet message it handles, and counts messages under CAPTURE_PACKET that
// are not exactly one B_RAW_TYPE item "packet" of 1 to 2048 bytes and one
// B_INT64_TYPE item "time".
class PacketLooper : public BLooper {
public:
	PacketLooper();

	void MessageReceived(BMessage* message) override;

	std::vector<std::vector<uint8>> Packets() const;
	std::vector<bigtime_t> Times() const;
	size_t CountPackets() const;
	int32 CountMalformed() const;

	// Waits until count packets arrived; false if they did not in time.
	bool WaitForPackets(size_t count, bigtime_t timeout);
	// Returns once everything posted so far was handled.
	void Drain();

	// Locks and quits: deletes the looper once its thread has ended.
	void QuitAndDelete();

private:
	mutable std::mutex fLock;
	std::vector<std::vector<uint8>> fPackets;
	std::vector<bigtime_t> fTimes;
	int32 fMalformed;
};

#endif
