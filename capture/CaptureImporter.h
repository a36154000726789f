#ifndef RAYDRIFT_CAPTURE_IMPORTER_H
#define RAYDRIFT_CAPTURE_IMPORTER_H

#include "capture/file/Converter.h"

#include <string>

class Capture;
class CaptureProgress;

// Reads any capture raydrift-cli convert reads (pcap of either byte order
// and resolution, pcapng; link types 105, 127 and 119) into a capture's
// packets, each the bare 802.11 frame convert would write for it. Frames
// of other link types and frames too long for the store are counted.
class CaptureImporter {
public:
	enum Result {
		kImported,
		kFailed,
		kCancelled
	};

	explicit CaptureImporter(Capture* capture);

	// Packets of records before a failure or a cancel stay in the capture;
	// the caller drops them with it. progress is told bytes read of the
	// file's size and may cancel; NULL is told nothing.
	Result Import(const char* path, CaptureProgress* progress);

	const Converter::Counts& GetCounts() const;
	// The file ends inside a record, or with bytes too few for one.
	bool EndsEarly() const;
	// Why Import failed or where the file ends early.
	const std::string& Error() const;

private:
	Capture* fCapture;
	Converter::Counts fCounts;
	bool fEndsEarly;
	std::string fError;
};

#endif
