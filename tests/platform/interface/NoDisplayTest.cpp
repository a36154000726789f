#include "ProgramRun.h"

#include <gtest/gtest.h>

#include <string>
#include <sys/wait.h>

namespace {

ProgramRun
RunWithout(const std::string& environment)
{
	return RunCommand("env -u WAYLAND_DISPLAY " + environment
		+ " " RAYDRIFT_BINARY_DIR "/bin/interface-no-display-program 2>&1");
}

}


// Without a display and without the headless choice the program says so in
// one line and fails, whether DISPLAY is missing or names no server.
TEST(NoDisplayTest, OneLineAndExitStatusOne)
{
	const struct {
		const char* environment;
		const char* reason;
	} cases[] = {
		{"-u DISPLAY", "DISPLAY is not set"},
		{"DISPLAY=:65000", NULL},
	};
	const std::string prefix
		= "interface-no-display-program: no display available: ";
	const std::string suffix
		= ". Set DISPLAY to an X server (or run under Xvfb).\n";
	for (const auto& test : cases) {
		ProgramRun run = RunWithout(test.environment);
		ASSERT_TRUE(WIFEXITED(run.status)) << test.environment;
		EXPECT_EQ(WEXITSTATUS(run.status), 1) << test.environment;
		if (test.reason != NULL)
			EXPECT_EQ(run.output, prefix + test.reason + suffix);
		else {
			// SDL's own words for why the server could not be reached.
			ASSERT_GT(run.output.size(), prefix.size() + suffix.size());
			EXPECT_EQ(run.output.substr(0, prefix.size()), prefix);
			EXPECT_EQ(run.output.substr(run.output.size() - suffix.size()),
				suffix);
			EXPECT_EQ(run.output.find('\n'), run.output.size() - 1);
		}
	}
}
