// The list view's rows and where it is scrolled to (content pixels) in the
// interface kit's report channel, so an end-to-end test waits for frames to
// be listed, or for a held scroll arrow to scroll, rather than for time.
#include "ColumnListData.h"

#include <ColumnListView.h>
#include <ReportChannel.h>

#include <cmath>

namespace {

void
DescribeRows(BView* view, std::string* state)
{
	BColumnListView* list = dynamic_cast<BColumnListView*>(view);
	if (list == NULL)
		return;
	if (!state->empty())
		*state += ' ';
	*state += "rows=" + std::to_string(list->CountRows());
	*state += " shown=" + std::to_string(list->CountShownRows());
	const ListScroller& scroller = ColumnListData::Of(list).Scroller();
	*state += " top=" + std::to_string(int64(std::floor(scroller.Y())));
	*state += " left=" + std::to_string(int64(std::floor(scroller.X())));
}


const bool kDescribed = (ReportChannel::AddDescriber(DescribeRows), true);

}
