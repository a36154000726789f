#ifndef RAYDRIFT_CLI_OUTPUT_BUFFER_H
#define RAYDRIFT_CLI_OUTPUT_BUFFER_H

#include <SupportDefs.h>

#include <cstring>

// Text output through one fixed buffer with large writes. A reader that
// went away (a closed pipe) is not an error: output stops quietly and
// Closed() tells the caller to end.
class OutputBuffer {
public:
	static const size_t kCapacity = 1 << 16;

	// Does not take the descriptor.
	explicit OutputBuffer(int descriptor);
	~OutputBuffer();

	// Room for count bytes (at most kCapacity); the caller fills them and
	// then calls Advance with what it used.
	char* Reserve(size_t count)
	{
		// Once output stopped the buffer stays empty and takes the text
		// that goes nowhere.
		if (kCapacity - fUsed < count)
			Flush();
		return fBuffer + fUsed;
	}

	void Advance(size_t count)
	{
		if (!fStopped)
			fUsed += count;
	}

	void Append(const char* text, size_t length)
	{
		char* room = Reserve(length);
		memcpy(room, text, length);
		Advance(length);
	}

	bool Flush();

	// A pipe or a socket: a reader at its other end waits for each line
	// rather than for a full buffer.
	static bool IsPipe(int descriptor);

	// The reader closed its end.
	bool Closed() const;
	// Output failed for another reason; errno value in Error().
	bool Failed() const;
	int Error() const;

private:
	OutputBuffer(const OutputBuffer&) = delete;
	OutputBuffer& operator=(const OutputBuffer&) = delete;

	int fDescriptor;
	size_t fUsed;
	bool fStopped;
	bool fClosed;
	int fError;
	char fBuffer[kCapacity];
};

#endif
