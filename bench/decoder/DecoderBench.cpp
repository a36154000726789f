// The decoder add-on over a million frames of a realistic mix: Handle alone,
// Handle with the row made and deleted around it, and the heap a complete
// row costs. Prints figures; asserts nothing about time.

#include "capture/Packet.h"
#include "handler/HandlerBinding.h"
#include "handler/HandlerContract.h"
#include "handler/PacketHandler.h"

#include <ColumnTypes.h>
#include <Row.h>
#include <image.h>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <malloc.h>
#include <string>
#include <vector>

namespace {

const int kFrames = 1000000;
const int kRounds = 3;

BPacketHandler* gNaiveHandler;

// Stands in for the application's time field: one 4-byte value.
class ValueField : public BField {
public:
	ValueField(float value) :
		fValue(value)
	{
	}

	float fValue;
};


// The frames a busy network shows, by share per thousand.
struct FrameKind {
	int perThousand;
	uint8 fc0;
	uint8 fc1;
	size_t length;
};

const FrameKind kMix[] = {
	{180, 0x80, 0x00, 120}, // beacon
	{40, 0x40, 0x00, 60},   // probe request
	{40, 0x50, 0x00, 140},  // probe response
	{150, 0x08, 0x01, 120}, // data to the distribution system
	{150, 0x08, 0x02, 400}, // data from it
	{20, 0x08, 0x00, 80},   // data between stations
	{10, 0x08, 0x03, 90},   // data between distribution systems
	{120, 0x88, 0x01, 200}, // QoS data
	{60, 0x88, 0x02, 1500}, {40, 0x48, 0x11, 24}, // null function
	{20, 0xC8, 0x11, 26},                         // QoS null
	{110, 0xD4, 0x00, 10},                        // acknowledgment
	{25, 0xB4, 0x00, 16},                         // request to send
	{25, 0xC4, 0x00, 10},                         // clear to send
	{5, 0xA4, 0x10, 16},                          // power save poll
	{3, 0xB0, 0x00, 30},                          // authentication
	{1, 0x00, 0x00, 40},                          // association request
	{1, 0xC0, 0x00, 26},                          // deauthentication
};


double
SecondsSince(std::chrono::steady_clock::time_point start)
{
	return std::chrono::duration<double>(
		std::chrono::steady_clock::now() - start)
		.count();
}


std::vector<BPacket*>
MakeFrames()
{
	std::vector<const FrameKind*> wheel;
	for (const FrameKind& kind : kMix)
		for (int i = 0; i < kind.perThousand; i++)
			wheel.push_back(&kind);

	std::vector<BPacket*> packets;
	packets.reserve(kFrames);
	uint32 seed = 12345;
	std::vector<uint8> bytes;
	for (int i = 0; i < kFrames; i++) {
		seed = seed * 1103515245 + 12345;
		const FrameKind& kind = *wheel[(seed >> 8) % wheel.size()];
		bytes.assign(kind.length, 0);
		bytes[0] = kind.fc0;
		bytes[1] = kind.fc1;
		for (size_t b = 4; b < kind.length && b < 30; b++)
			bytes[b] = static_cast<uint8>((seed >> (b % 24)) + b * 37);
		packets.push_back(new BPacket(bytes.data(), bytes.size(), i));
	}
	return packets;
}


BRow*
MakeRow(int i)
{
	BRow* row = new BRow;
	row->SetField(new BIntegerField(i + 1), 0);
	row->SetField(new ValueField(i * 0.001f), 1);
	return row;
}


// The add-on's address texts against snprintf's: they must be identical.
int
CheckTexts(BPacketHandler* handler, const std::vector<BPacket*>& packets)
{
	int wrong = 0;
	for (int i = 0; i < 100000; i++) {
		BPacket* packet = packets[i];
		if ((packet->fData[0] & 0x0C) != 0)
			continue;
		BRow* row = MakeRow(i);
		handler->Handle(packet, row);
		const uint8* a = packet->fData;
		char source[18];
		char destination[18];
		snprintf(source, sizeof(source), "%.2x:%.2x:%.2x:%.2x:%.2x:%.2x", a[10],
			a[11], a[12], a[13], a[14], a[15]);
		snprintf(destination, sizeof(destination),
			"%.2x:%.2x:%.2x:%.2x:%.2x:%.2x", a[4], a[5], a[6], a[7], a[8],
			a[9]);
		const BStringField* shownSource = dynamic_cast<const BStringField*>(
			row->GetField(2));
		const BStringField* shownDestination
			= dynamic_cast<const BStringField*>(row->GetField(3));
		if (shownSource == nullptr || shownDestination == nullptr
			|| strcmp(shownSource->String(), source) != 0
			|| strcmp(shownDestination->String(), destination) != 0)
			wrong++;
		delete row;
	}
	return wrong;
}


size_t
HeapInUse()
{
	struct mallinfo2 info = mallinfo2();
	return info.uordblks + info.hblkhd;
}


// For comparison: the same texts in six heap objects per row, std::string
// texts and a std::vector of slots, each block from malloc.
struct NaiveField {
	virtual ~NaiveField() = default;
};

struct NaiveNumber : NaiveField {
	NaiveNumber(int32 value) :
		fValue(value)
	{
	}
	int32 fValue;
};

struct NaiveText : NaiveField {
	NaiveText(const char* text) :
		fText(text)
	{
	}
	std::string fText;
};

struct NaiveRow {
	~NaiveRow()
	{
		for (NaiveField* field : fFields)
			delete field;
	}
	std::vector<NaiveField*> fFields;
};


double
NaiveRowBytes(const std::vector<BPacket*>& packets)
{
	// The decoder fills a real row; its texts are copied into naive ones.
	std::vector<NaiveRow*> rows(kFrames);
	size_t before = HeapInUse();
	for (int i = 0; i < kFrames; i++) {
		BRow* decoded = MakeRow(i);
		gNaiveHandler->Handle(packets[i], decoded);
		NaiveRow* row = new NaiveRow;
		row->fFields.reserve(6);
		row->fFields.push_back(new NaiveNumber(i + 1));
		row->fFields.push_back(new NaiveNumber(i));
		for (int32 index = 2; index < 6; index++) {
			const BStringField* text = dynamic_cast<const BStringField*>(
				decoded->GetField(index));
			row->fFields.push_back(
				text != nullptr ? new NaiveText(text->String()) : nullptr);
		}
		delete decoded;
		rows[i] = row;
	}
	size_t after = HeapInUse();
	for (NaiveRow* row : rows)
		delete row;
	return static_cast<double>(after - before) / kFrames;
}

}


int
main()
{
	image_id image = B_ERROR;
	BPacketHandler* handler = nullptr;
	if (HandlerBinding::Bind(&image, &handler) != HandlerBinding::kBound) {
		fprintf(stderr, "decoder-bench: cannot bind the add-on %s\n",
			kHandlerAddOnName);
		return 1;
	}

	gNaiveHandler = handler;
	std::vector<BPacket*> packets = MakeFrames();
	int wrong = CheckTexts(handler, packets);
	printf("address texts checked against snprintf: %s\n",
		wrong == 0 ? "identical" : "DIFFERENT");

	// Heap of a million complete rows alive at once, read before any of
	// them exists; the vector that holds them is allocated beforehand.
	std::vector<BRow*> rows(kFrames);
	size_t before = HeapInUse();
	for (int i = 0; i < kFrames; i++) {
		rows[i] = MakeRow(i);
		handler->Handle(packets[i], rows[i]);
	}
	size_t after = HeapInUse();
	for (BRow* row : rows)
		delete row;
	printf("heap per complete row: %.1f bytes (mallinfo2 over %d rows)\n",
		static_cast<double>(after - before) / kFrames, kFrames);
	printf("the same rows built naively: %.1f bytes\n", NaiveRowBytes(packets));

	for (int round = 0; round < kRounds; round++) {
		for (int i = 0; i < kFrames; i++)
			rows[i] = MakeRow(i);
		auto start = std::chrono::steady_clock::now();
		for (int i = 0; i < kFrames; i++)
			handler->Handle(packets[i], rows[i]);
		double handleSeconds = SecondsSince(start);
		for (BRow* row : rows)
			delete row;

		start = std::chrono::steady_clock::now();
		for (int i = 0; i < kFrames; i++) {
			BRow* row = MakeRow(i);
			handler->Handle(packets[i], row);
			delete row;
		}
		double rowSeconds = SecondsSince(start);

		printf("round %d: Handle alone %.0f frames/s; with row make+delete "
			   "%.0f frames/s\n",
			round + 1, kFrames / handleSeconds, kFrames / rowSeconds);
	}

	HandlerBinding::Release(&image, &handler);
	for (BPacket* packet : packets)
		delete packet;
	return wrong == 0 ? 0 : 1;
}
