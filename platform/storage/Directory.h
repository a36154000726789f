#ifndef _DIRECTORY_H
#define _DIRECTORY_H

#include <EntryRef.h>
#include <StorageDefs.h>

#include <dirent.h>
#include <string>
#include <vector>

class BEntry;

// Lists one directory, "." and ".." left out, links not followed. A copy
// lists the same directory on its own, from where the original stood.
// /dev/net and its driver directories list what the device manager
// publishes, as it is when the directory is set or rewound.
class BDirectory {
public:
	BDirectory();
	BDirectory(const char* path);
	BDirectory(const entry_ref* ref);
	BDirectory(const BEntry* entry);
	BDirectory(const BDirectory& other);
	virtual ~BDirectory();

	BDirectory& operator=(const BDirectory& other);

	status_t InitCheck() const;

	status_t SetTo(const char* path);
	status_t SetTo(const entry_ref* ref);
	status_t SetTo(const BEntry* entry);
	void Unset();

	status_t Rewind();
	// Both return B_ENTRY_NOT_FOUND after the last entry.
	status_t GetNextEntry(BEntry* entry, bool traverse = false);
	status_t GetNextRef(entry_ref* ref);
	int32 CountEntries() const;

	// The directory's own entry.
	status_t GetEntry(BEntry* entry) const;

private:
	friend class BEntry;

	status_t NextName(std::string* name);
	status_t CopyFrom(const BDirectory& other);

	std::string fPath;
	status_t fStatus;
	dev_t fDevice;
	ino_t fNode;

	DIR* fDirectory;
	bool fPublished;
	std::vector<std::string> fNames;
	size_t fNext;
};

#endif
