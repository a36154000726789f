#ifndef RAYDRIFT_INSPECTOR_WINDOW_H
#define RAYDRIFT_INSPECTOR_WINDOW_H

#include <Window.h>

#include <string>
#include <vector>

class BDumpView;
class BOutlineView;
class BPacket;

// One frame looked at closely: the tree of its fields over a dump of its
// bytes, titled "Frame " and its number. It keeps copies of the bytes, the
// time stamps and the fields, so it outlives the capture, the list's rows
// and the add-on that decoded it. Selecting a field highlights its bytes,
// and a click on a byte selects the innermost field holding it.
class InspectorWindow : public BWindow {
public:
	// firstTimestamp: the capture's first frame's, for the relative time.
	InspectorWindow(BPoint where, int32 number, const BPacket& packet,
		int64 firstTimestamp);

	virtual void MessageReceived(BMessage* message);

	// Where the next inspector of a window with that frame goes: a step
	// down and right of the last, from the window's corner.
	static BPoint CascadeFrom(BRect frame);

	// What Ctrl+C puts on the clipboard now: the selected field as
	// "label: value", or the dump's selected bytes as hex while it has
	// the keys.
	std::string CopyText() const;

private:
	struct Entry {
		uint32 fOffset;
		uint32 fLength;
		std::string fCopy;
	};

	void AddTimes(int64 timestamp, int64 firstTimestamp);
	void AddFields(const std::vector<uint8>& frame);
	int32 AddEntry(const std::string& label, int32 parent, uint32 offset,
		uint32 length, const std::string& copy);
	void FieldSelected(int32 index);
	void ByteClicked(int32 offset);

	BOutlineView* fFields;
	BDumpView* fDump;
	std::vector<Entry> fEntries;
};

#endif
