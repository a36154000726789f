#ifndef _WIRELESS_DRIVERS_H
#define _WIRELESS_DRIVERS_H

// The wireless drivers published under /dev/net, and the one control
// request the system makes of their devices: its argument is the address of
// an int32 the driver sets to 1 when capturing may begin.
#define B_MONITOR_BRIDGE_DRIVER_NAME "wm3b2200bg"
#define B_SIMULATED_RADIO_DRIVER_NAME "rt25xx"

enum {
	B_CAPTURE_READY_REQUEST = 10006
};

#endif
