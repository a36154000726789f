/*
 * Defines the driver interface's virtual destructor, which runs after the derived one.
 */
#include <DeviceDriver.h>

DeviceDriver::~DeviceDriver()
{
}
