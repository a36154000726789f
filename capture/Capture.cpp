#include "capture/Capture.h"

#include "capture/CaptureFilePolicy.h"
#include "capture/CaptureProgress.h"
#include "capture/Packet.h"
#include "capture/file/AtomicFile.h"
#include "capture/file/InputFile.h"
#include "capture/file/PcapFormat.h"

#include <Entry.h>
#include <StorageDefs.h>
#include <WirelessDrivers.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <new>
#include <unistd.h>

const char* supported[] = {B_MONITOR_BRIDGE_DRIVER_NAME,
	B_SIMULATED_RADIO_DRIVER_NAME, NULL};

namespace {

// The record buffer the live frames fit in; longer records of other tools
// go to one larger buffer.
const size_t kRecordBufferSize = 2048;

// Progress is told at the first record and then at least this often, so
// a file of large records is reported as often as one of small ones.
const int32 kProgressRecords = 4096;
const int64 kProgressBytes = 4 << 20;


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
	int descriptor;
	int64 size;
	if (!InputFile::Open(path, &descriptor, &size))
		return false;
	bool result = ReadRecords(descriptor, size, progress);
	close(descriptor);
	return result;
}


bool
Capture::SavePackets(const char* path, CaptureProgress* progress)
{
	// The previous file is replaced only by a complete new one; a failure
	// leaves errno saying why, as raydrift-cli reports it.
	AtomicFile file;
	return file.Open(path) && WriteRecords(&file, progress) && file.Commit();
}


bool
Capture::ReadRecords(int descriptor, int64 size, CaptureProgress* progress)
{
	uint8 header[PcapFormat::kFileHeaderSize];
	if (ReadBlock(descriptor, header, sizeof(header)) != sizeof(header))
		return false;
	PcapFormat::FileHeader file;
	if (!PcapFormat::ReadFileHeader(header, &file)
		|| !CaptureFilePolicy::Opens(file))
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

		uint8 record[PcapFormat::kRecordHeaderSize];
		ssize_t count = ReadBlock(descriptor, record, sizeof(record));
		if (count < 0)
			break;
		if (static_cast<size_t>(count) < sizeof(record)) {
			result = true;
			break;
		}

		PcapFormat::RecordHeader fields;
		PcapFormat::ReadRecordHeader(record, false, &fields);
		uint32 length = fields.fCapturedLength;
		if (length > CaptureFilePolicy::kLargestRecord)
			break;

		uint8* data = buffer;
		if (length > sizeof(buffer)) {
			if (largeBuffer == NULL) {
				largeBuffer = new (std::nothrow)
					uint8[CaptureFilePolicy::kLargestRecord];
			}
			if (largeBuffer == NULL)
				break;
			data = largeBuffer;
		}
		if (ReadBlock(descriptor, data, length) != static_cast<ssize_t>(length))
			break;
		done += sizeof(record) + length;

		BPacket* packet = new (std::nothrow)
			BPacket(data, length, PcapFormat::Timestamp(fields, false));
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
Capture::WriteRecords(AtomicFile* file, CaptureProgress* progress)
{
	uint8 header[PcapFormat::kFileHeaderSize];
	PcapFormat::WriteFileHeader(header);
	if (!file->WriteBlock(header, sizeof(header)))
		return false;

	const int64 second = PcapFormat::kMicrosPerSecond;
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

		// Truncated toward zero and kept to their low 32 bits: every stamp
		// is written, as the window always wrote them.
		int64 seconds = packet->fTimestamp / second;
		int64 micros = packet->fTimestamp - seconds * second;

		uint8 record[PcapFormat::kRecordHeaderSize];
		PcapFormat::WriteRecordHeader(record, static_cast<uint32>(seconds),
			static_cast<uint32>(micros), packet->fLength, packet->fLength);
		if (!file->WriteBlock(record, sizeof(record)))
			return false;
		if (packet->fLength > 0
			&& !file->WriteBlock(packet->fData, packet->fLength))
			return false;
		written += sizeof(record) + packet->fLength;
	}
	return true;
}
