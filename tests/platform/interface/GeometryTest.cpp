/*
 * Checks the geometry types BRect and BPoint and how BMessage stores them. Rectangles include
 * their right and bottom edges, and most expected values here follow from that. The message test
 * adds, finds and replaces points and rectangles by name and index, then checks that failed
 * lookups change nothing.
 */
#include <Message.h>
#include <Point.h>
#include <Rect.h>

#include <gtest/gtest.h>

TEST(RectTest, InclusiveEdgesAndArithmetic)
{
	// Covers the coordinates 0 to 9, ten in each direction, yet Width is right minus left, so 9.
	BRect ten(0, 0, 9, 9);
	EXPECT_EQ(ten.Width(), 9);
	EXPECT_EQ(ten.IntegerWidth(), 9);
	EXPECT_TRUE(ten.Contains(BPoint(9, 9)));
	EXPECT_FALSE(ten.Contains(BPoint(9.5f, 9)));
	EXPECT_FALSE(BRect().IsValid());

	// The operations return new rectangles. An inset of (2, 3) moves all four sides: left 0 + 2,
	// top 0 + 3, right 9 - 2 and bottom 9 - 3.
	const struct {
		const char* what;
		BRect result;
		BRect expected;
	} cases[] = {
		{"inset", BRect(0, 0, 9, 9).InsetByCopy(2, 3), BRect(2, 3, 7, 6)},
		{"negative inset grows", BRect(0, 0, 300, 200).InsetByCopy(-1, -1),
			BRect(-1, -1, 301, 201)},
		{"offset by", BRect(1, 2, 3, 4).OffsetByCopy(10, 20),
			BRect(11, 22, 13, 24)},
		{"offset to keeps size", BRect(5, 5, 14, 24).OffsetToCopy(0, 1),
			BRect(0, 1, 9, 20)},
		{"intersection", BRect(0, 0, 9, 9) & BRect(5, 5, 20, 20),
			BRect(5, 5, 9, 9)},
		{"touching edges intersect", BRect(0, 0, 9, 9) & BRect(9, 9, 20, 20),
			BRect(9, 9, 9, 9)},
		{"union", BRect(0, 0, 9, 9) | BRect(5, -5, 20, 3), BRect(0, -5, 20, 9)},
		{"union with invalid", BRect() | BRect(1, 1, 2, 2), BRect(1, 1, 2, 2)},
	};
	for (const auto& test : cases)
		EXPECT_EQ(test.result, test.expected) << test.what;

	// Edges at 9 and 10 share no coordinate, so the intersection is invalid; rectangles that both
	// include 9 do intersect.
	EXPECT_FALSE((BRect(0, 0, 9, 9) & BRect(10, 0, 20, 9)).IsValid());
	EXPECT_TRUE(BRect(0, 0, 9, 9).Intersects(BRect(9, 0, 20, 9)));
	EXPECT_FALSE(BRect(0, 0, 9, 9).Intersects(BRect(10, 0, 20, 9)));
	EXPECT_TRUE(BRect(0, 0, 9, 9).Contains(BRect(0, 0, 9, 9)));
	EXPECT_FALSE(BRect(0, 0, 9, 9).Contains(BRect(0, 0, 10, 9)));
}


TEST(PointTest, ArithmeticAndConstraint)
{
	BPoint point(3, 4);
	point += BPoint(1, 1);
	EXPECT_EQ(point, BPoint(4, 5));
	EXPECT_EQ(point - BPoint(4, 5), B_ORIGIN);

	const struct {
		BPoint start;
		BPoint expected;
	} cases[] = {
		{BPoint(-5, 5), BPoint(0, 5)},
		{BPoint(50, 50), BPoint(9, 9)},
		{BPoint(3, -1), BPoint(3, 0)},
		{BPoint(4, 4), BPoint(4, 4)},
	};
	// Each coordinate is clamped on its own: (-5, 5) becomes (0, 5), and a point already inside
	// stays.
	for (const auto& test : cases) {
		BPoint constrained = test.start;
		constrained.ConstrainTo(BRect(0, 0, 9, 9));
		EXPECT_EQ(constrained, test.expected);
	}
}


TEST(MessageGeometryTest, PointsAndRectsRoundTripAndCheckTheirType)
{
	BMessage message('test');
	ASSERT_EQ(message.AddPoint("where", BPoint(1.5f, -2)), B_OK);
	// Adding under the same name appends a second item, reached by index 1; a call without an
	// index takes the first.
	ASSERT_EQ(message.AddPoint("where", BPoint(3, 4)), B_OK);
	ASSERT_EQ(message.AddRect("frame", BRect(0, 0, 9, 19)), B_OK);

	BPoint point;
	EXPECT_EQ(message.FindPoint("where", &point), B_OK);
	EXPECT_EQ(point, BPoint(1.5f, -2));
	EXPECT_EQ(message.FindPoint("where", 1, &point), B_OK);
	EXPECT_EQ(point, BPoint(3, 4));
	EXPECT_EQ(message.ReplacePoint("where", 1, BPoint(7, 8)), B_OK);
	EXPECT_EQ(message.FindPoint("where", 1, &point), B_OK);
	EXPECT_EQ(point, BPoint(7, 8));

	BRect rect;
	EXPECT_EQ(message.ReplaceRect("frame", BRect(1, 2, 3, 4)), B_OK);
	EXPECT_EQ(message.FindRect("frame", &rect), B_OK);
	EXPECT_EQ(rect, BRect(1, 2, 3, 4));
	EXPECT_TRUE(message.HasRect("frame"));

	// A missing item or a field of another type leaves the value alone.
	BPoint untouched(42, 42);
	EXPECT_NE(message.FindPoint("where", 2, &untouched), B_OK);
	EXPECT_NE(message.FindPoint("frame", &untouched), B_OK);
	EXPECT_EQ(untouched, BPoint(42, 42));
	// The field already holds points, so a rectangle can't join it.
	EXPECT_NE(message.AddRect("where", BRect()), B_OK);
	EXPECT_EQ(message.FindPoint("where", static_cast<BPoint*>(NULL)),
		B_BAD_VALUE);

	BMessage copy(message);
	EXPECT_EQ(copy.FindRect("frame", &rect), B_OK);
	EXPECT_EQ(rect, BRect(1, 2, 3, 4));
}
