#include "capture/CaptureFilePolicy.h"
#include "capture/file/Converter.h"
#include "capture/file/FrameSink.h"
#include "capture/file/InputBuffer.h"

#include <cstdlib>
#include <sys/mman.h>
#include <unistd.h>

namespace {

// A small buffer, so records larger than it and refills across records
// are reached by small inputs.
const size_t kBufferSize = 4096;


// Reads every byte it is handed, so a frame outside its record is caught.
class CheckingSink : public FrameSink {
public:
	virtual bool Write(int64 timestamp, const uint8* data, uint32 length,
		uint32 originalLength)
	{
		if (timestamp < 0 || length > CaptureFilePolicy::kLargestRecord
			|| originalLength < length)
			abort();
		uint32 sum = 0;
		for (uint32 i = 0; i < length; i++)
			sum += data[i];
		fSum += sum;
		return true;
	}

	virtual const std::string& Error() const
	{
		return fError;
	}

	uint32 fSum = 0;
	std::string fError;
};

}


// Whatever the bytes, reading them as a capture ends with its frames or
// with an error that says what is wrong; no read strays outside the input.
extern "C" int
LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
	static int descriptor = memfd_create("convert-fuzz", MFD_CLOEXEC);
	if (descriptor < 0 || ftruncate(descriptor, 0) != 0
		|| pwrite(descriptor, data, size, 0) != static_cast<ssize_t>(size)
		|| lseek(descriptor, 0, SEEK_SET) != 0)
		abort();

	InputBuffer input(descriptor, kBufferSize);
	CheckingSink sink;
	Converter converter(&input, &sink);
	if (!converter.Run() && converter.Error().empty())
		abort();
	return 0;
}
