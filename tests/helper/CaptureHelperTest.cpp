/*
 * Runs the built capture helper as a separate process and checks its answer, its exit code and the
 * descriptors it hands over. HelperRun does the whole exchange in its constructor, so a test only
 * reads the results. Refusals are checked with names alone, while the other cases need a TAP
 * interface given a chosen hardware type and are skipped where none can be made. An opened socket
 * is examined through the kernel and then by sending a frame through it.
 */
#include "tests/helper/HelperRun.h"
#include "tests/platform/drivers/TapInterface.h"

#include "helper/CaptureHelperProtocol.h"

#include <gtest/gtest.h>

#include <cstring>

#include <linux/if_packet.h>
#include <net/if.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

// Hardware types as Linux numbers them, the same values that a bound packet socket reports in
// sll_hatype.
const int kLinkEthernet = 1;
const int kLinkIEEE80211 = 801;
const int kLinkRadiotap = 803;


// Gives -1 for a helper killed by a signal and for one that never ran, whose wait status stays -1;
// neither can pass for a real exit code.
int
ExitCode(const HelperRun& run)
{
	return WIFEXITED(run.fWaitStatus) ? WEXITSTATUS(run.fWaitStatus) : -1;
}


// A refusal is a proper answer: status and reason come over the channel, no descriptor comes with
// them, and the helper exits with 1.
void
ExpectRefused(const HelperRun& run, const std::string& reason)
{
	EXPECT_TRUE(run.fAnswered) << run.fError;
	EXPECT_EQ(run.fStatus, kCaptureHelperRefused);
	EXPECT_NE(run.fText.find(reason), std::string::npos) << run.fText;
	EXPECT_TRUE(run.fDescriptors.empty());
	EXPECT_EQ(ExitCode(run), 1);
}

}


TEST(CaptureHelperTest, HostileRequestsAreRefusedWithTheirReasonAndNoSocket)
{
	struct Case {
		const char* name;
		std::vector<std::string> arguments;
		const char* reason;
	};
	const Case cases[] = {
		{"loopback", {"lo"},
			"lo is not a monitor-mode interface (its "
			"hardware type is 772, not 803 or 801)"},
		{"relative path", {"../x"}, "holds a '/'"},
		{"device path", {"/dev/net/tun"}, "holds a '/'"},
		{"a path to an interface", {"/sys/net/lo"}, "holds a '/'"},
		{"parent folder", {".."}, "a folder's"},
		{"this folder", {"."}, "a folder's"},
		{"16 bytes", {"abcdefghijklmnop"}, "longer than 15 bytes"},
		{"far too long", {std::string(5000, 'w')}, "longer than 15 bytes"},
		{"empty", {""}, "is empty"},
		{"a space", {"wlan0 mon"}, "a character no interface's does"},
		{"an alias", {"lo:1"}, "a character no interface's does"},
		{"a newline", {"lo\n"}, "a character no interface's does"},
		{"not ASCII", {"w\xc3\xa4n0"}, "a character no interface's does"},
		{"no interface of that name", {"rdnone0"},
			"there is no interface "
			"rdnone0"},
		{"no argument", {}, "exactly one argument"},
		{"an extra argument", {"lo", "wlan0"}, "exactly one argument"},
		{"an option", {"--interface", "lo"}, "exactly one argument"},
	};
	for (const Case& test : cases) {
		SCOPED_TRACE(test.name);
		HelperRun run(test.arguments);
		ExpectRefused(run, test.reason);
		// The reason travels in the reply alone; standard error stays empty.
		EXPECT_EQ(run.fError, "");
	}
}


// With no usable channel the helper cannot reply, so it explains itself on standard error and
// exits with 2, apart from the 1 of a refusal. The stream case is the telling one: there a peer
// exists that could have received an answer.
TEST(CaptureHelperTest, WithoutItsSocketPairItSaysSoAndOpensNothing)
{
	struct Case {
		const char* name;
		HelperChannel channel;
	};
	const Case cases[] = {
		{"descriptor 3 closed", kChannelNone},
		{"descriptor 3 a file", kChannelFile},
		{"descriptor 3 a stream socket", kChannelStream},
	};
	for (const Case& test : cases) {
		SCOPED_TRACE(test.name);
		HelperRun run({"lo"}, test.channel);
		EXPECT_FALSE(run.fAnswered);
		EXPECT_EQ(ExitCode(run), 2);
		EXPECT_NE(run.fError.find("descriptor 3 is not the Unix socket"),
			std::string::npos)
			<< run.fError;
	}
}


TEST(CaptureHelperTest, RefusesAnOrdinaryTap)
{
	TapInterface tap(kLinkEthernet);
	if (!tap.IsReady())
		GTEST_SKIP() << "no TAP interface: " << tap.Failure();
	HelperRun run({tap.Name()});
	ExpectRefused(run,
		tap.Name()
			+ " is not a monitor-mode interface (its "
			  "hardware type is 1,");
}


TEST(CaptureHelperTest, HandsOverASocketBoundToTheMonitorInterface)
{
	for (int type : {kLinkRadiotap, kLinkIEEE80211}) {
		SCOPED_TRACE(type);
		TapInterface tap(type);
		if (!tap.IsReady())
			GTEST_SKIP() << "no TAP interface: " << tap.Failure();
		HelperRun run({tap.Name()});
		EXPECT_EQ(ExitCode(run), 0) << run.fText << run.fError;
		EXPECT_EQ(run.fStatus, kCaptureHelperOpened);
		EXPECT_EQ(run.fText, "opened " + tap.Name());
		// Fatal, because the descriptor is taken by index next. HelperRun keeps ownership and
		// closes it.
		ASSERT_EQ(run.fDescriptors.size(), 1u);
		int capture = run.fDescriptors[0];

		struct sockaddr_ll bound;
		socklen_t size = sizeof(bound);
		ASSERT_EQ(getsockname(capture,
					  reinterpret_cast<struct sockaddr*>(&bound), &size),
			0);
		EXPECT_EQ(bound.sll_family, AF_PACKET);
		// The index ties the socket to this very interface; a packet socket bound to none would
		// report 0.
		EXPECT_EQ(bound.sll_ifindex,
			static_cast<int>(if_nametoindex(tap.Name().c_str())));
		EXPECT_EQ(bound.sll_hatype, type);
		int socketType = 0;
		size = sizeof(socketType);
		ASSERT_EQ(getsockopt(capture, SOL_SOCKET, SO_TYPE, &socketType, &size),
			0);
		EXPECT_EQ(socketType, SOCK_RAW);

		// Whole frames, as the bridge reads them itself.
		std::vector<uint8> frame = {0, 0, 8, 0, 0, 0, 0, 0, 0x80, 0, 0, 0, 0xff,
			0xff, 0xff, 0xff, 0xff, 0xff, 2, 1, 2, 3, 4, 5, 2, 1, 2, 3, 4, 5,
			static_cast<uint8>(type), 0};
		// Written after the socket is bound, so the frame is queued for the recv below. Its 32
		// bytes are an 8-byte radiotap header and the start of a beacon; the type's low byte, 0x23
		// for 803 and 0x21 for 801, makes the two rounds differ.
		ASSERT_TRUE(tap.Write(frame));
		uint8 buffer[256];
		ssize_t count = recv(capture, buffer, sizeof(buffer), 0);
		ASSERT_EQ(count, static_cast<ssize_t>(frame.size()));
		EXPECT_EQ(std::vector<uint8>(buffer, buffer + count), frame);
	}
}
