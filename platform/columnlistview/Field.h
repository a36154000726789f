#ifndef _FIELD_H
#define _FIELD_H

#include <SupportDefs.h>

// The value a row shows in one column. Fields of every kind, also those
// made by an add-on, come from the platform's row allocator, so a row may be
// deleted by code other than the code that filled it.
class BField {
public:
	BField();
	virtual ~BField();

	static void* operator new(size_t size) noexcept;
	static void operator delete(void* field, size_t size);

private:
	BField(const BField&) = delete;
	BField& operator=(const BField&) = delete;
};

#endif
