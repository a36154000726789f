#ifndef RAYDRIFT_TEXT_LAYOUT_H
#define RAYDRIFT_TEXT_LAYOUT_H

#include <Font.h>

#include <cairo.h>
#include <pango/pango.h>

#include <list>
#include <string>
#include <unordered_map>
#include <vector>

class BString;

// Lays out, measures and draws text with Pango. Pango objects are not
// shared between threads, so every thread has its own instance, handed on to
// a later thread once its thread has ended; each keeps the layouts of the
// texts it met last, since laying a string out costs far more than drawing
// it again.
class TextLayout {
public:
	static TextLayout& ForThisThread();

	float Width(const BFont& font, const char* text, int32 length);
	void Metrics(const BFont& font, font_height* height);
	// Draws with the baseline's left end at (x, y), in the context's
	// current source; returns the width drawn.
	float Draw(cairo_t* context, const BFont& font, const char* text,
		int32 length, float x, float y);
	void Truncate(const BFont& font, BString* inOut, uint32 mode, float width);

	// For the benchmarks: with the cache off every call lays out anew.
	void SetCacheEnabled(bool enabled);
	void ClearCache();

private:
	// One font's glyphs of a laid-out line, positioned from the baseline's
	// left end.
	struct GlyphRun {
		cairo_scaled_font_t* font;
		std::vector<cairo_glyph_t> glyphs;
	};

	// Drawing a line again shows its glyphs straight from these runs;
	// without them (glyphs the fonts lack) the layout draws itself.
	struct Entry {
		std::string key;
		PangoLayout* layout;
		float width;
		float baseline;
		std::vector<GlyphRun> runs;
		bool hasRuns;
	};

	struct FontData {
		PangoFontDescription* description;
		font_height height;
		bool hasHeight;
	};

	enum {
		kCacheCapacity = 2048
	};

	TextLayout();
	~TextLayout();

	const std::string& KeyOf(const BFont& font);
	FontData& DataOf(const BFont& font);
	const Entry& Layout(const BFont& font, const char* text, int32 length);
	void Evict();
	static void MakeRuns(Entry& entry);
	static void ReleaseRuns(Entry& entry);

	PangoContext* fContext;
	std::unordered_map<std::string, FontData> fFonts;
	std::list<Entry> fEntries;
	std::unordered_map<std::string, std::list<Entry>::iterator> fIndex;
	Entry fUncached;
	std::vector<cairo_glyph_t> fPlaced;
	std::string fKeyBuffer;
	std::string fFontKey;
	// The font of the last call, whose key and data most calls reuse.
	BFont fLastFont;
	FontData* fLastData;
	bool fCacheEnabled;
};

#endif
