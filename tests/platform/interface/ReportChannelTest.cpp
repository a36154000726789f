// The report channel that end-to-end tests read: off unless asked for, and
// when on, where a session's windows, views and menu items are on the screen
// and when each settled, in the order it happened.

#include "tests/capture/store/TemporaryDirectory.h"

#include <gtest/gtest.h>

#include <fstream>
#include <regex>
#include <string>
#include <sys/wait.h>
#include <vector>

namespace {

struct ProgramRun {
	int status;
	std::string errors;
};


ProgramRun
RunSession(const std::string& environment)
{
	std::string command = "env " + environment
		+ " " RAYDRIFT_BINARY_DIR "/bin/interface-report-program 2>&1";
	ProgramRun run = {-1, ""};
	FILE* output = popen(command.c_str(), "r");
	if (output == NULL)
		return run;
	char buffer[256];
	while (fgets(buffer, sizeof(buffer), output) != NULL)
		run.errors += buffer;
	run.status = pclose(output);
	return run;
}


std::vector<std::string>
ReadLines(const std::string& path)
{
	std::vector<std::string> lines;
	std::ifstream file(path);
	std::string line;
	while (std::getline(file, line))
		lines.push_back(line);
	return lines;
}


// The window id of the first line matching the pattern's "(\d+)"; -1 if none.
std::string
IdOf(const std::vector<std::string>& lines, const std::string& pattern)
{
	std::regex expression(pattern);
	std::smatch match;
	for (const std::string& line : lines) {
		if (std::regex_match(line, match, expression))
			return match[1];
	}
	return "-1";
}

}


TEST(ReportChannelTest, OffUnlessAskedForAndABadFileIsNamed)
{
	TemporaryDirectory directory;
	ProgramRun off = RunSession("-u RAYDRIFT_UI_REPORT");
	EXPECT_EQ(off.status, 0) << off.errors;
	EXPECT_EQ(off.errors, "");

	std::string missing = directory.Path("none/report.txt");
	ProgramRun bad = RunSession("RAYDRIFT_UI_REPORT=" + missing);
	EXPECT_EQ(bad.status, 0) << bad.errors;
	EXPECT_EQ(bad.errors,
		"RAYDRIFT_UI_REPORT: " + missing + ": No such file or directory\n");
}


TEST(ReportChannelTest, SaysWhereThingsAreAndWhenEachWindowSettled)
{
	TemporaryDirectory directory;
	std::string path = directory.Path("report.txt");
	ProgramRun run = RunSession("RAYDRIFT_UI_REPORT=" + path);
	ASSERT_EQ(run.status, 0) << run.errors;
	std::vector<std::string> lines = ReadLines(path);
	ASSERT_FALSE(lines.empty());

	std::string window = IdOf(lines, "shown\t(\\d+)\tReport\t.*");
	std::string menu = IdOf(lines, "shown\t(\\d+)\tmenu\t.*");
	std::string alert = IdOf(lines, "shown\t(\\d+)\tQuestion\t.*");
	// In this order, other lines between them. Screen rectangles are the
	// window's frame plus the view's.
	const std::vector<std::string> expected = {
		"shown\t" + window + "\tReport\t100 100 399 299",
		"layout\t" + window + "\tReport\t100 100 399 299",
		"view\t" + window + "\tbar\t100 100 399 \\d+\t\t",
		"item\t" + window + "\tFile\t\\d+ 100 \\d+ \\d+\tsubmenu",
		"view\t" + window + "\tplain\t110 140 149 159\t\t",
		"view\t" + window + "\ttick\t110 170 199 189\tTick\tvalue=0",
		"idle\t" + window + "\tReport",
		"shown\t" + menu + "\tmenu\t.*",
		"layout\t" + menu + "\tmenu\t.*",
		"item\t" + menu + "\tOpen\t.*\t",
		"item\t" + menu + "\tSave\t.*\tdisabled",
		"idle\t" + menu + "\tmenu",
		"hidden\t" + menu + "\tmenu",
		"view\t" + window + "\ttick\t110 170 199 189\tTick\t(focus )?value=1",
		"idle\t" + window + "\tReport",
		"shown\t" + alert + "\tQuestion\t.*",
		"view\t" + alert + "\t\\w+\t.*\tYes\t.*",
		"alert\t" + alert + "\tSure\\?",
		"idle\t" + alert + "\tQuestion",
		"hidden\t" + alert + "\tQuestion",
		"hidden\t" + window + "\tReport",
	};
	size_t at = 0;
	for (const std::string& pattern : expected) {
		std::regex expression(pattern);
		while (at < lines.size() && !std::regex_match(lines[at], expression))
			at++;
		ASSERT_LT(at, lines.size()) << "no line " << pattern << " in order";
		at++;
	}

	for (const std::string& line : lines) {
		EXPECT_EQ(line.find("secret"), std::string::npos)
			<< "a hidden view is reported";
	}
	// Once a window is hidden it says nothing more, and it says idle only
	// after it laid out.
	for (const std::string& id : {window, menu, alert}) {
		bool hidden = false;
		bool laidOut = false;
		for (const std::string& line : lines) {
			if (line.find("\t" + id + "\t") == std::string::npos)
				continue;
			EXPECT_FALSE(hidden) << line;
			hidden = line.rfind("hidden\t", 0) == 0;
			laidOut = laidOut || line.rfind("layout\t", 0) == 0;
			if (line.rfind("idle\t", 0) == 0) {
				EXPECT_TRUE(laidOut) << line;
			}
		}
	}
}
