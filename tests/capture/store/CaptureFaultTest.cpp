#include "capture/Capture.h"
#include "capture/Packet.h"

#include "tests/capture/store/FileBytes.h"
#include "tests/capture/store/PcapBuilder.h"
#include "tests/capture/store/TemporaryDirectory.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <csignal>
#include <sched.h>
#include <sys/mount.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

// Child exit codes.
const int kSaveFailed = 0;
const int kSaveSucceeded = 1;
const int kSetUpFailed = 2;
const int kNotPossible = 3;
const int kFailedWithoutReason = 4;


void
FillCapture(Capture* capture, size_t packets, size_t length)
{
	for (size_t i = 0; i < packets; i++) {
		std::vector<uint8> data = pattern_bytes(length, i);
		capture->AddPacket(new BPacket(data.data(), data.size(), i * 1000));
	}
}


int
WaitForChild(pid_t child)
{
	int status = 0;
	if (waitpid(child, &status, 0) != child || !WIFEXITED(status))
		return -1;
	return WEXITSTATUS(status);
}


// Saves in a child under a file-size limit, SIGXFSZ ignored so writes
// past it fail with EFBIG. The child's exit code; a failed save whose
// errno says something else is kFailedWithoutReason.
int
SaveUnderLimit(Capture* capture, const std::string& path, rlim_t limit)
{
	pid_t child = fork();
	if (child < 0)
		return -1;
	if (child == 0) {
		signal(SIGXFSZ, SIG_IGN);
		struct rlimit size = {limit, limit};
		if (setrlimit(RLIMIT_FSIZE, &size) != 0)
			_exit(kSetUpFailed);
		errno = 0;
		if (capture->SavePackets(path.c_str()))
			_exit(kSaveSucceeded);
		_exit(errno == EFBIG ? kSaveFailed : kFailedWithoutReason);
	}
	return WaitForChild(child);
}


class CaptureFaultTest : public testing::Test {
protected:
	void SetUp() override
	{
		fOld = fDirectory.Path("old.pcap");
		PcapBuilder old;
		for (uint32 i = 0; i < 20; i++)
			old.Record(i, i, pattern_bytes(100, i + 1000));
		fOldBytes = old.fBytes;
		ASSERT_TRUE(write_file(fOld, fOldBytes));
	}

	void ExpectOldFileIntact(const std::string& directory)
	{
		EXPECT_EQ(read_file(fOld), fOldBytes);
		EXPECT_EQ(list_directory(directory),
			std::vector<std::string>{"old.pcap"});
	}

	TemporaryDirectory fDirectory;
	std::string fOld;
	std::vector<uint8> fOldBytes;
};

}


TEST_F(CaptureFaultTest, FileSizeLimitFailsSaveAndKeepsOldFile)
{
	// Each limit stops the writer at another place: inside the file header,
	// inside a record header, inside a record's data, at the last byte.
	Capture capture(nullptr);
	FillCapture(&capture, 50, 1000);
	const rlim_t limits[] = {0, 10, 24 + 8, 24 + 16 + 500, 24 + 50 * 1016 - 1};

	for (rlim_t limit : limits) {
		int result = SaveUnderLimit(&capture, fOld, limit);
		EXPECT_TRUE(result == kSaveFailed || result == kFailedWithoutReason)
			<< "limit " << limit << ": " << result;
		ExpectOldFileIntact(fDirectory.Path());
	}

	// The same save without a limit succeeds, so the limit was the cause.
	ASSERT_TRUE(capture.SavePackets(fOld.c_str()));
	EXPECT_EQ(read_file(fOld).size(), 24u + 50 * 1016);
}


TEST_F(CaptureFaultTest, AWriteCutShortSaysWhy)
{
	// The kernel takes what fits under the limit and says EFBIG only to the
	// next write; a save that stopped at the short one left errno as it was.
	Capture capture(nullptr);
	FillCapture(&capture, 50, 1000);
	const rlim_t limits[] = {10, 24 + 8, 24 + 16 + 500, 24 + 50 * 1016 - 1};

	for (rlim_t limit : limits) {
		EXPECT_EQ(SaveUnderLimit(&capture, fOld, limit), kSaveFailed)
			<< "limit " << limit << " (4: errno was not EFBIG)";
		ExpectOldFileIntact(fDirectory.Path());
	}
}


TEST_F(CaptureFaultTest, FullFileSystemFailsSaveAndKeepsOldFile)
{
	std::string mountPoint = fDirectory.Path("small");
	ASSERT_EQ(mkdir(mountPoint.c_str(), 0700), 0);
	std::string old = mountPoint + "/old.pcap";

	Capture capture(nullptr);
	FillCapture(&capture, 200, 1500);

	pid_t child = fork();
	ASSERT_GE(child, 0);
	if (child == 0) {
		// A private mount namespace: the tiny file system is gone with the
		// child, whatever happens.
		if (unshare(CLONE_NEWNS) != 0
			|| mount(NULL, "/", NULL, MS_REC | MS_PRIVATE, NULL) != 0
			|| mount("raydrift-full", mountPoint.c_str(), "tmpfs", 0,
				   "size=128k,mode=0700")
				!= 0)
			_exit(kNotPossible);
		if (!write_file(old, fOldBytes))
			_exit(kSetUpFailed);
		if (capture.SavePackets(old.c_str()))
			_exit(kSaveSucceeded);
		if (read_file(old) != fOldBytes)
			_exit(kSetUpFailed + 10);
		if (list_directory(mountPoint) != std::vector<std::string>{"old.pcap"})
			_exit(kSetUpFailed + 11);

		// Room again: the same save now goes through.
		Capture small(nullptr);
		FillCapture(&small, 10, 100);
		_exit(small.SavePackets(old.c_str()) ? kSaveFailed : kSetUpFailed + 12);
	}
	int result = WaitForChild(child);
	if (result == kNotPossible)
		GTEST_SKIP()
			<< "no private mount namespace with tmpfs here (needs root)";
	EXPECT_EQ(result, kSaveFailed)
		<< "1: saved on a full file system; 12: old file changed; "
		   "13: temporary file left; 14: could not save once there was room";
}
