#ifndef _PANEL_ENTRY_H
#define _PANEL_ENTRY_H

#include <string>

// An entry of a folder as the file panels list it; a link counts as what it
// leads to, a dangling one as a file.
struct PanelEntry {
	std::string name;
	bool isFolder;
};

#endif
