#ifndef _PANEL_SETTINGS_H
#define _PANEL_SETTINGS_H

#include <string>

// What the file panels carry from one panel to the next while the program
// runs, shared by every panel whatever thread shows it. Each value changes
// only through its setter here; a program that keeps them between runs
// sets them at start and registers a listener to hear of changes.
class PanelSettings {
public:
	// Told after a value changed, on the thread that changed it, with no
	// lock of the panels held, so it may read the values.
	class Listener {
	public:
		virtual ~Listener();
		virtual void PanelSettingsChanged() = 0;
	};

	// Whether entries whose names start with '.' are listed; they are not
	// unless asked for.
	static bool ShowsHidden();
	static void SetShowsHidden(bool show);

	// The folder a file was last opened from or saved in, "" before any.
	static std::string LastFolder();
	static void SetLastFolder(const std::string& folder);

	// One listener at a time; NULL for none. Once this returns, the
	// listener it replaced is no longer being told, so it may be deleted.
	static void SetListener(Listener* listener);

private:
	PanelSettings() = delete;

	static void Changed();
};

#endif
