#ifndef _FILE_PANEL_H
#define _FILE_PANEL_H

#include <EntryRef.h>
#include <Messenger.h>
#include <StorageDefs.h>

class BEntry;
class BMessage;
class BWindow;
class FilePanelWindow;

enum file_panel_mode {
	B_OPEN_PANEL,
	B_SAVE_PANEL,
};

enum file_panel_button {
	B_CANCEL_BUTTON,
	B_DEFAULT_BUTTON,
};

// Node flavours a panel offers; 0 means files.
enum {
	B_FILE_NODE = 0x01,
	B_SYMLINK_NODE = 0x02,
	B_DIRECTORY_NODE = 0x04,
	B_ANY_NODE = 0x07,
};

class BRefFilter {
public:
	virtual ~BRefFilter();
	virtual bool Filter(const entry_ref* ref, const char* name,
		bool isDirectory)
		= 0;
};

// A window for choosing a file to open or a name to save under: the current
// folder listed (folders first, by name; hidden entries shown and hidden
// again with Ctrl+H), folders entered by a double-click or Enter, typing in
// the list selecting by name, a button to go up, a location field for
// typing a path (Ctrl+L, or typing / or ~), and for saving a name field and
// a question before an existing file is replaced; Tab completes what is
// typed in either field. Panels start in the folder a file was last opened
// from or saved in by any panel, unless SetPanelDirectory was called since
// they were last shown. An open panel sends B_REFS_RECEIVED with the
// entry_ref "refs"; a save panel B_SAVE_REQUESTED with the entry_ref
// "directory" and the string "name". Cancelling sends B_CANCEL. A modal
// panel blocks the application's other windows while shown.
class BFilePanel {
public:
	BFilePanel(file_panel_mode mode = B_OPEN_PANEL, BMessenger* target = NULL,
		const entry_ref* directory = NULL, uint32 nodeFlavors = 0,
		bool allowMultipleSelection = true, BMessage* message = NULL,
		BRefFilter* filter = NULL, bool modal = false,
		bool hideWhenDone = true);
	virtual ~BFilePanel();

	void Show();
	void Hide();
	bool IsShowing() const;

	void SetTarget(BMessenger target);
	BMessenger Messenger() const;
	// A copy of message is sent instead of the default one, with the
	// panel's fields added; the caller keeps message.
	void SetMessage(BMessage* message);
	void SetRefFilter(BRefFilter* filter);
	BRefFilter* RefFilter() const;
	void SetSaveText(const char* text);
	void SetButtonLabel(file_panel_button button, const char* label);
	void SetHideWhenDone(bool hideWhenDone);
	bool HidesWhenDone() const;

	void SetPanelDirectory(const entry_ref* directory);
	void SetPanelDirectory(const char* directory);
	void GetPanelDirectory(entry_ref* directory) const;
	void Refresh();

	BWindow* Window() const;
	file_panel_mode PanelMode() const;

private:
	BFilePanel(const BFilePanel&) = delete;
	BFilePanel& operator=(const BFilePanel&) = delete;

	// Locks the window, which may be gone when the application closed it.
	FilePanelWindow* LockWindow() const;

	const file_panel_mode fMode;
	FilePanelWindow* fWindow;
	BMessenger fWindowMessenger;
};

#endif
