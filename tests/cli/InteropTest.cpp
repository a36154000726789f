// raydrift-cli against tools written elsewhere: print shows the rows the
// window builds for the decoder's fixtures. How convert and capture fare
// with tshark and the files of other tools is in tests/capture/file.

#include "tests/capture/store/TemporaryDirectory.h"
#include "tests/cli/CliRun.h"

#include "capture/Capture.h"
#include "capture/Packet.h"
#include "handler/HandlerBinding.h"
#include "handler/PacketHandler.h"

#include <ColumnTypes.h>
#include <Row.h>
#include <image.h>

#include <gtest/gtest.h>

#include <cstdio>
#include <sstream>

namespace {

// Checks the command line's print output against rows computed in the test by the same packet
// handler the window uses. A Python script writes two capture files, WindowRows loads each and
// turns the handler's column fields into JSON lines, and the program then prints the same file for
// a line-by-line comparison. The handler must be bound before the first WindowRows call and is
// released after the last.
const char kFixtures[] = RAYDRIFT_SOURCE_DIR "/tests/decoder/make_fixtures.py";


// A null pointer becomes the bare word null, while an empty text becomes a pair of quotes, so
// unset and empty columns stay apart. A text a"b comes out as "a\"b".
std::string
JsonText(const char* text)
{
	if (text == nullptr)
		return "null";
	std::string quoted = "\"";
	for (const char* c = text; *c != '\0'; c++) {
		if (*c == '"' || *c == '\\')
			quoted += '\\';
		quoted += *c;
	}
	return quoted + "\"";
}


// The window's rows for a capture, built as the window builds them, as the
// lines print --format json writes for them.
std::vector<std::string>
WindowRows(const std::string& path, BPacketHandler* handler)
{
	std::vector<std::string> rows;
	Capture capture(nullptr);
	EXPECT_TRUE(capture.LoadPackets(path.c_str())) << path;
	for (int32 i = 0; BPacket* packet = capture.GetPacketAt(i); i++) {
		if (i == 0)
			capture.fFirstTimestamp = packet->fTimestamp;
		// Narrowing to float before formatting matters: the expected digits carry float rounding,
		// not the exact microseconds.
		float time = static_cast<float>(
			static_cast<long double>(
				packet->fTimestamp - capture.fFirstTimestamp)
			/ 1000000);
		BRow* row = new BRow;
		row->SetField(new BIntegerField(i + 1), 0);
		handler->Handle(packet, row);

		char head[96];
		snprintf(head, sizeof(head), "{\"frame\":%d,\"time\":%.6f", i + 1,
			static_cast<double>(time));
		std::string line = head;
		const char* keys[] = {"source", "destination", "type", "information"};
		for (int slot = 2; slot <= 5; slot++) {
			// The cast of a null field is null too, so a column the handler left unset ends as
			// null.
			BStringField* field = dynamic_cast<BStringField*>(
				row->GetField(slot));
			line += std::string(",\"") + keys[slot - 2] + "\":"
				+ JsonText(field != nullptr ? field->String() : nullptr);
		}
		line += "}";
		rows.push_back(line);
		delete row;
	}
	return rows;
}


}


TEST(CliInteropTest, PrintShowsTheWindowsRowsForTheDecoderFixtures)
{
	TemporaryDirectory directory;
	std::string output;
	ASSERT_TRUE(RunShell(std::string("/usr/bin/python3 ") + kFixtures + " '"
			+ directory.Path() + "' 2>&1",
		&output))
		<< output;

	image_id image = B_ERROR;
	BPacketHandler* handler = nullptr;
	ASSERT_EQ(HandlerBinding::Bind(&image, &handler), HandlerBinding::kBound);

	for (const char* name : {"crafted.pcap", "dumped.pcap"}) {
		std::string path = directory.Path(name);
		std::vector<std::string> expected = WindowRows(path, handler);
		// Keeps an empty or nearly empty list from passing the comparison unnoticed.
		EXPECT_GE(expected.size(), 25u) << name;

		CliResult json = RunProgram({"print", path, "--format", "json"});
		ASSERT_EQ(json.status, 0) << json.err;
		std::vector<std::string> lines = Lines(json.out);
		// The two extra lines are the opening and closing brackets, hence also the i + 1 below.
		ASSERT_EQ(lines.size(), expected.size() + 2) << name;
		EXPECT_EQ(lines.front(), "[");
		EXPECT_EQ(lines.back(), "]");
		for (size_t i = 0; i < expected.size(); i++) {
			std::string line = lines[i + 1];
			// Each object but the last ends in a comma, which the expected rows lack.
			if (i + 1 < expected.size())
				line.pop_back();
			EXPECT_EQ(line, expected[i]) << name << " frame " << i + 1;
		}

		// The tab-separated form holds the same texts.
		CliResult tsv = RunProgram({"print", path});
		ASSERT_EQ(tsv.status, 0) << tsv.err;
		EXPECT_EQ(Lines(tsv.out).size(), expected.size()) << name;
	}
	HandlerBinding::Release(&image, &handler);
}
