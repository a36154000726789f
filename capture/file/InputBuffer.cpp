/*
 * Serves bytes from a descriptor through a window, fStart to fEnd, in one allocated buffer. Peek
 * calls Fill when the window is too small, Consume narrows it from the front, and Skip goes beyond
 * it by seeking or by reading and dropping. fOffset follows what was consumed, not what was read.
 * End of input and a read error are both remembered, and Fill reads no more after either.
 */
#include "capture/file/InputBuffer.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <unistd.h>

InputBuffer::InputBuffer(int descriptor, size_t capacity) :
	fDescriptor(descriptor),
	fBuffer(static_cast<uint8*>(malloc(capacity))),
	fCapacity(fBuffer != nullptr ? capacity : 0),
	fStart(0),
	fEnd(0),
	fOffset(0),
	fEndOfInput(false),
	fError(0)
{
}


InputBuffer::~InputBuffer()
{
	free(fBuffer);
}


bool
InputBuffer::InitCheck() const
{
	return fBuffer != nullptr;
}


size_t
InputBuffer::Capacity() const
{
	return fCapacity;
}


const uint8*
InputBuffer::Peek(size_t count)
{
	if (fEnd - fStart >= count)
		return fBuffer + fStart;
	if (count > fCapacity || !Fill(count))
		return nullptr;
	return fBuffer + fStart;
}


void
InputBuffer::Consume(size_t count)
{
	// Clamped so that fStart never passes fEnd, which would make the unsigned difference huge.
	if (count > fEnd - fStart)
		count = fEnd - fStart;
	fStart += count;
	fOffset += count;
}


bool
InputBuffer::Skip(uint64 count)
{
	size_t buffered = fEnd - fStart;
	if (count <= buffered) {
		Consume(static_cast<size_t>(count));
		return true;
	}
	Consume(buffered);
	count -= buffered;
	// The buffer must be empty here: the descriptor stands just after the buffered bytes, and
	// seeking makes any leftovers stale.
	fStart = fEnd = 0;

	// Seek where the input allows it; a pipe is read through.
	off_t here = lseek(fDescriptor, 0, SEEK_CUR);
	if (here >= 0) {
		// Seeking past the end of a file succeeds, so the size is looked up first; otherwise a
		// record cut short would seem complete.
		off_t size = lseek(fDescriptor, 0, SEEK_END);
		if (size >= here && static_cast<uint64>(size - here) >= count
			&& lseek(fDescriptor, here + static_cast<off_t>(count), SEEK_SET)
				>= 0) {
			fOffset += count;
			return true;
		}
		if (size >= 0)
			lseek(fDescriptor, size, SEEK_SET);
		// Offset then tells how far the input went, from which a reader works out how many bytes
		// were present.
		if (size >= here)
			fOffset += size - here;
		fEndOfInput = true;
		return false;
	}

	while (count > 0) {
		// With a 1 MiB buffer, 2.5 MiB go in steps of 1, 1 and 0.5 MiB. Fill may read beyond
		// wanted; the surplus stays buffered for the next step or Peek.
		size_t wanted = count < fCapacity ? static_cast<size_t>(count)
										  : fCapacity;
		if (!Fill(wanted)) {
			Consume(fEnd - fStart);
			return false;
		}
		Consume(wanted);
		count -= wanted;
	}
	return true;
}


size_t
InputBuffer::Available() const
{
	return fEnd - fStart;
}


uint64
InputBuffer::Offset() const
{
	return fOffset;
}


bool
InputBuffer::Failed() const
{
	return fError != 0;
}


std::string
InputBuffer::ReadError() const
{
	return strerror(fError);
}


bool
InputBuffer::Fill(size_t count)
{
	if (fEndOfInput || fError != 0)
		return false;

	// Keep what is left at the front, then read as much as fits: large
	// reads are what keeps a streaming pass cheap.
	if (fStart > 0) {
		memmove(fBuffer, fBuffer + fStart, fEnd - fStart);
		fEnd -= fStart;
		fStart = 0;
	}
	// A pipe may return less than asked for, hence the loop. Bytes that arrive before the end or
	// an error stay in the window, where Available counts them.
	while (fEnd < count) {
		ssize_t result = read(fDescriptor, fBuffer + fEnd, fCapacity - fEnd);
		if (result < 0) {
			if (errno == EINTR)
				continue;
			fError = errno;
			return false;
		}
		if (result == 0) {
			fEndOfInput = true;
			return false;
		}
		fEnd += result;
	}
	return true;
}
