/*
 * Keeps the panels' shared values behind one lock and the listener behind another. A setter stores
 * a value that differs, releases sLock, then has Changed tell the listener, which can therefore
 * call the getters.
 */
#include <PanelSettings.h>

#include <mutex>

namespace {

std::mutex sLock;
bool sShowsHidden = false;
std::string sLastFolder;

// Held while the listener is told, so replacing it waits for the telling
// to end.
std::mutex sListenerLock;
PanelSettings::Listener* sListener = NULL;

}


PanelSettings::Listener::~Listener()
{
}


bool
PanelSettings::ShowsHidden()
{
	std::lock_guard<std::mutex> lock(sLock);
	return sShowsHidden;
}


void
PanelSettings::SetShowsHidden(bool show)
{
	{
		std::lock_guard<std::mutex> lock(sLock);
		if (sShowsHidden == show)
			return;
		sShowsHidden = show;
	}
	Changed();
}


std::string
PanelSettings::LastFolder()
{
	std::lock_guard<std::mutex> lock(sLock);
	return sLastFolder;
}


void
PanelSettings::SetLastFolder(const std::string& folder)
{
	{
		std::lock_guard<std::mutex> lock(sLock);
		if (sLastFolder == folder)
			return;
		sLastFolder = folder;
	}
	Changed();
}


void
PanelSettings::SetListener(Listener* listener)
{
	std::lock_guard<std::mutex> lock(sListenerLock);
	sListener = listener;
}


void
PanelSettings::Changed()
{
	// The listener must not call SetListener or change a value from its callback: this mutex is
	// not recursive and its thread already holds it.
	std::lock_guard<std::mutex> lock(sListenerLock);
	if (sListener != NULL)
		sListener->PanelSettingsChanged();
}
