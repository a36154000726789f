// An add-on that has the row decoder but no details entry point still
// binds: print lists its rows, and show gives each frame as its bytes.

#include "tests/capture/file/CaptureBytes.h"
#include "tests/capture/store/TemporaryDirectory.h"
#include "tests/cli/CliRun.h"

#include "handler/HandlerBinding.h"
#include "handler/PacketHandler.h"

#include <gtest/gtest.h>

namespace {

// Lacking the details entry point must not fail the bind: the result is still kBound, and only the
// null from Details tells a caller to do without.
TEST(RowsOnlyTest, TheBindingReportsNoDetails)
{
	image_id image = B_ERROR;
	BPacketHandler* handler = nullptr;
	ASSERT_EQ(HandlerBinding::Bind(&image, &handler), HandlerBinding::kBound);
	EXPECT_EQ(HandlerBinding::Details(image), nullptr);
	HandlerBinding::Release(&image, &handler);
}


TEST(RowsOnlyTest, ShowGivesTheBytesAndPrintTheRows)
{
	TemporaryDirectory directory;
	CaptureBytes capture;
	// The magic number is that of a pcap file with microsecond times, and link type 105 is 802.11
	// without a radio header. The record is stamped one second, which show prints as 1.000000 and
	// print as 0.000000.
	capture.PcapHeader(0xa1b2c3d4, 105);
	capture.PcapRecord(1, 0,
		{0xd4, 0x00, 0x00, 0x00, 0x00, 0x1b, 0x2c, 0x3d, 0x4e, 0x5f});
	std::string path = directory.Path("ack.pcap");
	ASSERT_TRUE(capture.WriteTo(path));

	CliResult show = RunTool({"show", path, "--format", "json"});
	EXPECT_EQ(show.status, 0) << show.err;
	EXPECT_EQ(show.out,
		"[\n{\"frame\":1,\"time\":1.000000,\"fields\":[{\"name\":\"data.data\","
		"\"label\":\"Frame bytes (the decoder add-on gives no details)\","
		"\"value\":\"d4000000001b2c3d4e5f\",\"offset\":0,\"length\":10,"
		"\"children\":[]}]}\n]\n");

	// An acknowledgment carries only a receiver address, hence the empty column before it.
	CliResult print = RunTool({"print", path});
	EXPECT_EQ(print.status, 0) << print.err;
	EXPECT_EQ(print.out,
		"1\t0.000000\t\t00:1b:2c:3d:4e:5f\tcontrol\tacknowledgment\n");
}

}
