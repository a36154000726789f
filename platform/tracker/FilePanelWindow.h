#ifndef _FILE_PANEL_WINDOW_H
#define _FILE_PANEL_WINDOW_H

#include <FilePanel.h>
#include <MessageFilter.h>
#include <Messenger.h>
#include <PanelNavigator.h>
#include <Window.h>

#include <string>

class BButton;
class BTextControl;
class FileListView;
class PanelLabel;

// The window of a BFilePanel: its views, keys and messages; where it is and
// how it moves is its navigator's. Every call from the panel is made with
// the window locked.
class FilePanelWindow : public BWindow {
public:
	FilePanelWindow(file_panel_mode mode, uint32 nodeFlavors, bool modal,
		bool hideWhenDone);
	virtual ~FilePanelWindow();

	// Shows the folder freshly read, or brings the panel to the front.
	void ShowPanel();
	void HidePanel();

	file_panel_mode Mode() const;
	void SetTarget(BMessenger target);
	BMessenger Target() const;
	// The panel keeps a copy; NULL restores the default message.
	void SetPanelMessage(const BMessage* message);
	void SetRefFilter(BRefFilter* filter);
	BRefFilter* RefFilter() const;
	void SetSaveText(const char* text);
	void SetButtonLabel(file_panel_button button, const char* label);
	void SetHideWhenDone(bool hideWhenDone);
	bool HidesWhenDone() const;
	void SetSource(const void* source);

	// An absolute path; a relative one is taken from the working directory.
	// Set while hidden, the panel is shown there next whatever folder was
	// used last.
	void SetFolder(const char* path);
	// While hidden, the folder it will be shown in.
	status_t GetFolderRef(entry_ref* ref) const;
	void Refresh();

	virtual void MessageReceived(BMessage* message);
	virtual bool QuitRequested();
	virtual void WindowActivated(bool active);

private:
	static filter_result KeyFilter(BMessage* message, BHandler** target,
		BMessageFilter* filter);

	void BuildViews();
	void Layout();
	// Shows what a move of the navigator left to show.
	void Present(PanelStep step);
	void GoUp();
	// Where showing starts: the folder set for it, else the one a file was
	// last opened from or saved in by any panel, else where it was.
	std::string StartFolder() const;
	void ToggleHidden();
	// True when the text named something to complete from.
	bool CompleteIn(BTextControl* field);
	void ShowMessage(const std::string& text);
	void ClearMessage();

	void ShowLocation(const char* text, bool selectAll);
	void HideLocation();
	void ButtonPressed();
	void ItemInvoked(int32 index);
	void SelectionChanged(int32 index);
	bool TakeLocation();
	void TakeName();
	// True when it went to a folder.
	bool TakeTyped(const std::string& text, bool fromLocation);

	void SendRef(const std::string& path);
	void AskToReplace(const std::string& folder, const std::string& name);
	void ReplaceAnswered(int32 which);
	bool SendSave(const std::string& folder, const std::string& name);
	bool Send(BMessage* message);
	void Cancel();
	uint32 MessageCode() const;

	file_panel_mode fMode;
	uint32 fNodeFlavors;
	bool fHideWhenDone;
	BMessenger fTarget;
	bool fTargetSet;
	BMessage* fMessage;
	const void* fSource;
	PanelNavigator fNavigator;
	bool fFolderSet;

	bool fAsking;
	std::string fAskFolder;
	std::string fAskName;
	bool fLocationShown;

	BView* fBackground;
	BButton* fUpButton;
	PanelLabel* fPathLabel;
	BTextControl* fLocationField;
	FileListView* fList;
	BTextControl* fNameField;
	PanelLabel* fMessageLabel;
	BButton* fCancelButton;
	BButton* fDefaultButton;
};

#endif
