#ifndef _ENTRY_H
#define _ENTRY_H

#include <EntryRef.h>
#include <StorageDefs.h>

#include <string>

class BDirectory;
class BPath;

// A named entry of a directory, which need not exist; its directory must.
// Without traverse a symbolic link is the entry itself, with traverse the
// entry is what the link leads to.
class BEntry {
public:
	BEntry();
	BEntry(const char* path, bool traverse = false);
	BEntry(const entry_ref* ref, bool traverse = false);
	BEntry(const BDirectory* directory, const char* path,
		bool traverse = false);
	BEntry(const BEntry& other) = default;
	virtual ~BEntry();

	BEntry& operator=(const BEntry& other) = default;
	bool operator==(const BEntry& other) const;
	bool operator!=(const BEntry& other) const;

	status_t InitCheck() const;

	status_t SetTo(const char* path, bool traverse = false);
	status_t SetTo(const entry_ref* ref, bool traverse = false);
	status_t SetTo(const BDirectory* directory, const char* path,
		bool traverse = false);
	void Unset();

	bool Exists() const;
	bool IsFile() const;
	bool IsDirectory() const;
	bool IsSymLink() const;

	status_t GetRef(entry_ref* ref) const;
	status_t GetPath(BPath* path) const;
	// buffer holds B_FILE_NAME_LENGTH bytes; a longer name is refused.
	status_t GetName(char* buffer) const;
	status_t GetParent(BEntry* entry) const;
	status_t GetParent(BDirectory* directory) const;

private:
	friend class BDirectory;

	std::string FullPath() const;
	int FileType() const;

	std::string fDirectory;
	std::string fName;
	status_t fStatus;
};

#endif
