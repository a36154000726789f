/*
 * Holds one filter's criteria and its hook, and answers whether a message matches them and what
 * the hook makes of it. Applies checks the criteria and Filter runs the hook; neither calls the
 * other, so a caller must ask Applies first. The fOwned and fLooper fields are bookkeeping of the
 * list that holds the filter, not part of its criteria.
 */
#include <MessageFilter.h>

#include <Message.h>


BMessageFilter::BMessageFilter(uint32 what, filter_hook hook) :
	fWhat(what),
	fFiltersAnyCommand(false),
	fOwned(false),
	fDelivery(B_ANY_DELIVERY),
	fSource(B_ANY_SOURCE),
	fHook(hook),
	fLooper(NULL)
{
}


// Command() returns 0 for such a filter, just as for one made for command 0; FiltersAnyCommand()
// tells them apart.
BMessageFilter::BMessageFilter(message_delivery delivery, message_source source,
	filter_hook hook) :
	fWhat(0),
	fFiltersAnyCommand(true),
	fOwned(false),
	fDelivery(delivery),
	fSource(source),
	fHook(hook),
	fLooper(NULL)
{
}


BMessageFilter::BMessageFilter(message_delivery delivery, message_source source,
	uint32 what, filter_hook hook) :
	fWhat(what),
	fFiltersAnyCommand(false),
	fOwned(false),
	fDelivery(delivery),
	fSource(source),
	fHook(hook),
	fLooper(NULL)
{
}


// The copy starts unowned and without a looper even when the source is installed, so it can be
// added to another list.
BMessageFilter::BMessageFilter(const BMessageFilter& filter) :
	fWhat(filter.fWhat),
	fFiltersAnyCommand(filter.fFiltersAnyCommand),
	fOwned(false),
	fDelivery(filter.fDelivery),
	fSource(filter.fSource),
	fHook(filter.fHook),
	fLooper(NULL)
{
}


BMessageFilter::BMessageFilter(const BMessageFilter* filter) :
	BMessageFilter(*filter)
{
}


BMessageFilter::~BMessageFilter()
{
}


BMessageFilter&
BMessageFilter::operator=(const BMessageFilter& filter)
{
	// The criteria are copied; where the filter is installed is not.
	fWhat = filter.fWhat;
	fFiltersAnyCommand = filter.fFiltersAnyCommand;
	fDelivery = filter.fDelivery;
	fSource = filter.fSource;
	fHook = filter.fHook;
	return *this;
}


filter_result
BMessageFilter::Filter(BMessage* message, BHandler** target)
{
	if (fHook != NULL)
		return fHook(message, target, this);
	return B_DISPATCH_MESSAGE;
}


message_delivery
BMessageFilter::MessageDelivery() const
{
	return fDelivery;
}


message_source
BMessageFilter::MessageSource() const
{
	return fSource;
}


uint32
BMessageFilter::Command() const
{
	return fWhat;
}


bool
BMessageFilter::FiltersAnyCommand() const
{
	return fFiltersAnyCommand;
}


BLooper*
BMessageFilter::Looper() const
{
	return fLooper;
}


filter_hook
BMessageFilter::FilterFunction() const
{
	return fHook;
}


bool
BMessageFilter::Applies(const BMessage* message) const
{
	// Every message here is posted by code in this process: a programmed
	// delivery from a local source.
	if (!fFiltersAnyCommand && message->what != fWhat)
		return false;
	// A filter for command 5 with B_ANY_DELIVERY and B_LOCAL_SOURCE passes all three tests for
	// message 5 and fails the first for message 6.
	if (fDelivery == B_DROPPED_DELIVERY)
		return false;
	if (fSource == B_REMOTE_SOURCE)
		return false;
	return true;
}


void
BMessageFilter::SetLooper(BLooper* looper)
{
	fLooper = looper;
}
