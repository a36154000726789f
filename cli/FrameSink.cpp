/*
 * Holds the out-of-line destructor of FrameSink, the base class of PcapWriter.
 */
#include "cli/FrameSink.h"

FrameSink::~FrameSink()
{
}
