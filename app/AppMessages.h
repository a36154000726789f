#ifndef RAYDRIFT_APP_MESSAGES_H
#define RAYDRIFT_APP_MESSAGES_H

#include "capture/CaptureMessages.h"

// The main window's commands. They carry no fields.
enum {
	FILE_OPEN = 'open',
	FILE_SAVE_AS = 'save',
	CAPTURE_START = 'star',
	CAPTURE_STOP = 'stop',
	PACKET_SELECTED = 'sele',
	// File > Import..., and the import panel's choice with "refs".
	FILE_IMPORT = 'impo',
	IMPORT_REFS = 'imrf',
	// Enter or a double click on a row: "index" (int32), the row's place.
	PACKET_INVOKED = 'insp',
	VIEW_FOLLOW = 'foll',
	VIEW_STATUS_BAR = 'stba',
	VIEW_FILTER = 'filt',
	// From the filter field: Enter, Escape.
	FILTER_APPLY = 'fapp',
	FILTER_CLEAR = 'fclr',
	// The status bar's refresh, a few times a second while it is shown.
	STATUS_PULSE = 'puls',
};

// Menu shortcuts, used with the command key alone.
const char CMD_FILE_OPEN = 'O';
const char CMD_FILE_QUIT = 'Q';
const char CMD_CAPTURE_STOP = 'S';
const char CMD_VIEW_FILTER = 'F';

#endif
