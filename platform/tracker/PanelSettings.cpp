#include <PanelSettings.h>

#include <mutex>

namespace {

std::mutex sLock;
bool sShowsHidden = false;
std::string sLastFolder;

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
	std::lock_guard<std::mutex> lock(sLock);
	sShowsHidden = show;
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
	std::lock_guard<std::mutex> lock(sLock);
	sLastFolder = folder;
}
