#ifndef RAYDRIFT_CAPTURE_FILE_ATOMIC_FILE_H
#define RAYDRIFT_CAPTURE_FILE_ATOMIC_FILE_H

#include <SupportDefs.h>

#include <string>

// A new file that replaces its target only once it is complete. It is
// written under a name of its own beside the target (".", the target's
// name, ".", kRandomLength letters and digits) and renamed over the target
// by Commit, after fsync. A symbolic link is followed to the file it
// finally names; an existing target keeps its permission bits and is
// replaced only when it could have been written in place. Until Commit
// succeeds the target is untouched; an abandoned new file is removed, a
// kept one is left for the user. A failed call leaves errno saying why and
// Error() naming the step that failed.
class AtomicFile {
public:
	// The new file's name holds the first kTemporaryStem bytes of the
	// target's, so it fits within a file-name limit.
	static const size_t kTemporaryStem = 200;
	static const size_t kRandomLength = 10;

	AtomicFile();
	// Abandons a new file not committed or kept.
	~AtomicFile();

	// Abandons what was open and creates the new file for path.
	bool Open(const char* path);
	bool IsOpen() const;
	int Descriptor() const;

	// One write call for the whole block; a short one fails. The kernel
	// says why only to the call after it, so that call is made with the
	// rest (EIO when it goes through).
	bool WriteBlock(const void* bytes, size_t count);
	// As many calls as it takes; fails at the first that moves nothing.
	bool Write(const void* bytes, size_t count);
	// Puts what was written on the disk, and on the first call also the new
	// file's name, or its records would not be found after a power cut.
	bool Sync();
	// fsync, close, rename. After a failure the new file is still there
	// for Abandon or Keep.
	bool Commit();
	void Abandon();
	// Closes the new file, after fsync, and leaves it where it is; false
	// when there is none.
	bool Keep(std::string* path);

	const std::string& TemporaryPath() const;
	const std::string& Error() const;

	// Follows symbolic links from path to the file they finally name, which
	// need not exist yet; false with errno set when they cannot be followed.
	static bool ResolveTarget(const char* path, std::string* target);
	// Whether name is that of a new file beside some target; *stem then
	// holds the part of the target's name it was made from.
	static bool IsTemporaryName(const std::string& name, std::string* stem);

private:
	AtomicFile(const AtomicFile&) = delete;
	AtomicFile& operator=(const AtomicFile&) = delete;

	bool CreateTemporary(mode_t mode);
	bool Fail(const char* step);

	int fDescriptor;
	bool fDirectorySynced;
	std::string fTarget;
	std::string fTemporary;
	std::string fError;
};

#endif
