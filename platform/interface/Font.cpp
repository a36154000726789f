/*
 * Describes a font by value: names in fixed buffers, a size and face bits, with no link to a
 * loaded font. Style name and face bits describe the same thing, so the setter of either one also
 * derives the other. Measuring and truncating go to the TextLayout of the calling thread, which is
 * handed the whole font on each call.
 */
#include <Font.h>

#include <String.h>

#include <TextLayout.h>

#include <cstring>

namespace {

// The buffer needs capacity + 1 bytes, since the terminator goes at to[capacity]; a longer name is
// cut there.
void
CopyName(char* to, const char* from, size_t capacity)
{
	strncpy(to, from, capacity);
	to[capacity] = '\0';
}


// SetFace runs last, so the style name it derives from the face replaces the one passed in.
BFont
MakeFont(const char* family, const char* style, float size, uint16 face)
{
	BFont font;
	font.SetFamilyAndStyle(family, style);
	font.SetSize(size);
	font.SetFace(face);
	return font;
}

// DejaVu Sans Mono advances 7 pixels a character at 11: the 17 characters of
// a MAC address take 119, a 135-pixel column less its two 8-pixel insets.
const BFont sPlainFont = MakeFont("DejaVu Sans", "Book", 10, B_REGULAR_FACE);
const BFont sBoldFont = MakeFont("DejaVu Sans", "Bold", 10, B_BOLD_FACE);
const BFont sFixedFont = MakeFont("DejaVu Sans Mono", "Book", 11,
	B_REGULAR_FACE);

}

const BFont* be_plain_font = &sPlainFont;
const BFont* be_bold_font = &sBoldFont;
const BFont* be_fixed_font = &sFixedFont;


BFont::BFont() :
	fSize(10),
	fFace(B_REGULAR_FACE)
{
	CopyName(fFamily, "DejaVu Sans", B_FONT_FAMILY_LENGTH);
	CopyName(fStyle, "Book", B_FONT_STYLE_LENGTH);
}


BFont::BFont(const BFont& font)
{
	*this = font;
}


// Starts from the default font, so a NULL pointer gives DejaVu Sans Book at 10.
BFont::BFont(const BFont* font) :
	BFont()
{
	if (font != NULL)
		*this = *font;
}


BFont::~BFont()
{
}


BFont&
BFont::operator=(const BFont& font)
{
	if (this != &font) {
		memcpy(fFamily, font.fFamily, sizeof(fFamily));
		memcpy(fStyle, font.fStyle, sizeof(fStyle));
		fSize = font.fSize;
		fFace = font.fFace;
	}
	return *this;
}


bool
BFont::operator==(const BFont& font) const
{
	return strcmp(fFamily, font.fFamily) == 0
		&& strcmp(fStyle, font.fStyle) == 0 && fSize == font.fSize
		&& fFace == font.fFace;
}


bool
BFont::operator!=(const BFont& font) const
{
	return !(*this == font);
}


// A family Pango does not know falls back to a similar one when drawn, as
// fontconfig chooses.
status_t
BFont::SetFamilyAndStyle(const char* family, const char* style)
{
	if (family == NULL && style == NULL)
		return B_BAD_VALUE;
	// Both lengths are checked before either name is copied, so a refused call leaves the font
	// unchanged. A name of 63 bytes fits, one of 64 does not.
	if (family != NULL && strlen(family) > B_FONT_FAMILY_LENGTH)
		return B_BAD_VALUE;
	if (style != NULL && strlen(style) > B_FONT_STYLE_LENGTH)
		return B_BAD_VALUE;
	if (family != NULL)
		CopyName(fFamily, family, B_FONT_FAMILY_LENGTH);
	if (style != NULL) {
		CopyName(fStyle, style, B_FONT_STYLE_LENGTH);
		// "Bold Oblique" gives 0x20 | 0x01 = 0x21, while "Oblique" alone keeps the regular bit and
		// gives 0x41.
		fFace = strcasestr(style, "bold") != NULL ? B_BOLD_FACE
												  : B_REGULAR_FACE;
		if (strcasestr(style, "italic") != NULL
			|| strcasestr(style, "oblique") != NULL)
			fFace |= B_ITALIC_FACE;
	}
	return B_OK;
}


void
BFont::GetFamilyAndStyle(char* family, char* style) const
{
	// The caller's buffers must hold the longest name and its terminator, 64 bytes each.
	if (family != NULL)
		strcpy(family, fFamily);
	if (style != NULL)
		strcpy(style, fStyle);
}


void
BFont::SetSize(float size)
{
	// Zero and negative sizes are ignored and the old size stays.
	if (size > 0)
		fSize = size;
}


float
BFont::Size() const
{
	return fSize;
}


// Replaces the style name whatever it was: a "Condensed" style becomes "Book" when the regular
// face is set.
void
BFont::SetFace(uint16 face)
{
	fFace = face;
	if ((face & B_BOLD_FACE) != 0 && (face & B_ITALIC_FACE) != 0)
		CopyName(fStyle, "Bold Oblique", B_FONT_STYLE_LENGTH);
	else if ((face & B_BOLD_FACE) != 0)
		CopyName(fStyle, "Bold", B_FONT_STYLE_LENGTH);
	else if ((face & B_ITALIC_FACE) != 0)
		CopyName(fStyle, "Oblique", B_FONT_STYLE_LENGTH);
	else
		CopyName(fStyle, "Book", B_FONT_STYLE_LENGTH);
}


uint16
BFont::Face() const
{
	return fFace;
}


float
BFont::StringWidth(const char* string) const
{
	if (string == NULL)
		return 0;
	return TextLayout::ForThisThread().Width(*this, string,
		int32(strlen(string)));
}


float
BFont::StringWidth(const char* string, int32 length) const
{
	if (string == NULL || length <= 0)
		return 0;
	// The length counts bytes and may exceed the string; measuring stops at its terminator.
	int32 actual = int32(strnlen(string, length));
	return TextLayout::ForThisThread().Width(*this, string, actual);
}


void
BFont::GetHeight(font_height* height) const
{
	if (height != NULL)
		TextLayout::ForThisThread().Metrics(*this, height);
}


void
BFont::TruncateString(BString* inOut, uint32 mode, float width) const
{
	TextLayout::ForThisThread().Truncate(*this, inOut, mode, width);
}
