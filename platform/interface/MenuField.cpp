/*
 * Shows a label and hands the opening, tracking and closing of the pop-up to a one-item menu bar
 * placed at the divider. The field's mouse and key handlers call that bar's OpenMenu and
 * CloseMenu, and the bar works out from the menu's layout where the pop-up goes. The bar also
 * reads the field's enabled state, focus, width and divider when it draws and sizes itself, so a
 * change to one of these in the field must repaint the bar or lay it out again.
 */
#include <MenuField.h>

#include "MenuWindow.h"

#include <MenuBar.h>
#include <MenuItem.h>
#include <Window.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>

using namespace MenuMetrics;

namespace {

const float kArrowArea = 16;
const float kLabelGap = 5;


// Callers subtract 1 because a view's height counts from the first pixel row to the last. Ascent
// 10.2 and descent 2.6 give 13 before the extra rows are added.
float
FieldHeight(const BView* view)
{
	font_height height;
	view->GetFontHeight(&height);
	return ceilf(height.ascent + height.descent) + kRowExtraHeight + 2;
}

}


// The field's one-item bar: a framed box that shows the item's label (the
// marked item's, with label from marked) and a down arrow, as wide as its
// label, and opens the menu with the marked item over itself.
class MenuFieldBar : public BMenuBar {
public:
	// The base constructor lays the bar out before fField is set; a FitContent call made then
	// still goes to BMenuBar's version, which does not need the field.
	MenuFieldBar(BRect frame, BMenuField* field) :
		BMenuBar(frame, "_field_bar_", B_FOLLOW_LEFT | B_FOLLOW_TOP,
			B_ITEMS_IN_ROW, true),
		fField(field)
	{
		SetBorder(B_BORDER_CONTENTS);
	}

	virtual void AttachedToWindow()
	{
		// Must come first: the base makes this bar the key menu bar when the window has none, and
		// the check below undoes that.
		BMenuBar::AttachedToWindow();
		// Shortcuts are the window's menu bar's business, not a field's.
		if (Window()->KeyMenuBar() == this)
			Window()->SetKeyMenuBar(NULL);
		// Draw fills the whole bounds, so no background has to be erased before it.
		SetViewColor(B_TRANSPARENT_COLOR);
	}

	virtual void Draw(BRect)
	{
		BRect bounds = Bounds();
		bool enabled = IsEnabled() && fField->IsEnabled();
		BMenuItem* item = ItemAt(0);
		// OpenMenu highlights the item and EndTracking clears it, so the selected state tells
		// whether the menu is open.
		bool open = item != NULL && item->IsSelected();

		rgb_color face = ui_color(B_CONTROL_BACKGROUND_COLOR);
		if (open)
			face = tint_color(face, B_DARKEN_1_TINT);
		else if (!enabled)
			face = tint_color(ui_color(B_PANEL_BACKGROUND_COLOR),
				B_LIGHTEN_1_TINT);
		SetHighColor(face);
		FillRect(bounds);
		rgb_color border = fField->IsFocus() ? ui_color(B_NAVIGATION_BASE_COLOR)
											 : ui_color(B_CONTROL_BORDER_COLOR);
		SetHighColor(border);
		StrokeRect(bounds);

		rgb_color text = ui_color(B_CONTROL_TEXT_COLOR);
		if (!enabled)
			text = tint_color(text, B_LIGHTEN_1_TINT);
		SetHighColor(text);
		SetLowColor(face);
		if (item != NULL) {
			font_height height;
			GetFontHeight(&height);
			float textHeight = ceilf(height.ascent + height.descent);
			float baseline = floorf(
				(bounds.Height() + 1 - textHeight) / 2 + height.ascent);
			// Truncates a copy; the item keeps its full label.
			BString label(item->Label());
			TruncateString(&label, B_TRUNCATE_END,
				bounds.Width() - kArrowArea - kRowItemPadding);
			DrawString(label.String(), BPoint(kRowItemPadding, baseline));
		}
		// With a right edge of 99 and a height of 21, the arrow runs from x 86 to 93 at y 8, with
		// its tip at y 12.
		float middle = floorf(bounds.Height() / 2);
		float right = bounds.right - 6;
		FillTriangle(BPoint(right - 7, middle - 2), BPoint(right, middle - 2),
			BPoint(right - 3.5f, middle + 2));
	}

private:
	// In a field 200 wide with the divider at 60, a content width of 150 becomes 166 and is cut to
	// 140. The lower limit of twice the arrow area is applied last, so it wins over the space
	// available.
	virtual void FitContent(float width, float)
	{
		// As wide as the label and the arrow, within the field.
		float available = fField->Bounds().Width() - fField->Divider();
		float wanted = width + kArrowArea;
		if (available > 0)
			wanted = std::min(wanted, available);
		ResizeTo(std::max(wanted, kArrowArea * 2), FieldHeight(this) - 1);
	}

	virtual BPoint MenuLocation(BMenuItem* item, float* minWidth)
	{
		BMenu* menu = item->Submenu();
		*minWidth = Bounds().Width() + 1;
		float width;
		float height;
		// The pop-up is not open yet, so the menu is laid out here to give the items the bounds
		// read below.
		menu->LayoutColumn(*minWidth, &width, &height);
		// The marked item lies over the field, so the choice stays put.
		BMenuItem* marked = menu->FindMarked();
		BMenuItem* anchor = marked != NULL ? marked : menu->ItemAt(0);
		float top = anchor != NULL ? anchor->fBounds.top : 0;
		float itemHeight = anchor != NULL ? anchor->fBounds.Height() + 1 : 0;
		// For a bar 22 pixels high and a marked item 18 high at top 40, the offset is 2 and the
		// menu opens at y -38, which puts the item 2 pixels below the bar's top.
		float offset = floorf((Bounds().Height() + 1 - itemHeight) / 2);
		return ConvertToScreen(BPoint(0, offset - top));
	}

	BMenuField* fField;
};


BMenuField::BMenuField(BRect frame, const char* name, const char* label,
	BMenu* menu, uint32 resizingMode, uint32 flags) :
	BView(frame, name, resizingMode, flags),
	fLabel(label != NULL ? strdup(label) : NULL),
	fMenu(menu),
	fMenuBar(NULL),
	fAlignment(B_ALIGN_LEFT),
	fDivider(0),
	fEnabled(true)
{
	// A label 52.3 wide puts the divider at 53 + 5 = 58. Without a label the bar starts at the
	// left edge.
	if (fLabel != NULL)
		fDivider = ceilf(StringWidth(fLabel)) + kLabelGap;
	// The frame's height is replaced by the font's row height. This precedes making the bar, whose
	// frame uses the new bottom.
	ResizeTo(Bounds().Width(), FieldHeight(this) - 1);

	fMenuBar = new MenuFieldBar(BRect(fDivider, 0, fDivider + kArrowArea,
									Bounds().bottom),
		this);
	// The item deletes its submenu, so the menu now belongs to the bar's item. Without a menu the
	// bar stays empty.
	if (fMenu != NULL)
		fMenuBar->AddItem(new BMenuItem(fMenu));
	AddChild(fMenuBar);
}


BMenuField::~BMenuField()
{
	// The bar goes with the field as its child view, and takes its item and the menu with it.
	free(fLabel);
}


BMenu*
BMenuField::Menu() const
{
	return fMenu;
}


BMenuBar*
BMenuField::MenuBar() const
{
	return fMenuBar;
}


BMenuItem*
BMenuField::MenuItem() const
{
	return fMenuBar->ItemAt(0);
}


void
BMenuField::SetLabel(const char* label)
{
	free(fLabel);
	// The divider stays where it is; only the constructor derives it from the label.
	fLabel = label != NULL ? strdup(label) : NULL;
	Invalidate();
}


const char*
BMenuField::Label() const
{
	return fLabel;
}


void
BMenuField::SetEnabled(bool enabled)
{
	if (enabled == fEnabled)
		return;
	fEnabled = enabled;
	fMenuBar->SetEnabled(enabled);
	// Runs after fEnabled is cleared, which is fine because MakeFocus refuses a disabled field
	// only when it is to gain the focus.
	if (!enabled && IsFocus())
		MakeFocus(false);
	Invalidate();
	fMenuBar->Invalidate();
}


bool
BMenuField::IsEnabled() const
{
	return fEnabled;
}


void
BMenuField::SetAlignment(alignment label)
{
	fAlignment = label;
	Invalidate();
}


alignment
BMenuField::Alignment() const
{
	return fAlignment;
}


void
BMenuField::SetDivider(float position)
{
	// Set before the layout, since the bar's FitContent reads it to find the width left over.
	fDivider = position;
	fMenuBar->MoveTo(position, 0);
	fMenuBar->InvalidateLayout();
	Invalidate();
}


float
BMenuField::Divider() const
{
	return fDivider;
}


void
BMenuField::AttachedToWindow()
{
	if (Parent() != NULL)
		SetViewColor(Parent()->ViewColor());
	else
		SetViewColor(ui_color(B_PANEL_BACKGROUND_COLOR));
	SetLowColor(ViewColor());
	BView::AttachedToWindow();
	fMenuBar->InvalidateLayout();
}


void
BMenuField::Draw(BRect)
{
	if (fLabel == NULL)
		return;
	font_height height;
	GetFontHeight(&height);
	float textHeight = ceilf(height.ascent + height.descent);
	float baseline = floorf(
		(Bounds().Height() + 1 - textHeight) / 2 + height.ascent);
	float width = StringWidth(fLabel);
	float x = 0;
	// With the divider at 58 and a label 40 wide, right alignment gives x 13 and centering gives
	// 9. A label too wide for its space starts at 0.
	if (fAlignment == B_ALIGN_RIGHT)
		x = fDivider - kLabelGap - width;
	else if (fAlignment == B_ALIGN_CENTER)
		x = (fDivider - width) / 2;
	rgb_color text = ui_color(B_PANEL_TEXT_COLOR);
	if (!fEnabled)
		text = tint_color(text, B_LIGHTEN_1_TINT);
	SetHighColor(text);
	SetLowColor(ViewColor());
	DrawString(fLabel, BPoint(floorf(std::max(x, 0.0f)), baseline));
}


void
BMenuField::MouseDown(BPoint)
{
	// Clicks on the label arrive here; those on the box go to the bar's own MouseDown.
	if (!fEnabled)
		return;
	if (fMenuBar->IsTracking())
		fMenuBar->CloseMenu();
	else
		fMenuBar->OpenMenu(0);
}


void
BMenuField::KeyDown(const char* bytes, int32 numBytes)
{
	if (numBytes == 1 && fEnabled) {
		switch (bytes[0]) {
			case B_SPACE:
			case B_ENTER:
			case B_UP_ARROW:
			case B_DOWN_ARROW:
				// Opens without highlighting the first item. The key counts as handled even when
				// OpenMenu declines, as it does for an empty menu.
				fMenuBar->OpenMenu(0);
				return;
		}
	}
	BView::KeyDown(bytes, numBytes);
}


void
BMenuField::MakeFocus(bool focus)
{
	if (focus && !fEnabled)
		return;
	BView::MakeFocus(focus);
	// The bar's border color shows the field's focus.
	fMenuBar->Invalidate();
}


void
BMenuField::FrameResized(float newWidth, float newHeight)
{
	// The field's width limits the bar's.
	fMenuBar->InvalidateLayout();
	Invalidate();
	BView::FrameResized(newWidth, newHeight);
}


void
BMenuField::GetPreferredSize(float* width, float* height)
{
	float barWidth;
	float barHeight;
	// Either result pointer may be NULL, so the bar's size goes into locals; its height is not
	// used.
	fMenuBar->GetPreferredSize(&barWidth, &barHeight);
	if (width != NULL)
		*width = fDivider + barWidth + kArrowArea;
	if (height != NULL)
		*height = FieldHeight(this) - 1;
}
