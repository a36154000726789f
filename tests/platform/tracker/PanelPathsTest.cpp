#include <PanelPaths.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <pwd.h>
#include <string>
#include <unistd.h>

namespace {

std::string
PasswdHome(const char* user)
{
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
		bool wantsFolder = !test.wantsFolder;
		ASSERT_EQ(B_OK, PanelPaths::Resolve(test.text, "/f/g", test.isPath,
			&path, &wantsFolder));
		EXPECT_EQ(test.path, path);
		EXPECT_EQ(test.wantsFolder, wantsFolder);
	}
}


TEST(PanelPathsTest, NothingOrTooMuchIsRefused)
{
	std::string path = "unchanged";
	bool wantsFolder = false;
	EXPECT_EQ(B_BAD_VALUE, PanelPaths::Resolve("", "/f", true, &path,
		&wantsFolder));
	EXPECT_EQ(B_NAME_TOO_LONG, PanelPaths::Resolve(std::string(5000, 'a'),
		"/f", true, &path, &wantsFolder));
	EXPECT_EQ("unchanged", path);
}


TEST(PanelPathsTest, HomeFallsBackToThePasswdEntry)
{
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

}
