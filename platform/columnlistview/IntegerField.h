/*
 * Declares a field that carries one int32, which can be replaced later.
 */
#ifndef _INTEGER_FIELD_H
#define _INTEGER_FIELD_H

#include <Field.h>

class BIntegerField : public BField {
public:
	BIntegerField(int32 number);
	~BIntegerField() override;

	void SetValue(int32 number);
	int32 Value() const;

private:
	int32 fValue;
};

#endif
