/*
 * Appends lines of text about windows to a file, and does nothing while no file is open.
 * WindowShown writes a line at once when a window appears or goes; the rest comes from the
 * destructor of Dispatch, which builds the window's whole description, writes it if it differs
 * from the last one, and adds an idle line once nothing is queued or left to draw. One Channel
 * serves all threads, and its mutex is held while views are described, so a describer or part
 * lister must not call WindowShown, AddDescriber or AddPartLister. Until WindowShown has entered a
 * window in the map, its dispatches write nothing.
 */
#include "ReportChannel.h"

#include "MenuWindow.h"

#include <Alert.h>
#include <Control.h>
#include <MenuBar.h>
#include <MenuField.h>
#include <MenuItem.h>
#include <TextControl.h>
#include <View.h>
#include <Window.h>

#include <WindowSurface.h>

#include <DisplayScale.h>

#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <map>
#include <mutex>
#include <unistd.h>
#include <vector>

namespace {

const char* const kVariable = "RAYDRIFT_UI_REPORT";

// What the channel last said of a shown window, so a message that changed
// nothing says nothing.
struct Shown {
	// The last layout text in full. It starts empty, and a layout has at least its first line, so
	// the first dispatch after a window is shown writes one.
	std::string fLayout;
	bool fIdleSaid = false;
};


// fFile is set before any other thread can reach the channel and stays as it is, so IsOn reads it
// without the lock. The members after fLock are used only under it.
struct Channel {
	int fFile = -1;
	std::mutex fLock;
	std::map<thread_id, Shown> fShown;
	std::vector<ReportChannel::Describer> fDescribers;
	std::vector<ReportChannel::PartLister> fPartListers;
};


Channel*
OpenChannel()
{
	Channel* channel = new Channel;
	const char* path = getenv(kVariable);
	if (path != NULL && path[0] != '\0') {
		// O_APPEND puts each write at the file's end, so earlier reports stay. O_CLOEXEC keeps the
		// descriptor out of programs this process executes.
		channel->fFile = open(path, O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC,
			0644);
		// Only a test sets the variable; it hears why its report is missing.
		if (channel->fFile < 0)
			fprintf(stderr, "%s: %s: %s\n", kVariable, path, strerror(errno));
	}
	return channel;
}


Channel&
TheChannel()
{
	// Never destroyed: windows may still report while the process exits.
	static Channel* channel = OpenChannel();
	return *channel;
}


bool
IsOn()
{
	return TheChannel().fFile >= 0;
}


// A field: tabs and line ends would split the line.
std::string
Field(const char* text)
{
	// NULL becomes an empty field, so the number of tabs in a line does not depend on missing
	// names or labels.
	std::string field = text != NULL ? text : "";
	for (char& c : field) {
		if (c == '\t' || c == '\n' || c == '\r')
			c = ' ';
	}
	return field;
}


// Rectangles are reported in the device's pixels, where input tools such
// as xdotool click.
std::string
Field(BRect logical, float scale)
{
	BRect rect = DisplayScale::Place(logical, scale);
	char text[64];
	// floorf rounds down on both sides of zero, where the int conversion alone would turn -0.5
	// into 0 instead of -1. Four ints of at most 11 characters, three spaces and the end take 48
	// of the 64 bytes.
	snprintf(text, sizeof(text), "%d %d %d %d", int(floorf(rect.left)),
		int(floorf(rect.top)), int(floorf(rect.right)),
		int(floorf(rect.bottom)));
	return text;
}


void
AddWord(std::string* words, const std::string& word)
{
	if (!words->empty())
		*words += ' ';
	*words += word;
}


void
AddLine(std::string* lines, const char* kind, thread_id window,
	std::initializer_list<std::string> fields)
{
	*lines += kind;
	*lines += '\t';
	*lines += std::to_string(window);
	for (const std::string& field : fields) {
		*lines += '\t';
		*lines += field;
	}
	*lines += '\n';
}


// Goes on after a short write or an interrupting signal; another failure drops the rest without a
// word. An empty string writes nothing, so callers need not test for it. The caller holds fLock,
// which keeps lines of two windows apart.
void
Write(Channel& channel, const std::string& lines)
{
	const char* at = lines.data();
	size_t left = lines.size();
	while (left > 0) {
		ssize_t written = write(channel.fFile, at, left);
		if (written < 0 && errno == EINTR)
			continue;
		if (written <= 0)
			return;
		at += written;
		left -= size_t(written);
	}
}


void
DescribeItems(BMenuBar* bar, thread_id window, float scale, std::string* lines)
{
	for (int32 i = 0; i < bar->CountItems(); i++) {
		BMenuItem* item = bar->ItemAt(i);
		std::string state;
		// An item counts as disabled when its whole bar is, whatever its own flag says.
		if (!item->IsEnabled() || !bar->IsEnabled())
			AddWord(&state, "disabled");
		if (item->IsMarked())
			AddWord(&state, "marked");
		if (item->Submenu() != NULL)
			AddWord(&state, "submenu");
		AddLine(lines, "item", window,
			{Field(item->Label()),
				Field(bar->ConvertToScreen(item->Frame()), scale), state});
	}
}


// Walks the tree depth first. A hidden view ends the walk for its whole subtree, while a view
// without a name only lacks lines of its own: its children are still visited.
void
DescribeView(Channel& channel, BView* view, thread_id window, float scale,
	std::string* lines)
{
	if (view->IsHidden())
		return;
	const char* name = view->Name();
	if (name != NULL && name[0] != '\0') {
		const char* label = NULL;
		std::string state;
		if (view->IsFocus())
			AddWord(&state, "focus");
		if (BControl* control = dynamic_cast<BControl*>(view)) {
			label = control->Label();
			if (!control->IsEnabled())
				AddWord(&state, "disabled");
			AddWord(&state, "value=" + std::to_string(control->Value()));
		} else if (BMenuField* field = dynamic_cast<BMenuField*>(view)) {
			label = field->Label();
			if (!field->IsEnabled())
				AddWord(&state, "disabled");
		}
		// Describers run after the built-in words and get the state so far, so they append to it.
		for (ReportChannel::Describer describer : channel.fDescribers)
			describer(view, &state);
		AddLine(lines, "view", window,
			{Field(name), Field(view->ConvertToScreen(view->Bounds()), scale),
				Field(label), state});
		if (BTextControl* text = dynamic_cast<BTextControl*>(view))
			AddLine(lines, "text", window, {Field(name), Field(text->Text())});
		std::vector<ReportChannel::Part> parts;
		for (ReportChannel::PartLister lister : channel.fPartListers)
			lister(view, &parts);
		for (const ReportChannel::Part& part : parts) {
			AddLine(lines, "part", window,
				{Field(name), Field(part.fLabel.c_str()),
					Field(view->ConvertToScreen(part.fRect), scale),
					part.fState});
		}
	}
	// Outside the test for a name, so a menu bar without one still lists its items.
	if (BMenuBar* bar = dynamic_cast<BMenuBar*>(view))
		DescribeItems(bar, window, scale, lines);
	for (int32 i = 0; i < view->CountChildren(); i++)
		DescribeView(channel, view->ChildAt(i), window, scale, lines);
}


std::string
Layout(Channel& channel, BWindow* window, thread_id id, float scale)
{
	std::string lines;
	std::string state = window->IsActive() ? "active" : "";
	// A scale of 1.5 adds "scale=1.5"; at exactly 1 the word is left out.
	if (scale != 1) {
		char words[32];
		snprintf(words, sizeof(words), "scale=%g", scale);
		AddWord(&state, words);
	}
	AddLine(&lines, "layout", id,
		{Field(window->Title()), Field(window->Frame(), scale), state});
	for (int32 i = 0; i < window->CountChildren(); i++)
		DescribeView(channel, window->ChildAt(i), id, scale, &lines);
	// The items of an open menu come from the window's own list with flag bits, not from child
	// views.
	if (MenuWindow* menu = dynamic_cast<MenuWindow*>(window)) {
		for (const MenuWindow::Item& item : menu->Items()) {
			std::string state;
			if ((item.flags & kMenuEntryEnabled) == 0)
				AddWord(&state, "disabled");
			if ((item.flags & kMenuEntryMarked) != 0)
				AddWord(&state, "marked");
			if ((item.flags & kMenuEntrySubmenu) != 0)
				AddWord(&state, "submenu");
			if ((item.flags & kMenuEntryHighlighted) != 0)
				AddWord(&state, "highlighted");
			AddLine(&lines, "item", id,
				{Field(item.label.String()),
					Field(window->ConvertToScreen(item.frame), scale), state});
		}
	}
	if (BAlert* alert = dynamic_cast<BAlert*>(window))
		AddLine(&lines, "alert", id, {Field(alert->Text())});
	return lines;
}

}


// A window without a thread has no id to report under and is skipped. The surface is read only
// when shown is true.
void
ReportChannel::WindowShown(BWindow* window, const WindowSurface* surface,
	bool shown)
{
	if (!IsOn() || window->Thread() < 0)
		return;
	Channel& channel = TheChannel();
	thread_id id = window->Thread();
	std::string lines;
	std::lock_guard<std::mutex> lock(channel.fLock);
	if (shown) {
		AddLine(&lines, "shown", id,
			{Field(window->Title()), Field(window->Frame(), surface->Scale())});
		// Shown again, it says its layout again.
		channel.fShown[id] = Shown();
	} else {
		// Nothing was erased when the window was never reported shown or is already reported
		// hidden, so hiding and then quitting gives one hidden line.
		if (channel.fShown.erase(id) == 0)
			return;
		AddLine(&lines, "hidden", id, {Field(window->Title())});
	}
	Write(channel, lines);
}


// Takes the redraw count before the message is handled, for the destructor to compare with.
ReportChannel::Dispatch::Dispatch(BWindow* window,
	const WindowSurface* surface) :
	fWindow(window),
	fSurface(surface),
	fRedraws(IsOn() ? window->CountRedraws() : 0)
{
}


// Runs when the message is done, so the window and the surface must outlive this object. If the
// message hid the window, its entry is gone and nothing is written.
ReportChannel::Dispatch::~Dispatch()
{
	if (!IsOn())
		return;
	Channel& channel = TheChannel();
	thread_id id = fWindow->Thread();
	std::lock_guard<std::mutex> lock(channel.fLock);
	auto found = channel.fShown.find(id);
	if (found == channel.fShown.end())
		return;
	Shown& shown = found->second;
	std::string lines;
	std::string layout = Layout(channel, fWindow, id, fSurface->Scale());
	if (layout != shown.fLayout) {
		lines = layout;
		shown.fLayout = layout;
		shown.fIdleSaid = false;
	}
	// A redraw that leaves the layout text the same still calls for a new idle line.
	if (fWindow->CountRedraws() != fRedraws)
		shown.fIdleSaid = false;
	// With two messages queued, the first changing a label and the second nothing, the first
	// dispatch writes the layout alone and the second writes just the idle line.
	if (!shown.fIdleSaid && !fSurface->NeedsUpdate()
		&& fWindow->CountQueuedMessages() == 0) {
		AddLine(&lines, "idle", id, {Field(fWindow->Title())});
		shown.fIdleSaid = true;
	}
	Write(channel, lines);
}


// Describers are kept for the life of the process, and one added twice runs twice.
void
ReportChannel::AddDescriber(Describer describer)
{
	Channel& channel = TheChannel();
	std::lock_guard<std::mutex> lock(channel.fLock);
	channel.fDescribers.push_back(describer);
}


void
ReportChannel::AddPartLister(PartLister lister)
{
	Channel& channel = TheChannel();
	std::lock_guard<std::mutex> lock(channel.fLock);
	channel.fPartListers.push_back(lister);
}
