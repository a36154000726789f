#ifndef _FILE_LIST_VIEW_H
#define _FILE_LIST_VIEW_H

#include <ListScrollBar.h>
#include <PanelEntry.h>
#include <ScrollBarPress.h>
#include <View.h>

#include <string>
#include <vector>

// What the list posts to its window.
enum {
	// The user changed the selection ("index", -1 for none, and "name").
	FILE_LIST_SELECTION_CHANGED = 'flsc',
	// Double-click or Enter on an entry ("index", "name"). The name tells
	// whether the entry is still the one at that index when the message is
	// read.
	FILE_LIST_INVOKED = 'fliv',
	// Backspace: the parent folder was asked for.
	FILE_LIST_GO_UP = 'flup',
};

// The entries of one folder, folders first and then files, each group by
// name (case-folded, then byte order), with single selection by mouse
// and keys, a wheel and a scroll bar of its own. Typing selects the first
// entry whose name starts with what was typed; keys that follow within
// kTypeAheadInterval of each other lengthen the prefix.
class FileListView : public BView {
public:
	typedef PanelEntry Item;

	// How long the list waits for the next key of a name, in microseconds.
	static constexpr bigtime_t kTypeAheadInterval = 1000000;

	FileListView(BRect frame, const char* name, uint32 resizingMode);
	virtual ~FileListView();

	// Replaces the entries; the one named keepSelected stays selected, and
	// with keepScroll the list stays scrolled where it was as far as it can.
	void SetItems(std::vector<Item> items, const char* keepSelected,
		bool keepScroll);
	int32 CountItems() const;
	const Item* ItemAt(int32 index) const;
	int32 IndexOf(const char* name) const;

	// Where the entry is drawn now, in the view's coordinates.
	BRect ItemFrame(int32 index) const;

	int32 CurrentSelection() const;
	// Selects without telling the window; -1 selects nothing.
	void Select(int32 index);
	void ScrollToSelection();

	// Shown in the empty list, e.g. why there is nothing.
	void SetEmptyText(const char* text);

	virtual void Draw(BRect updateRect);
	virtual void MouseDown(BPoint where);
	virtual void MouseUp(BPoint where);
	virtual void MouseMoved(BPoint where, uint32 transit,
		const BMessage* dragMessage);
	virtual void KeyDown(const char* bytes, int32 numBytes);
	virtual void MakeFocus(bool focus = true);
	virtual void MessageReceived(BMessage* message);
	virtual void FrameResized(float newWidth, float newHeight);

private:
	struct Row {
		Item item;
		std::string key;
		// The name as drawn, elided to the width it was made for.
		std::string shown;
		float shownWidth;
	};

	float RowHeight() const;
	BRect ListFrame() const;
	// The bar as it is now: its frame and the share of the list in view.
	ListScrollBar ScrollBar() const;
	// An arrow steps a row, the track a page.
	void Step(ListScrollBar::Part part);
	float ContentHeight() const;
	float MaxScroll() const;
	int32 VisibleRows() const;
	int32 RowAt(BPoint where) const;
	void SetScroll(float offset);
	void DrawIcon(BRect frame, bool isFolder);
	void UserSelect(int32 index);
	// False when the message could not be made or queued.
	bool Post(uint32 what, int32 index);
	int32 CurrentModifiers() const;
	// When the key being handled was pressed.
	bigtime_t CurrentWhen() const;
	// False when the key is none that names are typed with.
	bool TypeAhead(const char* bytes, int32 numBytes);

	std::vector<Row> fRows;
	int32 fSelection;
	float fScroll;
	std::string fEmptyText;
	ScrollBarPress fPress;
	// What was typed so far, and when its last key came.
	std::string fTyped;
	bigtime_t fTypedWhen;
};

#endif
