#ifndef _PANEL_SETTINGS_H
#define _PANEL_SETTINGS_H

#include <string>

// What the file panels carry from one panel to the next while the program
// runs, shared by every panel whatever thread shows it. Each value changes
// only through its setter here, which is where keeping it between runs
// would hook in.
class PanelSettings {
public:
	// Whether entries whose names start with '.' are listed; they are not
	// unless asked for.
	static bool ShowsHidden();
	static void SetShowsHidden(bool show);

	// The folder a file was last opened from or saved in, "" before any.
	static std::string LastFolder();
	static void SetLastFolder(const std::string& folder);

private:
	PanelSettings() = delete;
};

#endif
