#ifndef RAYDRIFT_DISPLAY_SCALE_H
#define RAYDRIFT_DISPLAY_SCALE_H

#include <Point.h>
#include <Rect.h>

#include <string>
#include <vector>

// How many device pixels a logical one is. Everything the program and the
// kits state (frames, mouse positions, the screen) is logical; the X
// windows and the windows' pixels are at device resolution.
class DisplayScale {
public:
	static constexpr float kMinimum = 1;
	static constexpr float kMaximum = 4;

	// What may say the scale, first come first: the program's own setting
	// (RAYDRIFT_SCALE, a number), the desktop's (GDK_SCALE, a whole
	// number) and the X resources (their Xft.dpi as the ratio to 96 dpi).
	// NULL where there is none.
	struct Sources {
		const char* setting;
		const char* desktop;
		const char* resources;
	};

	// The first source that names a usable scale, kept within kMinimum and
	// kMaximum; 1 when none does. A source that cannot be read is passed
	// over with one line in warnings.
	static float Choose(const Sources& sources,
		std::vector<std::string>* warnings);
	// Choose from the environment and the resources given, warnings to
	// standard error.
	static float FromEnvironment(const char* resources);

	static float Clamp(float scale);

	// A logical length on the device, whole pixels that cover it.
	static int32 DeviceLength(float logical, float scale);
	// The device pixels a logical rectangle covers, wholly or in part
	// (edges inclusive): what must be copied when it was drawn.
	static BRect ToDevice(BRect logical, float scale);
	// Where a logical rectangle is on the device, in whole pixels, each
	// edge rounded down: a window's frame as it is placed on the screen.
	static BRect Place(BRect logical, float scale);
	// A window's place and size on the screen, both ways; a device frame
	// keeps its place exactly and its size in whole logical pixels.
	static void DeviceFrame(BRect logical, float scale, int* x, int* y,
		int* width, int* height);
	static BRect LogicalFrame(int x, int y, int width, int height, float scale);
	static BPoint ToLogical(BPoint device, float scale);
};

#endif
