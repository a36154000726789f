// The executable links the application's BPacketHandler (its Handle does
// nothing) and exports it, as the application does. The add-on defines the
// same names; bound symbolically, the handler its factory makes must still
// run the add-on's code.

#include "tests/decoder/DecodedRow.h"

#include "capture/Packet.h"
#include "handler/HandlerBinding.h"
#include "handler/HandlerContract.h"
#include "handler/PacketHandler.h"

#include <ColumnTypes.h>
#include <Row.h>
#include <image.h>

#include <gtest/gtest.h>

#include <climits>
#include <cstdlib>
#include <dlfcn.h>
#include <memory>
#include <string>
#include <vector>

namespace {

const char* const kBeacon = "80 00 00 00 FF FF FF FF FF FF 00 1B 2C 3D 4E 5F"
							" 00 1B 2C 3D 4E 5F 30 12";
const char* const kHandleSymbol = "_ZN14BPacketHandler6HandleEP7BPacketP4BRow";
const char* const kVtableSymbol = "_ZTV14BPacketHandler";


std::string
RealPath(const char* path)
{
	char resolved[PATH_MAX];
	if (realpath(path, resolved) == nullptr)
		return std::string("<unresolved ") + path + ">";
	return resolved;
}


// The file of the loaded object that holds address.
std::string
ObjectOf(const void* address)
{
	Dl_info info;
	if (dladdr(address, &info) == 0 || info.dli_fname == nullptr)
		return "<no object>";
	return RealPath(info.dli_fname);
}


std::string
Executable()
{
	return RealPath("/proc/self/exe");
}


std::string
AddOnFile()
{
	return RealPath(
		(std::string(RAYDRIFT_BINARY_DIR "/bin/add-ons/") + kHandlerAddOnName)
			.c_str());
}


// The vtable of a polymorphic object: complete destructor, deleting
// destructor, Handle.
void* const*
TableOf(const BPacketHandler* handler)
{
	return *reinterpret_cast<void* const* const*>(handler);
}


instantiate_packet_handler_func
FindFactory(image_id image)
{
	void* symbol = nullptr;
	if (get_image_symbol(image, kHandlerFactoryName, B_SYMBOL_TYPE_ANY, &symbol)
		!= B_OK)
		return nullptr;
	return reinterpret_cast<instantiate_packet_handler_func>(symbol);
}


TEST(AddOnBindingTest, TheExecutableDefinesTheApplicationsHandler)
{
	void* handle = dlsym(RTLD_DEFAULT, kHandleSymbol);
	ASSERT_NE(handle, nullptr) << "the executable must export BPacketHandler";
	EXPECT_EQ(ObjectOf(handle), Executable());
	EXPECT_EQ(ObjectOf(dlsym(RTLD_DEFAULT, kVtableSymbol)), Executable());

	// Its Handle sets nothing: the row keeps its frame number and time.
	std::unique_ptr<BPacketHandler> handler(new BPacketHandler);
	EXPECT_EQ(Decode(*handler, ParseHex(kBeacon)), DecodedRow{});
}


TEST(AddOnBindingTest, TheFactorysHandlerRunsTheAddOnsCode)
{
	image_id image = load_add_on(kHandlerAddOnName);
	ASSERT_GT(image, 0) << "load_add_on failed: " << image;
	instantiate_packet_handler_func factory = FindFactory(image);
	ASSERT_NE(factory, nullptr);
	EXPECT_EQ(ObjectOf(reinterpret_cast<void*>(factory)), AddOnFile());

	BPacketHandler* handler = factory();
	ASSERT_NE(handler, nullptr);
	void* const* table = TableOf(handler);
	EXPECT_EQ(ObjectOf(table), AddOnFile()) << "vtable";
	EXPECT_EQ(ObjectOf(table[0]), AddOnFile()) << "destructor";
	EXPECT_EQ(ObjectOf(table[1]), AddOnFile()) << "deleting destructor";
	EXPECT_EQ(ObjectOf(table[2]), AddOnFile()) << "Handle";
	EXPECT_NE(ObjectOf(table[2]), ObjectOf(dlsym(RTLD_DEFAULT, kHandleSymbol)));

	EXPECT_EQ(Decode(*handler, ParseHex(kBeacon)),
		(DecodedRow{"00:1b:2c:3d:4e:5f", "ff:ff:ff:ff:ff:ff", "management",
			"beacon"}));

	// Rows the add-on filled, deleted while its image is loaded.
	std::vector<uint8> frame = ParseHex(kBeacon);
	BPacket packet(frame.data(), frame.size(), 0);
	for (int i = 0; i < 1000; i++) {
		BRow* row = new BRow;
		row->SetField(new BIntegerField(i + 1), 0);
		handler->Handle(&packet, row);
		EXPECT_EQ(row->CountFields(), 6);
		delete row;
	}

	delete handler;
	EXPECT_EQ(unload_add_on(image), B_OK);
}


TEST(AddOnBindingTest, LoadingAgainAfterUnloadingGivesAWorkingHandler)
{
	for (int round = 0; round < 3; round++) {
		image_id image = load_add_on(kHandlerAddOnName);
		ASSERT_GT(image, 0) << "round " << round;
		instantiate_packet_handler_func factory = FindFactory(image);
		ASSERT_NE(factory, nullptr) << "round " << round;

		// Each call makes a handler of its own.
		BPacketHandler* first = factory();
		BPacketHandler* second = factory();
		ASSERT_NE(first, nullptr);
		EXPECT_NE(first, second);
		EXPECT_EQ(Decode(*first, ParseHex("D4 00 00 00 00 1B 2C 3D 4E 5F")),
			(DecodedRow{"", "00:1b:2c:3d:4e:5f", "control", "acknowledgment"}));
		EXPECT_EQ(Decode(*second, ParseHex("0C 00")),
			(DecodedRow{"unknown", "unknown", "reserved", "reserved"}));
		delete first;
		delete second;
		EXPECT_EQ(unload_add_on(image), B_OK) << "round " << round;
	}
}


// The binding the window and raydrift-cli share. Binding again lets the
// earlier image go; releasing deletes the handler while its code is still
// loaded (the other order runs the destructor from an unmapped image) and
// leaves nothing to release twice.
TEST(AddOnBindingTest, TheBindingLetsTheEarlierImageGoAndReleasesInOrder)
{
	image_id image = B_ERROR;
	BPacketHandler* handler = nullptr;
	ASSERT_EQ(HandlerBinding::Bind(&image, &handler), HandlerBinding::kBound);
	ASSERT_NE(handler, nullptr);
	EXPECT_EQ(ObjectOf(TableOf(handler)), AddOnFile());
	image_id first = image;

	ASSERT_EQ(HandlerBinding::Bind(&image, &handler), HandlerBinding::kBound);
	EXPECT_EQ(FindFactory(first), nullptr) << "the first image is still loaded";
	ASSERT_NE(FindFactory(image), nullptr);
	EXPECT_EQ(Decode(*handler, ParseHex(kBeacon)),
		(DecodedRow{"00:1b:2c:3d:4e:5f", "ff:ff:ff:ff:ff:ff", "management",
			"beacon"}));

	image_id second = image;
	HandlerBinding::Release(&image, &handler);
	EXPECT_EQ(handler, nullptr);
	EXPECT_EQ(image, B_ERROR);
	EXPECT_EQ(FindFactory(second), nullptr);
	HandlerBinding::Release(&image, &handler);
	EXPECT_EQ(image, B_ERROR);
}


// The rule of handler/PacketHandler.h that raydrift-cli's decoder relies
// on: a row the add-on filled is still read and deleted once the binding is
// released, for every field it set is of a platform class. A field of the
// add-on's own would have its vtable in the unmapped image.
TEST(AddOnBindingTest, ARowTheAddOnFilledOutlivesItsRelease)
{
	image_id image = B_ERROR;
	BPacketHandler* handler = nullptr;
	ASSERT_EQ(HandlerBinding::Bind(&image, &handler), HandlerBinding::kBound);
	image_id bound = image;

	std::vector<uint8> frame = ParseHex(kBeacon);
	BPacket packet(frame.data(), frame.size(), 0);
	std::unique_ptr<BRow> row(new BRow);
	handler->Handle(&packet, row.get());
	HandlerBinding::Release(&image, &handler);
	ASSERT_EQ(FindFactory(bound), nullptr) << "the image is still loaded";

	BStringField platformField("");
	const std::string platform = ObjectOf(
		*reinterpret_cast<void**>(&platformField));
	for (int32 slot = kSourceSlot; slot <= kInformationSlot; slot++) {
		BField* field = row->GetField(slot);
		ASSERT_NE(field, nullptr) << "slot " << slot;
		EXPECT_EQ(ObjectOf(*reinterpret_cast<void**>(field)), platform)
			<< "slot " << slot;
	}
	EXPECT_EQ(ReadRow(row.get()),
		(DecodedRow{"00:1b:2c:3d:4e:5f", "ff:ff:ff:ff:ff:ff", "management",
			"beacon"}));
	row.reset();
}

}
