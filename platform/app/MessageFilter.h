#ifndef _MESSAGE_FILTER_H
#define _MESSAGE_FILTER_H

#include <SupportDefs.h>

class BHandler;
class BLooper;
class BMessage;
class BMessageFilter;

enum filter_result {
	B_SKIP_MESSAGE,
	B_DISPATCH_MESSAGE
};

enum message_delivery {
	B_ANY_DELIVERY,
	B_DROPPED_DELIVERY,
	B_PROGRAMMED_DELIVERY
};

enum message_source {
	B_ANY_SOURCE,
	B_REMOTE_SOURCE,
	B_LOCAL_SOURCE
};

typedef filter_result (
	*filter_hook)(BMessage* message, BHandler** target, BMessageFilter* filter);

// Looks at a message before it is dispatched; it may skip the message or
// change its target. A filter applies only to messages matching its command
// (unless it takes any), delivery and source. Every message on this platform
// is a programmed delivery from a local source. The handler or looper a
// filter is added to owns it.
class BMessageFilter {
public:
	BMessageFilter(uint32 what, filter_hook hook = NULL);
	BMessageFilter(message_delivery delivery, message_source source,
		filter_hook hook = NULL);
	BMessageFilter(message_delivery delivery, message_source source,
		uint32 what, filter_hook hook = NULL);
	BMessageFilter(const BMessageFilter& filter);
	BMessageFilter(const BMessageFilter* filter);
	virtual ~BMessageFilter();

	BMessageFilter& operator=(const BMessageFilter& filter);

	// The default runs the hook, or dispatches when there is none.
	virtual filter_result Filter(BMessage* message, BHandler** target);

	message_delivery MessageDelivery() const;
	message_source MessageSource() const;
	uint32 Command() const;
	bool FiltersAnyCommand() const;
	BLooper* Looper() const;
	filter_hook FilterFunction() const;

private:
	friend class BLooper;
	friend class MessageFilterList;

	bool Applies(const BMessage* message) const;
	void SetLooper(BLooper* looper);

	uint32 fWhat;
	bool fFiltersAnyCommand;
	bool fOwned;
	message_delivery fDelivery;
	message_source fSource;
	filter_hook fHook;
	BLooper* fLooper;
};

#endif
