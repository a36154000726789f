#ifndef RAYDRIFT_BENCH_SCENE_CAPTURE_H
#define RAYDRIFT_BENCH_SCENE_CAPTURE_H

#include <SupportDefs.h>

#include <cstddef>

// Writes a pcap file (link type 105) of the first `frames` frames the
// simulated radio's scene with this seed plays: frames as a real network
// carries them (beacons and probe responses with their elements, data with
// LLC/SNAP and IP, control frames, management exchanges), stamped from
// `firstSecond` on in scene time. Streams to the file; false on any failure.
// `bytes`, when given, gets the file's size.
bool WriteSceneCapture(const char* path, size_t frames, uint32 seed = 7,
	uint32 firstSecond = 1700000000, uint64* bytes = NULL);

#endif
