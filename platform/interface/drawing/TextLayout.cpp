/*
 * Turns UTF-8 strings into Pango layouts, keeps them in a per-thread cache, and measures, draws
 * and shortens text from them. Width, Draw and Truncate go through Layout, which gets the font's
 * description from DataOf and looks the text up under a key made of font and string. A new layout
 * is also broken into glyph runs by MakeRuns, so Draw can hand glyphs straight to cairo. The list
 * holds the entries in order of last use and the index points into it, so both must change
 * together. Only the pool of idle instances is locked.
 */
#include "TextLayout.h"

#include <InterfaceDefs.h>
#include <String.h>

#include <pango/pangocairo.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <mutex>
#include <vector>

namespace {

// The one character U+2026 in UTF-8; sizeof also counts the closing NUL, so the text length is
// sizeof - 1, or 3 bytes.
const char kEllipsis[] = "\xE2\x80\xA6";

// The layouts of threads that ended, for the next new thread to take over.
// Each window has a thread of its own, and a font map made for every one of
// them loads the fonts again and leaves some of Pango's state behind each
// time; one taken over from a thread that ended is already warm. Never
// destroyed: threads may still end while the process exits.
std::mutex sPoolLock;
std::vector<TextLayout*>* sPool = new std::vector<TextLayout*>;

// Hands the thread's layout back to the pool when the thread ends.
struct ThreadLayout {
	TextLayout* layout = NULL;

	~ThreadLayout()
	{
		if (layout == NULL)
			return;
		std::lock_guard<std::mutex> lock(sPoolLock);
		sPool->push_back(layout);
	}
};


bool
IsContinuationByte(char c)
{
	// Later bytes of a UTF-8 character look like 10xxxxxx: 0x82 masks to 0x80, while a lead byte
	// such as 0xE2 masks to 0xC0.
	return (static_cast<unsigned char>(c) & 0xC0) == 0x80;
}

}


TextLayout&
TextLayout::ForThisThread()
{
	thread_local ThreadLayout holder;
	if (holder.layout == NULL) {
		{
			// The lock covers only the pool; building a new instance happens after it is released.
			std::lock_guard<std::mutex> lock(sPoolLock);
			if (!sPool->empty()) {
				holder.layout = sPool->back();
				sPool->pop_back();
			}
		}
		if (holder.layout == NULL)
			holder.layout = new TextLayout;
	}
	return *holder.layout;
}


TextLayout::TextLayout() :
	fContext(NULL),
	fLastData(NULL),
	fCacheEnabled(true)
{
	// A font map of its own rather than Pango's default, which is made
	// anew for every thread and goes with it.
	PangoFontMap* fontMap = pango_cairo_font_map_new();
	fContext = pango_font_map_create_context(fontMap);
	// The context keeps its own reference to the font map.
	g_object_unref(fontMap);
	fUncached.layout = NULL;
	fUncached.hasRuns = false;
	// Fixed options, so measuring and drawing agree on every surface.
	cairo_font_options_t* options = cairo_font_options_create();
	cairo_font_options_set_antialias(options, CAIRO_ANTIALIAS_GRAY);
	cairo_font_options_set_hint_style(options, CAIRO_HINT_STYLE_SLIGHT);
	cairo_font_options_set_hint_metrics(options, CAIRO_HINT_METRICS_ON);
	pango_cairo_context_set_font_options(fContext, options);
	cairo_font_options_destroy(options);
	pango_cairo_context_set_resolution(fContext, 72);
}


TextLayout::~TextLayout()
{
	ClearCache();
	if (fUncached.layout != NULL) {
		ReleaseRuns(fUncached);
		g_object_unref(fUncached.layout);
	}
	for (auto& font : fFonts)
		pango_font_description_free(font.second.description);
	g_object_unref(fContext);
}


// Sans, Bold, 12 points and face 0 give "Sans|Bold|12|0|". The closing bar keeps the face number
// apart from a text that starts with digits.
const std::string&
TextLayout::KeyOf(const BFont& font)
{
	char family[B_FONT_FAMILY_LENGTH + 1];
	char style[B_FONT_STYLE_LENGTH + 1];
	font.GetFamilyAndStyle(family, style);
	char size[32];
	snprintf(size, sizeof(size), "|%g|%u|", font.Size(), unsigned(font.Face()));
	fFontKey.assign(family);
	fFontKey.append("|").append(style).append(size);
	return fFontKey;
}


TextLayout::FontData&
TextLayout::DataOf(const BFont& font)
{
	// Returning early leaves fFontKey untouched, which is right only because it still holds this
	// same font's key; Layout builds its cache key from it after calling here.
	if (fLastData != NULL && font == fLastFont)
		return *fLastData;
	const std::string& key = KeyOf(font);
	auto found = fFonts.find(key);
	if (found != fFonts.end()) {
		fLastFont = font;
		// Elements of an unordered_map stay put when it grows and no font is removed from it, so
		// this pointer remains valid.
		fLastData = &found->second;
		return found->second;
	}

	char family[B_FONT_FAMILY_LENGTH + 1];
	char style[B_FONT_STYLE_LENGTH + 1];
	font.GetFamilyAndStyle(family, style);
	PangoFontDescription* description = pango_font_description_new();
	pango_font_description_set_family(description, family);
	// One point is one pixel here.
	pango_font_description_set_absolute_size(description,
		font.Size() * PANGO_SCALE);
	uint16 face = font.Face();
	bool bold = (face & B_BOLD_FACE) != 0 || strcasestr(style, "bold") != NULL;
	bool italic = (face & B_ITALIC_FACE) != 0
		|| strcasestr(style, "italic") != NULL
		|| strcasestr(style, "oblique") != NULL;
	pango_font_description_set_weight(description,
		bold ? PANGO_WEIGHT_BOLD : PANGO_WEIGHT_NORMAL);
	pango_font_description_set_style(description,
		italic ? PANGO_STYLE_OBLIQUE : PANGO_STYLE_NORMAL);

	FontData data = {description, {0, 0, 0}, false};
	fLastFont = font;
	fLastData = &fFonts.emplace(key, data).first->second;
	return *fLastData;
}


void
TextLayout::Metrics(const BFont& font, font_height* height)
{
	FontData& data = DataOf(font);
	if (!data.hasHeight) {
		PangoFontMetrics* metrics = pango_context_get_metrics(fContext,
			data.description, NULL);
		float ascent = float(pango_font_metrics_get_ascent(metrics))
			/ PANGO_SCALE;
		float descent = float(pango_font_metrics_get_descent(metrics))
			/ PANGO_SCALE;
		float lineHeight = float(pango_font_metrics_get_height(metrics))
			/ PANGO_SCALE;
		pango_font_metrics_unref(metrics);
		data.height.ascent = ascent;
		data.height.descent = descent;
		// With a line height of 15, an ascent of 11 and a descent of 3 the leading is 1; a
		// negative remainder becomes 0.
		data.height.leading = std::max(0.0f, lineHeight - ascent - descent);
		data.hasHeight = true;
	}
	*height = data.height;
}


// The reference is good only until the next call, which may evict the entry or replace fUncached.
const TextLayout::Entry&
TextLayout::Layout(const BFont& font, const char* text, int32 length)
{
	FontData& data = DataOf(font);
	if (fCacheEnabled) {
		fKeyBuffer.assign(fFontKey);
		fKeyBuffer.append(text, length);
		auto found = fIndex.find(fKeyBuffer);
		if (found != fIndex.end()) {
			// Splicing moves the node to the front without invalidating the iterator stored in
			// fIndex.
			fEntries.splice(fEntries.begin(), fEntries, found->second);
			return *found->second;
		}
	}

	PangoLayout* layout = pango_layout_new(fContext);
	pango_layout_set_font_description(layout, data.description);
	pango_layout_set_single_paragraph_mode(layout, TRUE);
	pango_layout_set_text(layout, text, length);
	PangoRectangle logical;
	pango_layout_get_extents(layout, NULL, &logical);
	float width = float(logical.width) / PANGO_SCALE;
	float baseline = float(pango_layout_get_baseline(layout)) / PANGO_SCALE;

	if (!fCacheEnabled) {
		if (fUncached.layout != NULL) {
			ReleaseRuns(fUncached);
			g_object_unref(fUncached.layout);
		}
		fUncached.layout = layout;
		fUncached.width = width;
		fUncached.baseline = baseline;
		MakeRuns(fUncached);
		return fUncached;
	}

	// Evicting first keeps the list at kCacheCapacity entries at most.
	if (fEntries.size() >= kCacheCapacity)
		Evict();
	fEntries.push_front(Entry{fKeyBuffer, layout, width, baseline, {}, false});
	MakeRuns(fEntries.front());
	fIndex.emplace(fKeyBuffer, fEntries.begin());
	return fEntries.front();
}


// Collects positioned glyphs for a single line. Whatever it can't express leaves hasRuns false
// with no runs held, and Draw then falls back to the layout.
void
TextLayout::MakeRuns(Entry& entry)
{
	entry.hasRuns = false;
	if (pango_layout_get_line_count(entry.layout) != 1)
		return;
	PangoLayoutLine* line = pango_layout_get_line_readonly(entry.layout, 0);
	double x = 0;
	for (GSList* item = line->runs; item != NULL; item = item->next) {
		PangoGlyphItem* run = static_cast<PangoGlyphItem*>(item->data);
		PangoFont* font = run->item->analysis.font;
		cairo_scaled_font_t* scaled = font != NULL && PANGO_IS_CAIRO_FONT(font)
			? pango_cairo_font_get_scaled_font(PANGO_CAIRO_FONT(font))
			: NULL;
		if (scaled == NULL) {
			ReleaseRuns(entry);
			return;
		}
		// Each run holds a reference to its font, dropped again in ReleaseRuns.
		GlyphRun glyphs = {cairo_scaled_font_reference(scaled), {}};
		PangoGlyphString* string = run->glyphs;
		for (int i = 0; i < string->num_glyphs; i++) {
			const PangoGlyphInfo& info = string->glyphs[i];
			if ((info.glyph & PANGO_GLYPH_UNKNOWN_FLAG) != 0) {
				// Pango draws boxes for these; leave it to the layout.
				cairo_scaled_font_destroy(glyphs.font);
				// The current run is not in entry.runs yet, so its reference had to be dropped
				// separately.
				ReleaseRuns(entry);
				return;
			}
			if (info.glyph != PANGO_GLYPH_EMPTY) {
				glyphs.glyphs.push_back(cairo_glyph_t{info.glyph,
					x + double(info.geometry.x_offset) / PANGO_SCALE,
					double(info.geometry.y_offset) / PANGO_SCALE});
			}
			// Empty glyphs draw nothing but still advance the pen.
			x += double(info.geometry.width) / PANGO_SCALE;
		}
		entry.runs.push_back(std::move(glyphs));
	}
	entry.hasRuns = true;
}


void
TextLayout::ReleaseRuns(Entry& entry)
{
	for (GlyphRun& run : entry.runs)
		cairo_scaled_font_destroy(run.font);
	entry.runs.clear();
	entry.hasRuns = false;
}


void
TextLayout::Evict()
{
	Entry& last = fEntries.back();
	// The index goes first because the key lives in the entry being destroyed.
	fIndex.erase(last.key);
	ReleaseRuns(last);
	g_object_unref(last.layout);
	fEntries.pop_back();
}


float
TextLayout::Width(const BFont& font, const char* text, int32 length)
{
	if (text == NULL || length <= 0)
		return 0;
	return Layout(font, text, length).width;
}


float
TextLayout::Draw(cairo_t* context, const BFont& font, const char* text,
	int32 length, float x, float y)
{
	if (text == NULL || length <= 0)
		return 0;
	const Entry& entry = Layout(font, text, length);
	if (!entry.hasRuns) {
		// Pango draws from the layout's top left corner, so the baseline is taken off y.
		cairo_move_to(context, x, y - entry.baseline);
		pango_cairo_show_layout(context, entry.layout);
		return entry.width;
	}
	for (const GlyphRun& run : entry.runs) {
		fPlaced.resize(run.glyphs.size());
		for (size_t i = 0; i < run.glyphs.size(); i++) {
			fPlaced[i].index = run.glyphs[i].index;
			fPlaced[i].x = run.glyphs[i].x + x;
			fPlaced[i].y = run.glyphs[i].y + y;
		}
		cairo_set_scaled_font(context, run.font);
		cairo_show_glyphs(context, fPlaced.data(), int(fPlaced.size()));
	}
	return entry.width;
}


void
TextLayout::Truncate(const BFont& font, BString* inOut, uint32 mode,
	float width)
{
	if (inOut == NULL)
		return;
	const char* text = inOut->String();
	int32 length = inOut->Length();
	if (length == 0 || Width(font, text, length) <= width)
		return;

	float ellipsis = Width(font, kEllipsis, sizeof(kEllipsis) - 1);
	// Not even the ellipsis fits, so the result is an empty string.
	if (ellipsis > width) {
		inOut->SetTo("");
		return;
	}

	// Where each character starts and ends, from one layout of the text.
	std::vector<int32> starts;
	for (int32 i = 0; i < length; i++) {
		if (!IsContinuationByte(text[i]))
			starts.push_back(i);
	}
	std::vector<float> lefts(starts.size());
	std::vector<float> rights(starts.size());
	// The Width calls further down may evict or replace this entry, so it is read only up to the
	// copy of its width.
	const Entry& entry = Layout(font, text, length);
	for (size_t i = 0; i < starts.size(); i++) {
		PangoRectangle position;
		pango_layout_index_to_pos(entry.layout, starts[i], &position);
		float a = float(position.x) / PANGO_SCALE;
		float b = float(position.x + position.width) / PANGO_SCALE;
		// For right-to-left text Pango reports the right edge and a negative width, so the two
		// sides are sorted.
		lefts[i] = std::min(a, b);
		rights[i] = std::max(a, b);
	}
	const float total = entry.width;
	const int32 count = int32(starts.size());
	// Gives the byte offset at which the first so many characters end.
	auto byteEnd = [&](int32 characters) {
		return characters >= count ? length : starts[characters];
	};

	float room = width - ellipsis;
	int32 head = 0;
	int32 tail = 0;
	// With a width of 100 and an ellipsis of 10 the room is 90: right edges at 30, 60 and 95 keep
	// two characters.
	if (mode == B_TRUNCATE_END) {
		while (head < count && rights[head] <= room)
			head++;
	} else if (mode == B_TRUNCATE_BEGINNING) {
		while (tail < count && total - lefts[count - 1 - tail] <= room)
			tail++;
	} else {
		// The middle: half the room to the head, the rest to the tail.
		while (head < count && rights[head] <= room / 2)
			head++;
		// The tail may use what the head left over, not just its own half: with a room of 90 and a
		// head of 30 it gets 60.
		float headWidth = head > 0 ? rights[head - 1] : 0;
		while (tail < count - head
			&& total - lefts[count - 1 - tail] <= room - headWidth)
			tail++;
	}

	// Kerning across the ellipsis can make the result a little wider than
	// the sum; give up characters until it fits.
	BString result;
	while (true) {
		result.SetTo(text, byteEnd(head));
		result.Append(kEllipsis);
		if (tail > 0) {
			int32 from = starts[count - tail];
			result.Append(text + from, length - from);
		}
		if (Width(font, result.String(), result.Length()) <= width
			|| (head == 0 && tail == 0))
			break;
		// The longer side gives up a character, the head on a tie. Since both being zero ends the
		// loop, neither count goes negative.
		if (tail > head)
			tail--;
		else
			head--;
	}
	*inOut = result;
}


void
TextLayout::SetCacheEnabled(bool enabled)
{
	fCacheEnabled = enabled;
	if (!enabled)
		ClearCache();
}


void
TextLayout::ClearCache()
{
	// fUncached is not part of the cache and stays until it is replaced or the instance is
	// destroyed.
	for (Entry& entry : fEntries) {
		ReleaseRuns(entry);
		g_object_unref(entry.layout);
	}
	fEntries.clear();
	fIndex.clear();
}
