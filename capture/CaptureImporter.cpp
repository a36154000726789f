/*
 * Runs a capture file through a Converter whose sink turns each frame into a packet appended to
 * the target Capture. A frame that cannot be stored makes the sink's Write return false, with the
 * reason kept in the sink. Import copies the counts and the error text out before the converter
 * goes out of scope, so the accessors describe the latest Import.
 */
#include "capture/CaptureImporter.h"

#include "capture/Capture.h"
#include "capture/Packet.h"
#include "capture/file/FrameSink.h"
#include "capture/file/InputBuffer.h"
#include "capture/file/InputFile.h"

#include <cerrno>
#include <cstring>
#include <new>
#include <unistd.h>

namespace {

// Each frame becomes a packet of the capture, stamped as the file says.
class PacketSink : public FrameSink {
public:
	explicit PacketSink(Capture* capture) :
		fCapture(capture)
	{
	}

	virtual bool Write(int64 timestamp, const uint8* data, uint32 length,
		uint32 /*originalLength*/)
	{
		BPacket* packet = new (std::nothrow) BPacket(data, length, timestamp);
		// A packet whose copy could not be had is not the frame.
		if (packet == NULL || packet->fLength != length) {
			delete packet;
			fError = strerror(ENOMEM);
			return false;
		}
		// AddPacket returns nothing and deletes a packet its list cannot take, so an unchanged
		// count is the only sign of failure. The packet must not be touched after the call.
		int32 before = fCapture->fPackets->CountItems();
		fCapture->AddPacket(packet);
		if (fCapture->fPackets->CountItems() == before) {
			fError = strerror(ENOMEM);
			return false;
		}
		return true;
	}

	virtual const std::string& Error() const
	{
		return fError;
	}

private:
	Capture* fCapture;
	std::string fError;
};

}


CaptureImporter::CaptureImporter(Capture* capture) :
	fCapture(capture),
	fCounts(),
	fEndsEarly(false)
{
}


CaptureImporter::Result
CaptureImporter::Import(const char* path, CaptureProgress* progress)
{
	fCounts = Converter::Counts();
	fEndsEarly = false;
	fError.clear();

	int descriptor;
	int64 size;
	if (!InputFile::Open(path, &descriptor, &size, &fError))
		return kFailed;

	Result result = kFailed;
	InputBuffer input(descriptor);
	if (!input.InitCheck())
		fError = strerror(ENOMEM);
	else {
		PacketSink sink(fCapture);
		Converter converter(&input, &sink);
		converter.SetProgress(progress, size);
		bool converted = converter.Run();
		// Copied whatever Run returned, so a failed or cancelled import still has its counts.
		fCounts = converter.GetCounts();
		fError = converter.Error();
		if (converted) {
			// Leftover bytes count as an early end too, yet the import succeeds.
			fEndsEarly = converter.EndsEarly() || converter.TrailingBytes() > 0;
			result = kImported;
		} else if (converter.Interrupted())
			result = kCancelled;
	}
	close(descriptor);
	return result;
}


const Converter::Counts&
CaptureImporter::GetCounts() const
{
	return fCounts;
}


bool
CaptureImporter::EndsEarly() const
{
	return fEndsEarly;
}


const std::string&
CaptureImporter::Error() const
{
	return fError;
}
