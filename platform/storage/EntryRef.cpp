/*
 * Implements a value type that owns two heap strings, the name and the directory path, and
 * converts it to a flat byte form and back. Copies and setters duplicate the strings, so no two
 * refs share one and each destructor frees its own. flattened_size() measures the layout that
 * flatten() writes and unflatten() checks. Numbers pass through memcpy in the machine's own byte
 * order, so the buffer needs no alignment.
 */
#include <EntryRef.h>

#include <cstdlib>
#include <cstring>

namespace {

// Flat form: device and directory as 64-bit values, then the name and the
// directory's path, each as a 32-bit length (kNoString for none) and bytes.
const uint32 kNoString = 0xffffffff;
const size_t kHeaderSize = 2 * sizeof(int64);

char*
CopyString(const char* string)
{
	if (string == nullptr)
		return nullptr;
	return strdup(string);
}


size_t
StringSize(const char* string)
{
	return sizeof(uint32) + (string != nullptr ? strlen(string) : 0);
}


uint8*
WriteString(uint8* buffer, const char* string)
{
	// Null is written as kNoString and "" as length 0, so the two stay distinct after a round
	// trip.
	uint32 length = string != nullptr ? strlen(string) : kNoString;
	memcpy(buffer, &length, sizeof(length));
	buffer += sizeof(length);
	if (string != nullptr) {
		memcpy(buffer, string, length);
		buffer += length;
	}
	return buffer;
}


// Reads one string at offset, moving it past; false for data that does not
// hold one.
bool
ReadString(const uint8* buffer, size_t size, size_t* offset, char** _string)
{
	uint32 length;
	// The subtraction cannot wrap: unflatten() starts the offset at kHeaderSize after checking the
	// size, and it only moves on over bytes checked here or below.
	if (size - *offset < sizeof(length))
		return false;
	memcpy(&length, buffer + *offset, sizeof(length));
	*offset += sizeof(length);
	if (length == kNoString) {
		*_string = nullptr;
		return true;
	}
	// A zero byte inside the string is refused, since strlen() would later see a shorter string
	// than the one stored.
	if (size - *offset < length
		|| memchr(buffer + *offset, '\0', length) != nullptr)
		return false;

	// kNoString, the largest 32-bit value, was handled above, so length + 1 does not wrap to 0.
	char* string = static_cast<char*>(malloc(length + 1));
	if (string == nullptr)
		return false;
	memcpy(string, buffer + *offset, length);
	string[length] = '\0';
	*offset += length;
	*_string = string;
	return true;
}


bool
SameString(const char* a, const char* b)
{
	// Two nulls are equal and a null differs from every string, "" included; strcmp() takes no
	// null.
	if (a == nullptr || b == nullptr)
		return a == b;
	return strcmp(a, b) == 0;
}

}


entry_ref::entry_ref() :
	device(static_cast<dev_t>(-1)),
	directory(static_cast<ino_t>(-1)),
	name(nullptr),
	fDirectoryPath(nullptr)
{
}


entry_ref::entry_ref(dev_t device, ino_t directory, const char* name) :
	device(device),
	directory(directory),
	name(CopyString(name)),
	fDirectoryPath(nullptr)
{
}


entry_ref::entry_ref(const entry_ref& other) :
	device(other.device),
	directory(other.directory),
	name(CopyString(other.name)),
	fDirectoryPath(CopyString(other.fDirectoryPath))
{
}


entry_ref::~entry_ref()
{
	free(name);
	free(fDirectoryPath);
}


entry_ref&
entry_ref::operator=(const entry_ref& other)
{
	if (this == &other)
		return *this;

	// Both copies are made before the old strings are freed and the members replaced.
	char* newName = CopyString(other.name);
	char* newPath = CopyString(other.fDirectoryPath);
	free(name);
	free(fDirectoryPath);
	device = other.device;
	directory = other.directory;
	name = newName;
	fDirectoryPath = newPath;
	return *this;
}


bool
entry_ref::operator==(const entry_ref& other) const
{
	// The path takes part too: a ref without one differs from a ref to the same device, inode and
	// name that has it.
	return device == other.device && directory == other.directory
		&& SameString(name, other.name)
		&& SameString(fDirectoryPath, other.fDirectoryPath);
}


bool
entry_ref::operator!=(const entry_ref& other) const
{
	return !(*this == other);
}


status_t
entry_ref::set_name(const char* newName)
{
	char* copy = nullptr;
	// Copying before freeing keeps the old name when memory runs out, and lets newName point into
	// the present name. Null clears the name.
	if (newName != nullptr) {
		copy = strdup(newName);
		if (copy == nullptr)
			return B_NO_MEMORY;
	}
	free(name);
	name = copy;
	return B_OK;
}


status_t
entry_ref::set_directory_path(const char* path)
{
	char* copy = nullptr;
	if (path != nullptr) {
		copy = strdup(path);
		if (copy == nullptr)
			return B_NO_MEMORY;
	}
	free(fDirectoryPath);
	fDirectoryPath = copy;
	return B_OK;
}


const char*
entry_ref::directory_path() const
{
	return fDirectoryPath;
}


ssize_t
entry_ref::flattened_size() const
{
	// With the name "a" and no path this is 16 + (4 + 1) + 4 = 25 bytes.
	return kHeaderSize + StringSize(name) + StringSize(fDirectoryPath);
}


void
entry_ref::flatten(void* _buffer) const
{
	uint8* buffer = static_cast<uint8*>(_buffer);
	int64 value = static_cast<int64>(device);
	memcpy(buffer, &value, sizeof(value));
	value = static_cast<int64>(directory);
	memcpy(buffer + sizeof(value), &value, sizeof(value));
	buffer = WriteString(buffer + kHeaderSize, name);
	WriteString(buffer, fDirectoryPath);
}


status_t
entry_ref::unflatten(const void* _buffer, ssize_t _size)
{
	// The comparison is signed, so a negative size fails here and does not become a huge size_t
	// below.
	if (_buffer == nullptr || _size < static_cast<ssize_t>(kHeaderSize))
		return B_BAD_VALUE;

	const uint8* buffer = static_cast<const uint8*>(_buffer);
	size_t size = static_cast<size_t>(_size);
	int64 newDevice;
	int64 newDirectory;
	memcpy(&newDevice, buffer, sizeof(newDevice));
	memcpy(&newDirectory, buffer + sizeof(newDevice), sizeof(newDirectory));

	size_t offset = kHeaderSize;
	char* newName = nullptr;
	char* newPath = nullptr;
	if (!ReadString(buffer, size, &offset, &newName))
		return B_BAD_DATA;
	// Bytes left over after the second string are refused as well. A string that was not read is
	// still null, which free() accepts.
	if (!ReadString(buffer, size, &offset, &newPath) || offset != size) {
		free(newName);
		free(newPath);
		return B_BAD_DATA;
	}

	// Nothing can fail from here on, so bad data leaves the ref as it was.
	free(name);
	free(fDirectoryPath);
	device = static_cast<dev_t>(newDevice);
	directory = static_cast<ino_t>(newDirectory);
	name = newName;
	fDirectoryPath = newPath;
	return B_OK;
}
