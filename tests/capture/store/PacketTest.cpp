/*
 * Checks how a BPacket is built, with a stamp of the caller's or with the clock's, and what
 * becomes of the bytes it is given. Each test builds its packets directly and reads fTimestamp,
 * fLength and fData, so no capture or file takes part.
 */
#include "capture/Packet.h"

#include <OS.h>

#include <gtest/gtest.h>

#include <climits>
#include <cstring>
#include <vector>

TEST(PacketTest, StampGivenIsKeptExactly)
{
	// 0 and -1 are stamps like the others, not requests for the clock; the fifth lies past the
	// range of signed 32-bit seconds.
	const int64 stamps[] = {
		0,
		1,
		-1,
		1700000000LL * 1000000 + 999999,
		0xffffffffLL * 1000000,
		INT64_MAX,
		INT64_MIN,
	};
	uint8 byte = 0xab;
	for (int64 stamp : stamps) {
		BPacket packet(&byte, 1, stamp);
		EXPECT_EQ(packet.fTimestamp, stamp);
		EXPECT_EQ(packet.fLength, 1u);
		EXPECT_EQ(packet.fData[0], 0xab);
	}
}


TEST(PacketTest, LiveConstructorReadsTheClock)
{
	uint8 bytes[4] = {1, 2, 3, 4};
	bigtime_t before = real_time_clock_usecs();
	BPacket packet(bytes, sizeof(bytes));
	bigtime_t after = real_time_clock_usecs();
	EXPECT_GE(packet.fTimestamp, before);
	EXPECT_LE(packet.fTimestamp, after);
	// Far from the epoch: the clock is the calendar one, not a monotonic one.
	EXPECT_GT(packet.fTimestamp, 1500000000LL * 1000000);
}


TEST(PacketTest, BytesAreAnOwnUnchangedCopy)
{
	for (size_t length : {1, 10, 2048, 262144}) {
		std::vector<uint8> source(length);
		for (size_t i = 0; i < length; i++)
			source[i] = static_cast<uint8>(i * 7 + 3);
		std::vector<uint8> original = source;

		BPacket packet(source.data(), source.size(), 5);
		ASSERT_EQ(packet.fLength, length);
		EXPECT_NE(packet.fData, source.data());
		// Zeroing the source shows up a packet that kept the pointer: byte 0 was 3, so even length
		// 1 differs.
		std::fill(source.begin(), source.end(), 0);
		EXPECT_EQ(memcmp(packet.fData, original.data(), length), 0) << length;
	}
}


TEST(PacketTest, ZeroLengthHoldsNoBytes)
{
	uint8 byte = 1;
	BPacket fromBytes(&byte, 0, 3);
	EXPECT_EQ(fromBytes.fLength, 0u);
	BPacket fromNothing(nullptr, 0);
	EXPECT_EQ(fromNothing.fLength, 0u);
}
