#ifndef _ENTRY_REF_H
#define _ENTRY_REF_H

#include <SupportDefs.h>

// Names one entry: the device and inode of its directory and its leaf name.
// Linux cannot turn an inode back into a path, so the ref also carries the
// directory's absolute path; it is what BEntry and BPath resolve.
struct entry_ref {
	entry_ref();
	entry_ref(dev_t device, ino_t directory, const char* name);
	entry_ref(const entry_ref& other);
	~entry_ref();

	entry_ref& operator=(const entry_ref& other);
	bool operator==(const entry_ref& other) const;
	bool operator!=(const entry_ref& other) const;

	status_t set_name(const char* name);
	status_t set_directory_path(const char* path);
	const char* directory_path() const;

	// A flat form for typed message fields (B_REF_TYPE).
	ssize_t flattened_size() const;
	void flatten(void* buffer) const;
	status_t unflatten(const void* buffer, ssize_t size);

	dev_t device;
	ino_t directory;
	char* name;

private:
	char* fDirectoryPath;
};

#endif
