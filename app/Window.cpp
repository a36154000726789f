#include "app/Window.h"

#include "app/AppMessages.h"
#include "app/FileProgress.h"
#include "app/FilterBar.h"
#include "app/FloatField.h"
#include "app/ImportReport.h"
#include "app/InspectorWindow.h"
#include "app/PacketListView.h"
#include "app/Settings.h"
#include "app/StartWindow.h"
#include "capture/Capture.h"
#include "capture/CaptureImporter.h"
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
#include <MessageTimer.h>
#include <Path.h>
#include <String.h>

#include <algorithm>
#include <new>
#include <string>
#include <vector>

namespace {

const float kRowHeight = 16;
// Reading a file takes most of an open; building its rows the rest.
const float kReadingShare = 0.85f;
const int32 kProgressRows = 4096;
// The status bar's refresh: a few times a second, never per frame; four
// pulses make the second its rate is taken over.
const bigtime_t kStatusPulse = 250000;
const int32 kPulsesPerSecond = 4;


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
	Window(NULL)
{
}


Window::Window(Settings* settings) :
	BWindow(BRect(100, 100, 640, 480), "Raydrift", B_DOCUMENT_WINDOW, 0),
	fAddOn(B_ERROR),
	fImportPanel(NULL),
	fSettings(settings)
{
	fMenuBar = new BMenuBar(BRect(0, 0, 0, 0), "Menu",
		B_FOLLOW_LEFT_RIGHT | B_FOLLOW_TOP, B_ITEMS_IN_ROW, true);

	fFileMenu = new BMenu("File", B_ITEMS_IN_COLUMN);
	fFileMenu->AddItem(new BMenuItem("Open\xE2\x80\xA6",
		new BMessage(FILE_OPEN), CMD_FILE_OPEN, 0));
	fFileMenu->AddItem(
		new BMenuItem("Import\xE2\x80\xA6", new BMessage(FILE_IMPORT)));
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

	fViewMenu = new BMenu("View", B_ITEMS_IN_COLUMN);
	fViewMenu->AddItem(
		new BMenuItem("Follow newest frame", new BMessage(VIEW_FOLLOW)));
	fViewMenu->AddItem(
		new BMenuItem("Status bar", new BMessage(VIEW_STATUS_BAR)));
	fViewMenu->AddItem(new BMenuItem("Filter\xE2\x80\xA6",
		new BMessage(VIEW_FILTER), CMD_VIEW_FILTER, 0));
	fMenuBar->AddItem(fViewMenu);

	AddChild(fMenuBar);

	BRect listFrame = Bounds();
	listFrame.top = fMenuBar->Bounds().Height() + 1;
	fListView = new PacketListView(listFrame);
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
	// The keys (End above all, which resumes following) reach the list
	// without a click on it first.
	fListView->MakeFocus(true);

	// Both start hidden, so the window is first what it always was.
	BRect barFrame = Bounds();
	barFrame.bottom = barFrame.top + FilterBar::Height() - 1;
	fFilterBar = new FilterBar(barFrame);
	fFilterBar->Hide();
	AddChild(fFilterBar);
	BRect statusFrame = Bounds();
	statusFrame.top = statusFrame.bottom - StatusView::Height() + 1;
	fStatusView = new StatusView(statusFrame);
	fStatusView->Hide();
	AddChild(fStatusView);

	// Smaller than this and the menu titles or the column titles no longer
	// fit; the window manager keeps the user's drag to it.
	float menuWidth;
	fMenuBar->GetPreferredSize(&menuWidth, NULL);
	float listWidth;
	fListView->GetPreferredSize(&listWidth, &fListMinHeight);
	fMinWidth = std::max(menuWidth, listWidth);
	SetSizeLimits(fMinWidth, 32768, listFrame.top + fListMinHeight, 32768);
	fStatusTimer = 0;
	fRefusedBase = 0;
	fPulses = 0;

	BMessenger messenger(this);
	fOpenPanel = new BFilePanel(B_OPEN_PANEL, NULL, NULL, 0, false, NULL, NULL,
		true, true);
	fOpenPanel->SetTarget(messenger);
	fSavePanel = new BFilePanel(B_SAVE_PANEL, NULL, NULL, 0, false, NULL, NULL,
		true, true);
	fSavePanel->SetTarget(messenger);
	fImportPanel = new BFilePanel(B_OPEN_PANEL, NULL, NULL, 0, false, NULL,
		NULL, true, true);
	fImportPanel->SetTarget(messenger);
	BMessage importChoice(IMPORT_REFS);
	fImportPanel->SetMessage(&importChoice);
	fImportPanel->SetButtonLabel(B_DEFAULT_BUTTON, "Import");

	if (fSettings != NULL)
		fLayout.Apply(*fSettings, this, fListView);

	fCapture = NULL;
	fPacketHandler = NULL;
	fDevice = NULL;
	fUntitled = 0;
	fCapturing = false;
	fSaved = true;
	fChoosing = false;

	if (fSettings != NULL) {
		WindowOptions options = Options();
		fSettings->GetFollowNewest(&options.fFollowNewest);
		options.fStatusBar = fSettings->StatusBar();
		SetOptions(options);
	}
}


Window::~Window()
{
	// The quit flow has stopped any capture; a window destroyed some other
	// way still ends its reader before the capture it posts for goes.
	fCapturing = false;
	delete fDevice;
	fDevice = NULL;
	if (fStatusTimer > 0)
		MessageTimer::Cancel(fStatusTimer);
	fListView->SetRowFilter(NULL);
	ClearRows();
	ReleaseAddOn();
	delete fOpenPanel;
	delete fSavePanel;
	delete fImportPanel;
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
			OpenChosenFile(message, false);
			break;

		case START_CANCEL:
			Cancel();
			break;

		case FILE_OPEN:
			OpenCommand(fOpenPanel);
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

		case FILE_IMPORT:
			OpenCommand(fImportPanel);
			break;

		case IMPORT_REFS:
			OpenChosenFile(message, true);
			break;

		case PACKET_INVOKED:
			OpenInspector(message);
			break;

		case VIEW_FOLLOW:
			SetFollowing(!fListView->IsFollowing());
			KeepOptions();
			break;

		case VIEW_STATUS_BAR:
			SetStatusBarShown(fStatusView->IsHidden());
			KeepOptions();
			break;

		case VIEW_FILTER:
			ShowFilterBar();
			break;

		case FILTER_APPLY:
			ApplyFilter();
			break;

		case FILTER_CLEAR:
			ClearFilter();
			break;

		case STATUS_PULSE:
			StatusPulse();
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

	if (fSettings != NULL)
		fLayout.Keep(fSettings, this, fListView);
	be_app->PostMessage(B_QUIT_REQUESTED);
	return true;
}


void
Window::WindowActivated(bool active)
{
	if (active)
		fLayout.Placed(this);
	BWindow::WindowActivated(active);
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
		{fFileMenu, FILE_IMPORT, !capturing},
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
	fListView->Restart();
	fFilter.Forget();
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
	if (fFilter.IsSet())
		fFilter.MatchAll(fCapture);
	fListView->AddRows(rows.data(), static_cast<int32>(rows.size()));
	return true;
}


void
Window::AddPacket(BPacket* packet)
{
	int32 count = fListView->CountRows(NULL);
	BRow* row = BuildRow(packet, count + 1);
	if (row != NULL) {
		// Matched before the list asks whether to show the row.
		bool shown = !fFilter.IsSet() || fFilter.Match(count + 1, packet);
		fListView->AddRow(row, count, NULL);
		if (shown)
			fListView->SetNewest(row);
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
	ReadChosenFile(message, "Opening ",
		[this](const char* path, CaptureProgress* progress) {
			return fCapture->LoadPackets(path, progress);
		});
}


// One progress window covers reading the file and building its rows.
bool
Window::ReadChosenFile(BMessage* message, const char* doing,
	const std::function<bool(const char*, CaptureProgress*)>& read)
{
	entry_ref ref;
	if (message->FindRef("refs", 0, &ref) != B_OK)
		return false;

	BEntry entry(&ref, false);
	char name[B_FILE_NAME_LENGTH];
	BPath path;
	bool opened = false;
	bool cancelled = false;
	if (entry.GetName(name) == B_OK && entry.GetPath(&path) == B_OK) {
		BString what(doing);
		what << name;
		FileProgress progress(what.String(), this);
		progress.SetStage(0, kReadingShare);
		opened = read(path.Path(), &progress);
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
		return false;
	}

	BString title("Raydrift [");
	title << name << "]";
	SetTitle(title.String());
	ResetStatus(name, false);
	return true;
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
	ResetStatus("", false);
	UpdateMenu(true);

	if (!BindAddOn())
		return;

	PreselectLastDevice();
	StartWindow* dialog = new StartWindow(fCapture);
	fChoosing = true;
	dialog->Show();
}


// Open... and Import... alike; the panel says which.
void
Window::OpenCommand(BFilePanel* panel)
{
	if (!IsIdle())
		return;
	if (!PassSavePrompt(false))
		return;
	if (!BindAddOn())
		return;
	panel->Show();
}


void
Window::OpenChosenFile(BMessage* message, bool import)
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
	ResetStatus("", false);
	if (import)
		Import(message);
	else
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
		// Only a device that captured is offered first next time.
		BString* chosen = fCapture->GetDevice(fCapture->fDeviceIndex);
		if (fSettings != NULL && chosen != NULL)
			fSettings->SetLastDevice(chosen->String());
		fCapturing = true;
		UpdateTitle();
		UpdateMenu(true);
		// "Follow newest frame" mirrors the capture's "Scroll in view".
		SetFollowing(ScrollsInView(fCapture));
		BString* name = fCapture->GetDevice(fCapture->fDeviceIndex);
		ResetStatus(name != NULL ? name->String() : "", true);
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
	// The driver's count, as it was when the capture ended.
	if (fDevice != NULL)
		fStatus.fDroppedKnown = fDevice->GetDroppedFrames(&fStatus.fDropped);
	// Deleting the device waits for its reader to end, so the handler and
	// the image outlive every packet it delivered.
	delete fDevice;
	fDevice = NULL;
	// Counted until the reader ended: what it posted after Stop was
	// refused as well.
	if (fStatus.fFromDevice)
		fStatus.fRefused = CountDroppedMessages() - fRefusedBase;
	ReleaseAddOn();
	fSaved = fListView->CountRows(NULL) == 0;
	UpdateMenu(false);
	UpdateStatus();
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


// As Open, but any capture convert reads; the frames are not yet in a file
// Raydrift writes, so they count as unsaved and Save as... writes them.
void
Window::Import(BMessage* message)
{
	CaptureImporter importer(fCapture);
	bool imported = ReadChosenFile(message, "Importing ",
		[&importer](const char* path, CaptureProgress* progress) {
			return importer.Import(path, progress)
				== CaptureImporter::kImported;
		});
	if (!imported)
		return;

	fSaved = fListView->CountRows(NULL) == 0;
	UpdateMenu(false);
	std::string report = ImportReport::Text(importer);
	if (!report.empty()) {
		BAlert* alert = new (std::nothrow) BAlert("Import", report.c_str(),
			"Ok", NULL, NULL, B_WIDTH_AS_USUAL, B_INFO_ALERT);
		Ask(alert, 0);
	}
}


void
Window::PreselectLastDevice()
{
	if (fSettings == NULL)
		return;
	std::string last = fSettings->LastDevice();
	for (int32 i = 0; BString* device = fCapture->GetDevice(i); i++) {
		if (last == device->String()) {
			fCapture->fDeviceIndex = i;
			return;
		}
	}
}


WindowOptions
Window::Options() const
{
	WindowOptions options;
	options.fFollowNewest = fListView->IsFollowing();
	options.fStatusBar = !fStatusView->IsHidden();
	return options;
}


void
Window::SetOptions(const WindowOptions& options)
{
	SetFollowing(options.fFollowNewest);
	SetStatusBarShown(options.fStatusBar);
}


// Only what the user chose in the View menu is kept: a capture's start
// sets following from its own dialog each time.
void
Window::KeepOptions()
{
	if (fSettings == NULL)
		return;
	WindowOptions options = Options();
	fSettings->SetFollowNewest(options.fFollowNewest);
	fSettings->SetStatusBar(options.fStatusBar);
}


// Switched during a capture it changes the capture's own option, also for
// one started without it.
void
Window::SetFollowing(bool following)
{
	BMenuItem* item = fViewMenu->FindItem(VIEW_FOLLOW);
	if (item != NULL)
		item->SetMarked(following);
	if (fCapturing && fCapture != NULL)
		fCapture->fScroll = following ? 1 : 0;
	fListView->SetFollowing(following);
	UpdateStatus();
}


void
Window::SetStatusBarShown(bool shown)
{
	BMenuItem* item = fViewMenu->FindItem(VIEW_STATUS_BAR);
	if (item != NULL)
		item->SetMarked(shown);
	if (shown == !fStatusView->IsHidden())
		return;
	if (shown) {
		fStatusView->Show();
		// Pulses that were on their way when it was hidden find it hidden
		// and do nothing; a new timer starts with it.
		fStatusTimer = MessageTimer::Start(BMessenger(this),
			BMessage(STATUS_PULSE), kStatusPulse, kStatusPulse);
		UpdateStatus();
	} else {
		fStatusView->Hide();
		if (fStatusTimer > 0)
			MessageTimer::Cancel(fStatusTimer);
		fStatusTimer = 0;
	}
	LayoutViews();
}


void
Window::ShowFilterBar()
{
	if (fFilterBar->IsHidden()) {
		fFilterBar->Show();
		LayoutViews();
	}
	fFilterBar->Edit();
}


// A bad expression is shown and changes nothing; an empty one shows every
// frame again.
void
Window::ApplyFilter()
{
	const char* expression = fFilterBar->Text();
	if (expression == NULL || expression[0] == '\0') {
		fFilter.Clear();
		fFilterBar->SetError(NULL);
		fListView->SetRowFilter(NULL);
		FindNewest();
		UpdateStatus();
		return;
	}
	std::string error;
	if (!fFilter.Compile(expression, &error)) {
		fFilterBar->SetError(error.c_str());
		return;
	}
	fFilterBar->SetError(NULL);
	fFilter.MatchAll(fCapture);
	// Set again even when it was set: the answers changed.
	fListView->SetRowFilter(&fFilter);
	FindNewest();
	UpdateStatus();
}


void
Window::ClearFilter()
{
	fFilter.Clear();
	fFilterBar->SetText("");
	fFilterBar->SetError(NULL);
	fListView->SetRowFilter(NULL);
	fFilterBar->Hide();
	LayoutViews();
	fListView->MakeFocus(true);
	FindNewest();
	UpdateStatus();
}


// The newest frame is the one with the highest number; with the default
// order it is the last row shown, found at once.
void
Window::FindNewest()
{
	int32 count = fListView->CountShownRows();
	BRow* newest = NULL;
	int32 highest = 0;
	BRow* last = fListView->ShownRowAt(count - 1);
	int32 all = fListView->CountRows(NULL);
	if (last != NULL) {
		const BIntegerField* field = static_cast<const BIntegerField*>(
			last->GetField(kFrameSlot));
		if (field != NULL && field->Value() == all) {
			fListView->SetNewest(last);
			return;
		}
	}
	for (int32 i = 0; i < count; i++) {
		BRow* row = fListView->ShownRowAt(i);
		const BIntegerField* field = static_cast<const BIntegerField*>(
			row->GetField(kFrameSlot));
		if (field != NULL && field->Value() > highest) {
			highest = field->Value();
			newest = row;
		}
	}
	fListView->SetNewest(newest);
}


void
Window::LayoutViews()
{
	BRect bounds = Bounds();
	float top = fMenuBar->Bounds().Height() + 1;
	float bottom = bounds.bottom;
	if (!fFilterBar->IsHidden()) {
		fFilterBar->MoveTo(0, top);
		fFilterBar->ResizeTo(bounds.Width(), FilterBar::Height() - 1);
		top += FilterBar::Height();
	}
	float statusHeight = 0;
	if (!fStatusView->IsHidden()) {
		statusHeight = StatusView::Height();
		fStatusView->MoveTo(0, bottom - statusHeight + 1);
		fStatusView->ResizeTo(bounds.Width(), statusHeight - 1);
		bottom -= statusHeight;
	}
	fListView->MoveTo(0, top);
	fListView->ResizeTo(bounds.Width(), bottom - top);
	SetSizeLimits(fMinWidth, 32768, top + fListMinHeight + statusHeight, 32768);
}


void
Window::ResetStatus(const char* source, bool fromDevice)
{
	fStatus = CaptureStatus();
	fStatus.fSource = source;
	fStatus.fFromDevice = fromDevice;
	fRefusedBase = CountDroppedMessages();
	fPulses = 0;
	UpdateStatus();
}


void
Window::StatusPulse()
{
	if (fStatusView->IsHidden())
		return;
	int32 arrived = fCapture != NULL ? fCapture->fPackets->CountItems() : 0;
	const int32 kSamples = kPulsesPerSecond + 1;
	if (fPulses < kSamples)
		fArrivals[fPulses++] = arrived;
	else {
		std::copy(fArrivals + 1, fArrivals + kSamples, fArrivals);
		fArrivals[kSamples - 1] = arrived;
	}
	// Until a second has passed, the rate is over what there is of it.
	int64 frames = arrived - fArrivals[0];
	int32 spans = fPulses - 1;
	fStatus.fRate = spans > 0 ? frames * kPulsesPerSecond / spans : 0;
	if (fDevice != NULL)
		fStatus.fDroppedKnown = fDevice->GetDroppedFrames(&fStatus.fDropped);
	UpdateStatus();
}


void
Window::UpdateStatus()
{
	fStatus.fCapturing = fCapturing;
	fStatus.fListed = fListView->CountRows(NULL);
	fStatus.fFiltered = fFilter.IsSet();
	fStatus.fShown = fListView->CountShownRows();
	if (fStatus.fFromDevice && fCapturing)
		fStatus.fRefused = CountDroppedMessages() - fRefusedBase;
	if (!fCapturing)
		fStatus.fRate = 0;
	fStatus.fPaused = fCapturing && fListView->IsPaused();
	if (!fStatusView->IsHidden())
		fStatusView->SetStatus(fStatus);
}
