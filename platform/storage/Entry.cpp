/*
 * Names a directory entry by the path of its directory and its leaf name. The ref and directory
 * forms of SetTo check their arguments, build a path and pass it to the path form, which cleans
 * it, resolves the directory and, if asked, follows links at the leaf. Questions about the entry
 * look at the current state each time, and classify the path first, so that entries under /dev/net
 * are answered without asking the file system.
 */
#include <Entry.h>

#include <Directory.h>
#include <ErrnoTable.h>
#include <Path.h>
#include <StoragePaths.h>

#include <cerrno>
#include <climits>
#include <cstring>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// As many links as Linux follows in one lookup.
const int kMaxLinks = 40;

}


BEntry::BEntry() :
	fStatus(B_NO_INIT)
{
}


BEntry::BEntry(const char* path, bool traverse) :
	fStatus(B_NO_INIT)
{
	SetTo(path, traverse);
}


BEntry::BEntry(const entry_ref* ref, bool traverse) :
	fStatus(B_NO_INIT)
{
	SetTo(ref, traverse);
}


BEntry::BEntry(const BDirectory* directory, const char* path, bool traverse) :
	fStatus(B_NO_INIT)
{
	SetTo(directory, path, traverse);
}


BEntry::~BEntry()
{
}


bool
BEntry::operator==(const BEntry& other) const
{
	// Two entries that are both unset are equal. Set ones are compared by path, so two hard links
	// to one file differ.
	if (fStatus != B_OK || other.fStatus != B_OK)
		return fStatus != B_OK && other.fStatus != B_OK;
	return fDirectory == other.fDirectory && fName == other.fName;
}


bool
BEntry::operator!=(const BEntry& other) const
{
	return !(*this == other);
}


status_t
BEntry::InitCheck() const
{
	return fStatus;
}


// Each round settles one path; a link at the leaf supplies the path for the next. A leaf that does
// not exist is no error: it is not a link, so the loop ends with B_OK.
status_t
BEntry::SetTo(const char* path, bool traverse)
{
	Unset();

	std::string current;
	status_t status = StoragePaths::CleanPath(path, &current);
	for (int links = 0; status == B_OK; links++) {
		std::string directory;
		std::string name;
		StoragePaths::Split(current, &directory, &name);
		// A final ".." is no leaf name but a directory, so the whole path is resolved and then
		// split again into directory and name.
		if (name == "..") {
			status = StoragePaths::ResolveDirectory(current, &current);
			if (status != B_OK)
				break;
			StoragePaths::Split(current, &directory, &name);
		} else {
			status = StoragePaths::ResolveDirectory(directory, &directory);
			if (status != B_OK)
				break;
		}
		if (name.size() >= B_FILE_NAME_LENGTH) {
			status = B_NAME_TOO_LONG;
			break;
		}

		// Set before the test below, because IsSymLink works on these fields and reports false
		// unless fStatus is B_OK.
		fDirectory = directory;
		fName = name;
		fStatus = B_OK;
		if (!traverse || !IsSymLink())
			break;

		// Forty links are followed; finding a forty-first, with links at 40, is the error. This
		// also ends links that form a loop.
		if (links == kMaxLinks) {
			status = B_LINK_LIMIT;
			break;
		}
		char target[PATH_MAX];
		ssize_t length = readlink(FullPath().c_str(), target,
			sizeof(target) - 1);
		if (length < 0) {
			status = ErrnoTable::StatusForErrno(errno);
			break;
		}
		// readlink adds no terminating zero; the size passed above left room for it.
		target[length] = '\0';
		// A relative target counts from the directory that holds the link: "../x" found in "/a/b"
		// becomes "/a/b/../x" before cleaning.
		std::string next = target[0] == '/' ? std::string(target)
											: fDirectory + "/" + target;
		status = StoragePaths::CleanPath(next.c_str(), &current);
	}

	if (status != B_OK) {
		// The loop may have stored a link's own location before a later step failed; none of it
		// may remain.
		Unset();
		fStatus = status;
	} else if (FullPath().size() >= B_PATH_NAME_LENGTH) {
		Unset();
		fStatus = B_NAME_TOO_LONG;
	}
	return fStatus;
}


status_t
BEntry::SetTo(const entry_ref* ref, bool traverse)
{
	if (ref == nullptr || ref->name == nullptr
		|| ref->directory_path() == nullptr) {
		Unset();
		fStatus = B_BAD_VALUE;
		return fStatus;
	}
	// The name must be a single leaf, or it could lead out of the ref's directory.
	if (strchr(ref->name, '/') != nullptr) {
		Unset();
		fStatus = B_BAD_VALUE;
		return fStatus;
	}
	std::string path = std::string(ref->directory_path()) + "/" + ref->name;
	return SetTo(path.c_str(), traverse);
}


status_t
BEntry::SetTo(const BDirectory* directory, const char* path, bool traverse)
{
	// An absolute path ignores the directory, which may then even be null.
	if (path != nullptr && path[0] == '/')
		return SetTo(path, traverse);
	if (directory == nullptr || path == nullptr) {
		Unset();
		fStatus = B_BAD_VALUE;
		return fStatus;
	}
	if (directory->InitCheck() != B_OK) {
		Unset();
		fStatus = directory->InitCheck();
		return fStatus;
	}
	std::string joined = directory->fPath + "/" + path;
	return SetTo(joined.c_str(), traverse);
}


void
BEntry::Unset()
{
	fDirectory.clear();
	fName.clear();
	fStatus = B_NO_INIT;
}


bool
BEntry::Exists() const
{
	if (fStatus != B_OK)
		return false;
	switch (StoragePaths::Classify(FullPath())) {
		case StoragePaths::KIND_HIDDEN:
			return false;
		case StoragePaths::KIND_REAL:
			break;
		default:
			return true;
	}
	struct stat info;
	// lstat looks at the entry itself, so a link whose target is missing still exists.
	return lstat(FullPath().c_str(), &info) == 0;
}


bool
BEntry::IsFile() const
{
	return FileType() == S_IFREG;
}


bool
BEntry::IsDirectory() const
{
	return FileType() == S_IFDIR;
}


bool
BEntry::IsSymLink() const
{
	return FileType() == S_IFLNK;
}


status_t
BEntry::GetRef(entry_ref* ref) const
{
	if (ref == nullptr)
		return B_BAD_VALUE;
	if (fStatus != B_OK)
		return fStatus;

	dev_t device;
	ino_t node;
	// The directory's device and node are looked up now, not when the entry was set, so this fails
	// if they can no longer be had.
	status_t status = StoragePaths::DirectoryNode(fDirectory, &device, &node);
	if (status != B_OK)
		return status;

	entry_ref result(device, node, fName.c_str());
	if (result.name == nullptr
		|| result.set_directory_path(fDirectory.c_str()) != B_OK)
		return B_NO_MEMORY;
	*ref = result;
	return ref->name != nullptr ? B_OK : B_NO_MEMORY;
}


status_t
BEntry::GetPath(BPath* path) const
{
	if (path == nullptr)
		return B_BAD_VALUE;
	if (fStatus != B_OK)
		return fStatus;
	return path->SetTo(FullPath().c_str());
}


// The buffer must hold B_FILE_NAME_LENGTH bytes: the longest name accepted is one byte shorter,
// and the terminating zero is copied with it.
status_t
BEntry::GetName(char* buffer) const
{
	if (buffer == nullptr)
		return B_BAD_VALUE;
	if (fStatus != B_OK)
		return fStatus;
	if (fName.size() >= B_FILE_NAME_LENGTH)
		return B_NAME_TOO_LONG;
	memcpy(buffer, fName.c_str(), fName.size() + 1);
	return B_OK;
}


status_t
BEntry::GetParent(BEntry* entry) const
{
	if (entry == nullptr)
		return B_BAD_VALUE;
	if (fStatus != B_OK)
		return fStatus;
	if (fName == ".")
		return B_ENTRY_NOT_FOUND;
	return entry->SetTo(fDirectory.c_str());
}


status_t
BEntry::GetParent(BDirectory* directory) const
{
	if (directory == nullptr)
		return B_BAD_VALUE;
	if (fStatus != B_OK)
		return fStatus;
	if (fName == ".")
		return B_ENTRY_NOT_FOUND;
	return directory->SetTo(fDirectory.c_str());
}


std::string
BEntry::FullPath() const
{
	return StoragePaths::Join(fDirectory, fName);
}


// Returns the S_IFMT bits of the entry itself, links not followed, or 0 when it is unset, hidden
// or cannot be examined. Zero matches none of the types tested above, so those tests then all
// answer false.
int
BEntry::FileType() const
{
	if (fStatus != B_OK)
		return 0;
	switch (StoragePaths::Classify(FullPath())) {
		case StoragePaths::KIND_DEVICE_ROOT:
		case StoragePaths::KIND_DRIVER_DIRECTORY:
			return S_IFDIR;
		case StoragePaths::KIND_DEVICE:
		case StoragePaths::KIND_PLAIN_ENTRY:
			// Devices and plain entries count as character devices, so they are neither file,
			// directory nor link.
			return S_IFCHR;
		case StoragePaths::KIND_HIDDEN:
			return 0;
		case StoragePaths::KIND_REAL:
			break;
	}
	struct stat info;
	if (lstat(FullPath().c_str(), &info) != 0)
		return 0;
	return info.st_mode & S_IFMT;
}
