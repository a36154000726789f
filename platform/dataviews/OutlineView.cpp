/*
 * Keeps a tree as a flat vector of items linked by index, and flattens its open part into a list
 * of rows that drawing, clicks and keys work on. A change to the items or to what is open must be
 * followed by Rebuild(), which renews that list, updates the scroll range and redraws. Selection
 * changes from the mouse, the keys and callers meet in SetSelection(), which finds rows in that
 * list and so has to run after the rebuild. The scroller holds the offset, and row rectangles are
 * computed from it on demand.
 */
#include "OutlineView.h"

#include "VerticalScroller.h"

#include <AppDefs.h>
#include <Message.h>
#include <Messenger.h>
#include <ReportChannel.h>
#include <String.h>
#include <Window.h>

#include <algorithm>
#include <cmath>

namespace {

const float kIndent = 16;
const float kInset = 4;
const float kTriangle = 8;


// Views of other kinds fail the cast and add nothing. The text is appended to what is there, as in
// "items=5 selected=2 top=40", with the offset floored to a whole number.
void
DescribeOutline(BView* view, std::string* state)
{
	BOutlineView* outline = dynamic_cast<BOutlineView*>(view);
	if (outline == NULL)
		return;
	if (!state->empty())
		*state += ' ';
	*state += "items=" + std::to_string(outline->CountItems());
	*state += " selected=" + std::to_string(outline->CurrentSelection());
	*state += " top="
		+ std::to_string(int64(std::floor(outline->ScrollOffset())));
}


// Each row in view, so that a test clicks the row it means.
void
ListOutlineRows(BView* view, std::vector<ReportChannel::Part>* parts)
{
	BOutlineView* outline = dynamic_cast<BOutlineView*>(view);
	if (outline == NULL)
		return;
	BRect bounds = outline->Bounds();
	const std::vector<int32>& shown = outline->ShownItems();
	for (int32 row = 0; row < int32(shown.size()); row++) {
		BRect frame = outline->RowFrame(row);
		// Rows scrolled wholly out of the bounds are left out; one cut by an edge is listed with
		// the visible part of its rectangle.
		if (frame.bottom < bounds.top || frame.top > bounds.bottom)
			continue;
		int32 item = shown[row];
		std::string state = "index=" + std::to_string(item);
		if (outline->HasChildren(item))
			state += outline->IsExpanded(item) ? " open" : " closed";
		if (item == outline->CurrentSelection())
			state += " selected";
		parts->push_back({outline->ItemLabel(item), frame & bounds, state});
	}
}


// The comma expression runs both registrations while this constant is initialised; its own value
// is just the final true.
const bool kReported = (ReportChannel::AddDescriber(DescribeOutline),
	ReportChannel::AddPartLister(ListOutlineRows), true);

}


BOutlineView::BOutlineView(BRect frame, const char* name, uint32 resizingMode,
	uint32 flags) :
	// Its scroll bar follows its size.
	BView(frame, name, resizingMode, flags | B_FRAME_EVENTS),
	fLastTopLevel(-1),
	fSelection(-1),
	fSelectionMessage(NULL),
	fScroller(new VerticalScroller),
	fRowHeight(16),
	fBaseline(12)
{
	(void)kReported;
	SetViewColor(ui_color(B_LIST_BACKGROUND_COLOR));
	// Sets the row metrics too, replacing the starting 16 and 12. It uses the scroller, which
	// therefore has to exist by now.
	SetFont(be_plain_font);
}


BOutlineView::~BOutlineView()
{
	delete fSelectionMessage;
	delete fScroller;
}


int32
BOutlineView::AddItem(const char* label, int32 parent)
{
	// A parent must already be in the vector, so it has a lower number than its children and no
	// cycle can form.
	if (parent < -1 || parent >= int32(fItems.size()))
		return -1;
	int32 index = int32(fItems.size());
	// The three -1 stand for no first child, no next sibling and no last child yet. A child is one
	// deeper than its parent: under a parent of depth 1 it gets 2.
	Item item = {label != NULL ? label : "", parent, -1, -1, -1,
		parent < 0 ? 0 : fItems[parent].fDepth + 1, false};
	fItems.push_back(item);
	if (parent >= 0) {
		// Taken after the push_back, which may move the items and would leave an earlier reference
		// dangling. Knowing the last child saves a walk along the siblings.
		Item& owner = fItems[parent];
		if (owner.fLastChild < 0)
			owner.fFirstChild = index;
		else
			fItems[owner.fLastChild].fNextSibling = index;
		owner.fLastChild = index;
	} else {
		if (fLastTopLevel >= 0)
			fItems[fLastTopLevel].fNextSibling = index;
		fLastTopLevel = index;
	}
	Rebuild();
	return index;
}


void
BOutlineView::Clear()
{
	fItems.clear();
	fLastTopLevel = -1;
	// The selection is dropped here without sending the selection message.
	fSelection = -1;
	fScroller->ScrollTo(0);
	Rebuild();
}


int32
BOutlineView::CountItems() const
{
	return int32(fItems.size());
}


const char*
BOutlineView::ItemLabel(int32 item) const
{
	if (item < 0 || item >= int32(fItems.size()))
		return NULL;
	return fItems[item].fLabel.c_str();
}


int32
BOutlineView::ItemParent(int32 item) const
{
	if (item < 0 || item >= int32(fItems.size()))
		return -1;
	return fItems[item].fParent;
}


bool
BOutlineView::HasChildren(int32 item) const
{
	return item >= 0 && item < int32(fItems.size())
		&& fItems[item].fFirstChild >= 0;
}


void
BOutlineView::SetExpanded(int32 item, bool expanded)
{
	if (item < 0 || item >= int32(fItems.size())
		|| fItems[item].fExpanded == expanded)
		return;
	// Set before the test below, since IsItemShown() reads these flags and not the row list, which
	// is still the old one.
	fItems[item].fExpanded = expanded;
	// A selection hidden by the close moves up to the closed item.
	if (!expanded && fSelection >= 0 && !IsItemShown(fSelection)) {
		int32 shown = fSelection;
		// Ends at a top-level item at the latest, as that has no ancestor to be closed.
		while (!IsItemShown(shown))
			shown = fItems[shown].fParent;
		Rebuild();
		SetSelection(shown, true);
		return;
	}
	Rebuild();
}


bool
BOutlineView::IsExpanded(int32 item) const
{
	return item >= 0 && item < int32(fItems.size()) && fItems[item].fExpanded;
}


bool
BOutlineView::IsItemShown(int32 item) const
{
	if (item < 0 || item >= int32(fItems.size()))
		return false;
	for (int32 parent = fItems[item].fParent; parent >= 0;
		 parent = fItems[parent].fParent) {
		if (!fItems[parent].fExpanded)
			return false;
	}
	return true;
}


void
BOutlineView::Select(int32 item)
{
	if (item >= int32(fItems.size()))
		return;
	bool opened = false;
	if (item >= 0) {
		for (int32 parent = fItems[item].fParent; parent >= 0;
			 parent = fItems[parent].fParent) {
			if (!fItems[parent].fExpanded) {
				fItems[parent].fExpanded = true;
				opened = true;
			}
		}
	}
	if (opened)
		Rebuild();
	SetSelection(item, true);
}


int32
BOutlineView::CurrentSelection() const
{
	return fSelection;
}


void
BOutlineView::SetSelectionMessage(BMessage* message)
{
	// The view owns the message from here on and deletes it when another replaces it or when the
	// view goes.
	delete fSelectionMessage;
	fSelectionMessage = message;
}


BMessage*
BOutlineView::SelectionMessage() const
{
	return fSelectionMessage;
}


const std::vector<int32>&
BOutlineView::ShownItems() const
{
	return fShown;
}


BRect
BOutlineView::RowFrame(int32 row) const
{
	BRect content = ContentFrame();
	// Subtracted in double and narrowed last, so that a long list keeps its pixel precision. Row 3
	// of height 20, scrolled by 50, runs from 10 to 29; the 1 comes off because a BRect includes
	// its bottom edge.
	float top = float(row * double(fRowHeight) - fScroller->Value());
	return BRect(content.left, top, content.right, top + fRowHeight - 1);
}


float
BOutlineView::RowHeight() const
{
	return fRowHeight;
}


double
BOutlineView::ScrollOffset() const
{
	return fScroller->Value();
}


void
BOutlineView::ScrollToOffset(double offset)
{
	if (fScroller->ScrollTo(offset))
		Invalidate();
}


BRect
BOutlineView::ScrollBarFrame() const
{
	return fScroller->Frame();
}


// #pragma mark - Hooks


void
BOutlineView::Draw(BRect updateRect)
{
	BRect content = ContentFrame();
	rgb_color background = ViewColor();
	rgb_color text = ui_color(B_LIST_ITEM_TEXT_COLOR);
	rgb_color selection = ui_color(B_LIST_SELECTED_BACKGROUND_COLOR);
	// Without the focus the selection is drawn halfway to the background: a channel of 100 over
	// 200 becomes 150.
	if (!IsFocus()) {
		selection = make_color((background.red + selection.red) / 2,
			(background.green + selection.green) / 2,
			(background.blue + selection.blue) / 2);
	}

	SetHighColor(background);
	FillRect(content & updateRect);

	// Starts at the row under the top of the update. Scrolled by 50 with rows of 20 and an update
	// from 0, 2.5 floors to row 2, which is partly visible.
	int32 first = std::max(0,
		int32(std::floor((fScroller->Value() + updateRect.top) / fRowHeight)));
	for (int32 row = first; row < int32(fShown.size()); row++) {
		BRect frame = RowFrame(row);
		if (frame.top > updateRect.bottom)
			break;
		const Item& item = fItems[fShown[row]];
		if (fShown[row] == fSelection) {
			SetHighColor(selection);
			FillRect(frame);
		}
		SetHighColor(text);
		if (item.fFirstChild >= 0) {
			BRect box = TriangleFrame(row);
			if (item.fExpanded) {
				FillTriangle(BPoint(box.left, box.top + 2),
					BPoint(box.right, box.top + 2),
					BPoint((box.left + box.right) / 2, box.bottom - 1));
			} else {
				FillTriangle(BPoint(box.left + 2, box.top),
					BPoint(box.left + 2, box.bottom),
					BPoint(box.right - 1, (box.top + box.bottom) / 2));
			}
		}
		// The second kIndent is the triangle's column, kept for items without children too, so
		// that labels of one depth line up. At depth 1 the label starts 4 + 16 + 16 = 36 pixels
		// in.
		float x = content.left + kInset + item.fDepth * kIndent + kIndent;
		// A label wider than the row ends in an ellipsis rather than under
		// the scroll bar.
		BString label(item.fLabel.c_str());
		TruncateString(&label, B_TRUNCATE_END, content.right - kInset - x);
		DrawString(label.String(), BPoint(x, frame.top + fBaseline));
	}

	if (fScroller->Frame().Intersects(updateRect))
		fScroller->Draw(this);
}


void
BOutlineView::MouseDown(BPoint where)
{
	if (!IsFocus())
		MakeFocus(true);
	// The bar gets the press first. The event mask keeps pointer events coming when a drag of the
	// thumb leaves the view.
	if (fScroller->MouseDown(where)) {
		SetMouseEventMask(B_POINTER_EVENTS);
		Invalidate();
		return;
	}
	int32 row = RowAt(where);
	if (row < 0)
		return;
	int32 clicks = 1;
	if (Window() != NULL && Window()->CurrentMessage() != NULL)
		Window()->CurrentMessage()->FindInt32("clicks", &clicks);
	int32 item = fShown[row];
	// Worked out before the selection changes, because that may scroll the row away from the
	// pointer. The target is 2 pixels larger than the triangle on each side.
	bool onTriangle = TriangleFrame(row).InsetByCopy(-2, -2).Contains(where);
	if (HasChildren(item) && (onTriangle || clicks >= 2)) {
		// Selecting first moves a selection out of the branch, so SetExpanded() finds nothing
		// hidden when it closes the item.
		SetSelection(item, true);
		SetExpanded(item, !IsExpanded(item));
		return;
	}
	SetSelection(item, true);
}


void
BOutlineView::MouseMoved(BPoint where, uint32, const BMessage*)
{
	if (fScroller->MouseMoved(where))
		Invalidate();
}


void
BOutlineView::MouseUp(BPoint)
{
	// A release after a click on a row has nothing to end. The offset stays as it is, so redrawing
	// the bar is enough to drop its pressed look.
	if (fScroller->Tracking()) {
		fScroller->MouseUp();
		Invalidate(fScroller->Frame());
	}
}


void
BOutlineView::KeyDown(const char* bytes, int32 numBytes)
{
	if (numBytes != 1) {
		BView::KeyDown(bytes, numBytes);
		return;
	}
	// A page is one row less than fits, so that a row stays in sight, but at least one. A height
	// of 199 with rows of 20 gives 9 - 1 = 8.
	int32 page = std::max(1, int32(ContentFrame().Height() / fRowHeight) - 1);
	switch (bytes[0]) {
		case B_UP_ARROW:
			MoveSelectionBy(-1);
			return;
		case B_DOWN_ARROW:
			MoveSelectionBy(1);
			return;
		case B_PAGE_UP:
			MoveSelectionBy(-page);
			return;
		case B_PAGE_DOWN:
			MoveSelectionBy(page);
			return;
		case B_HOME:
			if (!fShown.empty())
				SetSelection(fShown.front(), true);
			return;
		case B_END:
			if (!fShown.empty())
				SetSelection(fShown.back(), true);
			return;
		case B_RIGHT_ARROW:
			if (fSelection < 0)
				MoveSelectionBy(1);
			else if (!HasChildren(fSelection))
				return;
			else if (!IsExpanded(fSelection))
				SetExpanded(fSelection, true);
			else
				SetSelection(fItems[fSelection].fFirstChild, true);
			return;
		case B_LEFT_ARROW:
			if (fSelection < 0)
				return;
			// An open item closes first, and a second press then goes to its parent. A closed
			// top-level item stays as it is.
			if (HasChildren(fSelection) && IsExpanded(fSelection))
				SetExpanded(fSelection, false);
			else if (fItems[fSelection].fParent >= 0)
				SetSelection(fItems[fSelection].fParent, true);
			return;
		case B_ENTER:
			// HasChildren() is false for -1, so Enter without a selection does nothing.
			if (HasChildren(fSelection))
				SetExpanded(fSelection, !IsExpanded(fSelection));
			return;
		default:
			break;
	}
	BView::KeyDown(bytes, numBytes);
}


void
BOutlineView::MakeFocus(bool focus)
{
	BView::MakeFocus(focus);
	// The selection's colour says whether the keys come here.
	Invalidate();
}


void
BOutlineView::FrameResized(float newWidth, float newHeight)
{
	BView::FrameResized(newWidth, newHeight);
	UpdateScrollBar();
	Invalidate();
}


void
BOutlineView::MessageReceived(BMessage* message)
{
	if (!fScroller->TakeWheel(message, this))
		BView::MessageReceived(message);
}


void
BOutlineView::AttachedToWindow()
{
	BView::AttachedToWindow();
	UpdateScrollBar();
}


void
BOutlineView::SetFont(const BFont* font, uint32 mask)
{
	BView::SetFont(font, mask);
	font_height height;
	// Read back from the view, because mask may have taken only part of the given font.
	GetFontHeight(&height);
	// Rounded up with 4 pixels of padding, 2 of them above the text. Ascent 11.2, descent 2.9 and
	// no leading give a row of 15 + 4 = 19 and a baseline of 13.
	fRowHeight = std::ceil(height.ascent + height.descent + height.leading) + 4;
	fBaseline = std::floor(2 + height.ascent + height.leading / 2);
	UpdateScrollBar();
	Invalidate();
}


void
BOutlineView::GetPreferredSize(float* width, float* height)
{
	float widest = 0;
	// Items in closed branches count as well, so opening one does not change the width. The height
	// below covers just the rows shown, or one row for an empty tree.
	for (const Item& item : fItems) {
		widest = std::max(widest,
			item.fDepth * kIndent + StringWidth(item.fLabel.c_str()));
	}
	if (width != NULL)
		*width = widest + kInset * 2 + kIndent + ListScrollBar::kThickness;
	if (height != NULL)
		*height = fRowHeight * std::max<size_t>(fShown.size(), 1) - 1;
}


// #pragma mark - Private


void
BOutlineView::Rebuild()
{
	fShown.clear();
	// Depth first over the open items, from the first top-level one.
	int32 item = fItems.empty() ? -1 : 0;
	// Item 0 is top-level, since no earlier item could be its parent. With 0 open over 1 and 2,
	// and 3 beside it, the walk gives 0, 1, 2, then climbs from 2 to 0 and crosses to 3.
	while (item >= 0) {
		fShown.push_back(item);
		const Item& at = fItems[item];
		if (at.fExpanded && at.fFirstChild >= 0) {
			item = at.fFirstChild;
			continue;
		}
		// At the end of a branch, climbs to the nearest ancestor with a next sibling; leaving the
		// last top-level item gives -1 and ends the walk.
		while (item >= 0 && fItems[item].fNextSibling < 0)
			item = fItems[item].fParent;
		if (item >= 0)
			item = fItems[item].fNextSibling;
	}
	UpdateScrollBar();
	Invalidate();
}


void
BOutlineView::UpdateScrollBar()
{
	BRect bounds = Bounds();
	// The bar starts one pixel right of where ContentFrame() ends, so the two share no column.
	fScroller->SetFrame(BRect(bounds.right - ListScrollBar::kThickness + 1,
		bounds.top, bounds.right, bounds.bottom));
	// Also clamps the offset, so a list that became shorter is not left scrolled past its end. The
	// 1 turns the distance between the edges into a count of pixels.
	fScroller->SetContent(double(fShown.size()) * fRowHeight,
		bounds.Height() + 1, fRowHeight);
}


BRect
BOutlineView::ContentFrame() const
{
	BRect frame = Bounds();
	frame.right -= ListScrollBar::kThickness;
	return frame;
}


int32
BOutlineView::RowAt(BPoint where) const
{
	if (!ContentFrame().Contains(where))
		return -1;
	double position = fScroller->Value() + where.y - Bounds().top;
	int32 row = int32(std::floor(position / fRowHeight));
	return row >= 0 && row < int32(fShown.size()) ? row : -1;
}


int32
BOutlineView::RowOf(int32 item) const
{
	auto found = std::find(fShown.begin(), fShown.end(), item);
	return found == fShown.end() ? -1 : int32(found - fShown.begin());
}


// The row must be one of those shown, as it indexes the list unchecked. In a row from 0 to 19 the
// triangle's top is (19 - 8) / 2, floored to 5.
BRect
BOutlineView::TriangleFrame(int32 row) const
{
	BRect frame = RowFrame(row);
	const Item& item = fItems[fShown[row]];
	float left = frame.left + kInset + item.fDepth * kIndent;
	float top = std::floor((frame.top + frame.bottom - kTriangle) / 2);
	return BRect(left, top, left + kTriangle, top + kTriangle);
}


void
BOutlineView::SetSelection(int32 item, bool notify)
{
	// Choosing the selected item again sends nothing but still brings it into view.
	if (item == fSelection) {
		ScrollToSelection();
		return;
	}
	// Both rows are marked at the present offset; if the scroll below moves them, it redraws the
	// whole view.
	int32 old = RowOf(fSelection);
	fSelection = item;
	if (old >= 0)
		Invalidate(RowFrame(old));
	int32 row = RowOf(item);
	if (row >= 0)
		Invalidate(RowFrame(row));
	ScrollToSelection();
	if (!notify || fSelectionMessage == NULL)
		return;
	// The stored message stays untouched as the template. An "index" it already has is removed
	// from the copy, since a reader asking for the first value would get that one.
	BMessage copy(*fSelectionMessage);
	copy.RemoveName("index");
	copy.AddInt32("index", fSelection);
	// Without a target of its own the view tells its window.
	VerticalScroller::Send(this, this, &copy);
}


void
BOutlineView::MoveSelectionBy(int32 rows)
{
	if (fShown.empty())
		return;
	int32 row = RowOf(fSelection);
	// Clamped at the ends: from row 2 of 5, a page of 8 goes to row 4. Without a selected row the
	// first is taken, in either direction.
	row = row < 0 ? 0 : std::clamp(row + rows, 0, int32(fShown.size()) - 1);
	SetSelection(fShown[row], true);
}


void
BOutlineView::ScrollToSelection()
{
	int32 row = RowOf(fSelection);
	// Show() takes the row's span in content pixels and says whether it scrolled, so a row already
	// in view costs no redraw.
	if (row >= 0
		&& fScroller->Show(double(row) * fRowHeight,
			double(row + 1) * fRowHeight))
		Invalidate();
}
