#ifndef _PANEL_NAVIGATOR_H
#define _PANEL_NAVIGATOR_H

#include <PanelEntry.h>
#include <SupportDefs.h>

#include <string>
#include <vector>

class BRefFilter;

// What a move of the navigator leaves for the panel to show, in this order:
// a new listing, the message line, the entry to select.
struct PanelStep {
	// The list is replaced: by the entries of folder when readable, else by
	// an empty list with nothing to say (folder is then the one to name
	// above the list, "" to leave the name as it is).
	bool relisted = false;
	bool readable = false;
	std::string folder;
	std::vector<PanelEntry> entries;
	// The folder was the one shown already: its selection and scrolling stay.
	bool sameFolder = false;

	// The message line is set to problem ("" clears it).
	bool told = false;
	std::string problem;

	// The entry to select once listed, "" for none.
	std::string select;
};

// Where a file panel is and how it moves: into a folder, up, to a typed
// path, and back to safety when the folder it shows went away. Paths are
// kept as typed and walked (a folder reached through a link keeps the
// link's name), so going up returns where the user came from. It reads
// folders and tells what to show; it needs no window.
class PanelNavigator {
public:
	// Starts in the home folder.
	PanelNavigator();

	const std::string& Folder() const
	{
		return fFolder;
	}
	// An absolute path; a relative one is taken from the working directory.
	// False (and nothing changed) for an empty one or without a working
	// directory.
	bool SetFolder(const char* path);
	// The folder a file was taken from or saved in, shown from the next
	// listing on.
	void StayIn(const std::string& folder);
	// Entries the filter refuses are left out; NULL for none.
	void SetFilter(BRefFilter* filter);
	BRefFilter* Filter() const
	{
		return fFilter;
	}
	// Entries whose names start with '.' are left out unless shown; from
	// the next listing on.
	void SetShowHidden(bool show);
	bool ShowsHidden() const
	{
		return fShowHidden;
	}

	// The folder read again; when it went away, the nearest folder above.
	PanelStep Refresh();
	// Into path, the entry select selected there; nothing moves when it
	// cannot be read.
	PanelStep GoTo(const std::string& path, const std::string& select = "");
	// To the parent, the folder left selected; nothing at the root.
	PanelStep GoUp();

	// What choosing an entry of the folder does.
	struct Choice {
		enum Action {
			kNothing,
			kEnteredFolder,
			kFile,
		};
		Action action = kNothing;
		// kFile: the file chosen.
		std::string path;
		PanelStep step;
	};
	Choice Choose(const std::string& name);

	// What text typed in the location field (location) or the name field
	// does; saving says which panel it is.
	struct Typed {
		enum Action {
			kNothing,
			kEnteredFolder,
			kOpen,
			kReplace,
			kSave,
		};
		Action action = kNothing;
		// kOpen: the file; kReplace and kSave: the folder and the name.
		std::string path;
		std::string folder;
		std::string name;
		PanelStep step;
	};
	Typed Take(const std::string& text, bool location, bool saving);

	// False, with the problem in step, when folder is no folder to save in.
	bool CanSaveIn(const std::string& folder, PanelStep* step);

	// Typed text with its last part completed from the folder it names,
	// hidden entries counting as the list shows them; matches, when given,
	// is set to how many entries fit.
	std::string Complete(const std::string& text, int32* matches = NULL) const;

private:
	bool Read(const std::string& path, PanelStep* step, std::string* error);
	PanelStep Recover();
	void TakeNewName(const std::string& path, bool wantsFolder, Typed* typed);

	std::string fFolder;
	// The folder last read.
	std::string fShown;
	BRefFilter* fFilter;
	bool fShowHidden;
};

#endif
