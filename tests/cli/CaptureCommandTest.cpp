// The capture and devices commands in-process, on scripted drivers and on
// the simulated radio mounted under /dev/net: what ends a capture, what the
// file then holds, and how a device that cannot capture is reported.

#include "tests/capture/file/CaptureBytes.h"
#include "tests/capture/store/TemporaryDirectory.h"
#include "tests/cli/CliRun.h"

#include "cli/CaptureCommand.h"
#include "cli/Console.h"

#include <DeviceTesting.h>
#include <OS.h>
#include <RadioScene.h>
#include <SimulatedRadio.h>
#include <WaitTesting.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <functional>
#include <future>
#include <memory>
#include <set>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Ten seconds in microseconds. It only bounds how long a failing test waits; a wait that succeeds
// ends earlier.
const bigtime_t kPatience = 10000000;


// Byte i is number * 7 + i modulo 256, except that byte 0 is 0x08 in every frame. Frame 1 thus
// begins 08 08 09 and frame 2 begins 08 0f 10, so frames of two bytes or more tell their numbers
// apart up to 256 of them. The size must be at least 1, as byte 0 is written unconditionally.
Bytes
NumberedFrame(uint32 number, size_t size)
{
	Bytes frame(size);
	for (size_t i = 0; i < size; i++)
		frame[i] = static_cast<uint8>(number * 7 + i);
	frame[0] = 0x08;
	return frame;
}


// pread() takes its own offset, so the text is read from the start although the console's writing
// has moved the descriptor's position.
std::string
ReadBack(int descriptor)
{
	std::string text;
	char block[4096];
	ssize_t count;
	for (off_t at = 0;
		 (count = pread(descriptor, block, sizeof(block), at)) > 0; at += count)
		text.append(block, count);
	return text;
}


// Runs the capture command inside the test process, against a device tree the test mounts and a
// directory of its own. A test mounts its devices, calls Capture() or CaptureUntilAllRead(), then
// checks the console text, the file and the driver's counters.
class CaptureCommandTest : public testing::Test {
protected:
	void TearDown() override
	{
		// The mounted tree is not part of the fixture object, so it would otherwise still be there
		// for the next test.
		UnmountDeviceTree();
	}

	// Mounts a tree with one driver and its one device "0", hence the rt25xx/0 in the tests. The
	// driver is returned so that a test can ask for its counters. The check is an EXPECT because
	// an ASSERT cannot be used in a function that returns a value.
	std::shared_ptr<ScriptedDriver> MountRadio(const DeviceScript& script,
		const char* driver = "rt25xx")
	{
		auto radio = std::make_shared<ScriptedDriver>(driver);
		radio->AddDevice("0", script);
		EXPECT_EQ(MountDeviceTree(DeviceTree().AddDriver(radio)), B_OK);
		return radio;
	}

	// The capture command with a stop descriptor of the test's own.
	CliResult Capture(const std::vector<std::string>& arguments,
		int stopDescriptor = -1)
	{
		int errors = memfd_create("errors", 0);
		Console console(errors);
		// Holds the arguments alone, with neither a program name in front nor a null pointer at
		// the end. The pointers lead into the caller's strings, which outlive the call.
		std::vector<const char*> argv;
		for (const std::string& argument : arguments)
			argv.push_back(argument.c_str());
		CliResult result;
		// Only the console's text is gathered, in err. With the default stop descriptor of -1, a
		// capture has to end by its count, its duration or an error.
		result.status = CaptureCommand(STDOUT_FILENO, &console)
							.Run(argv.size(), argv.data(), stopDescriptor);
		result.err = ReadBack(errors);
		close(errors);
		return result;
	}

	// A capture without a count, stopped once the reader has read every
	// frame of its script and waits for more.
	CliResult CaptureUntilAllRead(const std::vector<std::string>& arguments,
		const ScriptedDriver& radio)
	{
		int stop[2];
		EXPECT_EQ(pipe(stop), 0);
		// The capture blocks its thread, so it gets one of its own. The lambda refers to the
		// arguments and the pipe by reference; both stay valid because get() is called before this
		// method returns.
		std::future<CliResult> running = std::async(std::launch::async,
			[&] { return Capture(arguments, stop[0]); });
		// Stopping sooner could cut frames off: only a read that blocks shows that the script has
		// been used up.
		EXPECT_TRUE(radio.WaitForBlockedReads(1, kPatience));
		EXPECT_EQ(write(stop[1], "x", 1), 1);
		// The failure is recorded before get(), which waits without a limit.
		if (running.wait_for(std::chrono::microseconds(kPatience))
			!= std::future_status::ready)
			ADD_FAILURE() << "the stop request did not end the capture";
		CliResult result = running.get();
		// The capture is given the read end, so the pipe is closed only after the capture has
		// returned.
		close(stop[0]);
		close(stop[1]);
		return result;
	}

	std::string File() const
	{
		return fDirectory.Path("capture.pcap");
	}

	// Googletest builds a new fixture object for each test, so no test sees another's files.
	TemporaryDirectory fDirectory;
};

}


TEST_F(CaptureCommandTest, ACountedCaptureHoldsTheDevicesFramesInOrder)
{
	DeviceScript script;
	std::vector<Bytes> frames;
	// The 3000 byte frame is longer than one read of 2048; the 1 byte frame is the shortest
	// NumberedFrame() can make.
	const size_t sizes[] = {1, 24, 2048, 100, 3000, 60, 10, 1500, 36, 14};
	for (uint32 i = 0; i < 10; i++) {
		frames.push_back(NumberedFrame(i, sizes[i]));
		// The empty read after each frame must neither end the capture nor count as a frame. The
		// script takes the frame at its full length, and only the expected copy is cut afterwards.
		script.Frame(frames.back()).EmptyRead();
		// The reader reads 2048 bytes at most, as the window's does.
		if (frames.back().size() > 2048)
			frames.back().resize(2048);
	}
	MountRadio(script.ThenBlock());

	// The second run opens the device again and expects the script from its beginning. It writes
	// to the same path, so finding 3 frames there also shows that the 10 of the first run were
	// replaced rather than added to.
	for (uint64 count : {10, 3}) {
		bigtime_t before = real_time_clock_usecs();
		CliResult result = Capture(
			{"/dev/net/rt25xx/0", "-w", File(), "-c", std::to_string(count)});
		bigtime_t after = real_time_clock_usecs();
		EXPECT_EQ(result.status, 0) << result.err;
		EXPECT_NE(result.err.find(std::to_string(count)
					  + " frames captured "
						"from rt25xx/0 into "
					  + File()
					  + "; 0 refused by the message "
						"queue"),
			std::string::npos)
			<< result.err;

		std::vector<LoadedFrame> loaded;
		ASSERT_TRUE(LoadFrames(File(), &loaded));
		ASSERT_EQ(loaded.size(), count);
		for (size_t i = 0; i < count; i++) {
			EXPECT_EQ(Hex(loaded[i].bytes), Hex(frames[i])) << "frame " << i;
			// Stamped by the clock as the looper took each message.
			EXPECT_GE(loaded[i].timestamp, before);
			EXPECT_LE(loaded[i].timestamp, after);
			if (i > 0) {
				EXPECT_GE(loaded[i].timestamp, loaded[i - 1].timestamp);
			}
		}
	}
}


TEST_F(CaptureCommandTest, DurationAndStopRequestEndACaptureWithEveryFrame)
{
	auto radio = MountRadio(DeviceScript()
								.Frame(NumberedFrame(1, 40))
								.Frame(NumberedFrame(2, 50))
								.Frame(NumberedFrame(3, 60))
								.Frame(NumberedFrame(4, 70))
								.ThenBlock());

	// After its four frames the device blocks, so the time limit has to end the capture while a
	// read is still waiting.
	CliResult timed = Capture({"rt25xx/0", "-w", File(), "-a", "0.3"});
	EXPECT_EQ(timed.status, 0) << timed.err;
	std::vector<LoadedFrame> loaded;
	ASSERT_TRUE(LoadFrames(File(), &loaded));
	EXPECT_EQ(loaded.size(), 4u);

	// The stop request arrives once every frame was read.
	CliResult stopped = CaptureUntilAllRead({"rt25xx/0", "-w", File()}, *radio);
	EXPECT_EQ(stopped.status, 0) << stopped.err;
	// Four frames again, not eight: the second capture replaces the file of the first.
	ASSERT_TRUE(LoadFrames(File(), &loaded));
	ASSERT_EQ(loaded.size(), 4u);
	EXPECT_EQ(Hex(loaded[3].bytes), Hex(NumberedFrame(4, 70)));
}


TEST_F(CaptureCommandTest, AFilterKeepsTheFramesItMatchesAndCountsTheRest)
{
	// Beacons and data frames; the reader then waits for more.
	std::vector<Bytes> frames;
	DeviceScript script;
	for (uint8 i = 0; i < 8; i++) {
		// Data frames are 1, 4, 5 and 7; beacons are 0, 2, 3 and 6. The index goes into each
		// frame, so one can be told from the next.
		bool data = i == 1 || i == 4 || i == 5 || i == 7;
		frames.push_back(data ? DataFrame(i, 20 + i) : Beacon(i));
		script.Frame(frames.back());
	}
	auto radio = MountRadio(script.ThenBlock());

	// kept holds indexes into frames, and unmatched is the text expected about the rest, or null
	// where there must be none. In the first case the third data frame is number 5; by then 0, 2
	// and 3 have been left out, which makes 3, and frames 6 and 7 no longer matter. The beacon
	// filter sees all eight and splits them 4 to 4.
	struct Case {
		std::vector<std::string> options;
		std::vector<size_t> kept;
		const char* unmatched;
	} cases[] = {
		// The count is of the frames kept; what came after it is not
		// counted at all.
		{{"-c", "3", "-f", "wlan type data"}, {1, 4, 5},
			"3 frames did not match the filter 'wlan type data' and were "
			"left out"},
		{{"--filter=wlan type mgt subtype beacon"}, {0, 2, 3, 6},
			"4 frames did not match the filter 'wlan type mgt subtype "
			"beacon' and were left out"},
		{{"-f", "wlan addr2 00:1b:2c:3d:4e:06"}, {6}, "7 frames did not match"},
		{{"-f", "wlan type ctl"}, {}, "8 frames did not match"},
		{{}, {0, 1, 2, 3, 4, 5, 6, 7}, nullptr},
	};
	for (const Case& c : cases) {
		std::vector<std::string> arguments = {"rt25xx/0", "-w", File()};
		arguments.insert(arguments.end(), c.options.begin(), c.options.end());
		// Only the case with a count ends by itself. The others have to be stopped from outside,
		// after all eight frames were read, or the number left out would depend on timing.
		bool counted = c.options.size() > 0 && c.options[0] == "-c";
		CliResult result = counted ? Capture(arguments)
								   : CaptureUntilAllRead(arguments, *radio);

		std::string what = c.options.empty() ? "no filter" : c.options.back();
		EXPECT_EQ(result.status, 0) << what << ": " << result.err;
		// Console::Count() is given both word forms because one case keeps a single frame and
		// another keeps none.
		EXPECT_NE(result.err.find(
					  Console::Count(c.kept.size(), "frame", "frames")
					  + " captured from rt25xx/0"),
			std::string::npos)
			<< what << ": " << result.err;
		// Without a filter the console must not speak of matching at all, not even to say that 0
		// frames were left out.
		if (c.unmatched != nullptr) {
			EXPECT_NE(result.err.find(c.unmatched), std::string::npos)
				<< what << ": " << result.err;
		} else {
			EXPECT_EQ(result.err.find("did not match"), std::string::npos)
				<< result.err;
		}
		std::vector<LoadedFrame> loaded;
		// The case that keeps no frame must still leave a file that loads.
		ASSERT_TRUE(LoadFrames(File(), &loaded)) << what;
		ASSERT_EQ(loaded.size(), c.kept.size()) << what;
		for (size_t i = 0; i < loaded.size(); i++)
			EXPECT_EQ(Hex(loaded[i].bytes), Hex(frames[c.kept[i]])) << what;
	}
	// The five captures share one driver, so a device left open by any of them shows here.
	EXPECT_EQ(radio->CountOpens(), radio->CountCloses());
}


TEST_F(CaptureCommandTest, ADeviceWhoseReadsFailEndsTheCaptureAndKeepsItsFrames)
{
	MountRadio(DeviceScript()
				   .Frame(NumberedFrame(1, 40))
				   .Frame(NumberedFrame(2, 40))
				   .ThenFail());
	// The count of 100 cannot be reached with two frames, so the failing read is what ends the
	// capture. The status is 1, yet the frames read before the failure are saved.
	CliResult result = Capture({"rt25xx/0", "-w", File(), "-c", "100"});
	EXPECT_EQ(result.status, 1);
	EXPECT_NE(result.err.find("2 frames captured from rt25xx/0"),
		std::string::npos)
		<< result.err;
	EXPECT_NE(result.err.find("rt25xx/0: the device stopped delivering "
							  "frames"),
		std::string::npos)
		<< result.err;
	std::vector<LoadedFrame> loaded;
	ASSERT_TRUE(LoadFrames(File(), &loaded));
	EXPECT_EQ(loaded.size(), 2u);
}


TEST_F(CaptureCommandTest, ADeviceThatCannotCaptureIsNamedWithTheReason)
{
	// Each case fails at another step: the open itself, the driver's answer to the capture
	// request, or the request as a whole. An answer of 2 is refused just as 0 is, so being nonzero
	// is not enough.
	struct Case {
		const char* what;
		DeviceScript script;
		const char* message;
	} cases[] = {
		{"open refused", DeviceScript().FailOpen(B_PERMISSION_DENIED),
			"rt25xx/0: cannot open /dev/net/rt25xx/0: Permission denied"},
		{"driver answers 0", DeviceScript().Answer(0),
			"rt25xx/0: the device is not ready to capture (its driver "
			"answered 0 to the capture request"},
		{"driver answers 2", DeviceScript().Answer(2), "answered 2"},
		{"request fails", DeviceScript().FailReadyRequest(B_DEV_INVALID_IOCTL),
			"rt25xx/0: the driver refused the capture request: Inappropriate "
			"ioctl for device"},
	};
	for (const Case& c : cases) {
		auto radio = MountRadio(c.script);
		CliResult result = Capture({"rt25xx/0", "-w", File(), "-c", "1"});
		EXPECT_EQ(result.status, 1) << c.what;
		EXPECT_NE(result.err.find(c.message), std::string::npos)
			<< c.what << ": " << result.err;
		// The refusal comes before the first read, and no file is left at the path, not even an
		// empty one.
		EXPECT_FALSE(FileExists(File())) << c.what;
		EXPECT_EQ(radio->CountReads(), 0) << c.what;
		EXPECT_EQ(radio->CountOpens(), radio->CountCloses()) << c.what;
		// Each case mounts a tree of its own, so the last one is taken down first.
		UnmountDeviceTree();
	}

	auto radio = std::make_shared<ScriptedDriver>("rt25xx");
	// With "/dev/net/" (9 characters) and "rt25xx/" (7), the 250 make a path of 266. The device is
	// in the tree, so the message must be about its length and not about an unknown name.
	radio->AddDevice(std::string(250, 'd').c_str());
	ASSERT_EQ(MountDeviceTree(DeviceTree().AddDriver(radio)), B_OK);
	CliResult result = Capture(
		{"rt25xx/" + std::string(250, 'd'), "-w", File()});
	EXPECT_EQ(result.status, 1);
	EXPECT_NE(result.err.find("the device name is too long to open"),
		std::string::npos)
		<< result.err;
}


TEST_F(CaptureCommandTest, AnUnknownDeviceIsRefusedWithTheDevicesThereAre)
{
	auto station = std::make_shared<ScriptedDriver>("wm3b2200bg");
	// Device 1 is added before 0, and the wm3b2200bg driver before rt25xx. Sorted output would
	// turn both around, so the expected lists show that the tree's own order is kept.
	station->AddDevice("1").AddDevice("0");
	auto radio = std::make_shared<ScriptedDriver>("rt25xx");
	radio->AddDevice("0");
	// The plain entry "log" stands between the drivers and must not turn up among the devices.
	ASSERT_EQ(MountDeviceTree(DeviceTree()
								  .AddDriver(station)
								  .AddPlainEntry("log")
								  .AddDriver(radio)),
		B_OK);
	CliResult result = Capture({"rt25xx/9", "-w", File()});
	EXPECT_EQ(result.status, 1);
	EXPECT_NE(result.err.find("rt25xx/9: no such capture device (there are: "
							  "wm3b2200bg/1, wm3b2200bg/0, rt25xx/0)"),
		std::string::npos)
		<< result.err;

	// The devices command lists them in the same order.
	CliResult devices = RunTool({"devices"});
	EXPECT_EQ(devices.status, 0);
	EXPECT_EQ(devices.out, "wm3b2200bg/1\nwm3b2200bg/0\nrt25xx/0\n");
	EXPECT_EQ(devices.err, "");

	UnmountDeviceTree();
	// Here /dev/net itself does not exist. Both commands report this as finding no devices.
	ASSERT_EQ(MountDeviceTree(DeviceTree().SetMissing()), B_OK);
	result = Capture({"rt25xx/0", "-w", File()});
	EXPECT_EQ(result.status, 1);
	EXPECT_NE(result.err.find("rt25xx/0: no such capture device (none was "
							  "found under /dev/net)"),
		std::string::npos)
		<< result.err;
	devices = RunTool({"devices"});
	// Finding no devices is no error for the devices command: its status is 0, standard output
	// stays empty and the remark goes to standard error.
	EXPECT_EQ(devices.status, 0);
	EXPECT_EQ(devices.out, "");
	EXPECT_NE(devices.err.find("no capture devices found under /dev/net"),
		std::string::npos);
	// Neither listing the devices nor refusing an unknown one may open a device. The counters can
	// still be read, as the test holds its own pointers to the drivers.
	EXPECT_EQ(station->CountOpens() + radio->CountOpens(), 0);
}


TEST_F(CaptureCommandTest,
	AFileThatCannotBeWrittenIsRefusedBeforeTheDeviceOpens)
{
	// The device could deliver a frame at once, so a refusal can only come from the path.
	auto radio = MountRadio(
		DeviceScript().Frame(NumberedFrame(1, 40)).ThenBlock());
	// The first path lies in a folder that does not exist. The second is the test directory
	// itself, which Path() returns for an empty name.
	struct Case {
		std::string path;
		const char* message;
	} cases[] = {
		{fDirectory.Path("missing/capture.pcap"), "cannot create files in "},
		{fDirectory.Path(), "is a directory"},
	};
	for (const Case& c : cases) {
		CliResult result = Capture({"rt25xx/0", "-w", c.path, "-c", "1"});
		EXPECT_EQ(result.status, 1);
		EXPECT_NE(result.err.find(c.path + ": " + c.message), std::string::npos)
			<< result.err;
	}
	// The path is checked before the device is opened, so a bad path never disturbs the device.
	EXPECT_EQ(radio->CountOpens(), 0);
}


TEST_F(CaptureCommandTest, TheSimulatedRadioIsCapturedFrameForFrame)
{
	// Faster than real time, but slow enough for the looper to keep up.
	auto air = std::make_shared<SimulatedRadio>(20.0);
	ASSERT_EQ(MountDeviceTree(DeviceTree().AddDriver(air)), B_OK);
	CliResult result = Capture({"rt25xx/1", "-w", File(), "-c", "500"});
	ASSERT_EQ(result.status, 0) << result.err;
	// Needed for the comparison below: a single refused frame would put every later one out of
	// step with the scene.
	EXPECT_NE(result.err.find("0 refused by the message queue"),
		std::string::npos)
		<< result.err;

	std::vector<LoadedFrame> loaded;
	ASSERT_TRUE(LoadFrames(File(), &loaded));
	ASSERT_EQ(loaded.size(), 500u);
	// Each frame keeps the time its scene played it, not the moment the
	// command's looper got to it.
	RadioScene scene(SimulatedRadio::SeedOf(1));
	// A scene built from the seed of device 1 gives the frames that device played, so nothing has
	// to be recorded. Times are compared as distances from the first frame, because the scene and
	// the capture do not start from the same moment.
	const bigtime_t first = scene.Peek().fTime;
	for (size_t i = 0; i < loaded.size(); i++) {
		// Both values are taken before Pop(), which moves the scene on to its next frame.
		Bytes expected = scene.Peek().fData;
		bigtime_t offset = scene.Peek().fTime - first;
		scene.Pop();
		if (expected.size() > 2048)
			expected.resize(2048);
		ASSERT_EQ(Hex(loaded[i].bytes), Hex(expected)) << "frame " << i;
		ASSERT_EQ(loaded[i].timestamp - loaded[0].timestamp, offset)
			<< "frame " << i;
	}
}


TEST_F(CaptureCommandTest, AFloodingDeviceStillGivesExactlyTheCount)
{
	// Unpaced: the reader may outrun the looper, whose queue then refuses
	// messages; the count still ends the capture at exactly that many.
	DeviceScript script;
	// Holds the 50 frames the device can send, as hex text. Their sizes run from 60 to 109, so no
	// two are equal.
	std::set<std::string> known;
	for (uint32 i = 0; i < 50; i++) {
		script.Frame(NumberedFrame(i, 60 + i));
		known.insert(Hex(NumberedFrame(i, 60 + i)));
	}
	// The script starts over after its last frame, so 20000 frames take at least 400 rounds of 50.
	MountRadio(script.ThenRepeat());
	CliResult result = Capture({"rt25xx/0", "-w", File(), "-c", "20000"});
	EXPECT_EQ(result.status, 0) << result.err;
	EXPECT_NE(result.err.find("20000 frames captured from rt25xx/0"),
		std::string::npos)
		<< result.err;
	std::vector<LoadedFrame> loaded;
	ASSERT_TRUE(LoadFrames(File(), &loaded));
	ASSERT_EQ(loaded.size(), 20000u);
	// Refused messages leave gaps, so the order cannot be foretold. What can be checked is that
	// each saved frame is whole and one of those sent.
	for (const LoadedFrame& frame : loaded)
		ASSERT_EQ(known.count(Hex(frame.bytes)), 1u);
}


namespace {

// Polls for something a running capture does, which has no event of its
// own to wait for.
bool
WaitFor(const std::function<bool()>& done, bigtime_t patience)
{
	return WaitTesting::WaitUntil(done, patience);
}


// The new files beside path's name, as the writer makes them.
std::vector<std::string>
NewFilesBeside(const TemporaryDirectory& directory, const std::string& leaf)
{
	// Matches names that begin with a dot, the leaf and another dot, such as
	// ".capture.pcap.AbCdEfGh12". For "capture.pcap" that is 12 + 2 = 14 characters; the rest of
	// the name is not looked at.
	std::vector<std::string> found;
	for (const std::string& name : ListDirectory(directory.Path())) {
		if (name.compare(0, leaf.size() + 2, "." + leaf + ".") == 0)
			found.push_back(directory.Path(name));
	}
	return found;
}


// "capture_00003_20250314093000.pcap" for the third file: stem, number,
// local time, extension.
bool
IsRingName(const std::string& name, size_t number)
{
	char start[32];
	snprintf(start, sizeof(start), "capture_%05zu_", number);
	const size_t stamp = strlen(start);
	// For number 3 the start is "capture_00003_", 14 characters, so a fitting name has 14 + 14 + 5
	// = 33. The length is tested first, which keeps the offsets used after it inside the name. The
	// year must begin with "20", so a time near 1970 does not pass.
	if (name.size() != stamp + 14 + 5 || name.compare(0, stamp, start) != 0
		|| name.compare(stamp + 14, 5, ".pcap") != 0
		|| name.compare(stamp, 2, "20") != 0)
		return false;
	return std::all_of(name.begin() + stamp, name.begin() + stamp + 14,
		[](char c) { return c >= '0' && c <= '9'; });
}


// The ring's files in the directory, in their order.
std::vector<std::string>
RingFiles(const TemporaryDirectory& directory)
{
	std::vector<std::string> names;
	for (const std::string& name : ListDirectory(directory.Path())) {
		// Names with a leading dot are files still being written, or left over, and are not part
		// of the ring yet.
		if (name[0] != '.')
			names.push_back(name);
	}
	// Sorting by text gives the order of the numbers because they are padded to five digits.
	std::sort(names.begin(), names.end());
	return names;
}

}


TEST_F(CaptureCommandTest, AFileBehindALinkIsCheckedWhereTheLinkLeads)
{
	auto radio = MountRadio(
		DeviceScript().Frame(NumberedFrame(1, 40)).ThenBlock());
	std::string link = fDirectory.Path("link.pcap");
	struct Case {
		const char* what;
		std::string target;
		std::string message;
	};
	// The last of these links names itself. Its target is relative, so it is looked up in the
	// link's own folder and leads round in a circle.
	std::vector<Case> cases = {
		{"into a missing folder", fDirectory.Path("missing/capture.pcap"),
			"cannot create files in " + fDirectory.Path("missing")
				+ ": No such file or directory"},
		{"to a folder", fDirectory.Path(), "is a directory"},
		{"to itself", "link.pcap",
			"cannot follow the link: Too many levels of symbolic links"},
	};
	// Root writes into any folder.
	if (geteuid() != 0) {
		// Mode 0500 lets the owner list and enter the folder but not create files in it.
		std::string closed = fDirectory.Path("closed");
		ASSERT_EQ(mkdir(closed.c_str(), 0500), 0);
		cases.push_back(
			{"into a folder that cannot be written", closed + "/capture.pcap",
				"cannot create files in " + closed + ": Permission denied"});
	}
	for (const Case& c : cases) {
		// symlink() fails if the name is taken, so the link of the case before has to go. In the
		// first round there is none, and the failing unlink() does not matter.
		unlink(link.c_str());
		ASSERT_EQ(symlink(c.target.c_str(), link.c_str()), 0) << c.what;
		CliResult result = Capture({"rt25xx/0", "-w", link, "-c", "1"});
		EXPECT_EQ(result.status, 1) << c.what;
		// The message begins with the link as the user gave it, even where the reason names the
		// folder it leads to.
		EXPECT_NE(result.err.find(link + ": " + c.message), std::string::npos)
			<< c.what << ": " << result.err;
	}
	EXPECT_EQ(radio->CountOpens(), 0);

	// A link that can be followed is, to the file it names.
	std::string elsewhere = fDirectory.Path("elsewhere");
	ASSERT_EQ(mkdir(elsewhere.c_str(), 0700), 0);
	unlink(link.c_str());
	// The target is relative to the link's folder, not to the working directory. It does not exist
	// yet; its folder does, and that is enough for the capture to create it.
	ASSERT_EQ(symlink("elsewhere/air.pcap", link.c_str()), 0);
	CliResult result = Capture({"rt25xx/0", "-w", link, "-c", "1"});
	EXPECT_EQ(result.status, 0) << result.err;
	std::vector<LoadedFrame> loaded;
	ASSERT_TRUE(LoadFrames(elsewhere + "/air.pcap", &loaded));
	EXPECT_EQ(loaded.size(), 1u);
	struct stat status;
	// lstat() looks at the link itself. Had the finished file been moved onto the link's name, a
	// regular file would be found here and the target would be missing.
	ASSERT_EQ(lstat(link.c_str(), &status), 0);
	EXPECT_TRUE(S_ISLNK(status.st_mode));
}


TEST_F(CaptureCommandTest, FramesReachTheDiskWhileTheCaptureRuns)
{
	DeviceScript script;
	for (uint32 i = 0; i < 5; i++)
		script.Frame(NumberedFrame(i, 100 + i));
	auto radio = MountRadio(script.ThenBlock());

	int stop[2];
	ASSERT_EQ(pipe(stop), 0);
	std::future<CliResult> running = std::async(std::launch::async, [&] {
		return Capture({"rt25xx/0", "-w", File()}, stop[0]);
	});
	// Long before the capture ends, a new file beside FILE is a capture of
	// the frames so far, as a SIGKILL or a power cut would leave it.
	std::vector<LoadedFrame> loaded;
	// The size is tested first, so files[0] is only used when there is a file. LoadFrames()
	// empties the vector on each try, so the five frames must all come from one reading of the
	// file.
	EXPECT_TRUE(WaitFor(
		[&] {
			std::vector<std::string> files = NewFilesBeside(fDirectory,
				"capture.pcap");
			return files.size() == 1 && LoadFrames(files[0], &loaded)
				&& loaded.size() == 5;
		},
		kPatience));
	// Until the capture ends, the name the user asked for stays free, so an unfinished capture
	// cannot be taken for a finished one.
	EXPECT_FALSE(FileExists(File()));

	ASSERT_EQ(write(stop[1], "x", 1), 1);
	CliResult result = running.get();
	close(stop[0]);
	close(stop[1]);
	EXPECT_EQ(result.status, 0) << result.err;
	ASSERT_TRUE(LoadFrames(File(), &loaded));
	ASSERT_EQ(loaded.size(), 5u);
	EXPECT_EQ(Hex(loaded[4].bytes), Hex(NumberedFrame(4, 104)));
	// The new file's hidden name must be gone as well, leaving the finished capture alone in the
	// directory.
	EXPECT_EQ(ListDirectory(fDirectory.Path()),
		std::vector<std::string>{"capture.pcap"});
}


TEST_F(CaptureCommandTest, ARingBySizeKeepsTheLastFilesInOrder)
{
	const uint32 kFrames = 3000;
	const size_t kFrameSize = 1000;
	DeviceScript script;
	std::vector<std::string> frames;
	for (uint32 i = 0; i < kFrames; i++) {
		script.Frame(NumberedFrame(i, kFrameSize));
		frames.push_back(Hex(NumberedFrame(i, kFrameSize)));
	}
	MountRadio(script.ThenBlock());

	// "size:1" means 1000000 bytes here, and "files:2" keeps the two latest files.
	CliResult result = Capture({"rt25xx/0", "-w", File(), "-c",
		std::to_string(kFrames), "-b", "size:1", "-b", "files:2"});
	ASSERT_EQ(result.status, 0) << result.err;

	// Four files of a megabyte or the rest (985, 985, 985 and 45 frames);
	// the first two were deleted to keep two. Names as ring buffers of
	// capture tools make them: stem, number, local time, extension.
	std::vector<std::string> names = RingFiles(fDirectory);
	ASSERT_EQ(names.size(), 2u) << result.err;
	// The numbers go on counting when old files are deleted, so the two that remain are 3 and 4,
	// not 1 and 2.
	EXPECT_TRUE(IsRingName(names[0], 3)) << names[0];
	EXPECT_TRUE(IsRingName(names[1], 4)) << names[1];
	struct stat status;
	ASSERT_EQ(stat(fDirectory.Path(names[0]).c_str(), &status), 0);
	// A file ends with the record that reaches the limit. The header takes 24 bytes and each
	// record 16 + 1000: 984 records make 999768, still short, and 985 make 1000784. The overshoot
	// is therefore less than one record.
	EXPECT_GE(status.st_size, 1000000);
	EXPECT_LT(status.st_size, 1000000 + 16 + kFrameSize);

	std::vector<std::string> kept;
	for (const std::string& name : names) {
		std::vector<LoadedFrame> loaded;
		ASSERT_TRUE(LoadFrames(fDirectory.Path(name), &loaded)) << name;
		for (const LoadedFrame& frame : loaded)
			kept.push_back(Hex(frame.bytes));
	}
	// Three full files hold 2955 of the 3000 frames, which leaves 45 for the fourth. Files 3 and 4
	// together hold the last 1030, frames 1970 to 2999, with no gap where one file passes to the
	// next.
	ASSERT_EQ(kept.size(), 985u + 45u);
	EXPECT_TRUE(
		std::equal(kept.begin(), kept.end(), frames.end() - kept.size()));
	EXPECT_NE(result.err.find("3000 frames captured from rt25xx/0 into 2 "
							  "files, "
				  + fDirectory.Path(names[0]) + " to "
				  + fDirectory.Path(names[1]) + " (2 older ones deleted)"),
		std::string::npos)
		<< result.err;
}


TEST_F(CaptureCommandTest, ARingByTimeBeginsAFileEveryPeriod)
{
	// Both frames are there at once and then the device blocks, so later files can only be begun
	// by the clock.
	auto radio = MountRadio(DeviceScript()
								.Frame(NumberedFrame(1, 40))
								.Frame(NumberedFrame(2, 50))
								.ThenBlock());
	int stop[2];
	ASSERT_EQ(pipe(stop), 0);
	std::future<CliResult> running = std::async(std::launch::async, [&] {
		return Capture({"rt25xx/0", "-w", File(), "-b", "duration:0.05"},
			stop[0]);
	});
	// Periods go by without frames: each still gets its file.
	EXPECT_TRUE(
		WaitFor([&] { return RingFiles(fDirectory).size() >= 3; }, kPatience));
	// Files go on being made until this stop takes effect, so there may be more than three by
	// then.
	ASSERT_EQ(write(stop[1], "x", 1), 1);
	CliResult result = running.get();
	close(stop[0]);
	close(stop[1]);
	EXPECT_EQ(result.status, 0) << result.err;

	// The frames are in the first period or two, whichever the looper
	// handled them in; the files after are captures of none.
	std::vector<std::string> names = RingFiles(fDirectory);
	ASSERT_GE(names.size(), 3u);
	std::vector<std::string> frames;
	for (size_t i = 0; i < names.size(); i++) {
		std::vector<LoadedFrame> loaded;
		ASSERT_TRUE(LoadFrames(fDirectory.Path(names[i]), &loaded)) << names[i];
		for (const LoadedFrame& frame : loaded)
			frames.push_back(Hex(frame.bytes));
		// No limit on the number of files was given, so none is deleted and the numbers run from 1
		// without a gap.
		EXPECT_TRUE(IsRingName(names[i], i + 1)) << names[i];
	}
	EXPECT_EQ(frames,
		(std::vector<std::string>{Hex(NumberedFrame(1, 40)),
			Hex(NumberedFrame(2, 50))}));
	// Nothing hidden is left: the period cut short at the end adds no file.
	EXPECT_EQ(ListDirectory(fDirectory.Path()).size(), names.size());
}


TEST_F(CaptureCommandTest, FramesTheDriverDroppedAreCountedInTheSummary)
{
	// Ten frames are captured in each case. With 30 dropped that makes 40 in all, and 30 of 40 is
	// 75.0 %. losses is null where the console must not speak of lost frames, which includes the
	// driver that keeps no count.
	struct Case {
		const char* what;
		DeviceScript script;
		const char* summary;
		const char* losses;
	} cases[] = {
		{"none dropped", DeviceScript(),
			"; 0 refused by the message queue, 0 dropped by the driver\n",
			nullptr},
		{"some dropped", DeviceScript().Dropped(30),
			"; 0 refused by the message queue, 30 dropped by the driver\n",
			"30 of 40 frames lost (75.0 %)"},
		{"no count kept", DeviceScript().FailDroppedRequest(),
			"; 0 refused by the message queue; the driver does not count the "
			"frames it drops\n",
			nullptr},
	};
	// The reference is not const because the loop adds the frames to the case's own script.
	for (Case& c : cases) {
		for (uint32 i = 0; i < 10; i++)
			c.script.Frame(NumberedFrame(i, 40));
		MountRadio(c.script.ThenBlock());
		CliResult result = Capture({"rt25xx/0", "-w", File(), "-c", "10"});
		EXPECT_EQ(result.status, 0) << c.what << ": " << result.err;
		// The summary follows the file's name directly and ends in a line break, so text added
		// before or after it would be noticed.
		EXPECT_NE(result.err.find("10 frames captured from rt25xx/0 into "
					  + File() + c.summary),
			std::string::npos)
			<< c.what << ": " << result.err;
		if (c.losses != nullptr) {
			EXPECT_NE(result.err.find(c.losses), std::string::npos)
				<< c.what << ": " << result.err;
		} else {
			EXPECT_EQ(result.err.find(" lost"), std::string::npos)
				<< c.what << ": " << result.err;
		}
		UnmountDeviceTree();
	}
}


TEST_F(CaptureCommandTest, WhatAKilledCaptureLeftIsNamedAndLeftAlone)
{
	MountRadio(DeviceScript().Frame(NumberedFrame(1, 40)).ThenBlock());
	// The part after the last dot has ten characters here and only five in the other name. That
	// difference decides which of the two is reported.
	const std::string left = fDirectory.Path(".capture.pcap.AbCdEfGh12");
	// Not a name the writer makes.
	const std::string other = fDirectory.Path(".capture.pcap.short");
	ASSERT_TRUE(CaptureBytes().PcapHeader(0xa1b2c3d4, 105).WriteTo(left));
	ASSERT_TRUE(CaptureBytes().WriteTo(other));

	CliResult result = Capture({"rt25xx/0", "-w", File(), "-c", "1"});
	EXPECT_EQ(result.status, 0) << result.err;
	EXPECT_NE(result.err.find("note: " + left
				  + " was left by a capture or conversion that did not "
					"finish and holds its frames"),
		std::string::npos)
		<< result.err;
	// The name that does not fit is passed over in silence, and neither file is deleted, whether
	// reported or not.
	EXPECT_EQ(result.err.find(other), std::string::npos) << result.err;
	EXPECT_TRUE(FileExists(left));
	EXPECT_TRUE(FileExists(other));
}
