#ifndef _WIRELESS_DRIVERS_H
#define _WIRELESS_DRIVERS_H

// The wireless drivers published under /dev/net, and the control requests
// the system makes of their devices.
//
// B_CAPTURE_READY_REQUEST: the argument is the address of an int32 the
// driver sets to 1 when capturing may begin.
// B_DROPPED_FRAMES_REQUEST: the argument is the address of a uint64 the
// driver sets to the frames it lost below the reader (a full kernel buffer,
// for instance) since the device was opened.
#define B_MONITOR_BRIDGE_DRIVER_NAME "wm3b2200bg"
#define B_SIMULATED_RADIO_DRIVER_NAME "rt25xx"

enum {
	B_CAPTURE_READY_REQUEST = 10006,
	B_DROPPED_FRAMES_REQUEST = 10008
};

#endif
