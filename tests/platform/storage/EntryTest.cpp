/*
 * Checks BEntry against the files, links and missing names of a TemporaryTree, and the flattened
 * form of entry_ref by itself. The BEntry tests build entries from paths, directories and refs,
 * then compare status, kind, name and path. NameOf() and PathOf() turn a failed call into a marker
 * text, so that a failure shows up as an ordinary string mismatch. The entry_ref tests need no
 * tree: they flatten a ref into a byte buffer and read it back whole, cut short and altered.
 */
#include "tests/platform/storage/TemporaryTree.h"

#include <Directory.h>
#include <Entry.h>
#include <EntryRef.h>
#include <Path.h>

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace {

std::string
NameOf(const BEntry& entry)
{
	char name[B_FILE_NAME_LENGTH];
	if (entry.GetName(name) != B_OK)
		return "(no name)";
	return name;
}


// Asks the entry for its path, whereas TemporaryTree::PathOf() only joins a name to the root.
// Comparing the two shows where the entry really ended up.
std::string
PathOf(const BEntry& entry)
{
	BPath path;
	if (entry.GetPath(&path) != B_OK)
		return "(no path)";
	return path.Path();
}


TEST(EntryTest, FilesAndDirectories)
{
	TemporaryTree tree;
	BEntry file(tree.PathOf("a.txt").c_str());
	ASSERT_EQ(B_OK, file.InitCheck());
	EXPECT_TRUE(file.Exists());
	EXPECT_TRUE(file.IsFile());
	EXPECT_FALSE(file.IsDirectory());
	EXPECT_FALSE(file.IsSymLink());
	EXPECT_EQ("a.txt", NameOf(file));
	EXPECT_EQ(tree.PathOf("a.txt"), PathOf(file));

	BEntry parent;
	ASSERT_EQ(B_OK, file.GetParent(&parent));
	EXPECT_TRUE(parent.IsDirectory());
	EXPECT_EQ(tree.Root(), PathOf(parent));

	BDirectory parentDirectory;
	ASSERT_EQ(B_OK, file.GetParent(&parentDirectory));
	// Rebuilding the entry from its parent directory and its name must give one equal to that made
	// from the full path.
	BEntry again(&parentDirectory, "a.txt");
	EXPECT_TRUE(again == file);

	BEntry root("/");
	EXPECT_TRUE(root.Exists());
	EXPECT_TRUE(root.IsDirectory());
	EXPECT_EQ("/", PathOf(root));
	EXPECT_EQ(B_ENTRY_NOT_FOUND, root.GetParent(&parent));
}


TEST(EntryTest, AMissingLeafIsAnEntryAMissingDirectoryIsNot)
{
	TemporaryTree tree;
	// Only the leaf may be missing: its directory is there, so the entry is valid and knows its
	// name although nothing exists under it.
	BEntry abstract(tree.PathOf("not-yet").c_str());
	EXPECT_EQ(B_OK, abstract.InitCheck());
	EXPECT_FALSE(abstract.Exists());
	EXPECT_FALSE(abstract.IsFile());
	EXPECT_EQ("not-yet", NameOf(abstract));

	BEntry orphan(tree.PathOf("none/file").c_str());
	EXPECT_EQ(B_ENTRY_NOT_FOUND, orphan.InitCheck());
	EXPECT_FALSE(orphan.Exists());
	// a.txt exists but cannot hold entries, which is reported differently from a directory that is
	// not there.
	BEntry underFile(tree.PathOf("a.txt/file").c_str());
	EXPECT_EQ(B_NOT_A_DIRECTORY, underFile.InitCheck());
	EXPECT_EQ(B_BAD_VALUE,
		BEntry(static_cast<const char*>(nullptr)).InitCheck());
	EXPECT_EQ(B_NO_INIT, BEntry().InitCheck());
}


TEST(EntryTest, LinksAreEntriesUnlessTraversed)
{
	TemporaryTree tree;
	// "resolved" is the path, relative to the root, that the entry must report. Untraversed,
	// dangling exists because the link itself does; traversed, it becomes the valid but absent
	// entry "missing". In link-to-dir/inner the link is not the leaf, so it is followed even
	// without traversing and the path becomes sub/inner.
	struct Case {
		const char* path;
		bool traverse;
		bool exists;
		bool isLink;
		bool isFile;
		bool isDirectory;
		const char* resolved;
	} cases[] = {
		{"link-to-file", false, true, true, false, false, "link-to-file"},
		{"link-to-file", true, true, false, true, false, "a.txt"},
		{"link-to-dir", false, true, true, false, false, "link-to-dir"},
		{"link-to-dir", true, true, false, false, true, "sub"},
		{"dangling", false, true, true, false, false, "dangling"},
		{"dangling", true, false, false, false, false, "missing"},
		{"link-to-dir/inner", false, true, false, true, false, "sub/inner"},
		{"a.txt", true, true, false, true, false, "a.txt"},
	};
	for (const Case& test : cases) {
		SCOPED_TRACE(
			std::string(test.path) + (test.traverse ? " traversed" : ""));
		BEntry entry(tree.PathOf(test.path).c_str(), test.traverse);
		ASSERT_EQ(B_OK, entry.InitCheck());
		EXPECT_EQ(test.exists, entry.Exists());
		EXPECT_EQ(test.isLink, entry.IsSymLink());
		EXPECT_EQ(test.isFile, entry.IsFile());
		EXPECT_EQ(test.isDirectory, entry.IsDirectory());
		EXPECT_EQ(tree.PathOf(test.resolved), PathOf(entry));
	}

	// A chain of links is followed to its end; a loop is refused.
	tree.MakeLink("chain", "link-to-file");
	// Two steps are needed here: chain leads to link-to-file, and that to a.txt.
	EXPECT_EQ(tree.PathOf("a.txt"),
		PathOf(BEntry(tree.PathOf("chain").c_str(), true)));
	tree.MakeLink("loop-a", "loop-b");
	tree.MakeLink("loop-b", "loop-a");
	EXPECT_EQ(B_LINK_LIMIT,
		BEntry(tree.PathOf("loop-a").c_str(), true).InitCheck());
}


TEST(EntryTest, NamesThatDoNotFitAreRefused)
{
	TemporaryTree tree;
	// B_FILE_NAME_LENGTH includes the terminating zero, so the longest name has one character
	// less.
	std::string longest(B_FILE_NAME_LENGTH - 1, 'n');
	tree.MakeFile(longest);
	BEntry fits(tree.PathOf(longest).c_str());
	ASSERT_TRUE(fits.Exists());
	// The spare bytes behind the permitted length are filled with 'z'. If the first of them
	// survives, GetName() has not written past B_FILE_NAME_LENGTH.
	char name[B_FILE_NAME_LENGTH + 16];
	memset(name, 'z', sizeof(name));
	ASSERT_EQ(B_OK, fits.GetName(name));
	EXPECT_EQ(longest, name);
	EXPECT_EQ('z', name[B_FILE_NAME_LENGTH]);

	std::string tooLong(B_FILE_NAME_LENGTH, 'n');
	BEntry refused(tree.PathOf(tooLong).c_str());
	EXPECT_EQ(B_NAME_TOO_LONG, refused.InitCheck());
	// Filled again, so that the check of the first byte shows a failed GetName() leaving the
	// buffer alone.
	memset(name, 'z', sizeof(name));
	EXPECT_NE(B_OK, refused.GetName(name));
	EXPECT_EQ('z', name[0]);
}


TEST(EntryTest, RefsNameTheSameEntry)
{
	TemporaryTree tree;
	BEntry entry(tree.PathOf("sub/inner").c_str());
	entry_ref ref;
	ASSERT_EQ(B_OK, entry.GetRef(&ref));
	EXPECT_STREQ("inner", ref.name);
	EXPECT_EQ(tree.PathOf("sub"), ref.directory_path());

	BEntry fromRef(&ref);
	EXPECT_TRUE(fromRef == entry);
	// inner is no link, so traversing must change nothing.
	BEntry traversed(&ref, true);
	EXPECT_TRUE(traversed == entry);

	BEntry sibling(tree.PathOf("sub").c_str());
	entry_ref other;
	ASSERT_EQ(B_OK, sibling.GetRef(&other));
	EXPECT_TRUE(other != ref);
	other = ref;
	EXPECT_TRUE(other == ref);

	entry_ref empty;
	EXPECT_EQ(B_BAD_VALUE, BEntry(&empty).InitCheck());
}


TEST(EntryRefTest, FlattensAndUnflattens)
{
	entry_ref ref(12, 34, "name");
	ASSERT_EQ(B_OK, ref.set_directory_path("/some/dir"));
	// The buffer has to be sized by flattened_size() first, as flatten() is given no length to
	// keep to.
	std::vector<uint8> flat(ref.flattened_size());
	ref.flatten(flat.data());

	entry_ref back;
	ASSERT_EQ(B_OK, back.unflatten(flat.data(), flat.size()));
	EXPECT_TRUE(back == ref);
	EXPECT_EQ(12u, back.device);
	EXPECT_EQ(34u, back.directory);
	EXPECT_STREQ("name", back.name);
	EXPECT_STREQ("/some/dir", back.directory_path());

	// A ref without name or path survives too.
	entry_ref bare;
	std::vector<uint8> bareFlat(bare.flattened_size());
	bare.flatten(bareFlat.data());
	// Starts out with a name, so unflatten() has to clear it; a ref that began empty would not
	// show that.
	entry_ref bareBack(1, 2, "x");
	ASSERT_EQ(B_OK, bareBack.unflatten(bareFlat.data(), bareFlat.size()));
	EXPECT_EQ(nullptr, bareBack.name);
	EXPECT_EQ(nullptr, bareBack.directory_path());
}


TEST(EntryRefTest, DamagedDataLeavesTheRefAlone)
{
	entry_ref ref(12, 34, "name");
	ref.set_directory_path("/some/dir");
	std::vector<uint8> flat(ref.flattened_size());
	ref.flatten(flat.data());

	entry_ref target(1, 2, "kept");
	// Tries every shortened length, from nothing at all to one byte less than the whole, and the
	// target must keep its old name each time.
	for (size_t size = 0; size < flat.size(); size++) {
		SCOPED_TRACE(size);
		EXPECT_NE(B_OK, target.unflatten(flat.data(), size));
		EXPECT_STREQ("kept", target.name);
	}
	// A single extra byte is refused too: the size has to match exactly.
	std::vector<uint8> longer(flat);
	longer.push_back(0);
	EXPECT_NE(B_OK, target.unflatten(longer.data(), longer.size()));

	// A length that claims more than there is.
	std::vector<uint8> lying(flat);
	// The buffer keeps its valid size and only these two bytes change, so the refusal has to come
	// from reading the contents.
	lying[16] = 0xff;
	lying[17] = 0x7f;
	EXPECT_NE(B_OK, target.unflatten(lying.data(), lying.size()));
	EXPECT_NE(B_OK, target.unflatten(nullptr, 100));
	EXPECT_STREQ("kept", target.name);
	EXPECT_EQ(1u, target.device);
}

}
