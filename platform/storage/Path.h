#ifndef _PATH_H
#define _PATH_H

#include <EntryRef.h>
#include <StorageDefs.h>

#include <string>

class BEntry;

// An absolute path. A relative path is taken from the working directory;
// doubled and trailing '/' and "." components are dropped. Only normalize
// resolves ".." and symbolic links, and then the directory must exist.
class BPath {
public:
	BPath(const char* path = nullptr, const char* leaf = nullptr,
		bool normalize = false);
	BPath(const entry_ref* ref);
	BPath(const BEntry* entry);
	BPath(const BPath& other) = default;
	virtual ~BPath();

	BPath& operator=(const BPath& other) = default;
	BPath& operator=(const char* path);

	status_t InitCheck() const;

	status_t SetTo(const char* path, const char* leaf = nullptr,
		bool normalize = false);
	status_t SetTo(const entry_ref* ref);
	status_t SetTo(const BEntry* entry);
	void Unset();

	// Joins with one '/'; path must be relative.
	status_t Append(const char* path, bool normalize = false);

	// Null when not initialised.
	const char* Path() const;
	const char* Leaf() const;
	status_t GetParent(BPath* path) const;

	bool operator==(const BPath& other) const;
	bool operator==(const char* path) const;
	bool operator!=(const BPath& other) const;
	bool operator!=(const char* path) const;

private:
	std::string fPath;
	status_t fStatus;
};

#endif
