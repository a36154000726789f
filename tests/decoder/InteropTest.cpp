// The add-on against tshark, a decoder written elsewhere: frames crafted with
// scapy and frames dumped through text2pcap, read back with the capture
// store, decoded frame by frame and compared with tshark's fields.

#include "tests/decoder/DecodedRow.h"

#include "capture/Capture.h"
#include "capture/Packet.h"
#include "handler/HandlerBinding.h"
#include "handler/PacketHandler.h"

#include <List.h>
#include <image.h>

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

namespace {

const char* const kTypeTexts[4] = {"management", "control", "data", "reserved"};

const char* const kSubtypeTexts[4][16] = {
	{"association request", "association response", "reassociation request",
		"reassociation response", "probe request", "probe response", "reserved",
		"reserved", "beacon", "ATIM", "dissassociation", "authentication",
		"deauthentication", "reserved", "reserved", "reserved"},
	{"reserved", "reserved", "reserved", "reserved", "reserved", "reserved",
		"reserved", "reserved", "reserved", "reserved", "power save poll",
		"request to send", "clear to send", "acknowledgment",
		"contention free end", "contention free end acknowledgment"},
	{"data", "data contention free acknowledgment", "data contention free poll",
		"data contention free acknowledgment poll", "null function",
		"contention free acknowledgment no data",
		"contention free poll no data",
		"data contention free acknowledgment poll no data", "reserved",
		"reserved", "reserved", "reserved", "reserved", "reserved", "reserved",
		"reserved"},
	{"reserved", "reserved", "reserved", "reserved", "reserved", "reserved",
		"reserved", "reserved", "reserved", "reserved", "reserved", "reserved",
		"reserved", "reserved", "reserved", "reserved"},
};

const char* const kFields[] = {"frame.number", "wlan.fc.type",
	"wlan.fc.subtype", "wlan.fc.ds", "wlan.sa", "wlan.da", "wlan.ta", "wlan.ra",
	"wlan.bssid"};


// One line of tshark's field output, by field name; absent fields are
// missing from the map.
typedef std::map<std::string, std::string> TsharkFrame;


std::string
RunCommand(const std::string& command, int* status)
{
	std::string output;
	FILE* pipe = popen(command.c_str(), "r");
	if (pipe == nullptr) {
		*status = -1;
		return output;
	}
	char buffer[4096];
	size_t count;
	while ((count = fread(buffer, 1, sizeof(buffer), pipe)) > 0)
		output.append(buffer, count);
	*status = pclose(pipe);
	return output;
}


std::vector<TsharkFrame>
TsharkFrames(const std::string& capture, std::string* error)
{
	std::string command = "tshark -n -r '" + capture
		+ "' -T fields -E separator=/t -E occurrence=f";
	for (const char* field : kFields)
		command += std::string(" -e ") + field;
	std::string log = capture + ".tshark.log";
	command += " 2>'" + log + "'";

	int status;
	std::string output = RunCommand(command, &status);
	std::vector<TsharkFrame> frames;
	if (status != 0) {
		*error = "tshark failed (" + std::to_string(status)
			+ "): " + RunCommand("cat '" + log + "'", &status);
		return frames;
	}

	std::istringstream lines(output);
	std::string line;
	while (std::getline(lines, line)) {
		TsharkFrame frame;
		size_t start = 0;
		for (const char* field : kFields) {
			size_t end = line.find('\t', start);
			std::string value = line.substr(start,
				end == std::string::npos ? std::string::npos : end - start);
			if (!value.empty())
				frame[field] = value;
			start = end == std::string::npos ? line.size() : end + 1;
		}
		frames.push_back(frame);
	}
	return frames;
}


// -1 where tshark gave no value.
int
Number(const TsharkFrame& frame, const char* field)
{
	auto found = frame.find(field);
	if (found == frame.end())
		return -1;
	return static_cast<int>(strtol(found->second.c_str(), nullptr, 0));
}


// How the decoding table fills a slot, and which of tshark's fields name the
// same address (first present wins).
struct Slot {
	enum {
		kAddress,
		kNotSet,
		kText
	} kind;
	// kAddress: offset of the address in the frame; kText: the fixed text.
	size_t offset;
	const char* text;
	std::vector<const char*> tsharkNames;
};


Slot
Address(size_t offset, std::vector<const char*> names)
{
	return Slot{Slot::kAddress, offset, nullptr, names};
}


// tshark agrees with the table on what these addresses are called (sa/da
// for management and data frames, ta/ra for control frames), except where
// the comments say so.
void
TableSlots(int type, int subtype, int ds, Slot* source, Slot* destination)
{
	const Slot notSet{Slot::kNotSet, 0, nullptr, {}};
	const size_t kA1 = 4, kA2 = 10, kA3 = 16;
	switch (type) {
		case 0:
			*source = Address(kA2, {"wlan.sa", "wlan.ta"});
			*destination = Address(kA1, {"wlan.da", "wlan.ra"});
			return;
		case 1:
			if (subtype == 12 || subtype == 13) {
				// tshark names no transmitter either; the table shows "".
				*source = Slot{Slot::kText, 0, "", {}};
				*destination = Address(kA1, {"wlan.ra"});
			} else if (subtype >= 10) {
				// For CF-End tshark calls Address 2 the BSSID.
				*source = Address(kA2, {"wlan.ta", "wlan.bssid"});
				*destination = Address(kA1, {"wlan.ra"});
			} else {
				// Block ack and other subtypes below 10: tshark decodes
				// addresses, the table sets none by design.
				*source = notSet;
				*destination = notSet;
			}
			return;
		case 2:
			switch (ds) {
				case 0:
					*source = Address(kA2, {"wlan.sa", "wlan.ta"});
					*destination = Address(kA1, {"wlan.da", "wlan.ra"});
					return;
				case 1:
					*source = Address(kA2, {"wlan.sa", "wlan.ta"});
					*destination = Address(kA3, {"wlan.da"});
					return;
				case 2:
					*source = Address(kA3, {"wlan.sa"});
					*destination = Address(kA1, {"wlan.da", "wlan.ra"});
					return;
				default:
					// Four addresses: tshark takes the source from Address
					// 4; the table shows nothing by design.
					*source = notSet;
					*destination = notSet;
					return;
			}
		default:
			// tshark decodes type 3 as extension frames; the table calls
			// the type reserved and both ends "unknown".
			*source = Slot{Slot::kText, 0, "unknown", {}};
			*destination = Slot{Slot::kText, 0, "unknown", {}};
			return;
	}
}


void
CheckSlot(const char* name, const Slot& slot,
	const std::optional<std::string>& shown, const TsharkFrame& tshark,
	uint32 length, const std::string& where)
{
	switch (slot.kind) {
		case Slot::kNotSet:
			EXPECT_EQ(shown, std::nullopt) << where << ": " << name;
			return;
		case Slot::kText:
			EXPECT_EQ(shown, std::string(slot.text)) << where << ": " << name;
			return;
		case Slot::kAddress:
			break;
	}
	for (const char* tsharkName : slot.tsharkNames) {
		auto found = tshark.find(tsharkName);
		if (found != tshark.end()) {
			EXPECT_EQ(shown, found->second)
				<< where << ": " << name << " against tshark's " << tsharkName;
			return;
		}
	}
	// tshark leaves the addresses of a cut-short header undecoded; the
	// decoder shows an address exactly when all its bytes are there.
	EXPECT_EQ(shown.has_value(), length >= slot.offset + 6)
		<< where << ": " << name << " of a frame of " << length << " bytes";
}


class InteropTest : public ::testing::Test {
protected:
	void SetUp() override
	{
		char pattern[] = "/tmp/raydrift-decoder-XXXXXX";
		ASSERT_NE(mkdtemp(pattern), nullptr);
		fDirectory = pattern;

		int status;
		std::string output = RunCommand("/usr/bin/python3 '" RAYDRIFT_SOURCE_DIR
										"/tests/decoder/make_fixtures.py' '"
				+ fDirectory + "' 2>&1",
			&status);
		ASSERT_EQ(status, 0) << "fixture script failed: " << output;

		ASSERT_EQ(HandlerBinding::Bind(&fImage, &fHandler),
			HandlerBinding::kBound);
	}

	void TearDown() override
	{
		HandlerBinding::Release(&fImage, &fHandler);
		if (!fDirectory.empty())
			std::filesystem::remove_all(fDirectory);
	}

	// Returns the number of frames compared.
	size_t Compare(const char* file)
	{
		std::string path = fDirectory + "/" + file;
		std::string error;
		std::vector<TsharkFrame> frames = TsharkFrames(path, &error);
		EXPECT_TRUE(error.empty()) << error;

		Capture capture(nullptr);
		EXPECT_TRUE(capture.LoadPackets(path.c_str())) << path;
		int32 count = capture.fPackets->CountItems();
		EXPECT_EQ(static_cast<size_t>(count), frames.size()) << path;

		for (int32 i = 0; i < count && static_cast<size_t>(i) < frames.size();
			 i++) {
			const TsharkFrame& tshark = frames[i];
			BPacket* packet = capture.GetPacketAt(i);
			std::vector<uint8> bytes(packet->fData,
				packet->fData + packet->fLength);
			DecodedRow row = Decode(*fHandler, bytes);
			std::string where = std::string(file) + " frame "
				+ std::to_string(i + 1);

			if (tshark.count("wlan.fc.type") == 0) {
				// No frame control for tshark either.
				EXPECT_LT(packet->fLength, 2u) << where;
				EXPECT_EQ(row, DecodedRow{}) << where;
				continue;
			}
			int type = Number(tshark, "wlan.fc.type");
			int subtype = Number(tshark, "wlan.fc.subtype");
			int ds = Number(tshark, "wlan.fc.ds");
			if (subtype < 0 || (type == 2 && ds < 0)) {
				ADD_FAILURE() << where << ": tshark gave no subtype or DS bits";
				continue;
			}
			EXPECT_EQ(row.type, std::string(kTypeTexts[type & 3])) << where;
			EXPECT_EQ(row.information,
				std::string(kSubtypeTexts[type & 3][subtype & 15]))
				<< where;

			Slot source, destination;
			TableSlots(type, subtype, ds, &source, &destination);
			CheckSlot("Source", source, row.source, tshark, packet->fLength,
				where);
			CheckSlot("Destination", destination, row.destination, tshark,
				packet->fLength, where);
		}
		return frames.size();
	}

	std::string fDirectory;
	image_id fImage = B_ERROR;
	BPacketHandler* fHandler = nullptr;
};


TEST_F(InteropTest, CraftedFramesOfEveryKindAgreeWithTshark)
{
	EXPECT_EQ(Compare("crafted.pcap"), 4u * 16u * 4u);
}


TEST_F(InteropTest, DumpedAndCutShortFramesAgreeWithTshark)
{
	EXPECT_GE(Compare("dumped.pcap"), 25u);
}

}
