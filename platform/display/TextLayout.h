#ifndef RAYDRIFT_TEXT_LAYOUT_H
#define RAYDRIFT_TEXT_LAYOUT_H

#include <Font.h>

#include <cairo.h>
#include <pango/pango.h>

#include <list>
#include <string>
#include <unordered_map>

class BString;

// Lays out, measures and draws text with Pango. Pango objects are not
// shared between threads, so every thread has its own instance; each keeps
// the layouts of the texts it met last, since laying a string out costs far
// more than drawing it again.
class TextLayout {
public:
	static TextLayout& ForThisThread();

	float Width(const BFont& font, const char* text, int32 length);
	void Metrics(const BFont& font, font_height* height);
	// Draws with the baseline's left end at (x, y), in the context's
	// current source.
	void Draw(cairo_t* context, const BFont& font, const char* text,
		int32 length, float x, float y);
	void Truncate(const BFont& font, BString* inOut, uint32 mode,
		float width);

	// For the benchmarks: with the cache off every call lays out anew.
	void SetCacheEnabled(bool enabled);
	void ClearCache();

private:
	struct Entry {
		std::string key;
		PangoLayout* layout;
		float width;
		float baseline;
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

	PangoContext* fContext;
	std::unordered_map<std::string, FontData> fFonts;
	std::list<Entry> fEntries;
	std::unordered_map<std::string, std::list<Entry>::iterator> fIndex;
	Entry fUncached;
	std::string fKeyBuffer;
	std::string fFontKey;
	bool fCacheEnabled;
};

#endif
