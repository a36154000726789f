/*
 * Makes a private directory for a test and clears it away in two walks over the tree: one to
 * regain access, one to delete.
 */
#include "tests/capture/store/TemporaryDirectory.h"

#include <cstdlib>
#include <ftw.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

int
RestoreMode(const char* path, const struct stat* status, int type, FTW*)
{
	if (type == FTW_D || type == FTW_DNR)
		chmod(path, 0700);
	(void)status;
	return 0;
}


int
RemoveEntry(const char* path, const struct stat*, int, FTW*)
{
	remove(path);
	return 0;
}

}


TemporaryDirectory::TemporaryDirectory()
{
	char name[] = "/tmp/raydrift-store-XXXXXX";
	if (mkdtemp(name) != nullptr)
		fPath = name;
}


TemporaryDirectory::~TemporaryDirectory()
{
	if (fPath.empty())
		return;
	nftw(fPath.c_str(), RestoreMode, 16, FTW_PHYS);
	// FTW_DEPTH visits children before their directory, which must be empty to go; FTW_PHYS keeps
	// both walks from following links.
	nftw(fPath.c_str(), RemoveEntry, 16, FTW_PHYS | FTW_DEPTH);
}


std::string
TemporaryDirectory::Path(const std::string& name) const
{
	return name.empty() ? fPath : fPath + "/" + name;
}
