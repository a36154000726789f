/*
 * Tracks a current folder and turns moves, chosen entries and typed text into a PanelStep for the
 * caller to show. Listings come from Read, which records the folder in fShown; fFolder is where
 * the navigator is, and the callers of Read move it. SetFolder and StayIn change fFolder without
 * reading, so a Refresh has to follow before the listing matches. When the current folder is gone,
 * Recover climbs to an existing one.
 */
#include <PanelNavigator.h>

#include <Entry.h>
#include <FilePanel.h>
#include <PanelPaths.h>
#include <StorageDefs.h>

#include <cerrno>
#include <climits>
#include <cstring>
#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

using PanelPaths::Quoted;

namespace {

std::string
ErrorText(int error)
{
	char buffer[256];
	// The GNU strerror_r may return a static string instead of filling the
	// buffer.
	return strerror_r(error, buffer, sizeof(buffer));
}


// The start of a name too long to show whole, cut between characters.
std::string
Shortened(const std::string& name)
{
	const size_t kShown = 32;
	if (name.size() <= kShown)
		return name;
	size_t cut = kShown;
	// Bytes of the form 10xxxxxx continue a UTF-8 character. With a two-byte character at 31 and
	// 32, the cut backs up to 31 and drops it whole.
	while (cut > 0 && (uint8(name[cut]) & 0xc0) == 0x80)
		cut--;
	return name.substr(0, cut) + "\u2026";
}


// A later call overwrites an earlier one, which Choose relies on after Refresh.
void
Tell(PanelStep* step, const std::string& problem)
{
	step->told = true;
	step->problem = problem;
}

}


PanelNavigator::PanelNavigator() :
	fFolder(PanelPaths::Home()),
	fFilter(NULL),
	fShowHidden(false)
{
}


bool
PanelNavigator::SetFolder(const char* path)
{
	if (path == NULL || path[0] == '\0')
		return false;
	std::string folder = path;
	if (folder[0] != '/') {
		char cwd[PATH_MAX];
		if (getcwd(cwd, sizeof(cwd)) == NULL)
			return false;
		folder = std::string(cwd) + "/" + folder;
	}
	fFolder = PanelPaths::Normalize(folder);
	return true;
}


// Nothing is checked or read here; a folder that is gone by then is dealt with by the next
// Refresh.
void
PanelNavigator::StayIn(const std::string& folder)
{
	fFolder = folder;
}


// The pointer is used by later reads and not deleted here, so the filter must outlive its use.
void
PanelNavigator::SetFilter(BRefFilter* filter)
{
	fFilter = filter;
}


void
PanelNavigator::SetShowHidden(bool show)
{
	fShowHidden = show;
}


// Fills step and fShown only once the whole folder has been read; on failure both are untouched
// and error holds the text.
bool
PanelNavigator::Read(const std::string& path, PanelStep* step,
	std::string* error)
{
	DIR* directory = opendir(path.c_str());
	if (directory == NULL) {
		*error = "Cannot open the folder " + Quoted(path) + ": "
			+ ErrorText(errno) + ".";
		return false;
	}

	std::vector<PanelEntry> entries;
	int descriptor = dirfd(directory);
	int readError = 0;
	for (;;) {
		// Only readdir's own errno tells an error from the end.
		errno = 0;
		struct dirent* entry = readdir(directory);
		if (entry == NULL) {
			readError = errno;
			break;
		}
		const char* name = entry->d_name;
		// With hidden entries shown, ".profile" is listed but "." and ".." still are not.
		if (name[0] == '.'
			&& (!fShowHidden || strcmp(name, ".") == 0
				|| strcmp(name, "..") == 0))
			continue;
		struct stat info;
		// Flag 0 follows links. A failed stat does not drop the entry, it just counts as no
		// folder.
		bool isFolder = fstatat(descriptor, name, &info, 0) == 0
			&& S_ISDIR(info.st_mode);
		if (fFilter != NULL) {
			entry_ref ref;
			BEntry refEntry(PanelPaths::Join(path, name).c_str());
			if (refEntry.GetRef(&ref) != B_OK
				|| !fFilter->Filter(&ref, name, isFolder))
				continue;
		}
		entries.push_back(PanelEntry{name, isFolder});
	}
	closedir(directory);
	if (readError != 0) {
		*error = "Cannot read the folder " + Quoted(path) + ": "
			+ ErrorText(readError) + ".";
		return false;
	}

	step->relisted = true;
	step->readable = true;
	step->folder = path;
	step->entries = std::move(entries);
	// Has to be compared before fShown is overwritten on the next line, or it would be true every
	// time.
	step->sameFolder = path == fShown;
	fShown = path;
	return true;
}


PanelStep
PanelNavigator::Refresh()
{
	PanelStep step;
	std::string error;
	if (Read(fFolder, &step, &error))
		return step;
	if (!PanelPaths::IsFolder(fFolder))
		return Recover();
	// Readable no longer: say so over an empty list rather than show what
	// was there.
	step.relisted = true;
	step.folder = fFolder;
	fShown = fFolder;
	Tell(&step, error);
	return step;
}


PanelStep
PanelNavigator::GoTo(const std::string& path, const std::string& select)
{
	PanelStep step;
	std::string error;
	if (!Read(path, &step, &error)) {
		Tell(&step, error);
		return step;
	}
	// Moves only after a successful read; the empty problem then clears an older message.
	fFolder = path;
	Tell(&step, "");
	step.select = select;
	return step;
}


PanelStep
PanelNavigator::GoUp()
{
	if (fFolder == "/")
		return PanelStep();
	std::string parent = PanelPaths::Parent(fFolder);
	if (!PanelPaths::IsFolder(parent))
		return Recover();
	return GoTo(parent, PanelPaths::Leaf(fFolder));
}


// The folder is gone: the nearest one above it that is still there is
// shown instead.
PanelStep
PanelNavigator::Recover()
{
	std::string missing = fFolder;
	bool wasShown = missing == fShown;
	std::string folder = PanelPaths::Parent(fFolder);
	// The root ends the climb untested. From /a/b/c with only /a left, /a/b is skipped and /a is
	// taken.
	while (folder != "/" && !PanelPaths::IsFolder(folder))
		folder = PanelPaths::Parent(folder);
	PanelStep step;
	std::string error;
	// An unreadable folder still becomes the current one, over an empty list; Read's error gives
	// way to the message about the missing folder.
	if (!Read(folder, &step, &error))
		step.relisted = true;
	fFolder = folder;
	Tell(&step,
		"The folder " + Quoted(missing)
			+ (wasShown ? " no longer exists." : " does not exist."));
	return step;
}


PanelNavigator::Choice
PanelNavigator::Choose(const std::string& name)
{
	Choice choice;
	std::string path = PanelPaths::Join(fFolder, name);
	struct stat info;
	// lstat does not follow links, so a dangling one still exists here and is chosen as a file.
	if (lstat(path.c_str(), &info) != 0) {
		if (!PanelPaths::IsFolder(fFolder)) {
			choice.step = Recover();
			return choice;
		}
		// Relisting drops the stale entry; the message comes after it so that it is the one shown.
		choice.step = Refresh();
		Tell(&choice.step, Quoted(name) + " no longer exists.");
		return choice;
	}
	if (PanelPaths::IsFolder(path)) {
		choice.action = Choice::kEnteredFolder;
		choice.step = GoTo(path);
		return choice;
	}
	choice.action = Choice::kFile;
	choice.path = path;
	return choice;
}


PanelNavigator::Typed
PanelNavigator::Take(const std::string& text, bool location, bool saving)
{
	Typed typed;
	PanelStep& step = typed.step;
	std::string path;
	bool wantsFolder = false;
	// A slash makes text from the name field resolve with the same flag as a typed location.
	status_t status = PanelPaths::Resolve(text, fFolder,
		location || text.find('/') != std::string::npos, &path, &wantsFolder);
	if (status != B_OK) {
		if (status == B_NAME_TOO_LONG)
			Tell(&step, "The path is too long.");
		return typed;
	}
	std::string leaf = PanelPaths::Leaf(path);
	if (leaf.size() >= B_FILE_NAME_LENGTH) {
		Tell(&step, "The name " + Quoted(Shortened(leaf)) + " is too long.");
		return typed;
	}

	if (PanelPaths::IsFolder(path)) {
		step = GoTo(path);
		if (fFolder == path)
			typed.action = Typed::kEnteredFolder;
		return typed;
	}

	struct stat info;
	bool exists = lstat(path.c_str(), &info) == 0;
	// Saved at once, since later calls may change errno; it means something only when lstat
	// failed.
	int error = errno;
	if (exists) {
		if (wantsFolder) {
			Tell(&step, Quoted(path) + " is not a folder.");
		} else if (!saving) {
			typed.action = Typed::kOpen;
			typed.path = path;
		} else {
			typed.action = Typed::kReplace;
			typed.folder = PanelPaths::Parent(path);
			typed.name = leaf;
		}
		return typed;
	}
	// These two codes mean nothing is there; others, such as a refused permission, leave that
	// unknown, so no new name is offered.
	if (error != ENOENT && error != ENOTDIR) {
		Tell(&step,
			"Cannot use " + Quoted(path) + ": " + ErrorText(error) + ".");
		return typed;
	}

	if (!saving)
		Tell(&step, Quoted(path) + " does not exist.");
	else
		TakeNewName(path, wantsFolder, &typed);
	return typed;
}


// A name to save under that is not there yet: its folder must be.
void
PanelNavigator::TakeNewName(const std::string& path, bool wantsFolder,
	Typed* typed)
{
	PanelStep& step = typed->step;
	if (wantsFolder) {
		Tell(&step, "The folder " + Quoted(path) + " does not exist.");
		return;
	}
	std::string folder = PanelPaths::Parent(path);
	if (!PanelPaths::IsFolder(folder)) {
		// Losing the current folder moves the panel; a bad folder typed elsewhere only gives a
		// message.
		if (folder == fFolder) {
			step = Recover();
			return;
		}
		struct stat info;
		if (stat(folder.c_str(), &info) == 0)
			Tell(&step, Quoted(folder) + " is not a folder.");
		else
			Tell(&step, "The folder " + Quoted(folder) + " does not exist.");
		return;
	}
	typed->action = Typed::kSave;
	typed->folder = folder;
	typed->name = PanelPaths::Leaf(path);
}


// On success step is left as it was.
bool
PanelNavigator::CanSaveIn(const std::string& folder, PanelStep* step)
{
	if (PanelPaths::IsFolder(folder))
		return true;
	if (folder == fFolder)
		*step = Recover();
	else
		Tell(step, "The folder " + Quoted(folder) + " does not exist.");
	return false;
}


std::string
PanelNavigator::Complete(const std::string& text, int32* matches) const
{
	return PanelPaths::Complete(text, fFolder, fShowHidden, matches);
}
