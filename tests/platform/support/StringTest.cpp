/*
 * Checks BString against fixed expectations: the text it holds, the edits it takes, number
 * formatting, comparison, searching and growth. Most tests walk a table of rows and build fresh
 * strings for each row, so no row depends on the one before. Where a test checks contents, it
 * mostly goes through one helper that compares text and stored length together. Long output is
 * compared with a std::string built alongside.
 */
#include <String.h>

#include <gtest/gtest.h>

#include <cfloat>
#include <climits>
#include <cstring>
#include <functional>
#include <string>

namespace {

// Length() is checked as well as the text because EXPECT_STREQ stops at the first NUL and would
// not notice a wrong stored length. The what label tells which case failed.
void
ExpectText(const BString& string, const char* expected, const char* what)
{
	// Comes first because strlen() and the comparison below need a real pointer. A failure here
	// leaves only this helper; the calling test goes on.
	ASSERT_NE(string.String(), nullptr) << what;
	EXPECT_STREQ(string.String(), expected) << what;
	EXPECT_EQ(string.Length(), static_cast<int32>(strlen(expected))) << what;
}

} // namespace


TEST(StringTest, ConstructionAndAssignment)
{
	BString empty;
	ExpectText(empty, "", "default");
	ExpectText(BString(nullptr), "", "null");
	ExpectText(BString(""), "", "empty");
	ExpectText(BString("radio"), "radio", "plain");
	ExpectText(BString("radio", 3), "rad", "bounded");
	ExpectText(BString("radio", 50), "radio", "bound past end");
	ExpectText(BString("radio", 0), "", "bound zero");
	ExpectText(BString("radio", -1), "radio", "negative bound");

	// The copy is made before the move, so its check also shows that emptying the source leaves
	// the copy's text alone.
	BString source("packet");
	BString copy(source);
	BString moved(std::move(source));
	ExpectText(copy, "packet", "copy");
	ExpectText(moved, "packet", "moved");
	ExpectText(source, "", "moved from");

	BString target("old");
	target = copy;
	ExpectText(target, "packet", "copy assign");
	target = std::move(moved);
	ExpectText(target, "packet", "move assign");
	target = "frame";
	ExpectText(target, "frame", "assign text");
	BString& same = target;
	target = same;
	ExpectText(target, "frame", "self assign");
	// The argument points into the string's own buffer: "frame" + 2 is "ame". SetTo() must not
	// free or overwrite those bytes before it has taken them.
	target.SetTo(target.String() + 2);
	ExpectText(target, "ame", "set to own tail");
	target.SetTo(nullptr);
	ExpectText(target, "", "set to null");
}


TEST(StringTest, EditsGiveTheExpectedText)
{
	struct {
		const char* what;
		const char* start;
		std::function<void(BString&)> edit;
		const char* expected;
	} cases[] = {
		{"append", "ab", [](BString& s) { s.Append("cd"); }, "abcd"},
		{"append null", "ab", [](BString& s) { s.Append(nullptr); }, "ab"},
		{"append bounded", "ab", [](BString& s) { s.Append("cdef", 2); },
			"abcd"},
		{"append BString", "ab", [](BString& s) { s.Append(BString("x")); },
			"abx"},
		{"append chars", "ab", [](BString& s) { s.Append('-', 3); }, "ab---"},
		{"append no chars", "ab", [](BString& s) { s.Append('-', 0); }, "ab"},
		{"append itself", "ab", [](BString& s) { s.Append(s); }, "abab"},
		{"append own tail", "abc", [](BString& s) { s.Append(s.String() + 1); },
			"abcbc"},
		{"prepend", "cd", [](BString& s) { s.Prepend("ab"); }, "abcd"},
		{"prepend to empty", "", [](BString& s) { s.Prepend("ab"); }, "ab"},
		{"plus equals", "a",
			[](BString& s) {
				// One call for each overload: C text, a single char and a BString.
				s += "b";
				s += 'c';
				s += BString("d");
			},
			"abcd"},
		{"truncate", "abcdef", [](BString& s) { s.Truncate(2); }, "ab"},
		{"truncate longer", "ab", [](BString& s) { s.Truncate(10); }, "ab"},
		{"truncate negative", "ab", [](BString& s) { s.Truncate(-1); }, ""},
		{"truncate empty", "", [](BString& s) { s.Truncate(0); }, ""},
		{"remove middle", "abcdef", [](BString& s) { s.Remove(1, 2); }, "adef"},
		{"remove past end", "abcdef", [](BString& s) { s.Remove(4, 10); },
			"abcd"},
		{"remove out of range", "abc", [](BString& s) { s.Remove(3, 1); },
			"abc"},
		{"remove negative", "abc", [](BString& s) { s.Remove(-1, 2); }, "abc"},
		{"remove nothing", "abc", [](BString& s) { s.Remove(0, 0); }, "abc"},
	};
	for (const auto& c : cases) {
		BString string(c.start);
		c.edit(string);
		ExpectText(string, c.expected, c.what);
	}
}


TEST(StringTest, StreamsNumbersAndText)
{
	// The LONG_MIN and ULONG_MAX rows expect a 64-bit long. Floats get two decimals; -0.125 is
	// exact in binary, so it is a true tie and is expected as "-0.12", not "-0.13".
	struct {
		std::function<void(BString&)> stream;
		const char* expected;
	} cases[] = {
		{[](BString& s) { s << "frame " << 12; }, "frame 12"},
		{[](BString& s) { s << -7 << ' ' << 7u; }, "-7 7"},
		{[](BString& s) { s << INT_MIN; }, "-2147483648"},
		{[](BString& s) { s << LONG_MIN; }, "-9223372036854775808"},
		{[](BString& s) { s << ULONG_MAX; }, "18446744073709551615"},
		{[](BString& s) { s << LLONG_MAX; }, "9223372036854775807"},
		{[](BString& s) { s << ULLONG_MAX; }, "18446744073709551615"},
		{[](BString& s) { s << 1.5f; }, "1.50"},
		{[](BString& s) { s << -0.125f; }, "-0.12"},
		{[](BString& s) { s << BString("x") << (const char*)nullptr; }, "x"},
	};
	for (const auto& c : cases) {
		BString string;
		c.stream(string);
		ExpectText(string, c.expected, c.expected);
	}

	// FLT_MAX is about 3.4e38, so it prints 39 digits before the point. With ".00" that makes 42
	// characters, and the point must be at offset 39.
	BString huge;
	huge << FLT_MAX;
	EXPECT_EQ(huge.FindFirst(".00"), huge.Length() - 3);
	EXPECT_EQ(huge.Length(), 39 + 3);
}


TEST(StringTest, ComparesLikeBytesAndIgnoringCase)
{
	struct {
		const char* a;
		const char* b;
		// Sign expected of a.Compare(b). "ABC" against "abc" is -1, as 'A' (65) sorts before 'a'
		// (97), while caseEqual is still true.
		int order;
		bool caseEqual;
	} cases[] = {
		{"", "", 0, true},
		{"abc", "abc", 0, true},
		{"abc", "abd", -1, false},
		{"abd", "abc", 1, false},
		{"ab", "abc", -1, false},
		{"ABC", "abc", -1, true},
		{"", "a", -1, false},
	};
	for (const auto& c : cases) {
		BString a(c.a);
		BString b(c.b);
		// Only the sign of Compare() is checked, not its size: -32 becomes 0 - 1 = -1.
		auto sign = [](int value) { return (value > 0) - (value < 0); };
		std::string what = std::string(c.a) + " vs " + c.b;
		EXPECT_EQ(sign(a.Compare(b)), c.order) << what;
		EXPECT_EQ(sign(a.Compare(c.b)), c.order) << what;
		EXPECT_EQ(a == b, c.order == 0) << what;
		EXPECT_EQ(a == c.b, c.order == 0) << what;
		// Text on the left side is covered separately, since a member operator of BString could
		// not take it.
		EXPECT_EQ(c.a == b, c.order == 0) << what;
		EXPECT_EQ(a != b, c.order != 0) << what;
		EXPECT_EQ(c.a != b, c.order != 0) << what;
		EXPECT_EQ(a < b, c.order < 0) << what;
		EXPECT_EQ(a <= b, c.order <= 0) << what;
		EXPECT_EQ(a > b, c.order > 0) << what;
		EXPECT_EQ(a >= b, c.order >= 0) << what;
		EXPECT_EQ(a.ICompare(c.b) == 0, c.caseEqual) << what;
	}
	// A null compares like empty text: different from "a", equal to an empty string.
	EXPECT_NE(BString("a").Compare((const char*)nullptr), 0);
	EXPECT_EQ(BString().Compare((const char*)nullptr), 0);
}


TEST(StringTest, FindsFirstAndLast)
{
	// Offsets for the table: "1a" stands at 3 and 9, ':' at 2, 5, 8 and 11, and "ff" at 12. The
	// last needle is the whole string plus one byte, so it cannot fit.
	BString string("00:1a:2b:1a:ff");
	struct {
		const char* needle;
		int32 first;
		int32 last;
	} cases[] = {
		{"1a", 3, 9},
		{"00", 0, 0},
		{"ff", 12, 12},
		{":", 2, 11},
		{"zz", B_ERROR, B_ERROR},
		{"00:1a:2b:1a:ff:", B_ERROR, B_ERROR},
	};
	for (const auto& c : cases) {
		EXPECT_EQ(string.FindFirst(c.needle), c.first) << c.needle;
		EXPECT_EQ(string.FindLast(c.needle), c.last) << c.needle;
		// A needle of one byte is also searched for as a char, which must give the same offsets.
		if (strlen(c.needle) == 1) {
			EXPECT_EQ(string.FindFirst(c.needle[0]), c.first) << c.needle;
			EXPECT_EQ(string.FindLast(c.needle[0]), c.last) << c.needle;
		}
	}
	// A null needle is a bad argument and has its own code, apart from the B_ERROR of a search
	// that finds nothing.
	EXPECT_EQ(string.FindFirst((const char*)nullptr), B_BAD_VALUE);
	EXPECT_EQ(string.FindLast((const char*)nullptr), B_BAD_VALUE);
	EXPECT_EQ(BString().FindFirst('a'), B_ERROR);
	EXPECT_EQ(BString().FindLast('a'), B_ERROR);
	EXPECT_EQ(string.ByteAt(2), ':');
	EXPECT_EQ(string.ByteAt(-1), '\0');
	// Length() is the first index past the text, 14 here; it reads as NUL, as a negative index
	// does.
	EXPECT_EQ(string.ByteAt(string.Length()), '\0');
}


TEST(StringTest, LongAppendsKeepEveryByte)
{
	BString string;
	std::string expected;
	// 10000 small appends give 18890 digits and 5000 commas, 23890 bytes, so the text has to
	// survive growing far beyond its first size.
	for (int i = 0; i < 5000; i++) {
		string << i << ',';
		expected += std::to_string(i) + ",";
	}
	EXPECT_EQ(std::string(string.String()), expected);
	EXPECT_EQ(string.Length(), static_cast<int32>(expected.size()));
}
