/*
 * Gives FrameSink's virtual destructor its one definition outside the header.
 */
#include "capture/file/FrameSink.h"

FrameSink::~FrameSink()
{
}
