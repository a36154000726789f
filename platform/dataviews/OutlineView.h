#ifndef _OUTLINE_VIEW_H
#define _OUTLINE_VIEW_H

#include <Invoker.h>
#include <View.h>

#include <string>
#include <vector>

class VerticalScroller;

// A tree of labelled rows, each open or closed, with one selected row and
// a vertical scroll bar. Items are numbered in the order they are added,
// and an item's children are added after it; a closed item hides them.
//
// Keys: Up and Down move the selection over the rows shown, Home, End and
// the page keys by more; Right opens a closed item or goes to the first
// child of an open one; Left closes an open item or goes to the parent;
// Enter opens or closes. A click selects, a click on the triangle or a
// double click opens or closes. Each change of the selection sends a copy
// of the selection message with "index" (int32, -1 for none) to the target,
// or to the window without one.
class BOutlineView : public BView, public BInvoker {
public:
	BOutlineView(BRect frame, const char* name, uint32 resizingMode,
		uint32 flags = B_WILL_DRAW | B_NAVIGABLE);
	virtual ~BOutlineView();

	// parent -1 for a top-level item; otherwise an item added earlier.
	// Returns the new item's number, or -1 for a parent that is none.
	int32 AddItem(const char* label, int32 parent = -1);
	void Clear();
	int32 CountItems() const;
	const char* ItemLabel(int32 item) const;
	int32 ItemParent(int32 item) const;
	bool HasChildren(int32 item) const;

	void SetExpanded(int32 item, bool expanded);
	bool IsExpanded(int32 item) const;
	// Whether every ancestor of the item is open.
	bool IsItemShown(int32 item) const;

	// Opens the item's ancestors and scrolls it into view; -1 selects
	// nothing.
	void Select(int32 item);
	int32 CurrentSelection() const;

	void SetSelectionMessage(BMessage* message);
	BMessage* SelectionMessage() const;

	// The rows shown, top to bottom, as item numbers, and each one's
	// rectangle in the view's coordinates (its place in the content less
	// the scrolled offset; it may lie outside the bounds).
	const std::vector<int32>& ShownItems() const;
	BRect RowFrame(int32 row) const;
	float RowHeight() const;
	// Content pixels scrolled past, and the scroll bar.
	double ScrollOffset() const;
	void ScrollToOffset(double offset);
	BRect ScrollBarFrame() const;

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
	struct Item {
		std::string fLabel;
		int32 fParent;
		int32 fFirstChild;
		int32 fNextSibling;
		int32 fLastChild;
		int32 fDepth;
		bool fExpanded;
	};

	void Rebuild();
	void UpdateScrollBar();
	BRect ContentFrame() const;
	int32 RowAt(BPoint where) const;
	int32 RowOf(int32 item) const;
	BRect TriangleFrame(int32 row) const;
	void SetSelection(int32 item, bool notify);
	void MoveSelectionBy(int32 rows);
	void ScrollToSelection();

	std::vector<Item> fItems;
	std::vector<int32> fShown;
	int32 fLastTopLevel;
	int32 fSelection;
	BMessage* fSelectionMessage;
	VerticalScroller* fScroller;
	float fRowHeight;
	float fBaseline;
};

#endif
