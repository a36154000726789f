/*
 * Drives one conversion: Run picks a reader for the input, pulls records from it one at a time,
 * has FrameExtractor strip each down to its 802.11 frame and passes that to the sink. Records that
 * cannot be used are either counted and passed over or end the run with fError set. Counts and
 * flags gather in members that start out cleared in the constructor and are not reset by Run, so
 * SetProgress comes before Run and the getters after it.
 */
#include "capture/file/Converter.h"

#include "capture/CaptureFilePolicy.h"
#include "capture/CaptureProgress.h"
#include "capture/file/FrameExtractor.h"
#include "capture/file/FrameSink.h"
#include "capture/file/InputBuffer.h"
#include "capture/file/PcapFormat.h"
#include "capture/file/RecordReader.h"

#include <algorithm>
#include <cinttypes>
#include <cstdio>
#include <memory>
#include <poll.h>

namespace {

const uint64 kStopCheckInterval = 4096;
// Large records are reported by bytes, so a file of them is not silent.
const uint64 kProgressBytes = 4 << 20;


// "record 3 at offset 76", "block 3 (enhanced packet block) at offset 48".
std::string
Where(const CaptureRecord& record)
{
	// snprintf cuts text that does not fit and still terminates it, so a long block name only
	// shortens the message.
	char text[128];
	if (record.fBlockName != nullptr) {
		snprintf(text, sizeof(text),
			"block %" PRIu64 " (%s) at offset %" PRIu64, record.fNumber,
			record.fBlockName, record.fOffset);
	} else {
		snprintf(text, sizeof(text), "record %" PRIu64 " at offset %" PRIu64,
			record.fNumber, record.fOffset);
	}
	return text;
}

}


Converter::Converter(InputBuffer* input, FrameSink* sink, int stopDescriptor) :
	fInput(input),
	fSink(sink),
	fStopDescriptor(stopDescriptor),
	fProgress(NULL),
	fTotal(0),
	fReported(0),
	fSinceReport(0),
	fCounts(),
	fInterrupted(false),
	fOutputFailed(false),
	fEndsEarly(false),
	fTrailingBytes(0)
{
}


void
Converter::SetProgress(CaptureProgress* progress, int64 total)
{
	fProgress = progress;
	fTotal = total;
}


bool
Converter::Run()
{
	std::unique_ptr<RecordReader> reader(
		RecordReader::ForInput(fInput, &fError));
	if (reader == nullptr)
		return false;
	if (!reader->Start()) {
		fError = reader->Error();
		return false;
	}

	uint64 records = 0;
	CaptureRecord record;
	while (true) {
		// Asked before the read, so the first report comes before any record has been taken.
		if (!Progressed()) {
			fInterrupted = true;
			fError = "interrupted";
			return false;
		}
		RecordReader::Result result = reader->Next(&record);
		if (result == RecordReader::kEnd)
			break;
		// What a killed capture leaves: the frames before are whole.
		if (result == RecordReader::kCutOff) {
			// Leaves the loop instead of returning, so Run can still succeed with fError filled
			// in; callers tell this case by EndsEarly, not by an empty Error.
			fEndsEarly = true;
			fError = reader->Error();
			break;
		}
		if (result == RecordReader::kError) {
			fError = reader->Error();
			return false;
		}
		// The poll is a system call, so it is made once in 4096 records, skipped ones included.
		if (++records % kStopCheckInterval == 0 && StopRequested()) {
			fInterrupted = true;
			fError = "interrupted";
			return false;
		}

		if (record.fTooLong) {
			fCounts.fTooLong++;
			continue;
		}
		FrameExtractor::Frame frame;
		std::string problem;
		switch (FrameExtractor::Extract(record, &frame, &problem)) {
			case FrameExtractor::kOtherLinkType:
				// A link type seen for the first time starts at zero in the map. The continue here
				// moves on to the next record, while the break under kFrame leaves only the
				// switch.
				fCounts.fOtherLinkTypes[record.fLinkType]++;
				continue;
			case FrameExtractor::kMalformed:
				fError = Where(record) + ": " + problem;
				return false;
			case FrameExtractor::kFrame:
				break;
		}
		// Measured after the radio header and FCS are gone, so a record somewhat over the limit
		// still passes when its bare frame fits.
		if (frame.fLength > CaptureFilePolicy::kLargestRecord) {
			fCounts.fTooLong++;
			continue;
		}

		uint32 seconds;
		uint32 micros;
		// The split values are not used here. Testing the stamp before the write lets the message
		// name the record, and keeps bad input from being reported as a failure of the output.
		if (!PcapFormat::SplitTimestamp(record.fTimestamp, &seconds, &micros)) {
			fError = Where(record)
				+ ": time stamp outside what a pcap record holds";
			return false;
		}
		if (!record.fHasTimestamp)
			fCounts.fUnstamped++;
		if (!fSink->Write(record.fTimestamp, frame.fData, frame.fLength,
				frame.fOriginalLength)) {
			fError = fSink->Error();
			fOutputFailed = true;
			return false;
		}
		fCounts.fWritten++;
	}

	fTrailingBytes = reader->TrailingBytes();
	// Catches a stop that came after the last poll in the loop, which a file of fewer than 4096
	// records never reaches.
	if (StopRequested()) {
		fInterrupted = true;
		fError = "interrupted";
		return false;
	}
	return true;
}


const Converter::Counts&
Converter::GetCounts() const
{
	return fCounts;
}


const std::string&
Converter::Error() const
{
	return fError;
}


bool
Converter::Interrupted() const
{
	return fInterrupted;
}


bool
Converter::OutputFailed() const
{
	return fOutputFailed;
}


bool
Converter::EndsEarly() const
{
	return fEndsEarly;
}


uint32
Converter::TrailingBytes() const
{
	return fTrailingBytes;
}


// At the first call, then every few thousand records or megabytes.
bool
Converter::Progressed()
{
	if (fProgress == NULL)
		return true;
	uint64 offset = fInput->Offset();
	// Zero marks that nothing was reported yet. A report sets the count to 1, so with small
	// records calls 2 to 4096 stay quiet and call 4097 reports again.
	if (fSinceReport != 0 && fSinceReport < kStopCheckInterval
		&& offset - fReported < kProgressBytes) {
		fSinceReport++;
		return true;
	}
	fSinceReport = 1;
	fReported = offset;
	// A file that grew since it was measured is never past its end.
	int64 done = std::min<int64>(static_cast<int64>(offset), fTotal);
	return fProgress->Progressed(done, fTotal);
}


bool
Converter::StopRequested() const
{
	if (fStopDescriptor < 0)
		return false;
	pollfd descriptor = {fStopDescriptor, POLLIN, 0};
	// A zero timeout makes this a test, not a wait. Nothing is read from the descriptor, so a
	// pending stop is still seen by later checks.
	return poll(&descriptor, 1, 0) > 0;
}
