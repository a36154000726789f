#ifndef RAYDRIFT_WINDOW_H
#define RAYDRIFT_WINDOW_H

#include "app/StatusView.h"
#include "app/WindowFilter.h"
#include "app/WindowLayout.h"
#include "app/WindowOptions.h"

#include <String.h>
#include <Window.h>
#include <image.h>

#include <functional>

class BColumnListView;
class BFilePanel;
class BMenu;
class BMenuBar;
class BPacket;
class BPacketHandler;
class BRow;
class Capture;
class CaptureProgress;
class Device;
class FilterBar;
class PacketListView;
class Settings;

// The document window: the File, Capture and View menus over the packet
// list, with a filter field above it and a status bar below it when asked
// for. It owns the current capture, the running device, the decoder
// add-on's image and the handler made by it, and the file panels.
class Window : public BWindow {
public:
	Window();
	// Takes the kept frame, columns and sort from settings, and keeps them
	// there when it closes; the settings outlive the window.
	explicit Window(Settings* settings);
	virtual ~Window();

	virtual void MessageReceived(BMessage* message);
	virtual bool QuitRequested();
	virtual void WindowActivated(bool active);

	// Numbers a new capture: advances fUntitled, then titles the window
	// "Raydrift [Untitled N]" with it.
	void UpdateTitle();
	void UpdateMenu(bool capturing);
	void ClearRows();
	void LoadRows();
	// False when progress asked to stop or a row could not be made.
	bool LoadRows(CaptureProgress* progress);
	void AddPacket(BPacket* packet);
	void Open(BMessage* message);
	void Save(BMessage* message);
	// Reads any capture raydrift-cli convert reads, as Open reads its own
	// files; the frames count as unsaved.
	void Import(BMessage* message);

	// The View menu's switches, as the menu shows them.
	WindowOptions Options() const;
	void SetOptions(const WindowOptions& options);

private:
	enum PromptResult {
		PROMPT_CANCEL = 0,
		PROMPT_DONT_SAVE = 1,
		PROMPT_SAVE = 2,
	};

	// True when the command may go on past the save prompt, which is asked
	// only while something is unsaved. "Don't save" counts the frames as
	// saved only when the command replaces them at once (Start); Open… waits
	// for a chosen file, and quitting changes nothing.
	bool PassSavePrompt(bool replacesAtOnce);
	uint32 TakeUntitledNumber();
	// Shows the failure's alert; nothing stays bound after a failure.
	bool BindAddOn();
	void ReleaseAddOn();
	void StartCommand();
	void OpenCommand(BFilePanel* panel);
	void DeviceStart();
	void Cancel();
	void Stop();
	bool IsIdle() const;
	void PacketArrived(BMessage* message);
	// import: as Import... reads, rather than as Open... does.
	void OpenChosenFile(BMessage* message, bool import);
	// Reads the file the message's "refs" names with read and lists it,
	// titling the window after it; on failure or cancel the list is empty
	// and the capture new, with the open's alert for a failure.
	bool ReadChosenFile(BMessage* message, const char* doing,
		const std::function<bool(const char* path, CaptureProgress* progress)>&
			read);
	// The fresh capture's device index, set to the device last started
	// from when it is still there.
	void PreselectLastDevice();
	// An inspector of the invoked row's frame, which keeps its own copy.
	void OpenInspector(BMessage* message);
	BRow* BuildRow(BPacket* packet, int32 frameNumber);
	void ShowError(const char* text);

	void KeepOptions();
	void SetFollowing(bool following);
	void SetStatusBarShown(bool shown);
	void ShowFilterBar();
	void ApplyFilter();
	void ClearFilter();
	// Follows the newest frame the filter shows, after a change of filter.
	void FindNewest();
	// Places the filter field, the list and the status bar.
	void LayoutViews();
	void StatusPulse();
	void UpdateStatus();
	// A new capture or file: its source, and counts from zero.
	void ResetStatus(const char* source, bool fromDevice);

	uint32 fUntitled;
	bool fCapturing;
	bool fSaved;
	BMenuBar* fMenuBar;
	BMenu* fFileMenu;
	BMenu* fCaptureMenu;
	PacketListView* fListView;
	BFilePanel* fOpenPanel;
	BFilePanel* fSavePanel;
	Capture* fCapture;
	Device* fDevice;
	image_id fAddOn;
	BPacketHandler* fPacketHandler;
	// The start dialog is open and writes into fCapture until it answers.
	bool fChoosing;
	BFilePanel* fImportPanel;
	// NULL: nothing is kept.
	Settings* fSettings;
	WindowLayout fLayout;

	BMenu* fViewMenu;
	FilterBar* fFilterBar;
	StatusView* fStatusView;
	WindowFilter fFilter;
	float fMinWidth;
	float fListMinHeight;
	int32 fStatusTimer;
	CaptureStatus fStatus;
	int64 fRefusedBase;
	// Frames arrived at the last pulses, newest last: the rate is over the
	// last second of them.
	int32 fArrivals[5];
	int32 fPulses;
};

#endif
