#ifndef RAYDRIFT_ADDON_FIELD_TEXTS_H
#define RAYDRIFT_ADDON_FIELD_TEXTS_H

#include <SupportDefs.h>

// The readable names of the details decoder's values, by table. Each returns
// a constant text, "Reserved" or "Unknown" where the table has no entry.

// The current names of the frame kinds ("QoS Data", "Block Ack"); type 3
// is the extension type.
const char* frame_kind_name(uint32 type, uint32 subtype);
const char* element_name(uint32 id);
const char* reason_code_text(uint32 code);
const char* status_code_text(uint32 code);
const char* auth_algorithm_text(uint32 algorithm);
const char* action_category_text(uint32 category);
// Suites with the 00-0F-AC OUI.
const char* cipher_suite_text(uint32 type);
const char* akm_suite_text(uint32 type);
// The OUI's owner for the few that vendor elements commonly carry.
const char* vendor_name(uint32 oui);

#endif
