/*
 * Builds a small tree of files and links under /tmp for the storage tests and deletes it again
 * when the object goes.
 */
#include "tests/platform/storage/TemporaryTree.h"

#include <gtest/gtest.h>

#include <climits>
#include <cstdio>
#include <cstdlib>
#include <ftw.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

int
RemoveOne(const char* path, const struct stat*, int, struct FTW*)
{
	return remove(path);
}

}


TemporaryTree::TemporaryTree()
{
	char pattern[] = "/tmp/raydrift-storage-XXXXXX";
	char* made = mkdtemp(pattern);
	EXPECT_NE(nullptr, made);
	// /tmp may itself be a link, and tests compare these paths with resolved ones as text. fRoot
	// must be set before the first MakeFile(), because PathOf() builds on it.
	char resolved[PATH_MAX];
	EXPECT_NE(nullptr, realpath(pattern, resolved));
	fRoot = resolved;

	MakeFile("a.txt");
	EXPECT_EQ(0, mkdir(PathOf("sub").c_str(), 0755));
	MakeFile("sub/inner");
	MakeLink("link-to-file", "a.txt");
	MakeLink("link-to-dir", "sub");
	MakeLink("dangling", "missing");
}


TemporaryTree::~TemporaryTree()
{
	// FTW_DEPTH visits contents before their directory, as remove() needs it empty. FTW_PHYS keeps
	// links from being followed, so link-to-dir goes as a link.
	nftw(fRoot.c_str(), RemoveOne, 16, FTW_DEPTH | FTW_PHYS);
}


const std::string&
TemporaryTree::Root() const
{
	return fRoot;
}


std::string
TemporaryTree::PathOf(const std::string& relative) const
{
	return fRoot + "/" + relative;
}


void
TemporaryTree::MakeFile(const std::string& relative) const
{
	FILE* file = fopen(PathOf(relative).c_str(), "w");
	ASSERT_NE(nullptr, file);
	fputs("x", file);
	fclose(file);
}


void
TemporaryTree::MakeLink(const std::string& relative,
	const std::string& target) const
{
	EXPECT_EQ(0, symlink(target.c_str(), PathOf(relative).c_str()));
}
