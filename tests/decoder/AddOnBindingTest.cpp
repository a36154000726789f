// The executable links the application's BPacketHandler (its Handle does
// nothing) and exports it, as the application does. The add-on defines the
// same names; bound symbolically, the handler its factory makes must still
// run the add-on's code.

#include "tests/decoder/DecodedRow.h"

#include "capture/Packet.h"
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
real_path(const char* path)
{
	char resolved[PATH_MAX];
	if (realpath(path, resolved) == nullptr)
		return std::string("<unresolved ") + path + ">";
	return resolved;
}


// The file of the loaded object that holds address.
std::string
object_of(const void* address)
{
	Dl_info info;
	if (dladdr(address, &info) == 0 || info.dli_fname == nullptr)
		return "<no object>";
	return real_path(info.dli_fname);
}


std::string
executable()
{
	return real_path("/proc/self/exe");
}


std::string
add_on_file()
{
	return real_path(RAYDRIFT_BINARY_DIR "/bin/add-ons/802.11");
}


// The vtable of a polymorphic object: complete destructor, deleting
// destructor, Handle.
void* const*
table_of(const BPacketHandler* handler)
{
	return *reinterpret_cast<void* const* const*>(handler);
}


instantiate_packet_handler_func
find_factory(image_id image)
{
	void* symbol = nullptr;
	if (get_image_symbol(image, "instantiate_packet_handler", B_SYMBOL_TYPE_ANY,
			&symbol) != B_OK)
		return nullptr;
	return reinterpret_cast<instantiate_packet_handler_func>(symbol);
}


TEST(AddOnBindingTest, TheExecutableDefinesTheApplicationsHandler)
{
	void* handle = dlsym(RTLD_DEFAULT, kHandleSymbol);
	ASSERT_NE(handle, nullptr) << "the executable must export BPacketHandler";
	EXPECT_EQ(object_of(handle), executable());
	EXPECT_EQ(object_of(dlsym(RTLD_DEFAULT, kVtableSymbol)), executable());

	// Its Handle sets nothing: the row keeps its frame number and time.
	std::unique_ptr<BPacketHandler> handler(new BPacketHandler);
	EXPECT_EQ(decode(*handler, parse_hex(kBeacon)), DecodedRow{});
}


TEST(AddOnBindingTest, TheFactorysHandlerRunsTheAddOnsCode)
{
	image_id image = load_add_on("802.11");
	ASSERT_GT(image, 0) << "load_add_on(\"802.11\") failed: " << image;
	instantiate_packet_handler_func factory = find_factory(image);
	ASSERT_NE(factory, nullptr);
	EXPECT_EQ(object_of(reinterpret_cast<void*>(factory)), add_on_file());

	BPacketHandler* handler = factory();
	ASSERT_NE(handler, nullptr);
	void* const* table = table_of(handler);
	EXPECT_EQ(object_of(table), add_on_file()) << "vtable";
	EXPECT_EQ(object_of(table[0]), add_on_file()) << "destructor";
	EXPECT_EQ(object_of(table[1]), add_on_file()) << "deleting destructor";
	EXPECT_EQ(object_of(table[2]), add_on_file()) << "Handle";
	EXPECT_NE(object_of(table[2]), object_of(dlsym(RTLD_DEFAULT, kHandleSymbol)));

	EXPECT_EQ(decode(*handler, parse_hex(kBeacon)),
		(DecodedRow{"00:1b:2c:3d:4e:5f", "ff:ff:ff:ff:ff:ff", "management",
			"beacon"}));

	// Rows the add-on filled, deleted while its image is loaded.
	std::vector<uint8> frame = parse_hex(kBeacon);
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
		image_id image = load_add_on("802.11");
		ASSERT_GT(image, 0) << "round " << round;
		instantiate_packet_handler_func factory = find_factory(image);
		ASSERT_NE(factory, nullptr) << "round " << round;

		// Each call makes a handler of its own.
		BPacketHandler* first = factory();
		BPacketHandler* second = factory();
		ASSERT_NE(first, nullptr);
		EXPECT_NE(first, second);
		EXPECT_EQ(decode(*first, parse_hex("D4 00 00 00 00 1B 2C 3D 4E 5F")),
			(DecodedRow{"", "00:1b:2c:3d:4e:5f", "control", "acknowledgment"}));
		EXPECT_EQ(decode(*second, parse_hex("0C 00")),
			(DecodedRow{"unknown", "unknown", "reserved", "reserved"}));
		delete first;
		delete second;
		EXPECT_EQ(unload_add_on(image), B_OK) << "round " << round;
	}
}

}
