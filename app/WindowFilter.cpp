/*
 * Compile leaves the kept answers in fMatches alone, so after a new expression MatchAll must run
 * before Shows reflects it. Match then adds frames one at a time, and Shows only looks answers up.
 */
#include "app/WindowFilter.h"

#include "capture/Capture.h"
#include "capture/Packet.h"
#include "handler/HandlerContract.h"

#include <IntegerField.h>
#include <Row.h>


WindowFilter::WindowFilter()
{
}


bool
WindowFilter::Compile(const char* expression, std::string* error)
{
	return fFilter.Compile(expression, error);
}


void
WindowFilter::Clear()
{
	fFilter.Clear();
	Forget();
}


void
WindowFilter::MatchAll(Capture* capture)
{
	fMatches.clear();
	if (capture == NULL)
		return;
	int32 count = capture->fPackets->CountItems();
	fMatches.resize(count, true);
	for (int32 i = 0; i < count; i++) {
		const BPacket* packet = capture->GetPacketAt(i);
		fMatches[i] = fFilter.Matches(packet->fData, packet->fLength);
	}
}


bool
WindowFilter::Match(int32 frameNumber, const BPacket* packet)
{
	// Numbers start at 1; 0 would wrap to a huge index below.
	if (frameNumber < 1)
		return true;
	bool matches = fFilter.Matches(packet->fData, packet->fLength);
	size_t index = static_cast<size_t>(frameNumber - 1);
	// Frames skipped over stay shown: with two answers kept, matching frame 5 grows the vector to
	// five, and frames 3 and 4 are true.
	if (index >= fMatches.size())
		fMatches.resize(index + 1, true);
	fMatches[index] = matches;
	return matches;
}


void
WindowFilter::Forget()
{
	fMatches.clear();
}


// The window makes field 0 of every row a BIntegerField.
bool
WindowFilter::Shows(const BRow* row)
{
	const BField* field = row->GetField(kFrameSlot);
	if (field == NULL)
		return true;
	int32 number = static_cast<const BIntegerField*>(field)->Value();
	// With three answers kept, row 3 reads index 2 and row 4 is shown.
	if (number < 1 || static_cast<size_t>(number) > fMatches.size())
		return true;
	return fMatches[number - 1];
}
