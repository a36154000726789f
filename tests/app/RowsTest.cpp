// Rows are reclaimed when the list is cleared, also after the add-on that
// filled them was unloaded, and binding the add-on again lets the earlier
// image go.

#include "tests/app/AppFixture.h"

#include "app/AppMessages.h"
#include "handler/HandlerContract.h"

#include <AllocatorTesting.h>
#include <ColumnListView.h>
#include <Field.h>
#include <InterfaceTesting.h>
#include <Row.h>
#include <Window.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <dlfcn.h>
#include <link.h>
#include <string>

using namespace InterfaceTesting;

namespace {

bool
AddOnMapped()
{
	bool mapped = false;
	dl_iterate_phdr(
		[](dl_phdr_info* info, size_t, void* data) {
			const char* name = info->dlpi_name;
			size_t length = name != NULL ? strlen(name) : 0;
			if (length >= 7 && strcmp(name + length - 7, "/802.11") == 0)
				*static_cast<bool*>(data) = true;
			return 0;
		},
		&mapped);
	return mapped;
}


std::string
ObjectOf(const void* address)
{
	Dl_info info;
	if (dladdr(address, &info) == 0 || info.dli_fname == NULL)
		return "<none>";
	return info.dli_fname;
}

}


class RowsTest : public AppTest {
protected:
	void Launch(int frames)
	{
		auto radio = std::make_shared<ScriptedDriver>("rt25xx");
		radio->AddDevice("0", Beacons(5, frames));
		AppTest::Launch(radio);
	}

	// Start a capture and cancel the dialog: the list is cleared and the
	// capture replaced, and nothing is bound afterwards.
	void Clear()
	{
		Choose("Capture", "Start");
		Answer("Warning", "Save capture?", "Don't save");
		BWindow* dialog = WaitForWindow("Start", 5000000);
		ASSERT_NE(dialog, nullptr);
		PressAndWaitGone(dialog, "Cancel");
		Idle();
		ASSERT_EQ(CountRows(), 0);
	}
};


// The add-on's fields are the platform's BStringFields: their vtables lie
// in the platform library, never in the add-on's image. So deleting the
// rows once the add-on is unloaded runs none of its code; under
// AddressSanitizer the clear after Stop is the proof.
TEST_F(RowsTest, RowsOutliveTheAddOnThatFilledThem)
{
	Launch(3);
	ASSERT_FALSE(AddOnMapped());
	StartAndDrain(OpenStartDialog());
	ASSERT_TRUE(AddOnMapped());

	ASSERT_TRUE(fWindow->Lock());
	BRow* row = List()->RowAt(0, NULL);
	ASSERT_NE(row, nullptr);
	std::string platform = ObjectOf(*reinterpret_cast<void**>(row));
	EXPECT_NE(platform.find("libraydrift-platform"), std::string::npos)
		<< platform;
	ASSERT_EQ(row->CountFields(), 6);
	for (int32 i = 0; i < row->CountFields(); i++) {
		BField* field = row->GetField(i);
		ASSERT_NE(field, nullptr) << i;
		std::string object = ObjectOf(*reinterpret_cast<void**>(field));
		EXPECT_EQ(object.find(kHandlerAddOnName), std::string::npos)
			<< "field " << i << " in " << object;
		if (i >= kSourceSlot) {
			EXPECT_EQ(object, platform) << "field " << i;
		}
	}
	fWindow->Unlock();

	Stop();
	ASSERT_EQ(CountRows(), 3);
	EXPECT_FALSE(AddOnMapped());
	Clear();
	EXPECT_FALSE(AddOnMapped());
}


// A leak of the rows would add a capture's worth of heap every cycle; what
// the heap keeps besides (message caches, the list's storage) stays level.
// Under AddressSanitizer the leak check at exit adds its own proof.
TEST_F(RowsTest, ClearedCapturesGiveTheirHeapBack)
{
	const int kFrames = 5000;
	const int kCycles = 8;
	Launch(kFrames);
	for (int i = 0; i < 2; i++) {
		StartAndDrain(OpenStartDialog());
		Stop();
		Clear();
	}
	long long before = AllocatorTesting::HeapInUse();
	long long capture = 0;
	for (int i = 0; i < kCycles; i++) {
		StartAndDrain(OpenStartDialog());
		ASSERT_EQ(CountRows(), kFrames);
		Stop();
		long long during = AllocatorTesting::HeapInUse();
		Clear();
		long long after = AllocatorTesting::HeapInUse();
		if (during > after)
			capture = std::max(capture, during - after);
	}
	long long after = AllocatorTesting::HeapInUse();

	// Clearing frees each frame's packet (its bytes and more); the rows'
	// blocks stay with the row allocator for the next capture, so leaked
	// rows would need new chunks, a capture's rows' worth each cycle.
	EXPECT_GT(capture, kFrames * 50LL);
	EXPECT_LT(after, before + 2 * capture)
		<< "before " << before << " after " << after << " one capture "
		<< capture;
}


// Open… binds the add-on each time; an earlier binding is released first,
// so one release later leaves nothing loaded.
TEST_F(RowsTest, BindingAgainReleasesTheEarlierImage)
{
	Launch(0);
	for (int i = 0; i < 3; i++) {
		Choose("File", "Open\xE2\x80\xA6");
		Idle();
		BWindow* panel = OtherWindow();
		ASSERT_NE(panel, nullptr);
		ASSERT_TRUE(AddOnMapped());
		PressPanelButton(panel, "Cancel");
	}
	Choose("Capture", "Start");
	BWindow* dialog = WaitForWindow("Start", 5000000);
	ASSERT_NE(dialog, nullptr);
	PressAndWaitGone(dialog, "Cancel");
	Idle();
	EXPECT_FALSE(AddOnMapped());
}
