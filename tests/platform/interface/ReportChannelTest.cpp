// The report channel that end-to-end tests read: off unless asked for, and
// when on, where a session's windows, views and menu items are on the screen
// and when each settled, in the order it happened.

#include "ProgramRun.h"
#include "ReportLines.h"
#include "tests/capture/store/TemporaryDirectory.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// The session program writes nothing but its errors (and the leak
// checker, unless told, its list of suppressions).
ProgramRun
RunSession(const std::string& environment, const std::string& scale = "")
{
	const std::string quiet
		= "ASAN_OPTIONS=\"$ASAN_OPTIONS:print_suppressions=0\"";
	return RunCommand("env " + environment + " " + quiet
		+ " " RAYDRIFT_BINARY_DIR "/bin/interface-report-program " + scale
		+ " 2>&1");
}


// The window id of the first line saying that kind of that title; "-1".
std::string
IdOf(const std::vector<std::string>& lines, const char* kind, const char* title)
{
	for (const std::string& line : lines) {
		ReportFields fields = SplitReportLine(line);
		if (fields.size() > 2 && fields[0] == kind && fields[2] == title)
			return fields[1];
	}
	return "-1";
}

}


TEST(ReportChannelTest, OffUnlessAskedForAndABadFileIsNamed)
{
	TemporaryDirectory directory;
	ProgramRun off = RunSession("-u RAYDRIFT_UI_REPORT");
	EXPECT_EQ(off.status, 0) << off.output;
	EXPECT_EQ(off.output, "");

	std::string missing = directory.Path("none/report.txt");
	ProgramRun bad = RunSession("RAYDRIFT_UI_REPORT=" + missing);
	EXPECT_EQ(bad.status, 0) << bad.output;
	EXPECT_EQ(bad.output,
		"RAYDRIFT_UI_REPORT: " + missing + ": No such file or directory\n");
}


TEST(ReportChannelTest, SaysWhereThingsAreAndWhenEachWindowSettled)
{
	TemporaryDirectory directory;
	std::string path = directory.Path("report.txt");
	ProgramRun run = RunSession("RAYDRIFT_UI_REPORT=" + path);
	ASSERT_EQ(run.status, 0) << run.output;
	std::vector<std::string> lines = ReadReportLines(path);
	ASSERT_FALSE(lines.empty());

	std::string w = IdOf(lines, "shown", "Report");
	std::string m = IdOf(lines, "shown", "menu");
	std::string a = IdOf(lines, "shown", "Question");
	// Each window's lines in this order, other lines between them; windows
	// report from threads of their own, so only each one's order is fixed.
	// Screen rectangles are the window's frame plus the view's.
	const struct {
		std::string id;
		std::vector<ReportFields> lines;
	} expected[] = {
		{w,
			{
				{"shown", w, "Report", "100 100 399 299"},
				{"layout", w, "Report", "100 100 399 299", "active"},
				{"view", w, "bar", "*", "", ""},
				{"item", w, "File", "*", "submenu"},
				{"view", w, "plain", "110 140 149 159", "", ""},
				{"view", w, "tick", "110 170 199 189", "Tick", "value=0"},
				{"view", w, "entry", "210 170 389 189", "Entry", "value=0"},
				{"text", w, "entry", "abc"},
				{"idle", w, "Report"},
				{"view", w, "tick", "110 170 199 189", "Tick", "~value=1"},
				{"idle", w, "Report"},
				// The alert takes the keyboard, and gives it back.
				{"layout", w, "Report", "*", ""},
				{"layout", w, "Report", "*", "active"},
				{"hidden", w, "Report"},
			}},
		{m,
			{
				{"shown", m, "menu", "*"},
				// A menu never takes the keyboard.
				{"layout", m, "menu", "*", ""},
				{"item", m, "Open", "*", ""},
				{"item", m, "Save", "*", "disabled"},
				{"idle", m, "menu"},
				{"hidden", m, "menu"},
			}},
		{a,
			{
				{"shown", a, "Question", "*"},
				{"layout", a, "Question", "*", "active"},
				{"view", a, "*", "*", "Yes", "*"},
				{"alert", a, "Sure?"},
				{"idle", a, "Question"},
				{"hidden", a, "Question"},
			}},
	};
	for (const auto& window : expected) {
		size_t at = 0;
		for (const ReportFields& pattern : window.lines) {
			while (at < lines.size() && !MatchesReportLine(lines[at], pattern))
				at++;
			ASSERT_LT(at, lines.size())
				<< "no line " << pattern[0] << " " << pattern[2] << " in order";
			at++;
		}
	}

	for (const std::string& line : lines) {
		EXPECT_EQ(line.find("secret"), std::string::npos)
			<< "a hidden view is reported";
	}
	// Once a window is hidden it says nothing more, and it says idle only
	// after it laid out.
	for (const std::string& id : {w, m, a}) {
		bool hidden = false;
		bool laidOut = false;
		for (const std::string& line : lines) {
			ReportFields fields = SplitReportLine(line);
			if (fields[1] != id)
				continue;
			EXPECT_FALSE(hidden) << line;
			hidden = fields[0] == "hidden";
			laidOut = laidOut || fields[0] == "layout";
			if (fields[0] == "idle") {
				EXPECT_TRUE(laidOut) << line;
			}
		}
	}
}


TEST(ReportChannelTest, RectanglesAreInDevicePixelsAtAScale)
{
	// The same session at scale 2 finishes only if clicking the logical
	// middle of what the report says lands on the thing reported.
	TemporaryDirectory directory;
	std::string path = directory.Path("report.txt");
	ProgramRun run = RunSession("RAYDRIFT_UI_REPORT=" + path, "2");
	ASSERT_EQ(run.status, 0) << run.output;
	std::vector<std::string> lines = ReadReportLines(path);
	std::string w = IdOf(lines, "shown", "Report");
	const ReportFields expected[] = {
		{"shown", w, "Report", "200 200 799 599"},
		{"layout", w, "Report", "200 200 799 599", "~scale=2"},
		{"view", w, "plain", "220 280 299 319", "", ""},
		{"view", w, "tick", "220 340 399 379", "Tick", "value=0"},
	};
	for (const ReportFields& pattern : expected) {
		bool found = false;
		for (const std::string& line : lines)
			found = found || MatchesReportLine(line, pattern);
		EXPECT_TRUE(found) << "no line " << pattern[0] << " " << pattern[2]
						   << " at " << pattern[3];
	}
}
