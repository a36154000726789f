#include "app/PacketListView.h"

#include <InterfaceDefs.h>


PacketListView::PacketListView(BRect frame) :
	BColumnListView(frame, "clv", B_FOLLOW_ALL_SIDES, B_WILL_DRAW | B_NAVIGABLE,
		B_NO_BORDER, true),
	fNewest(NULL),
	fFollowing(false),
	fPaused(false)
{
}


void
PacketListView::SetFollowing(bool following)
{
	fFollowing = following;
	fPaused = false;
	Follow();
}


void
PacketListView::SetNewest(BRow* row)
{
	fNewest = row;
	Follow();
}


void
PacketListView::Restart()
{
	fNewest = NULL;
	fPaused = false;
}


void
PacketListView::Follow()
{
	if (fFollowing && !fPaused && fNewest != NULL)
		ScrollTo(fNewest);
}


// A status bar or filter field taking room must not push the newest frame
// out of view.
void
PacketListView::FrameResized(float newWidth, float newHeight)
{
	BColumnListView::FrameResized(newWidth, newHeight);
	Follow();
}


// Whichever way the user scrolled, what counts is where the newest frame
// is now: out of view holds the list, back in view follows again. A list
// sorted with new rows first thus pauses on scrolling down.
void
PacketListView::UserScrolled()
{
	if (fNewest != NULL)
		fPaused = !IsInView(fNewest);
}


void
PacketListView::UserSelected(BRow*, int32 key)
{
	fPaused = key != B_END;
	Follow();
}
