#ifndef RAYDRIFT_CAPTURE_FILE_POLICY_H
#define RAYDRIFT_CAPTURE_FILE_POLICY_H

#include "capture/file/PcapFormat.h"

// What the window opens of the pcap format: little-endian files with
// microsecond stamps and a link type field of exactly 105 (no FCS bits),
// with records of up to kLargestRecord bytes. raydrift-cli's print reads
// the same files; its convert and capture write only such files.
class CaptureFilePolicy {
public:
	// The live frames are at most 2048 bytes; other tools write longer
	// ones, and past this a length is taken as damage rather than data.
	static const uint32 kLargestRecord = 262144;

	static bool Opens(const PcapFormat::FileHeader& header);
};

#endif
