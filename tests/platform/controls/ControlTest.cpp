/*
 * Checks buttons, check boxes and boxes as a user meets them, with clicks and keys sent to a real
 * window. A fixture builds one modal window, and each test drives it from its own thread while the
 * window's thread handles the input. Messages from the controls gather in the window's recorder,
 * so the usual path is to send input, let the window settle, then take what was recorded and
 * compare it. Direct calls on views need the window locked; the input helpers are called without
 * the lock.
 */
#include "tests/platform/menus/UiTestSupport.h"

#include <Box.h>
#include <Button.h>
#include <CheckBox.h>
#include <InterfaceTesting.h>
#include <LooperTesting.h>
#include <Window.h>

#include <gtest/gtest.h>

using InterfaceTesting::ClickView;
using InterfaceTesting::PressKey;
using InterfaceTesting::WaitForIdle;

namespace {

// A dialog-like window: a check box and two buttons on a fancy box.
class ControlTest : public UiTest {
protected:
	void SetUp() override
	{
		// The views go in before the window is shown: until then its thread does not run, so
		// nothing here takes the lock.
		UiTest::SetUp();
		fWindow = new RecordingWindow(BRect(0, 0, 300, 200), "Controls",
			B_MODAL_WINDOW, B_NOT_RESIZABLE);
		// One pixel larger than the window on each side, so the outermost line of the border falls
		// out of sight. It also shifts the children: x 11 in the box is x 10 in the window.
		fBox = new BBox(BRect(-1, -1, 301, 201), "box", B_FOLLOW_ALL_SIDES);
		fWindow->AddChild(fBox);
		fCheck = new BCheckBox(BRect(11, 40, 289, 55), "scroll",
			"Scroll in view", new BMessage('scro'));
		fBox->AddChild(fCheck);
		fCancel = new BButton(BRect(130, 60, 205, 72), "cancel", "Cancel",
			new BMessage('canc'));
		fBox->AddChild(fCancel);
		fStart = new BButton(BRect(215, 60, 290, 72), "start", "Start",
			new BMessage('tart'));
		fBox->AddChild(fStart);
		fWindow->SetDefaultButton(fStart);
		ShowAndWait(fWindow);
	}

	// Waits twice, so that a message a control posts to its own window while the first wait runs
	// is covered by the second.
	void Settle()
	{
		ASSERT_EQ(B_OK, WaitForIdle(fWindow, kUiTimeout));
		ASSERT_EQ(B_OK, WaitForIdle(fWindow, kUiTimeout));
	}

	// The centre in the view's own coordinates, as bounds start at 0, 0: a button 75 wide gives x
	// 37.5. Callers may already hold the window's lock, since a looper's lock nests.
	BPoint Middle(BView* view)
	{
		EXPECT_TRUE(fWindow->Lock());
		BRect bounds = view->Bounds();
		fWindow->Unlock();
		return BPoint(bounds.Width() / 2, bounds.Height() / 2);
	}

	int32 Value(BControl* control)
	{
		// EXPECT rather than ASSERT, because ASSERT returns without a value and so works only in
		// void functions.
		EXPECT_TRUE(fWindow->Lock());
		int32 value = control->Value();
		fWindow->Unlock();
		return value;
	}

	RecordingWindow* fWindow = NULL;
	BBox* fBox = NULL;
	BCheckBox* fCheck = NULL;
	BButton* fCancel = NULL;
	BButton* fStart = NULL;
};


TEST_F(ControlTest, ButtonsTakeTheirFontsHeightAndStayPutWhenMadeDefault)
{
	ASSERT_TRUE(fWindow->Lock());
	float width;
	float height;
	fCancel->GetPreferredSize(&width, &height);
	EXPECT_EQ(height, fCancel->Bounds().Height());
	// The width stays as constructed, 205 - 130 = 75; only the height follows the font.
	EXPECT_EQ(75, fCancel->Bounds().Width());
	font_height font;
	fCancel->GetFontHeight(&font);
	EXPECT_GT(height, font.ascent + font.descent);
	EXPECT_TRUE(fStart->IsDefault());
	EXPECT_FALSE(fCancel->IsDefault());
	BRect before = fCancel->Frame();
	fWindow->SetDefaultButton(fCancel);
	EXPECT_TRUE(fCancel->IsDefault());
	EXPECT_FALSE(fStart->IsDefault());
	// Becoming the default may change how the button looks, but neither its place nor its size.
	EXPECT_EQ(before, fCancel->Frame());
	// The same change from the button's side: the window must learn of it, and the former default
	// must lose its mark.
	fStart->MakeDefault(true);
	EXPECT_EQ(fStart, fWindow->DefaultButton());
	EXPECT_FALSE(fCancel->IsDefault());
	fWindow->Unlock();
}


TEST_F(ControlTest, AClickInvokesWithWhenAndSourceAndAReleaseOutsideDoesNot)
{
	ASSERT_EQ(B_OK, ClickView(fCancel, Middle(fCancel)));
	Settle();
	std::vector<Received> received = fWindow->fRecorder.Take();
	// Asserted, since the lines below read the first element. Taking also empties the recorder, so
	// the second half starts from nothing.
	ASSERT_EQ(1u, received.size());
	EXPECT_EQ(uint32('canc'), received[0].what);
	EXPECT_EQ(fCancel, received[0].source);
	EXPECT_TRUE(received[0].hasWhen);

	// Pressed on the button, released beside it: nothing.
	ASSERT_TRUE(fWindow->Lock());
	BPoint down = fCancel->ConvertToWindow(Middle(fCancel));
	// 20 pixels left of the button's edge: 130 - 1 for the box - 20 gives x 109 in the window.
	BPoint up = fCancel->ConvertToWindow(BPoint(-20, 5));
	fWindow->Unlock();
	ASSERT_EQ(B_OK, InterfaceTesting::MouseDown(fWindow, down));
	ASSERT_EQ(B_OK, InterfaceTesting::MouseMove(fWindow, up));
	ASSERT_EQ(B_OK, InterfaceTesting::MouseUp(fWindow, up));
	Settle();
	EXPECT_TRUE(fWindow->fRecorder.Take().empty());
}


TEST_F(ControlTest, DisabledControlsIgnoreClicksAndKeys)
{
	ASSERT_TRUE(fWindow->Lock());
	fCancel->SetEnabled(false);
	fStart->SetEnabled(false);
	fCheck->SetEnabled(false);
	// A disabled control refuses the focus, so the Space sent below must not reach it by that way
	// either.
	fCheck->MakeFocus(true);
	EXPECT_FALSE(fCheck->IsFocus());
	fWindow->Unlock();
	ASSERT_EQ(B_OK, ClickView(fCancel, Middle(fCancel)));
	ASSERT_EQ(B_OK, ClickView(fCheck, BPoint(5, 7)));
	ASSERT_EQ(B_OK, PressKey(fWindow, B_SPACE));
	// The default button is disabled too: Enter sends nothing.
	ASSERT_EQ(B_OK, PressKey(fWindow, B_ENTER));
	Settle();
	EXPECT_TRUE(fWindow->fRecorder.Take().empty());
	// The value is checked besides the messages, as a toggle without a message would otherwise
	// pass unseen.
	EXPECT_EQ(B_CONTROL_OFF, Value(fCheck));
}


TEST_F(ControlTest, TheCheckBoxTogglesOnClickAndSpaceAndSendsEachChange)
{
	ASSERT_EQ(B_OK, ClickView(fCheck, BPoint(5, 7)));
	Settle();
	EXPECT_EQ(B_CONTROL_ON, Value(fCheck));
	ASSERT_EQ(B_OK, ClickView(fCheck, BPoint(60, 7)));
	Settle();
	EXPECT_EQ(B_CONTROL_OFF, Value(fCheck));

	// The click gave it the focus: Space toggles it again.
	ASSERT_EQ(B_OK, PressKey(fWindow, B_SPACE));
	Settle();
	EXPECT_EQ(B_CONTROL_ON, Value(fCheck));

	std::vector<Received> received = fWindow->fRecorder.Take();
	// Off to on, on to off, off to on: the recorder kept all three while only the values were
	// read.
	ASSERT_EQ(3u, received.size());
	for (const Received& one : received) {
		EXPECT_EQ(uint32('scro'), one.what);
		EXPECT_EQ(fCheck, one.source);
	}
}


TEST_F(ControlTest, EnterInvokesTheDefaultButtonAndSpaceTheFocusedOne)
{
	ASSERT_EQ(B_OK, PressKey(fWindow, B_ENTER));
	Settle();
	// Comparing the whole list also catches a second, unwanted message.
	EXPECT_EQ(std::vector<uint32>{'tart'}, fWindow->fRecorder.TakeCodes());

	ASSERT_TRUE(fWindow->Lock());
	// The focus moves but the default does not: Start is still the default, so 'canc' shows that
	// Space follows the focus alone.
	fCancel->MakeFocus(true);
	fWindow->Unlock();
	ASSERT_EQ(B_OK, PressKey(fWindow, B_SPACE));
	Settle();
	EXPECT_EQ(std::vector<uint32>{'canc'}, fWindow->fRecorder.TakeCodes());
}


TEST_F(ControlTest, ATargetSetBeforeAttachingIsUsedOnceAttached)
{
	// Aimed at the application before the control is in any window.
	BButton* button = new BButton(BRect(10, 100, 85, 110), "app", "App",
		new BMessage('appl'));
	EXPECT_EQ(B_OK, button->SetTarget(NULL, be_app));
	BButton* self = new BButton(BRect(100, 100, 175, 110), "self", "Self",
		new BMessage('self'));
	// The button belongs to no looper yet, so the target has to be kept until attaching, when it
	// can be resolved.
	EXPECT_EQ(B_OK, self->SetTarget(self));
	ASSERT_TRUE(fWindow->Lock());
	fBox->AddChild(button);
	fBox->AddChild(self);
	EXPECT_EQ(self, self->Target());
	fWindow->Unlock();

	ASSERT_EQ(B_OK, ClickView(button, Middle(button)));
	Settle();
	// This message goes to the application's looper, which waiting for the window does not cover.
	ASSERT_EQ(B_OK, LooperTesting::WaitForLooper(fApp, kUiTimeout));
	EXPECT_EQ(std::vector<uint32>{'appl'}, fApp->fRecorder.TakeCodes());

	// Without a message there is nothing to send.
	ASSERT_TRUE(fWindow->Lock());
	self->SetMessage(NULL);
	EXPECT_EQ(B_BAD_VALUE, self->Invoke());
	fWindow->Unlock();
}


TEST_F(ControlTest, TheBoxInnerFrameLiesInsideItsBorder)
{
	ASSERT_TRUE(fWindow->Lock());
	BRect bounds = fBox->Bounds();
	BRect inner = fBox->InnerFrame();
	EXPECT_EQ(B_FANCY_BORDER, fBox->Border());
	EXPECT_TRUE(bounds.Contains(inner));
	EXPECT_GT(inner.left, bounds.left);
	EXPECT_LT(inner.right, bounds.right);
	fBox->SetBorder(B_NO_BORDER);
	EXPECT_EQ(bounds, fBox->InnerFrame());
	fBox->SetLabel("Options");
	// Even without a border the label needs room, so the inner frame starts lower.
	EXPECT_GT(fBox->InnerFrame().top, bounds.top + 5);
	fWindow->Unlock();
}

}
