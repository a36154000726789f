/*
 * Shows one frame as a tree of fields above a dump of its bytes and keeps the two in step. The
 * constructor fills the tree through AddTimes and AddFields, which both go through AddEntry; it
 * records each item's byte range and copy text in fEntries. An item's index in the tree is also
 * its index there, and both directions rely on that: FieldSelected looks up the range to
 * highlight, and ByteClicked searches the ranges for the item to select.
 */
#include "app/InspectorWindow.h"

#include "capture/Packet.h"
#include "handler/FieldTree.h"

#include <AppDefs.h>
#include <Clipboard.h>
#include <DumpView.h>
#include <MessageFilter.h>
#include <OutlineView.h>
#include <Screen.h>
#include <String.h>

#include <algorithm>
#include <atomic>
#include <cinttypes>
#include <cmath>
#include <cstdio>
#include <ctime>

namespace {

enum {
	kMsgFieldSelected = 'Ifld',
	kMsgByteClicked = 'Ibyt',
};

const float kWidth = 560;
const float kHeight = 480;
// The share of the height the tree takes; the dump has the rest.
const float kFieldsShare = 0.55f;
const float kCascadeStep = 24;
const int32 kCascadeSteps = 8;
const char kHexDigits[] = "0123456789abcdef";

// Shared by all inspector windows; atomic, so callers on different threads still get different
// steps.
std::atomic<int32> sCascade(0);


// Escape closes; Ctrl+C copies at once, while the keys that chose what it
// copies are the last thing the window handled.
filter_result
key_filter(BMessage* message, BHandler**, BMessageFilter* filter)
{
	int8 byte = 0;
	message->FindInt8("byte", &byte);
	if (byte == B_ESCAPE) {
		// Posted rather than called, so the window quits from its own loop after this key message
		// is done with.
		filter->Looper()->PostMessage(B_QUIT_REQUESTED);
		return B_SKIP_MESSAGE;
	}
	uint32 modifiers = uint32(message->GetInt32("modifiers", 0));
	// Falls back on the typed byte when the message carries no raw_char.
	int32 key = message->GetInt32("raw_char", uint8(byte));
	InspectorWindow* window = dynamic_cast<InspectorWindow*>(filter->Looper());
	if ((modifiers & B_COMMAND_KEY) != 0
		&& (modifiers & (B_SHIFT_KEY | B_OPTION_KEY)) == 0
		&& (key == 'c' || key == 'C') && window != NULL) {
		be_clipboard->SetText(window->CopyText().c_str());
		return B_SKIP_MESSAGE;
	}
	return B_DISPATCH_MESSAGE;
}


// Whole seconds and microseconds, the microseconds never negative, so a
// time before the epoch or the first frame still reads right.
void
SplitMicros(int64 micros, int64* seconds, int64* rest)
{
	*seconds = micros / 1000000;
	*rest = micros % 1000000;
	// Division rounds toward zero, so -1 microsecond first gives 0 and -1; this turns it into
	// second -1 and 999999 microseconds.
	if (*rest < 0) {
		*rest += 1000000;
		*seconds -= 1;
	}
}


std::string
LocalTime(int64 timestamp)
{
	int64 seconds;
	int64 micros;
	SplitMicros(timestamp, &seconds, &micros);
	time_t when = time_t(seconds);
	struct tm local;
	char text[64];
	if (localtime_r(&when, &local) == NULL
		|| strftime(text, sizeof(text), "%Y-%m-%d %H:%M:%S", &local) == 0)
		snprintf(text, sizeof(text), "%" PRId64, seconds);
	char zone[16] = "";
	strftime(zone, sizeof(zone), "%Z", &local);
	char full[96];
	snprintf(full, sizeof(full), "%s.%06" PRId64 " %s", text, micros, zone);
	return full;
}


std::string
RelativeTime(int64 micros)
{
	char text[48];
	bool negative = micros < 0;
	// Negated as unsigned, so even the lowest int64 has a magnitude. Sign and magnitude are
	// printed apart: -1500000 reads "-1.500000".
	uint64 magnitude = negative ? uint64(0) - uint64(micros) : uint64(micros);
	snprintf(text, sizeof(text), "%s%" PRIu64 ".%06" PRIu64,
		negative ? "-" : "", magnitude / 1000000, magnitude % 1000000);
	return text;
}

}


InspectorWindow::InspectorWindow(BPoint where, int32 number,
	const BPacket& packet, int64 firstTimestamp) :
	BWindow(BRect(where.x, where.y, where.x + kWidth - 1,
				where.y + kHeight - 1),
		(BString("Frame ") << number).String(), B_DOCUMENT_WINDOW, 0)
{
	BRect bounds = Bounds();
	BRect fieldsFrame = bounds;
	// At the opening size the bounds' height is 479, so the tree ends at 263, the divider is the
	// single row 264 and the dump starts at 265.
	fieldsFrame.bottom = std::floor(bounds.Height() * kFieldsShare);
	fFields = new BOutlineView(fieldsFrame, "fields",
		B_FOLLOW_LEFT_RIGHT | B_FOLLOW_TOP);
	fFields->SetSelectionMessage(new BMessage(kMsgFieldSelected));

	BRect dividerFrame = bounds;
	dividerFrame.top = dividerFrame.bottom = fieldsFrame.bottom + 1;
	BView* divider = new BView(dividerFrame, NULL,
		B_FOLLOW_LEFT_RIGHT | B_FOLLOW_TOP, 0);
	divider->SetViewColor(
		tint_color(ui_color(B_PANEL_BACKGROUND_COLOR), B_DARKEN_2_TINT));

	BRect dumpFrame = bounds;
	dumpFrame.top = dividerFrame.bottom + 1;
	// Following all sides, the dump takes up any change in the window's height while the tree
	// keeps its own.
	fDump = new BDumpView(dumpFrame, "dump", B_FOLLOW_ALL_SIDES);
	fDump->SetMessage(new BMessage(kMsgByteClicked));

	// The frame's own copy: the capture may be cleared or replaced while
	// this window stays open.
	std::vector<uint8> frame(packet.fData, packet.fData + packet.fLength);
	fDump->SetBytes(frame.data(), frame.size());
	AddTimes(packet.fTimestamp, firstTimestamp);
	AddFields(frame);

	AddChild(fFields);
	AddChild(divider);
	AddChild(fDump);
	// Comes after AddChild because a view can take the focus only once it is in a window.
	fFields->MakeFocus(true);

	AddShortcut('W', 0, new BMessage(B_QUIT_REQUESTED));
	AddCommonFilter(new BMessageFilter(B_ANY_DELIVERY, B_ANY_SOURCE, B_KEY_DOWN,
		key_filter));
	SetSizeLimits(240, 32768, 200, 32768);
}


void
InspectorWindow::MessageReceived(BMessage* message)
{
	switch (message->what) {
		case kMsgFieldSelected:
			FieldSelected(message->GetInt32("index", -1));
			break;
		case kMsgByteClicked:
			ByteClicked(message->GetInt32("offset", -1));
			break;
		default:
			BWindow::MessageReceived(message);
			break;
	}
}


BPoint
InspectorWindow::CascadeFrom(BRect frame)
{
	// Steps run from 1 to 8, offsets of 24 to 192 pixels, and then start over. In the limits
	// below, the screen's left and top are applied last, so on a screen smaller than the window
	// the top left corner stays visible.
	int32 step = sCascade.fetch_add(1) % kCascadeSteps + 1;
	BPoint where = frame.LeftTop()
		+ BPoint(kCascadeStep * step, kCascadeStep * step);
	// Not off the screen's right or bottom edge when the window is near it.
	BRect screen = BScreen().Frame();
	where.x = std::max(screen.left,
		std::min(where.x, screen.right - kWidth + 1));
	where.y = std::max(screen.top,
		std::min(where.y, screen.bottom - kHeight + 1));
	return where;
}


std::string
InspectorWindow::CopyText() const
{
	// The focus decides what is copied: the dump's selected bytes as hex without separators, or
	// else the selected item's text.
	if (fDump->IsFocus()) {
		size_t offset;
		size_t length;
		fDump->GetSelection(&offset, &length);
		std::string hex;
		for (size_t i = offset; i < offset + length; i++) {
			hex += kHexDigits[fDump->Bytes()[i] >> 4];
			hex += kHexDigits[fDump->Bytes()[i] & 0xf];
		}
		return hex;
	}
	int32 selected = fFields->CurrentSelection();
	// With no item selected there is nothing to copy, and the index must not reach fEntries.
	if (selected < 0 || selected >= int32(fEntries.size()))
		return std::string();
	return fEntries[selected].fCopy;
}


void
InspectorWindow::AddTimes(int64 timestamp, int64 firstTimestamp)
{
	std::string local = LocalTime(timestamp);
	// A length of 0 means no bytes: selecting this item highlights nothing, and a click in the
	// dump cannot pick it.
	AddEntry("Arrival time: " + local, -1, 0, 0, "Arrival time: " + local);
	std::string relative = RelativeTime(timestamp - firstTimestamp);
	AddEntry("Time since the first frame: " + relative + " seconds", -1, 0, 0,
		"Time since the first frame: " + relative);
}


void
InspectorWindow::AddFields(const std::vector<uint8>& frame)
{
	uint32 length = uint32(frame.size());
	std::string bytes = std::to_string(length)
		+ (length == 1 ? " byte" : " bytes");
	FieldTree tree;
	bool decoded = tree.Decode(frame.data(), length);
	// This entry spans the whole frame, so a click on a byte that no nested field holds falls back
	// on it.
	AddEntry("Frame: " + bytes
			+ (decoded ? "" : " (the decoder add-on has no details)"),
		-1, 0, length, "Frame: " + bytes);

	// Depth first, so that an item's number is its entry's index.
	struct Walker {
		// A local struct has no InspectorWindow of its own, so it carries the pointer; being
		// declared inside a member function, it may still call the private AddEntry.
		InspectorWindow* window;
		void Walk(const std::vector<FieldNode>& fields, int32 parent)
		{
			for (const FieldNode& field : fields) {
				// The label reads "label: value" already; bytes it only
				// counts, so theirs follow it.
				std::string copy = field.label;
				if (field.kind == kFrameValueBytes && !field.bytes.empty())
					copy += ": " + FieldTree::ValueText(field);
				int32 item = window->AddEntry(field.label, parent, field.offset,
					field.length, copy);
				Walk(field.children, item);
				// Top-level groups open: their fields are what one looks
				// for first.
				if (parent < 0)
					window->fFields->SetExpanded(item, true);
			}
		}
	} walker = {this};
	walker.Walk(tree.Fields(), -1);
}


int32
InspectorWindow::AddEntry(const std::string& label, int32 parent, uint32 offset,
	uint32 length, const std::string& copy)
{
	// The two additions must stay paired and in this order of calls, or the tree's indexes would
	// point at other items' ranges.
	int32 item = fFields->AddItem(label.c_str(), parent);
	fEntries.push_back(Entry{offset, length, copy});
	return item;
}


void
InspectorWindow::FieldSelected(int32 index)
{
	if (index < 0 || index >= int32(fEntries.size())) {
		// Also reached with -1, which MessageReceived passes when the message has no index; the
		// old highlight goes.
		fDump->SetHighlight(0, 0);
		return;
	}
	fDump->SetHighlight(fEntries[index].fOffset, fEntries[index].fLength);
}


void
InspectorWindow::ByteClicked(int32 offset)
{
	if (offset < 0)
		return;
	// The innermost field: the deepest whose bytes hold the offset, the
	// first of them where several lie as deep.
	int32 best = -1;
	int32 bestDepth = -1;
	for (int32 i = 0; i < int32(fEntries.size()); i++) {
		const Entry& entry = fEntries[i];
		// Subtracting after the first test avoids a sum that could overflow. With offset 4 and
		// length 6, byte 9 gives 5 and is inside, byte 10 gives 6 and is not.
		if (uint32(offset) < entry.fOffset
			|| uint32(offset) - entry.fOffset >= entry.fLength)
			continue;
		int32 depth = 0;
		for (int32 parent = fFields->ItemParent(i); parent >= 0;
			 parent = fFields->ItemParent(parent))
			depth++;
		// Strictly greater keeps the first of equals, and starting from -1 lets a top-level entry
		// at depth 0 win.
		if (depth > bestDepth) {
			best = i;
			bestDepth = depth;
		}
	}
	// A byte that no entry holds leaves the selection as it was.
	if (best >= 0)
		fFields->Select(best);
}
