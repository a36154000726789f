/*
 * Keeps the last error text for the readers built on this class and turns a printf-style message
 * into a kError or kCutOff result, so a reader can store the reason and return the outcome in one
 * statement.
 */
#include "cli/RecordReader.h"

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
	// A longer message is cut to 511 characters and still terminated.
	vsnprintf(text, sizeof(text), format, arguments);
	fError = text;
	return result;
}
