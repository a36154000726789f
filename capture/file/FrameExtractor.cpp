/*
 * Works out where the 802.11 frame begins and ends inside a captured record. The link type decides
 * which header stands in front and how its length is found; the FCS length comes from the record
 * or, for radiotap, from the header itself. The resulting frame points into the record's data and
 * copies nothing, so it lasts only as long as that data.
 */
#include "capture/file/FrameExtractor.h"

#include "capture/file/ByteOrder.h"
#include "capture/file/PcapFormat.h"

#include <RadiotapHeader.h>

#include <cinttypes>
#include <cstdarg>
#include <cstdio>

namespace {

const size_t kRadiotapFixed = 8;
const uint32 kRadiotapFcs = 4;
const uint32 kPrismFixed = 8;
// AVS headers share the prism link type and begin with this cookie,
// version in the low nibble, big-endian.
const uint32 kAvsCookie = 0x80211000;


std::string __attribute__((format(printf, 1, 2)))
Format(const char* format, ...)
{
	char text[160];
	va_list arguments;
	va_start(arguments, format);
	vsnprintf(text, sizeof(text), format, arguments);
	va_end(arguments);
	return text;
}


// Called once RadiotapHeader has refused the data, to find a reason worth showing. The size test
// comes first because the later ones read the version and length bytes; what passes them all gets
// the general message at the end.
std::string
RadiotapError(const uint8* data, uint32 captured)
{
	if (captured < kRadiotapFixed) {
		return Format("radiotap header cut off: %" PRIu32 " bytes of at "
					  "least %zu",
			captured, kRadiotapFixed);
	}
	if (data[0] != 0)
		return Format("radiotap version %u (only 0 is known)", data[0]);
	uint32 length = ReadUint16(data + 2, false);
	if (length < kRadiotapFixed || length > captured) {
		return Format("radiotap header of %" PRIu32 " bytes in a record of "
					  "%" PRIu32,
			length, captured);
	}
	return "radiotap header malformed: its present fields run past its "
		   "length, or the FCS it announces is missing";
}


// The prism header's length is its msglen, written in the byte order of
// the machine that captured; an AVS header's is big-endian.
bool
PrismHeaderLength(const uint8* data, uint32 captured, uint32* length)
{
	// The mask drops the version nibble, so 0x80211001 and 0x80211002 both match.
	if ((ReadUint32(data, true) & 0xfffffff0) == kAvsCookie) {
		*length = ReadUint32(data + 4, true);
		return *length >= kPrismFixed && *length <= captured;
	}
	// The order that gives a plausible length wins. A length of 144 stored big-endian reads as
	// 0x90000000 in little-endian, far more than was captured, so the second try finds 144.
	for (bool bigEndian : {false, true}) {
		*length = ReadUint32(data + 4, bigEndian);
		if (*length >= kPrismFixed && *length <= captured)
			return true;
	}
	*length = ReadUint32(data + 4, false);
	// The little-endian reading stays in length for the caller's message.
	return false;
}

}


FrameExtractor::Result
FrameExtractor::Extract(const CaptureRecord& record, Frame* frame,
	std::string* error)
{
	const uint8* data = record.fData;
	uint32 captured = record.fCapturedLength;
	uint32 header = 0;
	uint32 fcs = record.fFcsLength;

	switch (record.fLinkType) {
		case PcapFormat::kLinkIeee80211:
			break;

		case PcapFormat::kLinkRadiotap:
		{
			RadiotapHeader radiotap;
			if (!radiotap.Parse(data, captured)) {
				*error = RadiotapError(data, captured);
				return kMalformed;
			}
			header = static_cast<uint32>(radiotap.Length());
			// The radio's own flags are what tells whether an FCS trails.
			fcs = radiotap.HasFCS() ? kRadiotapFcs : 0;
			break;
		}

		case PcapFormat::kLinkPrism:
			// Both length fields lie in bytes 4 to 7, so eight bytes must be there before
			// PrismHeaderLength looks.
			if (captured < kPrismFixed) {
				*error = Format("prism header cut off: %" PRIu32 " bytes of "
								"at least %" PRIu32,
					captured, kPrismFixed);
				return kMalformed;
			}
			if (!PrismHeaderLength(data, captured, &header)) {
				*error = Format("prism header of %" PRIu32 " bytes in a "
								"record of %" PRIu32,
					header, captured);
				return kMalformed;
			}
			break;

		default:
			// An ordinary outcome, not an error: error is left unset and the caller counts the
			// type.
			return kOtherLinkType;
	}

	// A record cut short by the snap length still ends where the frame's
	// FCS would begin, if that is inside what was captured.
	uint32 original = record.fOriginalLength < captured
		? captured
		: record.fOriginalLength;
	// Raising original to at least captured keeps this subtraction from wrapping when the header
	// lies within the captured bytes. Passing the test also means that end below cannot fall
	// before the header.
	if (original - header < fcs) {
		*error = Format("%" PRIu32 " bytes after the header, too few for the "
						"%" PRIu32 "-byte FCS announced",
			original - header, fcs);
		return kMalformed;
	}
	// With a 24-byte header, a 4-byte FCS and 1524 bytes on the air, the frame ends at 1520. A
	// capture of 1522 bytes loses the two FCS bytes it holds; one of 124 bytes ends at 124 and
	// loses nothing, giving 100 bytes of an original 1496.
	uint32 end = original - fcs < captured ? original - fcs : captured;

	frame->fData = data + header;
	frame->fLength = end - header;
	frame->fOriginalLength = original - fcs - header;
	return kFrame;
}


const char*
FrameExtractor::LinkTypeName(uint32 linkType)
{
	switch (linkType) {
		case 0:
			return "BSD loopback";
		case 1:
			return "Ethernet";
		case 101:
			return "raw IP";
		case PcapFormat::kLinkIeee80211:
			return "802.11";
		case 113:
			return "Linux cooked";
		case PcapFormat::kLinkPrism:
			return "802.11 with prism header";
		case PcapFormat::kLinkRadiotap:
			return "802.11 with radiotap header";
		case 163:
			return "802.11 with AVS header";
		case 192:
			return "PPI";
		case 228:
			return "raw IPv4";
		case 229:
			return "raw IPv6";
		case 276:
			return "Linux cooked v2";
		default:
			// No name is known; the caller must test for this before printing.
			return nullptr;
	}
}
