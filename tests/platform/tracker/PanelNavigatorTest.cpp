/*
 * Drives a PanelNavigator over a real folder tree under /tmp and checks both what each move
 * returns and where Folder() stands afterwards. The fixture builds the tree anew for each test,
 * and a test usually shows a folder with ShowIn() before it moves. Listings are compared through
 * Names() and messages through Quoted(), so the wording of the messages is pinned down too. The
 * last test does its moves in a child process, because giving up root cannot be undone in the test
 * program itself.
 */
#include <PanelNavigator.h>

#include <gtest/gtest.h>

#include <climits>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace {

// A folder under /tmp with folders, files, a link to a folder and a
// dangling link; removed with its contents at the end.
class NavigatorTest : public ::testing::Test {
protected:
	// mkdtemp() fills in the X's of pattern in place. fRoot is set only once both calls have
	// succeeded, which is what lets TearDown() tell a tree from none.
	void SetUp() override
	{
		char pattern[] = "/tmp/raydrift-navigator-XXXXXX";
		char resolved[PATH_MAX];
		ASSERT_NE(nullptr, mkdtemp(pattern));
		ASSERT_NE(nullptr, realpath(pattern, resolved));
		fRoot = resolved;
		// create_directory() makes one level only, so "Beta" has to come before "Beta/inner", and
		// the files below need their folders in place.
		for (const char* folder : {"alpha", "Beta", "Beta/inner"})
			std::filesystem::create_directory(Path(folder));
		for (const char* file : {"zeta", "alpha/inner.pcap"})
			std::ofstream(Path(file)) << "x";
		// A relative target is looked up from the folder that holds the link, so "alpha" means the
		// one in fRoot whatever the working directory is.
		std::filesystem::create_directory_symlink("alpha", Path("link-dir"));
		std::filesystem::create_symlink("nowhere", Path("dangling"));
	}

	void TearDown() override
	{
		// With an error_code remove_all() reports a failure instead of throwing. It removes links
		// themselves, not what they lead to.
		std::error_code error;
		if (!fRoot.empty())
			std::filesystem::remove_all(fRoot, error);
	}

	std::string Path(const std::string& relative) const
	{
		return fRoot + "/" + relative;
	}

	// A navigator that shows folder, as a panel shown there does.
	void ShowIn(PanelNavigator* navigator, const std::string& folder)
	{
		// SetFolder() also accepts a folder that does not exist, so only the Refresh() after it
		// shows that the folder can be read. A failed ASSERT here leaves this helper, not the test
		// that called it.
		ASSERT_TRUE(navigator->SetFolder(folder.c_str()));
		PanelStep step = navigator->Refresh();
		ASSERT_TRUE(step.relisted && step.readable) << step.problem;
	}

	static std::vector<std::string> Names(const PanelStep& step)
	{
		std::vector<std::string> names;
		for (const PanelEntry& entry : step.entries)
			names.push_back(entry.name + (entry.isFolder ? "/" : ""));
		// Sorting makes the comparison independent of the order of step.entries. It goes by bytes:
		// "." comes before capitals and capitals before small letters, so "Beta/" precedes
		// "alpha/".
		std::sort(names.begin(), names.end());
		return names;
	}

	std::string fRoot;
};


std::string
Quoted(const std::string& text)
{
	return "\u201c" + text + "\u201d";
}


TEST_F(NavigatorTest, TypedTextIsFollowedAsTheUserMeantIt)
{
	// "~" must lead into the tree for its rows: "~/inner.pcap" is then alpha/inner.pcap under
	// fRoot.
	setenv("HOME", Path("alpha").c_str(), 1);
	typedef PanelNavigator::Typed T;
	struct Case {
		std::string text;
		// Typed in the location field, else in the name field.
		bool location;
		bool saving;
		T::Action action;
		// The folder afterwards; kOpen's path; kReplace's and kSave's
		// folder and name; the message, "-" where none is set.
		std::string folder;
		std::string path;
		std::string name;
		std::string problem;
	};
	std::string root = fRoot;
	// Only rows that enter a folder expect the navigator to move. Saving "Beta/new.pcap" returns
	// Beta as the folder in the result while Folder() stays at root. A trailing slash demands a
	// folder, so "zeta/" fails although "zeta" opens. The overlong name is quoted by its first 32
	// characters and an ellipsis.
	const Case cases[] = {
		{"alpha", false, false, T::kEnteredFolder, Path("alpha"), "", "", ""},
		// Through a link the folder keeps the link's name.
		{"link-dir/", true, false, T::kEnteredFolder, Path("link-dir"), "", "",
			""},
		{"..", false, false, T::kEnteredFolder, "/tmp", "", "", ""},
		{"~", true, false, T::kEnteredFolder, Path("alpha"), "", "", ""},
		{"~/inner.pcap", true, false, T::kOpen, root, Path("alpha/inner.pcap"),
			"", "-"},
		{"zeta", false, false, T::kOpen, root, Path("zeta"), "", "-"},
		// A dangling link is a file.
		{"dangling", false, false, T::kOpen, root, Path("dangling"), "", "-"},
		{"zeta", false, true, T::kReplace, root, root, "zeta", "-"},
		{"new.pcap", false, true, T::kSave, root, root, "new.pcap", "-"},
		{"Beta/new.pcap", false, true, T::kSave, root, Path("Beta"), "new.pcap",
			"-"},
		{"alpha/../Beta/x", true, true, T::kSave, root, Path("Beta"), "x", "-"},
		// A name is not a path: "~" is a file named so.
		{"~", false, true, T::kSave, root, root, "~", "-"},
		{"zeta/", true, false, T::kNothing, root, "", "",
			Quoted(Path("zeta")) + " is not a folder."},
		{"nothing", false, false, T::kNothing, root, "", "",
			Quoted(Path("nothing")) + " does not exist."},
		{"new/", true, true, T::kNothing, root, "", "",
			"The folder " + Quoted(Path("new")) + " does not exist."},
		{"missing/new.pcap", true, true, T::kNothing, root, "", "",
			"The folder " + Quoted(Path("missing")) + " does not exist."},
		{"zeta/new.pcap", true, true, T::kNothing, root, "", "",
			Quoted(Path("zeta")) + " is not a folder."},
		{std::string(300, 'n'), false, true, T::kNothing, root, "", "",
			"The name " + Quoted(std::string(32, 'n') + "\u2026")
				+ " is too long."},
		{"/" + std::string(5000, 'a'), true, false, T::kNothing, root, "", "",
			"The path is too long."},
		{"", true, false, T::kNothing, root, "", "", "-"},
	};
	for (const Case& test : cases) {
		// Cut to 40 characters, as one row types a path of 5001.
		SCOPED_TRACE(test.text.substr(0, 40) + (test.saving ? " saving" : ""));
		// A new navigator for each row, so that a folder entered by one is not where the next
		// begins.
		PanelNavigator navigator;
		ShowIn(&navigator, fRoot);
		T typed = navigator.Take(test.text, test.location, test.saving);
		EXPECT_EQ(test.action, typed.action);
		EXPECT_EQ(test.folder, navigator.Folder());
		if (test.action == T::kOpen) {
			EXPECT_EQ(test.path, typed.path);
		}
		if (test.action == T::kReplace || test.action == T::kSave) {
			EXPECT_EQ(test.path, typed.folder);
			EXPECT_EQ(test.name, typed.name);
		}
		// Any problem but "-" requires told to be set, and only then is the text compared.
		EXPECT_EQ(test.problem != "-", typed.step.told);
		if (test.problem != "-") {
			EXPECT_EQ(test.problem, typed.step.problem);
		}
		if (test.action == T::kEnteredFolder) {
			EXPECT_TRUE(typed.step.relisted && typed.step.readable);
			EXPECT_EQ(test.folder, typed.step.folder);
		}
	}
}


TEST_F(NavigatorTest, HiddenEntriesAreListedAndCompletedOnlyWhenShown)
{
	std::filesystem::create_directory(Path(".config"));
	std::ofstream(Path(".profile")) << "x";
	std::ofstream(Path("Beta/.keep")) << "x";
	PanelNavigator navigator;
	ShowIn(&navigator, fRoot);
	const std::vector<std::string> visible = {"Beta/", "alpha/", "dangling",
		"link-dir/", "zeta"};
	EXPECT_EQ(visible, Names(navigator.Refresh()));
	// No count can be -1, so a Complete() that leaves matches alone is noticed.
	int32 matches = -1;
	// .keep is hidden, which leaves "inner" as the single match; it is completed whole, with a
	// slash because it is a folder.
	EXPECT_EQ("Beta/inner/", navigator.Complete("Beta/", &matches));
	EXPECT_EQ(1, matches);

	// "." and ".." are never entries.
	navigator.SetShowHidden(true);
	EXPECT_EQ((std::vector<std::string>{".config/", ".profile", "Beta/",
				  "alpha/", "dangling", "link-dir/", "zeta"}),
		Names(navigator.Refresh()));
	// Now "inner" and ".keep" both match and share no first letter, so the text cannot grow and
	// only the count tells of them.
	EXPECT_EQ("Beta/", navigator.Complete("Beta/", &matches));
	EXPECT_EQ(2, matches);
	// Without a match the typed text comes back unchanged.
	EXPECT_EQ("nothing", navigator.Complete("nothing", &matches));
	EXPECT_EQ(0, matches);

	navigator.SetShowHidden(false);
	EXPECT_EQ(visible, Names(navigator.Refresh()));
}


TEST_F(NavigatorTest, UpStopsAtTheRootAndReturnsTheWayTheUserCame)
{
	PanelNavigator navigator;
	ShowIn(&navigator, "/");
	// There is nothing above "/", so the step brings neither a list nor a message.
	PanelStep step = navigator.GoUp();
	EXPECT_FALSE(step.relisted);
	EXPECT_FALSE(step.told);
	EXPECT_EQ("/", navigator.Folder());

	ShowIn(&navigator, Path("link-dir"));
	EXPECT_EQ(std::vector<std::string>{"inner.pcap"},
		Names(navigator.Refresh()));
	step = navigator.GoUp();
	EXPECT_EQ(fRoot, navigator.Folder());
	// The entry to select is the link's name, not "alpha" to which it leads; otherwise the user
	// would land on another entry than the one entered.
	EXPECT_EQ("link-dir", step.select);
	EXPECT_FALSE(step.sameFolder);
	EXPECT_TRUE(step.told);
	EXPECT_EQ("", step.problem);
	// The step from GoUp() already carries the entries of the folder above, with no Refresh()
	// between.
	EXPECT_EQ((std::vector<std::string>{"Beta/", "alpha/", "dangling",
				  "link-dir/", "zeta"}),
		Names(step));
	EXPECT_TRUE(navigator.Refresh().sameFolder);
}


TEST_F(NavigatorTest, AVanishedFolderGivesWayToTheNearestOneAbove)
{
	struct Case {
		const char* shown;
		// Read before it goes, so that it "no longer exists" rather than
		// "does not exist".
		bool read;
		const char* removed;
		// Up, choosing an entry, or a refresh.
		const char* move;
		// Relative to fRoot, where an empty string means fRoot itself.
		const char* landed;
	};
	const Case cases[] = {
		{"Beta/inner", true, "Beta/inner", "refresh", "Beta"},
		{"Beta/inner", true, "Beta", "up", ""},
		{"Beta/inner", true, "Beta", "choose", ""},
		{"Beta/inner/x/y", false, "Beta/inner", "refresh", "Beta"},
		{"alpha", true, "alpha", "save", ""},
	};
	for (const Case& test : cases) {
		SCOPED_TRACE(std::string(test.move) + " in " + test.shown);
		// Each case removes part of the tree: a fresh one for each.
		TearDown();
		// SetUp() puts a new path into fRoot, so the old tree must be gone before it and every
		// Path() of this case must be made after it. The last tree is left to the fixture's own
		// TearDown().
		SetUp();
		PanelNavigator navigator;
		std::string shown = Path(test.shown);
		if (test.read)
			ShowIn(&navigator, shown);
		else
			ASSERT_TRUE(navigator.SetFolder(shown.c_str()));
		// Removed only after the navigator has been set up, so it learns of the loss from the move
		// itself.
		std::filesystem::remove_all(Path(test.removed));

		PanelStep step;
		std::string move = test.move;
		if (move == "refresh")
			step = navigator.Refresh();
		else if (move == "up")
			step = navigator.GoUp();
		else if (move == "choose") {
			// No entry "f" ever existed, yet the message expected below is about the folder: its
			// loss is reported ahead of the entry's.
			PanelNavigator::Choice choice = navigator.Choose("f");
			EXPECT_EQ(PanelNavigator::Choice::kNothing, choice.action);
			step = choice.step;
		} else
			EXPECT_FALSE(navigator.CanSaveIn(shown, &step));

		std::string landed = test.landed[0] == '\0' ? fRoot : Path(test.landed);
		EXPECT_EQ(landed, navigator.Folder());
		EXPECT_TRUE(step.relisted && step.readable);
		EXPECT_EQ(landed, step.folder);
		// The message names the folder that was shown, not the one removed or the one reached. For
		// "Beta/inner/x/y" the navigator climbs past x and inner to Beta, but still names the full
		// path it started from.
		EXPECT_EQ("The folder " + Quoted(shown)
				+ (test.read ? " no longer exists." : " does not exist."),
			step.problem);
	}
}


TEST_F(NavigatorTest, AVanishedEntryIsReportedOverTheFolderReadAgain)
{
	PanelNavigator navigator;
	ShowIn(&navigator, fRoot);
	std::filesystem::remove(Path("zeta"));
	PanelNavigator::Choice choice = navigator.Choose("zeta");
	EXPECT_EQ(PanelNavigator::Choice::kNothing, choice.action);
	// Here the folder is still there, so the message gives just the entry's name and the list is
	// that of the same folder without it.
	EXPECT_EQ(Quoted("zeta") + " no longer exists.", choice.step.problem);
	EXPECT_EQ((std::vector<std::string>{"Beta/", "alpha/", "dangling",
				  "link-dir/"}),
		Names(choice.step));
	EXPECT_TRUE(choice.step.sameFolder);

	choice = navigator.Choose("link-dir");
	EXPECT_EQ(PanelNavigator::Choice::kEnteredFolder, choice.action);
	EXPECT_EQ(Path("link-dir"), navigator.Folder());
	choice = navigator.Choose("inner.pcap");
	EXPECT_EQ(PanelNavigator::Choice::kFile, choice.action);
	EXPECT_EQ(Path("link-dir/inner.pcap"), choice.path);
}


// The checks run in a child process that gives up root, for whom every
// folder can be read; it prints what it saw for the parent to match.
void
ExpectUnreadable(const std::string& root)
{
	// The group has to go first: once the user is changed, the process may no longer change its
	// group. Each failure below has its own exit code, which tells the failed check.
	if (geteuid() == 0 && (setgid(65534) != 0 || setuid(65534) != 0))
		exit(2);
	std::string locked = root + "/locked";
	PanelNavigator navigator;
	if (!navigator.SetFolder(root.c_str()) || !navigator.Refresh().readable)
		exit(3);
	// Going in fails where it stands.
	PanelStep step = navigator.GoTo(locked);
	if (step.relisted || navigator.Folder() != root)
		exit(4);
	// EXPECT_EXIT matches what the child writes to stderr, so the message goes there.
	fprintf(stderr, "[%s]\n", step.problem.c_str());
	// Typed, likewise.
	PanelNavigator::Typed typed = navigator.Take(locked, true, false);
	if (typed.action != PanelNavigator::Typed::kNothing
		|| typed.step.problem != step.problem || navigator.Folder() != root)
		exit(5);
	// Shown already, it is named over an empty list.
	navigator.SetFolder(locked.c_str());
	step = navigator.Refresh();
	// Unlike the failed GoTo(), this step is relisted though not readable: the empty list replaces
	// the old one and the navigator stays in the locked folder.
	if (!step.relisted || step.readable || step.folder != locked
		|| !step.entries.empty() || navigator.Folder() != locked)
		exit(6);
	fprintf(stderr, "[%s]\n", step.problem.c_str());
	exit(0);
}


TEST_F(NavigatorTest, AnUnreadableFolderIsNamedAndNothingElseMoves)
{
	std::filesystem::create_directory(Path("locked"));
	std::ofstream(Path("locked/secret")) << "x";
	// mkdtemp() makes a folder that only its owner can enter; the child, running as another user,
	// must get through it to reach "locked".
	ASSERT_EQ(0, chmod(fRoot.c_str(), 0755));
	// Nobody may read the folder but everybody may pass through it, so listing it fails even for
	// its owner, unless that is root.
	ASSERT_EQ(0, chmod(Path("locked").c_str(), 0311));
	std::string problem = "Cannot open the folder " + Quoted(Path("locked"))
		+ ": Permission denied.";
	EXPECT_EXIT(ExpectUnreadable(fRoot), ::testing::ExitedWithCode(0),
		"\\[" + problem + "\\]\n\\[" + problem + "\\]");
	// Without read permission TearDown() could not list the folder, and so not remove the file in
	// it, when the tests run as an ordinary user.
	chmod(Path("locked").c_str(), 0755);
}

}
