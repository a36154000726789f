#ifndef _COLUMN_LIST_VIEW_H
#define _COLUMN_LIST_VIEW_H

#include <Field.h>
#include <Row.h>

#endif
