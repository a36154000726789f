// Text and window drawing on the headless display: DrawString of a visible
// page of the packet list (150 distinct 17-character strings: 25 rows of six
// columns), with the layouts already cached and with strings never seen
// before, and a full redraw of a 540x380 window holding the six-column list
// with 25 rows. Prints the median of several runs of each. An argument is
// the display's scale (1 by default): the same logical drawing into
// surfaces that many times larger each way.
#include <Application.h>
#include <ColumnListView.h>
#include <ColumnTypes.h>
#include <IntegerField.h>
#include <InterfaceTesting.h>
#include <OS.h>
#include <Row.h>
#include <StringField.h>
#include <View.h>
#include <Window.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

const int kStrings = 150;
const int kRuns = 41;


// Draws one page of strings per Draw(), from the current set.
class PageView : public BView {
public:
	PageView(BRect frame) :
		BView(frame, "page", B_FOLLOW_ALL_SIDES, B_WILL_DRAW)
	{
		SetFont(be_fixed_font);
	}

	void SetStrings(const std::vector<std::string>* strings)
	{
		fStrings = strings;
	}

	void Draw(BRect) override
	{
		bigtime_t start = system_time();
		for (int i = 0; i < kStrings; i++)
			DrawString((*fStrings)[i].c_str(),
				BPoint(8 + (i % 6) * 88, 12 + (i / 6) * 16));
		fElapsed = system_time() - start;
	}

	bigtime_t fElapsed = 0;

private:
	const std::vector<std::string>* fStrings = NULL;
};


std::vector<std::string>
MakeStrings(int serial)
{
	std::vector<std::string> strings;
	for (int i = 0; i < kStrings; i++) {
		char text[32];
		snprintf(text, sizeof(text), "%02x:%02x:%02x:%02x:%02x:%02x",
			serial & 0xff, (serial >> 8) & 0xff, i, (i * 7) & 0xff, 0x5a,
			(serial * 13 + i) & 0xff);
		strings.push_back(text);
	}
	return strings;
}


double
Median(std::vector<double> values)
{
	std::sort(values.begin(), values.end());
	return values[values.size() / 2];
}


// Draws the page once on this thread, with the window locked.
bigtime_t
DrawPage(BWindow* window, PageView* view)
{
	window->Lock();
	view->Invalidate();
	window->UpdateIfNeeded();
	bigtime_t elapsed = view->fElapsed;
	window->Unlock();
	return elapsed;
}

}


int
main(int argc, char** argv)
{
	InterfaceTesting::UseHeadlessDisplay();
	float scale = argc > 1 ? float(atof(argv[1])) : 1;
	InterfaceTesting::SetHeadlessScale(scale);
	printf("At scale %g:\n", scale);
	BApplication* app = new BApplication(
		"application/x-vnd.Raydrift-DisplayBench");
	InterfaceTesting::StartApplication(app);

	BWindow* window = new BWindow(BRect(100, 100, 640, 480), "bench",
		B_DOCUMENT_WINDOW, 0);
	PageView* page = new PageView(window->Bounds());
	window->AddChild(page);

	std::vector<std::string> cached = MakeStrings(0);
	page->SetStrings(&cached);
	DrawPage(window, page);
	std::vector<double> cachedTimes;
	for (int run = 0; run < kRuns; run++)
		cachedTimes.push_back(DrawPage(window, page));

	std::vector<double> freshTimes;
	std::vector<std::vector<std::string>> fresh;
	for (int run = 0; run < kRuns; run++)
		fresh.push_back(MakeStrings(run + 1));
	for (int run = 0; run < kRuns; run++) {
		page->SetStrings(&fresh[run]);
		freshTimes.push_back(DrawPage(window, page));
	}

	printf("DrawString, %d strings of 17 characters (a visible page):\n",
		kStrings);
	printf("  layouts cached:  %8.1f us a page, %5.2f us a string\n",
		Median(cachedTimes), Median(cachedTimes) / kStrings);
	printf("  strings unseen:  %8.1f us a page, %5.2f us a string\n",
		Median(freshTimes), Median(freshTimes) / kStrings);

	window->Lock();
	window->RemoveChild(page);
	delete page;
	BRect frame = window->Bounds();
	BColumnListView* list = new BColumnListView(frame, "clv",
		B_FOLLOW_ALL_SIDES, B_WILL_DRAW | B_NAVIGABLE, B_NO_BORDER, true);
	list->SetFont(be_fixed_font, B_FONT_ALL);
	list->AddColumn(new BIntegerColumn("Frame", 100, 100, 1000, B_ALIGN_RIGHT),
		0);
	list->AddColumn(new BStringColumn("Time", 100, 100, 100, B_TRUNCATE_END,
						B_ALIGN_RIGHT),
		1);
	list->AddColumn(new BStringColumn("Source", 135, 135, 1000, B_TRUNCATE_END),
		2);
	list->AddColumn(new BStringColumn("Destination", 135, 135, 1000,
						B_TRUNCATE_END),
		3);
	list->AddColumn(new BStringColumn("Type", 80, 80, 80, B_TRUNCATE_END), 4);
	list->AddColumn(new BStringColumn("Information", 500, 500, 1000,
						B_TRUNCATE_END),
		5);
	for (int i = 0; i < 25; i++) {
		BRow* row = new BRow(16);
		row->SetField(new BIntegerField(i + 1), 0);
		char text[64];
		snprintf(text, sizeof(text), "%.6f", i * 0.1024);
		row->SetField(new BStringField(text), 1);
		row->SetField(new BStringField(MakeStrings(i)[0].c_str()), 2);
		row->SetField(new BStringField("ff:ff:ff:ff:ff:ff"), 3);
		row->SetField(new BStringField("Beacon"), 4);
		snprintf(text, sizeof(text), "SSID=raydrift-%d, channel %d", i, i % 13);
		row->SetField(new BStringField(text), 5);
		list->AddRow(row);
	}
	window->AddChild(list);
	window->Unlock();
	window->Show();
	InterfaceTesting::WaitForIdle(window);

	std::vector<double> redraws;
	for (int run = 0; run < kRuns * 4; run++) {
		window->Lock();
		list->Invalidate();
		for (int32 i = 0; i < list->CountChildren(); i++)
			list->ChildAt(i)->Invalidate();
		bigtime_t start = system_time();
		window->UpdateIfNeeded();
		redraws.push_back(system_time() - start);
		window->Unlock();
	}
	printf("Full redraw of a 540x380 window, six-column list with 25 rows:\n");
	printf("  %8.2f ms (median of %d)\n", Median(redraws) / 1000,
		int(redraws.size()));

	window->Lock();
	window->Quit();
	InterfaceTesting::StopApplication(app);
	delete app;
	return 0;
}
