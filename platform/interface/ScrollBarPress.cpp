/*
 * Holds the state of one press: the part hit, the last pointer position and a repeating timer for
 * arrows and track. The owner calls Begin, then Moved as the pointer moves, acts on ThumbValue or
 * Repeats, and calls End on release. Begin ends the press before it, so one timer at most is
 * running.
 */
#include "ScrollBarPress.h"

#include <Message.h>
#include <MessageTimer.h>
#include <Messenger.h>
#include <View.h>


ScrollBarPress::ScrollBarPress(uint32 repeatWhat) :
	fWhat(repeatWhat),
	fPart(ListScrollBar::kNoPart),
	fThumbOffset(0),
	fTimer(0),
	fSerial(0)
{
}


ScrollBarPress::~ScrollBarPress()
{
	StopTimer();
}


ListScrollBar::Part
ScrollBarPress::Begin(const ListScrollBar& bar, BPoint where, double value,
	BView* target)
{
	ListScrollBar::Part part = bar.PartAt(where, value);
	if (part == ListScrollBar::kNoPart)
		return part;
	End();
	fPart = part;
	fPointer = where;
	if (part == ListScrollBar::kThumb) {
		BRect thumb = bar.ThumbRect(value);
		// Grabbed at 57, a thumb starting at 50 gives 7; ThumbValue subtracts it, so the thumb
		// does not jump to the pointer.
		fThumbOffset = bar.Along(where) - bar.Along(thumb.LeftTop());
		return part;
	}
	BMessage repeat(fWhat);
	// A repeat left in the queue by an earlier press has an older serial, and Repeats refuses it.
	repeat.AddInt32("serial", ++fSerial);
	int32 timer = MessageTimer::Start(BMessenger(target), repeat, kRepeatDelay,
		kRepeatInterval);
	fTimer = timer > 0 ? timer : 0;
	return part;
}


void
ScrollBarPress::Moved(BPoint where)
{
	fPointer = where;
}


double
ScrollBarPress::ThumbValue(const ListScrollBar& bar, BPoint where) const
{
	return bar.ValueForThumbAt(bar.Along(where) - fThumbOffset);
}


bool
ScrollBarPress::Repeats(int32 serial, const ListScrollBar& bar,
	double value) const
{
	if (serial != fSerial || fTimer == 0 || fPart == ListScrollBar::kNoPart
		|| fPart == ListScrollBar::kThumb)
		return false;
	// Off the arrow it waits; the track stops once the thumb is under the
	// pointer, where the part there is the thumb.
	return bar.PartAt(fPointer, value) == fPart;
}


void
ScrollBarPress::End()
{
	fPart = ListScrollBar::kNoPart;
	StopTimer();
}


void
ScrollBarPress::StopTimer()
{
	if (fTimer != 0)
		MessageTimer::Cancel(fTimer);
	fTimer = 0;
}
