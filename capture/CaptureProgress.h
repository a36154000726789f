#ifndef RAYDRIFT_CAPTURE_PROGRESS_H
#define RAYDRIFT_CAPTURE_PROGRESS_H

#include <SupportDefs.h>

// Told how far a long piece of work has got, on the thread doing it, every
// few thousand records; its answer says whether to go on. done never
// exceeds total; total may be 0 when nothing is known ahead.
class CaptureProgress {
public:
	virtual ~CaptureProgress()
	{
	}

	virtual bool Progressed(int64 done, int64 total) = 0;
};

#endif
