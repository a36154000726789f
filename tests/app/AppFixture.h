#ifndef RAYDRIFT_TESTS_APP_FIXTURE_H
#define RAYDRIFT_TESTS_APP_FIXTURE_H

#include <DeviceTesting.h>
#include <SupportDefs.h>

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

class Application;
class BColumnListView;
class BMenuItem;
class BRow;
class BWindow;

// A beacon from 00:11:22:33:44:<station> with a sequence number, so the
// rows of different frames and devices can be told apart.
std::vector<uint8> BeaconFrame(uint8 station, uint16 sequence = 0);
// "00:11:22:33:44:<station>" as the decoder writes it.
std::string StationAddress(uint8 station);

// count beacons from one station, then a read that blocks until closed.
DeviceScript Beacons(uint8 station, int count);

// The real application on the headless display, with scripted radios
// mounted under /dev/net, driven only through its windows.
class AppTest : public ::testing::Test {
protected:
	AppTest();
	~AppTest() override;

	// Mounts the tree and starts the application; the main window is
	// fWindow afterwards. Tests call it first, with their own devices.
	void Launch(const DeviceTree& tree);
	void Launch(std::shared_ptr<ScriptedDriver> radio);
	// Starts the application with a command line, handed over as main hands
	// it, and returns what that wrote to standard error. The main window is
	// not waited for: what the arguments open may retitle it at once or
	// hold it in an alert.
	std::string LaunchWith(std::shared_ptr<ScriptedDriver> radio,
		const std::vector<std::string>& arguments);
	void TearDown() override;

	// File or Capture menu item, by its message code.
	BMenuItem* Item(uint32 command);
	bool IsEnabled(uint32 command);
	void Choose(const char* menu, const char* item);
	std::string Title();
	BColumnListView* List();
	int32 CountRows();
	// The text of a string field, or the value of a number field, of the
	// row at index.
	std::string Text(int32 row, int32 field);
	int32 FrameNumber(int32 row);
	float Time(int32 row);

	// Chooses the device labelled so in the start dialog's pop-up.
	void ChooseDevice(BWindow* dialog, const char* label);
	// Capture ▸ Start, and the start dialog it opens.
	BWindow* OpenStartDialog();
	// Start in the dialog, then waits until the radio's frames are listed.
	void StartAndDrain(BWindow* dialog);
	// A whole capture of every frame of the radio: Start, Start, drain,
	// Stop.
	void Capture();
	void Stop();
	// Presses the button (or the key) of a window that closes on it, and
	// waits until it is gone; the window is not touched once it may be.
	void PressAndWaitGone(BWindow* window, const char* button);
	void PressKeyAndWaitGone(BWindow* window, int32 key);
	// Waits for an alert with that title and text and presses the button.
	void Answer(const char* title, const char* text, const char* button);
	void Idle();
	// After Idle: a shown window other than the main window (a panel, a
	// dialog), or NULL.
	BWindow* OtherWindow();

	// Presses the panel's button and waits until the panel is hidden.
	void PressPanelButton(BWindow* panel, const char* button);
	// Saves through File ▸ Save as… and the save panel at path.
	void SaveAs(const std::string& path);
	// File ▸ Open… and the open panel with the file at path.
	void OpenFile(const std::string& path);
	// File ▸ Open…, the save prompt answered when an answer is given, and
	// path typed into the open panel, whose Open the caller presses; NULL
	// when no panel came.
	BWindow* OpenPanelFor(const std::string& path,
		const char* promptAnswer = NULL);
	// File ▸ Import… and the import panel with the file at path, for a
	// file that imports without an alert.
	void ImportFile(const std::string& path);
	// The File item's panel with path typed into it.
	BWindow* PanelFor(const char* item, const std::string& path,
		const char* promptAnswer);

	// File ▸ Quit, each question answered with the next button. When the
	// answers let the window close, the application's loop must end;
	// otherwise the window must still be there, no question left open.
	void Quit(const std::vector<std::string>& buttons, bool quits);

	std::string TemporaryDirectory();
	// XDG_CONFIG_HOME while the test runs.
	std::string ConfigDirectory();

	std::shared_ptr<ScriptedDriver> fRadio;
	Application* fApplication;
	BWindow* fWindow;
	bool fTreeMounted;
	bool fRunning;
	std::string fTemporary;
	std::string fConfig;
};

#endif
