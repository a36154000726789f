// The raydrift-cli executable as a user runs it: stopped by a signal while
// capturing, piped into a reader that leaves, fed on standard input,
// watched on a terminal, and installed.

#include "tests/capture/file/CaptureBytes.h"
#include "tests/capture/store/TemporaryDirectory.h"
#include "tests/cli/CliRun.h"

#include <RadioScene.h>
#include <SimulatedRadio.h>
#include <WaitTesting.h>

#include <gtest/gtest.h>

#include <csignal>
#include <cstdlib>
#include <fcntl.h>
#include <functional>
#include <poll.h>
#include <pty.h>
#include <sched.h>
#include <spawn.h>
#include <sys/mman.h>
#include <sys/mount.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace {

const int kPatienceMilliseconds = 20000;


// A started raydrift-cli; its standard input, output and error go where
// asked.
class Child {
public:
	Child(const std::vector<std::string>& arguments, int output, int errors,
		int input = -1) :
		fPid(-1)
	{
		std::string program = ProgramPath();
		std::vector<char*> argv = {const_cast<char*>(program.c_str())};
		for (const std::string& argument : arguments)
			argv.push_back(const_cast<char*>(argument.c_str()));
		argv.push_back(nullptr);
		posix_spawn_file_actions_t actions;
		posix_spawn_file_actions_init(&actions);
		posix_spawn_file_actions_adddup2(&actions, output, 1);
		posix_spawn_file_actions_adddup2(&actions, errors, 2);
		if (input >= 0)
			posix_spawn_file_actions_adddup2(&actions, input, 0);
		if (posix_spawn(&fPid, program.c_str(), &actions, nullptr, argv.data(),
				environ)
			!= 0)
			fPid = -1;
		posix_spawn_file_actions_destroy(&actions);
	}

	~Child()
	{
		if (fPid > 0) {
			kill(fPid, SIGKILL);
			waitpid(fPid, nullptr, 0);
		}
	}

	// The exit status, or -1 when it did not end in time (or by a signal).
	int Wait()
	{
		int status;
		if (!WaitTesting::WaitUntil(
				[&] { return waitpid(fPid, &status, WNOHANG) == fPid; },
				kPatienceMilliseconds * bigtime_t(1000)))
			return -1;
		fPid = -1;
		return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
	}

	pid_t fPid;
};


// Reads what the program writes to its terminal until enough says so or the
// program closes it; false when neither happens in time.
bool
ReadTerminal(int master, std::string* text,
	bool (*enough)(const std::string&) = nullptr)
{
	char block[4096];
	while (enough == nullptr || !enough(*text)) {
		pollfd descriptor = {master, POLLIN, 0};
		if (poll(&descriptor, 1, kPatienceMilliseconds) <= 0)
			return false;
		ssize_t count = read(master, block, sizeof(block));
		if (count <= 0)
			return enough == nullptr;
		text->append(block, count);
	}
	return true;
}


// A progress line ("\rN frames, ...") with at least one frame.
bool
ShowsAFrame(const std::string& text)
{
	for (size_t at = text.find('\r'); at != std::string::npos;
		 at = text.find('\r', at + 1)) {
		char* end;
		uint64 frames = strtoull(text.c_str() + at + 1, &end, 10);
		if (frames > 0 && strncmp(end, " frames,", 8) == 0)
			return true;
	}
	return false;
}


std::string
ReadDescriptor(int descriptor)
{
	std::string text;
	char block[4096];
	ssize_t count;
	for (off_t at = 0;
		 (count = pread(descriptor, block, sizeof(block), at)) > 0; at += count)
		text.append(block, count);
	return text;
}


std::vector<uint8>
ReadFileBytes(const std::string& path)
{
	std::vector<uint8> bytes;
	FILE* file = fopen(path.c_str(), "rb");
	if (file == nullptr)
		return bytes;
	int c;
	while ((c = fgetc(file)) != EOF)
		bytes.push_back(static_cast<uint8>(c));
	fclose(file);
	return bytes;
}


uint64
CapturedCount(const std::string& errors)
{
	size_t at = errors.find(" frames captured");
	if (at == std::string::npos)
		at = errors.find(" frame captured");
	size_t start = errors.rfind(' ', at - 1);
	start = start == std::string::npos ? 0 : start + 1;
	return strtoull(errors.c_str() + start, nullptr, 10);
}

}


TEST(ProgramTest, ASignalEndsTheCaptureWithACompleteFile)
{
	for (int signal : {SIGINT, SIGTERM}) {
		TemporaryDirectory directory;
		std::string file = directory.Path("air.pcap");
		// On a terminal, which shows when the first frame is in.
		int master;
		int terminal;
		ASSERT_EQ(openpty(&master, &terminal, nullptr, nullptr, nullptr), 0);
		Child child({"capture", "rt25xx/0", "-w", file}, 1, terminal);
		close(terminal);
		ASSERT_GT(child.fPid, 0);
		std::string text;
		ASSERT_TRUE(ReadTerminal(master, &text, ShowsAFrame)) << text;
		ASSERT_EQ(kill(child.fPid, signal), 0);
		EXPECT_TRUE(ReadTerminal(master, &text)) << text;
		EXPECT_EQ(child.Wait(), 0) << strsignal(signal);
		close(master);

		uint64 reported = CapturedCount(text);
		EXPECT_GT(reported, 0u) << text;
		std::vector<LoadedFrame> frames;
		ASSERT_TRUE(LoadFrames(file, &frames)) << text;
		EXPECT_EQ(frames.size(), reported) << text;
		RadioScene scene(SimulatedRadio::SeedOf(0));
		for (size_t i = 0; i < frames.size(); i++) {
			ASSERT_EQ(Hex(frames[i].bytes), Hex(scene.Peek().fData))
				<< strsignal(signal) << ", frame " << i;
			scene.Pop();
		}
		EXPECT_EQ(ListDirectory(directory.Path()),
			std::vector<std::string>{"air.pcap"});
	}
}


TEST(ProgramTest, PrintOrShowIntoAPipeThatClosesEndsQuietly)
{
	TemporaryDirectory directory;
	CaptureBytes capture;
	capture.PcapHeader(0xa1b2c3d4, 105);
	for (uint32 i = 0; i < 50000; i++)
		capture.PcapRecord(i, 0, Beacon(i));
	std::string file = directory.Path("many.pcap");
	ASSERT_TRUE(capture.WriteTo(file));

	const std::pair<const char*, const char*> runs[] = {{"print", "tsv"},
		{"print", "json"}, {"print", "jsonl"}, {"show", "text"},
		{"show", "json"}};
	for (auto [command, format] : runs) {
		int output[2];
		// Close-on-exec, or the child would hold the read end open itself.
		ASSERT_EQ(pipe2(output, O_CLOEXEC), 0);
		int errors = memfd_create("errors", 0);
		Child child({command, file, "--format", format}, output[1], errors);
		close(output[1]);
		// As head does: take a little, then go.
		char start[100];
		EXPECT_GT(read(output[0], start, sizeof(start)), 0);
		close(output[0]);
		EXPECT_EQ(child.Wait(), 0) << command << " " << format;
		EXPECT_EQ(ReadDescriptor(errors), "") << command << " " << format;
		close(errors);
	}
}


TEST(ProgramTest, JsonLinesReachAPipeLineByLineWhileTheCaptureGrows)
{
	// A reader in a log pipeline gets each frame's line while print still
	// waits for the next frame on its standard input.
	int input[2];
	int output[2];
	ASSERT_EQ(pipe2(input, O_CLOEXEC), 0);
	ASSERT_EQ(pipe2(output, O_CLOEXEC), 0);
	int errors = memfd_create("errors", 0);
	Child child({"print", "-", "--format", "jsonl"}, output[1], errors,
		input[0]);
	close(input[0]);
	close(output[1]);
	ASSERT_GT(child.fPid, 0);

	auto feed = [&](const CaptureBytes& bytes) {
		return write(input[1], bytes.fBytes.data(), bytes.fBytes.size())
			== static_cast<ssize_t>(bytes.fBytes.size());
	};
	std::string pending;
	auto nextLine = [&](std::string* line) {
		char block[4096];
		size_t end;
		while ((end = pending.find('\n')) == std::string::npos) {
			pollfd descriptor = {output[0], POLLIN, 0};
			if (poll(&descriptor, 1, kPatienceMilliseconds) <= 0)
				return false;
			ssize_t count = read(output[0], block, sizeof(block));
			if (count <= 0)
				return false;
			pending.append(block, count);
		}
		*line = pending.substr(0, end);
		pending.erase(0, end + 1);
		return true;
	};

	ASSERT_TRUE(feed(CaptureBytes()
						 .PcapHeader(0xa1b2c3d4, 105)
						 .PcapRecord(10, 0, Beacon(1))));
	std::string line;
	ASSERT_TRUE(nextLine(&line));
	EXPECT_EQ(line.find("{\"frame\":1,\"time\":0.000000,\"source\":"
						"\"00:1b:2c:3d:4e:01\""),
		0u)
		<< line;
	EXPECT_EQ(line.back(), '}');
	ASSERT_TRUE(feed(CaptureBytes().PcapRecord(10, 500000, DataFrame(2, 8))));
	ASSERT_TRUE(nextLine(&line));
	EXPECT_EQ(line.find("{\"frame\":2,\"time\":0.500000,"), 0u) << line;

	close(input[1]);
	EXPECT_FALSE(nextLine(&line)) << line;
	EXPECT_EQ(pending, "");
	close(output[0]);
	EXPECT_EQ(child.Wait(), 0);
	EXPECT_EQ(ReadDescriptor(errors), "");
	close(errors);
}


TEST(ProgramTest, StandardInputIsReadWhereAFileIsNamedAsADash)
{
	TemporaryDirectory directory;
	CaptureBytes capture;
	capture.PcapHeader(0xa1b2c3d4, 127);
	for (uint32 i = 0; i < 20; i++) {
		capture.PcapRecord(i, 5,
			Concatenate(RadiotapFlags(false), DataFrame(i, i)));
	}
	std::string radiotap = directory.Path("radiotap.pcap");
	ASSERT_TRUE(capture.WriteTo(radiotap));

	std::string converted = directory.Path("converted.pcap");
	CliResult convert = RunProgram({"convert", "-", "-w", converted}, radiotap);
	EXPECT_EQ(convert.status, 0) << convert.err;
	EXPECT_NE(convert.err.find("standard input: 20 frames written"),
		std::string::npos)
		<< convert.err;

	CliResult fromFile = RunProgram({"print", converted});
	CliResult fromInput = RunProgram({"print", "-"}, converted);
	EXPECT_EQ(fromFile.status, 0);
	EXPECT_EQ(fromInput.status, 0) << fromInput.err;
	EXPECT_EQ(std::count(fromFile.out.begin(), fromFile.out.end(), '\n'), 20);
	EXPECT_EQ(fromInput.out, fromFile.out);
}


TEST(ProgramTest, ExitStatusesFollowTheUsualTools)
{
	EXPECT_EQ(RunProgram({"--version"}).status, 0);
	EXPECT_EQ(RunProgram({}).status, 2);
	EXPECT_EQ(RunProgram({"print", "--format", "xml", "x"}).status, 2);
	CliResult missing = RunProgram({"print", "/nonexistent/capture.pcap"});
	EXPECT_EQ(missing.status, 1);
	EXPECT_EQ(missing.err,
		"raydrift-cli: /nonexistent/capture.pcap: No such "
		"file or directory\n");
	CliResult devices = RunProgram({"devices"});
	EXPECT_EQ(devices.status, 0);
	// Monitor interfaces of the machine (a test's TAP among them) may be
	// listed too.
	EXPECT_NE(devices.out.find("rt25xx/0\nrt25xx/1\n"), std::string::npos)
		<< devices.out;
}


TEST(ProgramTest, OnATerminalTheCaptureShowsItsProgressAtMostFourTimesASecond)
{
	int master;
	int terminal;
	ASSERT_EQ(openpty(&master, &terminal, nullptr, nullptr, nullptr), 0);
	TemporaryDirectory directory;
	std::string file = directory.Path("air.pcap");
	struct timespec begin;
	clock_gettime(CLOCK_MONOTONIC, &begin);
	Child child({"capture", "rt25xx/0", "-w", file, "-a", "1.5"}, 1, terminal);
	close(terminal);

	std::string text;
	EXPECT_TRUE(ReadTerminal(master, &text)) << text;
	EXPECT_EQ(child.Wait(), 0) << text;
	struct timespec end;
	clock_gettime(CLOCK_MONOTONIC, &end);
	close(master);
	double seconds = (end.tv_sec - begin.tv_sec)
		+ (end.tv_nsec - begin.tv_nsec) / 1e9;

	size_t updates = 0;
	for (size_t at = 0; (at = text.find(" frames/s", at)) != std::string::npos;
		 at++)
		updates++;
	EXPECT_GE(updates, 2u) << text;
	EXPECT_LE(updates, static_cast<size_t>(seconds * 4) + 1) << text;
	EXPECT_EQ(text.find('\r'), 0u) << "each update rewrites one line";
	// The line is cleared before the summary.
	size_t summary = text.find("raydrift-cli: ");
	ASSERT_NE(summary, std::string::npos) << text;
	EXPECT_EQ(text.substr(summary - 4, 4), "\r\033[K");
}


TEST(ProgramTest, InstallingPutsTheProgramAndItsManualPageInPlace)
{
	// Under DESTDIR, so absolute destinations (the add-on directory) stay
	// inside the test's directory too.
	TemporaryDirectory root;
	std::string command = "DESTDIR='" + root.Path()
		+ "' cmake --install '" RAYDRIFT_BINARY_DIR "' >/dev/null 2>&1";
	ASSERT_EQ(system(command.c_str()), 0);
	std::string prefix = root.Path() + RAYDRIFT_INSTALL_PREFIX;
	EXPECT_EQ(access((prefix + "/bin/raydrift-cli").c_str(), X_OK), 0);
	std::string manual = prefix + "/share/man/man1/raydrift-cli.1";
	ASSERT_TRUE(FileExists(manual));
	EXPECT_EQ(ReadFileBytes(manual),
		ReadFileBytes(RAYDRIFT_SOURCE_DIR "/cli/raydrift-cli.1"));
}


namespace {

// Polls for what the running program does to its files, which sends no
// event the test could wait for.
bool
WaitUntil(const std::function<bool()>& done)
{
	return WaitTesting::WaitUntil(done,
		kPatienceMilliseconds * bigtime_t(1000));
}


// The new file a capture or conversion into path writes beside it, or ""
// while there is none.
std::string
NewFileBeside(const TemporaryDirectory& directory, const std::string& leaf)
{
	for (const std::string& name : ListDirectory(directory.Path())) {
		if (name.compare(0, leaf.size() + 2, "." + leaf + ".") == 0)
			return directory.Path(name);
	}
	return "";
}


// Frames the file holds whole, for a file that may end inside a record.
size_t
FramesIn(const std::string& path)
{
	std::vector<LoadedFrame> frames;
	LoadFrames(path, &frames);
	return frames.size();
}


// Waits until the capture's new file holds at least count frames.
bool
WaitForFrames(const TemporaryDirectory& directory, size_t count)
{
	return WaitUntil([&] {
		return FramesIn(NewFileBeside(directory, "air.pcap")) >= count;
	});
}


bool
IsSceneFromItsStart(const std::vector<LoadedFrame>& frames)
{
	RadioScene scene(SimulatedRadio::SeedOf(0));
	for (const LoadedFrame& frame : frames) {
		if (Hex(frame.bytes) != Hex(scene.Peek().fData))
			return false;
		scene.Pop();
	}
	return true;
}


const int kSetUpFailed = 99;


// Runs raydrift-cli in a child made ready by setUp (a limit, a mount) and
// waits for it; its exit status, or 128 and the signal that ended it.
int
RunPrepared(const std::vector<std::string>& arguments, int errors,
	const std::function<bool()>& setUp)
{
	std::string program = ProgramPath();
	std::vector<char*> argv = {const_cast<char*>(program.c_str())};
	for (const std::string& argument : arguments)
		argv.push_back(const_cast<char*>(argument.c_str()));
	argv.push_back(nullptr);
	pid_t child = fork();
	if (child < 0)
		return -1;
	if (child == 0) {
		if (!setUp() || dup2(errors, 2) < 0)
			_exit(kSetUpFailed);
		execv(program.c_str(), argv.data());
		_exit(kSetUpFailed);
	}
	int status;
	if (waitpid(child, &status, 0) != child)
		return -1;
	return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}


bool
LimitFileSize(rlim_t bytes)
{
	struct rlimit limit = {bytes, bytes};
	return setrlimit(RLIMIT_FSIZE, &limit) == 0;
}

}


TEST(ProgramTest, AHangUpEndsTheCaptureWithACompleteFileUnlessIgnored)
{
	TemporaryDirectory directory;
	std::string file = directory.Path("air.pcap");
	int errors = memfd_create("errors", 0);
	{
		Child child({"capture", "rt25xx/0", "-w", file}, 1, errors);
		ASSERT_GT(child.fPid, 0);
		ASSERT_TRUE(WaitForFrames(directory, 1));
		ASSERT_EQ(kill(child.fPid, SIGHUP), 0);
		EXPECT_EQ(child.Wait(), 0) << ReadDescriptor(errors);
	}
	std::vector<LoadedFrame> frames;
	ASSERT_TRUE(LoadFrames(file, &frames)) << ReadDescriptor(errors);
	EXPECT_EQ(frames.size(), CapturedCount(ReadDescriptor(errors)));
	EXPECT_TRUE(IsSceneFromItsStart(frames));
	EXPECT_EQ(ListDirectory(directory.Path()),
		std::vector<std::string>{"air.pcap"});
	ASSERT_EQ(unlink(file.c_str()), 0);

	// Started with SIGHUP ignored, as nohup starts it, the capture goes on
	// after the hang-up: well more than the second of frames buffered
	// when it came reaches the file.
	struct sigaction ignore = {};
	ignore.sa_handler = SIG_IGN;
	struct sigaction previous;
	ASSERT_EQ(sigaction(SIGHUP, &ignore, &previous), 0);
	Child child({"capture", "rt25xx/0", "-w", file}, 1, errors);
	sigaction(SIGHUP, &previous, nullptr);
	ASSERT_GT(child.fPid, 0);
	ASSERT_TRUE(WaitForFrames(directory, 1));
	size_t before = FramesIn(NewFileBeside(directory, "air.pcap"));
	ASSERT_EQ(kill(child.fPid, SIGHUP), 0);
	EXPECT_TRUE(WaitUntil([&] {
		return FileExists(file)
			|| FramesIn(NewFileBeside(directory, "air.pcap")) > before + 3000;
	}));
	EXPECT_FALSE(FileExists(file)) << "the hang-up ended the capture";
	ASSERT_EQ(kill(child.fPid, SIGINT), 0);
	EXPECT_EQ(child.Wait(), 0);
	ASSERT_TRUE(LoadFrames(file, &frames));
	EXPECT_GT(frames.size(), before + 3000);
	close(errors);
}


TEST(ProgramTest, AKilledCaptureLeavesACaptureThatConvertRecovers)
{
	TemporaryDirectory directory;
	std::string file = directory.Path("air.pcap");
	int errors = memfd_create("errors", 0);
	Child child({"capture", "rt25xx/0", "-w", file}, 1, errors);
	ASSERT_GT(child.fPid, 0);
	ASSERT_TRUE(WaitForFrames(directory, 2000));
	ASSERT_EQ(kill(child.fPid, SIGKILL), 0);
	ASSERT_EQ(waitpid(child.fPid, nullptr, 0), child.fPid);
	child.fPid = -1;
	close(errors);

	std::string left = NewFileBeside(directory, "air.pcap");
	ASSERT_NE(left, "");
	EXPECT_FALSE(FileExists(file));
	std::string recovered = directory.Path("recovered.pcap");
	CliResult convert = RunProgram({"convert", left, "-w", recovered});
	EXPECT_EQ(convert.status, 0) << convert.err;
	std::vector<LoadedFrame> frames;
	ASSERT_TRUE(LoadFrames(recovered, &frames));
	EXPECT_GE(frames.size(), 2000u);
	EXPECT_TRUE(IsSceneFromItsStart(frames));

	// The next capture into the same name says what is there, and leaves
	// it.
	CliResult next = RunProgram({"capture", "rt25xx/0", "-w", file, "-c", "1"});
	EXPECT_EQ(next.status, 0) << next.err;
	EXPECT_NE(next.err.find("note: " + left + " was left by a capture"),
		std::string::npos)
		<< next.err;
	EXPECT_TRUE(FileExists(left));
}


TEST(ProgramTest, AFileSizeLimitIsReportedWithItsReasonAndLosesNothingSilently)
{
	TemporaryDirectory directory;
	CaptureBytes capture;
	capture.PcapHeader(0xa1b2c3d4, 105);
	for (uint32 i = 0; i < 3000; i++)
		capture.PcapRecord(i, 0, Beacon(i));
	std::string in = directory.Path("in.pcap");
	ASSERT_TRUE(capture.WriteTo(in));

	// SIGXFSZ would end the program with half a file: it is ignored, and
	// the write's own error is reported.
	int errors = memfd_create("errors", 0);
	std::string out = directory.Path("out.pcap");
	EXPECT_EQ(RunPrepared({"convert", in, "-w", out}, errors,
				  [] { return LimitFileSize(20000); }),
		1);
	std::string text = ReadDescriptor(errors);
	EXPECT_NE(text.find(out + ": cannot write: File too large"),
		std::string::npos)
		<< text;
	EXPECT_EQ(ListDirectory(directory.Path()),
		std::vector<std::string>{"in.pcap"});
	close(errors);

	// A capture ends at the limit; the frames that reached the disk stay
	// in the file it names.
	errors = memfd_create("errors", 0);
	std::string file = directory.Path("air.pcap");
	EXPECT_EQ(RunPrepared({"capture", "rt25xx/0", "-w", file}, errors,
				  [] { return LimitFileSize(600000); }),
		1);
	text = ReadDescriptor(errors);
	close(errors);
	EXPECT_NE(text.find(file
				  + ": cannot write: File too large; the capture ended "
					"there"),
		std::string::npos)
		<< text;
	EXPECT_FALSE(FileExists(file));
	std::string left = NewFileBeside(directory, "air.pcap");
	if (left.empty()) {
		EXPECT_NE(text.find("frames were lost with the failed write"),
			std::string::npos)
			<< text;
		return;
	}
	std::vector<LoadedFrame> frames;
	ASSERT_TRUE(LoadFrames(left, &frames)) << "whole records only";
	EXPECT_NE(text.find("the " + std::to_string(frames.size())
				  + " frames that reached the disk are in " + left),
		std::string::npos)
		<< text;
	EXPECT_TRUE(IsSceneFromItsStart(frames));
}


TEST(ProgramTest, AFullDiskEndsTheCaptureWithItsReason)
{
	TemporaryDirectory directory;
	std::string small = directory.Path("small");
	ASSERT_EQ(mkdir(small.c_str(), 0700), 0);

	// A small file system in a private mount namespace, gone with the
	// child: room for about a second of the simulated radio's frames.
	int errors = memfd_create("errors", 0);
	int status = RunPrepared({"capture", "rt25xx/0", "-w", small + "/air.pcap"},
		errors, [&] {
			return unshare(CLONE_NEWNS) == 0
				&& mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr)
				== 0
				&& mount("raydrift-full", small.c_str(), "tmpfs", 0,
					   "size=600k,mode=0700")
				== 0;
		});
	std::string text = ReadDescriptor(errors);
	close(errors);
	if (status == kSetUpFailed)
		GTEST_SKIP() << "no private mount namespace with tmpfs (needs root)";
	EXPECT_EQ(status, 1);
	EXPECT_NE(text.find(small
				  + "/air.pcap: cannot write: No space left on device; the "
					"capture ended there"),
		std::string::npos)
		<< text;
	EXPECT_NE(text.find("lost with the failed write"), std::string::npos)
		<< text;
}
