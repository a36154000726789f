/*
 * Checks what MonitorBridge does in a process without CAP_NET_RAW, where opening an interface
 * depends on the program named by RAYDRIFT_CAPTURE_HELPER. WithoutRawSocket() forks, and the child
 * drops the capability, sets the variable, sends its standard error into a temporary file and runs
 * the body. The parent gets back an exit code and that text. One test provokes three failures and
 * compares their messages; the other opens a TAP interface through the built helper and reads a
 * frame back.
 */
#include "tests/platform/drivers/RawSocketCapability.h"
#include "tests/platform/drivers/TapInterface.h"

#include <MonitorBridge.h>

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>

#include <grp.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

const int kLinkRadiotap = 803;

// A folder of the test's own: a stand-in for /sys/class/net and the files
// the helper's variable points at.
class Scratch {
public:
	Scratch()
	{
		char pattern[] = "/tmp/raydrift-helper-XXXXXX";
		fRoot = mkdtemp(pattern);
	}

	~Scratch()
	{
		std::filesystem::remove_all(fRoot);
	}

	std::string AddInterface(const char* name, const char* type)
	{
		std::filesystem::create_directories(fRoot / "net" / name);
		std::ofstream(fRoot / "net" / name / "type") << type << "\n";
		return (fRoot / "net").string();
	}

	std::filesystem::path fRoot;
};


// Runs body in a child that has no CAP_NET_RAW, with RAYDRIFT_CAPTURE_HELPER
// set to helper; its exit code, and in *error what it wrote to standard
// error.
int
WithoutRawSocket(const std::string& helper, const std::function<int()>& body,
	std::string* error)
{
	char pattern[] = "/tmp/raydrift-helper-stderr-XXXXXX";
	int errors = mkstemp(pattern);
	if (errors < 0)
		return -1;
	// The open descriptor keeps the file usable in both processes, so its name can go at once and
	// nothing stays in /tmp however the child ends.
	unlink(pattern);
	fflush(stderr);
	pid_t child = fork();
	if (child == 0) {
		// Dropped in the child alone, so the test process keeps its own rights. Code 101 differs
		// from the codes 0 to 5 that the bodies return.
		if (!DropRawSocketCapability())
			_exit(101);
		setenv("RAYDRIFT_CAPTURE_HELPER", helper.c_str(), 1);
		dup2(errors, 2);
		_exit(body());
	}
	int status = 0;
	if (child < 0 || waitpid(child, &status, 0) != child)
		return -1;
	std::string text(4096, '\0');
	// The child's writes moved the file offset that both processes share, so this reads from
	// offset 0 explicitly. Text beyond 4096 bytes is cut off.
	ssize_t count = pread(errors, text.data(), text.size(), 0);
	close(errors);
	text.resize(count > 0 ? static_cast<size_t>(count) : 0);
	*error = text;
	return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}


std::string
GroupName(gid_t group)
{
	struct group* entry = getgrgid(group);
	return entry != nullptr ? entry->gr_name : std::to_string(group);
}

}


TEST(MonitorBridgeHelperTest, WithoutRawSocketsTheOpenFailsAsBeforeAndSaysWhy)
{
	Scratch scratch;
	// The bridge takes loopback for a monitor interface here; the helper
	// looks for itself.
	std::string net = scratch.AddInterface("lo", "803");
	std::string unrunnable = (scratch.fRoot / "not-executable").string();
	std::ofstream(unrunnable) << "#!/bin/sh\n";
	// Without any execute bit the run fails with "Permission denied" even for root.
	chmod(unrunnable.c_str(), 0644);
	std::string missing = (scratch.fRoot / "missing-helper").string();
	const std::string prefix
		= "wm3b2200bg/lo: capturing needs CAP_NET_RAW, and ";

	struct Case {
		const char* name;
		std::string helper;
		std::string reason;
	};
	const Case cases[] = {
		{"helper missing", missing,
			"cannot run the capture helper " + missing
				+ ": No such file or directory\n"},
		{"helper not executable", unrunnable,
			"cannot run the capture helper " + unrunnable
				+ ": Permission denied; it runs for members of the group "
				+ GroupName(getegid()) + " only (sudo adduser $USER "
				+ GroupName(getegid()) + ", then log in again)\n"},
		{"helper refuses", RAYDRIFT_CAPTURE_HELPER_BUILT,
			"the capture helper refused: lo is not a monitor-mode interface "
			"(its hardware type is 772, not 803 or 801)\n"},
	};
	for (const Case& test : cases) {
		SCOPED_TRACE(test.name);
		std::string error;
		int code = WithoutRawSocket(
			test.helper,
			[&] {
				MonitorBridge bridge(net.c_str());
				std::unique_ptr<DeviceHandle> handle;
				status_t status = bridge.Open("lo", &handle);
				return status == B_PERMISSION_DENIED && !handle ? 0 : 1;
			},
			&error);
		EXPECT_EQ(code, 0) << error;
		// The text up to the first ": " is left out of the comparison.
		EXPECT_EQ(error.substr(error.find(": ") + 2), prefix + test.reason);
	}
}


TEST(MonitorBridgeHelperTest, WithoutRawSocketsTheHelperOpensAndFramesArrive)
{
	TapInterface tap(kLinkRadiotap);
	if (!tap.IsReady())
		GTEST_SKIP() << "no TAP interface: " << tap.Failure();

	// A plain radiotap header, then the frame the bridge delivers.
	const std::vector<uint8> written = {0, 0, 8, 0, 0, 0, 0, 0, 0x08, 0x01,
		0x2c, 0x00, 0x02, 0x11, 0x22, 0x33, 0x44, 0x55, 0x02, 0x66, 0x77, 0x88,
		0x99, 0x42, 0x02, 0xaa, 0xbb, 0xcc, 0xdd, 0xee, 0x10, 0x00};
	// The header's length field, bytes 2 and 3 in little-endian order, says 8. The frame is
	// therefore the remaining 24 of the 32 bytes.
	const std::vector<uint8> frame(written.begin() + 8, written.end());

	std::string error;
	int code = WithoutRawSocket(
		RAYDRIFT_CAPTURE_HELPER_BUILT,
		[&] {
			MonitorBridge bridge;
			std::unique_ptr<DeviceHandle> handle;
			// Each step that fails has its own exit code, so the failed expectation tells how far
			// the child came.
			if (bridge.Open(tap.Name().c_str(), &handle) != B_OK)
				return 1;
			int32 ready = 0;
			if (handle->Control(10006, &ready) != B_OK || ready != 1)
				return 2;
			if (!tap.Write(written))
				return 3;
			uint8 buffer[2048];
			ssize_t count = handle->Read(buffer, sizeof(buffer));
			// A failed read has a negative count, which gives an empty vector and so a mismatch.
			if (std::vector<uint8>(buffer, buffer + (count > 0 ? count : 0))
				!= frame)
				return 4;
			bigtime_t time = 0;
			// Starts at 1 so that a call that reports success without storing a value fails the
			// test.
			uint64 dropped = 1;
			if (handle->Control(10007, &time) != B_OK || time <= 0
				|| handle->Control(10008, &dropped) != B_OK || dropped != 0)
				return 5;
			return 0;
		},
		&error);
	EXPECT_EQ(code, 0) << error;
	EXPECT_EQ(error, "");
}
