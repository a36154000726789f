#ifndef RAYDRIFT_PACKET_LIST_VIEW_H
#define RAYDRIFT_PACKET_LIST_VIEW_H

#include <ColumnListView.h>

// The packet list. While following, it keeps the newest frame's row in
// view wherever the sort puts it; the user scrolling it out of view or
// selecting a row holds the list still (paused), and End or scrolling the
// newest row back into view follows again.
class PacketListView : public BColumnListView {
public:
	explicit PacketListView(BRect frame);

	// "Follow newest frame": switching it on also ends a pause.
	void SetFollowing(bool following);
	bool IsFollowing() const
	{
		return fFollowing;
	}
	// Following, but held by the user.
	bool IsPaused() const
	{
		return fFollowing && fPaused;
	}

	// The row of the newest frame shown (NULL: none), scrolled to while
	// following and not paused.
	void SetNewest(BRow* row);
	BRow* Newest() const
	{
		return fNewest;
	}
	// The rows were cleared for a new capture: nothing to follow, no pause.
	void Restart();

	virtual void FrameResized(float newWidth, float newHeight);
	virtual void UserScrolled();
	virtual void UserSelected(BRow* row, int32 key);

private:
	void Follow();

	BRow* fNewest;
	bool fFollowing;
	bool fPaused;
};

#endif
