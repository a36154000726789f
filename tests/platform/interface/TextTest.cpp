#include <Font.h>
#include <InterfaceDefs.h>
#include <String.h>

#include <gtest/gtest.h>

#include <cstring>

namespace {

const char kEllipsis[] = "\xE2\x80\xA6";

bool
StartsWith(const BString& text, const char* prefix)
{
	return strncmp(text.String(), prefix, strlen(prefix)) == 0;
}


bool
EndsWith(const BString& text, const char* suffix)
{
	size_t length = strlen(suffix);
	return size_t(text.Length()) >= length
		&& strcmp(text.String() + text.Length() - length, suffix) == 0;
}

}


TEST(FontTest, FixedFontFitsAMacAddressInItsColumn)
{
	// A 135-pixel column with its two 8-pixel insets.
	EXPECT_LE(be_fixed_font->StringWidth("ff:ff:ff:ff:ff:ff"), 135 - 16);
	EXPECT_GT(be_fixed_font->StringWidth("ff:ff:ff:ff:ff:ff:"), 135 - 16);
	// Monospaced: every character advances alike.
	EXPECT_EQ(be_fixed_font->StringWidth("iiii"),
		be_fixed_font->StringWidth("MMMM"));

	char family[B_FONT_FAMILY_LENGTH + 1];
	char style[B_FONT_STYLE_LENGTH + 1];
	be_plain_font->GetFamilyAndStyle(family, style);
	EXPECT_STREQ(family, "DejaVu Sans");
	EXPECT_EQ(be_plain_font->Size(), 10);

	font_height height;
	be_plain_font->GetHeight(&height);
	EXPECT_GT(height.ascent, 7);
	EXPECT_LT(height.ascent, 12);
	EXPECT_GT(height.descent, 1);
	EXPECT_GE(height.leading, 0);

	// Widths measure UTF-8 characters, and a length cuts by bytes.
	EXPECT_GT(be_plain_font->StringWidth("\xC3\xA9"), 0);
	EXPECT_EQ(be_plain_font->StringWidth("abcdef", 3),
		be_plain_font->StringWidth("abc"));
	EXPECT_EQ(be_plain_font->StringWidth(""), 0);
	EXPECT_EQ(be_plain_font->StringWidth(NULL), 0);
}


TEST(FontTest, TruncateElidesAtTheEndOrInTheMiddle)
{
	BFont font(be_plain_font);
	const char* text = "The quick brown fox jumps over the lazy dog";
	float full = font.StringWidth(text);

	const struct {
		uint32 mode;
		float width;
		const char* head;
		const char* tail;
	} cases[] = {
		{B_TRUNCATE_END, full / 2, "The quick", kEllipsis},
		{B_TRUNCATE_MIDDLE, full / 2, "The qu", "lazy dog"},
		{B_TRUNCATE_BEGINNING, full / 2, kEllipsis, "lazy dog"},
	};
	for (const auto& test : cases) {
		BString truncated(text);
		font.TruncateString(&truncated, test.mode, test.width);
		EXPECT_LE(font.StringWidth(truncated.String()), test.width)
			<< truncated.String();
		EXPECT_TRUE(StartsWith(truncated, test.head)) << truncated.String();
		EXPECT_TRUE(EndsWith(truncated, test.tail)) << truncated.String();
		EXPECT_EQ(strstr(truncated.String(), kEllipsis) != NULL, true);
		// Nearly as wide as allowed: nothing is given up needlessly.
		EXPECT_GT(font.StringWidth(truncated.String()),
			test.width - font.StringWidth("MM"))
			<< truncated.String();
	}

	// Text that fits stays as it is, to the exact width.
	BString fits(text);
	font.TruncateString(&fits, B_TRUNCATE_MIDDLE, full);
	EXPECT_STREQ(fits.String(), text);

	// The time column's case: the middle of a long number goes.
	BString number("-123456789.250000");
	BFont fixed(be_fixed_font);
	fixed.TruncateString(&number, B_TRUNCATE_MIDDLE, 100 - 14);
	EXPECT_LE(fixed.StringWidth(number.String()), 86);
	EXPECT_TRUE(StartsWith(number, "-1234"));
	EXPECT_TRUE(EndsWith(number, "50000"));

	// Multi-byte characters are never cut in two.
	BString accents("\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9"
					"\xC3\xA9\xC3\xA9\xC3\xA9");
	font.TruncateString(&accents, B_TRUNCATE_END,
		font.StringWidth("\xC3\xA9\xC3\xA9\xE2\x80\xA6") + 0.5f);
	EXPECT_STREQ(accents.String(), "\xC3\xA9\xC3\xA9\xE2\x80\xA6");

	// No room even for the ellipsis: nothing is left.
	BString tiny(text);
	font.TruncateString(&tiny, B_TRUNCATE_END, 2);
	EXPECT_STREQ(tiny.String(), "");
}
