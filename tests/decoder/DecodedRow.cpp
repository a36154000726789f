/*
 * Runs a packet handler over a frame written as hex text and turns the row it fills into strings a
 * test can compare and print. ParseHex() makes the bytes, Decode() hands them to the handler with
 * a prepared row, and ReadRow() takes the texts out through SlotText(). The texts are copies, so a
 * result outlives its row.
 */
#include "tests/decoder/DecodedRow.h"

#include "capture/Packet.h"
#include "handler/PacketHandler.h"

#include <ColumnTypes.h>
#include <Row.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>

namespace {

std::optional<std::string>
SlotText(const BRow* row, int32 index)
{
	const BField* field = row->GetField(index);
	if (field == nullptr)
		return std::nullopt;
	// A field of another class gives a marker text instead of nullopt, so a comparison that
	// expects an unset slot fails too.
	const BStringField* text = dynamic_cast<const BStringField*>(field);
	if (text == nullptr)
		return std::string("<not a string field>");
	return std::string(text->String());
}


void
PrintSlot(std::ostream& stream, const char* name,
	const std::optional<std::string>& text)
{
	stream << name << "=";
	if (text)
		stream << '"' << *text << '"';
	else
		stream << "(not set)";
}

}


std::ostream&
operator<<(std::ostream& stream, const DecodedRow& row)
{
	stream << "{";
	PrintSlot(stream, "source", row.source);
	PrintSlot(stream << ", ", "destination", row.destination);
	PrintSlot(stream << ", ", "type", row.type);
	PrintSlot(stream << ", ", "information", row.information);
	return stream << "}";
}


DecodedRow
ReadRow(const BRow* row)
{
	return DecodedRow{SlotText(row, 2), SlotText(row, 3), SlotText(row, 4),
		SlotText(row, 5)};
}


DecodedRow
Decode(BPacketHandler& handler, const std::vector<uint8>& frame, size_t length)
{
	BPacket packet(frame.data(), length, 0);
	std::unique_ptr<BRow> row(new BRow);
	BIntegerField* number = new BIntegerField(7);
	BIntegerField* time = new BIntegerField(0);
	row->SetField(number, 0);
	row->SetField(time, 1);

	handler.Handle(&packet, row.get());

	// Compares pointers, not values: a handler that replaced the field with an equal one fails as
	// well.
	EXPECT_EQ(row->GetField(0), number);
	EXPECT_EQ(row->GetField(1), time);
	EXPECT_LE(row->CountFields(), 6);
	return ReadRow(row.get());
}


DecodedRow
Decode(BPacketHandler& handler, const std::vector<uint8>& frame)
{
	return Decode(handler, frame, frame.size());
}


std::vector<uint8>
ParseHex(const char* text)
{
	std::vector<uint8> bytes;
	char* end = nullptr;
	for (const char* cursor = text; *cursor != '\0'; cursor = end) {
		// strtoul() skips the blanks before a number and leaves end behind its digits. Where no
		// digits follow, end stays at cursor; stopping there keeps the loop from running forever
		// and returns the bytes read so far.
		unsigned long value = strtoul(cursor, &end, 16);
		if (end == cursor)
			break;
		bytes.push_back(static_cast<uint8>(value));
	}
	return bytes;
}
