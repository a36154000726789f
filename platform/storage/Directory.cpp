/*
 * Lists a directory from one of two sources: a stream for a real directory, or a list of names
 * fetched from the device manager for one it publishes. The path and ref forms of SetTo build an
 * entry and pass it to the entry form, which classifies the target, opens the source and records
 * its path and node. NextName hides the two sources from the calls that iterate. The other fields
 * describe a directory only while fStatus is B_OK.
 */
#include <Directory.h>

#include <DeviceManager.h>
#include <Entry.h>
#include <ErrnoTable.h>
#include <Path.h>
#include <StoragePaths.h>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>

namespace {

bool
IsDotName(const char* name)
{
	return strcmp(name, ".") == 0 || strcmp(name, "..") == 0;
}


// A directory stream of its own on the directory another one reads, even
// if its path has changed since.
DIR*
OpenSameDirectory(DIR* other)
{
	// Opening "." gives a read position of its own, which a duplicated descriptor would share with
	// the other stream.
	int descriptor = openat(dirfd(other), ".",
		O_RDONLY | O_DIRECTORY | O_CLOEXEC);
	if (descriptor < 0)
		return nullptr;
	DIR* directory = fdopendir(descriptor);
	if (directory == nullptr) {
		int error = errno;
		close(descriptor);
		errno = error;
	}
	return directory;
}

}


// The other constructors run this one first, because SetTo and CopyFrom begin with Unset, which
// must find a null stream instead of an unset pointer.
BDirectory::BDirectory() :
	fStatus(B_NO_INIT),
	fDevice(0),
	fNode(0),
	fDirectory(nullptr),
	fPublished(false),
	fNext(0)
{
}


BDirectory::BDirectory(const char* path) :
	BDirectory()
{
	SetTo(path);
}


BDirectory::BDirectory(const entry_ref* ref) :
	BDirectory()
{
	SetTo(ref);
}


BDirectory::BDirectory(const BEntry* entry) :
	BDirectory()
{
	SetTo(entry);
}


BDirectory::BDirectory(const BDirectory& other) :
	BDirectory()
{
	CopyFrom(other);
}


BDirectory::~BDirectory()
{
	Unset();
}


BDirectory&
BDirectory::operator=(const BDirectory& other)
{
	if (this != &other)
		CopyFrom(other);
	return *this;
}


status_t
BDirectory::InitCheck() const
{
	return fStatus;
}


status_t
BDirectory::SetTo(const char* path)
{
	BEntry entry(path, true);
	return SetTo(&entry);
}


status_t
BDirectory::SetTo(const entry_ref* ref)
{
	BEntry entry(ref, true);
	return SetTo(&entry);
}


status_t
BDirectory::SetTo(const BEntry* entry)
{
	// The old directory is dropped first, so a failed SetTo leaves none set, just the error in
	// fStatus.
	Unset();
	if (entry == nullptr) {
		fStatus = B_BAD_VALUE;
		return fStatus;
	}
	if (entry->InitCheck() != B_OK) {
		fStatus = entry->InitCheck();
		return fStatus;
	}

	// A link to a directory opens the directory.
	BEntry target(entry->FullPath().c_str(), true);
	if (target.InitCheck() != B_OK) {
		fStatus = target.InitCheck();
		return fStatus;
	}
	std::string path = target.FullPath();

	status_t status = B_OK;
	switch (StoragePaths::Classify(path)) {
		case StoragePaths::KIND_DEVICE_ROOT:
		case StoragePaths::KIND_DRIVER_DIRECTORY:
			fPublished = true;
			status = DeviceManager::Default()->GetEntries(path.c_str(),
				&fNames);
			break;
		case StoragePaths::KIND_DEVICE:
		case StoragePaths::KIND_PLAIN_ENTRY:
			status = B_NOT_A_DIRECTORY;
			break;
		case StoragePaths::KIND_HIDDEN:
			status = B_ENTRY_NOT_FOUND;
			break;
		case StoragePaths::KIND_REAL:
		{
			int descriptor = open(path.c_str(),
				O_RDONLY | O_DIRECTORY | O_CLOEXEC);
			if (descriptor < 0) {
				status = ErrnoTable::StatusForErrno(errno);
				break;
			}
			// On success the stream owns the descriptor and closedir closes it. On failure it must
			// be closed here, after errno has been read.
			fDirectory = fdopendir(descriptor);
			if (fDirectory == nullptr) {
				status = ErrnoTable::StatusForErrno(errno);
				close(descriptor);
			}
			break;
		}
	}
	// Needed for both sources, since GetNextRef puts these two values in each ref.
	if (status == B_OK)
		status = StoragePaths::DirectoryNode(path, &fDevice, &fNode);

	if (status != B_OK) {
		// Closes a stream that was already opened and clears fPublished. Unset also resets
		// fStatus, so the error is stored after it.
		Unset();
		fStatus = status;
		return status;
	}
	fPath = path;
	fStatus = B_OK;
	return B_OK;
}


void
BDirectory::Unset()
{
	if (fDirectory != nullptr)
		closedir(fDirectory);
	fDirectory = nullptr;
	fPublished = false;
	fNames.clear();
	fNext = 0;
	fPath.clear();
	fDevice = 0;
	fNode = 0;
	fStatus = B_NO_INIT;
}


status_t
BDirectory::Rewind()
{
	if (fStatus != B_OK)
		return fStatus;
	if (fPublished) {
		fNext = 0;
		// The tree may have changed since; a directory gone lists nothing.
		if (DeviceManager::Default()->GetEntries(fPath.c_str(), &fNames)
			!= B_OK)
			fNames.clear();
		return B_OK;
	}
	rewinddir(fDirectory);
	return B_OK;
}


// The position moves on even when the entry cannot be set, so the next call goes on with the
// following name. At the end, or on an error, the entry is left unset.
status_t
BDirectory::GetNextEntry(BEntry* entry, bool traverse)
{
	if (entry == nullptr)
		return B_BAD_VALUE;

	std::string name;
	status_t status = NextName(&name);
	if (status != B_OK) {
		entry->Unset();
		return status;
	}
	return entry->SetTo(StoragePaths::Join(fPath, name).c_str(), traverse);
}


status_t
BDirectory::GetNextRef(entry_ref* ref)
{
	if (ref == nullptr)
		return B_BAD_VALUE;

	std::string name;
	status_t status = NextName(&name);
	if (status != B_OK)
		return status;

	// Built aside, so the caller's ref stays untouched if an allocation fails. A null name is
	// taken as such a failure.
	entry_ref result(fDevice, fNode, name.c_str());
	if (result.name == nullptr
		|| result.set_directory_path(fPath.c_str()) != B_OK)
		return B_NO_MEMORY;
	*ref = result;
	return ref->name != nullptr ? B_OK : B_NO_MEMORY;
}


// Leaves the iteration where it is: a published directory is asked for its names again, a real one
// is read through a second stream. The count can therefore differ from what the iteration yields.
// A failure may come back as a status code in place of the count.
int32
BDirectory::CountEntries() const
{
	if (fStatus != B_OK)
		return fStatus;

	if (fPublished) {
		std::vector<std::string> names;
		if (DeviceManager::Default()->GetEntries(fPath.c_str(), &names) != B_OK)
			return 0;
		return static_cast<int32>(names.size());
	}

	DIR* directory = OpenSameDirectory(fDirectory);
	if (directory == nullptr)
		return ErrnoTable::StatusForErrno(errno);
	int32 count = 0;
	while (struct dirent* entry = readdir(directory)) {
		if (!IsDotName(entry->d_name))
			count++;
	}
	closedir(directory);
	return count;
}


status_t
BDirectory::GetEntry(BEntry* entry) const
{
	if (entry == nullptr)
		return B_BAD_VALUE;
	if (fStatus != B_OK)
		return fStatus;
	return entry->SetTo(fPath.c_str());
}


status_t
BDirectory::NextName(std::string* name)
{
	if (fStatus != B_OK)
		return fStatus;

	if (fPublished) {
		if (fNext >= fNames.size())
			return B_ENTRY_NOT_FOUND;
		*name = fNames[fNext++];
		return B_OK;
	}

	while (true) {
		// readdir returns null both at the end and on an error, and only errno tells them apart,
		// so it is cleared before each call.
		errno = 0;
		struct dirent* entry = readdir(fDirectory);
		if (entry == nullptr)
			return errno != 0 ? ErrnoTable::StatusForErrno(errno)
							  : B_ENTRY_NOT_FOUND;
		if (!IsDotName(entry->d_name)) {
			*name = entry->d_name;
			return B_OK;
		}
	}
}


status_t
BDirectory::CopyFrom(const BDirectory& other)
{
	// The former directory is gone even if the copy fails. Callers rule out self-assignment, which
	// would lose the directory here.
	Unset();
	if (other.fStatus != B_OK) {
		fStatus = other.fStatus;
		return fStatus;
	}

	if (!other.fPublished) {
		fDirectory = OpenSameDirectory(other.fDirectory);
		if (fDirectory == nullptr) {
			fStatus = ErrnoTable::StatusForErrno(errno);
			return fStatus;
		}
		seekdir(fDirectory, telldir(other.fDirectory));
	}
	fPublished = other.fPublished;
	fNames = other.fNames;
	fNext = other.fNext;
	fPath = other.fPath;
	fDevice = other.fDevice;
	fNode = other.fNode;
	fStatus = B_OK;
	return B_OK;
}
