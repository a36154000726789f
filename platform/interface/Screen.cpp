/*
 * Knows one display: a BScreen made with another id is invalid and returns a default BRect.
 */
#include <Screen.h>

#include <Display.h>

const screen_id B_MAIN_SCREEN_ID = {0};


BScreen::BScreen(screen_id id) :
	fValid(id.id == B_MAIN_SCREEN_ID.id)
{
}


BScreen::BScreen(BWindow*) :
	fValid(true)
{
}


BScreen::~BScreen()
{
}


bool
BScreen::IsValid()
{
	return fValid;
}


BRect
BScreen::Frame()
{
	if (!fValid)
		return BRect();
	return Display::Get()->ScreenFrame();
}
