#include "app/WindowLayout.h"

#include "app/Settings.h"

#include <ColumnListView.h>
#include <Screen.h>
#include <Window.h>

#include <algorithm>

namespace {

// Larger than any window frame's edges: a move this far was the window
// manager's placement or the user's, not the frame.
const float kLargestEdge = 100;


BColumn*
ColumnOfField(BColumnListView* list, int32 field)
{
	for (int32 i = 0; i < list->CountColumns(); i++) {
		BColumn* column = list->ColumnAt(i);
		if (column->LogicalFieldNum() == field)
			return column;
	}
	return NULL;
}

}


WindowLayout::WindowLayout() :
	fPlaced(false)
{
}


void
WindowLayout::Apply(const Settings& settings, BWindow* window,
	BColumnListView* list)
{
	BRect frame;
	if (settings.GetFrame(&frame)) {
		float minWidth;
		float maxWidth;
		float minHeight;
		float maxHeight;
		window->GetSizeLimits(&minWidth, &maxWidth, &minHeight, &maxHeight);
		frame = Fit(frame, BScreen(B_MAIN_SCREEN_ID).Frame(), minWidth,
			minHeight);
		window->MoveTo(frame.left, frame.top);
		window->ResizeTo(frame.Width(), frame.Height());
	}
	fAsked = window->Frame().LeftTop();

	std::vector<float> widths = settings.ColumnWidths();
	for (int32 field = 0; field < static_cast<int32>(widths.size()); field++) {
		BColumn* column = ColumnOfField(list, field);
		// The column keeps the width within its own bounds.
		if (column != NULL && widths[field] > 0)
			column->SetWidth(widths[field]);
	}

	std::vector<Settings::SortKey> keys;
	if (settings.GetSort(&keys)) {
		list->ClearSortColumns();
		for (size_t i = 0; i < keys.size(); i++) {
			BColumn* column = ColumnOfField(list, keys[i].fField);
			if (column != NULL)
				list->SetSortColumn(column, i > 0, keys[i].fAscending);
		}
	}
}


void
WindowLayout::Placed(BWindow* window)
{
	if (fPlaced)
		return;
	fPlaced = true;
	BPoint offset = window->Frame().LeftTop() - fAsked;
	if (offset.x >= 0 && offset.x <= kLargestEdge && offset.y >= 0
		&& offset.y <= kLargestEdge)
		fOffset = offset;
}


void
WindowLayout::Keep(Settings* settings, BWindow* window, BColumnListView* list)
{
	BRect frame = window->Frame();
	frame.OffsetBy(-fOffset.x, -fOffset.y);
	settings->SetFrame(frame);

	std::vector<float> widths(Settings::kColumns, -1);
	for (int32 field = 0; field < Settings::kColumns; field++) {
		BColumn* column = ColumnOfField(list, field);
		if (column != NULL)
			widths[field] = column->Width();
	}
	settings->SetColumnWidths(widths);

	std::vector<Settings::SortKey> keys;
	for (int32 i = 0; i < list->CountSortColumns(); i++) {
		BColumn* column = list->SortColumnAt(i);
		keys.push_back({column->LogicalFieldNum(), column->IsSortAscending()});
	}
	settings->SetSort(keys);
}


// A window larger than the screen is made to fit it, unless that is below
// its limits; then it is moved so that as much of it as fits is on the
// screen, its top-left corner first.
BRect
WindowLayout::Fit(BRect frame, BRect screen, float minWidth, float minHeight)
{
	float width = std::min(frame.Width(), screen.Width());
	float height = std::min(frame.Height(), screen.Height());
	width = std::max(width, minWidth);
	height = std::max(height, minHeight);

	float left = std::min(frame.left, screen.right - width);
	float top = std::min(frame.top, screen.bottom - height);
	left = std::max(left, screen.left);
	top = std::max(top, screen.top);
	return BRect(left, top, left + width, top + height);
}
