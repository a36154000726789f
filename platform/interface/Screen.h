#ifndef _SCREEN_H
#define _SCREEN_H

#include <Rect.h>

class BWindow;

struct screen_id {
	int32 id;
};

extern const screen_id B_MAIN_SCREEN_ID;

// The display's bounds: the real screen's, or the headless display's
// settable size (1024 by 768 unless a test sets another).
class BScreen {
public:
	BScreen(screen_id id = B_MAIN_SCREEN_ID);
	BScreen(BWindow* window);
	~BScreen();

	bool IsValid();
	BRect Frame();

private:
	bool fValid;
};

#endif
