#ifndef RAYDRIFT_CAPTURE_FILTER_FRAME_FILTER_H
#define RAYDRIFT_CAPTURE_FILTER_FRAME_FILTER_H

#include <SupportDefs.h>

#include <string>

struct bpf_program;

// A display filter in the capture-filter language users know ("wlan type
// mgt subtype beacon", "wlan addr2 00:11:22:33:44:55", "not wlan type ctl"),
// compiled by libpcap for bare 802.11 frames (link type 105) and matched
// against a frame's bytes. Compile may be called from any thread; a
// compiled filter is only read by Matches, so several threads may match
// with one filter at once.
class FrameFilter {
public:
	FrameFilter();
	~FrameFilter();

	// Replaces the filter with the expression's; on failure the filter
	// stays as it was and *error holds libpcap's message.
	bool Compile(const char* expression, std::string* error);
	// Back to no filter: every frame matches.
	void Clear();

	bool IsSet() const;
	// The expression last compiled; empty when none is set.
	const std::string& Expression() const;

	// originalLength is the frame's length on the air, when the capture
	// kept less of it; 0 takes the captured length.
	bool Matches(const uint8* data, uint32 capturedLength,
		uint32 originalLength = 0) const;

private:
	FrameFilter(const FrameFilter&) = delete;
	FrameFilter& operator=(const FrameFilter&) = delete;

	bpf_program* fProgram;
	std::string fExpression;
};

#endif
