/*
 * Shows bytes as lines of offset, hex cells and characters, and lets the user select a range by
 * mouse or keyboard. Mouse and key hooks turn their input into a byte offset and pass it to
 * MoveCursor, which updates the selection, scrolls to it and redraws. Layout follows from the font
 * and the byte count: UpdateMetrics must run after either changes, and UpdateScrollBar after the
 * view's size does. Drawing and hit testing share the same column positions and the scroller's
 * value, so a click finds the byte drawn there.
 */
#include "DumpView.h"

#include "VerticalScroller.h"

#include <AppDefs.h>
#include <Message.h>
#include <Messenger.h>
#include <ReportChannel.h>
#include <Window.h>

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace {

const float kInset = 4;
const char kHexDigits[] = "0123456789abcdef";


// Offset 32 and length 4 give "32+4".
std::string
Range(size_t offset, size_t length)
{
	return std::to_string(offset) + "+" + std::to_string(length);
}


void
DescribeDump(BView* view, std::string* state)
{
	// Views of other kinds are passed over, as the describer may be handed any view.
	BDumpView* dump = dynamic_cast<BDumpView*>(view);
	if (dump == NULL)
		return;
	size_t offset;
	size_t length;
	if (!state->empty())
		*state += ' ';
	*state += "bytes=" + std::to_string(dump->CountBytes());
	dump->GetHighlight(&offset, &length);
	*state += " highlight=" + Range(offset, length);
	dump->GetSelection(&offset, &length);
	*state += " selection=" + Range(offset, length);
	*state += " top=" + std::to_string(int64(std::floor(dump->ScrollOffset())));
}


// Each line in view, its hex cells' rectangle and their width, so that a
// test clicks the byte it means.
void
ListDumpLines(BView* view, std::vector<ReportChannel::Part>* parts)
{
	BDumpView* dump = dynamic_cast<BDumpView*>(view);
	if (dump == NULL)
		return;
	BRect bounds = dump->Bounds();
	char cell[32];
	snprintf(cell, sizeof(cell), " cell=%.2f", dump->CellWidth());
	for (size_t offset = 0; offset < dump->CountBytes();
		 offset += BDumpView::kBytesPerLine) {
		size_t count = std::min<size_t>(BDumpView::kBytesPerLine,
			dump->CountBytes() - offset);
		// The last line may be short, so the frame ends at its last byte; count is at least 1
		// because offset is below CountBytes().
		BRect frame = dump->ByteFrame(offset)
			| dump->ByteFrame(offset + count - 1);
		if (frame.bottom < bounds.top || frame.top > bounds.bottom)
			continue;
		char label[24];
		snprintf(label, sizeof(label), "%04zx", offset);
		parts->push_back({label, frame,
			"offset=" + std::to_string(offset)
				+ " count=" + std::to_string(count) + cell});
	}
}


// The comma expression registers both functions during static initialization and then yields true.
const bool kReported = (ReportChannel::AddDescriber(DescribeDump),
	ReportChannel::AddPartLister(ListDumpLines), true);

}


BDumpView::BDumpView(BRect frame, const char* name, uint32 resizingMode,
	uint32 flags) :
	BView(frame, name, resizingMode, flags | B_FRAME_EVENTS),
	fHighlightOffset(0),
	fHighlightLength(0),
	fAnchor(0),
	fCursor(0),
	fHasSelection(false),
	fDragging(false),
	fScroller(new VerticalScroller),
	fCharWidth(7),
	fLineHeight(14),
	fBaseline(11),
	fOffsetDigits(4)
{
	(void)kReported;
	SetViewColor(ui_color(B_DOCUMENT_BACKGROUND_COLOR));
	// This runs UpdateMetrics, which replaces the starting sizes above and uses fScroller, so the
	// scroller must exist by now.
	SetFont(be_fixed_font);
}


BDumpView::~BDumpView()
{
	delete fScroller;
}


void
BDumpView::SetBytes(const uint8* bytes, size_t length)
{
	// With NULL the length is ignored and the dump becomes empty.
	fBytes.assign(bytes, bytes + (bytes != NULL ? length : 0));
	fHighlightOffset = fHighlightLength = 0;
	fAnchor = fCursor = 0;
	fHasSelection = false;
	fScroller->ScrollTo(0);
	// The number of offset digits and of lines depends on the new bytes.
	UpdateMetrics();
	Invalidate();
}


const uint8*
BDumpView::Bytes() const
{
	return fBytes.data();
}


size_t
BDumpView::CountBytes() const
{
	return fBytes.size();
}


void
BDumpView::SetHighlight(size_t offset, size_t length)
{
	if (offset >= fBytes.size())
		length = 0;
	// The inner min keeps the unsigned subtraction from wrapping. With 100 bytes, offset 90 and
	// length 20 leave 10; offset 120 leaves 0.
	length = std::min(length, fBytes.size() - std::min(offset, fBytes.size()));
	fHighlightOffset = length > 0 ? offset : 0;
	fHighlightLength = length;
	if (length > 0) {
		// The start matters most when a long range does not fit.
		ShowByte(offset + length - 1);
		ShowByte(offset);
	}
	Invalidate();
}


void
BDumpView::GetHighlight(size_t* offset, size_t* length) const
{
	*offset = fHighlightOffset;
	*length = fHighlightLength;
}


void
BDumpView::Select(size_t offset, size_t length)
{
	if (length == 0 || offset >= fBytes.size()) {
		fHasSelection = false;
		fAnchor = fCursor = 0;
	} else {
		fHasSelection = true;
		fAnchor = offset;
		// The cursor is the last selected byte, not the one after it: offset 10 and length 4 give
		// anchor 10 and cursor 13.
		fCursor = std::min(offset + length, fBytes.size()) - 1;
		ShowByte(fCursor);
	}
	Invalidate();
}


void
BDumpView::GetSelection(size_t* offset, size_t* length) const
{
	// A flag is needed because anchor and cursor both at 0 also describe a selection of the first
	// byte. Otherwise the two ends may stand either way round: anchor 13 and cursor 10 give offset
	// 10, length 4.
	if (!fHasSelection) {
		*offset = 0;
		*length = 0;
		return;
	}
	*offset = std::min(fAnchor, fCursor);
	*length = std::max(fAnchor, fCursor) - *offset + 1;
}


int32
BDumpView::ByteAt(BPoint where) const
{
	// The scroll bar covers part of the view, so a point on it belongs to no byte.
	if (fBytes.empty()
		|| (fScroller->Needed() && fScroller->Frame().Contains(where)))
		return -1;
	// From here y counts from the top of the first line, scrolled out of view or not.
	double y = fScroller->Value() + where.y - Bounds().top;
	if (y < 0)
		return -1;
	int32 line = int32(std::floor(y / fLineHeight));
	if (line >= CountLines())
		return -1;
	int32 column;
	float hexLeft = HexLeft();
	float asciiLeft = AsciiLeft();
	if (where.x >= hexLeft
		&& where.x < hexLeft + kBytesPerLine * 3 * fCharWidth)
		column = int32((where.x - hexLeft) / (3 * fCharWidth));
	else if (where.x >= asciiLeft
		&& where.x < asciiLeft + kBytesPerLine * fCharWidth)
		column = int32((where.x - asciiLeft) / fCharWidth);
	else
		return -1;
	size_t offset = size_t(line) * kBytesPerLine + size_t(column);
	// A column beyond the end of a short last line has no byte.
	return offset < fBytes.size() ? int32(offset) : -1;
}


BRect
BDumpView::ByteFrame(size_t offset) const
{
	int32 line = int32(offset / kBytesPerLine);
	float left = HexLeft() + (offset % kBytesPerLine) * 3 * fCharWidth;
	float top = LineTop(line);
	// The frame takes in the gap after the two digits. Both edges are rounded down and the right
	// one is reduced by 1, so neighbouring cells meet without overlapping.
	return BRect(std::floor(left), top, std::floor(left + 3 * fCharWidth) - 1,
		top + fLineHeight - 1);
}


float
BDumpView::CellWidth() const
{
	return 3 * fCharWidth;
}


float
BDumpView::LineHeight() const
{
	return fLineHeight;
}


double
BDumpView::ScrollOffset() const
{
	return fScroller->Value();
}


void
BDumpView::ScrollToOffset(double offset)
{
	if (fScroller->ScrollTo(offset))
		Invalidate();
}


bool
BDumpView::IsScrollBarShown() const
{
	return fScroller->Needed();
}


// #pragma mark - Hooks


void
BDumpView::Draw(BRect updateRect)
{
	rgb_color background = ViewColor();
	rgb_color text = ui_color(B_DOCUMENT_TEXT_COLOR);
	rgb_color highlight = make_color(255, 226, 140);
	rgb_color selection = ui_color(B_LIST_SELECTED_BACKGROUND_COLOR);
	rgb_color offsets = tint_color(background, B_DARKEN_4_TINT);

	SetHighColor(background);
	FillRect(updateRect);

	int32 first = std::max(0,
		int32(std::floor((fScroller->Value() + updateRect.top) / fLineHeight)));
	size_t selectionOffset;
	size_t selectionLength;
	GetSelection(&selectionOffset, &selectionLength);
	for (int32 line = first; line < CountLines(); line++) {
		float top = LineTop(line);
		if (top > updateRect.bottom)
			break;
		size_t start = size_t(line) * kBytesPerLine;
		size_t end = std::min(start + kBytesPerLine, fBytes.size());

		// Cuts a range down to the part on this line; an empty range or one on other lines paints
		// nothing.
		auto fill = [&](size_t offset, size_t length, rgb_color color) {
			size_t from = std::max(start, offset);
			size_t to = std::min(end, offset + length);
			if (from < to)
				FillSpan(from, to - 1, color);
		};
		// The highlight goes first, so that the selection covers it where they overlap, and the
		// text is drawn over both.
		fill(fHighlightOffset, fHighlightLength, highlight);
		if (IsFocus())
			fill(selectionOffset, selectionLength, selection);

		char offset[24];
		snprintf(offset, sizeof(offset), "%0*zx", int(fOffsetDigits), start);
		SetHighColor(offsets);
		DrawString(offset, BPoint(kInset, top + fBaseline));

		// Neither text gets a terminating zero, so DrawString is told the lengths.
		char hex[kBytesPerLine * 3 + 1];
		char ascii[kBytesPerLine + 1];
		size_t count = end - start;
		for (size_t i = 0; i < count; i++) {
			uint8 byte = fBytes[start + i];
			// Byte 0x41 becomes "41 " and "A"; 0x0a becomes "0a " and a dot.
			hex[3 * i] = kHexDigits[byte >> 4];
			hex[3 * i + 1] = kHexDigits[byte & 0xf];
			hex[3 * i + 2] = ' ';
			ascii[i] = byte >= 0x20 && byte < 0x7f ? char(byte) : '.';
		}
		SetHighColor(text);
		DrawString(hex, int32(count * 3), BPoint(HexLeft(), top + fBaseline));
		DrawString(ascii, int32(count), BPoint(AsciiLeft(), top + fBaseline));

		// Without the keys, the selection is only outlined.
		if (!IsFocus() && selectionLength > 0) {
			// Each line gets its own boxes, so a selection over three lines is outlined three
			// times in each column.
			size_t from = std::max(start, selectionOffset);
			size_t to = std::min(end, selectionOffset + selectionLength);
			if (from < to) {
				SetHighColor(selection);
				StrokeRect(ByteFrame(from) | ByteFrame(to - 1));
				StrokeRect(AsciiFrame(from) | AsciiFrame(to - 1));
			}
		}
	}

	// The scroll bar is drawn last because it lies over the lines.
	if (fScroller->Needed() && fScroller->Frame().Intersects(updateRect))
		fScroller->Draw(this);
}


void
BDumpView::MouseDown(BPoint where)
{
	if (!IsFocus())
		MakeFocus(true);
	// The scroll bar has the first claim on a click; one it takes does not touch the selection.
	if (fScroller->Needed() && fScroller->MouseDown(where)) {
		// Keeps moves and the release coming while the button is down, even when the pointer
		// leaves the view.
		SetMouseEventMask(B_POINTER_EVENTS);
		Invalidate();
		return;
	}
	int32 byte = ByteAt(where);
	if (byte < 0)
		return;
	int32 keys = 0;
	if (Window() != NULL && Window()->CurrentMessage() != NULL)
		Window()->CurrentMessage()->FindInt32("modifiers", &keys);
	// With shift the anchor stays and the selection grows to the clicked byte.
	MoveCursor(byte, (keys & B_SHIFT_KEY) != 0);
	fDragging = true;
	SetMouseEventMask(B_POINTER_EVENTS);
	if (Message() == NULL)
		return;
	// The offset goes into a copy, so the view's own message stays as it was set; an offset
	// already in it is dropped, leaving the clicked one alone.
	BMessage copy(*Message());
	copy.RemoveName("offset");
	copy.AddInt32("offset", byte);
	VerticalScroller::Send(this, this, &copy);
}


void
BDumpView::MouseMoved(BPoint where, uint32, const BMessage*)
{
	if (fScroller->MouseMoved(where)) {
		Invalidate();
		return;
	}
	if (!fDragging)
		return;
	int32 byte = ByteAt(where);
	// A pointer off the bytes leaves the selection as it is, and one still on the same byte causes
	// no redraw.
	if (byte >= 0 && size_t(byte) != fCursor)
		MoveCursor(byte, true);
}


void
BDumpView::MouseUp(BPoint)
{
	fDragging = false;
	if (fScroller->Tracking()) {
		fScroller->MouseUp();
		Invalidate(fScroller->Frame());
	}
}


void
BDumpView::KeyDown(const char* bytes, int32 numBytes)
{
	if (numBytes != 1 || fBytes.empty()) {
		BView::KeyDown(bytes, numBytes);
		return;
	}
	int32 keys = 0;
	if (Window() != NULL && Window()->CurrentMessage() != NULL)
		Window()->CurrentMessage()->FindInt32("modifiers", &keys);
	bool extend = (keys & B_SHIFT_KEY) != 0;
	// Signed, so that a step before the first byte goes negative and MoveCursor can clamp it to 0.
	// With no selection, the arrow keys land on byte 0.
	int64 cursor = fHasSelection ? int64(fCursor) : 0;
	// A page is one line less than the view holds, but at least one: a height of 200 with lines of
	// 14 moves 13 lines.
	int64 page = kBytesPerLine
		* std::max<int64>(1, int64(Bounds().Height() / fLineHeight) - 1);
	switch (bytes[0]) {
		case B_LEFT_ARROW:
			MoveCursor(fHasSelection ? cursor - 1 : 0, extend);
			return;
		case B_RIGHT_ARROW:
			MoveCursor(fHasSelection ? cursor + 1 : 0, extend);
			return;
		case B_UP_ARROW:
			MoveCursor(cursor - kBytesPerLine, extend);
			return;
		case B_DOWN_ARROW:
			MoveCursor(fHasSelection ? cursor + kBytesPerLine : 0, extend);
			return;
		case B_HOME:
			MoveCursor(cursor - cursor % kBytesPerLine, extend);
			return;
		case B_END:
			// On a short last line this lies past the end, and MoveCursor brings it back to the
			// last byte.
			MoveCursor(cursor - cursor % kBytesPerLine + kBytesPerLine - 1,
				extend);
			return;
		case B_PAGE_UP:
			MoveCursor(cursor - page, extend);
			return;
		case B_PAGE_DOWN:
			MoveCursor(cursor + page, extend);
			return;
		default:
			break;
	}
	BView::KeyDown(bytes, numBytes);
}


void
BDumpView::MakeFocus(bool focus)
{
	BView::MakeFocus(focus);
	// The selection changes between filled and outlined with the focus.
	Invalidate();
}


void
BDumpView::FrameResized(float newWidth, float newHeight)
{
	BView::FrameResized(newWidth, newHeight);
	UpdateScrollBar();
	Invalidate();
}


void
BDumpView::MessageReceived(BMessage* message)
{
	if (!fScroller->TakeWheel(message, this))
		BView::MessageReceived(message);
}


void
BDumpView::AttachedToWindow()
{
	BView::AttachedToWindow();
	UpdateScrollBar();
}


void
BDumpView::SetFont(const BFont* font, uint32 mask)
{
	BView::SetFont(font, mask);
	UpdateMetrics();
	Invalidate();
}


void
BDumpView::GetPreferredSize(float* width, float* height)
{
	if (width != NULL) {
		*width = std::ceil(AsciiLeft() + kBytesPerLine * fCharWidth + kInset
			+ ListScrollBar::kThickness);
	}
	if (height != NULL)
		*height = fLineHeight * std::max(CountLines(), int32(1)) - 1;
}


// #pragma mark - Private


void
BDumpView::UpdateMetrics()
{
	font_height height;
	GetFontHeight(&height);
	// The 2 extra pixels space the lines, one of them above the text, as the 1 in fBaseline shows.
	// Ascent 9.5, descent 2.5 and leading 1 give a line of 15 and a baseline of 11.
	fLineHeight = std::ceil(height.ascent + height.descent + height.leading)
		+ 2;
	fBaseline = std::floor(1 + height.ascent + height.leading / 2);
	// A fixed font: one digit is every character's width.
	fCharWidth = StringWidth("0123456789abcdef") / 16;
	// With exactly 0x10000 bytes the last offset is ffff, which still fits four digits.
	fOffsetDigits = fBytes.size() > 0x10000 ? 8 : 4;
	UpdateScrollBar();
}


void
BDumpView::UpdateScrollBar()
{
	BRect bounds = Bounds();
	// BRect includes both edges, so the + 1 makes the bar exactly kThickness pixels wide.
	fScroller->SetFrame(BRect(bounds.right - ListScrollBar::kThickness + 1,
		bounds.top, bounds.right, bounds.bottom));
	fScroller->SetContent(double(CountLines()) * fLineHeight,
		bounds.Height() + 1, fLineHeight);
}


int32
BDumpView::CountLines() const
{
	// Rounds up, so a partly filled line counts and no bytes make no lines.
	return int32((fBytes.size() + kBytesPerLine - 1) / kBytesPerLine);
}


float
BDumpView::LineTop(int32 line) const
{
	// Worked out in double and narrowed only after the scroll offset is taken off, since far down
	// a long dump a float would lose whole pixels.
	return float(
		Bounds().top + double(line) * fLineHeight - fScroller->Value());
}


float
BDumpView::HexLeft() const
{
	// The offset digits and a gap of two characters: four digits of width 7 put the hex at 46,
	// eight at 74.
	return std::floor(kInset + (fOffsetDigits + 2) * fCharWidth);
}


float
BDumpView::AsciiLeft() const
{
	return std::floor(HexLeft() + (kBytesPerLine * 3 + 1) * fCharWidth);
}


BRect
BDumpView::AsciiFrame(size_t offset) const
{
	float left = AsciiLeft() + (offset % kBytesPerLine) * fCharWidth;
	float top = LineTop(int32(offset / kBytesPerLine));
	return BRect(std::floor(left), top, std::floor(left + fCharWidth) - 1,
		top + fLineHeight - 1);
}


void
BDumpView::FillSpan(size_t first, size_t last, rgb_color color)
{
	SetHighColor(color);
	// Both bytes must be on the same line, as the joined frames would otherwise cover cells
	// outside the range.
	BRect hex = ByteFrame(first) | ByteFrame(last);
	// The gap after the last byte belongs to no byte.
	hex.right -= std::floor(fCharWidth);
	FillRect(hex);
	FillRect(AsciiFrame(first) | AsciiFrame(last));
}


void
BDumpView::MoveCursor(int64 to, bool extend)
{
	if (fBytes.empty())
		return;
	to = std::clamp<int64>(to, 0, int64(fBytes.size()) - 1);
	// Extending without a selection has no anchor to keep, so it starts a new one at this byte.
	if (!extend || !fHasSelection)
		fAnchor = size_t(to);
	fCursor = size_t(to);
	fHasSelection = true;
	ShowByte(fCursor);
	Invalidate();
}


void
BDumpView::ShowByte(size_t offset)
{
	double top = double(offset / kBytesPerLine) * fLineHeight;
	if (fScroller->Show(top, top + fLineHeight))
		Invalidate();
}
