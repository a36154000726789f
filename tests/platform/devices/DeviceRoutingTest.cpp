// The routing of the wrapped open/read/ioctl/close: published devices reach
// their driver, everything else reaches libc as it came.

#include <DeviceTesting.h>

#include <gtest/gtest.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <memory>
#include <string>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

// Each test runs against a tree that SetUp publishes, with one scripted driver whose devices each
// play a different behaviour, and TearDown takes the tree down again. The tests call open, read,
// ioctl and close as any program would and judge the outcome by return value, errno and the
// driver's own counts of opens, closes and frees. Some mount a further tree or unmount early to
// see what happens to open devices and to later opens. __real_open goes past the wrapper, so that
// one test can compare both results.
extern "C" int __real_open(const char* path, int flags, ...);

namespace {

// The driver answers through an int32: 1 for device 0, 0 for the quiet device.
const unsigned long kReadyRequest = 10006;

std::vector<uint8>
Bytes(const char* text)
{
	// strlen leaves out the terminating NUL, so "first" becomes the 5 bytes the read below counts.
	return std::vector<uint8>(text, text + strlen(text));
}


class DeviceRoutingTest : public testing::Test {
protected:
	void SetUp() override
	{
		fRadio = std::make_shared<ScriptedDriver>("rt25xx");
		// Device 0 plays its script read by read: "first", a read of 0 bytes, "second", then the
		// error. DeviceOpenReadControlClose depends on this order.
		fRadio
			->AddDevice("0",
				DeviceScript()
					.Frame(Bytes("first"))
					.EmptyRead()
					.Frame(Bytes("second"))
					.ThenFail(B_IO_ERROR))
			.AddDevice("quiet", DeviceScript().Answer(0))
			.AddDevice("locked", DeviceScript().FailOpen(B_PERMISSION_DENIED))
			.AddDevice("mute", DeviceScript().FailReadyRequest())
			.AddDevice("broken", DeviceScript().ReadError(-EPIPE))
			.AddDevice("failing", DeviceScript().ReadError(B_ERROR));
		// A fatal failure here keeps the test body from running without its tree.
		ASSERT_EQ(B_OK,
			MountDeviceTree(
				DeviceTree().AddDriver(fRadio).AddPlainEntry("log")));
	}

	void TearDown() override
	{
		// Also runs after tests that have unmounted already, so unmounting twice in a row must do
		// no harm.
		UnmountDeviceTree();
	}

	// Shared with the mounted tree, so a test can still read the counts after unmounting.
	std::shared_ptr<ScriptedDriver> fRadio;
};


TEST_F(DeviceRoutingTest, RegularFilesGoToLibcUnchanged)
{
	char path[] = "/tmp/raydrift-routing-XXXXXX";
	int writer = mkstemp(path);
	ASSERT_GE(writer, 0);
	ASSERT_EQ(5, write(writer, "bytes", 5));
	ASSERT_EQ(0, close(writer));

	int file = open(path, O_RDONLY);
	ASSERT_GE(file, 0);
	// Starts at a value FIONREAD cannot report, so the 5 below must have been written by the call.
	int available = -1;
	EXPECT_EQ(0, ioctl(file, FIONREAD, &available));
	EXPECT_EQ(5, available);
	char buffer[16];
	EXPECT_EQ(5, read(file, buffer, sizeof(buffer)));
	EXPECT_EQ(0, memcmp(buffer, "bytes", 5));
	EXPECT_EQ(0, read(file, buffer, sizeof(buffer)));
	EXPECT_EQ(0, close(file));
	unlink(path);

	// errno comes from libc.
	errno = 0;
	EXPECT_EQ(-1, open("/tmp/raydrift-no-such-dir/file", O_RDONLY));
	EXPECT_EQ(ENOENT, errno);
	errno = 0;
	// file was closed above and the failed open took no number, so the descriptor is still unused
	// here.
	EXPECT_EQ(-1, read(file, buffer, sizeof(buffer)));
	EXPECT_EQ(EBADF, errno);
	errno = 0;
	EXPECT_EQ(-1, close(-1));
	EXPECT_EQ(EBADF, errno);
	errno = 0;
	EXPECT_EQ(-1, ioctl(-1, FIONREAD, &available));
	EXPECT_EQ(EBADF, errno);
}


TEST_F(DeviceRoutingTest, CreatingOpenPassesTheMode)
{
	char directory[] = "/tmp/raydrift-mode-XXXXXX";
	ASSERT_NE(nullptr, mkdtemp(directory));
	std::string path = std::string(directory) + "/created";

	// With no mask the mode arrives in full; a mask of 077 would turn 0640 into 0600. The old mask
	// is put back before the first assertion can leave the test.
	mode_t mask = umask(0);
	// O_EXCL makes sure the file is new, since the mode has no effect on an existing one.
	int file = open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL, 0640);
	umask(mask);
	ASSERT_GE(file, 0);
	struct stat info;
	ASSERT_EQ(0, fstat(file, &info));
	EXPECT_EQ(0640u, info.st_mode & 0777);
	EXPECT_EQ(0, close(file));
	unlink(path.c_str());
	rmdir(directory);
}


TEST_F(DeviceRoutingTest, UnpublishedPathsUnderDevNetReachLibc)
{
	// The TAP bridge's tests open /dev/net/tun through the wrapped open.
	errno = 0;
	// Whether this succeeds depends on the machine, so the test expects the same outcome from both
	// calls, not a fixed one.
	int real = __real_open("/dev/net/tun", O_RDWR);
	int realError = errno;
	errno = 0;
	int routed = open("/dev/net/tun", O_RDWR);
	int routedError = errno;

	EXPECT_EQ(real >= 0, routed >= 0);
	if (routed >= 0) {
		struct stat info;
		ASSERT_EQ(0, fstat(routed, &info));
		EXPECT_TRUE(S_ISCHR(info.st_mode));
		EXPECT_EQ(0, close(routed));
	} else
		EXPECT_EQ(realError, routedError);
	if (real >= 0)
		close(real);
}


TEST_F(DeviceRoutingTest, PathsNamingNoPublishedDeviceFailWithENOENT)
{
	// In turn: an unknown device, a component too many, a driver without a device, an unknown
	// driver, a plain entry used as a driver, the wrong case, and a missing slash.
	const char* paths[] = {
		"/dev/net/rt25xx/9",
		"/dev/net/rt25xx/0/more",
		"/dev/net/rt25xx",
		"/dev/net/nodriver/0",
		"/dev/net/log/0",
		"/dev/net/RT25XX/0",
		"/dev/netrt25xx/0",
	};
	for (const char* path : paths) {
		SCOPED_TRACE(path);
		errno = 0;
		EXPECT_EQ(-1, open(path, O_RDONLY));
		EXPECT_EQ(ENOENT, errno);
	}
	EXPECT_EQ(0, fRadio->CountOpens());
}


TEST_F(DeviceRoutingTest, DeviceOpenReadControlClose)
{
	int device = open("/dev/net/rt25xx/0", O_RDONLY);
	ASSERT_GE(device, 0);
	EXPECT_EQ(1, fRadio->CountOpens());

	int32 ready = 0;
	EXPECT_EQ(0, ioctl(device, kReadyRequest, &ready));
	EXPECT_EQ(1, ready);

	uint8 buffer[2048];
	ASSERT_EQ(5, read(device, buffer, sizeof(buffer)));
	EXPECT_EQ(0, memcmp(buffer, "first", 5));
	EXPECT_EQ(0, read(device, buffer, sizeof(buffer)));
	// A frame longer than the buffer is cut to it, never overruns it.
	buffer[3] = 0xee;
	ASSERT_EQ(3, read(device, buffer, 3));
	EXPECT_EQ(0, memcmp(buffer, "sec", 3));
	EXPECT_EQ(0xee, buffer[3]);
	errno = 0;
	// The rest of "second" is lost with the short read, not kept for the next one: this read
	// already meets the scripted B_IO_ERROR.
	EXPECT_EQ(-1, read(device, buffer, sizeof(buffer)));
	EXPECT_EQ(EIO, errno);

	EXPECT_EQ(0, close(device));
	EXPECT_EQ(1, fRadio->CountCloses());
	EXPECT_EQ(1, fRadio->CountFrees());

	errno = 0;
	EXPECT_EQ(-1, read(device, buffer, sizeof(buffer)));
	EXPECT_EQ(EBADF, errno);
	errno = 0;
	EXPECT_EQ(-1, ioctl(device, kReadyRequest, &ready));
	EXPECT_EQ(EBADF, errno);
	errno = 0;
	EXPECT_EQ(-1, close(device));
	EXPECT_EQ(EBADF, errno);
	// The second close was refused before it reached the driver.
	EXPECT_EQ(1, fRadio->CountCloses());
}


TEST_F(DeviceRoutingTest, DriverErrorsBecomeErrno)
{
	errno = 0;
	EXPECT_EQ(-1, open("/dev/net/rt25xx/locked", O_RDONLY));
	EXPECT_EQ(EACCES, errno);

	int mute = open("/dev/net/rt25xx/mute", O_RDONLY);
	ASSERT_GE(mute, 0);
	// A value no answer uses: a failed request must leave it alone, and the quiet device's 0 must
	// replace it.
	int32 ready = 77;
	errno = 0;
	EXPECT_EQ(-1, ioctl(mute, kReadyRequest, &ready));
	EXPECT_EQ(ENOTTY, errno);
	EXPECT_EQ(77, ready);
	EXPECT_EQ(0, close(mute));

	int quiet = open("/dev/net/rt25xx/quiet", O_RDONLY);
	ASSERT_GE(quiet, 0);
	EXPECT_EQ(0, ioctl(quiet, kReadyRequest, &ready));
	EXPECT_EQ(0, ready);
	errno = 0;
	EXPECT_EQ(-1, ioctl(quiet, 10007, &ready));
	EXPECT_EQ(ENOTTY, errno);
	EXPECT_EQ(0, close(quiet));

	// A negated errno from a driver arrives as that errno.
	int broken = open("/dev/net/rt25xx/broken", O_RDONLY);
	ASSERT_GE(broken, 0);
	uint8 buffer[16];
	errno = 0;
	EXPECT_EQ(-1, read(broken, buffer, sizeof(buffer)));
	EXPECT_EQ(EPIPE, errno);
	EXPECT_EQ(0, close(broken));

	// B_ERROR is -1 but no negated EPERM: a driver's general failure.
	int failing = open("/dev/net/rt25xx/failing", O_RDONLY);
	ASSERT_GE(failing, 0);
	errno = 0;
	EXPECT_EQ(-1, read(failing, buffer, sizeof(buffer)));
	EXPECT_EQ(EIO, errno);
	EXPECT_EQ(0, close(failing));

	// Devices whose reads or requests failed must be freed like any other, and the refused open
	// must not upset the balance.
	EXPECT_EQ(fRadio->CountOpens(), fRadio->CountFrees());
}


TEST_F(DeviceRoutingTest, DeviceNumbersNeverGoToRealFiles)
{
	int device = open("/dev/net/rt25xx/0", O_RDONLY);
	ASSERT_GE(device, 0);
	// The number is held in the kernel, so no real file can be given it.
	EXPECT_NE(-1, fcntl(device, F_GETFD));

	// The files stay open until the end. open hands out the lowest free number, so closing each at
	// once would yield the same number again and never come near the device's.
	std::vector<int> files;
	for (int i = 0; i < 8; i++) {
		int file = open("/dev/null", O_RDONLY);
		ASSERT_GE(file, 0);
		EXPECT_NE(device, file);
		files.push_back(file);
	}

	// Still reserved once closed: real files keep getting other numbers,
	// and a closed number reads as closed, never as /dev/null.
	EXPECT_EQ(0, close(device));
	// Had the close released the number, one of these opens could receive it.
	for (int i = 0; i < 8; i++) {
		int file = open("/dev/null", O_RDONLY);
		ASSERT_GE(file, 0);
		EXPECT_NE(device, file);
		files.push_back(file);
	}
	uint8 buffer[16];
	errno = 0;
	EXPECT_EQ(-1, read(device, buffer, sizeof(buffer)));
	EXPECT_EQ(EBADF, errno);

	// A later device open gets a reserved number again.
	int again = open("/dev/net/rt25xx/0", O_RDONLY);
	EXPECT_EQ(device, again);
	EXPECT_EQ(0, close(again));

	for (int file : files)
		EXPECT_EQ(0, close(file));
}


TEST_F(DeviceRoutingTest, AnOpenDeviceKeepsItsDriverAfterUnmounting)
{
	auto radio = std::make_shared<ScriptedDriver>("rt25xx");
	radio->AddDevice("0", DeviceScript().Frame(Bytes("kept")));
	// Watches the driver's lifetime without prolonging it.
	std::weak_ptr<ScriptedDriver> watch = radio;
	ASSERT_EQ(B_OK, MountDeviceTree(DeviceTree().AddDriver(radio)));
	int device = open("/dev/net/rt25xx/0", O_RDONLY);
	ASSERT_GE(device, 0);

	UnmountDeviceTree();
	// With the tree and this reference gone, only the open device can still hold the driver.
	radio.reset();
	ASSERT_FALSE(watch.expired());

	uint8 buffer[16];
	EXPECT_EQ(4, read(device, buffer, sizeof(buffer)));
	EXPECT_EQ(0, close(device));
	// The close gave up the last reference, so the driver is destroyed here and not leaked.
	EXPECT_TRUE(watch.expired());
}


TEST_F(DeviceRoutingTest, RefusedTreesLeaveThePublishedOne)
{
	auto named = [](const char* name) {
		return std::make_shared<ScriptedDriver>(name);
	};
	// The driver's name is valid, so a refusal can only be due to the device's name.
	auto withDevice = [](const char* device) {
		auto driver = std::make_shared<ScriptedDriver>("wm3b2200bg");
		driver->AddDevice(device);
		return driver;
	};
	// Drivers and plain entries share one set of names, which is why "twice" collides. The 256
	// characters of "long name" are one more than the 255 accepted after the loop.
	struct Case {
		const char* what;
		DeviceTree tree;
		status_t expected;
	} cases[] = {
		{"empty name", DeviceTree().AddDriver(named("")), B_BAD_VALUE},
		{"slash", DeviceTree().AddDriver(named("a/b")), B_BAD_VALUE},
		{"dot dot", DeviceTree().AddPlainEntry(".."), B_BAD_VALUE},
		{"long name",
			DeviceTree().AddDriver(named(std::string(256, 'x').c_str())),
			B_NAME_TOO_LONG},
		{"twice",
			DeviceTree().AddDriver(named("rt25xx")).AddPlainEntry("rt25xx"),
			B_NAME_IN_USE},
		{"device slash", DeviceTree().AddDriver(withDevice("0/1")),
			B_BAD_VALUE},
		{"device empty", DeviceTree().AddDriver(withDevice("")), B_BAD_VALUE},
	};
	for (const Case& test : cases) {
		SCOPED_TRACE(test.what);
		EXPECT_EQ(test.expected, MountDeviceTree(test.tree));
		int device = open("/dev/net/rt25xx/0", O_RDONLY);
		EXPECT_GE(device, 0);
		if (device >= 0)
			close(device);
	}

	// The longest name a directory can hold is fine.
	EXPECT_EQ(B_OK,
		MountDeviceTree(
			DeviceTree().AddDriver(named(std::string(255, 'x').c_str()))));
}


TEST_F(DeviceRoutingTest, UnmountingGoesBackToTheBuiltInDrivers)
{
	UnmountDeviceTree();
	int device = open("/dev/net/rt25xx/0", O_RDONLY);
	ASSERT_GE(device, 0);
	int32 ready = 0;
	EXPECT_EQ(0, ioctl(device, kReadyRequest, &ready));
	EXPECT_EQ(1, ready);
	EXPECT_EQ(0, close(device));
	// The path opened, yet the fixture's driver saw nothing: another driver served it.
	EXPECT_EQ(0, fRadio->CountOpens());
}

}
