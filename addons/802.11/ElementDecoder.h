#ifndef RAYDRIFT_ADDON_ELEMENT_DECODER_H
#define RAYDRIFT_ADDON_ELEMENT_DECODER_H

#include <SupportDefs.h>

class FieldWriter;

// The information elements from offset to the frame's end, as one
// "wlan.tagged.all" group with a "wlan.tag" per element. An element that
// runs past the frame, or is shorter than its kind needs, shows what is
// there and says so; decoding goes on after an element whose length was
// merely too short, and stops at one that runs past the end.
void decode_elements(FieldWriter& writer, uint32 offset);

#endif
