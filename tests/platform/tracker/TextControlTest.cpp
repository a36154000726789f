/*
 * Drives a BTextControl in a headless window with simulated keys and clicks, then checks its text
 * and the messages it sends. Input goes through the window's own thread, so the helpers wait for
 * the window to be idle before anything is read, and take its lock to touch the field. The field's
 * messages go to a RecordingTarget on a thread of its own, which the tests read separately.
 */
#include "tests/platform/tracker/PanelTestSupport.h"

#include <InterfaceTesting.h>
#include <TextControl.h>
#include <Window.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace InterfaceTesting;

namespace {

::testing::Environment* const gEnvironment
	= ::testing::AddGlobalTestEnvironment(new HeadlessApplicationEnvironment);

enum {
	kEntered = 'entr',
	kModified = 'modf',
};


class TextControlTest : public ::testing::Test {
protected:
	void SetUp() override
	{
		// The target must exist before the field is pointed at it. It also outlasts the window,
		// because TearDown runs before the fixture's members are destroyed.
		fTarget = StartTarget();
		fWindow = new BWindow(BRect(100, 100, 399, 159), "Text",
			B_TITLED_WINDOW, 0);
		fField = new BTextControl(BRect(10, 10, 289, 34), "field", "Name:", "",
			new BMessage(kEntered));
		fField->SetModificationMessage(new BMessage(kModified));
		fField->SetTarget(BMessenger(fTarget.get()));
		fWindow->AddChild(fField);
		fWindow->Show();
		ASSERT_TRUE(fWindow->Lock());
		// Simulated keys reach the field only while it has the focus.
		fField->MakeFocus(true);
		fWindow->Unlock();
		ASSERT_EQ(B_OK, WaitForIdle(fWindow));
	}

	void TearDown() override
	{
		// Quit needs the lock and destroys the window together with the field attached to it.
		if (fWindow->Lock())
			fWindow->Quit();
	}

	void SetText(const char* text, bool selectAll = false)
	{
		ASSERT_TRUE(fWindow->Lock());
		fField->SetText(text);
		if (selectAll)
			fField->SelectAll(true);
		fWindow->Unlock();
	}

	std::string Text()
	{
		// Waiting comes before locking: the window needs its own lock to handle the input still
		// queued.
		EXPECT_EQ(B_OK, WaitForIdle(fWindow));
		EXPECT_TRUE(fWindow->Lock());
		std::string text = fField->Text();
		fWindow->Unlock();
		return text;
	}

	// Keys by name in angle brackets ("<BS>", "<S-L>" for Shift+Left),
	// anything else typed as text.
	void Input(const std::vector<std::string>& steps)
	{
		struct Key {
			const char* name;
			int32 byte;
			uint32 modifierKeys;
		};
		const Key keys[] = {
			{"<BS>", B_BACKSPACE, 0},
			{"<DEL>", B_DELETE, 0},
			{"<L>", B_LEFT_ARROW, 0},
			{"<R>", B_RIGHT_ARROW, 0},
			{"<S-L>", B_LEFT_ARROW, B_SHIFT_KEY},
			{"<HOME>", B_HOME, 0},
			{"<END>", B_END, 0},
			{"<ENTER>", B_ENTER, 0},
		};
		for (const std::string& step : steps) {
			// A step that matches no name is typed as it stands, which is how the click test
			// enters "<" and ">".
			bool pressed = false;
			for (const Key& key : keys) {
				if (step == key.name) {
					ASSERT_EQ(B_OK,
						PressKey(fWindow, key.byte, key.modifierKeys));
					pressed = true;
				}
			}
			if (!pressed) {
				ASSERT_EQ(B_OK, TypeText(fWindow, step.c_str()));
			}
		}
		ASSERT_EQ(B_OK, WaitForIdle(fWindow));
	}

	TargetPointer fTarget;
	BWindow* fWindow = NULL;
	BTextControl* fField = NULL;
};


TEST_F(TextControlTest, EditsByCharacter)
{
	struct Case {
		const char* initial;
		bool selectAll;
		std::vector<std::string> steps;
		const char* expected;
	};
	// "é" is two bytes, "€" three, the emoji four.
	const Case cases[] = {
		{"", false, {"a\u00e9\u20ac\U0001F600", "<BS>"}, "a\u00e9\u20ac"},
		{"", false, {"a\u00e9\u20ac\U0001F600", "<BS>", "<BS>", "<BS>"}, "a"},
		{"a\u00e9\u20ac", false, {"<HOME>", "<R>", "<DEL>"}, "a\u20ac"},
		{"a\u00e9\u20ac", false, {"<L>", "<L>", "X"}, "aX\u00e9\u20ac"},
		{"abc", false, {"<HOME>", "<BS>", "<END>", "<DEL>"}, "abc"},
		{"h\u00e9llo", false, {"<S-L>", "<S-L>", "<S-L>", "X"}, "h\u00e9X"},
		{"Untitled 1", true, {"new"}, "new"},
		{"Untitled 1", true, {"<BS>"}, ""},
		{"abc", true, {"<L>", "X"}, "Xabc"},
		{"abc", true, {"<R>", "X"}, "abcX"},
		// Bytes that are not UTF-8 are one replacement character each.
		{"a\xff\xfe", false, {"<HOME>", "<R>", "<R>", "X"}, "a\uFFFDX\uFFFD"},
	};
	// One field serves all the cases. SetText leaves the caret at the end, so in "aé€" two Lefts
	// pass "€" and "é" and X lands after "a". With everything selected, Left collapses the
	// selection to its start and Right to its end.
	for (const Case& test : cases) {
		SCOPED_TRACE(test.initial);
		SetText(test.initial, test.selectAll);
		Input(test.steps);
		EXPECT_EQ(test.expected, Text());
	}
}


TEST_F(TextControlTest, EnterInvokesAndEveryChangeSendsTheModificationMessage)
{
	SetText("start");
	Input({"ab", "<L>", "<HOME>", "<BS>", "<BS>", "<ENTER>"});
	// Two characters typed, then Backspace at the start deletes nothing; the
	// moves change nothing either.
	EXPECT_EQ((std::vector<uint32>{kModified, kModified, kEntered}),
		fTarget->Codes());
	std::shared_ptr<BMessage> message;
	// Codes leaves the messages queued, so the third Take returns the kEntered one.
	for (int i = 0; i < 3; i++)
		message = fTarget->Take();
	ASSERT_NE(nullptr, message);
	void* source = NULL;
	EXPECT_EQ(B_OK, message->FindPointer("source", &source));
	EXPECT_EQ(fField, source);
	EXPECT_EQ("startab", Text());
}


TEST_F(TextControlTest, ControlKeysAreNotText)
{
	SetText("abc");
	for (int32 byte : {0x02, 0x07, 0x1b}) {
		ASSERT_EQ(B_OK, PressKey(fWindow, byte));
	}
	ASSERT_EQ(B_OK, PressKey(fWindow, 'x', B_COMMAND_KEY));
	EXPECT_EQ("abc", Text());

	// Ctrl+A selects everything, so typing replaces it.
	ASSERT_EQ(B_OK, PressKey(fWindow, 'a', B_COMMAND_KEY));
	Input({"z"});
	EXPECT_EQ("z", Text());
	// Replacing the whole selection with "z" counts as one change; the control keys, the shortcuts
	// and the selecting add none.
	EXPECT_EQ((std::vector<uint32>{kModified}), fTarget->Codes());
}


TEST_F(TextControlTest, AClickPlacesTheCaret)
{
	SetText("abcdef");
	ASSERT_TRUE(fWindow->Lock());
	float divider = fField->Divider();
	// The click positions rely on the text starting 4 pixels right of the divider.
	float textLeft = divider + 4;
	float afterC = textLeft + fField->StringWidth("abc");
	float right = fField->Bounds().right - 2;
	// The lock is released before clicking, since the window must take it to handle the click.
	fWindow->Unlock();

	ASSERT_EQ(B_OK, ClickView(fField, BPoint(afterC + 1, 12)));
	Input({"X"});
	EXPECT_EQ("abcXdef", Text());

	// One pixel past the divider is still left of the text, so the caret goes to the start.
	ASSERT_EQ(B_OK, ClickView(fField, BPoint(divider + 1, 12)));
	Input({"<"});
	EXPECT_EQ("<abcXdef", Text());

	ASSERT_EQ(B_OK, ClickView(fField, BPoint(right, 12)));
	Input({">"});
	EXPECT_EQ("<abcXdef>", Text());
}

}
