#ifndef RAYDRIFT_WINDOW_FILTER_H
#define RAYDRIFT_WINDOW_FILTER_H

#include "capture/filter/FrameFilter.h"

#include <RowFilter.h>

#include <string>
#include <vector>

class BPacket;
class Capture;

// The main window's display filter. Each frame is matched once, when the
// filter is set or when the frame arrives, and the answer kept by frame
// number, so the list asks nothing of libpcap when it sorts or redraws.
// Rows are found by their Frame field, which is the frame's place in the
// capture.
class WindowFilter : public BRowFilter {
public:
	WindowFilter();

	// On failure nothing changes and *error holds libpcap's message.
	bool Compile(const char* expression, std::string* error);
	void Clear();
	bool IsSet() const
	{
		return fFilter.IsSet();
	}
	const std::string& Expression() const
	{
		return fFilter.Expression();
	}

	// Matches every packet of the capture (NULL: none), frame 1 first.
	void MatchAll(Capture* capture);
	// Matches the packet of frame frameNumber and keeps the answer.
	bool Match(int32 frameNumber, const BPacket* packet);
	// The rows are gone.
	void Forget();

	virtual bool Shows(const BRow* row);

private:
	FrameFilter fFilter;
	// By frame number less one; a frame not matched yet is shown.
	std::vector<bool> fMatches;
};

#endif
