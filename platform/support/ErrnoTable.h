#ifndef _ERRNO_TABLE_H
#define _ERRNO_TABLE_H

#include <SupportDefs.h>

// The C library's errno values and the platform's status codes, both ways,
// from one table. An errno without a code of its own becomes B_ERROR; a code
// without an errno of its own becomes EIO. A negated errno value (-EPIPE),
// as a driver may return one, stands for that errno; B_ERROR, which is -1,
// is a code of its own and never EPERM.
namespace ErrnoTable {

status_t StatusForErrno(int error);
int ErrnoForStatus(status_t status);

}

#endif
