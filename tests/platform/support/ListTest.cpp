/*
 * Checks how BList grows, treats bad indices, edits and copies. Items are addresses within gItems
 * whose values are never read, so a small index is enough to name one. ListOf() builds a list from
 * such indices and Contents() reads one back, which lets tests compare whole lists, order
 * included.
 */
#include <List.h>

#include <gtest/gtest.h>

#include <vector>

namespace {

int gItems[64];


// The index must stay below 64, the size of gItems.
void*
Item(int index)
{
	return &gItems[index];
}


std::vector<void*>
Contents(const BList& list)
{
	std::vector<void*> items;
	for (int32 i = 0; i < list.CountItems(); i++)
		items.push_back(list.ItemAt(i));
	return items;
}


BList
ListOf(std::initializer_list<int> indices)
{
	// With a block size of 2, lists of three or more items have to grow while they are filled.
	BList list(2);
	for (int index : indices)
		list.AddItem(Item(index));
	return list;
}

} // namespace


TEST(ListTest, GrowsPastItsBlockSizeKeepingOrder)
{
	BList list(1);
	EXPECT_TRUE(list.IsEmpty());
	EXPECT_EQ(list.FirstItem(), nullptr);
	EXPECT_EQ(list.LastItem(), nullptr);
	for (int i = 0; i < 64; i++)
		ASSERT_TRUE(list.AddItem(Item(i)));
	ASSERT_EQ(list.CountItems(), 64);
	for (int i = 0; i < 64; i++)
		ASSERT_EQ(list.ItemAt(i), Item(i));
	EXPECT_EQ(list.Items()[63], Item(63));
	EXPECT_EQ(list.FirstItem(), Item(0));
	EXPECT_EQ(list.LastItem(), Item(63));
	EXPECT_EQ(list.IndexOf(Item(40)), 40);
	EXPECT_TRUE(list.HasItem(Item(40)));

	list.MakeEmpty();
	EXPECT_TRUE(list.IsEmpty());
	EXPECT_FALSE(list.HasItem(Item(0)));
}


TEST(ListTest, OutOfRangeIndicesChangeNothing)
{
	BList list = ListOf({0, 1, 2});
	// For the three items, -1 and 3 lie just outside the valid range of 0 to 2.
	for (int32 index : {-1, 3, 100, INT32_MIN}) {
		EXPECT_EQ(list.ItemAt(index), nullptr) << index;
		EXPECT_EQ(list.RemoveItem(index), nullptr) << index;
		EXPECT_FALSE(list.ReplaceItem(index, Item(9))) << index;
		EXPECT_FALSE(list.RemoveItems(index, 1)) << index;
	}
	EXPECT_FALSE(list.AddItem(Item(9), -1));
	// Inserting at 3 would append, so 4 is the first index too large for AddItem().
	EXPECT_FALSE(list.AddItem(Item(9), 4));
	EXPECT_FALSE(list.RemoveItem(Item(9)));
	EXPECT_EQ(list.IndexOf(Item(9)), -1);
	EXPECT_FALSE(list.AddList(nullptr));
	EXPECT_EQ(Contents(list), Contents(ListOf({0, 1, 2})));
}


TEST(ListTest, EditsGiveTheExpectedContents)
{
	// Each edit starts from items 0 to 3. Inserting at 4 appends, and removing ten items from
	// index 2 takes just the two that are there. int32(1) selects removal by index rather than by
	// pointer.
	struct {
		const char* what;
		void (*edit)(BList& list);
		std::initializer_list<int> expected;
	} cases[] = {
		{"insert at front", [](BList& l) { l.AddItem(Item(9), 0); },
			{9, 0, 1, 2, 3}},
		{"insert in middle", [](BList& l) { l.AddItem(Item(9), 2); },
			{0, 1, 9, 2, 3}},
		{"insert at end", [](BList& l) { l.AddItem(Item(9), 4); },
			{0, 1, 2, 3, 9}},
		{"remove by index", [](BList& l) { l.RemoveItem(int32(1)); },
			{0, 2, 3}},
		{"remove by item", [](BList& l) { l.RemoveItem(Item(3)); }, {0, 1, 2}},
		{"remove range", [](BList& l) { l.RemoveItems(1, 2); }, {0, 3}},
		{"remove range past end", [](BList& l) { l.RemoveItems(2, 10); },
			{0, 1}},
		{"replace", [](BList& l) { l.ReplaceItem(0, Item(9)); }, {9, 1, 2, 3}},
		{"add list",
			[](BList& l) {
				// This list is gone when the lambda returns, so the edited list must hold the item
				// pointers in storage of its own.
				BList o = ListOf({7, 8});
				l.AddList(&o);
			},
			{0, 1, 2, 3, 7, 8}},
		{"add itself", [](BList& l) { l.AddList(&l); },
			{0, 1, 2, 3, 0, 1, 2, 3}},
		{"assign", [](BList& l) { l = ListOf({5}); }, {5}},
		{"assign itself",
			[](BList& l) {
				// The assignment has the same list on both sides, so it must not drop the items
				// before it has copied them.
				BList& same = l;
				l = same;
			},
			{0, 1, 2, 3}},
	};
	for (const auto& c : cases) {
		BList list = ListOf({0, 1, 2, 3});
		c.edit(list);
		EXPECT_EQ(Contents(list), Contents(ListOf(c.expected))) << c.what;
	}
}


TEST(ListTest, CopiesAreIndependent)
{
	BList original = ListOf({0, 1});
	BList copy(original);
	copy.AddItem(Item(2));
	original.ReplaceItem(0, Item(5));
	EXPECT_EQ(Contents(original), Contents(ListOf({5, 1})));
	EXPECT_EQ(Contents(copy), Contents(ListOf({0, 1, 2})));
}
