/*
 * Checks the bytes a save writes and what it does to the file system around them. Captures with
 * known packets are saved into temporary directories, and the files are compared with bytes from a
 * builder, with a fixed header or with what was there before. A save must replace the old file as
 * a whole, keep its permission bits and follow symbolic links. A save that fails must leave the
 * old file as it was and no other file beside it. Where permissions matter the save runs in a
 * child process, as root would pass the checks.
 */
#include "capture/Capture.h"
#include "capture/Packet.h"

#include "tests/capture/store/FileBytes.h"
#include "tests/capture/store/PcapBuilder.h"
#include "tests/capture/store/TemporaryDirectory.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <climits>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

// What a capture without packets is saved as. Written out byte by byte, so it checks the saved
// byte order without relying on the builder.
const std::vector<uint8> kHeader = {
	0xd4,
	0xc3,
	0xb2,
	0xa1,
	0x02,
	0x00,
	0x04,
	0x00,
	0x00,
	0x00,
	0x00,
	0x00,
	0x00,
	0x00,
	0x00,
	0x00,
	0xff,
	0xff,
	0x00,
	0x00,
	0x69,
	0x00,
	0x00,
	0x00,
};


// Keeps the permission bits and drops the file type. On failure it gives -1, which equals none of
// the modes the tests expect.
mode_t
ModeOf(const std::string& path)
{
	struct stat status;
	if (stat(path.c_str(), &status) != 0)
		return static_cast<mode_t>(-1);
	return status.st_mode & 07777;
}


// A capture with a few packets whose file form is known byte for byte.
void
FillCapture(Capture* capture, PcapBuilder* expected)
{
	// The packets cover the special cases: one with a null pointer and no data, and one with a
	// stamp earlier than those before it, which must not be sorted. The stamp 1700000000654321
	// goes into the file as 1700000000 seconds and 654321 micros.
	std::vector<uint8> beacon = pattern_bytes(120, 11);
	std::vector<uint8> ack = pattern_bytes(10, 12);
	capture->AddPacket(new BPacket(beacon.data(), beacon.size(),
		1700000000LL * 1000000 + 654321));
	capture->AddPacket(
		new BPacket(nullptr, 0, 1700000000LL * 1000000 + 654322));
	capture->AddPacket(new BPacket(ack.data(), ack.size(), 1));
	expected->Record(1700000000, 654321, beacon)
		.Record(1700000000, 654322, {})
		.Record(0, 1, ack);
}


// Saves in a child that is not root, since root writes anywhere: 0 when the
// save was refused, 1 when it went through, 3 when root could not be dropped.
int
SaveAsAnotherUser(Capture* capture, const std::string& path)
{
	// The child works on its own copy of the capture, so its exit status is the one thing that
	// tells the parent the result. Started without root's rights, it simply keeps the user it has.
	pid_t child = fork();
	if (child < 0)
		return -1;
	if (child == 0) {
		// The group has to change first: after setuid the process no longer has the right to
		// change it.
		if (geteuid() == 0 && (setgid(65534) != 0 || setuid(65534) != 0))
			_exit(3);
		// _exit skips destructors and exit handlers, which belong to the parent; the child must
		// not clean up or go on with the tests.
		_exit(capture->SavePackets(path.c_str()) ? 1 : 0);
	}
	int status = 0;
	// A child ended by a signal has no exit status and counts as -1, not as a refused save.
	if (waitpid(child, &status, 0) != child || !WIFEXITED(status))
		return -1;
	return WEXITSTATUS(status);
}

}


TEST(CaptureSaveTest, WritesHeaderAndRecordsExactly)
{
	TemporaryDirectory directory;
	std::string path = directory.Path("out.pcap");

	Capture empty(nullptr);
	ASSERT_TRUE(empty.SavePackets(path.c_str()));
	EXPECT_EQ(read_file(path), kHeader);

	Capture capture(nullptr);
	PcapBuilder expected;
	FillCapture(&capture, &expected);
	// Saves over the file from the step before, so the new content must replace the header-only
	// file.
	ASSERT_TRUE(capture.SavePackets(path.c_str()));
	EXPECT_EQ(read_file(path), expected.fBytes);
	EXPECT_EQ(capture.GetPacketAt(0)->fLength, 120u);
	EXPECT_EQ(capture.GetPacketAt(3), nullptr);

	// Only the saved file is left: no temporary file beside it.
	EXPECT_EQ(list_directory(directory.Path()),
		std::vector<std::string>{"out.pcap"});
}


TEST(CaptureSaveTest, OverwriteReplacesWholeContent)
{
	TemporaryDirectory directory;
	std::string path = directory.Path("out.pcap");
	// Far longer than the 24 bytes that replace it, so a save that did not drop the old content
	// would leave a tail.
	ASSERT_TRUE(write_file(path, pattern_bytes(100000, 1)));

	Capture empty(nullptr);
	ASSERT_TRUE(empty.SavePackets(path.c_str()));
	EXPECT_EQ(read_file(path), kHeader);
}


// Stamps at the edges of the format: 0, the step from 999999 micros to a full second, and seconds
// around 0x80000000, where a signed 32-bit value would turn negative. Each of the 10 stamps is
// saved with 7 lengths, which makes 70 packets.
TEST(CaptureSaveTest, RoundTripKeepsPacketsExactly)
{
	const int64 second = 1000000;
	const int64 stamps[] = {
		0,
		1,
		999999,
		second,
		second + 1,
		1700000000 * second + 123456,
		0x7fffffffLL * second + 999999,
		0x80000000LL * second,
		0xffffffffLL * second,
		0xffffffffLL * second + 999999,
	};

	TemporaryDirectory directory;
	std::string path = directory.Path("round.pcap");
	Capture saved(nullptr);
	uint32 seed = 0;
	for (int64 stamp : stamps) {
		for (size_t length : {0, 1, 10, 14, 300, 1500, 2048}) {
			std::vector<uint8> data = pattern_bytes(length, seed++);
			saved.AddPacket(new BPacket(data.data(), data.size(), stamp));
		}
	}
	ASSERT_TRUE(saved.SavePackets(path.c_str()));

	Capture loaded(nullptr);
	ASSERT_TRUE(loaded.LoadPackets(path.c_str()));
	// Declared outside the loop because it is needed afterwards: the loaded capture must end at
	// the same index as the saved one.
	int32 i = 0;
	for (; BPacket* original = saved.GetPacketAt(i); i++) {
		BPacket* copy = loaded.GetPacketAt(i);
		ASSERT_NE(copy, nullptr) << i;
		EXPECT_EQ(copy->fTimestamp, original->fTimestamp) << i;
		ASSERT_EQ(copy->fLength, original->fLength) << i;
		// An empty packet may have no data pointer, and memcmp must not be given a null one even
		// for length 0.
		if (original->fLength > 0) {
			EXPECT_EQ(memcmp(copy->fData, original->fData, original->fLength),
				0)
				<< i;
		}
	}
	EXPECT_EQ(loaded.GetPacketAt(i), nullptr);
}


TEST(CaptureSaveTest, NewFileModeFollowsUmask)
{
	TemporaryDirectory directory;
	Capture capture(nullptr);
	for (mode_t mask : {022, 077, 002, 0}) {
		std::string path = directory.Path("new-" + std::to_string(mask));
		// The umask belongs to the whole process. It is put back before the assertions, since a
		// fatal one would leave the test with the changed mask. A mask of 077 gives a file of mode
		// 0600.
		mode_t previous = umask(mask);
		bool saved = capture.SavePackets(path.c_str());
		umask(previous);
		ASSERT_TRUE(saved);
		EXPECT_EQ(ModeOf(path), 0666 & ~mask) << std::oct << mask;
	}
}


TEST(CaptureSaveTest, ExistingFileKeepsPermissionBits)
{
	TemporaryDirectory directory;
	std::string path = directory.Path("kept.pcap");
	Capture capture(nullptr);
	for (mode_t mode : {0600, 0640, 0604, 0660, 0755}) {
		ASSERT_TRUE(write_file(path, {1, 2, 3}));
		// Set by chmod, which the umask does not touch, so the mode is exact. The same path serves
		// each round, and the save has to take over the bits the file has at that moment.
		ASSERT_EQ(chmod(path.c_str(), mode), 0);
		ASSERT_TRUE(capture.SavePackets(path.c_str()));
		EXPECT_EQ(ModeOf(path), mode) << std::oct << mode;
		EXPECT_EQ(read_file(path), kHeader);
	}
}


TEST(CaptureSaveTest, SymbolicLinkTargetIsReplacedAndLinkKept)
{
	TemporaryDirectory directory;
	ASSERT_EQ(mkdir(directory.Path("real").c_str(), 0700), 0);
	std::string target = directory.Path("real/capture.pcap");
	ASSERT_TRUE(write_file(target, {9, 9, 9}));
	ASSERT_EQ(chmod(target.c_str(), 0640), 0);

	// A null pointsTo means the absolute path of target, which is known only at run time. The
	// order matters: "chain" points to the link that "relative" made before it. "dangling" points
	// to a file that does not exist yet and that the save must create.
	struct Case {
		const char* link;
		const char* pointsTo;
		const char* replaced;
	} cases[] = {
		{"absolute", nullptr, "real/capture.pcap"},
		{"relative", "real/capture.pcap", "real/capture.pcap"},
		{"chain", "relative", "real/capture.pcap"},
		{"dangling", "real/new.pcap", "real/new.pcap"},
	};

	Capture capture(nullptr);
	PcapBuilder expected;
	FillCapture(&capture, &expected);
	for (const Case& c : cases) {
		std::string link = directory.Path(c.link);
		std::string pointsTo = c.pointsTo == nullptr ? target : c.pointsTo;
		ASSERT_EQ(symlink(pointsTo.c_str(), link.c_str()), 0);
		std::string replaced = directory.Path(c.replaced);
		// Puts the old bytes back, so the result of the round before cannot pass for this one.
		// Writing to the existing file leaves its mode at 0640, which is checked after the loop.
		ASSERT_TRUE(write_file(target, {9, 9, 9}));

		ASSERT_TRUE(capture.SavePackets(link.c_str())) << c.link;
		EXPECT_EQ(read_file(replaced), expected.fBytes) << c.link;

		struct stat status;
		// lstat looks at the link itself; stat would follow it and report the file behind it.
		ASSERT_EQ(lstat(link.c_str(), &status), 0);
		EXPECT_TRUE(S_ISLNK(status.st_mode)) << c.link;
		char buffer[PATH_MAX];
		// readlink does not end the text with a null byte, so the string is built from the
		// returned length. A failure gives -1 and is turned into an empty string.
		ssize_t length = readlink(link.c_str(), buffer, sizeof(buffer));
		EXPECT_EQ(std::string(buffer, length > 0 ? length : 0), pointsTo)
			<< c.link;
	}
	EXPECT_EQ(ModeOf(target), 0640u);
	// Nothing but the two targets may be in the directory, so a temporary file left beside a
	// target would show.
	EXPECT_EQ(list_directory(directory.Path("real")),
		(std::vector<std::string>{"capture.pcap", "new.pcap"}));
}


TEST(CaptureSaveTest, FailedSaveLeavesEverythingAsItWas)
{
	TemporaryDirectory directory;
	std::string old = directory.Path("old.pcap");
	std::vector<uint8> oldBytes = pattern_bytes(5000, 77);
	ASSERT_TRUE(write_file(old, oldBytes));
	ASSERT_EQ(mkdir(directory.Path("folder").c_str(), 0700), 0);
	// Two links that point to each other, so following either never reaches a file.
	ASSERT_EQ(symlink("loop-b", directory.Path("loop-a").c_str()), 0);
	ASSERT_EQ(symlink("loop-a", directory.Path("loop-b").c_str()), 0);
	std::vector<std::string> before = list_directory(directory.Path());

	Capture capture(nullptr);
	PcapBuilder expected;
	FillCapture(&capture, &expected);

	// In order: a directory, a missing parent, a file used as parent, a link loop, a path ending
	// in a slash, the empty path, a name longer than the usual limit of 255 bytes, and a path
	// longer than PATH_MAX.
	const std::string paths[] = {
		directory.Path("folder"),
		directory.Path("missing/out.pcap"),
		directory.Path("old.pcap/out.pcap"),
		directory.Path("loop-a"),
		directory.Path() + "/",
		"",
		directory.Path(std::string(300, 'n')),
		"/" + std::string(PATH_MAX + 10, 'p'),
	};
	for (const std::string& path : paths) {
		EXPECT_FALSE(capture.SavePackets(path.c_str())) << path.substr(0, 80);
		EXPECT_EQ(list_directory(directory.Path()), before)
			<< path.substr(0, 80);
		// list_directory does not go into subdirectories, so a file left inside the folder has to
		// be looked for separately.
		EXPECT_TRUE(list_directory(directory.Path("folder")).empty());
	}
	EXPECT_EQ(read_file(old), oldBytes);
}


TEST(CaptureSaveTest, UnwritableDirectoryKeepsOldFile)
{
	// The old file itself is writable; only replacing it is impossible. As
	// root the save runs in a child without root's rights.
	TemporaryDirectory directory;
	std::string old = directory.Path("old.pcap");
	std::vector<uint8> oldBytes = pattern_bytes(3000, 5);
	ASSERT_TRUE(write_file(old, oldBytes));
	ASSERT_EQ(chmod(old.c_str(), 0666), 0);
	// Without write permission on the directory no file can be created or renamed in it, whatever
	// the mode of the file itself. Reading stays possible for the checks below.
	ASSERT_EQ(chmod(directory.Path().c_str(), 0555), 0);

	Capture capture(nullptr);
	PcapBuilder expected;
	FillCapture(&capture, &expected);

	// Expects 0, a refused save, and not merely something other than 1: with 3 or -1 the save was
	// never tried or never finished.
	EXPECT_EQ(SaveAsAnotherUser(&capture, old), 0)
		<< "1: saved anyway, 3: could not drop root, -1: the child failed";

	EXPECT_EQ(read_file(old), oldBytes);
	EXPECT_EQ(list_directory(directory.Path()),
		std::vector<std::string>{"old.pcap"});
}


TEST(CaptureSaveTest, WriteProtectedFileIsNotReplaced)
{
	TemporaryDirectory directory;
	std::string old = directory.Path("old.pcap");
	std::vector<uint8> oldBytes = pattern_bytes(100, 6);
	ASSERT_TRUE(write_file(old, oldBytes));
	ASSERT_EQ(chmod(old.c_str(), 0444), 0);
	// The opposite of the test before: anyone may create and rename files here, so replacing the
	// file would work. Only heeding the file's own mode 0444 makes the save fail.
	ASSERT_EQ(chmod(directory.Path().c_str(), 0777), 0);

	Capture capture(nullptr);
	EXPECT_EQ(SaveAsAnotherUser(&capture, old), 0)
		<< "1: saved anyway, 3: could not drop root, -1: the child failed";
	EXPECT_EQ(read_file(old), oldBytes);
	EXPECT_EQ(list_directory(directory.Path()),
		std::vector<std::string>{"old.pcap"});
}


TEST(CaptureSaveTest, ALinkLoopFailsSayingSo)
{
	// raydrift-cli names the reason, so the save must leave it in errno.
	TemporaryDirectory directory;
	std::string first = directory.Path("first.pcap");
	std::string second = directory.Path("second.pcap");
	ASSERT_EQ(symlink(second.c_str(), first.c_str()), 0);
	ASSERT_EQ(symlink(first.c_str(), second.c_str()), 0);

	Capture capture(nullptr);
	PcapBuilder expected;
	FillCapture(&capture, &expected);
	// Cleared first, so that an ELOOP left over from an earlier call cannot pass for the one this
	// save must set.
	errno = 0;
	EXPECT_FALSE(capture.SavePackets(first.c_str()));
	EXPECT_EQ(errno, ELOOP);
	EXPECT_EQ(list_directory(directory.Path()),
		(std::vector<std::string>{"first.pcap", "second.pcap"}));
}
