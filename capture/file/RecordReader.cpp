#include "capture/file/RecordReader.h"

#include "capture/file/InputBuffer.h"
#include "capture/file/PcapFormat.h"
#include "capture/file/PcapReader.h"
#include "capture/file/PcapngReader.h"

#include <cstdio>
#include <new>

RecordReader::RecordReader() :
	fTrailingBytes(0)
{
}


RecordReader::~RecordReader()
{
}


RecordReader*
RecordReader::ForInput(InputBuffer* input, std::string* error)
{
	const uint8* magic = input->Peek(4);
	if (magic == nullptr) {
		if (input->Failed())
			*error = "cannot read: " + input->ReadError();
		else if (input->Available() == 0)
			*error = "empty file";
		else
			*error = "too short for a capture file";
		return nullptr;
	}

	RecordReader* reader = nullptr;
	if (PcapngReader::Recognizes(magic))
		reader = new (std::nothrow) PcapngReader(input);
	else if (PcapFormat::Recognizes(magic)) {
		reader = new (std::nothrow) PcapReader(input,
			static_cast<uint32>(
				input->Capacity() - PcapFormat::kRecordHeaderSize),
			true);
	} else {
		char text[128];
		snprintf(text, sizeof(text),
			"not a pcap or pcapng file (it begins "
			"with %02x %02x %02x %02x)",
			magic[0], magic[1], magic[2], magic[3]);
		*error = text;
		return nullptr;
	}
	if (reader == nullptr)
		*error = "not enough memory";
	return reader;
}


const std::string&
RecordReader::Error() const
{
	return fError;
}


uint32
RecordReader::TrailingBytes() const
{
	return fTrailingBytes;
}


RecordReader::Result
RecordReader::Fail(const char* format, ...)
{
	va_list arguments;
	va_start(arguments, format);
	Result result = Report(kError, format, arguments);
	va_end(arguments);
	return result;
}


RecordReader::Result
RecordReader::CutOff(const char* format, ...)
{
	va_list arguments;
	va_start(arguments, format);
	Result result = Report(kCutOff, format, arguments);
	va_end(arguments);
	return result;
}


RecordReader::Result
RecordReader::Report(Result result, const char* format, va_list arguments)
{
	char text[512];
	vsnprintf(text, sizeof(text), format, arguments);
	fError = text;
	return result;
}
