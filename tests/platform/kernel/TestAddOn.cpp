#include <SupportDefs.h>

// A minimal add-on: one function, one variable whose value shows whether a
// load found a fresh image.

extern "C" {

__attribute__((visibility("default"))) int32 test_add_on_uses = 0;


__attribute__((visibility("default"))) int32
test_add_on_answer()
{
	return 42 + test_add_on_uses++;
}
}
