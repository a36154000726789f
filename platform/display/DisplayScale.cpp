/*
 * Works out how many device pixels a logical pixel takes, and converts lengths, rectangles and
 * points between the two. The scale comes from the first of three texts that holds a usable
 * number, clamped; a text that is refused leaves a warning. The conversions keep no state and use
 * the scale they are given unchecked, and some divide by it, so it must not be 0. Rectangles have
 * inclusive edges, hence the +1 before scaling and the -1 after.
 */
#include "DisplayScale.h"

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

// The whole text is one finite number.
bool
ParseNumber(const char* text, double* value)
{
	if (text == NULL)
		return false;
	// For blanks alone strtod converts nothing and leaves end at the start; the trailing loop
	// would then reach the end and 0 would be accepted.
	while (*text == ' ' || *text == '\t')
		text++;
	if (*text == '\0')
		return false;
	char* end;
	// strtod sets errno on a range error but never clears it, so an older error would refuse a
	// good number.
	errno = 0;
	double number = strtod(text, &end);
	while (*end == ' ' || *end == '\t')
		end++;
	if (errno != 0 || *end != '\0' || !std::isfinite(number))
		return false;
	*value = number;
	return true;
}


// The value of Xft.dpi in X resources text ("name:\tvalue" a line); the
// last one counts, as in the resource database.
bool
FindDpi(const char* resources, std::string* value)
{
	bool found = false;
	const char* line = resources;
	while (line != NULL && *line != '\0') {
		const char* end = strchr(line, '\n');
		size_t length = end != NULL ? size_t(end - line) : strlen(line);
		std::string text(line, length);
		size_t colon = text.find(':');
		if (colon != std::string::npos) {
			std::string name = text.substr(0, colon);
			while (!name.empty() && (name.back() == ' ' || name.back() == '\t'))
				name.pop_back();
			// There is no early return, so a later line overwrites the value. Its leading tab
			// stays, for ParseNumber to skip.
			if (name == "Xft.dpi") {
				*value = text.substr(colon + 1);
				found = true;
			}
		}
		line = end != NULL ? end + 1 : NULL;
	}
	return found;
}


void
Warn(std::vector<std::string>* warnings, const std::string& what,
	const char* why)
{
	if (warnings != NULL)
		warnings->push_back("ignoring " + what + ": " + why);
}

}


float
DisplayScale::Clamp(float scale)
{
	if (!std::isfinite(scale))
		return 1;
	return std::fmin(kMaximum, std::fmax(kMinimum, scale));
}


float
DisplayScale::Choose(const Sources& sources, std::vector<std::string>* warnings)
{
	double value;
	if (sources.setting != NULL && sources.setting[0] != '\0') {
		std::string what = std::string("RAYDRIFT_SCALE=") + sources.setting;
		if (!ParseNumber(sources.setting, &value))
			Warn(warnings, what, "not a number");
		else if (value <= 0)
			Warn(warnings, what, "not above 0");
		else
			return Clamp(float(value));
	}
	if (sources.desktop != NULL && sources.desktop[0] != '\0') {
		std::string what = std::string("GDK_SCALE=") + sources.desktop;
		// value is set only when ParseNumber succeeds, so it must be tested second. "1.5" is
		// refused here and the resources come next.
		if (!ParseNumber(sources.desktop, &value) || value != std::floor(value))
			Warn(warnings, what, "not a whole number");
		else if (value < 1)
			Warn(warnings, what, "below 1");
		else
			return Clamp(float(value));
	}
	std::string dpi;
	if (sources.resources != NULL && FindDpi(sources.resources, &dpi)) {
		std::string what = "Xft.dpi:" + dpi;
		// The ratio is rounded to quarters: 110 dpi is 1.146, times 4 is 4.58, rounded 5, giving
		// 1.25.
		if (!ParseNumber(dpi.c_str(), &value))
			Warn(warnings, what, "not a number");
		else if (value <= 0)
			Warn(warnings, what, "not above 0");
		else
			return Clamp(float(std::round(value / 96 * 4) / 4));
	}
	return 1;
}


float
DisplayScale::FromEnvironment(const char* resources)
{
	std::vector<std::string> warnings;
	float scale = Choose(Sources{getenv("RAYDRIFT_SCALE"), getenv("GDK_SCALE"),
							 resources},
		&warnings);
	for (const std::string& warning : warnings)
		fprintf(stderr, "%s: %s\n", program_invocation_short_name,
			warning.c_str());
	return scale;
}


int32
DisplayScale::DeviceLength(float logical, float scale)
{
	// A hair under a whole pixel is that pixel, not the next one.
	return int32(std::ceil(logical * scale - 0.001f));
}


BRect
DisplayScale::Place(BRect logical, float scale)
{
	// Neighbours share a rounded edge, so they neither overlap nor leave a gap: at 1.5, columns 0
	// to 2 become 0 to 3, and 3 to 5 become 4 to 8.
	return BRect(std::floor(logical.left * scale),
		std::floor(logical.top * scale),
		std::floor((logical.right + 1) * scale) - 1,
		std::floor((logical.bottom + 1) * scale) - 1);
}


BRect
DisplayScale::ToDevice(BRect logical, float scale)
{
	// Far edges round up here: columns 0 to 2 at 1.5 become 0 to 4, with the half covered pixel
	// Place leaves out.
	return BRect(std::floor(logical.left * scale),
		std::floor(logical.top * scale),
		std::ceil((logical.right + 1) * scale - 0.001f) - 1,
		std::ceil((logical.bottom + 1) * scale - 0.001f) - 1);
}


void
DisplayScale::DeviceFrame(BRect logical, float scale, int* x, int* y,
	int* width, int* height)
{
	// Where the report says the window is, and the size of its surface.
	*x = int(std::floor(logical.left * scale));
	*y = int(std::floor(logical.top * scale));
	*width = std::max(1, DeviceLength(logical.IntegerWidth() + 1, scale));
	*height = std::max(1, DeviceLength(logical.IntegerHeight() + 1, scale));
}


BRect
DisplayScale::LogicalFrame(int x, int y, int width, int height, float scale)
{
	// The place exactly, so that Place gives the device pixel back (a
	// window manager's border may put a window on an odd one); the size
	// in whole logical pixels, for the views' layout.
	float left = x / scale;
	float top = y / scale;
	// The size may not survive the way back: 100 device pixels at 1.5 become 67 logical ones,
	// which DeviceFrame makes 101.
	float logicalWidth = std::max(1.0f, std::round(width / scale));
	float logicalHeight = std::max(1.0f, std::round(height / scale));
	return BRect(left, top, left + logicalWidth - 1, top + logicalHeight - 1);
}


BPoint
DisplayScale::ToLogical(BPoint device, float scale)
{
	return BPoint(device.x / scale, device.y / scale);
}
