#ifndef RAYDRIFT_TESTS_DECODED_ROW_H
#define RAYDRIFT_TESTS_DECODED_ROW_H

#include <SupportDefs.h>

#include <optional>
#include <ostream>
#include <string>
#include <vector>

class BPacketHandler;
class BRow;

// Slots 2 to 5 of a row as texts; an empty optional is a slot left unset.
struct DecodedRow {
	std::optional<std::string> source;
	std::optional<std::string> destination;
	std::optional<std::string> type;
	std::optional<std::string> information;

	bool operator==(const DecodedRow& other) const = default;
};

std::ostream& operator<<(std::ostream& stream, const DecodedRow& row);

// Reads the row's slots 2 to 5; a slot holding anything but a BStringField
// is reported as "<not a string field>".
DecodedRow ReadRow(const BRow* row);

// Runs the handler over the first length bytes of frame, copied into a
// packet whose heap block holds exactly those bytes, in a row whose slots 0
// and 1 are already set as the application sets them. Fails the test when
// the handler touched slots 0 or 1 or set anything past 5.
DecodedRow Decode(BPacketHandler& handler, const std::vector<uint8>& frame,
	size_t length);
DecodedRow Decode(BPacketHandler& handler, const std::vector<uint8>& frame);

// "80 00 3a 01 ..." to bytes.
std::vector<uint8> ParseHex(const char* text);

#endif
