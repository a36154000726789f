/*
 * Turns an import's counts into sentences for the user: one for an early end, one per left-out
 * link type and one for overlong frames. AddLine joins them into a single text, which stays empty
 * when no condition holds.
 */
#include "app/ImportReport.h"

#include "capture/CaptureFilePolicy.h"
#include "capture/CaptureImporter.h"
#include "capture/file/FrameExtractor.h"

#include <cinttypes>
#include <cstdio>

namespace {

// "1 frame", "3 frames".
std::string
Frames(uint64 count)
{
	char text[64];
	snprintf(text, sizeof(text), "%" PRIu64 " %s", count,
		count == 1 ? "frame" : "frames");
	return text;
}


const char*
Were(uint64 count)
{
	return count == 1 ? "was" : "were";
}


void
AddLine(std::string* text, const std::string& line)
{
	// The blank line goes in front of later sentences only, so the text neither starts nor ends
	// with one.
	if (!text->empty())
		*text += "\n\n";
	*text += line;
}

}


std::string
ImportReport::Text(const CaptureImporter& importer)
{
	const Converter::Counts& counts = importer.GetCounts();
	std::string text;
	if (importer.EndsEarly()) {
		AddLine(&text,
			"The file ends early; " + Frames(counts.fWritten) + " "
				+ Were(counts.fWritten) + " read before its end.");
	}
	for (const auto& [linkType, count] : counts.fOtherLinkTypes) {
		const char* name = FrameExtractor::LinkTypeName(linkType);
		char type[96];
		// Without a name the three strings are empty: type 7 gives "link type 7", or "link type 7
		// (X)" when its name is X.
		snprintf(type, sizeof(type), "link type %" PRIu32 "%s%s%s", linkType,
			name != NULL ? " (" : "", name != NULL ? name : "",
			name != NULL ? ")" : "");
		AddLine(&text,
			Frames(count) + " of " + type + " " + Were(count)
				+ " left out: the window lists 802.11 frames only.");
	}
	if (counts.fTooLong > 0) {
		char limit[64];
		snprintf(limit, sizeof(limit), "%" PRIu32,
			CaptureFilePolicy::kLargestRecord);
		AddLine(&text,
			Frames(counts.fTooLong) + " longer than " + limit + " bytes "
				+ Were(counts.fTooLong) + " left out.");
	}
	return text;
}
