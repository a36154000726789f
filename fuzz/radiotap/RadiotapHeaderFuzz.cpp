#include <RadiotapHeader.h>

#include <cstdlib>

// Whatever the capture, a header that parses lies inside it and leaves room
// for the FCS it announces.
extern "C" int
LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
	RadiotapHeader header;
	if (!header.Parse(data, size))
		return 0;
	size_t trailer = header.HasFCS() ? 4 : 0;
	if (header.Length() < 8 || header.Length() + trailer > size)
		abort();
	if (header.FrameLength(size) != size - header.Length() - trailer)
		abort();
	return 0;
}
