/*
 * Checks that RadioScene, a seeded generator of 802.11 frames, is repeatable, varied and well
 * formed. A scene is drained by pairs of Peek and Pop; FramesBefore collects frames up to a given
 * time, and FirstScene keeps ten seconds of entry 0's scene for several tests to share. Small
 * helpers decode the two frame control bytes, and IsOdd sets apart the deliberately broken frames
 * before header fields are read at fixed offsets. Recorded hashes pin the exact output, while
 * other tests check properties such as beacon spacing and sequence numbers.
 */
#include <RadioScene.h>
#include <SimulatedRadio.h>

#include <gtest/gtest.h>

#include <array>
#include <map>
#include <set>
#include <string>
#include <vector>

namespace {

const bigtime_t kSceneSpan = 10000000;

typedef std::array<uint8, 6> Address;

// Collects the frames whose time is strictly below end, in scene order. The loop stops at the
// first frame at or past end, so it relies on times that never go backwards, which
// FramesAreWellFormed checks.
std::vector<RadioScene::Frame>
FramesBefore(uint32 seed, bigtime_t end)
{
	RadioScene scene(seed);
	std::vector<RadioScene::Frame> frames;
	while (scene.Peek().fTime < end) {
		frames.push_back(scene.Peek());
		scene.Pop();
	}
	return frames;
}


// Bits 2 and 3 of the first byte: 0 is management, 1 control, 2 data and 3 reserved. A beacon
// starts with 0x80, which gives type 0 and subtype 8. The frame must not be empty.
uint8
Type(const RadioScene::Frame& frame)
{
	return (frame.fData[0] >> 2) & 3;
}
uint8
Subtype(const RadioScene::Frame& frame)
{
	return frame.fData[0] >> 4;
}
// The low two bits of the second byte: 1 is to DS, 2 from DS, 3 both. The frame must hold at least
// two bytes.
uint8
Ds(const RadioScene::Frame& frame)
{
	return frame.fData[1] & 3;
}


Address
AddressAt(const RadioScene::Frame& frame, size_t offset)
{
	Address address;
	std::copy(frame.fData.begin() + offset, frame.fData.begin() + offset + 6,
		address.begin());
	return address;
}


// The shortest header a frame of this kind has; a frame shorter than that
// is one of the scene's deliberately odd frames, and so is a reserved type.
size_t
HeaderLength(const RadioScene::Frame& frame)
{
	switch (Type(frame)) {
		case 0:
			return 24;
		case 1:
			// CTS (12) and ACK (13) carry one address: 2 + 2 + 6 = 10 bytes. RTS and PS-Poll carry
			// a second one, hence 16.
			return Subtype(frame) >= 12 ? 10 : 16;
		case 2:
		{
			// With both DS bits set a fourth address follows, 24 + 6 = 30. Subtype bit 8 marks QoS
			// data, which adds two bytes of QoS control, so QoS data to the DS has 26.
			size_t length = Ds(frame) == 3 ? 30 : 24;
			return (Subtype(frame) & 8) != 0 ? length + 2 : length;
		}
	}
	return 0;
}


bool
IsOdd(const RadioScene::Frame& frame)
{
	// The size test must come first: Type reads byte 0 and HeaderLength may read byte 1, so a
	// frame of one byte must be settled before either runs.
	return frame.fData.size() < 2 || Type(frame) == 3
		|| frame.fData.size() < HeaderLength(frame);
}


const std::vector<RadioScene::Frame>&
FirstScene()
{
	// Built on the first call and kept for the life of the process, so the tests that use it don't
	// generate the scene again.
	static const std::vector<RadioScene::Frame> frames
		= FramesBefore(SimulatedRadio::SeedOf(0), kSceneSpan);
	return frames;
}

}


TEST(RadioSceneTest, SameSeedGivesSameFrames)
{
	RadioScene first(SimulatedRadio::SeedOf(0));
	RadioScene second(SimulatedRadio::SeedOf(0));
	for (int i = 0; i < 20000; i++) {
		ASSERT_EQ(first.Peek().fTime, second.Peek().fTime) << "frame " << i;
		ASSERT_EQ(first.Peek().fData, second.Peek().fData) << "frame " << i;
		first.Pop();
		second.Pop();
	}
}


// Benchmarks' captures and their recorded figures come from these scenes:
// a change to the scene's code that moves one byte or one time shows here.
// FNV-1a over each frame's time (8 bytes), size (4) and bytes, little-end
// first.
TEST(RadioSceneTest, ScenesStayFrameForFrameAsRecorded)
{
	const struct {
		uint32 seed;
		uint64 hash;
	} kScenes[] = {
		{0, 0xd0abe6ddab2cdff4ULL},
		{1, 0x38d873f1820e5612ULL},
		{7, 0xf69e774d92822d2bULL},
	};
	for (const auto& scene : kScenes) {
		RadioScene radio(scene.seed);
		uint64 hash = 1469598103934665603ULL;
		// Feeds the low bytes of a value into the hash, lowest first, so the result doesn't depend
		// on the byte order of the machine. Mixing the size as well as the bytes makes a shifted
		// boundary between two frames change the hash.
		auto mix = [&hash](uint64 value, int bytes) {
			for (int b = 0; b < bytes; b++) {
				hash ^= static_cast<uint8>(value >> (8 * b));
				hash *= 1099511628211ULL;
			}
		};
		for (int i = 0; i < 100000; i++) {
			const RadioScene::Frame& frame = radio.Peek();
			mix(static_cast<uint64>(frame.fTime), 8);
			mix(frame.fData.size(), 4);
			for (uint8 byte : frame.fData)
				mix(byte, 1);
			radio.Pop();
		}
		EXPECT_EQ(hash, scene.hash) << "seed " << scene.seed;
	}
}


TEST(RadioSceneTest, EntriesAreDifferentNetworks)
{
	auto networks = [](uint32 seed) {
		std::set<Address> bssids;
		// One second of scene is enough to hear several beacons from each network. In a management
		// frame the BSSID is the third address, at offset 16.
		for (const RadioScene::Frame& frame : FramesBefore(seed, 1000000)) {
			if (!IsOdd(frame) && Type(frame) == 0 && Subtype(frame) == 8)
				bssids.insert(AddressAt(frame, 16));
		}
		return bssids;
	};
	std::set<Address> first = networks(SimulatedRadio::SeedOf(0));
	std::set<Address> second = networks(SimulatedRadio::SeedOf(1));
	EXPECT_GE(first.size(), 3u);
	EXPECT_GE(second.size(), 3u);
	for (const Address& bssid : first)
		EXPECT_EQ(second.count(bssid), 0u);
}


TEST(RadioSceneTest, TenSecondsHoldEveryFrameKind)
{
	struct Kind {
		const char* name;
		bool (*matches)(const RadioScene::Frame& frame);
	};
	const Kind kinds[] = {
		{"beacon",
			[](const RadioScene::Frame& f) {
				return Type(f) == 0 && Subtype(f) == 8;
			}},
		{"probe request",
			[](const RadioScene::Frame& f) {
				return Type(f) == 0 && Subtype(f) == 4;
			}},
		{"probe response",
			[](const RadioScene::Frame& f) {
				return Type(f) == 0 && Subtype(f) == 5;
			}},
		{"authentication",
			[](const RadioScene::Frame& f) {
				return Type(f) == 0 && Subtype(f) == 11;
			}},
		{"association request",
			[](const RadioScene::Frame& f) {
				return Type(f) == 0 && Subtype(f) == 0;
			}},
		{"association response",
			[](const RadioScene::Frame& f) {
				return Type(f) == 0 && Subtype(f) == 1;
			}},
		{"deauthentication",
			[](const RadioScene::Frame& f) {
				return Type(f) == 0 && Subtype(f) == 12;
			}},
		{"disassociation",
			[](const RadioScene::Frame& f) {
				return Type(f) == 0 && Subtype(f) == 10;
			}},
		{"RTS",
			[](const RadioScene::Frame& f) {
				return Type(f) == 1 && Subtype(f) == 11;
			}},
		{"CTS",
			[](const RadioScene::Frame& f) {
				return Type(f) == 1 && Subtype(f) == 12;
			}},
		{"ACK",
			[](const RadioScene::Frame& f) {
				return Type(f) == 1 && Subtype(f) == 13;
			}},
		{"PS-Poll",
			[](const RadioScene::Frame& f) {
				return Type(f) == 1 && Subtype(f) == 10;
			}},
		{"data, no DS",
			[](const RadioScene::Frame& f) {
				return Type(f) == 2 && Subtype(f) == 0 && Ds(f) == 0;
			}},
		{"data, to DS",
			[](const RadioScene::Frame& f) {
				return Type(f) == 2 && Subtype(f) == 0 && Ds(f) == 1;
			}},
		{"data, from DS",
			[](const RadioScene::Frame& f) {
				return Type(f) == 2 && Subtype(f) == 0 && Ds(f) == 2;
			}},
		{"data, WDS",
			[](const RadioScene::Frame& f) {
				return Type(f) == 2 && Ds(f) == 3;
			}},
		{"QoS data, to DS",
			[](const RadioScene::Frame& f) {
				return Type(f) == 2 && Subtype(f) == 8 && Ds(f) == 1;
			}},
		{"QoS data, from DS",
			[](const RadioScene::Frame& f) {
				return Type(f) == 2 && Subtype(f) == 8 && Ds(f) == 2;
			}},
		{"null function",
			[](const RadioScene::Frame& f) {
				return Type(f) == 2 && Subtype(f) == 4;
			}},
	};

	std::map<std::string, int> counts;
	int reserved = 0;
	int shortFrames = 0;
	for (const RadioScene::Frame& frame : FirstScene()) {
		// Reserved types are counted before IsOdd, which is also true for them. Without this order
		// they would land among the short frames and the reserved count would stay 0.
		if (frame.fData.size() >= 2 && Type(frame) == 3)
			reserved++;
		else if (IsOdd(frame))
			shortFrames++;
		else {
			// No break after a match: the kinds may overlap, as a four-address frame counts as WDS
			// whatever its subtype is.
			for (const Kind& kind : kinds) {
				if (kind.matches(frame))
					counts[kind.name]++;
			}
		}
	}
	for (const Kind& kind : kinds)
		EXPECT_GT(counts[kind.name], 0) << kind.name;
	EXPECT_GT(reserved, 0);
	EXPECT_GT(shortFrames, 0);
	// A few hundred to a few thousand frames a second.
	EXPECT_GT(FirstScene().size(), 3000u);
	EXPECT_LT(FirstScene().size(), 50000u);
}


TEST(RadioSceneTest, BeaconsKeepTheirIntervalInTimeAndTimestamp)
{
	std::map<Address, std::vector<std::pair<bigtime_t, uint64>>> beacons;
	for (const RadioScene::Frame& frame : FirstScene()) {
		if (IsOdd(frame) || Type(frame) != 0 || Subtype(frame) != 8)
			continue;
		uint64 stamp = 0;
		// The beacon's timestamp is eight bytes, lowest first, right after the 24-byte header.
		// Reading from byte 7 down to 0 puts the last byte of the field in the top bits.
		for (int i = 7; i >= 0; i--)
			stamp = (stamp << 8) | frame.fData[24 + i];
		beacons[AddressAt(frame, 16)].push_back({frame.fTime, stamp});
	}
	ASSERT_GE(beacons.size(), 3u);
	for (const auto& [bssid, list] : beacons) {
		ASSERT_GE(list.size(), 90u);
		for (size_t i = 1; i < list.size(); i++) {
			// The gaps must match exactly, both in air time and in the timestamp carried in the
			// frame, so a beacon that is delayed or dropped fails here.
			EXPECT_EQ(list[i].first - list[i - 1].first,
				RadioScene::kBeaconInterval);
			EXPECT_EQ(list[i].second - list[i - 1].second,
				uint64(RadioScene::kBeaconInterval));
		}
	}
}


TEST(RadioSceneTest, FramesAreWellFormed)
{
	std::map<Address, uint16> lastSequence;
	bigtime_t lastTime = 0;
	for (const RadioScene::Frame& frame : FirstScene()) {
		// Equal times are allowed; a step back is not.
		ASSERT_GE(frame.fTime, lastTime);
		lastTime = frame.fTime;
		ASSERT_LE(frame.fData.size(), 2048u);
		if (IsOdd(frame))
			continue;
		const std::vector<uint8>& data = frame.fData;
		size_t header = HeaderLength(frame);

		// Control frames have no sequence control field, so their bytes at 22 and 23 mean
		// something else or don't exist.
		if (Type(frame) != 1) {
			// Sequence numbers count up per transmitter; a retry repeats.
			uint16 sequence = (data[22] | (data[23] << 8)) >> 4;
			Address transmitter = AddressAt(frame, 10);
			auto last = lastSequence.find(transmitter);
			if (last != lastSequence.end()) {
				// Bit 0x08 of the second byte is the retry flag. Otherwise the number grows by one
				// in 12 bits, so 4095 is followed by 0.
				uint16 expected = (data[1] & 0x08) != 0
					? last->second
					: (last->second + 1) & 0x0fff;
				EXPECT_EQ(sequence, expected);
			}
			lastSequence[transmitter] = sequence;
		}

		if (Type(frame) == 0 && (Subtype(frame) == 8 || Subtype(frame) == 5)) {
			// Fixed fields, then elements that end exactly with the frame.
			std::set<uint8> ids;
			// The fixed fields are an 8-byte timestamp, a 2-byte interval and 2 bytes of
			// capabilities.
			size_t offset = header + 12;
			while (offset + 2 <= data.size()) {
				ids.insert(data[offset]);
				// An element is an id, a length and that many bytes. A length that runs too far
				// leaves offset beyond the size, and a single stray byte leaves it one short, so
				// the equality check below catches both.
				offset += 2 + data[offset + 1];
			}
			EXPECT_EQ(offset, data.size());
			EXPECT_EQ(ids.count(0), 1u) << "SSID";
			EXPECT_EQ(ids.count(1), 1u) << "supported rates";
			EXPECT_EQ(ids.count(3), 1u) << "DS parameter set";
		}

		// Subtype bit 4 marks data frames without a body, such as null function, which have no LLC
		// header to check.
		if (Type(frame) == 2 && (Subtype(frame) & 4) == 0) {
			// LLC/SNAP, then IPv4 whose length covers the rest, or ARP.
			ASSERT_GE(data.size(), header + 8 + 28);
			const uint8 snap[] = {0xaa, 0xaa, 0x03, 0, 0, 0};
			EXPECT_TRUE(std::equal(snap, snap + 6, data.begin() + header));
			uint16 etherType = (data[header + 6] << 8) | data[header + 7];
			size_t body = data.size() - header - 8;
			// IPv4 keeps its total length big-endian in its bytes 2 and 3, which are header + 10
			// and header + 11 after the LLC/SNAP.
			if (etherType == 0x0800)
				EXPECT_EQ((data[header + 10] << 8) | data[header + 11],
					int(body));
			else
				EXPECT_EQ(etherType, 0x0806);
			EXPECT_LE(body, 1500u);
		}
	}
}
