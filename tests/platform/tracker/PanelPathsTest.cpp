/*
 * Runs PanelPaths against tables of typed text and expected results: Resolve turns text and the
 * shown folder into an absolute path, Home picks the home folder, and Complete extends a partial
 * name. HOME is changed for the whole process and not put back. The completion test builds a
 * temporary folder, checks names against it and removes it at the end.
 */
#include <PanelPaths.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <pwd.h>
#include <string>
#include <unistd.h>

namespace {

std::string
PasswdHome(const char* user)
{
	// A later lookup may overwrite the passwd entry, so the folder is returned as a copy. An
	// unknown user gives an empty string.
	struct passwd* entry = user != NULL ? getpwnam(user) : getpwuid(getuid());
	return entry != NULL ? entry->pw_dir : "";
}


TEST(PanelPathsTest, TypedTextResolvesFromTheShownFolder)
{
	setenv("HOME", "/home/tester/", 1);
	std::string rootHome = PasswdHome("root");
	struct Case {
		std::string text;
		bool isPath;
		std::string path;
		bool wantsFolder;
	};
	// With "../../../../z" from /f/g, two steps reach the root and the other two stay there,
	// leaving /z.
	const Case cases[] = {
		{"name", false, "/f/g/name", false},
		{"~x", false, "/f/g/~x", false},
		{".", false, "/f/g", true},
		{"..", false, "/f", true},
		{"a/b/../c", true, "/f/g/a/c", false},
		{"/x//y/./", true, "/x/y", true},
		{"/..", true, "/", true},
		{"../../../../z", true, "/z", false},
		{"~", true, "/home/tester", false},
		{"~/c/", true, "/home/tester/c", true},
		{"~root/x", true, rootHome + "/x", false},
		{"~no-such-user-here/x", true, "/f/g/~no-such-user-here/x", false},
	};
	for (const Case& test : cases) {
		SCOPED_TRACE(test.text);
		std::string path;
		// Starts as the opposite of the expected value, so a Resolve that never sets it fails the
		// case.
		bool wantsFolder = !test.wantsFolder;
		ASSERT_EQ(B_OK,
			PanelPaths::Resolve(test.text, "/f/g", test.isPath, &path,
				&wantsFolder));
		EXPECT_EQ(test.path, path);
		EXPECT_EQ(test.wantsFolder, wantsFolder);
	}
}


TEST(PanelPathsTest, NothingOrTooMuchIsRefused)
{
	std::string path = "unchanged";
	bool wantsFolder = false;
	EXPECT_EQ(B_BAD_VALUE,
		PanelPaths::Resolve("", "/f", true, &path, &wantsFolder));
	EXPECT_EQ(B_NAME_TOO_LONG,
		PanelPaths::Resolve(std::string(5000, 'a'), "/f", true, &path,
			&wantsFolder));
	EXPECT_EQ("unchanged", path);
}


TEST(PanelPathsTest, HomeFallsBackToThePasswdEntry)
{
	// The cast gives the list one element type; a bare NULL would not match the strings.
	for (const char* home : {(const char*)NULL, "", "relative/home"}) {
		SCOPED_TRACE(home != NULL ? home : "(unset)");
		if (home == NULL)
			unsetenv("HOME");
		else
			setenv("HOME", home, 1);
		std::string expected = PasswdHome(NULL);
		EXPECT_EQ(expected.empty() ? "/" : expected, PanelPaths::Home());
	}
}


TEST(PanelPathsTest, CompletionTakesWhatTheMatchesShare)
{
	char pattern[] = "/tmp/raydrift-paths-XXXXXX";
	ASSERT_NE(nullptr, mkdtemp(pattern));
	std::string root = pattern;
	for (const char* folder :
		{"Captures", "Documents", "Captures/inner", "accents"})
		std::filesystem::create_directory(root + "/" + folder);
	for (const char* file :
		{"capture-1.pcap", "capture-2.pcap", ".hidden", "\u00e9t\u00e9",
			"\u00e9cole", "accents/\u00e9a", "accents/\u00c9b"})
		std::ofstream(root + "/" + file) << "x";

	struct Case {
		std::string text;
		std::string completed;
	};
	// "cap" stops at "capture-" because two files share it, while "Cap" matches one folder and
	// gains a slash.
	const Case cases[] = {
		{"cap", "capture-"},
		{"capture-1", "capture-1.pcap"},
		{"Cap", "Captures/"},
		{"Captures/in", "Captures/inner/"},
		{"D", "Documents/"},
		{"x", "x"},
		{".h", ".hidden"},
		{"\u00e9", "\u00e9"},
		// "é" and "É" share their first byte, which is no character.
		{"accents/", "accents/"},
		{root + "/Doc", root + "/Documents/"},
		{"missing/a", "missing/a"},
		{"~", "~"},
	};
	for (const Case& test : cases) {
		SCOPED_TRACE(test.text);
		EXPECT_EQ(test.completed, PanelPaths::Complete(test.text, root));
	}
	std::filesystem::remove_all(root);
}

}
