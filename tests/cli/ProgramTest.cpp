// The raydrift-cli executable as a user runs it: stopped by a signal while
// capturing, piped into a reader that leaves, fed on standard input,
// watched on a terminal, and installed.

#include "tests/capture/store/TemporaryDirectory.h"
#include "tests/cli/CaptureBytes.h"
#include "tests/cli/CliRun.h"

#include <RadioScene.h>
#include <SimulatedRadio.h>
#include <WaitTesting.h>

#include <gtest/gtest.h>

#include <csignal>
#include <cstdlib>
#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <spawn.h>
#include <sys/mman.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace {

const int kPatienceMilliseconds = 20000;


// A started raydrift-cli; its standard output and error go where asked.
class Child {
public:
	Child(const std::vector<std::string>& arguments, int output, int errors) :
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


TEST(ProgramTest, APrintIntoAPipeThatClosesEndsQuietly)
{
	TemporaryDirectory directory;
	CaptureBytes capture;
	capture.PcapHeader(0xa1b2c3d4, 105);
	for (uint32 i = 0; i < 50000; i++)
		capture.PcapRecord(i, 0, Beacon(i));
	std::string file = directory.Path("many.pcap");
	ASSERT_TRUE(capture.WriteTo(file));

	for (const char* format : {"tsv", "json"}) {
		int output[2];
		// Close-on-exec, or the child would hold the read end open itself.
		ASSERT_EQ(pipe2(output, O_CLOEXEC), 0);
		int errors = memfd_create("errors", 0);
		Child child({"print", file, "--format", format}, output[1], errors);
		close(output[1]);
		// As head does: take a little, then go.
		char start[100];
		EXPECT_GT(read(output[0], start, sizeof(start)), 0);
		close(output[0]);
		EXPECT_EQ(child.Wait(), 0) << format;
		EXPECT_EQ(ReadDescriptor(errors), "") << format;
		close(errors);
	}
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
