#include "capture/Capture.h"

#include "capture/CaptureProgress.h"
#include "capture/Packet.h"

#include <Entry.h>
#include <StorageDefs.h>
#include <WirelessDrivers.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <new>
#include <sys/random.h>
#include <sys/stat.h>
#include <unistd.h>

const char* supported[] = {B_MONITOR_BRIDGE_DRIVER_NAME,
	B_SIMULATED_RADIO_DRIVER_NAME, NULL};

namespace {

const size_t kFileHeaderSize = 24;
const size_t kRecordHeaderSize = 16;
const uint32 kMagic = 0xa1b2c3d4;
const uint32 kLinkType = 105;
const uint32 kSnapLength = 65535;
const uint16 kVersionMajor = 2;
const uint16 kVersionMinor = 4;

// Frames of other tools may be longer than a live frame; past this bound a
// length is taken as damage rather than data.
const size_t kRecordBufferSize = 2048;
const size_t kLargeRecordSize = 262144;

const int64 kMicrosPerSecond = 1000000;
// Progress is told at the first record and then at least this often, so
// a file of large records is reported as often as one of small ones.
const int32 kProgressRecords = 4096;
const int64 kProgressBytes = 4 << 20;
const int kLinkHops = 40;
const int kTemporaryTries = 100;
// Leaves room for the dot and the random suffix within a file-name limit.
const size_t kTemporaryStemLength = 200;


uint32
ReadLittle32(const uint8* bytes)
{
	return static_cast<uint32>(bytes[0]) | static_cast<uint32>(bytes[1]) << 8
		| static_cast<uint32>(bytes[2]) << 16
		| static_cast<uint32>(bytes[3]) << 24;
}


void
WriteLittle16(uint8* bytes, uint16 value)
{
	bytes[0] = static_cast<uint8>(value);
	bytes[1] = static_cast<uint8>(value >> 8);
}


void
WriteLittle32(uint8* bytes, uint32 value)
{
	bytes[0] = static_cast<uint8>(value);
	bytes[1] = static_cast<uint8>(value >> 8);
	bytes[2] = static_cast<uint8>(value >> 16);
	bytes[3] = static_cast<uint8>(value >> 24);
}


// One call per block; a signal arriving mid-call is not a short read.
ssize_t
ReadBlock(int descriptor, void* buffer, size_t size)
{
	ssize_t count;
	do {
		count = read(descriptor, buffer, size);
	} while (count < 0 && errno == EINTR);
	return count;
}


bool
WriteBlock(int descriptor, const void* buffer, size_t size)
{
	ssize_t count;
	do {
		count = write(descriptor, buffer, size);
	} while (count < 0 && errno == EINTR);
	return count >= 0 && static_cast<size_t>(count) == size;
}


bool
CopyPath(char* buffer, const char* path)
{
	size_t length = strlen(path);
	if (length >= PATH_MAX)
		return false;
	memcpy(buffer, path, length + 1);
	return true;
}


// Follows symbolic links from path to the file they finally name, which need
// not exist yet: saving through a link replaces what it points to.
bool
ResolveTarget(const char* path, char* target)
{
	if (!CopyPath(target, path))
		return false;

	for (int hop = 0; hop < kLinkHops; hop++) {
		struct stat status;
		if (lstat(target, &status) != 0)
			return errno == ENOENT;
		if (!S_ISLNK(status.st_mode))
			return true;

		char link[PATH_MAX];
		ssize_t length = readlink(target, link, sizeof(link));
		if (length < 0 || static_cast<size_t>(length) >= sizeof(link))
			return false;
		link[length] = '\0';

		if (link[0] == '/') {
			memcpy(target, link, length + 1);
			continue;
		}

		// A relative link is relative to the directory holding it.
		char* slash = strrchr(target, '/');
		size_t directoryLength = slash == NULL ? 0 : slash - target + 1;
		if (directoryLength + length >= PATH_MAX)
			return false;
		memmove(target + directoryLength, link, length + 1);
	}
	return false;
}


// Creates a new file beside target under an unpredictable name, never one
// that already exists, with the given creation mode.
int
CreateTemporary(const char* target, mode_t mode, char* temporary)
{
	const char* slash = strrchr(target, '/');
	size_t directoryLength = slash == NULL ? 0 : slash - target + 1;
	const char* leaf = target + directoryLength;
	size_t leafLength = strlen(leaf);
	if (leafLength > kTemporaryStemLength)
		leafLength = kTemporaryStemLength;

	static const char kAlphabet[]
		= "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
	const size_t suffixLength = 12;

	for (int attempt = 0; attempt < kTemporaryTries; attempt++) {
		uint8 random[suffixLength];
		if (getrandom(random, sizeof(random), 0) != sizeof(random))
			return -1;

		char suffix[suffixLength + 1];
		for (size_t i = 0; i < suffixLength; i++)
			suffix[i] = kAlphabet[random[i] % (sizeof(kAlphabet) - 1)];
		suffix[suffixLength] = '\0';

		int length = snprintf(temporary, PATH_MAX, "%.*s.%.*s.%s",
			static_cast<int>(directoryLength), target,
			static_cast<int>(leafLength), leaf, suffix);
		if (length < 0 || length >= PATH_MAX)
			return -1;

		int descriptor = open(temporary,
			O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, mode);
		if (descriptor >= 0 || errno != EEXIST)
			return descriptor;
	}
	return -1;
}

}


Capture::Capture(BLooper* looper) :
	fLooper(looper),
	fDeviceIndex(0),
	fScroll(0),
	fFirstTimestamp(0),
	fDevices(new BList),
	fPackets(new BList),
	fHasFirstTimestamp(false)
{
	BDirectory directory("/dev/net");
	directory.Rewind();

	BEntry entry;
	char name[B_FILE_NAME_LENGTH];
	while (directory.GetNextEntry(&entry, false) == B_OK) {
		// A name too long for the buffer is refused by GetName.
		if (entry.GetName(name) != B_OK)
			continue;
		if (!IsSupportedDevice(name))
			continue;

		BDirectory driver(&entry);
		GetDevices(driver, name);
	}
}


Capture::~Capture()
{
	for (int32 i = 0; i < fDevices->CountItems(); i++)
		delete static_cast<BString*>(fDevices->ItemAt(i));
	delete fDevices;

	for (int32 i = 0; i < fPackets->CountItems(); i++)
		delete static_cast<BPacket*>(fPackets->ItemAt(i));
	delete fPackets;
}


bool
Capture::IsSupportedDevice(const char* name)
{
	for (int i = 0; supported[i] != NULL; i++) {
		if (strcmp(name, supported[i]) == 0)
			return true;
	}
	return false;
}


void
Capture::GetDevices(BDirectory directory, const char* driver)
{
	// A supported name that is not a directory lists nothing.
	if (directory.InitCheck() != B_OK)
		return;
	directory.Rewind();

	BEntry entry;
	char name[B_FILE_NAME_LENGTH];
	while (directory.GetNextEntry(&entry, false) == B_OK) {
		if (entry.GetName(name) != B_OK)
			continue;

		BString* device = new BString(driver);
		device->Append("/");
		device->Append(name);
		if (!fDevices->AddItem(device))
			delete device;
	}
}


void
Capture::AddPacket(BPacket* packet)
{
	if (packet == NULL)
		return;

	// The capture owns the packet from here on, even when the list cannot
	// take it.
	if (!fPackets->AddItem(packet))
		delete packet;
}


BPacket*
Capture::GetPacketAt(int32 index)
{
	return static_cast<BPacket*>(fPackets->ItemAt(index));
}


bool
Capture::LoadPackets(const char* path)
{
	return LoadPackets(path, NULL);
}


bool
Capture::SavePackets(const char* path)
{
	return SavePackets(path, NULL);
}


bool
Capture::LoadPackets(const char* path, CaptureProgress* progress)
{
	// Not blocking in open keeps a FIFO from hanging the window; only a
	// regular file is a capture.
	int descriptor = open(path, O_RDONLY | O_NONBLOCK | O_CLOEXEC);
	if (descriptor < 0)
		return false;

	struct stat status;
	bool result = fstat(descriptor, &status) == 0 && S_ISREG(status.st_mode)
		&& ReadRecords(descriptor, status.st_size, progress);

	close(descriptor);
	return result;
}


bool
Capture::SavePackets(const char* path, CaptureProgress* progress)
{
	char target[PATH_MAX];
	if (!ResolveTarget(path, target))
		return false;
	size_t length = strlen(target);
	if (length == 0 || target[length - 1] == '/')
		return false;

	// An existing file keeps its permission bits and is replaced only when
	// it could have been written in place; a new one gets 0666 less the
	// umask from the kernel.
	mode_t creationMode = 0666;
	mode_t keptMode = 0;
	bool exists = false;
	struct stat status;
	if (stat(target, &status) == 0) {
		if (!S_ISREG(status.st_mode))
			return false;
		if (faccessat(AT_FDCWD, target, W_OK, AT_EACCESS) != 0)
			return false;
		exists = true;
		keptMode = status.st_mode & 07777;
		creationMode = 0600;
	} else if (errno != ENOENT)
		return false;

	char temporary[PATH_MAX];
	int descriptor = CreateTemporary(target, creationMode, temporary);
	if (descriptor < 0)
		return false;

	bool written = (!exists || fchmod(descriptor, keptMode) == 0)
		&& WriteRecords(descriptor, progress) && fsync(descriptor) == 0;
	bool closed = close(descriptor) == 0;

	// The previous file is replaced only by a complete new one.
	if (!written || !closed || rename(temporary, target) != 0) {
		unlink(temporary);
		return false;
	}
	return true;
}


bool
Capture::ReadRecords(int descriptor, int64 size, CaptureProgress* progress)
{
	uint8 header[kFileHeaderSize];
	if (ReadBlock(descriptor, header, sizeof(header)) != sizeof(header))
		return false;
	if (ReadLittle32(header) != kMagic
		|| ReadLittle32(header + 20) != kLinkType)
		return false;

	uint8 buffer[kRecordBufferSize];
	uint8* largeBuffer = NULL;
	bool result = false;
	int64 done = sizeof(header);
	int64 reported = 0;

	for (int32 records = 0;; records++) {
		if (progress != NULL
			&& (records % kProgressRecords == 0
				|| done - reported >= kProgressBytes)) {
			reported = done;
			// A file that grew since it was measured is never past its end.
			if (!progress->Progressed(std::min(done, size), size))
				break;
		}

		uint8 record[kRecordHeaderSize];
		ssize_t count = ReadBlock(descriptor, record, sizeof(record));
		if (count < 0)
			break;
		if (static_cast<size_t>(count) < sizeof(record)) {
			result = true;
			break;
		}

		uint32 seconds = ReadLittle32(record);
		uint32 micros = ReadLittle32(record + 4);
		uint32 length = ReadLittle32(record + 8);
		if (length > kLargeRecordSize)
			break;

		uint8* data = buffer;
		if (length > sizeof(buffer)) {
			if (largeBuffer == NULL)
				largeBuffer = new (std::nothrow) uint8[kLargeRecordSize];
			if (largeBuffer == NULL)
				break;
			data = largeBuffer;
		}
		if (ReadBlock(descriptor, data, length) != static_cast<ssize_t>(length))
			break;
		done += sizeof(record) + length;

		int64 timestamp = static_cast<int64>(seconds) * kMicrosPerSecond
			+ static_cast<int64>(micros);
		BPacket* packet = new (std::nothrow) BPacket(data, length, timestamp);
		if (packet == NULL)
			break;
		// A packet whose copy could not be had is not the record.
		if (packet->fLength != length) {
			delete packet;
			break;
		}

		int32 before = fPackets->CountItems();
		AddPacket(packet);
		if (fPackets->CountItems() == before)
			break;
	}

	delete[] largeBuffer;
	return result;
}


bool
Capture::WriteRecords(int descriptor, CaptureProgress* progress)
{
	uint8 header[kFileHeaderSize];
	WriteLittle32(header, kMagic);
	WriteLittle16(header + 4, kVersionMajor);
	WriteLittle16(header + 6, kVersionMinor);
	WriteLittle32(header + 8, 0);
	WriteLittle32(header + 12, 0);
	WriteLittle32(header + 16, kSnapLength);
	WriteLittle32(header + 20, kLinkType);
	if (!WriteBlock(descriptor, header, sizeof(header)))
		return false;

	int32 count = fPackets->CountItems();
	int64 written = 0;
	int64 reported = 0;
	for (int32 i = 0; BPacket* packet = GetPacketAt(i); i++) {
		if (progress != NULL
			&& (i % kProgressRecords == 0
				|| written - reported >= kProgressBytes)) {
			reported = written;
			if (!progress->Progressed(i, count))
				return false;
		}

		int64 seconds = packet->fTimestamp / kMicrosPerSecond;
		int64 micros = packet->fTimestamp - seconds * kMicrosPerSecond;

		uint8 record[kRecordHeaderSize];
		WriteLittle32(record, static_cast<uint32>(seconds));
		WriteLittle32(record + 4, static_cast<uint32>(micros));
		WriteLittle32(record + 8, packet->fLength);
		WriteLittle32(record + 12, packet->fLength);
		if (!WriteBlock(descriptor, record, sizeof(record)))
			return false;
		if (packet->fLength > 0
			&& !WriteBlock(descriptor, packet->fData, packet->fLength))
			return false;
		written += sizeof(record) + packet->fLength;
	}
	return true;
}
