#ifndef _ROW_H
#define _ROW_H

#include <SupportDefs.h>

class BField;

// One line of a column list view: a height and one field per logical
// column index. The first kInlineFields slots live in the row itself; higher
// indexes spill into one extra block. A row owns its fields.
class BRow {
public:
	static const int32 kInlineFields = 6;

	BRow(float height = 16.0f);
	virtual ~BRow();

	float Height() const;

	// Takes ownership of field and deletes a different field it replaces;
	// a NULL field empties the slot. Lower indexes may stay empty. When the
	// slot cannot be had (a negative index, no memory) the field is deleted
	// and B_BAD_INDEX or B_NO_MEMORY returned.
	status_t SetField(BField* field, int32 logicalFieldIndex);
	// NULL where nothing is set, also past the end.
	BField* GetField(int32 logicalFieldIndex) const;
	// One past the highest index ever set.
	int32 CountFields() const;

	static void* operator new(size_t size) noexcept;
	static void operator delete(void* row, size_t size);

private:
	BRow(const BRow&) = delete;
	BRow& operator=(const BRow&) = delete;

	BField** Slot(int32 logicalFieldIndex) const;
	bool Grow(int32 count);

	BField* fFields[kInlineFields];
	BField** fMoreFields;
	int32 fCount;
	float fHeight;
};

#endif
