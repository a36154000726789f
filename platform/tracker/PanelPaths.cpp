/*
 * Turns text typed in a file panel into absolute paths and completes it from folder entries.
 * Resolve expands "~", puts relative text behind the shown folder and passes the result to
 * Normalize; Complete resolves the part before the last '/' that way, then matches the rest
 * against the entries there. Cleaning is done on the text alone, and no state is kept between
 * calls.
 */
#include <PanelPaths.h>

#include <climits>
#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace {

std::string
HomeOfUser(const char* user)
{
	// The strings of entry lie in this buffer, so Normalize has to copy the folder out before it
	// goes. An entry too long for it counts as no home.
	std::vector<char> buffer(16384);
	struct passwd entry;
	struct passwd* found = NULL;
	int result = user != NULL
		? getpwnam_r(user, &entry, buffer.data(), buffer.size(), &found)
		: getpwuid_r(getuid(), &entry, buffer.data(), buffer.size(), &found);
	// An unknown user may give result 0 with found still NULL, so both are tested.
	if (result != 0 || found == NULL || found->pw_dir == NULL
		|| found->pw_dir[0] != '/')
		return std::string();
	return PanelPaths::Normalize(found->pw_dir);
}

}


namespace PanelPaths {

std::string
Normalize(const std::string& path)
{
	std::vector<std::string> parts;
	size_t start = 0;
	// The bound lets a trailing '/' yield one last empty part, which is dropped. "/a/b/../c/"
	// collects a and b, drops b at "..", then adds c: "/a/c".
	while (start <= path.size()) {
		size_t end = path.find('/', start);
		if (end == std::string::npos)
			end = path.size();
		std::string part = path.substr(start, end - start);
		if (part == "..") {
			if (!parts.empty())
				parts.pop_back();
		} else if (!part.empty() && part != ".") {
			parts.push_back(part);
		}
		start = end + 1;
	}
	std::string result;
	for (const std::string& part : parts)
		result += "/" + part;
	return result.empty() ? "/" : result;
}


std::string
Parent(const std::string& path)
{
	size_t slash = path.rfind('/');
	// "/a/b" gives "/a"; "/a" has its slash at 0 and gives "/", not an empty path.
	if (slash == std::string::npos || slash == 0)
		return "/";
	return path.substr(0, slash);
}


std::string
Leaf(const std::string& path)
{
	size_t slash = path.rfind('/');
	return slash == std::string::npos ? path : path.substr(slash + 1);
}


std::string
Join(const std::string& folder, const std::string& leaf)
{
	return folder == "/" ? "/" + leaf : folder + "/" + leaf;
}


bool
IsFolder(const std::string& path)
{
	struct stat info;
	return stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}


std::string
Quoted(const std::string& text)
{
	return "\u201c" + text + "\u201d";
}


std::string
Home()
{
	const char* home = getenv("HOME");
	if (home != NULL && home[0] == '/')
		return Normalize(home);
	std::string fromPasswd = HomeOfUser(NULL);
	return fromPasswd.empty() ? "/" : fromPasswd;
}


std::string
ExpandTilde(const std::string& text)
{
	if (text.empty() || text[0] != '~')
		return text;
	size_t slash = text.find('/');
	// In "~ann/x" the slash is at 4, so the name is the 3 characters after '~' and rest is "/x".
	std::string user = text.substr(1,
		slash == std::string::npos ? std::string::npos : slash - 1);
	std::string rest = slash == std::string::npos ? "" : text.substr(slash);
	std::string home = user.empty() ? Home() : HomeOfUser(user.c_str());
	if (home.empty())
		return text;
	return home + rest;
}


status_t
Resolve(const std::string& text, const std::string& folder, bool isPath,
	std::string* path, bool* wantsFolder)
{
	if (text.empty())
		return B_BAD_VALUE;
	std::string typed = isPath ? ExpandTilde(text) : text;
	std::string leaf = Leaf(typed);
	*wantsFolder = typed.back() == '/' || leaf == "." || leaf == "..";
	if (typed[0] != '/')
		typed = Join(folder, typed);
	// PATH_MAX counts the ending null, hence >=. The length is taken before Normalize, so long
	// text fails even where ".." would shorten it.
	if (typed.size() >= PATH_MAX)
		return B_NAME_TOO_LONG;
	*path = Normalize(typed);
	return B_OK;
}


std::string
Complete(const std::string& text, const std::string& folder, bool withHidden,
	int32* matches)
{
	int32 unwanted;
	if (matches == NULL)
		matches = &unwanted;
	*matches = 0;
	size_t slash = text.rfind('/');
	if (slash == std::string::npos && !text.empty() && text[0] == '~')
		return text;
	std::string head = slash == std::string::npos ? ""
												  : text.substr(0, slash + 1);
	std::string part = slash == std::string::npos ? text
												  : text.substr(slash + 1);

	std::string directory;
	bool wantsFolder;
	// Resolve refuses empty text, so "." stands in for the shown folder.
	if (Resolve(head.empty() ? "." : head, folder, true, &directory,
			&wantsFolder)
		!= B_OK)
		return text;
	DIR* listing = opendir(directory.c_str());
	if (listing == NULL)
		return text;
	std::string common;
	std::string only;
	bool hiddenToo = withHidden || (!part.empty() && part[0] == '.');
	while (struct dirent* entry = readdir(listing)) {
		const char* name = entry->d_name;
		if (strcmp(name, ".") == 0 || strcmp(name, "..") == 0
			|| (name[0] == '.' && !hiddenToo)
			|| strncmp(name, part.c_str(), part.size()) != 0)
			continue;
		if ((*matches)++ == 0) {
			common = name;
			only = name;
			continue;
		}
		size_t length = 0;
		while (length < common.size() && common[length] == name[length])
			length++;
		common.resize(length);
	}
	closedir(listing);
	if (*matches == 0)
		return text;
	if (*matches == 1) {
		std::string completed = head + only;
		return IsFolder(Join(directory, only)) ? completed + "/" : completed;
	}
	// Names that agree on a lead byte only must not leave half a character.
	size_t length = common.size();
	// For "é" (C3 A9) and "è" (C3 A8) common is C3 alone; only[1] is a continuation byte, so
	// length drops to 0. What was typed is never cut.
	while (length > part.size() && length < only.size()
		&& (uint8(only[length]) & 0xc0) == 0x80)
		length--;
	return head + common.substr(0, length);
}

}
