#ifndef _DUMP_VIEW_H
#define _DUMP_VIEW_H

#include <Invoker.h>
#include <View.h>

#include <vector>

class VerticalScroller;

// Bytes as a hex and ASCII dump, sixteen a line after the line's offset,
// with a highlighted range (what the caller points at) and a selection of
// its own (what the keys and the mouse choose). A vertical scroll bar shows
// when the lines do not fit.
//
// A click on a byte, in the hex or the ASCII part, selects it and sends a
// copy of the invoker's message with "offset" (int32) to the target, or to
// the window without one; a drag or a Shift click extends the selection.
// Keys: the arrows move the selected byte (Up and Down by a line), Home and
// End to the line's ends, the page keys by a page; with Shift they extend
// the selection.
class BDumpView : public BView, public BInvoker {
public:
	static const int32 kBytesPerLine = 16;

	BDumpView(BRect frame, const char* name, uint32 resizingMode,
		uint32 flags = B_WILL_DRAW | B_NAVIGABLE);
	virtual ~BDumpView();

	// Copies the bytes; the highlight and the selection go.
	void SetBytes(const uint8* bytes, size_t length);
	const uint8* Bytes() const;
	size_t CountBytes() const;

	// Scrolls the range into view; length 0 highlights nothing. Clipped to
	// the bytes.
	void SetHighlight(size_t offset, size_t length);
	void GetHighlight(size_t* offset, size_t* length) const;
	// length 0 selects nothing.
	void Select(size_t offset, size_t length);
	void GetSelection(size_t* offset, size_t* length) const;

	// The byte under the point, or -1.
	int32 ByteAt(BPoint where) const;
	// The byte's hex cell and its character, in the view's coordinates.
	BRect ByteFrame(size_t offset) const;
	BRect AsciiFrame(size_t offset) const;
	// The width of one byte's cell in the hex part.
	float CellWidth() const;
	float LineHeight() const;
	double ScrollOffset() const;
	void ScrollToOffset(double offset);
	bool IsScrollBarShown() const;

	virtual void Draw(BRect updateRect);
	virtual void MouseDown(BPoint where);
	virtual void MouseMoved(BPoint where, uint32 transit,
		const BMessage* dragMessage);
	virtual void MouseUp(BPoint where);
	virtual void KeyDown(const char* bytes, int32 numBytes);
	virtual void MakeFocus(bool focus = true);
	virtual void FrameResized(float newWidth, float newHeight);
	virtual void MessageReceived(BMessage* message);
	virtual void AttachedToWindow();
	virtual void SetFont(const BFont* font, uint32 mask = B_FONT_ALL);
	virtual void GetPreferredSize(float* width, float* height);

private:
	void UpdateMetrics();
	void UpdateScrollBar();
	int32 CountLines() const;
	float LineTop(int32 line) const;
	float HexLeft() const;
	float AsciiLeft() const;
	void MoveCursor(int64 to, bool extend);
	void ShowByte(size_t offset);
	// Fills the hex and ASCII cells of the bytes first to last of one line.
	void FillSpan(size_t first, size_t last, rgb_color color);

	std::vector<uint8> fBytes;
	size_t fHighlightOffset;
	size_t fHighlightLength;
	// The selection runs from the anchor to the cursor, both included.
	size_t fAnchor;
	size_t fCursor;
	bool fHasSelection;
	bool fDragging;
	VerticalScroller* fScroller;
	float fCharWidth;
	float fLineHeight;
	float fBaseline;
	int32 fOffsetDigits;
};

#endif
