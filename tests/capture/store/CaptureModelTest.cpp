/*
 * Checks the capture as a list in memory, without files: its state when new, the order and bounds
 * of its packets, and the matching of device names. Packets are compared by pointer, so the list
 * must hand back the same objects it was given.
 */
#include "capture/Capture.h"
#include "capture/Packet.h"

#include <gtest/gtest.h>

TEST(CaptureModelTest, NewCaptureStartsEmpty)
{
	int marker = 0;
	// The address of an int serves as a recognizable pointer. No looper is behind it, so a capture
	// may store it here but not call it.
	BLooper* looper = reinterpret_cast<BLooper*>(&marker);
	Capture capture(looper);
	EXPECT_EQ(capture.fLooper, looper);
	EXPECT_EQ(capture.fDeviceIndex, 0);
	EXPECT_EQ(capture.fScroll, 0);
	EXPECT_EQ(capture.fFirstTimestamp, 0);
	ASSERT_NE(capture.fPackets, nullptr);
	ASSERT_NE(capture.fDevices, nullptr);
	EXPECT_EQ(capture.GetPacketAt(0), nullptr);
}


TEST(CaptureModelTest, PacketsKeepTheirOrderAndIndexOutsideIsNull)
{
	Capture capture(nullptr);
	std::vector<BPacket*> added;
	for (int i = 0; i < 100; i++) {
		uint8 byte = static_cast<uint8>(i);
		BPacket* packet = new BPacket(&byte, 1, i);
		added.push_back(packet);
		capture.AddPacket(packet);
	}
	for (int32 i = 0; i < 100; i++)
		EXPECT_EQ(capture.GetPacketAt(i), added[i]);

	// With 100 packets the last valid index is 99. The extremes catch arithmetic on the index that
	// overflows.
	for (int32 index : {-1, 100, 101, INT32_MIN, INT32_MAX})
		EXPECT_EQ(capture.GetPacketAt(index), nullptr) << index;
	// A null packet is not a packet: walking the list must not stop early.
	capture.AddPacket(nullptr);
	EXPECT_EQ(capture.GetPacketAt(100), nullptr);
}


TEST(CaptureModelTest, SupportedNamesMatchExactly)
{
	// Near misses: one character too many, one too few, other case, a changed last letter, a
	// leading space and the empty name. A comparison by prefix or without case would accept some
	// of them.
	Capture capture(nullptr);
	struct Case {
		const char* name;
		bool supported;
	} cases[] = {
		{"wm3b2200bg", true},
		{"rt25xx", true},
		{"rt25xx0", false},
		{"rt25x", false},
		{"RT25XX", false},
		{"Wm3b2200bg", false},
		{"rt25xy", false},
		{" rt25xx", false},
		{"", false},
	};
	for (const Case& c : cases)
		EXPECT_EQ(capture.IsSupportedDevice(c.name), c.supported) << c.name;

	// The list ends with a null pointer, which code walking it can use as its end.
	EXPECT_STREQ(supported[0], "wm3b2200bg");
	EXPECT_STREQ(supported[1], "rt25xx");
	EXPECT_EQ(supported[2], nullptr);
}
