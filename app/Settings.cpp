/*
 * Holds the settings in memory and mirrors them in a text file. The constructor sets defaults and
 * Read() lays the file's lines over them through Parse(); each setter compares, stores and calls
 * Write(), which saves whatever Text() builds. Parse() and Text() are two halves of one format, so
 * a key added to one needs its match in the other. One mutex guards the values: public methods
 * take it, while Parse(), Write() and Text() expect it held and must not take it again.
 */
#include "app/Settings.h"

#include "capture/file/AtomicFile.h"

#include <cerrno>
#include <charconv>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <sys/stat.h>

namespace {

const char kHeader[] = "# Raydrift settings: key=value, one a line.\n";

const char kKeyFrame[] = "frame";
const char kKeyColumns[] = "columns";
const char kKeySort[] = "sort";
const char kKeyFollowNewest[] = "follow-newest";
const char kKeyStatusBar[] = "status-bar";
const char kKeyPanelFolder[] = "panel-folder";
const char kKeyPanelHidden[] = "panel-hidden";
const char kKeyLastDevice[] = "last-device";

const size_t kLargestFile = 64 * 1024;

// Far past any screen, so a sum of them cannot overflow.
const int32 kLargestCoordinate = 1000000;


bool
ParseInteger(const std::string& text, int32* value)
{
	// from_chars skips no spaces and takes no plus sign. Requiring it to stop at the end refuses
	// "12x", which it would otherwise read as 12; empty text and numbers too large for int32 give
	// an error.
	const char* end = text.data() + text.size();
	auto [stop, error] = std::from_chars(text.data(), end, *value);
	return error == std::errc() && stop == end;
}


bool
ParseIntegers(const std::string& text, std::vector<int32>* values)
{
	// Empty text succeeds with an empty list, so callers check the count themselves.
	std::istringstream words(text);
	std::string word;
	values->clear();
	while (words >> word) {
		int32 value;
		if (!ParseInteger(word, &value))
			return false;
		values->push_back(value);
	}
	return true;
}


bool
ParseBool(const std::string& text, bool* value)
{
	if (text == "true")
		*value = true;
	else if (text == "false")
		*value = false;
	else
		return false;
	return true;
}


const char*
BoolText(bool value)
{
	return value ? "true" : "false";
}


std::string
Trimmed(const std::string& text)
{
	size_t first = text.find_first_not_of(" \t\r");
	if (first == std::string::npos)
		return "";
	size_t last = text.find_last_not_of(" \t\r");
	return text.substr(first, last - first + 1);
}


// A value that would break its line is not kept.
bool
FitsOnALine(const std::string& text)
{
	return text.find('\n') == std::string::npos
		&& text.find('\r') == std::string::npos;
}


// Each missing folder on the way, private to the user as the XDG layout
// asks.
bool
MakeFolders(const std::string& path)
{
	// Starts past the root slash and makes only what stands before a slash: "/a/b/" makes "/a",
	// then "/a/b", but "/a/b" would make just "/a". A folder that is already there counts as made.
	for (size_t slash = path.find('/', 1); slash != std::string::npos;
		 slash = path.find('/', slash + 1)) {
		std::string folder = path.substr(0, slash);
		if (mkdir(folder.c_str(), 0700) != 0 && errno != EEXIST)
			return false;
	}
	return true;
}

}


std::string
Settings::DefaultPath()
{
	const char* config = getenv("XDG_CONFIG_HOME");
	if (config != NULL && config[0] == '/')
		return std::string(config) + "/raydrift/settings";
	const char* home = getenv("HOME");
	if (home != NULL && home[0] == '/')
		return std::string(home) + "/.config/raydrift/settings";
	return "";
}


// Every field needs its default before Read() runs, since Parse() replaces only those with a well
// formed value.
Settings::Settings(const std::string& path) :
	fPath(path),
	fWriteFailed(false),
	fHasFrame(false),
	fWidths(kColumns, -1),
	fHasSort(false),
	fHasFollow(false),
	fFollow(false),
	fStatusBar(false),
	fPanelHidden(false)
{
	Read();
}


Settings::~Settings()
{
}


const std::string&
Settings::Path() const
{
	return fPath;
}


bool
Settings::WriteFailed() const
{
	std::lock_guard<std::mutex> lock(fLock);
	return fWriteFailed;
}


bool
Settings::GetFrame(BRect* frame) const
{
	std::lock_guard<std::mutex> lock(fLock);
	if (fHasFrame)
		*frame = fFrame;
	return fHasFrame;
}


void
Settings::SetFrame(BRect frame)
{
	std::lock_guard<std::mutex> lock(fLock);
	// Without the fHasFrame test, a first frame equal to the initial fFrame would never be stored.
	if (fHasFrame && frame == fFrame)
		return;
	fHasFrame = true;
	fFrame = frame;
	Write();
}


std::vector<float>
Settings::ColumnWidths() const
{
	std::lock_guard<std::mutex> lock(fLock);
	return fWidths;
}


void
Settings::SetColumnWidths(const std::vector<float>& widths)
{
	std::lock_guard<std::mutex> lock(fLock);
	// Parse() refuses a line with any other count, so a list of the wrong size is ignored rather
	// than written.
	if (widths.size() != static_cast<size_t>(kColumns) || widths == fWidths)
		return;
	fWidths = widths;
	Write();
}


bool
Settings::GetSort(std::vector<SortKey>* keys) const
{
	std::lock_guard<std::mutex> lock(fLock);
	if (fHasSort)
		*keys = fSort;
	return fHasSort;
}


void
Settings::SetSort(const std::vector<SortKey>& keys)
{
	std::lock_guard<std::mutex> lock(fLock);
	// An empty list is a choice too: it is written as "sort=" and read back as set with no keys,
	// unlike a sort never set.
	if (fHasSort && keys == fSort)
		return;
	fHasSort = true;
	fSort = keys;
	Write();
}


bool
Settings::GetFollowNewest(bool* follow) const
{
	std::lock_guard<std::mutex> lock(fLock);
	if (fHasFollow)
		*follow = fFollow;
	return fHasFollow;
}


void
Settings::SetFollowNewest(bool follow)
{
	std::lock_guard<std::mutex> lock(fLock);
	if (fHasFollow && follow == fFollow)
		return;
	fHasFollow = true;
	fFollow = follow;
	Write();
}


bool
Settings::StatusBar() const
{
	std::lock_guard<std::mutex> lock(fLock);
	return fStatusBar;
}


void
Settings::SetStatusBar(bool shown)
{
	std::lock_guard<std::mutex> lock(fLock);
	if (shown == fStatusBar)
		return;
	fStatusBar = shown;
	Write();
}


std::string
Settings::PanelFolder() const
{
	std::lock_guard<std::mutex> lock(fLock);
	return fPanelFolder;
}


bool
Settings::PanelShowsHidden() const
{
	std::lock_guard<std::mutex> lock(fLock);
	return fPanelHidden;
}


void
Settings::HookPanels()
{
	// With the listener still in place, a report after SetLastFolder could store the panels' old
	// hidden choice before the kept one is handed over. The getters release fLock before the
	// panels are called, as PanelSettingsChanged() takes it itself.
	PanelSettings::SetListener(NULL);
	PanelSettings::SetLastFolder(PanelFolder());
	PanelSettings::SetShowsHidden(PanelShowsHidden());
	PanelSettings::SetListener(this);
}


void
Settings::UnhookPanels()
{
	PanelSettings::SetListener(NULL);
}


void
Settings::PanelSettingsChanged()
{
	std::string folder = PanelSettings::LastFolder();
	bool hidden = PanelSettings::ShowsHidden();
	std::lock_guard<std::mutex> lock(fLock);
	if (folder == fPanelFolder && hidden == fPanelHidden)
		return;
	// A folder that cannot be written on one line leaves the previous one in place, but the hidden
	// choice is still taken.
	if (FitsOnALine(folder))
		fPanelFolder = folder;
	fPanelHidden = hidden;
	Write();
}


std::string
Settings::LastDevice() const
{
	std::lock_guard<std::mutex> lock(fLock);
	return fDevice;
}


void
Settings::SetLastDevice(const std::string& device)
{
	std::lock_guard<std::mutex> lock(fLock);
	if (device == fDevice || !FitsOnALine(device))
		return;
	fDevice = device;
	Write();
}


// A value that is not well formed leaves its key at the default; unknown
// keys may be a later version's and are kept.
bool
Settings::Parse(const std::string& key, const std::string& value, bool* known)
{
	*known = true;
	// Lists are built in locals and assigned only once the whole value has passed, so a bad value
	// leaves the field untouched. When a key occurs twice, the last well formed line wins.
	std::vector<int32> numbers;
	if (key == kKeyFrame) {
		if (!ParseIntegers(value, &numbers) || numbers.size() != 4)
			return false;
		for (int32 number : numbers) {
			if (number < -kLargestCoordinate || number > kLargestCoordinate)
				return false;
		}
		BRect frame(numbers[0], numbers[1], numbers[2], numbers[3]);
		// The frame must have a positive extent both ways: "10 10 10 200" is refused because right
		// equals left.
		if (frame.right <= frame.left || frame.bottom <= frame.top)
			return false;
		fFrame = frame;
		fHasFrame = true;
	} else if (key == kKeyColumns) {
		if (!ParseIntegers(value, &numbers)
			|| numbers.size() != static_cast<size_t>(kColumns))
			return false;
		std::vector<float> widths;
		for (int32 number : numbers) {
			// Besides -1, a width must lie from 1 to kLargestWidth; zero is refused.
			if (number != -1 && (number <= 0 || number > kLargestWidth))
				return false;
			widths.push_back(number);
		}
		fWidths = widths;
	} else if (key == kKeySort) {
		std::istringstream words(value);
		std::string word;
		std::vector<SortKey> keys;
		while (words >> word) {
			int32 field;
			// Each word is a sign and a field number, the main key first in the list: "+2 -0"
			// gives field 2 ascending, then field 0 descending. With six columns "+6" is out of
			// range, and "+2 -2" fails below because a field may appear once.
			if (word.size() < 2 || (word[0] != '+' && word[0] != '-')
				|| !ParseInteger(word.substr(1), &field) || field < 0
				|| field >= kColumns)
				return false;
			for (const SortKey& earlier : keys) {
				if (earlier.fField == field)
					return false;
			}
			keys.push_back({field, word[0] == '+'});
		}
		fSort = keys;
		fHasSort = true;
	} else if (key == kKeyFollowNewest) {
		if (!ParseBool(value, &fFollow))
			return false;
		fHasFollow = true;
	} else if (key == kKeyStatusBar)
		return ParseBool(value, &fStatusBar);
	else if (key == kKeyPanelFolder) {
		if (!value.empty() && value[0] != '/')
			return false;
		fPanelFolder = value;
	} else if (key == kKeyPanelHidden)
		return ParseBool(value, &fPanelHidden);
	else if (key == kKeyLastDevice)
		fDevice = value;
	else
		*known = false;
	return true;
}


// A file past kLargestFile is not settings Raydrift wrote: it is not
// parsed, so a stray large file costs neither memory nor time.
void
Settings::Read()
{
	if (fPath.empty())
		return;
	std::lock_guard<std::mutex> lock(fLock);
	std::ifstream file(fPath, std::ios::binary);
	// The one extra byte tells a file of exactly kLargestFile, which is accepted, from a longer
	// one. A shorter file sets the stream's fail bit at its end, which is normal, so only bad() is
	// tested below.
	std::string text(kLargestFile + 1, '\0');
	file.read(text.data(), text.size());
	text.resize(file.gcount());
	// A file that cannot be opened counts as damaged too, so a first run writes one with the
	// defaults.
	bool damaged = !file.is_open() || file.bad() || text.size() > kLargestFile;
	std::istringstream lines(damaged ? std::string() : text);
	std::string line;
	while (std::getline(lines, line)) {
		std::string trimmed = Trimmed(line);
		if (trimmed.empty() || trimmed[0] == '#')
			continue;
		size_t equals = trimmed.find('=');
		// A line without a key is skipped and the rest still read; the rewrite at the end then
		// drops it from the file.
		if (equals == std::string::npos || equals == 0) {
			damaged = true;
			continue;
		}
		// The split is at the first '=', so a value may itself contain more of them.
		std::string key = Trimmed(trimmed.substr(0, equals));
		std::string value = Trimmed(trimmed.substr(equals + 1));
		bool known;
		if (!Parse(key, value, &known))
			damaged = true;
		else if (!known)
			fUnknown.push_back(trimmed);
	}
	if (damaged)
		Write();
}


void
Settings::Write()
{
	// An empty path means settings for this run only, which is not reported as a failed write.
	if (fPath.empty())
		return;
	size_t slash = fPath.rfind('/');
	std::string text = Text();
	AtomicFile file;
	// The chain stops at the first step that fails, so Commit() is reached only after all the text
	// was written. The slash stays on the folder's path because MakeFolders() needs it to make the
	// last folder. A later write that succeeds clears the flag.
	fWriteFailed = slash == std::string::npos
		|| !MakeFolders(fPath.substr(0, slash + 1)) || !file.Open(fPath.c_str())
		|| !file.Write(text.data(), text.size()) || !file.Commit();
}


std::string
Settings::Text() const
{
	std::ostringstream text;
	text << kHeader;
	if (fHasFrame) {
		// ParseInteger() reads whole numbers only, so fractions are cut: 120.7 is written as 120,
		// while memory keeps 120.7 until the next run.
		text << kKeyFrame << '=' << static_cast<int32>(fFrame.left) << ' '
			 << static_cast<int32>(fFrame.top) << ' '
			 << static_cast<int32>(fFrame.right) << ' '
			 << static_cast<int32>(fFrame.bottom) << '\n';
	}
	text << kKeyColumns << '=';
	for (size_t i = 0; i < fWidths.size(); i++)
		text << (i > 0 ? " " : "") << static_cast<int32>(fWidths[i]);
	text << '\n';
	if (fHasSort) {
		text << kKeySort << '=';
		for (size_t i = 0; i < fSort.size(); i++) {
			text << (i > 0 ? " " : "") << (fSort[i].fAscending ? '+' : '-')
				 << fSort[i].fField;
		}
		text << '\n';
	}
	if (fHasFollow)
		text << kKeyFollowNewest << '=' << BoolText(fFollow) << '\n';
	text << kKeyStatusBar << '=' << BoolText(fStatusBar) << '\n';
	text << kKeyPanelFolder << '=' << fPanelFolder << '\n';
	text << kKeyPanelHidden << '=' << BoolText(fPanelHidden) << '\n';
	text << kKeyLastDevice << '=' << fDevice << '\n';
	// Unknown lines go back trimmed but otherwise as read. Comment lines were not collected, so a
	// rewrite keeps none but the header.
	for (const std::string& line : fUnknown)
		text << line << '\n';
	return text.str();
}
