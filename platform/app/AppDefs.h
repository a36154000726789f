/*
 * Gives each platform message a four-character code for its what field; BApplication and others
 * switch on these values, so no two used in one switch may be equal.
 */
#ifndef _APP_DEFS_H
#define _APP_DEFS_H

#include <SupportDefs.h>

// Message codes the platform itself sends or understands.
enum {
	B_ABOUT_REQUESTED = '_ABR',
	B_CANCEL = '_CNC',
	B_KEY_DOWN = '_KYD',
	B_KEY_UP = '_KYU',
	B_MESSAGE_NOT_UNDERSTOOD = '_MNU',
	B_MOUSE_DOWN = '_MDN',
	B_MOUSE_MOVED = '_MMV',
	B_MOUSE_UP = '_MUP',
	B_MOUSE_WHEEL_CHANGED = '_MWC',
	B_QUIT_REQUESTED = '_QRQ',
	B_READY_TO_RUN = '_RTR',
	B_REFS_RECEIVED = '_RRC',
	B_RESET_STATUS_BAR = 'RESB',
	B_SAVE_REQUESTED = 'SAVE',
	B_SIMPLE_DATA = 'DATA',
	B_UPDATE_STATUS_BAR = 'SBUP',
	B_WINDOW_ACTIVATED = '_ACT',
};

#endif
