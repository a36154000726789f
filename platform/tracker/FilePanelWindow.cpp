/*
 * Runs the window of a file panel: it turns keys, buttons and list messages into steps of a folder
 * navigator and sends the file chosen, the save request or the cancel to the target. The
 * navigator's steps come back as PanelStep values, which Present carries into the list, the path
 * label and the message line. KeyFilter takes its keys before the focused view gets them; other
 * input arrives in MessageReceived. While the question about replacing a file is open, fAsking
 * holds off further choices. The folder is remembered only once the target has taken the message.
 */
#include <FilePanelWindow.h>

#include <Alert.h>
#include <AppDefs.h>
#include <Application.h>
#include <Button.h>
#include <Entry.h>
#include <FileListView.h>
#include <Invoker.h>
#include <Message.h>
#include <MessageFilter.h>
#include <PanelLabel.h>
#include <PanelPaths.h>
#include <PanelSettings.h>
#include <Path.h>
#include <TextControl.h>

#include <new>
#include <vector>

namespace {

enum {
	kButtonPressed = 'fpbt',
	kCancelPressed = 'fpcn',
	kUpPressed = 'fpup',
	kLocationEntered = 'fple',
	kNameEntered = 'fpne',
	kReplaceAnswered = 'fpra',
};

const float kWidth = 520;
const float kHeight = 400;
const float kSpacing = 8;
const float kButtonWidth = 80;
const float kLabelHeight = 18;

const char* const kNoMemory = "There is not enough memory; nothing was done.";

}

using PanelPaths::Quoted;


FilePanelWindow::FilePanelWindow(file_panel_mode mode, uint32 nodeFlavors,
	bool modal, bool hideWhenDone) :
	BWindow(BRect(0, 0, kWidth - 1, kHeight - 1),
		mode == B_SAVE_PANEL ? "Save" : "Open",
		modal ? B_MODAL_WINDOW : B_TITLED_WINDOW, B_NOT_ZOOMABLE),
	fMode(mode),
	fNodeFlavors(nodeFlavors),
	fHideWhenDone(hideWhenDone),
	fTargetSet(false),
	fMessage(NULL),
	fSource(NULL),
	fFolderSet(false),
	fAsking(false),
	fLocationShown(false),
	fBackground(NULL),
	fUpButton(NULL),
	fPathLabel(NULL),
	fLocationField(NULL),
	fList(NULL),
	fNameField(NULL),
	fMessageLabel(NULL),
	fCancelButton(NULL),
	fDefaultButton(NULL)
{
	// Sets the view pointers that the other methods rely on. fNameField stays NULL in an open
	// panel, so code shared by both modes has to test it.
	BuildViews();
	AddCommonFilter(new BMessageFilter(B_KEY_DOWN, &KeyFilter));
	CenterOnScreen();
}


FilePanelWindow::~FilePanelWindow()
{
	delete fMessage;
}


void
FilePanelWindow::BuildViews()
{
	BRect bounds = Bounds();
	fBackground = new BView(bounds, "background", B_FOLLOW_ALL_SIDES,
		B_WILL_DRAW);
	fBackground->SetViewColor(ui_color(B_PANEL_BACKGROUND_COLOR));
	AddChild(fBackground);

	// Buttons take their height from the font; everything is placed from
	// that height.
	fUpButton = new BButton(BRect(kSpacing, kSpacing, kSpacing + 60,
								kSpacing + 20),
		"up", "Up", new BMessage(kUpPressed));
	float rowHeight = fUpButton->Bounds().Height();

	BRect pathFrame(fUpButton->Frame().right + kSpacing, kSpacing,
		bounds.right - kSpacing, kSpacing + rowHeight);
	fPathLabel = new PanelLabel(pathFrame, "path", B_TRUNCATE_BEGINNING,
		B_FOLLOW_LEFT_RIGHT | B_FOLLOW_TOP);
	// Has the same frame as the path label: ShowLocation and HideLocation swap the two, and the
	// label is the one seen first.
	fLocationField = new BTextControl(pathFrame, "location", "Location:", "",
		new BMessage(kLocationEntered), B_FOLLOW_LEFT_RIGHT | B_FOLLOW_TOP);
	fLocationField->Hide();

	// From here the layout works upwards from the bottom edge: buttons, message line, the name
	// field when saving. The list gets the height that remains.
	float buttonTop = bounds.bottom - kSpacing - rowHeight;
	fDefaultButton = new BButton(BRect(bounds.right - kSpacing - kButtonWidth,
									 buttonTop, bounds.right - kSpacing,
									 buttonTop + rowHeight),
		"default", fMode == B_SAVE_PANEL ? "Save" : "Open",
		new BMessage(kButtonPressed), B_FOLLOW_RIGHT | B_FOLLOW_BOTTOM);
	fCancelButton = new BButton(BRect(fDefaultButton->Frame().left - kSpacing
										- kButtonWidth,
									buttonTop,
									fDefaultButton->Frame().left - kSpacing,
									buttonTop + rowHeight),
		"cancel", "Cancel", new BMessage(kCancelPressed),
		B_FOLLOW_RIGHT | B_FOLLOW_BOTTOM);

	float messageBottom = buttonTop - kSpacing / 2;
	fMessageLabel = new PanelLabel(BRect(kSpacing, messageBottom - kLabelHeight,
									   bounds.right - kSpacing, messageBottom),
		"message", B_TRUNCATE_MIDDLE, B_FOLLOW_LEFT_RIGHT | B_FOLLOW_BOTTOM);
	fMessageLabel->SetTextColor(make_color(190, 20, 20));

	float listBottom = fMessageLabel->Frame().top - kSpacing / 2;
	if (fMode == B_SAVE_PANEL) {
		float nameTop = listBottom - rowHeight;
		fNameField = new BTextControl(BRect(kSpacing, nameTop,
										  bounds.right - kSpacing, listBottom),
			"name", "Name:", "", new BMessage(kNameEntered),
			B_FOLLOW_LEFT_RIGHT | B_FOLLOW_BOTTOM);
		listBottom = nameTop - kSpacing;
	}
	fList = new FileListView(BRect(kSpacing, pathFrame.bottom + kSpacing,
								 bounds.right - kSpacing, listBottom),
		"files", B_FOLLOW_ALL_SIDES);

	// Added top to bottom, which is the order Tab walks.
	fBackground->AddChild(fUpButton);
	fBackground->AddChild(fPathLabel);
	fBackground->AddChild(fLocationField);
	fBackground->AddChild(fList);
	if (fNameField != NULL)
		fBackground->AddChild(fNameField);
	fBackground->AddChild(fMessageLabel);
	fBackground->AddChild(fCancelButton);
	fBackground->AddChild(fDefaultButton);
	fDefaultButton->MakeDefault(true);
}


void
FilePanelWindow::ShowPanel()
{
	// A panel already open only comes to the front and keeps its folder and what was typed.
	if (!IsHidden()) {
		Activate();
		return;
	}
	// A panel hidden by the application while its question was open still has this set, and would
	// ignore the user's choices when shown again.
	fAsking = false;
	HideLocation();
	ClearMessage();
	// StartFolder reads fFolderSet, so the flag is cleared only afterwards. A folder set by the
	// application thus counts for one showing.
	fNavigator.StayIn(StartFolder());
	fFolderSet = false;
	fNavigator.SetShowHidden(PanelSettings::ShowsHidden());
	// Read before Show, so the window opens with its list filled.
	Refresh();
	if (fNameField != NULL) {
		fNameField->MakeFocus(true);
		fNameField->SelectAll(true);
	} else {
		fList->MakeFocus(true);
	}
	Show();
}


void
FilePanelWindow::HidePanel()
{
	if (!IsHidden())
		Hide();
}


file_panel_mode
FilePanelWindow::Mode() const
{
	return fMode;
}


void
FilePanelWindow::SetTarget(BMessenger target)
{
	fTarget = target;
	fTargetSet = true;
}


BMessenger
FilePanelWindow::Target() const
{
	// Until SetTarget has been called, messages go to the application itself.
	return fTargetSet ? fTarget : be_app_messenger;
}


void
FilePanelWindow::SetPanelMessage(const BMessage* message)
{
	// NULL leaves copy NULL, which brings back the default message.
	BMessage* copy = NULL;
	if (message != NULL) {
		copy = new (std::nothrow) BMessage(*message);
		// The panel keeps the message it had rather than send a wrong one.
		if (copy == NULL || copy->InitCheck() != B_OK) {
			delete copy;
			return;
		}
	}
	delete fMessage;
	fMessage = copy;
}


void
FilePanelWindow::SetRefFilter(BRefFilter* filter)
{
	fNavigator.SetFilter(filter);
	// A hidden panel is listed afresh by ShowPanel, so only a visible one has to apply the filter
	// now.
	if (!IsHidden())
		Refresh();
}


BRefFilter*
FilePanelWindow::RefFilter() const
{
	return fNavigator.Filter();
}


void
FilePanelWindow::SetSaveText(const char* text)
{
	if (fNameField == NULL)
		return;
	fNameField->SetText(text);
	fNameField->SelectAll(true);
}


void
FilePanelWindow::SetButtonLabel(file_panel_button button, const char* label)
{
	if (label == NULL)
		return;
	(button == B_CANCEL_BUTTON ? fCancelButton : fDefaultButton)
		->SetLabel(label);
}


void
FilePanelWindow::SetHideWhenDone(bool hideWhenDone)
{
	fHideWhenDone = hideWhenDone;
}


bool
FilePanelWindow::HidesWhenDone() const
{
	return fHideWhenDone;
}


void
FilePanelWindow::SetSource(const void* source)
{
	fSource = source;
}


void
FilePanelWindow::SetFolder(const char* path)
{
	// A path the navigator refuses changes nothing.
	if (!fNavigator.SetFolder(path))
		return;
	// The flag keeps ShowPanel from preferring the last folder used over this one; a visible panel
	// goes there at once.
	if (IsHidden())
		fFolderSet = true;
	else
		Refresh();
}


status_t
FilePanelWindow::GetFolderRef(entry_ref* ref) const
{
	// A hidden panel answers with the folder it would open in next, not the one it showed last.
	BEntry entry((IsHidden() ? StartFolder() : fNavigator.Folder()).c_str());
	return entry.GetRef(ref);
}


std::string
FilePanelWindow::StartFolder() const
{
	// A folder set since the last showing comes first, then the last one used by a panel, then the
	// navigator's own.
	if (fFolderSet)
		return fNavigator.Folder();
	std::string last = PanelSettings::LastFolder();
	return last.empty() ? fNavigator.Folder() : last;
}


void
FilePanelWindow::ToggleHidden()
{
	bool show = !fNavigator.ShowsHidden();
	// Stored as well as applied, because ShowPanel reads the setting back at the next showing.
	PanelSettings::SetShowsHidden(show);
	fNavigator.SetShowHidden(show);
	Refresh();
}


bool
FilePanelWindow::CompleteIn(BTextControl* field)
{
	std::string text = field->Text();
	int32 matches = 0;
	std::string completed = fNavigator.Complete(text, &matches);
	if (completed != text)
		field->SetText(completed.c_str());
	// Reports matches, not whether the text changed: KeyFilter keeps Tab in the name field as long
	// as something matches.
	return matches > 0;
}


void
FilePanelWindow::Refresh()
{
	Present(fNavigator.Refresh());
}


void
FilePanelWindow::Present(PanelStep step)
{
	// A folder that was read replaces the list; one that could not be read empties it, so no stale
	// entries can be picked. Without relisted the list stays, and only the message and the
	// selection below may change.
	if (step.relisted && step.readable) {
		const FileListView::Item* selected = fList->ItemAt(
			fList->CurrentSelection());
		// Copied because SetItems destroys the row that selected points into. Another folder
		// starts with no selection, even if it holds an entry of the same name.
		std::string keep = step.sameFolder && selected != NULL ? selected->name
															   : "";
		fList->SetItems(std::move(step.entries),
			keep.empty() ? NULL : keep.c_str(), step.sameFolder);
		fList->SetEmptyText("This folder is empty.");
		fPathLabel->SetText(step.folder.c_str());
		// The root has no parent to go up to.
		fUpButton->SetEnabled(step.folder != "/");
	} else if (step.relisted) {
		fList->SetItems(std::vector<FileListView::Item>(), NULL, false);
		fList->SetEmptyText("");
		if (!step.folder.empty())
			fPathLabel->SetText(step.folder.c_str());
	}
	// An empty problem wipes the message shown before.
	if (step.told)
		ShowMessage(step.problem);
	// Comes after SetItems, since the index must be one of the new rows. Select returns early for
	// a row already selected, so the scrolling is asked for separately.
	if (!step.select.empty()) {
		fList->Select(fList->IndexOf(step.select.c_str()));
		fList->ScrollToSelection();
	}
}


void
FilePanelWindow::GoUp()
{
	Present(fNavigator.GoUp());
}


void
FilePanelWindow::ShowMessage(const std::string& text)
{
	fMessageLabel->SetText(text.c_str());
}


void
FilePanelWindow::ClearMessage()
{
	fMessageLabel->SetText("");
}


void
FilePanelWindow::ShowLocation(const char* text, bool selectAll)
{
	// With the field already open, only its text is replaced.
	if (!fLocationShown) {
		fPathLabel->Hide();
		fLocationField->Show();
		fLocationShown = true;
	}
	fLocationField->SetText(text);
	fLocationField->SelectAll(selectAll);
	fLocationField->MakeFocus(true);
}


void
FilePanelWindow::HideLocation()
{
	// Its own state, not IsHidden: the panel hides itself before the field
	// goes, and the field must not be left open for the next showing.
	if (!fLocationShown)
		return;
	// Asked before Hide, which may take the focus from the field.
	bool hadFocus = fLocationField->IsFocus();
	fLocationField->Hide();
	fLocationShown = false;
	fLocationField->SetText("");
	fPathLabel->Show();
	// Only a focus the field itself held is passed on; a focus elsewhere stays put.
	if (hadFocus) {
		if (fNameField != NULL)
			fNameField->MakeFocus(true);
		else
			fList->MakeFocus(true);
	}
}


void
FilePanelWindow::MessageReceived(BMessage* message)
{
	switch (message->what) {
		case kButtonPressed:
			ButtonPressed();
			break;
		case kCancelPressed:
			Cancel();
			break;
		case kUpPressed:
		case FILE_LIST_GO_UP:
			GoUp();
			break;
		case kLocationEntered:
			TakeLocation();
			break;
		case kNameEntered:
			TakeName();
			break;
		case kReplaceAnswered:
			// An answer without "which" counts as button 0, the one that keeps the file.
			ReplaceAnswered(message->GetInt32("which", 0));
			break;
		case FILE_LIST_INVOKED:
		case FILE_LIST_SELECTION_CHANGED:
		{
			// The list may have been read again since it posted this.
			int32 index = message->GetInt32("index", -1);
			const FileListView::Item* item = fList->ItemAt(index);
			const char* name = message->GetString("name", NULL);
			// The name decides when another entry has moved to that index. If the name is gone or
			// absent the index becomes -1, for which ItemInvoked and SelectionChanged do nothing.
			if (item == NULL || name == NULL || item->name != name)
				index = fList->IndexOf(name);
			if (message->what == FILE_LIST_INVOKED)
				ItemInvoked(index);
			else
				SelectionChanged(index);
			break;
		}
		default:
			BWindow::MessageReceived(message);
			break;
	}
}


filter_result
FilePanelWindow::KeyFilter(BMessage* message, BHandler**,
	BMessageFilter* filter)
{
	FilePanelWindow* window = dynamic_cast<FilePanelWindow*>(filter->Looper());
	if (window == NULL)
		return B_DISPATCH_MESSAGE;
	const char* bytes = message->GetString("bytes", "");
	int32 modifierKeys = message->GetInt32("modifiers", 0);
	int32 rawChar = message->GetInt32("raw_char", 0);
	// 0 for an empty string or a character of several bytes, so the tests below see single-byte
	// keys only. B_SKIP_MESSAGE swallows a key handled here; the others go on to the focused view.
	char key = bytes[0] != '\0' && bytes[1] == '\0' ? bytes[0] : 0;

	// Enter in the location field or on an entry of the list acts there;
	// the default button would act on the name instead.
	if (key == B_ENTER && window->CurrentFocus() == window->fLocationField
		&& window->fLocationShown) {
		window->TakeLocation();
		return B_SKIP_MESSAGE;
	}
	if (key == B_ENTER && window->CurrentFocus() == window->fList
		&& window->fList->CurrentSelection() >= 0) {
		window->ItemInvoked(window->fList->CurrentSelection());
		return B_SKIP_MESSAGE;
	}
	// Tab stays in the location field even when nothing matches; Shift+Tab still leaves it.
	if (key == B_TAB && (modifierKeys & B_SHIFT_KEY) == 0
		&& window->CurrentFocus() == window->fLocationField
		&& window->fLocationShown) {
		window->CompleteIn(window->fLocationField);
		return B_SKIP_MESSAGE;
	}
	// A name that begins no entry lets Tab move on, so the proposed name
	// does not trap the keyboard.
	if (key == B_TAB && (modifierKeys & B_SHIFT_KEY) == 0
		&& window->fNameField != NULL
		&& window->CurrentFocus() == window->fNameField
		&& window->fNameField->Text()[0] != '\0'
		&& window->CompleteIn(window->fNameField))
		return B_SKIP_MESSAGE;
	// The first Escape closes an open location field and the next one cancels the panel.
	if (key == B_ESCAPE) {
		if (window->fLocationShown)
			window->HideLocation();
		else
			window->Cancel();
		return B_SKIP_MESSAGE;
	}
	// With a modifier held, bytes may carry something other than the letter, so raw_char is tested
	// too.
	if ((modifierKeys & B_COMMAND_KEY) != 0
		&& (rawChar == 'h' || rawChar == 'H' || key == 'h' || key == 'H')) {
		window->ToggleHidden();
		return B_SKIP_MESSAGE;
	}
	if ((modifierKeys & B_COMMAND_KEY) != 0
		&& (rawChar == 'l' || rawChar == 'L' || key == 'l' || key == 'L')) {
		std::string folder = PanelPaths::Join(window->fNavigator.Folder(), "");
		window->ShowLocation(folder.c_str(), true);
		return B_SKIP_MESSAGE;
	}
	// Taken here rather than by the list, so that the keys typed after
	// them already reach the location field.
	if ((key == '/' || key == '~') && window->CurrentFocus() == window->fList
		&& (modifierKeys & B_COMMAND_KEY) == 0) {
		// The key itself is swallowed, so it has to be put into the field as text. It is not
		// selected, or the next key would replace it.
		char text[2] = {key, '\0'};
		window->ShowLocation(text, false);
		return B_SKIP_MESSAGE;
	}
	if (key == B_UP_ARROW && (modifierKeys & B_OPTION_KEY) != 0) {
		window->GoUp();
		return B_SKIP_MESSAGE;
	}
	return B_DISPATCH_MESSAGE;
}


void
FilePanelWindow::ButtonPressed()
{
	if (fAsking)
		return;
	// An open location field takes the button when it has the focus or any text. One left empty
	// and without focus is passed over, and the button acts on the list or the name.
	if (fLocationShown
		&& (fLocationField->IsFocus() || fLocationField->Text()[0] != '\0')) {
		// Enter in the field only goes to a folder typed there; the Save
		// button also saves the name there.
		if (TakeLocation() && fMode == B_SAVE_PANEL)
			TakeName();
		return;
	}
	int32 selection = fList->CurrentSelection();
	const FileListView::Item* item = fList->ItemAt(selection);
	if (fMode == B_SAVE_PANEL) {
		// A selected folder is entered only while the list has the focus. Otherwise a folder
		// selected earlier would keep Save from taking the name just typed.
		if (item != NULL && item->isFolder && fList->IsFocus())
			ItemInvoked(selection);
		else
			TakeName();
		return;
	}
	if (item == NULL)
		return;
	// Where folders may be chosen, the button sends the selected one instead of entering it; Enter
	// and double-click in the list go straight to ItemInvoked. An entry that is no longer a folder
	// is left to the navigator.
	if (item->isFolder && (fNodeFlavors & B_DIRECTORY_NODE) != 0) {
		std::string path = PanelPaths::Join(fNavigator.Folder(), item->name);
		if (PanelPaths::IsFolder(path)) {
			SendRef(path);
			return;
		}
	}
	ItemInvoked(selection);
}


void
FilePanelWindow::SelectionChanged(int32 index)
{
	// Picking a file to save over proposes its name, as desktop file
	// choosers do.
	const FileListView::Item* item = fList->ItemAt(index);
	// A save panel has a name field, so the mode test also guards the pointer.
	if (fMode == B_SAVE_PANEL && item != NULL && !item->isFolder)
		fNameField->SetText(item->name.c_str());
}


void
FilePanelWindow::ItemInvoked(int32 index)
{
	const FileListView::Item* item = fList->ItemAt(index);
	if (item == NULL || fAsking)
		return;
	// The list may be read again: the item goes with it.
	std::string name = item->name;
	PanelNavigator::Choice choice = fNavigator.Choose(name);
	Present(std::move(choice.step));
	// For anything but a file, the step just presented was the whole response.
	if (choice.action != PanelNavigator::Choice::kFile)
		return;
	// Invoking a file while saving only proposes its name; the request still goes through TakeName
	// and its question about replacing.
	if (fMode == B_SAVE_PANEL) {
		fNameField->SetText(name.c_str());
		fNameField->MakeFocus(true);
		fNameField->SelectAll(false);
		return;
	}
	SendRef(choice.path);
}


bool
FilePanelWindow::TakeLocation()
{
	if (fAsking)
		return false;
	std::string text = fLocationField->Text();
	if (text.empty())
		return false;
	// True only when the text led into a folder; ButtonPressed needs that before it saves the name
	// there.
	return TakeTyped(text, true);
}


void
FilePanelWindow::TakeName()
{
	if (fAsking || fNameField == NULL)
		return;
	std::string text = fNameField->Text();
	if (text.empty())
		return;
	TakeTyped(text, false);
}


bool
FilePanelWindow::TakeTyped(const std::string& text, bool fromLocation)
{
	PanelNavigator::Typed typed = fNavigator.Take(text, fromLocation,
		fMode == B_SAVE_PANEL);
	Present(std::move(typed.step));
	switch (typed.action) {
		case PanelNavigator::Typed::kEnteredFolder:
			HideLocation();
			// The name field held the folder just entered, and Save would take it again. A folder
			// typed as a location leaves the name alone: with "a.txt" proposed, typing /tmp and
			// pressing Save goes on to save a.txt there.
			if (!fromLocation && fNameField != NULL)
				fNameField->SetText("");
			return true;
		case PanelNavigator::Typed::kOpen:
			SendRef(typed.path);
			break;
		case PanelNavigator::Typed::kReplace:
			AskToReplace(typed.folder, typed.name);
			break;
		case PanelNavigator::Typed::kSave:
			SendSave(typed.folder, typed.name);
			break;
		case PanelNavigator::Typed::kNothing:
			break;
	}
	// False also after a file was sent or a question opened, so that ButtonPressed does not go on
	// to take the name as well.
	return false;
}


void
FilePanelWindow::SendRef(const std::string& path)
{
	BEntry entry(path.c_str());
	entry_ref ref;
	if (entry.GetRef(&ref) != B_OK) {
		ShowMessage("Cannot open " + Quoted(path) + ".");
		return;
	}
	// Works on a copy: adding to fMessage itself would make a second choice carry the first file's
	// ref too.
	BMessage message(fMessage != NULL ? *fMessage : BMessage(B_REFS_RECEIVED));
	if (message.InitCheck() != B_OK || message.AddRef("refs", &ref) != B_OK) {
		ShowMessage(kNoMemory);
		return;
	}
	if (Send(&message)) {
		// A typed path may lie outside the folder listed, so the panel moves to the file's parent.
		// This waits for Send to succeed; a failed choice leaves the remembered folder alone.
		fNavigator.StayIn(PanelPaths::Parent(path));
		PanelSettings::SetLastFolder(fNavigator.Folder());
		HideLocation();
	}
}


void
FilePanelWindow::AskToReplace(const std::string& folder,
	const std::string& name)
{
	// The answer comes back as a message, so this window keeps handling its
	// own while the question is open.
	BMessage* answer = new (std::nothrow) BMessage(kReplaceAnswered);
	if (answer == NULL) {
		ShowMessage(kNoMemory);
		return;
	}
	std::string text = "\"" + name + "\" already exists. Replace it?";
	BAlert* alert = new BAlert("Replace file", text.c_str(), "Cancel",
		"Replace", NULL, B_WIDTH_AS_USUAL, B_OFFSET_SPACING, B_WARNING_ALERT);
	// Replacing destroys the file: Enter and Space keep it.
	BButton* keep = alert->ButtonAt(0);
	alert->SetDefaultButton(keep);
	keep->MakeFocus(true);
	fAsking = true;
	// Kept for the answer, because the name field and the folder may change while the question is
	// open.
	fAskFolder = folder;
	fAskName = name;
	// Without a question no answer will come, so fAsking has to be taken back or the panel would
	// refuse further choices.
	if (alert->Go(new BInvoker(answer, this)) != B_OK) {
		fAsking = false;
		ShowMessage(kNoMemory);
	}
}


void
FilePanelWindow::ReplaceAnswered(int32 which)
{
	// Cancel drops the question while its alert may still be open; a late answer then ends here.
	if (!fAsking)
		return;
	fAsking = false;
	// Button 1 is "Replace". If the application has hidden the panel in the meantime, nothing is
	// saved.
	if (which == 1 && !IsHidden()) {
		SendSave(fAskFolder, fAskName);
		return;
	}
	// The file is kept, so the name is selected, ready to be typed over.
	if (fNameField != NULL) {
		fNameField->MakeFocus(true);
		fNameField->SelectAll(true);
	}
}


bool
FilePanelWindow::SendSave(const std::string& folder, const std::string& name)
{
	PanelStep step;
	// Checked when the request is about to go out, since a question about replacing may have stood
	// open for a while. On refusal, step holds what to show.
	if (!fNavigator.CanSaveIn(folder, &step)) {
		Present(std::move(step));
		return false;
	}
	BEntry entry(folder.c_str());
	entry_ref ref;
	if (entry.GetRef(&ref) != B_OK) {
		ShowMessage("Cannot save in " + Quoted(folder) + ".");
		return false;
	}
	BMessage message(fMessage != NULL ? *fMessage : BMessage(B_SAVE_REQUESTED));
	if (message.InitCheck() != B_OK || message.AddRef("directory", &ref) != B_OK
		|| message.AddString("name", name.c_str()) != B_OK) {
		ShowMessage(kNoMemory);
		return false;
	}
	if (!Send(&message))
		return false;
	// The typed name may have led to another folder than the one listed; later names are then
	// taken from there.
	fNavigator.StayIn(folder);
	PanelSettings::SetLastFolder(folder);
	HideLocation();
	// StayIn does not touch the list, so a panel that stays open has to read the folder again.
	if (!IsHidden())
		Refresh();
	return true;
}


bool
FilePanelWindow::Send(BMessage* message)
{
	// B_OK means that the message was delivered, not that the target managed to open or save the
	// file. On failure the panel stays open, so the user can try again.
	if (Target().SendMessage(message) != B_OK) {
		ShowMessage("The application did not take the file; nothing was "
					"done.");
		return false;
	}
	ClearMessage();
	if (fHideWhenDone)
		HidePanel();
	return true;
}


void
FilePanelWindow::Cancel()
{
	// Keeps a panel that is already hidden from sending B_CANCEL, for instance after a choice has
	// closed it.
	if (IsHidden())
		return;
	// Cancelling hides the panel even when fHideWhenDone is false.
	HidePanel();
	fAsking = false;
	BMessage message(B_CANCEL);
	message.AddInt32("old_what", int32(MessageCode()));
	message.AddPointer("source", fSource);
	Target().SendMessage(&message);
}


uint32
FilePanelWindow::MessageCode() const
{
	// The code a choice would have been sent with; Cancel passes it on as "old_what".
	if (fMessage != NULL)
		return fMessage->what;
	return fMode == B_SAVE_PANEL ? B_SAVE_REQUESTED : B_REFS_RECEIVED;
}


bool
FilePanelWindow::QuitRequested()
{
	// The close box cancels; the panel itself ends its window.
	Cancel();
	// Refusing keeps the window alive, so the same panel can be shown again.
	return false;
}


void
FilePanelWindow::WindowActivated(bool active)
{
	BWindow::WindowActivated(active);
	// What changed in the folder while the user was elsewhere shows up
	// when they come back.
	if (active && !IsHidden() && !fAsking)
		Refresh();
}
