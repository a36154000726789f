// A small program on the interface kit, driven end to end under a real X
// server: a document window with a menu bar and a list, and a modal dialog
// with a pop-up menu, a check box and two buttons. It prints what it gets,
// one line each, and where the things to click are ("at NAME X Y", screen
// coordinates), so a script can drive it with real input.
#include <Application.h>
#include <Box.h>
#include <Button.h>
#include <CheckBox.h>
#include <ColumnListView.h>
#include <ColumnTypes.h>
#include <IntegerField.h>
#include <Menu.h>
#include <MenuBar.h>
#include <MenuField.h>
#include <MenuItem.h>
#include <PopUpMenu.h>
#include <Row.h>
#include <StringField.h>
#include <View.h>
#include <Window.h>

#include <cstdarg>
#include <cstdio>

namespace {

// kStart and kCancel travel twice: from a button to the dialog, then from the dialog to the window
// that opened it.
enum {
	kOpenDialog = 'dlog',
	kDevice = 'devi',
	kScroll = 'scro',
	kStart = 'tart',
	kCancel = 'canc',
	kSelected = 'sele',
};


// The attribute lets the compiler check the arguments against the format. It sits on a separate
// declaration because GCC does not accept it after the declarator of a definition.
void Say(const char* format, ...) __attribute__((format(printf, 1, 2)));


void
Say(const char* format, ...)
{
	va_list arguments;
	va_start(arguments, format);
	vprintf(format, arguments);
	va_end(arguments);
	putchar('\n');
	// Output to a pipe is buffered in blocks, so without the flush a script would wait for lines
	// already printed.
	fflush(stdout);
}


// The point is in the view's own coordinates. Callers are window hooks, which run with the window
// locked, as the conversion requires.
void
SayWhere(const char* name, BView* view, BPoint where)
{
	BPoint screen = view->ConvertToScreen(where);
	Say("at %s %d %d", name, int(screen.x), int(screen.y));
}


class Dialog : public BWindow {
public:
	Dialog(BLooper* owner) :
		BWindow(BRect(0, 0, 300, 200), "Start capture", B_MODAL_WINDOW,
			B_NOT_RESIZABLE | B_NOT_CLOSABLE | B_NOT_ZOOMABLE),
		fOwner(owner)
	{
		// The box reaches one pixel past the window on each side, so a child at x 11 in the box is
		// at x 10 in the window.
		BBox* box = new BBox(Bounds().InsetByCopy(-1, -1), "box");
		AddChild(box);

		font_height height;
		be_plain_font->GetHeight(&height);
		// The height of one text line; the controls are sized and spaced by it, so the layout
		// follows the font.
		float h = height.ascent + height.descent + height.leading;

		BPopUpMenu* devices = new BPopUpMenu("device");
		const char* names[] = {"rt25xx/0", "rt25xx/1", "wm3b2200bg/wlan0"};
		for (int32 i = 0; i < 3; i++) {
			BMessage* message = new BMessage(kDevice);
			// The items share one message code, and the index tells them apart.
			message->AddInt32("index", i);
			BMenuItem* item = new BMenuItem(names[i], message);
			devices->AddItem(item);
			if (i == 0)
				item->SetMarked(true);
		}
		fField = new BMenuField(BRect(11, 18, 301, 18 + h), "device",
			"Device:", devices);
		fField->SetDivider(be_plain_font->StringWidth("Device:") + 8);
		box->AddChild(fField);

		fCheck = new BCheckBox(BRect(11, 18 + 2 * h, 289, 18 + 3 * h), "scroll",
			"Scroll to new packets", new BMessage(kScroll));
		box->AddChild(fCheck);
		// Space toggles it from the keyboard, through text input.
		fCheck->MakeFocus(true);

		BButton* cancel = new BButton(BRect(130, 150, 205, 150 + h), "cancel",
			"Cancel", new BMessage(kCancel));
		// The top is worked out from the height the button really has, to keep its bottom edge 10
		// above 200. A height of 24 gives a top of 166 and a bottom of 190.
		cancel->MoveTo(130, 200 - 10 - cancel->Bounds().Height());
		box->AddChild(cancel);
		BButton* start = new BButton(BRect(215, 150, 290, 150 + h), "start",
			"Start", new BMessage(kStart));
		start->MoveTo(215, 200 - 10 - start->Bounds().Height());
		box->AddChild(start);
		SetDefaultButton(start);
		fCancel = cancel;
		CenterOnScreen();
	}

	// The window manager may place the window elsewhere than asked: say
	// where things are once it is active, and again whenever it moves.
	void WindowActivated(bool active) override
	{
		if (active)
			SayPlaces();
	}

	void FrameMoved(BPoint) override
	{
		SayPlaces();
	}

	// Each point lies inside the part that reacts to a click: 20 past the divider is on the pop-up
	// rather than the label, and 37 is about half of the Cancel button's width of 75.
	void SayPlaces()
	{
		SayWhere("device-field", fField,
			BPoint(fField->Divider() + 20, fField->Bounds().Height() / 2));
		SayWhere("checkbox", fCheck, BPoint(7, fCheck->Bounds().Height() / 2));
		SayWhere("cancel", fCancel, BPoint(37, fCancel->Bounds().Height() / 2));
	}

	void MessageReceived(BMessage* message) override
	{
		switch (message->what) {
			case kDevice:
				Say("device %d", int(message->GetInt32("index", -1)));
				break;
			case kScroll:
				// The check box has already changed its value when this message arrives, so this
				// prints the new state.
				Say("scroll %d", int(fCheck->Value()));
				break;
			case kStart:
			case kCancel:
				Say(message->what == kStart ? "start" : "cancel");
				// The owner is told first, because Quit deletes this window and does not return
				// when called from the window's own thread.
				fOwner->PostMessage(message->what);
				Quit();
				break;
			default:
				BWindow::MessageReceived(message);
		}
	}

private:
	BLooper* fOwner;
	BMenuField* fField;
	BCheckBox* fCheck;
	BButton* fCancel;
};


class DemoWindow : public BWindow {
public:
	DemoWindow() :
		BWindow(BRect(100, 100, 640, 480), "Raydrift UI demo",
			B_DOCUMENT_WINDOW, 0)
	{
		BMenuBar* bar = new BMenuBar(BRect(0, 0, 0, 0), "Menu");
		BMenu* file = new BMenu("File");
		file->AddItem(new BMenuItem("Open dialog\xE2\x80\xA6",
			new BMessage(kOpenDialog), 'D'));
		file->AddSeparatorItem();
		file->AddItem(
			new BMenuItem("Quit", new BMessage(B_QUIT_REQUESTED), 'Q'));
		bar->AddItem(file);
		AddChild(bar);

		BRect frame = Bounds();
		// The bar is created with an empty frame and gets its real size when attached, so its
		// height is read only after AddChild. A height of 19 covers pixels 0 to 19, hence the 1
		// added.
		frame.top = bar->Bounds().Height() + 1;
		fList = new BColumnListView(frame, "list", B_FOLLOW_ALL_SIDES,
			B_WILL_DRAW | B_NAVIGABLE, B_NO_BORDER, true);
		fList->SetFont(be_fixed_font, B_FONT_ALL);
		fList->SetSelectionMessage(new BMessage(kSelected));
		fList->AddColumn(new BIntegerColumn("Frame", 100, 100, 1000,
							 B_ALIGN_RIGHT),
			0);
		fList->AddColumn(new BStringColumn("Source", 135, 135, 1000,
							 B_TRUNCATE_END),
			1);
		fList->AddColumn(new BStringColumn("Information", 300, 300, 1000,
							 B_TRUNCATE_END),
			2);
		for (int32 i = 0; i < 300; i++) {
			// SayPlaces depends on this row height of 16: it allows 20 for the header, three rows
			// and half a row, 20 + 48 + 8 = 76, to hit the middle of the row with index 3.
			BRow* row = new BRow(16);
			row->SetField(new BIntegerField(i + 1), 0);
			char source[32];
			// The row number fills the last two bytes: row 299 ends in 01:2b.
			snprintf(source, sizeof(source), "02:00:00:00:%02x:%02x",
				int(i / 256), int(i % 256));
			// The field numbers must match the column numbers given to AddColumn above.
			row->SetField(new BStringField(source), 1);
			char information[64];
			snprintf(information, sizeof(information),
				"Beacon frame %d, a line long enough to be cut at the end",
				int(i + 1));
			row->SetField(new BStringField(information), 2);
			fList->AddRow(row);
		}
		AddChild(fList);
		// Both members are set before Show starts the window's thread, whose hooks read them
		// through SayPlaces.
		fBar = bar;
	}

	void WindowActivated(bool active) override
	{
		if (active)
			SayPlaces();
	}

	void FrameMoved(BPoint) override
	{
		SayPlaces();
	}

	void MenusBeginning() override
	{
		Say("menus open");
	}

	void MenusEnded() override
	{
		Say("menus closed");
	}

	void SayPlaces()
	{
		BRect title = fBar->ItemAt(0)->Frame();
		SayWhere("file-menu", fBar,
			BPoint((title.left + title.right) / 2,
				(title.top + title.bottom) / 2));
		// The fourth row, below the list's header.
		SayWhere("list-row-3", fList, BPoint(200, 20 + 3 * 16 + 8));
	}

	void MessageReceived(BMessage* message) override
	{
		switch (message->what) {
			case kOpenDialog:
				Say("menu Open dialog");
				(new Dialog(this))->Show();
				break;
			case kStart:
			case kCancel:
				Say("dialog closed");
				break;
			case kSelected:
			{
				BRow* row = fList->CurrentSelection();
				// Prints the index counted from zero, or -1 when the selection is empty.
				Say("selected %d", int(row != NULL ? fList->IndexOf(row) : -1));
				break;
			}
			default:
				BWindow::MessageReceived(message);
		}
	}

	bool QuitRequested() override
	{
		Say("quit");
		// Closing the window alone would leave the application running; this message ends Run in
		// main, and returning true lets the window close.
		be_app->PostMessage(B_QUIT_REQUESTED);
		return true;
	}

private:
	BMenuBar* fBar;
	BColumnListView* fList;
};


class DemoApplication : public BApplication {
public:
	DemoApplication() :
		BApplication("application/x-vnd.Raydrift-UiDemo")
	{
	}

	void ReadyToRun() override
	{
		(new DemoWindow)->Show();
		Say("ready");
	}
};

}


int
main()
{
	DemoApplication* app = new DemoApplication;
	// Blocks until the application quits, so "exit" is printed only after the message loop has
	// ended and the application object is gone.
	app->Run();
	delete app;
	Say("exit");
	return 0;
}
