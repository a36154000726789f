// The list view's rows in the interface kit's report channel, so an
// end-to-end test waits for frames to be listed rather than for time.
#include <ColumnListView.h>
#include <ReportChannel.h>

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
}


const bool kDescribed = (ReportChannel::AddDescriber(DescribeRows), true);

}
