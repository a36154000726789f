#include "ColumnListData.h"

#include <InterfaceDefs.h>
#include <Message.h>
#include <Messenger.h>
#include <Row.h>
#include <Window.h>

#include <algorithm>
#include <cmath>

namespace {

// Pixels each side of a header edge that grab it for resizing.
const float kResizeSlop = 3;
// Rows a wheel notch scrolls.
const int32 kWheelRows = 3;
// Pixels an arrow of the horizontal bar scrolls.
const float kHorizontalStep = 16;
const float kHeaderPadding = 8;


float
BorderWidth(border_style border)
{
	switch (border) {
		case B_PLAIN_BORDER:
			return 1;
		case B_FANCY_BORDER:
			return 2;
		default:
			return 0;
	}
}


rgb_color
Mix(rgb_color a, rgb_color b, float share)
{
	auto channel = [share](uint8 x, uint8 y) {
		return static_cast<uint8>(std::lround(x + (y - x) * share));
	};
	return make_color(channel(a.red, b.red), channel(a.green, b.green),
		channel(a.blue, b.blue), a.alpha);
}


float
Brightness(rgb_color color)
{
	return 0.299f * color.red + 0.587f * color.green + 0.114f * color.blue;
}


// The platform's selected-text colour unless it is too close to the
// selection itself (white on a pale blue), then the plain text colour.
rgb_color
Readable(rgb_color text, rgb_color background, rgb_color fallback)
{
	if (std::fabs(Brightness(text) - Brightness(background)) >= 96)
		return text;
	return fallback;
}

}


ColumnListData::ColumnListData(BColumnListView* view, border_style border,
	bool showHorizontalScrollBar) :
	fView(view),
	fOrder(fSortColumns),
	fSortingEnabled(false),
	fSelected(nullptr),
	fFocus(nullptr),
	fFocusIndex(-1),
	fAdded(nullptr),
	fAddedIndex(-1),
	fSelectionMessage(nullptr),
	fRowFont(be_plain_font),
	fHeaderFont(be_plain_font),
	fBorder(border),
	fShowHorizontal(showHorizontalScrollBar),
	fScrollX(0),
	fScrollY(0),
	fVerticalBar(B_VERTICAL),
	fHorizontalBar(B_HORIZONTAL),
	fDataInvalid(false),
	fVerticalInvalid(false),
	fHorizontalInvalid(false),
	fHeaderInvalid(false),
	fTracking(kNotTracking),
	fTrackedColumn(nullptr),
	fTrackedRow(nullptr),
	fTrackStart(0),
	fTrackOffset(0),
	fPressedPart(ListScrollBar::kNoPart),
	fPressedVertical(true)
{
	rgb_color background = ui_color(B_LIST_BACKGROUND_COLOR);
	rgb_color header = ui_color(B_PANEL_BACKGROUND_COLOR);
	fColors[B_COLOR_BACKGROUND] = background;
	fColors[B_COLOR_TEXT] = ui_color(B_LIST_ITEM_TEXT_COLOR);
	fColors[B_COLOR_ROW_DIVIDER] = tint_color(background, B_DARKEN_1_TINT);
	fColors[B_COLOR_SELECTION] = ui_color(B_LIST_SELECTED_BACKGROUND_COLOR);
	fColors[B_COLOR_SELECTION_TEXT]
		= Readable(ui_color(B_LIST_SELECTED_ITEM_TEXT_COLOR),
			fColors[B_COLOR_SELECTION], fColors[B_COLOR_TEXT]);
	fColors[B_COLOR_NON_FOCUS_SELECTION] = Mix(background,
		fColors[B_COLOR_SELECTION], 0.5f);
	fColors[B_COLOR_EDIT_BACKGROUND] = background;
	fColors[B_COLOR_EDIT_TEXT] = fColors[B_COLOR_TEXT];
	fColors[B_COLOR_HEADER_BACKGROUND] = header;
	fColors[B_COLOR_HEADER_TEXT] = ui_color(B_PANEL_TEXT_COLOR);
	fColors[B_COLOR_SEPARATOR_LINE] = tint_color(header, B_DARKEN_2_TINT);
	fColors[B_COLOR_SEPARATOR_BORDER] = tint_color(header, B_DARKEN_3_TINT);
	HeaderFontChanged();
}


ColumnListData::~ColumnListData()
{
	Clear(true);
	for (BColumn* column : fColumns)
		delete column;
	delete fSelectionMessage;
}


void
ColumnListData::ColumnChanged(BColumnListView* list)
{
	if (list == nullptr)
		return;
	list->fData->UpdateScrollBars();
	list->fData->InvalidateAll();
}


// #pragma mark - Layout


void
ColumnListData::HeaderFontChanged()
{
	font_height height;
	fHeaderFont.GetHeight(&height);
	fHeaderHeight = std::ceil(height.ascent + height.descent) + kHeaderPadding;
}


ColumnListData::Layout
ColumnListData::ComputeLayout() const
{
	Layout layout;
	BRect bounds = fView->Bounds();
	float border = BorderWidth(fBorder);
	BRect inner = bounds.InsetByCopy(border, border);

	float headerHeight = fHeaderHeight;
	float barSize = ListScrollBar::kThickness;
	float right = inner.right - barSize;
	float bottom = fShowHorizontal ? inner.bottom - barSize : inner.bottom;

	layout.header = BRect(inner.left, inner.top, inner.right,
		inner.top + headerHeight - 1);
	layout.data = BRect(inner.left, layout.header.bottom + 1, right, bottom);
	layout.vertical = BRect(right + 1, layout.header.bottom + 1, inner.right,
		bottom);
	if (fShowHorizontal) {
		layout.horizontal = BRect(inner.left, bottom + 1, right, inner.bottom);
		layout.corner = BRect(right + 1, bottom + 1, inner.right, inner.bottom);
	}
	return layout;
}


void
ColumnListData::UpdateScrollBars()
{
	fLayoutBounds = fView->Bounds();
	Layout layout = ComputeLayout();
	UpdateScrollBar(true, layout);
	UpdateScrollBar(false, layout);
}


void
ColumnListData::UpdateScrollBar(bool vertical, const Layout& layout)
{
	ListScrollBar& bar = vertical ? fVerticalBar : fHorizontalBar;
	double& offset = vertical ? fScrollY : fScrollX;
	BRect frame = vertical ? layout.vertical : layout.horizontal;
	double content = vertical ? fRows.TotalHeight() : ColumnsWidth();
	double visible = vertical ? layout.data.Height() + 1
							  : layout.data.Width() + 1;
	bool attached = fView->Window() != nullptr && (vertical || fShowHorizontal);

	BRect oldThumb;
	bool oldActive = false;
	BRect oldFrame = bar.Frame();
	if (attached) {
		oldThumb = bar.ThumbRect(offset);
		oldActive = bar.Maximum() > 0;
	}
	bar.SetFrame(frame);
	bar.SetProportion(content, std::max(0.0, visible));
	double clamped = std::clamp(offset, 0.0, bar.Maximum());
	if (clamped != offset) {
		offset = clamped;
		if (vertical)
			InvalidateData();
		else
			InvalidateAll();
	}
	// A bar is drawn again only when its look changed: one more row among
	// a million moves no thumb.
	if (!attached
		|| (oldFrame == frame && oldActive == (bar.Maximum() > 0)
			&& oldThumb == bar.ThumbRect(offset))) {
		return;
	}
	bool& invalid = vertical ? fVerticalInvalid : fHorizontalInvalid;
	if (!invalid) {
		invalid = true;
		fView->Invalidate(frame);
	}
}


// #pragma mark - Columns


void
ColumnListData::AddColumn(BColumn* column, int32 logicalFieldIndex)
{
	if (column == nullptr || column->fList != nullptr
		|| logicalFieldIndex < 0) {
		return;
	}
	column->fFieldID = logicalFieldIndex;
	column->fList = fView;
	column->fWidth = std::clamp(column->fWidth, column->fMinWidth,
		column->fMaxWidth);

	// A column already showing this field gives up its place to the new one.
	for (size_t i = 0; i < fColumns.size(); i++) {
		BColumn* old = fColumns[i];
		if (old->fFieldID != logicalFieldIndex)
			continue;
		fColumns[i] = column;
		auto key = std::find(fSortColumns.begin(), fSortColumns.end(), old);
		bool wasKey = key != fSortColumns.end();
		if (wasKey)
			fSortColumns.erase(key);
		if (fTrackedColumn == old) {
			fTracking = kNotTracking;
			fTrackedColumn = nullptr;
		}
		delete old;
		if (wasKey && IsSorting())
			Sort();
		UpdateScrollBars();
		InvalidateAll();
		return;
	}
	fColumns.push_back(column);
	UpdateScrollBars();
	InvalidateAll();
}


void
ColumnListData::RemoveColumn(BColumn* column, bool deleteIt)
{
	auto position = std::find(fColumns.begin(), fColumns.end(), column);
	if (column == nullptr || position == fColumns.end())
		return;
	fColumns.erase(position);
	auto key = std::find(fSortColumns.begin(), fSortColumns.end(), column);
	bool wasKey = key != fSortColumns.end();
	if (wasKey)
		fSortColumns.erase(key);
	if (fTrackedColumn == column) {
		fTracking = kNotTracking;
		fTrackedColumn = nullptr;
	}
	column->fList = nullptr;
	if (deleteIt)
		delete column;
	if (wasKey && IsSorting())
		Sort();
	UpdateScrollBars();
	InvalidateAll();
}


int32
ColumnListData::ColumnIndex(const BColumn* column) const
{
	for (size_t i = 0; i < fColumns.size(); i++) {
		if (fColumns[i] == column)
			return static_cast<int32>(i);
	}
	return -1;
}


// Each visible column takes its width plus one pixel: the cell of a column
// of width w spans w + 1 pixels, Width() == w, as the columns' drawing
// expects.
double
ColumnListData::ColumnsWidth() const
{
	double width = 0;
	for (const BColumn* column : fColumns) {
		if (column->fVisible)
			width += column->fWidth + 1;
	}
	return width;
}


BRect
ColumnListData::ColumnRect(int32 displayIndex, const Layout& layout, double top,
	double bottom) const
{
	double x = layout.data.left - fScrollX;
	for (int32 i = 0; i < displayIndex; i++) {
		if (fColumns[i]->fVisible)
			x += fColumns[i]->fWidth + 1;
	}
	return BRect(static_cast<float>(x), static_cast<float>(top),
		static_cast<float>(x + fColumns[displayIndex]->fWidth),
		static_cast<float>(bottom));
}


// #pragma mark - Sorting


bool
ColumnListData::IsSorting() const
{
	return fSortingEnabled && !fSortColumns.empty();
}


void
ColumnListData::Sort()
{
	if (fRows.Count() > 1 && !fSortColumns.empty()) {
		std::vector<BRow*> rows;
		rows.reserve(fRows.Count());
		fRows.ForEach([&rows](BRow* row) { rows.push_back(row); });
		if (fOrder.Sort(&rows))
			fRows.Reorder(rows);
	}
	InvalidateData();
}


void
ColumnListData::SetSortColumn(BColumn* column, bool add, bool ascending)
{
	if (column == nullptr || column->fList != fView)
		return;
	column->fSortAscending = ascending;
	if (!add) {
		fSortColumns.clear();
		fSortColumns.push_back(column);
	} else if (std::find(fSortColumns.begin(), fSortColumns.end(), column)
		== fSortColumns.end()) {
		fSortColumns.push_back(column);
	}
	InvalidateHeader();
	if (fSortingEnabled)
		Sort();
}


// #pragma mark - Rows


// After every row that does not sort after it, so that equal keys keep
// their arrival order. A row that does not sort before the last one goes
// last after a single comparison.
int32
ColumnListData::SortedPlace(const BRow* row) const
{
	int32 count = fRows.Count();
	RowOrder::Probe probe(fOrder, row);
	if (count == 0 || probe.CompareTo(fRows.Last()) >= 0)
		return count;
	return fRows.FirstWhere(
		[&probe](const BRow* other) { return probe.CompareTo(other) < 0; });
}


void
ColumnListData::AddRow(BRow* row, int32 index)
{
	if (row == nullptr)
		return;
	int32 count = fRows.Count();
	if (IsSorting())
		index = SortedPlace(row);
	else if (index < 0 || index > count)
		index = count;

	if (index == count)
		fRows.Append(row);
	else
		fRows.Insert(index, row);
	fAdded = row;
	fAddedIndex = index;
	UpdateScrollBar(true, ComputeLayout());
	InvalidateRowsFrom(index, index == count);
}


void
ColumnListData::AddRows(BRow* const* rows, int32 count)
{
	if (rows == nullptr)
		return;
	int32 before = fRows.Count();
	for (int32 i = 0; i < count; i++) {
		if (rows[i] != nullptr)
			fRows.Append(rows[i]);
	}
	if (fRows.Count() == before)
		return;
	if (IsSorting()) {
		// The new rows are sorted once, then merged after the rows already
		// listed among equal keys, as if each had been added alone.
		std::vector<BRow*> all;
		all.reserve(fRows.Count());
		fRows.ForEach([&all](BRow* row) { all.push_back(row); });
		std::vector<BRow*> added(all.begin() + before, all.end());
		if (fOrder.Sort(&added) || before > 0) {
			std::copy(added.begin(), added.end(), all.begin() + before);
			std::inplace_merge(all.begin(), all.begin() + before, all.end(),
				[this](const BRow* first, const BRow* second) {
					return fOrder.Compare(first, second) < 0;
				});
			fRows.Reorder(all);
		}
	}
	UpdateScrollBar(true, ComputeLayout());
	if (IsSorting())
		InvalidateData();
	else
		InvalidateRowsFrom(before, false);
}


void
ColumnListData::RemoveRow(BRow* row)
{
	int32 index = IndexOf(row);
	if (index < 0)
		return;
	// Rows below move up: what is drawn from this row on changes.
	InvalidateRowsFrom(index, false);
	fRows.Erase(index);
	if (fFocus == row) {
		fFocus = nullptr;
		fFocusIndex = -1;
	} else if (fFocusIndex > index)
		fFocusIndex--;
	if (fAdded == row)
		fAdded = nullptr;
	if (fTrackedRow == row) {
		fTrackedRow = nullptr;
		if (fTracking == kColumnEvents)
			fTracking = kNotTracking;
	}
	UpdateScrollBar(true, ComputeLayout());
	if (fSelected == row) {
		fSelected = nullptr;
		SendSelection();
	}
}


void
ColumnListData::UpdateRow(BRow* row)
{
	int32 index = IndexOf(row);
	if (index < 0)
		return;
	if (!IsSorting()) {
		InvalidateRow(row, index);
		return;
	}
	fRows.Erase(index);
	// Insert it again at its place without treating it as new: selection
	// and focus are pointers and survive.
	InvalidateRowsFrom(std::min(index, fRows.Count()), false);
	int32 place = SortedPlace(row);
	fRows.Insert(place, row);
	InvalidateRowsFrom(std::min(index, place), false);
}


void
ColumnListData::Clear(bool deleteRows)
{
	if (deleteRows)
		fRows.ForEach([](BRow* row) { delete row; });
	fRows.Clear();
	fFocus = nullptr;
	fFocusIndex = -1;
	fAdded = nullptr;
	fTrackedRow = nullptr;
	if (fTracking == kColumnEvents)
		fTracking = kNotTracking;
	fScrollY = 0;
	UpdateScrollBars();
	InvalidateData();
	if (fSelected != nullptr) {
		fSelected = nullptr;
		SendSelection();
	}
}


int32
ColumnListData::IndexOf(const BRow* row) const
{
	if (row == nullptr)
		return -1;
	int32 hint = -1;
	if (row == fFocus)
		hint = fFocusIndex;
	else if (row == fAdded)
		hint = fAddedIndex;
	int32 index = fRows.IndexOf(row, hint);
	if (row == fFocus)
		fFocusIndex = index;
	return index;
}


BRow*
ColumnListData::RowAt(BPoint point) const
{
	Layout layout = ComputeLayout();
	if (!layout.data.Contains(point))
		return nullptr;
	double y = point.y - layout.data.top + fScrollY;
	if (y >= fRows.TotalHeight())
		return nullptr;
	int32 index = fRows.IndexAt(y);
	return index < 0 ? nullptr : fRows.At(index);
}


// #pragma mark - Selection


void
ColumnListData::Select(BRow* row, int32 index)
{
	// The selected row is nearly always the focus row, whose index is known.
	int32 oldIndex = fSelected == fFocus ? fFocusIndex : -1;
	SetFocus(row, index);
	if (row == fSelected)
		return;
	BRow* old = fSelected;
	fSelected = row;
	if (old != nullptr)
		InvalidateRow(old, oldIndex);
	if (row != nullptr)
		InvalidateRow(row, index);
	SendSelection();
}


// The focus row is where the keys move from; it is not drawn apart from the
// others.
void
ColumnListData::SetFocus(BRow* row, int32 index)
{
	fFocus = row;
	fFocusIndex = row == nullptr ? -1 : index;
}


void
ColumnListData::Send(BMessage* message)
{
	// Without a target of its own the list tells its window; a target set
	// before its handler was attached is kept and used once it is.
	if (fView->Messenger().IsValid())
		fView->BInvoker::Invoke(message);
	else if (fView->Window() != nullptr)
		BMessenger(fView->Window()).SendMessage(message);
}


void
ColumnListData::SendSelection()
{
	if (fSelectionMessage != nullptr)
		Send(fSelectionMessage);
}


void
ColumnListData::Invoke(int32 index)
{
	BMessage* message = fView->Message();
	if (message == nullptr || index < 0)
		return;
	BMessage copy(*message);
	copy.RemoveName("index");
	copy.AddInt32("index", index);
	Send(&copy);
}


void
ColumnListData::MoveSelection(int32 key)
{
	int32 count = fRows.Count();
	if (count == 0)
		return;
	Layout layout = ComputeLayout();
	double lineHeight = LineHeight();
	int32 page = std::max<int32>(1,
		static_cast<int32>((layout.data.Height() + 1) / lineHeight));

	int32 current = IndexOf(fFocus);
	int32 target;
	switch (key) {
		case B_UP_ARROW:
			target = current < 0 ? 0 : current - 1;
			break;
		case B_DOWN_ARROW:
			target = current < 0 ? 0 : current + 1;
			break;
		case B_PAGE_UP:
			target = current < 0 ? 0 : current - page;
			break;
		case B_PAGE_DOWN:
			target = current < 0 ? 0 : current + page;
			break;
		case B_HOME:
			target = 0;
			break;
		case B_END:
			target = count - 1;
			break;
		default:
			return;
	}
	target = std::clamp(target, 0, count - 1);
	ScrollToIndex(target);
	Select(fRows.At(target), target);
}


// #pragma mark - Scrolling


double
ColumnListData::LineHeight() const
{
	double height = fRows.Count() > 0 ? fRows.HeightOf(0) : 16;
	return height > 0 ? height : 16;
}


void
ColumnListData::ScrollTo(double x, double y)
{
	if (!std::isfinite(x))
		x = fScrollX;
	if (!std::isfinite(y))
		y = fScrollY;
	x = std::clamp(x, 0.0, fHorizontalBar.Maximum());
	y = std::clamp(y, 0.0, fVerticalBar.Maximum());
	if (x == fScrollX && y == fScrollY)
		return;
	if (x != fScrollX)
		InvalidateAll();
	else {
		InvalidateData();
		if (!fVerticalInvalid && fView->Window() != nullptr) {
			fVerticalInvalid = true;
			fView->Invalidate(fVerticalBar.Frame());
		}
	}
	fScrollX = x;
	fScrollY = y;
}


void
ColumnListData::ScrollToIndex(int32 index)
{
	if (index < 0 || index >= fRows.Count())
		return;
	Layout layout = ComputeLayout();
	double visible = std::max(0.0f, layout.data.Height() + 1);
	double top = fRows.Top(index);
	double bottom = top + fRows.HeightOf(index);
	double y = fScrollY;
	if (top < y)
		y = top;
	else if (bottom > y + visible)
		y = std::min(top, bottom - visible);
	ScrollTo(fScrollX, y);
}


// #pragma mark - Invalidation


void
ColumnListData::InvalidateAll()
{
	if (fView->Window() == nullptr)
		return;
	fDataInvalid = true;
	fVerticalInvalid = true;
	fHorizontalInvalid = true;
	fHeaderInvalid = true;
	fView->Invalidate();
}


void
ColumnListData::InvalidateData()
{
	if (fDataInvalid || fView->Window() == nullptr)
		return;
	fDataInvalid = true;
	fView->Invalidate(ComputeLayout().data);
}


void
ColumnListData::InvalidateRowsFrom(int32 index, bool onlyThisRow)
{
	if (fDataInvalid || fView->Window() == nullptr)
		return;
	Layout layout = ComputeLayout();
	double top = layout.data.top + fRows.Top(index) - fScrollY;
	if (top > layout.data.bottom)
		return;
	if (top <= layout.data.top && !onlyThisRow) {
		InvalidateData();
		return;
	}
	BRect area = layout.data;
	area.top = static_cast<float>(std::max<double>(top, layout.data.top));
	if (onlyThisRow && index < fRows.Count()) {
		area.bottom = static_cast<float>(std::min<double>(layout.data.bottom,
			top + fRows.HeightOf(index) - 1));
	}
	if (area.IsValid())
		fView->Invalidate(area);
}


void
ColumnListData::InvalidateRow(const BRow* row, int32 index)
{
	if (fDataInvalid || fView->Window() == nullptr || row == nullptr)
		return;
	if (index < 0 || index >= fRows.Count() || fRows.At(index) != row)
		index = fRows.IndexOf(row);
	if (index < 0)
		return;
	InvalidateRowsFrom(index, true);
}


void
ColumnListData::InvalidateHeader()
{
	if (fHeaderInvalid || fView->Window() == nullptr)
		return;
	fHeaderInvalid = true;
	fView->Invalidate(ComputeLayout().header);
}


// #pragma mark - Drawing


void
ColumnListData::Draw(BRect update)
{
	// Whatever was asked for is being drawn now.
	fDataInvalid = false;
	fVerticalInvalid = false;
	fHorizontalInvalid = false;
	fHeaderInvalid = false;

	// A resize the view was not told of (its flags changed) still moves
	// the bars.
	BRect bounds = fView->Bounds();
	if (bounds != fLayoutBounds)
		UpdateScrollBars();
	Layout layout = ComputeLayout();
	float border = BorderWidth(fBorder);
	if (border > 0) {
		fView->SetHighColor(fColors[B_COLOR_SEPARATOR_BORDER]);
		fView->StrokeRect(bounds);
		if (border > 1) {
			fView->SetHighColor(fColors[B_COLOR_SEPARATOR_LINE]);
			fView->StrokeRect(bounds.InsetByCopy(1, 1));
		}
	}

	if (update.Intersects(layout.header))
		DrawHeader(layout, update);
	if (update.Intersects(layout.data))
		DrawRows(layout, update);
	if (update.Intersects(layout.vertical)) {
		fVerticalBar.Draw(fView, fScrollY,
			fTracking == kScrollBarPress && fPressedVertical
				? fPressedPart
				: (fTracking == kVerticalThumb ? ListScrollBar::kThumb
											   : ListScrollBar::kNoPart));
	}
	if (fShowHorizontal && update.Intersects(layout.horizontal)) {
		fHorizontalBar.Draw(fView, fScrollX,
			fTracking == kScrollBarPress && !fPressedVertical
				? fPressedPart
				: (fTracking == kHorizontalThumb ? ListScrollBar::kThumb
												 : ListScrollBar::kNoPart));
	}
	if (fShowHorizontal && update.Intersects(layout.corner)) {
		fView->SetHighColor(ui_color(B_PANEL_BACKGROUND_COLOR));
		fView->FillRect(layout.corner);
	}
}


void
ColumnListData::DrawHeader(const Layout& layout, BRect update)
{
	BRect header = layout.header;
	fView->BView::SetFont(&fHeaderFont);
	fView->SetHighColor(fColors[B_COLOR_HEADER_BACKGROUND]);
	fView->FillRect(header & update);
	fView->SetHighColor(fColors[B_COLOR_SEPARATOR_LINE]);
	fView->StrokeLine(BPoint(header.left, header.bottom),
		BPoint(header.right, header.bottom));

	BRect titles = header;
	titles.bottom--;
	for (int32 i = 0; i < static_cast<int32>(fColumns.size()); i++) {
		BColumn* column = fColumns[i];
		if (!column->fVisible)
			continue;
		BRect cell = ColumnRect(i, layout, titles.top, titles.bottom);
		if (cell.left > titles.right)
			break;
		BRect visible = cell & titles & update;
		if (!visible.IsValid())
			continue;
		fView->PushState();
		fView->ClipToRect(visible);
		fView->SetHighColor(fColors[B_COLOR_HEADER_TEXT]);
		column->DrawTitle(cell, fView);
		auto key = std::find(fSortColumns.begin(), fSortColumns.end(), column);
		if (fSortingEnabled && key != fSortColumns.end()) {
			DrawSortMark(cell, static_cast<int32>(key - fSortColumns.begin()),
				column->fSortAscending, column->fAlignment);
		}
		fView->SetHighColor(fColors[B_COLOR_SEPARATOR_LINE]);
		fView->StrokeLine(BPoint(cell.right, cell.top + 2),
			BPoint(cell.right, cell.bottom - 2));
		fView->PopState();
	}
}


void
ColumnListData::DrawSortMark(BRect cell, int32 key, bool ascending,
	alignment align)
{
	// The primary key's mark is dark, further keys' lighter; it sits away
	// from the title's side.
	float size = 7;
	float left = align == B_ALIGN_RIGHT ? cell.left + 4 : cell.right - 4 - size;
	float middle = std::floor((cell.top + cell.bottom) / 2);
	float top = middle - 2;
	float bottom = middle + 2;
	rgb_color text = fColors[B_COLOR_HEADER_TEXT];
	fView->SetHighColor(
		key == 0 ? text : Mix(text, fColors[B_COLOR_HEADER_BACKGROUND], 0.55f));
	if (ascending) {
		fView->FillTriangle(BPoint(left + size / 2, top), BPoint(left, bottom),
			BPoint(left + size, bottom));
	} else {
		fView->FillTriangle(BPoint(left, top), BPoint(left + size, top),
			BPoint(left + size / 2, bottom));
	}
}


rgb_color
ColumnListData::RowBackground(const BRow* row, int32 index) const
{
	if (row == fSelected) {
		return fView->IsFocus() ? fColors[B_COLOR_SELECTION]
								: fColors[B_COLOR_NON_FOCUS_SELECTION];
	}
	if (index % 2 == 1)
		return Mix(fColors[B_COLOR_BACKGROUND], fColors[B_COLOR_ROW_DIVIDER],
			0.35f);
	return fColors[B_COLOR_BACKGROUND];
}


rgb_color
ColumnListData::RowText(const BRow* row) const
{
	return row == fSelected ? fColors[B_COLOR_SELECTION_TEXT]
							: fColors[B_COLOR_TEXT];
}


void
ColumnListData::DrawRows(const Layout& layout, BRect update)
{
	BRect area = layout.data & update;
	if (!area.IsValid())
		return;

	// Only the rows under the update area are looked at.
	double base = layout.data.top - fScrollY;
	double total = fRows.TotalHeight();
	int32 first = -1;
	int32 last = -1;
	if (fRows.Count() > 0 && area.top - base < total) {
		first = fRows.IndexAt(area.top - base);
		last = fRows.IndexAt(std::min<double>(area.bottom - base, total - 1));
	}

	float rowsBottom = area.top - 1;
	for (int32 i = first; first >= 0 && i <= last; i++) {
		BRow* row = fRows.At(i);
		double top = base + fRows.Top(i);
		BRect rect(area.left, static_cast<float>(top), area.right,
			static_cast<float>(top + row->Height() - 1));
		fView->SetHighColor(RowBackground(row, i));
		fView->FillRect(rect & area);
		rowsBottom = rect.bottom;
	}
	if (rowsBottom < area.bottom) {
		fView->SetHighColor(fColors[B_COLOR_BACKGROUND]);
		fView->FillRect(BRect(area.left, std::max(area.top, rowsBottom + 1),
			area.right, area.bottom));
	}
	if (first < 0)
		return;

	// Column by column, each clipped once to its strip.
	fView->BView::SetFont(&fRowFont);
	for (int32 c = 0; c < static_cast<int32>(fColumns.size()); c++) {
		BColumn* column = fColumns[c];
		if (!column->fVisible)
			continue;
		BRect strip = ColumnRect(c, layout, area.top, area.bottom);
		if (strip.left > area.right)
			break;
		BRect clip = strip & area;
		if (!clip.IsValid())
			continue;
		fView->PushState();
		fView->ClipToRect(clip);
		for (int32 i = first; i <= last; i++) {
			BRow* row = fRows.At(i);
			BField* field = row->GetField(column->fFieldID);
			if (field == nullptr || !column->AcceptsField(field))
				continue;
			double top = base + fRows.Top(i);
			BRect cell(strip.left, static_cast<float>(top), strip.right,
				static_cast<float>(top + row->Height() - 1));
			fView->SetHighColor(RowText(row));
			column->DrawField(field, cell, fView);
		}
		fView->PopState();
	}
}


// #pragma mark - Mouse


void
ColumnListData::MouseDown(BPoint where)
{
	int32 buttons = B_PRIMARY_MOUSE_BUTTON;
	int32 modifierKeys = 0;
	int32 clicks = 1;
	BMessage* message = fView->Window() != nullptr
		? fView->Window()->CurrentMessage()
		: nullptr;
	if (message != nullptr) {
		message->FindInt32("buttons", &buttons);
		if (message->FindInt32("modifiers", &modifierKeys) != B_OK)
			modifierKeys = static_cast<int32>(modifiers());
		message->FindInt32("clicks", &clicks);
	}

	if (!fView->IsFocus())
		fView->MakeFocus(true);

	Layout layout = ComputeLayout();
	if (layout.header.Contains(where)) {
		// The nearest edge within reach resizes the column left of it;
		// elsewhere, or on a fixed column's edge, the click sorts.
		int32 edgeColumn = -1;
		float nearest = kResizeSlop + 1;
		int32 under = -1;
		for (int32 i = 0; i < static_cast<int32>(fColumns.size()); i++) {
			if (!fColumns[i]->fVisible)
				continue;
			BRect cell = ColumnRect(i, layout, layout.header.top,
				layout.header.bottom);
			float distance = std::fabs(where.x - cell.right);
			if (distance <= kResizeSlop && distance < nearest) {
				nearest = distance;
				edgeColumn = i;
			}
			if (where.x >= cell.left && where.x <= cell.right)
				under = i;
		}
		if (edgeColumn >= 0) {
			BColumn* column = fColumns[edgeColumn];
			if (column->fMinWidth < column->fMaxWidth) {
				fTracking = kResizingColumn;
				fTrackedColumn = column;
				fTrackStart = where.x;
				fTrackOffset = column->fWidth;
				fView->SetMouseEventMask(B_POINTER_EVENTS);
				return;
			}
		}
		if (under >= 0 && fSortingEnabled) {
			BColumn* column = fColumns[under];
			bool isKey = std::find(fSortColumns.begin(), fSortColumns.end(),
							 column)
				!= fSortColumns.end();
			if ((modifierKeys & B_SHIFT_KEY) != 0)
				SetSortColumn(column, true,
					isKey ? !column->fSortAscending : true);
			else if (isKey && fSortColumns.size() == 1)
				SetSortColumn(column, false, !column->fSortAscending);
			else
				SetSortColumn(column, false, true);
		}
		return;
	}

	for (int32 bar = 0; bar < 2; bar++) {
		bool vertical = bar == 0;
		if (!vertical && !fShowHorizontal)
			continue;
		ListScrollBar& scrollBar = vertical ? fVerticalBar : fHorizontalBar;
		double value = vertical ? fScrollY : fScrollX;
		ListScrollBar::Part part = scrollBar.PartAt(where, value);
		if (part == ListScrollBar::kNoPart) {
			if (scrollBar.Frame().Contains(where))
				return;
			continue;
		}
		double step = vertical ? LineHeight() : kHorizontalStep;
		double page = std::max(step, scrollBar.Visible() - step);
		double target = value;
		switch (part) {
			case ListScrollBar::kDecrementArrow:
				target -= step;
				break;
			case ListScrollBar::kIncrementArrow:
				target += step;
				break;
			case ListScrollBar::kTrackBefore:
				target -= page;
				break;
			case ListScrollBar::kTrackAfter:
				target += page;
				break;
			case ListScrollBar::kThumb:
			{
				BRect thumb = scrollBar.ThumbRect(value);
				fTracking = vertical ? kVerticalThumb : kHorizontalThumb;
				fTrackOffset = scrollBar.Along(where)
					- (vertical ? thumb.top : thumb.left);
				fView->SetMouseEventMask(B_POINTER_EVENTS);
				fView->Invalidate(scrollBar.Frame());
				return;
			}
			default:
				break;
		}
		fTracking = kScrollBarPress;
		fPressedPart = part;
		fPressedVertical = vertical;
		fView->SetMouseEventMask(B_POINTER_EVENTS);
		fView->Invalidate(scrollBar.Frame());
		if (vertical)
			ScrollTo(fScrollX, target);
		else
			ScrollTo(target, fScrollY);
		return;
	}

	if (!layout.data.Contains(where))
		return;
	BRow* row = RowAt(where);
	if (row == nullptr)
		return;
	int32 index = fRows.IndexAt(where.y - layout.data.top + fScrollY);

	for (int32 i = 0; i < static_cast<int32>(fColumns.size()); i++) {
		BColumn* column = fColumns[i];
		if (!column->fVisible || !column->fWantsEvents)
			continue;
		double top = layout.data.top - fScrollY + fRows.Top(index);
		BRect cell = ColumnRect(i, layout, top, top + row->Height() - 1);
		if (!cell.Contains(where))
			continue;
		if (column->MouseDown(fView, row, row->GetField(column->fFieldID), cell,
				where, static_cast<uint32>(buttons))) {
			fTracking = kColumnEvents;
			fTrackedColumn = column;
			fTrackedRow = row;
			fView->SetMouseEventMask(B_POINTER_EVENTS);
			return;
		}
	}

	Select(row, index);
	if (clicks >= 2)
		Invoke(index);
}


void
ColumnListData::MouseMoved(BPoint where, uint32 transit)
{
	switch (fTracking) {
		case kResizingColumn:
			if (fTrackedColumn != nullptr)
				fTrackedColumn->SetWidth(fTrackOffset + where.x - fTrackStart);
			break;
		case kVerticalThumb:
			ScrollTo(fScrollX,
				fVerticalBar.ValueForThumbAt(where.y - fTrackOffset));
			break;
		case kHorizontalThumb:
			ScrollTo(fHorizontalBar.ValueForThumbAt(where.x - fTrackOffset),
				fScrollY);
			break;
		case kColumnEvents:
			if (fTrackedColumn != nullptr && fTrackedRow != nullptr) {
				int32 index = IndexOf(fTrackedRow);
				Layout layout = ComputeLayout();
				double top = layout.data.top - fScrollY + fRows.Top(index);
				BRect cell = ColumnRect(ColumnIndex(fTrackedColumn), layout,
					top, top + fTrackedRow->Height() - 1);
				uint32 buttons = 0;
				BMessage* message = fView->Window()->CurrentMessage();
				if (message != nullptr) {
					int32 value = 0;
					if (message->FindInt32("buttons", &value) == B_OK)
						buttons = static_cast<uint32>(value);
				}
				fTrackedColumn->MouseMoved(fView, fTrackedRow,
					fTrackedRow->GetField(fTrackedColumn->fFieldID), cell,
					where, buttons, static_cast<int32>(transit));
			}
			break;
		default:
			break;
	}
}


void
ColumnListData::MouseUp(BPoint)
{
	Tracking tracking = fTracking;
	fTracking = kNotTracking;
	switch (tracking) {
		case kColumnEvents:
			if (fTrackedColumn != nullptr && fTrackedRow != nullptr) {
				fTrackedColumn->MouseUp(fView, fTrackedRow,
					fTrackedRow->GetField(fTrackedColumn->fFieldID));
			}
			break;
		case kVerticalThumb:
		case kScrollBarPress:
			fView->Invalidate(fVerticalBar.Frame());
			if (fShowHorizontal)
				fView->Invalidate(fHorizontalBar.Frame());
			break;
		case kHorizontalThumb:
			fView->Invalidate(fHorizontalBar.Frame());
			break;
		default:
			break;
	}
	fTrackedColumn = nullptr;
	fTrackedRow = nullptr;
	fPressedPart = ListScrollBar::kNoPart;
}


void
ColumnListData::Wheel(float deltaX, float deltaY)
{
	double step = LineHeight() * kWheelRows;
	ScrollTo(fScrollX + deltaX * step, fScrollY + deltaY * step);
}
