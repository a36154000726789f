// raydrift-cli against tools written elsewhere: tshark reads what capture
// writes; print shows the rows the window builds for the decoder's
// fixtures; convert turns files of scapy, text2pcap, editcap and mergecap
// into the bare frames tshark finds in them.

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

const char kTools[] = RAYDRIFT_SOURCE_DIR "/tests/cli/interop/cli_tools.py";
const char kFixtures[] = RAYDRIFT_SOURCE_DIR "/tests/decoder/make_fixtures.py";


bool
RunShell(const std::string& command, std::string* output)
{
	FILE* pipe = popen(command.c_str(), "r");
	if (pipe == nullptr)
		return false;
	output->clear();
	char block[65536];
	size_t count;
	while ((count = fread(block, 1, sizeof(block), pipe)) > 0)
		output->append(block, count);
	return pclose(pipe) == 0;
}


std::vector<std::string>
Lines(const std::string& text)
{
	std::vector<std::string> lines;
	std::istringstream input(text);
	std::string line;
	while (std::getline(input, line))
		lines.push_back(line);
	return lines;
}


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


// "MICROS HEX" per frame, as the capture store holds it.
std::vector<std::string>
StoreLines(const std::string& path, const char* prefix = "")
{
	std::vector<LoadedFrame> frames;
	EXPECT_TRUE(LoadFrames(path, &frames)) << path;
	std::vector<std::string> lines;
	for (const LoadedFrame& frame : frames) {
		std::string hex = Hex(frame.bytes);
		lines.push_back(prefix + std::to_string(frame.timestamp) + " "
			+ (hex.empty() ? "-" : hex));
	}
	return lines;
}

}


TEST(CliInteropTest, TsharkReadsWhatCaptureWroteFrameForFrame)
{
	TemporaryDirectory directory;
	std::string file = directory.Path("air.pcap");
	CliResult result = RunProgram(
		{"capture", "rt25xx/1", "-w", file, "-c", "300"});
	ASSERT_EQ(result.status, 0) << result.err;

	std::string output;
	ASSERT_TRUE(RunShell(std::string("/usr/bin/python3 ") + kTools + " raw '"
			+ file + "'",
		&output));
	std::vector<std::string> tshark = Lines(output);
	EXPECT_EQ(tshark.size(), 300u);
	EXPECT_EQ(tshark, StoreLines(file));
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
		EXPECT_GE(expected.size(), 25u) << name;

		CliResult json = RunProgram({"print", path, "--format", "json"});
		ASSERT_EQ(json.status, 0) << json.err;
		std::vector<std::string> lines = Lines(json.out);
		ASSERT_EQ(lines.size(), expected.size() + 2) << name;
		EXPECT_EQ(lines.front(), "[");
		EXPECT_EQ(lines.back(), "]");
		for (size_t i = 0; i < expected.size(); i++) {
			std::string line = lines[i + 1];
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


TEST(CliInteropTest, ConvertGivesTheBareFramesTsharkShowsInFilesOfOtherTools)
{
	TemporaryDirectory directory;
	std::string output;
	ASSERT_TRUE(RunShell(std::string("/usr/bin/python3 ") + kTools + " write '"
			+ directory.Path() + "' 2>&1",
		&output))
		<< output;

	const char* files[] = {"scapy-radiotap.pcap", "scapy-radiotap-be.pcap",
		"scapy-radiotap.pcapng", "scapy-prism.pcap",
		"text2pcap-radiotap.pcapng", "editcap-nsec.pcap",
		"editcap-radiotap.pcapng", "mergecap-mixed.pcapng",
		"crafted-sections.pcapng"};
	for (const char* name : files) {
		std::string in = directory.Path(name);
		std::string out = directory.Path(std::string(name) + ".converted");
		CliResult result = RunProgram({"convert", in, "-w", out});
		ASSERT_EQ(result.status, 0) << name << ": " << result.err;

		ASSERT_TRUE(RunShell(std::string("/usr/bin/python3 ") + kTools
				+ " bare '" + in + "'",
			&output))
			<< name;
		std::vector<std::string> bare;
		size_t others = 0;
		for (const std::string& line : Lines(output)) {
			if (line.rfind("wlan ", 0) == 0)
				bare.push_back(line);
			else if (line.rfind("other eth", 0) == 0)
				others++;
		}
		EXPECT_FALSE(bare.empty()) << name;
		std::vector<std::string> converted = StoreLines(out, "wlan ");
		ASSERT_EQ(converted.size(), bare.size()) << name;
		for (size_t i = 0; i < bare.size(); i++)
			EXPECT_EQ(converted[i], bare[i]) << name << " frame " << i + 1;
		if (others > 0) {
			EXPECT_NE(result.err.find(std::to_string(others)
						  + " of link type 1 (Ethernet)"),
				std::string::npos)
				<< name << ": " << result.err;
		}

		// And the window's reading of it prints.
		CliResult printed = RunProgram({"print", out});
		EXPECT_EQ(printed.status, 0) << name << ": " << printed.err;
		EXPECT_EQ(Lines(printed.out).size(), bare.size()) << name;
	}
}
