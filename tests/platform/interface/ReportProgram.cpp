// A short session on the headless display, driven the way an end-to-end
// script drives a program: it clicks where the report channel says things
// are and waits for what the channel says happened (the test names the
// report file in RAYDRIFT_UI_REPORT). A window with a menu bar, a plain
// view, a check box, a text control and a hidden view; its menu opened and an item chosen;
// the check box ticked; an alert answered; the window closed. Exits 0 once
// all of that was done, else 1 naming the step that failed. Without a
// report it does the same, waiting for the windows instead. An argument is
// the display's scale: the report's rectangles are then device pixels, and
// the clicks go to the logical point under them.
#include <Alert.h>
#include <AlertTesting.h>
#include <Application.h>
#include <CheckBox.h>
#include <InterfaceTesting.h>
#include <Invoker.h>
#include <Menu.h>
#include <MenuBar.h>
#include <MenuItem.h>
#include <MenuTesting.h>
#include <TextControl.h>
#include <View.h>
#include <WaitTesting.h>
#include <Window.h>

#include "ReportLines.h"

#include <cstdio>
#include <cstdlib>
#include <string>
#include <unistd.h>
#include <vector>

using namespace InterfaceTesting;

namespace {

const bigtime_t kWait = 10000000;
float sScale = 1;


bool
Step(bool done, const char* what)
{
	if (!done)
		fprintf(stderr, "report program: %s failed\n", what);
	return done;
}


// The report as the program wrote it so far.
class Report {
public:
	Report() :
		fPath(getenv("RAYDRIFT_UI_REPORT") != NULL
				? getenv("RAYDRIFT_UI_REPORT")
				: "")
	{
	}

	bool IsOn() const
	{
		return !fPath.empty() && access(fPath.c_str(), W_OK) == 0;
	}

	size_t Mark()
	{
		return ReadReportLines(fPath).size();
	}

	// Waits for a line after the mark that matches; the fields of the
	// latest such, and the mark just past it.
	bool Wait(size_t after, const ReportFields& pattern,
		ReportFields* fields = NULL, size_t* past = NULL)
	{
		return WaitTesting::WaitUntil(
			[&] {
				std::vector<std::string> lines = ReadReportLines(fPath);
				for (size_t i = lines.size(); i > after; i--) {
					if (MatchesReportLine(lines[i - 1], pattern)) {
						if (fields != NULL)
							*fields = SplitReportLine(lines[i - 1]);
						if (past != NULL)
							*past = i;
						return true;
					}
				}
				return false;
			},
			kWait);
	}

	// The middle of the rectangle in a line's field, in the window's
	// coordinates.
	static BPoint Middle(const std::string& field, BWindow* window)
	{
		int left, top, right, bottom;
		sscanf(field.c_str(), "%d %d %d %d", &left, &top, &right, &bottom);
		return window->ConvertFromScreen(
			BPoint((left + right) / 2 / sScale, (top + bottom) / 2 / sScale));
	}

private:
	std::string fPath;
};


// A layout line's state: whether the window has the keyboard, and the
// scale when it is not 1.
std::string
LayoutState(bool active)
{
	std::string state = active ? "active" : "";
	if (sScale != 1) {
		char scale[32];
		snprintf(scale, sizeof(scale), "scale=%g", sScale);
		state += std::string(active ? " " : "") + scale;
	}
	return state;
}


std::string
Id(BWindow* window)
{
	return std::to_string(window->Thread());
}


// Clicks in the window where the report's line says the thing it names is,
// and waits until the window says it settled again.
bool
ClickReported(Report& report, BWindow* window, const ReportFields& pattern,
	size_t rectField)
{
	ReportFields fields;
	if (!report.Wait(0, pattern, &fields))
		return false;
	BPoint where = Report::Middle(fields[rectField], window);
	return Click(window, where) == B_OK;
}


bool
Session(BApplication* app, Report& report)
{
	BWindow* window = new BWindow(BRect(100, 100, 399, 299), "Report",
		B_TITLED_WINDOW, 0);
	BMenuBar* bar = new BMenuBar(BRect(0, 0, 0, 0), "bar");
	BMenu* menu = new BMenu("File");
	menu->AddItem(new BMenuItem("Open", new BMessage('open')));
	BMenuItem* save = new BMenuItem("Save", new BMessage('save'));
	save->SetEnabled(false);
	menu->AddItem(save);
	bar->AddItem(menu);
	window->AddChild(bar);
	window->AddChild(new BView(BRect(10, 40, 49, 59), "plain", 0, 0));
	BCheckBox* tick = new BCheckBox(BRect(10, 70, 99, 89), "tick", "Tick",
		new BMessage('tick'));
	window->AddChild(tick);
	window->AddChild(new BTextControl(BRect(110, 70, 289, 89), "entry", "Entry",
		"abc", NULL));
	BView* secret = new BView(BRect(10, 100, 49, 119), "secret", 0, 0);
	secret->Hide();
	window->AddChild(secret);
	window->Show();
	std::string w = Id(window);

	if (!report.IsOn()) {
		// The same session, told nothing.
		return Step(WaitForIdle(window) == B_OK, "showing the window")
			&& Step(MenuTesting::ChooseMenuItem(window, "File", "Open") == B_OK,
				"choosing File > Open")
			&& Step(window->Lock(), "closing the window")
			&& (window->Quit(), true)
			&& Step(StopApplication(app) == B_OK, "quitting");
	}

	size_t mark = 0;
	if (!Step(report.Wait(0, {"idle", w, "Report"}), "showing the window"))
		return false;

	int32 menusBefore = MenuTesting::CountMenuWindows();
	mark = report.Mark();
	if (!Step(ClickReported(report, window, {"item", w, "File", "*", "*"}, 3),
			"clicking File"))
		return false;
	BWindow* menuWindow = MenuTesting::WaitForMenuWindow(menusBefore, kWait);
	if (!Step(menuWindow != NULL, "opening the menu"))
		return false;
	std::string m = Id(menuWindow);
	if (!Step(report.Wait(mark, {"idle", m, "menu"}), "drawing the menu"))
		return false;
	mark = report.Mark();
	if (!Step(ClickReported(report, menuWindow, {"item", m, "Open", "*", "*"},
				  3),
			"choosing Open")
		|| !Step(report.Wait(mark, {"hidden", m, "menu"}), "closing the menu")
		|| !Step(report.Wait(mark, {"idle", w, "Report"}),
			"the window settling"))
		return false;

	mark = report.Mark();
	if (!Step(ClickReported(report, window, {"view", w, "tick", "*", "*", "*"},
				  3),
			"clicking the check box")
		|| !Step(report.Wait(mark,
					 {"view", w, "tick", "*", "Tick", "~value=1"}),
			"ticking the check box")
		|| !Step(report.Wait(mark, {"idle", w, "Report"}),
			"drawing the check box"))
		return false;

	BAlert* alert = new BAlert("Question", "Sure?", "No", "Yes");
	mark = report.Mark();
	alert->Go(new BInvoker(new BMessage('answ'), window));
	if (!Step(AlertTesting::WaitForAlert("Sure?", kWait) == alert,
			"showing the alert"))
		return false;
	std::string a = Id(alert);
	size_t given = 0;
	if (!Step(report.Wait(mark,
				  {"layout", w, "Report", "*", LayoutState(false)}, NULL,
				  &given),
			"the window giving the keyboard to the alert")
		|| !Step(report.Wait(mark, {"idle", a, "Question"}),
			"drawing the alert")
		|| !Step(ClickReported(report, alert, {"view", a, "*", "*", "Yes", "*"},
					 3),
			"pressing Yes")
		|| !Step(report.Wait(mark, {"hidden", a, "Question"}),
			"closing the alert")
		|| !Step(report.Wait(given,
					 {"layout", w, "Report", "*", LayoutState(true)}),
			"the window taking the keyboard back"))
		return false;

	return Step(window->Lock(), "closing the window") && (window->Quit(), true)
		&& Step(StopApplication(app) == B_OK, "quitting");
}

}


int
main(int argc, char** argv)
{
	UseHeadlessDisplay();
	if (argc > 1) {
		sScale = atof(argv[1]);
		SetHeadlessScale(sScale);
	}
	Report report;
	BApplication* app = new BApplication("application/x-vnd.Raydrift-Report");
	// A failed step leaves threads running: end without tearing them down.
	if (!Step(StartApplication(app) == B_OK, "starting")
		|| !Session(app, report))
		_exit(1);
	delete app;
	return 0;
}
