// raydrift-cli show against tshark, field by field by display-filter name
// (tests/details/details_interop.py does the comparing): frames of every
// kind with real element sets made with scapy, the decoder's and convert's
// interop captures, and a capture of the simulated radio's scene.

#include "handler/HandlerBinding.h"
#include "handler/PacketHandler.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

namespace {

const char kScript[] = RAYDRIFT_SOURCE_DIR "/tests/details/details_interop.py";
const char kCli[] = RAYDRIFT_BINARY_DIR "/bin/raydrift-cli";


// Runs the command through the shell with standard error merged into the returned output, so a
// failure message can show both. The status is what pclose gives, 0 only for a normal exit with
// code 0, or -1 when the shell could not be started. Callers put paths in single quotes, so a path
// must not hold one itself.
std::string
RunCommand(const std::string& command, int* status)
{
	std::string output;
	FILE* pipe = popen((command + " 2>&1").c_str(), "r");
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


class DetailsInteropTest : public ::testing::Test {
protected:
	void SetUp() override
	{
		// A writable array, because mkdtemp replaces the X's in place.
		char pattern[] = "/tmp/raydrift-details-XXXXXX";
		ASSERT_NE(mkdtemp(pattern), nullptr);
		fDirectory = pattern;
	}

	void TearDown() override
	{
		std::filesystem::remove_all(fDirectory);
	}

	// Passes only when the script exits with 0, reports no differences and did compare something.
	void Compare(const std::string& capture)
	{
		int status;
		std::string output = RunCommand(std::string("/usr/bin/python3 '")
				+ kScript + "' compare '" + kCli + "' '" + capture + "'",
			&status);
		EXPECT_EQ(status, 0) << output;
		// The script's summary names the frames and fields compared.
		EXPECT_NE(output.find(" 0 differences"), std::string::npos) << output;
		// Without this, a capture that yields no frames would pass as free of differences. The
		// leading space keeps "10 frames" from matching.
		EXPECT_EQ(output.find(" 0 frames"), std::string::npos) << output;
	}

	std::string fDirectory;
};


TEST_F(DetailsInteropTest, FramesOfEveryKindWithRealElementSetsAgree)
{
	int status;
	std::string output = RunCommand(std::string("/usr/bin/python3 '") + kScript
			+ "' write '" + fDirectory + "'",
		&status);
	ASSERT_EQ(status, 0) << output;
	Compare(fDirectory + "/elements.pcap");
}


TEST_F(DetailsInteropTest, TheDecoderInteropCapturesAgree)
{
	int status;
	std::string output = RunCommand("/usr/bin/python3 '" RAYDRIFT_SOURCE_DIR
									"/tests/decoder/make_fixtures.py' '"
			+ fDirectory + "'",
		&status);
	ASSERT_EQ(status, 0) << output;
	Compare(fDirectory + "/crafted.pcap");
	Compare(fDirectory + "/dumped.pcap");
}


TEST_F(DetailsInteropTest, TheCapturesOfTheOtherToolsAgreeOnceConverted)
{
	int status;
	std::string output
		= RunCommand("/usr/bin/python3 '" RAYDRIFT_SOURCE_DIR
					 "/tests/capture/file/interop/capture_tools.py' write '"
				+ fDirectory + "'",
			&status);
	ASSERT_EQ(status, 0) << output;
	// Each capture is converted first and the result compared, under a name made from the
	// source's: scapy-prism.pcap becomes scapy-prism.pcap.105.pcap. A failed conversion ends the
	// test, as there would be nothing to compare.
	for (const char* capture :
		{"scapy-105.pcap", "text2pcap-105.pcap", "scapy-radiotap.pcap",
			"scapy-prism.pcap", "text2pcap-radiotap.pcapng",
			"mergecap-mixed.pcapng", "crafted-sections.pcapng"}) {
		std::string converted = fDirectory + "/" + capture + ".105.pcap";
		output = RunCommand(std::string("'") + kCli + "' convert '" + fDirectory
				+ "/" + capture + "' -w '" + converted + "'",
			&status);
		ASSERT_EQ(status, 0) << capture << ": " << output;
		Compare(converted);
	}
}


// The tool under test records the capture itself, so this covers its own writer as well as show.
TEST_F(DetailsInteropTest, TheSimulatedRadiosSceneAgrees)
{
	std::string capture = fDirectory + "/scene.pcap";
	int status;
	std::string output = RunCommand(std::string("'") + kCli
			+ "' capture rt25xx/0 -w '" + capture + "' -c 2000",
		&status);
	ASSERT_EQ(status, 0) << output;
	Compare(capture);
}


// Release takes the image by address and must leave it in a state for which Details gives null, so
// no entry point can be fetched through a released binding.
TEST(DetailsBindingTest, TheBoundAddOnHasTheDetailsEntryPoint)
{
	image_id image = B_ERROR;
	BPacketHandler* handler = nullptr;
	ASSERT_EQ(HandlerBinding::Bind(&image, &handler), HandlerBinding::kBound);
	EXPECT_NE(HandlerBinding::Details(image), nullptr);
	HandlerBinding::Release(&image, &handler);
	EXPECT_EQ(HandlerBinding::Details(image), nullptr);
}

}
