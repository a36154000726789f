/*
 * Checks how BPath builds, cleans, joins, normalizes and compares paths. Paths such as /a/b need
 * not exist, because without normalizing nothing is required to be on disk. Tests that normalize,
 * or that start from an entry or a ref, use a TemporaryTree, since real directories are then
 * resolved. A constructor that fails leaves Path() null, whereas a refused Append() leaves the
 * path as it was.
 */
#include "tests/platform/storage/TemporaryTree.h"

#include <Entry.h>
#include <Path.h>

#include <gtest/gtest.h>

#include <climits>
#include <string>
#include <unistd.h>

namespace {

TEST(PathTest, UninitialisedPathHasNoText)
{
	BPath path;
	EXPECT_EQ(B_NO_INIT, path.InitCheck());
	EXPECT_EQ(nullptr, path.Path());
	EXPECT_EQ(nullptr, path.Leaf());
	BPath parent;
	EXPECT_EQ(B_NO_INIT, path.GetParent(&parent));
	EXPECT_EQ(B_NO_INIT, path.Append("x"));
	EXPECT_EQ(nullptr, path.Path());
}


TEST(PathTest, SetToCleansWithoutNormalizing)
{
	// A null leaf and an empty one both add nothing. Repeated slashes, "." parts and a trailing
	// slash are dropped, so "/a//b/" becomes "/a/b". The root alone keeps its slash, and its leaf
	// is an empty string, not null.
	struct Case {
		const char* path;
		const char* leaf;
		status_t status;
		const char* expected;
		const char* expectedLeaf;
	} cases[] = {
		{"/a/b", nullptr, B_OK, "/a/b", "b"},
		{"/a//b/", nullptr, B_OK, "/a/b", "b"},
		{"/a/./b/.", nullptr, B_OK, "/a/b", "b"},
		{"/a", "b", B_OK, "/a/b", "b"},
		{"/a/", "b/c", B_OK, "/a/b/c", "c"},
		{"/", "b", B_OK, "/b", "b"},
		{"/", nullptr, B_OK, "/", ""},
		{"/a", "", B_OK, "/a", "a"},
		// Without normalize ".." stays; nothing needs to exist.
		{"/no/such/../dir", nullptr, B_OK, "/no/such/../dir", "dir"},
		{"/a", "/b", B_BAD_VALUE, nullptr, nullptr},
		{"", nullptr, B_BAD_VALUE, nullptr, nullptr},
	};
	for (const Case& test : cases) {
		// A null leaf needs a replacement text, because appending a null pointer to a std::string
		// is undefined.
		SCOPED_TRACE(std::string(test.path) + " + "
			+ (test.leaf != nullptr ? test.leaf : "(null)"));
		BPath path(test.path, test.leaf);
		EXPECT_EQ(test.status, path.InitCheck());
		// A null expectation marks a row that must be refused and hold no text.
		if (test.expected == nullptr) {
			EXPECT_EQ(nullptr, path.Path());
			continue;
		}
		EXPECT_STREQ(test.expected, path.Path());
		EXPECT_STREQ(test.expectedLeaf, path.Leaf());
	}
}


TEST(PathTest, RelativePathsStartAtTheWorkingDirectory)
{
	char cwd[PATH_MAX];
	ASSERT_NE(nullptr, getcwd(cwd, sizeof(cwd)));
	BPath path("some/file");
	ASSERT_EQ(B_OK, path.InitCheck());
	EXPECT_EQ(std::string(cwd) + "/some/file", path.Path());
}


TEST(PathTest, NormalizeResolvesDotDotAndLinkedDirectories)
{
	TemporaryTree tree;
	BPath up(tree.PathOf("sub/../a.txt").c_str(), nullptr, true);
	ASSERT_EQ(B_OK, up.InitCheck());
	EXPECT_EQ(tree.PathOf("a.txt"), up.Path());

	// The link is part of the directory here, not the leaf, so it is resolved and sub takes its
	// place.
	BPath throughLink(tree.PathOf("link-to-dir").c_str(), "inner", true);
	ASSERT_EQ(B_OK, throughLink.InitCheck());
	EXPECT_EQ(tree.PathOf("sub/inner"), throughLink.Path());

	// The leaf itself is not resolved, and need not exist.
	BPath leafLink(tree.PathOf("link-to-file").c_str(), nullptr, true);
	EXPECT_EQ(tree.PathOf("link-to-file"), leafLink.Path());
	BPath missingLeaf(tree.PathOf("nothing").c_str(), nullptr, true);
	EXPECT_EQ(tree.PathOf("nothing"), missingLeaf.Path());

	// Unlike a link, ".." is resolved even as the leaf: sub/.. is the root itself.
	BPath dotDotLeaf(tree.PathOf("sub/..").c_str(), nullptr, true);
	EXPECT_EQ(tree.Root(), dotDotLeaf.Path());

	// The leaf may be missing, but the directory above it may not, and it has to be a directory.
	BPath missingDirectory(tree.PathOf("none/x").c_str(), nullptr, true);
	EXPECT_EQ(B_ENTRY_NOT_FOUND, missingDirectory.InitCheck());
	EXPECT_EQ(nullptr, missingDirectory.Path());
	BPath fileAsDirectory(tree.PathOf("a.txt/x").c_str(), nullptr, true);
	EXPECT_EQ(B_NOT_A_DIRECTORY, fileAsDirectory.InitCheck());
}


TEST(PathTest, AppendJoinsWithOneSlashAndDoesNotNormalize)
{
	BPath path("/a");
	EXPECT_EQ(B_OK, path.Append("b/c"));
	EXPECT_STREQ("/a/b/c", path.Path());
	EXPECT_EQ(B_OK, path.Append(".."));
	EXPECT_STREQ("/a/b/c/..", path.Path());

	// An absolute path is refused and changes nothing.
	EXPECT_EQ(B_BAD_VALUE, path.Append("/x"));
	EXPECT_STREQ("/a/b/c/..", path.Path());
	EXPECT_EQ(B_BAD_VALUE, path.Append(nullptr));

	// The root already ends in a slash, so joining must not add a second one.
	BPath root("/");
	EXPECT_EQ(B_OK, root.Append("etc"));
	EXPECT_STREQ("/etc", root.Path());

	TemporaryTree tree;
	BPath normalized(tree.Root().c_str());
	// The joined text is the root followed by sub/../a.txt; the flag has it normalized after
	// joining.
	EXPECT_EQ(B_OK, normalized.Append("sub/../a.txt", true));
	EXPECT_EQ(tree.PathOf("a.txt"), normalized.Path());
}


TEST(PathTest, GetParentWalksUpToTheRoot)
{
	BPath path("/a/b");
	BPath parent;
	ASSERT_EQ(B_OK, path.GetParent(&parent));
	EXPECT_STREQ("/a", parent.Path());
	// Source and result are the same object, so the old text must still be usable while the new
	// one is set.
	ASSERT_EQ(B_OK, parent.GetParent(&parent));
	EXPECT_STREQ("/", parent.Path());
	EXPECT_EQ(B_ENTRY_NOT_FOUND, parent.GetParent(&parent));
}


TEST(PathTest, CopiesAndComparisons)
{
	BPath path("/a/b");
	BPath copy(path);
	EXPECT_TRUE(copy == path);
	EXPECT_TRUE(copy == "/a/b");
	// Changing the copy must not reach the original, which is checked below.
	copy.Append("c");
	EXPECT_TRUE(copy != path);
	EXPECT_STREQ("/a/b", path.Path());

	BPath assigned;
	assigned = path;
	EXPECT_TRUE(assigned == path);
	// Two unset paths are equal, and an unset path also equals a null string.
	EXPECT_TRUE(BPath() == BPath());
	EXPECT_TRUE(BPath() != path);
	EXPECT_TRUE(BPath() == static_cast<const char*>(nullptr));
}


TEST(PathTest, NamesTooLongAreRefused)
{
	std::string longest(B_FILE_NAME_LENGTH - 1, 'n');
	EXPECT_EQ(B_OK, BPath("/tmp", longest.c_str()).InitCheck());
	std::string tooLong(B_FILE_NAME_LENGTH, 'n');
	EXPECT_EQ(B_NAME_TOO_LONG, BPath("/tmp", tooLong.c_str()).InitCheck());

	std::string deep;
	// Each round adds ten characters, so the loop ends at the first multiple of ten that reaches
	// B_PATH_NAME_LENGTH. Every single name has only nine characters, so it is the total length
	// that is refused.
	while (deep.size() < B_PATH_NAME_LENGTH)
		deep += "/directory";
	EXPECT_EQ(B_NAME_TOO_LONG, BPath(deep.c_str()).InitCheck());

	BPath path("/tmp");
	EXPECT_EQ(B_NAME_TOO_LONG, path.Append(tooLong.c_str()));
	EXPECT_STREQ("/tmp", path.Path());
}


TEST(PathTest, FromRefsAndEntries)
{
	TemporaryTree tree;
	BEntry entry(tree.PathOf("sub/inner").c_str());
	ASSERT_EQ(B_OK, entry.InitCheck());
	BPath fromEntry(&entry);
	EXPECT_EQ(tree.PathOf("sub/inner"), fromEntry.Path());

	entry_ref ref;
	ASSERT_EQ(B_OK, entry.GetRef(&ref));
	BPath fromRef(&ref);
	EXPECT_EQ(tree.PathOf("sub/inner"), fromRef.Path());

	// The cast picks the constructor for refs, since a bare nullptr would fit several pointer
	// types.
	EXPECT_EQ(B_BAD_VALUE,
		BPath(static_cast<const entry_ref*>(nullptr)).InitCheck());
	BEntry unset;
	// The path takes over the status of the entry it was made from.
	EXPECT_EQ(B_NO_INIT, BPath(&unset).InitCheck());
}

}
