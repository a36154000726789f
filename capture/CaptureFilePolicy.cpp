/*
 * Tests a parsed file header; one field that does not match refuses the file.
 */
#include "capture/CaptureFilePolicy.h"

bool
CaptureFilePolicy::Opens(const PcapFormat::FileHeader& header)
{
	return !header.fBigEndian && !header.fNanosecond
		&& header.fNetwork == PcapFormat::kLinkIeee80211;
}
