/*
 * Checks how BDirectory lists, counts, copies and reports errors, and how BEntry resolves a path
 * against a directory. Each test builds its own TemporaryTree and compares what the directory
 * yields with the names in kTreeNames. Reading uses up the listing from its current position, so a
 * full list needs a fresh directory or a Rewind() first. Names are sorted before they are compared
 * with kTreeNames, because the file system may hand them out in any order.
 */
#include "tests/platform/storage/TemporaryTree.h"

#include <Directory.h>
#include <Entry.h>
#include <Path.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace {

// The directory is taken by reference, so the caller's own position stands at the end afterwards.
// Any status other than B_OK ends the loop, so a directory that failed to open gives an empty
// list.
std::vector<std::string>
RemainingNames(BDirectory& directory)
{
	std::vector<std::string> names;
	BEntry entry;
	while (directory.GetNextEntry(&entry) == B_OK) {
		char name[B_FILE_NAME_LENGTH];
		EXPECT_EQ(B_OK, entry.GetName(name));
		names.push_back(name);
	}
	return names;
}


// Takes its directory by value, as the capture's device discovery does.
std::vector<std::string>
ListCopy(BDirectory directory)
{
	// The copy starts where the caller's directory stood. Without this, one that had already given
	// an entry would yield four names here instead of five.
	directory.Rewind();
	return RemainingNames(directory);
}


std::vector<std::string>
Sorted(std::vector<std::string> names)
{
	std::sort(names.begin(), names.end());
	return names;
}


// Kept in ascending order, since sorted results are compared with it element by element. "inner"
// is absent because it lies in sub and a listing does not descend.
const std::vector<std::string> kTreeNames = {"a.txt", "dangling", "link-to-dir",
	"link-to-file", "sub"};


TEST(DirectoryTest, ListsEveryEntryButDotsWithoutFollowingLinks)
{
	TemporaryTree tree;
	BDirectory directory(tree.Root().c_str());
	ASSERT_EQ(B_OK, directory.InitCheck());
	EXPECT_EQ(5, directory.CountEntries());

	std::vector<std::string> names;
	BEntry entry;
	while (directory.GetNextEntry(&entry) == B_OK) {
		char name[B_FILE_NAME_LENGTH];
		ASSERT_EQ(B_OK, entry.GetName(name));
		names.push_back(name);
		std::string text = name;
		// With a start position of 0, rfind() can match only at the front, so this is a prefix
		// test for the two "link-to" names. Files and directories must report false, not just
		// links true.
		EXPECT_EQ(text.rfind("link", 0) == 0 || text == "dangling",
			entry.IsSymLink())
			<< name;
	}
	EXPECT_EQ(kTreeNames, Sorted(names));

	// The end stays the end, and leaves the entry unset.
	EXPECT_EQ(B_ENTRY_NOT_FOUND, directory.GetNextEntry(&entry));
	EXPECT_EQ(B_NO_INIT, entry.InitCheck());
	entry_ref ref;
	EXPECT_EQ(B_ENTRY_NOT_FOUND, directory.GetNextRef(&ref));

	ASSERT_EQ(B_OK, directory.Rewind());
	EXPECT_EQ(kTreeNames, Sorted(RemainingNames(directory)));
}


TEST(DirectoryTest, TraversingEntriesFollowsLinks)
{
	TemporaryTree tree;
	BDirectory directory(tree.Root().c_str());
	BEntry entry;
	int links = 0;
	while (directory.GetNextEntry(&entry, true) == B_OK) {
		EXPECT_FALSE(entry.IsSymLink());
		BPath path;
		entry.GetPath(&path);
		// link-to-file arrives as a.txt and link-to-dir as sub, so only dangling leads to
		// "missing", a target that does not exist but is still handed out.
		if (path == tree.PathOf("missing").c_str())
			links++;
	}
	EXPECT_EQ(1, links);
}


TEST(DirectoryTest, RefsCarryTheDirectory)
{
	TemporaryTree tree;
	BDirectory directory(tree.PathOf("sub").c_str());
	entry_ref ref;
	ASSERT_EQ(B_OK, directory.GetNextRef(&ref));
	EXPECT_STREQ("inner", ref.name);
	EXPECT_EQ(tree.PathOf("sub"), ref.directory_path());
	EXPECT_EQ(B_ENTRY_NOT_FOUND, directory.GetNextRef(&ref));

	BEntry entry(&ref);
	EXPECT_TRUE(entry.IsFile());
	BEntry own;
	ASSERT_EQ(B_OK, directory.GetEntry(&own));
	EXPECT_TRUE(own.IsDirectory());
	entry_ref ownRef;
	ASSERT_EQ(B_OK, own.GetRef(&ownRef));
	EXPECT_STREQ("sub", ownRef.name);
	// sub and the root that holds it are on one file system, so the devices agree although the two
	// refs name different directories.
	EXPECT_EQ(ref.device, ownRef.device);
}


TEST(DirectoryTest, InitCheckSaysWhatIsWrong)
{
	TemporaryTree tree;
	struct Case {
		std::string path;
		status_t status;
	} cases[] = {
		{tree.PathOf("sub"), B_OK},
		{tree.PathOf("link-to-dir"), B_OK},
		{tree.PathOf("nothing"), B_ENTRY_NOT_FOUND},
		{tree.PathOf("nothing/deeper"), B_ENTRY_NOT_FOUND},
		{tree.PathOf("a.txt"), B_NOT_A_DIRECTORY},
		{tree.PathOf("link-to-file"), B_NOT_A_DIRECTORY},
		{tree.PathOf("dangling"), B_ENTRY_NOT_FOUND},
	};
	// Opening follows links, so the status is that of the target: link-to-file ends at a file,
	// dangling at nothing.
	for (const Case& test : cases) {
		SCOPED_TRACE(test.path);
		BDirectory directory(test.path.c_str());
		EXPECT_EQ(test.status, directory.InitCheck());
		if (test.status != B_OK) {
			BEntry entry;
			EXPECT_NE(B_OK, directory.GetNextEntry(&entry));
		}
	}
	EXPECT_EQ(B_NO_INIT, BDirectory().InitCheck());
	EXPECT_EQ(B_BAD_VALUE,
		BDirectory(static_cast<const char*>(nullptr)).InitCheck());

	// A link to a directory lists the directory.
	BDirectory linked(tree.PathOf("link-to-dir").c_str());
	EXPECT_EQ(std::vector<std::string>{"inner"}, RemainingNames(linked));
}


TEST(DirectoryTest, CopiesListOnTheirOwn)
{
	TemporaryTree tree;
	BDirectory original(tree.Root().c_str());
	ASSERT_EQ(B_OK, original.InitCheck());

	BEntry first;
	ASSERT_EQ(B_OK, original.GetNextEntry(&first));
	char firstName[B_FILE_NAME_LENGTH];
	first.GetName(firstName);

	// Each copy lists the whole directory, as often as it is made...
	EXPECT_EQ(kTreeNames, Sorted(ListCopy(original)));
	EXPECT_EQ(kTreeNames, Sorted(ListCopy(original)));

	// ...a copy starts where the original stood...
	BDirectory copy(original);
	std::vector<std::string> copyRest = RemainingNames(copy);
	EXPECT_EQ(4u, copyRest.size());

	// ...and none of it moved the original.
	std::vector<std::string> rest = RemainingNames(original);
	// Compared unsorted: the copy and the original must go on in the same order, not just with the
	// same names.
	EXPECT_EQ(copyRest, rest);
	// The first name was read before the copies were made; four remaining names plus this one make
	// up the five again.
	rest.push_back(firstName);
	EXPECT_EQ(kTreeNames, Sorted(rest));

	BDirectory assigned;
	assigned = original;
	assigned.Rewind();
	EXPECT_EQ(kTreeNames, Sorted(RemainingNames(assigned)));
	EXPECT_EQ(B_OK, original.InitCheck());

	// A copy keeps the reason for the failure instead of falling back to B_NO_INIT.
	BDirectory failed(tree.PathOf("nothing").c_str());
	BDirectory failedCopy(failed);
	EXPECT_EQ(B_ENTRY_NOT_FOUND, failedCopy.InitCheck());
}


TEST(DirectoryTest, CountingDoesNotMoveTheListing)
{
	TemporaryTree tree;
	BDirectory directory(tree.Root().c_str());
	BEntry entry;
	ASSERT_EQ(B_OK, directory.GetNextEntry(&entry));
	// The count covers the whole directory, including the entry already read, while four are still
	// to come.
	EXPECT_EQ(5, directory.CountEntries());
	EXPECT_EQ(4u, RemainingNames(directory).size());
}


TEST(DirectoryTest, EntriesRelativeToADirectory)
{
	TemporaryTree tree;
	BDirectory directory(tree.Root().c_str());
	BEntry inner(&directory, "sub/inner");
	ASSERT_EQ(B_OK, inner.InitCheck());
	EXPECT_TRUE(inner.IsFile());

	// An absolute path wins over the directory it is given with.
	BEntry absolute(&directory, "/tmp");
	BPath path;
	absolute.GetPath(&path);
	EXPECT_STREQ("/tmp", path.Path());

	BDirectory unset;
	EXPECT_EQ(B_NO_INIT, BEntry(&unset, "x").InitCheck());
}

}
