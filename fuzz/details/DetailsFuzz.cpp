// Any bytes of any length through the details decoder, with a sink that
// aborts on anything a caller could trip over: a field outside the frame or
// outside its parent's bytes, a value pointing outside the frame, an
// address that is not six bytes, a close without its open or a tree left
// open.

#include "handler/FrameDetails.h"

#include <cstdlib>
#include <cstring>

namespace {

const uint32 kDeepest = 64;

struct Check {
	const uint8* data;
	size_t size;
	uint32 depth;
	uint32 fields;
	// The bytes of each open field, so that a child can be checked against
	// its parent.
	uint32 begin[kDeepest];
	uint32 end[kDeepest];
};


void
Open(void* cookie, const FrameField* field)
{
	Check* check = static_cast<Check*>(cookie);
	if (field->fName == nullptr || field->fLabel == nullptr
		|| field->fName[0] == '\0' || strlen(field->fLabel) > 511)
		abort();
	if (field->fOffset > check->size
		|| field->fLength > check->size - field->fOffset)
		abort();
	switch (field->fKind) {
		case kFrameValueNone:
		case kFrameValueNumber:
			break;
		case kFrameValueFlag:
			if (field->fNumber > 1)
				abort();
			break;
		case kFrameValueAddress:
			if (field->fByteCount != 6)
				abort();
			[[fallthrough]];
		case kFrameValueText:
		case kFrameValueBytes:
			if (field->fByteCount > 0
				&& (field->fBytes < check->data
					|| field->fBytes + field->fByteCount
						> check->data + check->size))
				abort();
			break;
		default:
			abort();
	}
	uint32 end = field->fOffset + field->fLength;
	if (check->depth > 0
		&& (field->fOffset < check->begin[check->depth - 1]
			|| end > check->end[check->depth - 1]))
		abort();
	if (check->depth == kDeepest)
		abort();
	check->begin[check->depth] = field->fOffset;
	check->end[check->depth] = end;
	check->depth++;
	check->fields++;
}


void
Close(void* cookie)
{
	Check* check = static_cast<Check*>(cookie);
	if (check->depth == 0)
		abort();
	check->depth--;
}

}


extern "C" int
LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
	if (size > UINT32_MAX)
		return 0;
	Check check = {data, size, 0, 0, {}, {}};
	FrameFieldSink sink = {sizeof(FrameFieldSink), &check, &Open, &Close};
	decode_frame_details(data, static_cast<uint32>(size), &sink);
	// Every frame shows at least its 802.11 group, and every field is
	// closed.
	if (check.depth != 0 || check.fields == 0)
		abort();
	return 0;
}
