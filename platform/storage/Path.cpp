/*
 * Holds a cleaned absolute path together with a status, and hands the path out only while the
 * status is B_OK. The string form of SetTo() does the main work: it joins, cleans, optionally
 * resolves and checks lengths, and stores the result only at the end. The entry_ref form feeds it
 * the directory path and name, while the BEntry form has the entry fill in the path. Each SetTo()
 * starts with Unset(), so a failure leaves no old path behind.
 */
#include <Path.h>

#include <Entry.h>
#include <StoragePaths.h>

#include <cstring>

BPath::BPath(const char* path, const char* leaf, bool normalize) :
	fStatus(B_NO_INIT)
{
	// Without a path the status stays B_NO_INIT; SetTo() would turn it into B_BAD_VALUE.
	if (path != nullptr)
		SetTo(path, leaf, normalize);
}


BPath::BPath(const entry_ref* ref) :
	fStatus(B_NO_INIT)
{
	SetTo(ref);
}


BPath::BPath(const BEntry* entry) :
	fStatus(B_NO_INIT)
{
	SetTo(entry);
}


BPath::~BPath()
{
}


BPath&
BPath::operator=(const char* path)
{
	if (path == nullptr)
		Unset();
	else
		SetTo(path);
	return *this;
}


status_t
BPath::InitCheck() const
{
	return fStatus;
}


status_t
BPath::SetTo(const char* path, const char* leaf, bool normalize)
{
	Unset();
	if (path == nullptr || (leaf != nullptr && leaf[0] == '/')) {
		fStatus = B_BAD_VALUE;
		return fStatus;
	}

	std::string joined = path;
	if (leaf != nullptr && leaf[0] != '\0') {
		joined += '/';
		joined += leaf;
	}

	std::string clean;
	status_t status = StoragePaths::CleanPath(joined.c_str(), &clean);
	// Only the directory is resolved, so a symbolic link as the last component stays a link and
	// the leaf need not exist. A final ".." is no name to keep, so then the whole path is
	// resolved. "/a/../b" resolves "/a/.." to "/" and becomes "/b".
	if (status == B_OK && normalize) {
		std::string directory;
		std::string name;
		StoragePaths::Split(clean, &directory, &name);
		if (name == "..") {
			status = StoragePaths::ResolveDirectory(clean, &clean);
		} else {
			status = StoragePaths::ResolveDirectory(directory, &directory);
			if (status == B_OK)
				clean = StoragePaths::Join(directory, name);
		}
	}
	if (status == B_OK) {
		std::string directory;
		std::string name;
		StoragePaths::Split(clean, &directory, &name);
		// The limits count the terminating zero, so a leaf may have at most 255 bytes and a path
		// 1023.
		if (name.size() >= B_FILE_NAME_LENGTH
			|| clean.size() >= B_PATH_NAME_LENGTH)
			status = B_NAME_TOO_LONG;
	}

	if (status != B_OK) {
		fStatus = status;
		return status;
	}
	fPath = clean;
	fStatus = B_OK;
	return B_OK;
}


status_t
BPath::SetTo(const entry_ref* ref)
{
	Unset();
	if (ref == nullptr || ref->name == nullptr
		|| ref->directory_path() == nullptr) {
		fStatus = B_BAD_VALUE;
		return fStatus;
	}
	return SetTo(ref->directory_path(), ref->name);
}


status_t
BPath::SetTo(const BEntry* entry)
{
	Unset();
	if (entry == nullptr) {
		fStatus = B_BAD_VALUE;
		return fStatus;
	}
	status_t status = entry->GetPath(this);
	if (status != B_OK) {
		Unset();
		fStatus = status;
	}
	return status;
}


void
BPath::Unset()
{
	fPath.clear();
	fStatus = B_NO_INIT;
}


status_t
BPath::Append(const char* path, bool normalize)
{
	if (fStatus != B_OK)
		return fStatus;
	if (path == nullptr || path[0] == '/')
		return B_BAD_VALUE;
	// An empty path with normalize goes on, which resolves the present path in place.
	if (path[0] == '\0' && !normalize)
		return B_OK;

	// A failed append leaves the path as it was.
	BPath joined;
	// A second object is needed because SetTo() clears its own fPath before reading its argument.
	status_t status = joined.SetTo(fPath.c_str(), path, normalize);
	if (status != B_OK)
		return status;
	*this = joined;
	return B_OK;
}


const char*
BPath::Path() const
{
	return fStatus == B_OK ? fPath.c_str() : nullptr;
}


const char*
BPath::Leaf() const
{
	if (fStatus != B_OK)
		return nullptr;
	// The path is absolute, so a '/' is always found. For "/" the leaf is "", not the "." that
	// Split() gives.
	return fPath.c_str() + fPath.rfind('/') + 1;
}


status_t
BPath::GetParent(BPath* parent) const
{
	if (parent == nullptr)
		return B_BAD_VALUE;
	if (fStatus != B_OK)
		return fStatus;
	if (fPath == "/")
		return B_ENTRY_NOT_FOUND;

	std::string directory;
	std::string leaf;
	// The parent is taken by the letter: "/a/.." has the parent "/a". The directory is a local
	// copy, so parent may be this object.
	StoragePaths::Split(fPath, &directory, &leaf);
	return parent->SetTo(directory.c_str());
}


bool
BPath::operator==(const BPath& other) const
{
	// Two paths that are not initialised are equal, even if their error codes differ.
	if (fStatus != B_OK || other.fStatus != B_OK)
		return fStatus != B_OK && other.fStatus != B_OK;
	return fPath == other.fPath;
}


bool
BPath::operator==(const char* path) const
{
	if (fStatus != B_OK || path == nullptr)
		return fStatus != B_OK && path == nullptr;
	// The argument is not cleaned first, so "/a/" does not equal a stored "/a".
	return fPath == path;
}


bool
BPath::operator!=(const BPath& other) const
{
	return !(*this == other);
}


bool
BPath::operator!=(const char* path) const
{
	return !(*this == path);
}
