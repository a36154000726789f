#include "bench/common/SceneCapture.h"

#include <RadioScene.h>

#include <cstdio>

namespace {

void
Little32(uint8* bytes, uint32 value)
{
	for (int i = 0; i < 4; i++)
		bytes[i] = static_cast<uint8>(value >> (8 * i));
}

}


bool
WriteSceneCapture(const char* path, size_t frames, uint32 seed,
	uint32 firstSecond, uint64* bytes)
{
	FILE* file = fopen(path, "wb");
	if (file == NULL)
		return false;
	uint8 header[24] = {0xd4, 0xc3, 0xb2, 0xa1, 2, 0, 4, 0};
	Little32(header + 16, 65535);
	Little32(header + 20, 105);
	bool ok = fwrite(header, sizeof(header), 1, file) == 1;
	uint64 written = sizeof(header);

	RadioScene scene(seed);
	for (size_t i = 0; ok && i < frames; i++) {
		const RadioScene::Frame& frame = scene.Peek();
		uint64 micros = uint64(firstSecond) * 1000000 + frame.fTime;
		uint8 record[16];
		Little32(record, static_cast<uint32>(micros / 1000000));
		Little32(record + 4, static_cast<uint32>(micros % 1000000));
		Little32(record + 8, static_cast<uint32>(frame.fData.size()));
		Little32(record + 12, static_cast<uint32>(frame.fData.size()));
		ok = fwrite(record, sizeof(record), 1, file) == 1
			&& (frame.fData.empty()
				|| fwrite(frame.fData.data(), frame.fData.size(), 1, file)
					== 1);
		written += sizeof(record) + frame.fData.size();
		scene.Pop();
	}
	if (bytes != NULL)
		*bytes = written;
	return fclose(file) == 0 && ok;
}
