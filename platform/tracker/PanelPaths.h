#ifndef _PANEL_PATHS_H
#define _PANEL_PATHS_H

#include <SupportDefs.h>

#include <string>

// How the file panels read paths: as typed and walked, not resolved, so a
// folder reached through a link keeps the link's name and ".." goes back
// the way the user came.
namespace PanelPaths {

// Lexical: "." and empty components go, ".." takes the one before it (and
// stays at the root). The path is absolute.
std::string Normalize(const std::string& path);
std::string Parent(const std::string& path);
std::string Leaf(const std::string& path);
// For leaves read from a directory or checked to hold no '/'; typed paths
// go through Resolve.
std::string Join(const std::string& folder, const std::string& leaf);
bool IsFolder(const std::string& path);

// A path or name as the panels' messages quote it.
std::string Quoted(const std::string& text);

// $HOME, else the user's passwd entry, else "/".
std::string Home();
// "~" and "~/..." are the home folder, "~user/..." that user's; anything
// else, or an unknown user, is left as typed.
std::string ExpandTilde(const std::string& text);

// The absolute path text names, typed while folder is shown: a name is an
// entry of folder; a path (isPath) has "~" expanded and is taken from folder
// unless absolute. wantsFolder is set when only a folder will do (a
// trailing '/', or "." or ".." as the last part). B_BAD_VALUE for empty
// text, B_NAME_TOO_LONG for a path no system call would take.
status_t Resolve(const std::string& text, const std::string& folder,
	bool isPath, std::string* path, bool* wantsFolder);


// text with its last part completed from the entries of the folder it
// names: a single match whole (with '/' after a folder), several as far as
// they agree. Hidden entries count when withHidden or when the part starts
// with '.'. Unchanged when nothing matches or the folder cannot be read;
// matches, when given, is set to the number of entries that matched.
std::string Complete(const std::string& text, const std::string& folder,
	bool withHidden = false, int32* matches = NULL);

}

#endif
