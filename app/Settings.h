#ifndef RAYDRIFT_SETTINGS_H
#define RAYDRIFT_SETTINGS_H

#include <PanelSettings.h>
#include <Rect.h>

#include <mutex>
#include <string>
#include <vector>

// What Raydrift keeps between runs, in a text file of key=value lines. The
// file is read once, when this is made; a missing or damaged one gives the
// defaults for what it lacks and is rewritten at once, never an error.
// Every change that alters a value writes the whole file again, through a
// new file renamed over the old one, so a reader never sees half of it.
// Unknown keys are kept as they are. Values are only checked for being
// well formed here; the window fits them to the screen and its columns.
// Any thread may call it.
class Settings : public PanelSettings::Listener {
public:
	struct SortKey {
		// The row field the column shows.
		int32 fField;
		bool fAscending;

		bool operator==(const SortKey& other) const
		{
			return fField == other.fField && fAscending == other.fAscending;
		}
	};

	// The six columns, by row field.
	static const int32 kColumns = 6;
	// A width outside this is taken as damage, whatever the column allows.
	static constexpr float kLargestWidth = 10000;

	// $XDG_CONFIG_HOME/raydrift/settings, or ~/.config/raydrift/settings
	// when that is unset or not absolute; "" when neither is known.
	static std::string DefaultPath();

	explicit Settings(const std::string& path);
	virtual ~Settings();

	const std::string& Path() const;
	// Whether the last write failed (a folder that cannot be made, a full
	// disk); the values are kept all the same.
	bool WriteFailed() const;

	// Unset until the window was first closed.
	bool GetFrame(BRect* frame) const;
	void SetFrame(BRect frame);
	// Widths by row field; an entry of -1 keeps its column's own.
	std::vector<float> ColumnWidths() const;
	void SetColumnWidths(const std::vector<float>& widths);
	// Unset: the list's own sort.
	bool GetSort(std::vector<SortKey>* keys) const;
	void SetSort(const std::vector<SortKey>& keys);

	// Unset: the capture's "Scroll in view" decides.
	bool GetFollowNewest(bool* follow) const;
	void SetFollowNewest(bool follow);
	// Off unless set.
	bool StatusBar() const;
	void SetStatusBar(bool shown);

	// The file panels' folder and hidden-files choice.
	std::string PanelFolder() const;
	bool PanelShowsHidden() const;
	// Gives the panels the kept values and listens for their changes;
	// UnhookPanels stops that before this goes.
	void HookPanels();
	void UnhookPanels();
	virtual void PanelSettingsChanged();

	// The device last started from, as "driver/name"; "" for none.
	std::string LastDevice() const;
	void SetLastDevice(const std::string& device);

private:
	Settings(const Settings&) = delete;
	Settings& operator=(const Settings&) = delete;

	// Each returns false for a value that is not well formed.
	bool Parse(const std::string& key, const std::string& value, bool* known);
	void Read();
	// Called with fLock held.
	void Write();
	std::string Text() const;

	mutable std::mutex fLock;
	std::string fPath;
	bool fWriteFailed;

	bool fHasFrame;
	BRect fFrame;
	std::vector<float> fWidths;
	bool fHasSort;
	std::vector<SortKey> fSort;
	bool fHasFollow;
	bool fFollow;
	bool fStatusBar;
	std::string fPanelFolder;
	bool fPanelHidden;
	std::string fDevice;
	std::vector<std::string> fUnknown;
};

#endif
