/*
 * Defines the handle interface's virtual destructor, through which the manager deletes handles.
 */
#include <DeviceHandle.h>

DeviceHandle::~DeviceHandle()
{
}
