#ifndef RAYDRIFT_WINDOW_H
#define RAYDRIFT_WINDOW_H

#include <Window.h>
#include <image.h>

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

// The document window: the File and Capture menus over the packet list. It
// owns the current capture, the running device, the decoder add-on's image
// and the handler made by it, and the two file panels.
class Window : public BWindow {
public:
	Window();
	virtual ~Window();

	virtual void MessageReceived(BMessage* message);
	virtual bool QuitRequested();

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
	void OpenCommand();
	void DeviceStart();
	void Cancel();
	void Stop();
	bool IsIdle() const;
	void PacketArrived(BMessage* message);
	void OpenChosenFile(BMessage* message);
	// An inspector of the invoked row's frame, which keeps its own copy.
	void OpenInspector(BMessage* message);
	BRow* BuildRow(BPacket* packet, int32 frameNumber);
	void ShowError(const char* text);

	uint32 fUntitled;
	bool fCapturing;
	bool fSaved;
	BMenuBar* fMenuBar;
	BMenu* fFileMenu;
	BMenu* fCaptureMenu;
	BColumnListView* fListView;
	BFilePanel* fOpenPanel;
	BFilePanel* fSavePanel;
	Capture* fCapture;
	Device* fDevice;
	image_id fAddOn;
	BPacketHandler* fPacketHandler;
	// The start dialog is open and writes into fCapture until it answers.
	bool fChoosing;
};

#endif
