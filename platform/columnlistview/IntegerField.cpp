/*
 * Keeps one int32 per field, stored and returned unchanged.
 */
#include "IntegerField.h"

BIntegerField::BIntegerField(int32 number) :
	fValue(number)
{
}


BIntegerField::~BIntegerField()
{
}


void
BIntegerField::SetValue(int32 number)
{
	fValue = number;
}


int32
BIntegerField::Value() const
{
	return fValue;
}
