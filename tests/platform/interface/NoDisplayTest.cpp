#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <sys/wait.h>

// Without a display and without the headless choice the program says so in
// one line and fails.
TEST(NoDisplayTest, OneLineAndExitStatusOne)
{
	std::string command = std::string("env -u DISPLAY -u WAYLAND_DISPLAY ")
		+ RAYDRIFT_BINARY_DIR "/bin/interface-no-display-program 2>&1";
	FILE* output = popen(command.c_str(), "r");
	ASSERT_NE(output, nullptr);
	std::string text;
	char buffer[256];
	while (fgets(buffer, sizeof(buffer), output) != NULL)
		text += buffer;
	int status = pclose(output);

	ASSERT_TRUE(WIFEXITED(status));
	EXPECT_EQ(WEXITSTATUS(status), 1);
	EXPECT_EQ(text, "interface-no-display-program: no display available: "
		"DISPLAY is not set. Set DISPLAY to an X server (or run under "
		"Xvfb).\n");
}
