#ifndef _FONT_H
#define _FONT_H

#include <SupportDefs.h>

class BString;

#define B_FONT_FAMILY_LENGTH 63
#define B_FONT_STYLE_LENGTH 63

struct font_height {
	float ascent;
	float descent;
	float leading;
};

// Which attributes BView::SetFont takes from the font it is given.
enum {
	B_FONT_FAMILY_AND_STYLE = 0x00000001,
	B_FONT_SIZE = 0x00000002,
	B_FONT_SHEAR = 0x00000004,
	B_FONT_ROTATION = 0x00000008,
	B_FONT_SPACING = 0x00000010,
	B_FONT_ENCODING = 0x00000020,
	B_FONT_FACE = 0x00000040,
	B_FONT_FLAGS = 0x00000080,
	B_FONT_ALL = 0x000000FF,
};

// Font faces.
enum {
	B_REGULAR_FACE = 0x0040,
	B_BOLD_FACE = 0x0020,
	B_ITALIC_FACE = 0x0001,
};

// A family, a style and a size in points; Pango lays out and measures its
// text (UTF-8). A point is one pixel on this platform's screen.
class BFont {
public:
	BFont();
	BFont(const BFont& font);
	BFont(const BFont* font);
	~BFont();

	BFont& operator=(const BFont& font);
	bool operator==(const BFont& font) const;
	bool operator!=(const BFont& font) const;

	status_t SetFamilyAndStyle(const char* family, const char* style);
	void GetFamilyAndStyle(char* family, char* style) const;
	void SetSize(float size);
	float Size() const;
	void SetFace(uint16 face);
	uint16 Face() const;

	float StringWidth(const char* string) const;
	float StringWidth(const char* string, int32 length) const;
	void GetHeight(font_height* height) const;
	// Elides text to at most width pixels with "…" by the B_TRUNCATE_*
	// mode; text that fits is left as it is.
	void TruncateString(BString* inOut, uint32 mode, float width) const;

private:
	char fFamily[B_FONT_FAMILY_LENGTH + 1];
	char fStyle[B_FONT_STYLE_LENGTH + 1];
	float fSize;
	uint16 fFace;
};

// DejaVu Sans at 10 points; DejaVu Sans Bold; DejaVu Sans Mono at a size
// where a 17-character MAC address fits a 135-pixel column with its 8-pixel
// insets.
extern const BFont* be_plain_font;
extern const BFont* be_bold_font;
extern const BFont* be_fixed_font;

#endif
