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
slot_text(const BRow* row, int32 index)
{
	const BField* field = row->GetField(index);
	if (field == nullptr)
		return std::nullopt;
	const BStringField* text = dynamic_cast<const BStringField*>(field);
	if (text == nullptr)
		return std::string("<not a string field>");
	return std::string(text->String());
}


void
print_slot(std::ostream& stream, const char* name,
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
	print_slot(stream, "source", row.source);
	print_slot(stream << ", ", "destination", row.destination);
	print_slot(stream << ", ", "type", row.type);
	print_slot(stream << ", ", "information", row.information);
	return stream << "}";
}


DecodedRow
read_row(const BRow* row)
{
	return DecodedRow{slot_text(row, 2), slot_text(row, 3), slot_text(row, 4),
		slot_text(row, 5)};
}


DecodedRow
decode(BPacketHandler& handler, const std::vector<uint8>& frame, size_t length)
{
	BPacket packet(frame.data(), length, 0);
	std::unique_ptr<BRow> row(new BRow);
	BIntegerField* number = new BIntegerField(7);
	BIntegerField* time = new BIntegerField(0);
	row->SetField(number, 0);
	row->SetField(time, 1);

	handler.Handle(&packet, row.get());

	EXPECT_EQ(row->GetField(0), number);
	EXPECT_EQ(row->GetField(1), time);
	EXPECT_LE(row->CountFields(), 6);
	return read_row(row.get());
}


DecodedRow
decode(BPacketHandler& handler, const std::vector<uint8>& frame)
{
	return decode(handler, frame, frame.size());
}


std::vector<uint8>
parse_hex(const char* text)
{
	std::vector<uint8> bytes;
	char* end = nullptr;
	for (const char* cursor = text; *cursor != '\0'; cursor = end) {
		unsigned long value = strtoul(cursor, &end, 16);
		if (end == cursor)
			break;
		bytes.push_back(static_cast<uint8>(value));
	}
	return bytes;
}
