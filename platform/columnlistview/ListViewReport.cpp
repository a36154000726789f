// The list view's rows and where it is scrolled to (content pixels) in the
// interface kit's report channel, so an end-to-end test waits for frames to
// be listed, or for a held scroll arrow to scroll, rather than for time;
// and the rows in view, so that it clicks the one it means.
#include "ColumnListData.h"
#include "Row.h"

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


void
ListVisibleRows(BView* view, std::vector<ReportChannel::Part>* parts)
{
	BColumnListView* list = dynamic_cast<BColumnListView*>(view);
	if (list == NULL)
		return;
	const ColumnListData& data = ColumnListData::Of(list);
	ListFrames frames = data.Frames();
	const RowList& rows = data.Rows();
	double offset = data.Scroller().Y();
	int32 first = rows.Count() > 0 ? rows.IndexAt(offset) : -1;
	if (first < 0)
		return;
	for (int32 index = first; index < rows.Count(); index++) {
		double top = frames.data.top - offset + rows.Top(index);
		if (top > frames.data.bottom)
			break;
		BRow* row = rows.At(index);
		BRect frame(frames.data.left, float(top), frames.data.right,
			float(top + row->Height() - 1));
		std::string state = "index=" + std::to_string(index);
		if (row == data.Selection().Selected())
			state += " selected";
		parts->push_back({"row", frame & frames.data, state});
	}
}


const bool kDescribed = (ReportChannel::AddDescriber(DescribeRows),
	ReportChannel::AddPartLister(ListVisibleRows), true);

}
