#ifndef RAYDRIFT_CAPTURE_FILE_INPUT_BUFFER_H
#define RAYDRIFT_CAPTURE_FILE_INPUT_BUFFER_H

#include <SupportDefs.h>

#include <string>

// Reads a file or a pipe through one fixed buffer, so memory stays flat
// whatever the input's size. Readers look at bytes with Peek and move on
// with Consume or Skip; nothing they peek survives the next Peek.
class InputBuffer {
public:
	static const size_t kDefaultCapacity = 1 << 20;

	// Does not take the descriptor; the caller closes it.
	InputBuffer(int descriptor, size_t capacity = kDefaultCapacity);
	~InputBuffer();

	bool InitCheck() const;
	size_t Capacity() const;

	// count bytes at the current offset, or NULL when the input ends first
	// (Available() then tells how many are left) or a read fails (Failed()).
	// count must not exceed the capacity.
	const uint8* Peek(size_t count);
	void Consume(size_t count);
	// Moves past count bytes, also past what the buffer holds; false when
	// the input ends or fails first.
	bool Skip(uint64 count);

	// Bytes buffered at the current offset after the last Peek.
	size_t Available() const;
	uint64 Offset() const;
	bool Failed() const;
	// The reason of the failed read.
	std::string ReadError() const;

private:
	InputBuffer(const InputBuffer&) = delete;
	InputBuffer& operator=(const InputBuffer&) = delete;

	bool Fill(size_t count);

	int fDescriptor;
	uint8* fBuffer;
	size_t fCapacity;
	size_t fStart;
	size_t fEnd;
	uint64 fOffset;
	bool fEndOfInput;
	int fError;
};

#endif
