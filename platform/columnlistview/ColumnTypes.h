#ifndef _COLUMN_TYPES_H
#define _COLUMN_TYPES_H

#include <Field.h>
#include <IntegerField.h>
#include <StringField.h>

#endif
