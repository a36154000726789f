#ifndef RAYDRIFT_LIST_WINDOW_H
#define RAYDRIFT_LIST_WINDOW_H

#include "tests/platform/listview/ListTestSupport.h"

#include <Application.h>
#include <InterfaceTesting.h>
#include <Message.h>
#include <Window.h>

#include <gtest/gtest.h>

const uint32 kSelected = 'sele';
const uint32 kInvoked = 'invk';

// The main window's list: 540 by 380, the six columns of a capture (1050
// pixels), the fixed font for rows, sorted by "Frame". It records the
// selection and invocation messages it gets.
class ListWindow : public BWindow {
public:
	ListWindow();

	void MessageReceived(BMessage* message) override;

	BColumnListView* List() const
	{
		return fList;
	}
	// Read with the window locked.
	int32 fSelections;
	std::vector<int32> fInvocations;

private:
	BColumnListView* fList;
};

// Rows "frame i" with number i, a text and a time, added in order.
void AddFrames(BColumnListView* list, int32 count);

// One headless application for a suite.
class HeadlessAppTest : public ::testing::Test {
protected:
	static void SetUpTestSuite();
	static void TearDownTestSuite();

	static BApplication* sApplication;
};

// A fresh list window for each test.
class ListWindowTest : public HeadlessAppTest {
protected:
	void SetUp() override;
	void TearDown() override;

	// Shows the window with count rows and waits until it has drawn.
	void Open(int32 count);
	void Idle();

	int32 Selections();
	std::vector<int32> Invocations();
	int32 SelectedIndex();
	// The index of the row drawn at the top or the bottom of the rows area.
	int32 FirstVisible();
	int32 LastVisible();
	// Top and bottom of the rows area, and the y of the middle of the
	// header, in the window's coordinates.
	float RowsTop();
	float RowsBottom();
	float HeaderY();

	ListWindow* fWindow;
	BColumnListView* fList;
};

#endif
