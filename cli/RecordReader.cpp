#include "cli/RecordReader.h"

#include <cstdarg>
#include <cstdio>

RecordReader::RecordReader() :
	fTrailingBytes(0)
{
}


RecordReader::~RecordReader()
{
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
	char text[512];
	va_list arguments;
	va_start(arguments, format);
	vsnprintf(text, sizeof(text), format, arguments);
	va_end(arguments);
	fError = text;
	return kError;
}
