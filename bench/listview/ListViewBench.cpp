// The packet list of the main window (540 by 380, six columns, fixed font)
// with a million rows of six fields, on the headless display:
// - appending rows in frame order (rows/s), and the heap the list adds per
//   row (mallinfo2 around the appends; the rows are made before);
// - drawing the visible page: the same page again, and a new page each time
//   (scrolled by a page), both straight through Draw and as a whole frame;
// - re-sorting by "Time" descending, by "Source", by "Time" again (the rows
//   now scattered in memory), then back by "Frame";
// - scrolling to the end, with the frame drawn;
// - redraws during a live append storm: 100,000 rows appended from the
//   window's thread in batches of 10, each batch scrolled to its last row,
//   against the refresh periods elapsed;
// - removing every row from the front, as the main window clears its list;
// - appending with the list sorted newest first, every row to the top;
// - inserting the rows in random order into a list sorted by "Source", then
//   a tenth as many more into the full list.
//
// listview-bench [rows]  (default 1,000,000)
#include "app/FloatField.h"

#include <Application.h>
#include <ColumnListView.h>
#include <ColumnTypes.h>
#include <IntegerField.h>
#include <InterfaceTesting.h>
#include <Message.h>
#include <OS.h>
#include <Row.h>
#include <StringField.h>
#include <Window.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <malloc.h>
#include <random>
#include <vector>

using namespace InterfaceTesting;

namespace {

const uint32 kAppendBatch = 'apnd';
const int32 kStormRows = 100000;
const int32 kStormBatch = 10;
const double kRefreshHz = 60;

using Clock = std::chrono::steady_clock;


double
Seconds(Clock::time_point start)
{
	return std::chrono::duration<double>(Clock::now() - start).count();
}


size_t
HeapInUse()
{
	struct mallinfo2 info = mallinfo2();
	return info.uordblks + info.hblkhd;
}


const char* kTypes[] = {"Beacon", "Data", "QoS Data", "ACK", "RTS", "CTS",
	"Probe Req.", "Probe Resp.", "Null Function"};


BRow*
MakeRow(int32 index, float time)
{
	char source[24];
	char destination[24];
	char information[96];
	// Stations in no particular order, a few hundred of them.
	uint32 station = (static_cast<uint32>(index) * 2654435761u) >> 23;
	snprintf(source, sizeof(source), "00:1a:2b:%02x:%02x:%02x",
		(station >> 16) & 0xff, (station >> 8) & 0xff, station & 0xff);
	snprintf(destination, sizeof(destination), "ff:ff:ff:ff:ff:%02x",
		index & 0xff);
	snprintf(information, sizeof(information),
		"SSID: raydrift-%d, sequence %d, channel %d", index % 97, index & 4095,
		1 + index % 11);
	BRow* row = new BRow(16);
	row->SetField(new BIntegerField(index + 1), 0);
	row->SetField(new BFloatField(time), 1);
	row->SetField(new BStringField(source), 2);
	row->SetField(new BStringField(destination), 3);
	row->SetField(new BStringField(kTypes[index % 9]), 4);
	row->SetField(new BStringField(information), 5);
	return row;
}


class ListWindow : public BWindow {
public:
	ListWindow() :
		BWindow(BRect(100, 100, 639, 479), "Raydrift", B_DOCUMENT_WINDOW, 0),
		fStormNext(0)
	{
		BRect frame = Bounds();
		frame.top = 20;
		fList = new BColumnListView(frame, "clv", B_FOLLOW_ALL_SIDES,
			B_WILL_DRAW | B_NAVIGABLE, B_NO_BORDER, true);
		fList->SetFont(B_FONT_ROW, be_fixed_font, B_FONT_ALL);
		fList->SetSelectionMessage(new BMessage('sele'));
		fList->AddColumn(new BIntegerColumn("Frame", 100, 100, 1000,
							 B_ALIGN_RIGHT),
			0);
		fList->AddColumn(new BFloatColumn("Time", 100, 100, 100, B_ALIGN_RIGHT),
			1);
		fList->AddColumn(new BStringColumn("Source", 135, 135, 1000,
							 B_TRUNCATE_END),
			2);
		fList->AddColumn(new BStringColumn("Destination", 135, 135, 1000,
							 B_TRUNCATE_END),
			3);
		fList->AddColumn(new BStringColumn("Type", 80, 80, 80, B_TRUNCATE_END),
			4);
		fList->AddColumn(new BStringColumn("Information", 500, 500, 1000,
							 B_TRUNCATE_END),
			5);
		fList->SetSortingEnabled(true);
		fList->SetSortColumn(fList->ColumnAt(0), false, true);
		AddChild(fList);
	}

	void MessageReceived(BMessage* message) override
	{
		if (message->what != kAppendBatch) {
			BWindow::MessageReceived(message);
			return;
		}
		BRow* last = NULL;
		for (int32 i = 0; i < kStormBatch && fStormNext < fStorm.size(); i++) {
			last = fStorm[fStormNext++];
			fList->AddRow(last, fList->CountRows());
		}
		if (last != NULL)
			fList->ScrollTo(last);
	}

	BColumnListView* fList;
	std::vector<BRow*> fStorm;
	size_t fStormNext;
};


struct DrawFigures {
	double fDirectMs;
	double fFrameMs;
};


double
Median(std::vector<double> values)
{
	std::sort(values.begin(), values.end());
	return values[values.size() / 2];
}


// Each iteration draws once: straight through Draw, or as a whole frame of
// the window (UpdateIfNeeded). With scroll, each iteration first moves a
// page down, so its texts are new.
DrawFigures
MeasureDraw(ListWindow* window, int32 iterations, bool scroll)
{
	BColumnListView* list = window->fList;
	std::vector<double> direct;
	std::vector<double> frame;
	window->Lock();
	float page = list->Bounds().Height() - 40;
	BPoint origin(0, 0);
	for (int32 i = 0; i < iterations; i++) {
		window->UpdateIfNeeded();
		if (scroll) {
			origin.y += page;
			list->ScrollTo(origin);
		}
		Clock::time_point start = Clock::now();
		list->Draw(list->Bounds());
		direct.push_back(Seconds(start) * 1000);
		window->UpdateIfNeeded();

		if (scroll) {
			origin.y += page;
			list->ScrollTo(origin);
		} else
			list->Invalidate();
		start = Clock::now();
		window->UpdateIfNeeded();
		frame.push_back(Seconds(start) * 1000);
	}
	window->Unlock();
	return {Median(direct), Median(frame)};
}


bool
IsSortedBy(BColumnListView* list, int32 column)
{
	BColumn* key = list->ColumnAt(column);
	int32 field = key->LogicalFieldNum();
	for (int32 i = 1; i < list->CountRows(); i++) {
		if (key->CompareFields(list->RowAt(i - 1)->GetField(field),
				list->RowAt(i)->GetField(field))
			> 0) {
			return false;
		}
	}
	return true;
}


// Live rows into a list sorted by "Source", in no particular order, so that
// each goes among the others: all of them into an empty list, then a tenth
// as many more into the full one.
void
InsertSorted(ListWindow* window, const std::vector<BRow*>& made,
	std::mt19937& random)
{
	BColumnListView* list = window->fList;
	int32 rows = static_cast<int32>(made.size());
	std::vector<BRow*> shuffled(made);
	std::shuffle(shuffled.begin(), shuffled.end(), random);
	int32 extraCount = rows / 10;
	std::vector<BRow*> extra;
	for (int32 i = 0; i < extraCount; i++)
		extra.push_back(MakeRow(rows + i, i * 0.0004f));
	std::shuffle(extra.begin(), extra.end(), random);

	window->Lock();
	list->SetSortColumn(list->ColumnAt(2), false, true);
	size_t heapBefore = HeapInUse();
	Clock::time_point start = Clock::now();
	for (BRow* row : shuffled)
		list->AddRow(row, list->CountRows());
	double intoEmpty = Seconds(start);
	size_t heapAfter = HeapInUse();
	bool sorted = IsSortedBy(list, 2);
	start = Clock::now();
	for (BRow* row : extra)
		list->AddRow(row, list->CountRows());
	double intoFull = Seconds(start);
	sorted = sorted && IsSortedBy(list, 2);
	while (BRow* row = list->RowAt(0))
		list->RemoveRow(row);
	list->SetSortColumn(list->ColumnAt(0), false, true);
	window->Unlock();
	for (BRow* row : extra)
		delete row;

	printf("insert sorted by Source, random order: %.0f rows/s into an "
		   "empty list (%.2f s for %d, heap %.2f bytes a row), %.0f rows/s "
		   "into the full one (%.2f s for %d)%s\n",
		rows / intoEmpty, intoEmpty, rows,
		static_cast<double>(heapAfter - heapBefore) / rows,
		extraCount / intoFull, intoFull, extraCount,
		sorted ? "" : "; WRONG ORDER");
}

}


int
main(int argc, char** argv)
{
	int32 rows = argc > 1 ? atoi(argv[1]) : 1000000;
	if (rows < 1000) {
		fprintf(stderr, "listview-bench: give at least 1000 rows\n");
		return 1;
	}

	UseHeadlessDisplay();
	BApplication* app = new BApplication("application/x-vnd.Tarn-ListBench");
	if (StartApplication(app) != B_OK) {
		fprintf(stderr, "listview-bench: the application did not start\n");
		return 1;
	}
	ListWindow* window = new ListWindow;
	window->Show();
	WaitForIdle(window);
	BColumnListView* list = window->fList;

	// Times as a capture has them: rising, a few out of order.
	std::mt19937 random(42);
	std::vector<BRow*> made;
	made.reserve(rows);
	Clock::time_point start = Clock::now();
	for (int32 i = 0; i < rows; i++) {
		float jitter = random() % 100 == 0 ? -0.002f : 0.0f;
		made.push_back(MakeRow(i, i * 0.0004f + jitter));
	}
	double makeSeconds = Seconds(start);

	window->Lock();
	size_t heapBefore = HeapInUse();
	start = Clock::now();
	for (BRow* row : made)
		list->AddRow(row, list->CountRows());
	double appendSeconds = Seconds(start);
	size_t heapAfter = HeapInUse();
	window->Unlock();
	WaitForIdle(window);

	printf("rows: %d of six fields\n", rows);
	printf("make rows:            %10.0f rows/s (not the list's; for scale)\n",
		rows / makeSeconds);
	printf("append in order:      %10.0f rows/s (%.1f ms for all)\n",
		rows / appendSeconds, appendSeconds * 1000);
	printf("heap added per row:   %10.2f bytes\n",
		static_cast<double>(heapAfter - heapBefore) / rows);

	DrawFigures same = MeasureDraw(window, 200, false);
	printf("same page redraw:     %10.3f ms Draw, %.3f ms whole frame "
		   "(medians of 200)\n",
		same.fDirectMs, same.fFrameMs);
	DrawFigures fresh = MeasureDraw(window, 200, true);
	printf("new page each time:   %10.3f ms Draw, %.3f ms whole frame "
		   "(medians of 200)\n",
		fresh.fDirectMs, fresh.fFrameMs);

	window->Lock();
	start = Clock::now();
	list->SetSortColumn(list->ColumnAt(1), false, false);
	double sortDown = Seconds(start);
	start = Clock::now();
	list->SetSortColumn(list->ColumnAt(2), false, true);
	double sortText = Seconds(start);
	start = Clock::now();
	list->SetSortColumn(list->ColumnAt(1), false, false);
	double sortScattered = Seconds(start);
	start = Clock::now();
	list->SetSortColumn(list->ColumnAt(0), false, true);
	double sortBack = Seconds(start);
	window->Unlock();
	printf("re-sort by Time desc: %10.3f s (rows in frame order)\n", sortDown);
	printf("re-sort by Source:    %10.3f s (texts, a few hundred kinds)\n",
		sortText);
	printf("re-sort by Time desc: %10.3f s (rows in Source order, "
		   "scattered in memory)\n",
		sortScattered);
	printf("re-sort by Frame asc: %10.3f s\n", sortBack);

	window->Lock();
	list->ScrollTo(BPoint(0, 0));
	window->UpdateIfNeeded();
	start = Clock::now();
	list->ScrollTo(list->RowAt(list->CountRows() - 1));
	window->UpdateIfNeeded();
	double scrollEnd = Seconds(start);
	window->Unlock();
	printf("scroll to the end:    %10.3f ms (with its frame)\n",
		scrollEnd * 1000);

	// The storm starts from an empty list, as a fresh capture does.
	window->Lock();
	start = Clock::now();
	while (BRow* row = list->RowAt(0))
		list->RemoveRow(row);
	double clearSeconds = Seconds(start);
	window->Unlock();
	printf("remove all from front:%10.1f ms\n", clearSeconds * 1000);

	// Sorted newest first, every row of a capture goes to the top.
	window->Lock();
	list->SetSortColumn(list->ColumnAt(0), false, false);
	start = Clock::now();
	for (BRow* row : made)
		list->AddRow(row, list->CountRows());
	double prependSeconds = Seconds(start);
	bool newestFirst = list->RowAt(0) == made.back();
	while (BRow* row = list->RowAt(0))
		list->RemoveRow(row);
	list->SetSortColumn(list->ColumnAt(0), false, true);
	window->Unlock();
	printf("append newest first:  %10.0f rows/s (each to the top%s)\n",
		rows / prependSeconds, newestFirst ? "" : "; WRONG ORDER");

	InsertSorted(window, made, random);

	// Unpaced, the batches come as fast as they can be posted; paced, one
	// every 100 µs, so the list is dirty through about a second of
	// refreshes.
	for (int32 paced = 0; paced < 2; paced++) {
		window->Lock();
		while (BRow* row = list->RowAt(0))
			list->RemoveRow(row);
		window->fStorm.assign(made.begin(),
			made.begin() + std::min(rows, kStormRows));
		window->fStormNext = 0;
		window->Unlock();
		WaitForIdle(window);
		int64 redrawsBefore = window->CountRedraws();
		start = Clock::now();
		for (int32 i = 0; i < kStormRows / kStormBatch; i++) {
			window->PostMessage(kAppendBatch);
			if (paced)
				snooze(100);
		}
		WaitForIdle(window);
		double stormSeconds = Seconds(start);
		int64 redraws = window->CountRedraws() - redrawsBefore;
		printf("append storm%s %10lld redraws in %.1f ms = %.1f refresh "
			   "periods at %.0f Hz (%d rows, batches of %d)\n",
			paced ? ", paced:" : ":      ", static_cast<long long>(redraws),
			stormSeconds * 1000, stormSeconds * kRefreshHz, kRefreshHz,
			kStormRows, kStormBatch);
	}

	window->Lock();
	while (BRow* row = list->RowAt(0))
		list->RemoveRow(row);
	window->Quit();
	for (BRow* row : made)
		delete row;

	StopApplication(app);
	delete app;
	return 0;
}
