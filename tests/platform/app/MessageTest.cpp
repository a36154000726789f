/*
 * Checks BMessage as a container of named, typed, repeatable items: adding, finding, replacing,
 * removing, enumerating, copying and refusing bad input. The typed tests reach it through traits
 * structs that hide which Add, Find, Has and Replace call belongs to a type, so one test body
 * works with Value(0), Value(1) and Equal(). Untouched() presets an output variable, which shows
 * whether a failed lookup wrote to it. The plain tests after them cover what the traits don't
 * express, such as raw item sizes, the lifetime of found pointers, and copies made while memory is
 * exhausted.
 */
#include <AllocatorTesting.h>
#include <EntryRef.h>
#include <Message.h>
#include <String.h>

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace {

// One traits type per typed Add/Find family; the table test below runs the
// same checks over every one of them.
#define FIELD_TRAITS(Traits, Type, Code, Add, Find, Has, Replace, First, \
	Second, Sentinel) \
	struct Traits { \
		typedef Type T; \
		static constexpr type_code kType = Code; \
		static T Value(int i) \
		{ \
			return i == 0 ? T(First) : T(Second); \
		} \
		static T Untouched() \
		{ \
			return T(Sentinel); \
		} \
		static bool Equal(T a, T b) \
		{ \
			return a == b; \
		} \
		static status_t AddTo(BMessage& m, const char* n, T v) \
		{ \
			return m.Add(n, v); \
		} \
		static status_t FindIn(const BMessage& m, const char* n, T* v) \
		{ \
			return m.Find(n, v); \
		} \
		static status_t FindIn(const BMessage& m, const char* n, int32 i, \
			T* v) \
		{ \
			return m.Find(n, i, v); \
		} \
		static bool HasIn(const BMessage& m, const char* n, int32 i) \
		{ \
			return m.Has(n, i); \
		} \
		static status_t ReplaceIn(BMessage& m, const char* n, int32 i, T v) \
		{ \
			return m.Replace(n, i, v); \
		} \
	}

// The values sit at both limits of the type, so a lost sign shows: -128 read back as an unsigned
// byte would be 128.
FIELD_TRAITS(Int8Traits, int8, B_INT8_TYPE, AddInt8, FindInt8, HasInt8,
	ReplaceInt8, -128, 127, 55);
FIELD_TRAITS(Int16Traits, int16, B_INT16_TYPE, AddInt16, FindInt16, HasInt16,
	ReplaceInt16, -32768, 32767, 55);
FIELD_TRAITS(Int32Traits, int32, B_INT32_TYPE, AddInt32, FindInt32, HasInt32,
	ReplaceInt32, INT32_MIN, 123456789, 55);
// The second value consists of eight different bytes, so a truncated or reordered copy can't
// compare equal.
FIELD_TRAITS(Int64Traits, int64, B_INT64_TYPE, AddInt64, FindInt64, HasInt64,
	ReplaceInt64, INT64_MIN, 0x0123456789abcdefLL, 55);
FIELD_TRAITS(BoolTraits, bool, B_BOOL_TYPE, AddBool, FindBool, HasBool,
	ReplaceBool, true, false, true);
// -1.5 and 3.25e7 are exactly representable as float, so Equal() can use == without rounding
// getting in the way.
FIELD_TRAITS(FloatTraits, float, B_FLOAT_TYPE, AddFloat, FindFloat, HasFloat,
	ReplaceFloat, -1.5f, 3.25e7f, 55.0f);
// Both magnitudes lie outside the range of float; a detour through single precision would turn
// them into zero or infinity.
FIELD_TRAITS(DoubleTraits, double, B_DOUBLE_TYPE, AddDouble, FindDouble,
	HasDouble, ReplaceDouble, -2.5e-300, 1.0e300, 55.0);

// Supplies three distinct addresses for the pointer traits. The ints themselves are never read,
// since pointer items are compared by address.
int sPointees[3];

FIELD_TRAITS(PointerTraits, void*, B_POINTER_TYPE, AddPointer, FindPointer,
	HasPointer, ReplacePointer, &sPointees[0], &sPointees[1], &sPointees[2]);

// Written out by hand because == on two const char* compares addresses, and a found string need
// not have the address that was added.
struct StringTraits {
	typedef const char* T;
	static constexpr type_code kType = B_STRING_TYPE;
	static T Value(int i)
	{
		return i == 0 ? "" : "a longer string value";
	}
	static T Untouched()
	{
		return "untouched";
	}
	static bool Equal(T a, T b)
	{
		return strcmp(a, b) == 0;
	}
	static status_t AddTo(BMessage& m, const char* n, T v)
	{
		return m.AddString(n, v);
	}
	static status_t FindIn(const BMessage& m, const char* n, T* v)
	{
		return m.FindString(n, v);
	}
	static status_t FindIn(const BMessage& m, const char* n, int32 i, T* v)
	{
		return m.FindString(n, i, v);
	}
	static bool HasIn(const BMessage& m, const char* n, int32 i)
	{
		return m.HasString(n, i);
	}
	static status_t ReplaceIn(BMessage& m, const char* n, int32 i, T v)
	{
		return m.ReplaceString(n, i, v);
	}
};

// Refs are added through a pointer and compared as whole objects, which the macro's by-value
// helpers don't fit.
struct RefTraits {
	typedef entry_ref T;
	static constexpr type_code kType = B_REF_TYPE;
	static T Value(int i)
	{
		// Item 0 is (7, 1000, "capture.pcap") in /tmp and item 1 is (8, 1001, "other") in
		// /home/user/captures, so the two differ in every part.
		entry_ref ref(7 + i, 1000 + i, i == 0 ? "capture.pcap" : "other");
		ref.set_directory_path(i == 0 ? "/tmp" : "/home/user/captures");
		return ref;
	}
	static T Untouched()
	{
		return entry_ref(1, 2, "untouched");
	}
	static bool Equal(const T& a, const T& b)
	{
		return a == b;
	}
	static status_t AddTo(BMessage& m, const char* n, const T& v)
	{
		return m.AddRef(n, &v);
	}
	static status_t FindIn(const BMessage& m, const char* n, T* v)
	{
		return m.FindRef(n, v);
	}
	static status_t FindIn(const BMessage& m, const char* n, int32 i, T* v)
	{
		return m.FindRef(n, i, v);
	}
	static bool HasIn(const BMessage& m, const char* n, int32 i)
	{
		return m.HasRef(n, i);
	}
	static status_t ReplaceIn(BMessage&, const char*, int32, const T&)
	{
		// AddFindAndErrors takes this status as the sign to skip its replace checks for refs.
		return B_UNSUPPORTED;
	}
};


template<typename Traits>
class MessageFieldTest : public testing::Test {
};

// A further traits struct takes part in both typed tests once it is listed here.
typedef testing::Types<Int8Traits, Int16Traits, Int32Traits, Int64Traits,
	BoolTraits, FloatTraits, DoubleTraits, PointerTraits, StringTraits,
	RefTraits>
	FieldTypes;
TYPED_TEST_SUITE(MessageFieldTest, FieldTypes);


// Adds two items under one name and then tries lookups, refused lookups, a refused add and a
// replace. The order matters, as the later steps count on exactly those two items still being
// there.
TYPED_TEST(MessageFieldTest, AddFindAndErrors)
{
	typedef TypeParam Traits;
	typedef typename Traits::T T;

	BMessage message('test');
	ASSERT_EQ(B_OK, Traits::AddTo(message, "field", Traits::Value(0)));
	ASSERT_EQ(B_OK, Traits::AddTo(message, "field", Traits::Value(1)));
	// A field of another type beside it, to catch lookups that ignore names.
	ASSERT_EQ(B_OK, message.AddInt32("other", 99));

	T found = Traits::Untouched();
	// A lookup without an index means item 0, so this gives Value(0) although a second item
	// exists.
	ASSERT_EQ(B_OK, Traits::FindIn(message, "field", &found));
	EXPECT_TRUE(Traits::Equal(Traits::Value(0), found));
	ASSERT_EQ(B_OK, Traits::FindIn(message, "field", 1, &found));
	EXPECT_TRUE(Traits::Equal(Traits::Value(1), found));

	type_code type = 0;
	int32 count = 0;
	ASSERT_EQ(B_OK, message.GetInfo("field", &type, &count));
	EXPECT_EQ(Traits::kType, type);
	EXPECT_EQ(2, count);
	// With two items the valid indexes are 0 and 1, which makes 2 the first one past the end.
	EXPECT_TRUE(Traits::HasIn(message, "field", 1));
	EXPECT_FALSE(Traits::HasIn(message, "field", 2));
	EXPECT_TRUE(message.HasData("field", B_ANY_TYPE, 0));

	// The names are near misses on purpose: a lookup that ignored case would accept "Field", and
	// one that compared just a prefix would accept "fiel".
	struct {
		const char* name;
		int32 index;
		status_t expected;
	} failures[] = {
		{"missing", 0, B_NAME_NOT_FOUND},
		{"Field", 0, B_NAME_NOT_FOUND},
		{"fiel", 0, B_NAME_NOT_FOUND},
		{"field", 2, B_BAD_INDEX},
		{"field", -1, B_BAD_INDEX},
		{"other", 0, Traits::kType == B_INT32_TYPE ? B_OK : B_BAD_TYPE},
	};
	for (const auto& failure : failures) {
		// With Int32Traits the field "other" has the requested type and would be found, so that
		// row has no failure to check.
		if (failure.expected == B_OK)
			continue;
		SCOPED_TRACE(
			std::string(failure.name) + " " + std::to_string(failure.index));
		T value = Traits::Untouched();
		EXPECT_EQ(failure.expected,
			Traits::FindIn(message, failure.name, failure.index, &value));
		// A failed find must leave the caller's variable as it was, so the preset value has to
		// survive.
		EXPECT_TRUE(Traits::Equal(Traits::Untouched(), value));
		EXPECT_FALSE(Traits::HasIn(message, failure.name, failure.index));
	}

	// Another type under the same name is refused and changes nothing.
	if (Traits::kType != B_INT8_TYPE)
		EXPECT_EQ(B_BAD_TYPE, message.AddInt8("field", 1));
	else
		EXPECT_EQ(B_BAD_TYPE, message.AddInt16("field", 1));
	// A count that is still 2 shows that the refused add left no third item behind.
	ASSERT_EQ(B_OK, message.GetInfo("field", &type, &count));
	EXPECT_EQ(2, count);

	// Replacing the first item keeps the second one intact.
	status_t replaced = Traits::ReplaceIn(message, "field", 0,
		Traits::Value(1));
	// Item 1 already held Value(1), so both items are equal after the replace. Index 2 doesn't
	// exist, and replacing there has to fail rather than append.
	if (replaced != B_UNSUPPORTED) {
		ASSERT_EQ(B_OK, replaced);
		ASSERT_EQ(B_OK, Traits::FindIn(message, "field", 0, &found));
		EXPECT_TRUE(Traits::Equal(Traits::Value(1), found));
		ASSERT_EQ(B_OK, Traits::FindIn(message, "field", 1, &found));
		EXPECT_TRUE(Traits::Equal(Traits::Value(1), found));
		EXPECT_EQ(B_BAD_INDEX,
			Traits::ReplaceIn(message, "field", 2, Traits::Value(0)));
	}
}


// Takes one copy by constructor and one by assignment, then changes and deletes the source. A copy
// that shared storage with it would show the later item or read freed memory.
TYPED_TEST(MessageFieldTest, CopiesAreDeep)
{
	typedef TypeParam Traits;
	typedef typename Traits::T T;

	BMessage* original = new BMessage('orig');
	ASSERT_EQ(B_OK, Traits::AddTo(*original, "field", Traits::Value(0)));
	BMessage copy(*original);
	BMessage assigned;
	// Assignment replaces the contents instead of merging them, so this field must be gone
	// afterwards.
	assigned.AddInt32("stale", 1);
	assigned = *original;
	// Added after both copies were taken, so index 1 must be out of range in each of them.
	ASSERT_EQ(B_OK, Traits::AddTo(*original, "field", Traits::Value(1)));
	delete original;

	for (BMessage* message : {&copy, &assigned}) {
		EXPECT_EQ(uint32('orig'), message->what);
		T found = Traits::Untouched();
		ASSERT_EQ(B_OK, Traits::FindIn(*message, "field", 0, &found));
		EXPECT_TRUE(Traits::Equal(Traits::Value(0), found));
		EXPECT_EQ(B_BAD_INDEX, Traits::FindIn(*message, "field", 1, &found));
		EXPECT_FALSE(message->HasInt32("stale"));
	}
}


// Without a fixed size argument to AddData() the first item sets the size for the whole field:
// after 4 bytes, an add or replace with 5 is refused, while another 4 are accepted.
TEST(MessageTest, FixedSizeFieldsRefuseOtherSizes)
{
	BMessage message;
	const uint8 four[4] = {1, 2, 3, 4};
	const uint8 five[5] = {5, 6, 7, 8, 9};
	ASSERT_EQ(B_OK, message.AddData("fixed", B_RAW_TYPE, four, 4));
	EXPECT_EQ(B_BAD_VALUE, message.AddData("fixed", B_RAW_TYPE, five, 5));
	EXPECT_EQ(B_BAD_VALUE, message.ReplaceData("fixed", B_RAW_TYPE, five, 5));
	ASSERT_EQ(B_OK, message.AddData("fixed", B_RAW_TYPE, four, 4));

	// Starts as false so that the true checked below has to come from GetInfo().
	bool fixedSize = false;
	type_code type;
	ASSERT_EQ(B_OK, message.GetInfo("fixed", &type, &fixedSize));
	EXPECT_TRUE(fixedSize);
	int32 count;
	ASSERT_EQ(B_OK, message.GetInfo("fixed", &type, &count));
	EXPECT_EQ(2, count);
}


// Keeps the expected items in a plain vector, applies the same edits to it and to the message, and
// then compares the two item by item.
TEST(MessageTest, VariableSizeItemsKeepTheirBytes)
{
	// Sizes around the 8-byte padding, the largest frame a read gives, and
	// enough in all to outgrow every cached block size.
	std::vector<std::vector<uint8>> items;
	for (size_t size : {1, 7, 8, 9, 0, 100, 2048, 5000}) {
		std::vector<uint8> item(size);
		// The first byte depends on the size, so items mixed up with each other are noticed: size
		// 7 starts at 217, and size 9 at 279, which uint8 reduces to 23.
		for (size_t i = 0; i < size; i++)
			item[i] = uint8(size * 31 + i);
		items.push_back(item);
	}

	BMessage message;
	// The last argument, false, makes the field variable in size. As a fixed size field it would
	// refuse the second item, 7 bytes after an item of 1.
	for (const auto& item : items) {
		ASSERT_EQ(B_OK,
			message.AddData("packet", B_RAW_TYPE, item.data(), item.size(),
				false));
	}
	// Shrinking and growing an item in the middle moves the rest intact.
	items[2] = std::vector<uint8>(300, 0xab);
	// Item 2 grows from 8 to 300 bytes here, and item 5 shrinks from 100 to 3 below.
	ASSERT_EQ(B_OK,
		message.ReplaceData("packet", B_RAW_TYPE, 2, items[2].data(),
			items[2].size()));
	items[5] = std::vector<uint8>(3, 0xcd);
	ASSERT_EQ(B_OK,
		message.ReplaceData("packet", B_RAW_TYPE, 5, items[5].data(),
			items[5].size()));
	// Removing item 0 moves the others down by one, so the expected list drops its first entry
	// too, and seven items remain.
	ASSERT_EQ(B_OK, message.RemoveData("packet", 0));
	items.erase(items.begin());

	// Copied after the edits, so the loop checks that a copy reproduces the edited layout as well
	// as that the message itself holds it.
	BMessage copy(message);
	for (size_t i = 0; i < items.size(); i++) {
		SCOPED_TRACE(i);
		const void* data = NULL;
		ssize_t size = -1;
		ASSERT_EQ(B_OK, copy.FindData("packet", B_RAW_TYPE, i, &data, &size));
		ASSERT_EQ(ssize_t(items[i].size()), size);
		// The data() of an empty vector may be null, and memcmp() must not get a null pointer even
		// for zero bytes.
		if (size > 0) {
			EXPECT_EQ(0, memcmp(items[i].data(), data, size));
		}
		ASSERT_EQ(B_OK,
			message.FindData("packet", B_RAW_TYPE, i, &data, &size));
		ASSERT_EQ(ssize_t(items[i].size()), size);
		if (size > 0) {
			EXPECT_EQ(0, memcmp(items[i].data(), data, size));
		}
	}
	const void* data = NULL;
	ssize_t size = -1;
	// Index 7 is one past the last item. The failed lookup must leave both outputs at their
	// presets, NULL and -1.
	EXPECT_EQ(B_BAD_INDEX,
		message.FindData("packet", B_RAW_TYPE, items.size(), &data, &size));
	EXPECT_EQ(NULL, data);
	EXPECT_EQ(-1, size);
	EXPECT_EQ(B_BAD_TYPE,
		message.FindData("packet", B_STRING_TYPE, &data, &size));
}


// FindString() hands out a pointer and not a copy, so the pointer must stay good while other
// fields come and go.
TEST(MessageTest, FoundStringsOutliveOtherChanges)
{
	BMessage message;
	ASSERT_EQ(B_OK, message.AddString("name", "wm3b2200bg"));
	const char* name = NULL;
	ASSERT_EQ(B_OK, message.FindString("name", &name));

	// Many more fields: the field table grows and moves, the strings not.
	for (int i = 0; i < 200; i++) {
		std::string field = "field" + std::to_string(i);
		ASSERT_EQ(B_OK, message.AddInt32(field.c_str(), i));
	}
	ASSERT_EQ(B_OK, message.RemoveName("field0"));
	EXPECT_STREQ("wm3b2200bg", name);
	// One string and 200 integers, less the removed field0, make 200 names, 199 of them integers.
	EXPECT_EQ(200, message.CountNames(B_ANY_TYPE));
	EXPECT_EQ(199, message.CountNames(B_INT32_TYPE));
	EXPECT_EQ(1, message.CountNames(B_STRING_TYPE));
	EXPECT_EQ(0, message.CountNames(B_RAW_TYPE));

	int32 value = 0;
	// The last field added must still be found by name after an earlier one was removed.
	ASSERT_EQ(B_OK, message.FindInt32("field199", &value));
	EXPECT_EQ(199, value);
	EXPECT_EQ(B_NAME_NOT_FOUND, message.FindInt32("field0", &value));
}


TEST(MessageTest, StringsByBString)
{
	BMessage message;
	ASSERT_EQ(B_OK, message.AddString("s", BString("first")));
	ASSERT_EQ(B_OK, message.AddString("s", "second"));
	BString found("untouched");
	ASSERT_EQ(B_OK, message.FindString("s", 1, &found));
	EXPECT_STREQ("second", found.String());
	// Without an index, replace and find both act on item 0.
	ASSERT_EQ(B_OK, message.ReplaceString("s", BString("replaced first")));
	ASSERT_EQ(B_OK, message.FindString("s", &found));
	EXPECT_STREQ("replaced first", found.String());
	found = "untouched";
	// Two items exist, so index 2 fails and the BString keeps its text.
	EXPECT_EQ(B_BAD_INDEX, message.FindString("s", 2, &found));
	EXPECT_STREQ("untouched", found.String());
	// GetString() answers a failed lookup with the default it was given, so the caller has no
	// status to check.
	EXPECT_STREQ("fallback", message.GetString("missing", "fallback"));
	EXPECT_STREQ("replaced first", message.GetString("s"));
}


// The length of 3 leaves out the literal's terminating NUL. AddData() takes the bytes as they are,
// so FindString() has to notice: handing out the pointer would let a caller read past the item.
TEST(MessageTest, RawStringItemWithoutNulIsNotAString)
{
	BMessage message;
	ASSERT_EQ(B_OK, message.AddData("s", B_STRING_TYPE, "abc", 3, false));
	const char* string = "untouched";
	EXPECT_EQ(B_BAD_DATA, message.FindString("s", &string));
	EXPECT_STREQ("untouched", string);
}


TEST(MessageTest, RefusesBadArguments)
{
	BMessage message;
	// A name one character over the limit is refused, while one of exactly B_FIELD_NAME_LENGTH
	// characters is accepted further down.
	std::string longName(B_FIELD_NAME_LENGTH + 1, 'n');
	std::string longestName(B_FIELD_NAME_LENGTH, 'n');
	int32 value = 1;
	EXPECT_EQ(B_BAD_VALUE, message.AddInt32(NULL, 1));
	EXPECT_EQ(B_BAD_VALUE, message.AddInt32("", 1));
	EXPECT_EQ(B_BAD_VALUE, message.AddInt32(longName.c_str(), 1));
	EXPECT_EQ(B_BAD_VALUE, message.AddString("s", (const char*)NULL));
	EXPECT_EQ(B_BAD_VALUE, message.AddData("d", B_RAW_TYPE, NULL, 4));
	EXPECT_EQ(B_BAD_VALUE, message.AddData("d", B_RAW_TYPE, &value, -1));
	// B_ANY_TYPE is a wildcard for lookups and can't be the type of a stored item.
	EXPECT_EQ(B_BAD_TYPE, message.AddData("d", B_ANY_TYPE, &value, 4));
	EXPECT_EQ(B_BAD_VALUE, message.AddRef("r", NULL));
	// None of the refused adds may leave a field behind, not even one without items.
	EXPECT_TRUE(message.IsEmpty());

	EXPECT_EQ(B_OK, message.AddInt32(longestName.c_str(), 1));
	// The field exists, so the missing output pointer is what fails here. A null name, in
	// contrast, counts as a name that isn't found.
	EXPECT_EQ(B_BAD_VALUE, message.FindInt32(longestName.c_str(), NULL));
	EXPECT_EQ(B_NAME_NOT_FOUND, message.FindInt32(NULL, &value));
	EXPECT_EQ(B_NAME_NOT_FOUND, message.RemoveName("missing"));
	// The field holds a single item, so index 1 is already past its end.
	EXPECT_EQ(B_BAD_INDEX, message.RemoveData(longestName.c_str(), 1));
	EXPECT_EQ(B_NAME_NOT_FOUND, message.ReplaceInt32("missing", 2));
}


TEST(MessageTest, EnumeratesRemovesAndEmpties)
{
	BMessage message;
	message.AddInt32("a", 1);
	message.AddString("b", "x");
	message.AddInt32("c", 2);
	message.AddInt32("c", 3);

	const char* name = NULL;
	type_code type = 0;
	int32 count = 0;
	// The index counts just the fields of the requested type: among the integers "a" is 0 and "c"
	// is 1. With B_ANY_TYPE index 1 is "b", in the order of adding.
	ASSERT_EQ(B_OK, message.GetInfo(B_INT32_TYPE, 1, &name, &type, &count));
	EXPECT_STREQ("c", name);
	EXPECT_EQ(2, count);
	ASSERT_EQ(B_OK, message.GetInfo(B_ANY_TYPE, 1, &name, &type, &count));
	EXPECT_STREQ("b", name);
	EXPECT_EQ(uint32(B_STRING_TYPE), type);
	// Three names end at index 2. An index past the end and a type that no field has are told
	// apart by their status.
	EXPECT_EQ(B_BAD_INDEX, message.GetInfo(B_ANY_TYPE, 3, &name, &type));
	EXPECT_EQ(B_BAD_TYPE, message.GetInfo(B_RAW_TYPE, 0, &name, &type));

	// Removing the last item removes the field.
	ASSERT_EQ(B_OK, message.RemoveData("c", 0));
	// The item with value 3 has moved from index 1 to index 0, where a lookup without an index
	// finds it.
	int32 value = 0;
	ASSERT_EQ(B_OK, message.FindInt32("c", &value));
	EXPECT_EQ(3, value);
	ASSERT_EQ(B_OK, message.RemoveData("c", 0));
	EXPECT_FALSE(message.HasInt32("c"));
	EXPECT_EQ(2, message.CountNames(B_ANY_TYPE));

	ASSERT_EQ(B_OK, message.MakeEmpty());
	EXPECT_TRUE(message.IsEmpty());
	EXPECT_EQ(0, message.CountNames(B_ANY_TYPE));
	// An emptied message can be filled again, even under a name it had before.
	EXPECT_EQ(B_OK, message.AddInt32("a", 4));
	EXPECT_EQ(4, message.GetInt32("a", 0));
}


// A copy has no return value to report a failure, so InitCheck() carries it. The copy must come
// out empty rather than with the small field alone.
TEST(MessageTest, ACopyThatLacksMemoryFailsWhole)
{
	// The frame is larger than any block the allocator keeps, so its copy
	// needs memory from the system.
	std::vector<uint8> frame(3 * 4096, 0xab);
	BMessage original('orig');
	ASSERT_EQ(B_OK, original.AddInt32("small", 7));
	ASSERT_EQ(B_OK,
		original.AddData("frame", B_RAW_TYPE, frame.data(), frame.size()));
	// Has a field of its own beforehand, to show that a failed assignment doesn't leave the old
	// contents in place.
	BMessage assigned('asgn');
	ASSERT_EQ(B_OK, assigned.AddInt32("before", 1));

	// The shortage spans just the two copies, so that allocations by the test itself don't fail.
	AllocatorTesting::SetSystemMemoryExhausted(true);
	BMessage copy(original);
	assigned = original;
	AllocatorTesting::SetSystemMemoryExhausted(false);

	for (BMessage* failed : {&copy, &assigned}) {
		EXPECT_EQ(B_NO_MEMORY, failed->InitCheck());
		EXPECT_TRUE(failed->IsEmpty());
		// The what code needs no allocated memory and is taken over even when the fields can't be.
		EXPECT_EQ(uint32('orig'), failed->what);
		// MakeEmpty() also clears the error, after which the message is usable again.
		failed->MakeEmpty();
		EXPECT_EQ(B_OK, failed->InitCheck());
	}

	// The original is untouched, and with memory a copy is whole.
	EXPECT_EQ(B_OK, original.InitCheck());
	BMessage second(original);
	EXPECT_EQ(B_OK, second.InitCheck());
	EXPECT_EQ(7, second.GetInt32("small", 0));
	const void* data = NULL;
	ssize_t size = 0;
	ASSERT_EQ(B_OK, second.FindData("frame", B_RAW_TYPE, &data, &size));
	ASSERT_EQ(ssize_t(frame.size()), size);
	EXPECT_EQ(0, memcmp(frame.data(), data, size));
}

}
