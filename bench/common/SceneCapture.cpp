/*
 * Streams a seeded scene into a pcap file one frame at a time, stopping at the first failed write.
 */
#include "bench/common/SceneCapture.h"

#include "capture/file/PcapFormat.h"

#include <RadioScene.h>

#include <cstdio>

bool
WriteSceneCapture(const char* path, size_t frames, uint32 seed,
	uint32 firstSecond, uint64* bytes)
{
	FILE* file = fopen(path, "wb");
	if (file == NULL)
		return false;
	uint8 header[PcapFormat::kFileHeaderSize];
	PcapFormat::WriteFileHeader(header);
	bool ok = fwrite(header, sizeof(header), 1, file) == 1;
	uint64 written = sizeof(header);

	RadioScene scene(seed);
	for (size_t i = 0; ok && i < frames; i++) {
		const RadioScene::Frame& frame = scene.Peek();
		// Scene time carries into the seconds: firstSecond 100 with fTime 2500000 is stored as 102
		// s and 500000 us.
		uint64 micros = uint64(firstSecond) * PcapFormat::kMicrosPerSecond
			+ frame.fTime;
		uint32 length = static_cast<uint32>(frame.fData.size());
		uint8 record[PcapFormat::kRecordHeaderSize];
		PcapFormat::WriteRecordHeader(record,
			static_cast<uint32>(micros / PcapFormat::kMicrosPerSecond),
			static_cast<uint32>(micros % PcapFormat::kMicrosPerSecond), length,
			length);
		// fwrite returns 0 for a zero size, so an empty frame skips the call.
		ok = fwrite(record, sizeof(record), 1, file) == 1
			&& (frame.fData.empty()
				|| fwrite(frame.fData.data(), frame.fData.size(), 1, file)
					== 1);
		written += sizeof(record) + frame.fData.size();
		scene.Pop();
	}
	if (bytes != NULL)
		*bytes = written;
	// fclose comes first, so a failed write still closes the file.
	return fclose(file) == 0 && ok;
}
