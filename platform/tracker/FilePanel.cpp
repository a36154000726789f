/*
 * Gives an application its handle on a file panel, while a FilePanelWindow does the work. The
 * constructor creates and sets up the window; after that, calls lock it, pass the request on and
 * unlock it. The lock is taken through a messenger, so once the window is gone requests do nothing
 * and getters return a default. The destructor ends the window if it still exists.
 */
#include <FilePanel.h>

#include <FilePanelWindow.h>
#include <Message.h>
#include <Path.h>


BRefFilter::~BRefFilter()
{
}


BFilePanel::BFilePanel(file_panel_mode mode, BMessenger* target,
	const entry_ref* directory, uint32 nodeFlavors, bool allowMultipleSelection,
	BMessage* message, BRefFilter* filter, bool modal, bool hideWhenDone) :
	fMode(mode),
	fWindow(new FilePanelWindow(mode, nodeFlavors, modal, hideWhenDone))
{
	// One entry is chosen at a time whatever allowMultipleSelection says.
	(void)allowMultipleSelection;
	// Must be set before SetPanelDirectory below, which reaches the window by locking through this
	// messenger.
	fWindowMessenger = BMessenger(fWindow);
	// The window sends this pointer back as "source" in B_CANCEL, which lets a target with several
	// panels tell them apart.
	fWindow->SetSource(this);
	if (target != NULL)
		fWindow->SetTarget(*target);
	if (directory != NULL)
		SetPanelDirectory(directory);
	if (message != NULL)
		fWindow->SetPanelMessage(message);
	fWindow->SetRefFilter(filter);
}


BFilePanel::~BFilePanel()
{
	// Quit needs the window locked and takes the lock down with it, so no Unlock follows.
	FilePanelWindow* window = LockWindow();
	if (window != NULL)
		window->Quit();
}


FilePanelWindow*
BFilePanel::LockWindow() const
{
	// Asks the messenger, since fWindow may point to a window already deleted and must not be
	// touched before this succeeds. On success the caller holds the lock and has to release it.
	if (!fWindowMessenger.LockTarget())
		return NULL;
	return fWindow;
}


void
BFilePanel::Show()
{
	if (FilePanelWindow* window = LockWindow()) {
		window->ShowPanel();
		window->Unlock();
	}
}


void
BFilePanel::Hide()
{
	if (FilePanelWindow* window = LockWindow()) {
		window->HidePanel();
		window->Unlock();
	}
}


bool
BFilePanel::IsShowing() const
{
	bool showing = false;
	if (FilePanelWindow* window = LockWindow()) {
		showing = !window->IsHidden();
		window->Unlock();
	}
	return showing;
}


void
BFilePanel::SetTarget(BMessenger target)
{
	if (FilePanelWindow* window = LockWindow()) {
		window->SetTarget(target);
		window->Unlock();
	}
}


BMessenger
BFilePanel::Messenger() const
{
	BMessenger target;
	if (FilePanelWindow* window = LockWindow()) {
		target = window->Target();
		window->Unlock();
	}
	return target;
}


void
BFilePanel::SetMessage(BMessage* message)
{
	if (FilePanelWindow* window = LockWindow()) {
		window->SetPanelMessage(message);
		window->Unlock();
	}
}


void
BFilePanel::SetRefFilter(BRefFilter* filter)
{
	if (FilePanelWindow* window = LockWindow()) {
		window->SetRefFilter(filter);
		window->Unlock();
	}
}


BRefFilter*
BFilePanel::RefFilter() const
{
	BRefFilter* filter = NULL;
	if (FilePanelWindow* window = LockWindow()) {
		filter = window->RefFilter();
		window->Unlock();
	}
	return filter;
}


void
BFilePanel::SetSaveText(const char* text)
{
	if (FilePanelWindow* window = LockWindow()) {
		window->SetSaveText(text);
		window->Unlock();
	}
}


void
BFilePanel::SetButtonLabel(file_panel_button button, const char* label)
{
	if (FilePanelWindow* window = LockWindow()) {
		window->SetButtonLabel(button, label);
		window->Unlock();
	}
}


void
BFilePanel::SetHideWhenDone(bool hideWhenDone)
{
	if (FilePanelWindow* window = LockWindow()) {
		window->SetHideWhenDone(hideWhenDone);
		window->Unlock();
	}
}


bool
BFilePanel::HidesWhenDone() const
{
	bool hides = false;
	if (FilePanelWindow* window = LockWindow()) {
		hides = window->HidesWhenDone();
		window->Unlock();
	}
	return hides;
}


void
BFilePanel::SetPanelDirectory(const entry_ref* directory)
{
	if (directory == NULL)
		return;
	// A ref that yields no path leaves the panel's folder as it was.
	BPath path(directory);
	if (path.InitCheck() == B_OK)
		SetPanelDirectory(path.Path());
}


void
BFilePanel::SetPanelDirectory(const char* directory)
{
	if (FilePanelWindow* window = LockWindow()) {
		window->SetFolder(directory);
		window->Unlock();
	}
}


void
BFilePanel::GetPanelDirectory(entry_ref* directory) const
{
	if (directory == NULL)
		return;
	// When the window is gone, the caller's ref is left untouched.
	if (FilePanelWindow* window = LockWindow()) {
		window->GetFolderRef(directory);
		window->Unlock();
	}
}


void
BFilePanel::Refresh()
{
	if (FilePanelWindow* window = LockWindow()) {
		window->Refresh();
		window->Unlock();
	}
}


BWindow*
BFilePanel::Window() const
{
	// The window comes back unlocked; a caller has to lock it before using it.
	return fWindowMessenger.IsValid() ? fWindow : NULL;
}


file_panel_mode
BFilePanel::PanelMode() const
{
	return fMode;
}
