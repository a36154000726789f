#include "app/Window.h"

#include "app/AppMessages.h"
#include "app/FileProgress.h"
#include "app/FloatField.h"
#include "app/InspectorWindow.h"
#include "app/StartWindow.h"
#include "capture/Capture.h"
#include "capture/Device.h"
#include "capture/Packet.h"
#include "handler/HandlerBinding.h"
#include "handler/HandlerContract.h"
#include "handler/PacketHandler.h"

#include <Alert.h>
#include <AppDefs.h>
#include <Application.h>
#include <ColumnListView.h>
#include <ColumnTypes.h>
#include <Entry.h>
#include <FilePanel.h>
#include <MenuBar.h>
#include <MenuItem.h>
#include <Path.h>
#include <String.h>

#include <algorithm>
#include <new>
#include <vector>

namespace {

const float kRowHeight = 16;
// Reading a file takes most of an open; building its rows the rest.
const float kReadingShare = 0.85f;
const int32 kProgressRows = 4096;


// The start dialog's "Scroll in view" option, which it stores as 1 or 0.
bool
ScrollsInView(const Capture* capture)
{
	return capture->fScroll == 1;
}


// An alert that could not be made takes the given answer, the one that
// changes nothing.
int32
Ask(BAlert* alert, int32 unanswered)
{
	return alert != NULL ? alert->Go() : unanswered;
}

}


Window::Window() :
	BWindow(BRect(100, 100, 640, 480), "Raydrift", B_DOCUMENT_WINDOW, 0),
	fAddOn(B_ERROR)
{
	fMenuBar = new BMenuBar(BRect(0, 0, 0, 0), "Menu",
		B_FOLLOW_LEFT_RIGHT | B_FOLLOW_TOP, B_ITEMS_IN_ROW, true);

	fFileMenu = new BMenu("File", B_ITEMS_IN_COLUMN);
	fFileMenu->AddItem(new BMenuItem("Open\xE2\x80\xA6",
		new BMessage(FILE_OPEN), CMD_FILE_OPEN, 0));
	BMenuItem* saveAs = new BMenuItem("Save as\xE2\x80\xA6",
		new BMessage(FILE_SAVE_AS));
	saveAs->SetEnabled(false);
	fFileMenu->AddItem(saveAs);
	fFileMenu->AddSeparatorItem();
	BMenuItem* about = new BMenuItem("About Raydrift\xE2\x80\xA6",
		new BMessage(B_ABOUT_REQUESTED));
	about->SetTarget(NULL, be_app);
	fFileMenu->AddItem(about);
	fFileMenu->AddSeparatorItem();
	fFileMenu->AddItem(new BMenuItem("Quit", new BMessage(B_QUIT_REQUESTED),
		CMD_FILE_QUIT, 0));
	fMenuBar->AddItem(fFileMenu);

	fCaptureMenu = new BMenu("Capture", B_ITEMS_IN_COLUMN);
	fCaptureMenu->AddItem(new BMenuItem("Start", new BMessage(CAPTURE_START)));
	BMenuItem* stop = new BMenuItem("Stop", new BMessage(CAPTURE_STOP),
		CMD_CAPTURE_STOP, 0);
	stop->SetEnabled(false);
	fCaptureMenu->AddItem(stop);
	fMenuBar->AddItem(fCaptureMenu);

	AddChild(fMenuBar);

	BRect listFrame = Bounds();
	listFrame.top = fMenuBar->Bounds().Height() + 1;
	fListView = new BColumnListView(listFrame, "clv", B_FOLLOW_ALL_SIDES,
		B_WILL_DRAW | B_NAVIGABLE, B_NO_BORDER, true);
	fListView->SetFont(B_FONT_ROW, be_fixed_font, B_FONT_ALL);
	fListView->SetSelectionMessage(new BMessage(PACKET_SELECTED));
	fListView->SetInvocationMessage(new BMessage(PACKET_INVOKED));
	fListView->AddColumn(new BIntegerColumn("Frame", 100, 100, 1000,
							 B_ALIGN_RIGHT),
		kFrameSlot);
	fListView->AddColumn(new BFloatColumn("Time", 100, 100, 100, B_ALIGN_RIGHT),
		kTimeSlot);
	fListView->AddColumn(new BStringColumn("Source", 135, 135, 1000,
							 B_TRUNCATE_END, B_ALIGN_LEFT),
		kSourceSlot);
	fListView->AddColumn(new BStringColumn("Destination", 135, 135, 1000,
							 B_TRUNCATE_END, B_ALIGN_LEFT),
		kDestinationSlot);
	fListView->AddColumn(new BStringColumn("Type", 80, 80, 80, B_TRUNCATE_END,
							 B_ALIGN_LEFT),
		kTypeSlot);
	fListView->AddColumn(new BStringColumn("Information", 500, 500, 1000,
							 B_TRUNCATE_END, B_ALIGN_LEFT),
		kInformationSlot);
	fListView->SetSortingEnabled(true);
	fListView->SetSortColumn(fListView->ColumnAt(0), false, true);
	AddChild(fListView);

	// Smaller than this and the menu titles or the column titles no longer
	// fit; the window manager keeps the user's drag to it.
	float menuWidth;
	fMenuBar->GetPreferredSize(&menuWidth, NULL);
	float listWidth;
	float listHeight;
	fListView->GetPreferredSize(&listWidth, &listHeight);
	SetSizeLimits(std::max(menuWidth, listWidth), 32768,
		listFrame.top + listHeight, 32768);

	BMessenger messenger(this);
	fOpenPanel = new BFilePanel(B_OPEN_PANEL, NULL, NULL, 0, false, NULL, NULL,
		true, true);
	fOpenPanel->SetTarget(messenger);
	fSavePanel = new BFilePanel(B_SAVE_PANEL, NULL, NULL, 0, false, NULL, NULL,
		true, true);
	fSavePanel->SetTarget(messenger);

	fCapture = NULL;
	fPacketHandler = NULL;
	fDevice = NULL;
	fUntitled = 0;
	fCapturing = false;
	fSaved = true;
	fChoosing = false;
}


Window::~Window()
{
	// The quit flow has stopped any capture; a window destroyed some other
	// way still ends its reader before the capture it posts for goes.
	fCapturing = false;
	delete fDevice;
	fDevice = NULL;
	ClearRows();
	ReleaseAddOn();
	delete fOpenPanel;
	delete fSavePanel;
	delete fCapture;
}


void
Window::MessageReceived(BMessage* message)
{
	switch (message->what) {
		case B_SAVE_REQUESTED:
			Save(message);
			break;

		case B_REFS_RECEIVED:
			OpenChosenFile(message);
			break;

		case START_CANCEL:
			Cancel();
			break;

		case FILE_OPEN:
			OpenCommand();
			break;

		case CAPTURE_PACKET:
			PacketArrived(message);
			break;

		case FILE_SAVE_AS:
		{
			BString name("Untitled ");
			name << fUntitled;
			fSavePanel->SetSaveText(name.String());
			fSavePanel->Show();
			break;
		}

		case CAPTURE_START:
			StartCommand();
			break;

		case CAPTURE_STOP:
			Stop();
			break;

		case START_START:
			DeviceStart();
			break;

		case PACKET_INVOKED:
			OpenInspector(message);
			break;

		default:
			BWindow::MessageReceived(message);
			break;
	}
}


bool
Window::QuitRequested()
{
	if (fCapturing) {
		BAlert* alert = new (std::nothrow)
			BAlert("Warning", "Capture in progress", "Cancel", "Stop", NULL,
				B_WIDTH_AS_USUAL, B_OFFSET_SPACING, B_WARNING_ALERT);
		if (Ask(alert, 0) == 0)
			return false;
		Stop();
	}

	if (!PassSavePrompt(false))
		return false;

	be_app->PostMessage(B_QUIT_REQUESTED);
	return true;
}


void
Window::UpdateTitle()
{
	BString title("Raydrift [Untitled ");
	title << TakeUntitledNumber() << "]";
	SetTitle(title.String());
}


// Never reset, so no two captures of a run share a number.
uint32
Window::TakeUntitledNumber()
{
	return ++fUntitled;
}


void
Window::UpdateMenu(bool capturing)
{
	struct {
		BMenu* menu;
		uint32 command;
		bool enabled;
	} const items[] = {
		{fFileMenu, FILE_OPEN, !capturing},
		{fFileMenu, FILE_SAVE_AS, !fSaved},
		{fCaptureMenu, CAPTURE_START, !capturing},
		{fCaptureMenu, CAPTURE_STOP, capturing},
	};
	for (const auto& entry : items) {
		BMenuItem* item = entry.menu->FindItem(entry.command);
		if (item != NULL)
			item->SetEnabled(entry.enabled);
	}
}


// The rows are deleted, not only detached, so no capture's rows outlive it.
// That holds also once the add-on that filled them is unloaded, by the rule
// in handler/PacketHandler.h.
void
Window::ClearRows()
{
	if (!Lock())
		return;
	fListView->Clear();
	Unlock();
}


// The rows go to the list together: a sorted list then sorts once instead
// of placing each row among a growing list.
void
Window::LoadRows()
{
	LoadRows(NULL);
}


// The rows go to the list together: a sorted list then sorts once instead
// of placing each row among a growing list. Rows built before a cancel or a
// failure are not in the list yet, so they are deleted here.
bool
Window::LoadRows(CaptureProgress* progress)
{
	int32 count = fCapture->fPackets->CountItems();
	int32 first = fListView->CountRows(NULL);
	std::vector<BRow*> rows;
	rows.reserve(count);
	bool loaded = true;
	for (int32 i = 0;; i++) {
		if (progress != NULL && i % kProgressRows == 0
			&& !progress->Progressed(i, count)) {
			loaded = false;
			break;
		}
		BPacket* packet = fCapture->GetPacketAt(i);
		if (packet == NULL)
			break;
		BRow* row = BuildRow(packet,
			first + static_cast<int32>(rows.size()) + 1);
		if (row == NULL) {
			loaded = false;
			break;
		}
		rows.push_back(row);
	}
	if (!loaded) {
		for (BRow* row : rows)
			delete row;
		return false;
	}
	fListView->AddRows(rows.data(), static_cast<int32>(rows.size()));
	return true;
}


void
Window::AddPacket(BPacket* packet)
{
	int32 count = fListView->CountRows(NULL);
	BRow* row = BuildRow(packet, count + 1);
	if (row != NULL) {
		fListView->AddRow(row, count, NULL);
		if (ScrollsInView(fCapture))
			fListView->ScrollTo(row);
	}
	fCapture->AddPacket(packet);
}


// The row is not added to the list here.
BRow*
Window::BuildRow(BPacket* packet, int32 frameNumber)
{
	BRow* row = new BRow(kRowHeight);
	if (row == NULL)
		return NULL;

	BField* number = new BIntegerField(frameNumber);
	// SetField takes the field even when it fails.
	if (number == NULL || row->SetField(number, kFrameSlot) != B_OK) {
		delete row;
		return NULL;
	}

	if (!fCapture->fHasFirstTimestamp) {
		fCapture->fFirstTimestamp = packet->fTimestamp;
		fCapture->fHasFirstTimestamp = true;
	}
	int64 micros = packet->fTimestamp - fCapture->fFirstTimestamp;
	float seconds = static_cast<float>(
		static_cast<long double>(micros) / 1000000.0L);
	BField* time = new BFloatField(seconds);
	if (time == NULL || row->SetField(time, kTimeSlot) != B_OK) {
		delete row;
		return NULL;
	}

	fPacketHandler->Handle(packet, row);
	return row;
}


void
Window::Open(BMessage* message)
{
	entry_ref ref;
	if (message->FindRef("refs", 0, &ref) != B_OK)
		return;

	BEntry entry(&ref, false);
	char name[B_FILE_NAME_LENGTH];
	BPath path;
	bool opened = false;
	bool cancelled = false;
	if (entry.GetName(name) == B_OK && entry.GetPath(&path) == B_OK) {
		BString what("Opening ");
		what << name;
		FileProgress progress(what.String(), this);
		progress.SetStage(0, kReadingShare);
		opened = fCapture->LoadPackets(path.Path(), &progress);
		if (opened) {
			progress.SetStage(kReadingShare, 1);
			opened = LoadRows(&progress);
		}
		progress.Close();
		cancelled = progress.Cancelled();
	}

	if (!opened) {
		// A file that fails or is cancelled part-way leaves no half-listed
		// capture behind; a cancel was the user's own doing, so it is not
		// reported as an error.
		ClearRows();
		delete fCapture;
		fCapture = new Capture(this);
		if (!cancelled)
			ShowError("Unable to open file");
		return;
	}

	BString title("Raydrift [");
	title << name << "]";
	SetTitle(title.String());
}


void
Window::Save(BMessage* message)
{
	entry_ref directory;
	const char* name;
	if (message->FindRef("directory", &directory) != B_OK
		|| message->FindString("name", &name) != B_OK)
		return;
	if (fCapture == NULL)
		return;

	BEntry entry(&directory, false);
	BPath path;
	if (entry.GetPath(&path) != B_OK || path.Append(name) != B_OK) {
		ShowError("Unable to save file");
		return;
	}
	BString what("Saving ");
	what << name;
	FileProgress progress(what.String(), this);
	bool saved = fCapture->SavePackets(path.Path(), &progress);
	progress.Close();
	if (!saved) {
		if (!progress.Cancelled())
			ShowError("Unable to save file");
		return;
	}

	fSaved = true;
	BString title("Raydrift [");
	title << name << "]";
	SetTitle(title.String());
}


bool
Window::PassSavePrompt(bool replacesAtOnce)
{
	if (fSaved)
		return true;

	BAlert* alert = new (std::nothrow)
		BAlert("Warning", "Save capture?", "Cancel", "Don't save", "Save",
			B_WIDTH_AS_USUAL, B_OFFSET_SPACING, B_WARNING_ALERT);
	switch (Ask(alert, PROMPT_CANCEL)) {
		case PROMPT_DONT_SAVE:
			// Open… gives the frames up only once a file replaces them: a
			// cancelled open panel leaves them unsaved.
			if (replacesAtOnce)
				fSaved = true;
			return true;
		case PROMPT_SAVE:
			PostMessage(FILE_SAVE_AS);
			return false;
		default:
			return false;
	}
}


// A handler and image still held from an earlier Open... are released
// first; their rows may stay (handler/PacketHandler.h says why).
bool
Window::BindAddOn()
{
	switch (HandlerBinding::Bind(&fAddOn, &fPacketHandler)) {
		case HandlerBinding::kBound:
			return true;
		case HandlerBinding::kNoAddOn:
			ShowError("Unable to load add-on");
			return false;
		case HandlerBinding::kNoFactory:
		case HandlerBinding::kNoHandler:
			// Rows cannot be built without a handler, so a factory that
			// makes none counts as a missing one. The image goes after the
			// alert.
			ShowError("Unable to create packet handler");
			ReleaseAddOn();
			return false;
	}
	return false;
}


void
Window::ReleaseAddOn()
{
	HandlerBinding::Release(&fAddOn, &fPacketHandler);
}


void
Window::StartCommand()
{
	// Only reachable while idle; a stray request must not replace the
	// capture under a running reader or an open start dialog.
	if (!IsIdle())
		return;
	if (!PassSavePrompt(true))
		return;

	ClearRows();
	delete fCapture;
	fCapture = new Capture(this);
	SetTitle("Raydrift");
	UpdateMenu(true);

	if (!BindAddOn())
		return;

	StartWindow* dialog = new StartWindow(fCapture);
	fChoosing = true;
	dialog->Show();
}


void
Window::OpenCommand()
{
	if (!IsIdle())
		return;
	if (!PassSavePrompt(false))
		return;
	if (!BindAddOn())
		return;
	fOpenPanel->Show();
}


void
Window::OpenChosenFile(BMessage* message)
{
	entry_ref ref;
	if (!IsIdle() || message->FindRef("refs", 0, &ref) != B_OK)
		return;
	// Rows need a decoder; a file chosen after the binding was dropped
	// binds it again.
	if (fPacketHandler == NULL && !BindAddOn())
		return;

	ClearRows();
	// The frames the save prompt let go are gone now.
	fSaved = true;
	UpdateMenu(false);
	delete fCapture;
	fCapture = new Capture(this);
	SetTitle("Raydrift");
	Open(message);
}


void
Window::DeviceStart()
{
	// Only the start dialog's answer to a Start command opens a device.
	if (!fChoosing)
		return;
	fChoosing = false;
	if (fCapture == NULL || fPacketHandler == NULL)
		return;

	fDevice = new Device(fCapture);
	if (fDevice->Open()) {
		fCapturing = true;
		UpdateTitle();
		UpdateMenu(true);
		return;
	}

	ShowError("Device is already opened");
	PostMessage(CAPTURE_STOP);
}


void
Window::Cancel()
{
	if (!fChoosing)
		return;
	fChoosing = false;
	fCapturing = false;
	ReleaseAddOn();
	UpdateMenu(false);
}


bool
Window::IsIdle() const
{
	return !fCapturing && !fChoosing && fDevice == NULL;
}


void
Window::Stop()
{
	fCapturing = false;
	// Deleting the device waits for its reader to end, so the handler and
	// the image outlive every packet it delivered.
	delete fDevice;
	fDevice = NULL;
	ReleaseAddOn();
	fSaved = fListView->CountRows(NULL) == 0;
	UpdateMenu(false);
}


void
Window::PacketArrived(BMessage* message)
{
	if (!fCapturing)
		return;

	const void* data;
	ssize_t length;
	if (message->FindData("packet", B_RAW_TYPE, 0, &data, &length) != B_OK
		|| length <= 0)
		return;

	// The reader's time is when the frame was read; only a message that
	// carries none is stamped now.
	int64 time;
	BPacket* packet = message->FindInt64("time", &time) == B_OK
		? new BPacket(data, length, time)
		: new BPacket(data, length);
	AddPacket(packet);
}


// Frame N is the capture's packet N - 1 whatever order the list sorts its
// rows in.
void
Window::OpenInspector(BMessage* message)
{
	BRow* row = fListView->RowAt(message->GetInt32("index", -1));
	BIntegerField* number = row != NULL
		? dynamic_cast<BIntegerField*>(row->GetField(kFrameSlot))
		: NULL;
	BPacket* packet = number != NULL && fCapture != NULL
		? fCapture->GetPacketAt(number->Value() - 1)
		: NULL;
	if (packet == NULL)
		return;
	InspectorWindow* inspector
		= new InspectorWindow(InspectorWindow::CascadeFrom(Frame()),
			number->Value(), *packet, fCapture->fFirstTimestamp);
	inspector->Show();
}


void
Window::ShowError(const char* text)
{
	BAlert* alert = new (std::nothrow)
		BAlert("Stop", text, "Ok", NULL, NULL, B_WIDTH_AS_USUAL, B_STOP_ALERT);
	Ask(alert, 0);
}
