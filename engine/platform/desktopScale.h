// How large the window opens on a desktop that draws everything larger: a screen the desktop
// calls scaled (Xft.dpi of 144 or more in the X resources, or GDK_SCALE) gets the window at that
// multiple of the size asked for, in quarter steps (1.5 at 144 dpi, 2 at 192), as large as fits
// the screen. The picture is scaled to fit the window either way. Pure, so the rule is tested
// without a display, and shared: Windows' display scale (its dots per inch, 144 at 150 %) goes
// by the same rule.
#pragma once

namespace engine::platform::desktop {

// The Xft.dpi that a resource database's text (the root window's RESOURCE_MANAGER, as
// `xrdb -query` prints it) gives; 0 when it gives none, or none that is a positive number.
double dpiInResources(const char* resources);

// The multiple the desktop asks for: GDK_SCALE when it is a whole number from 1 up (it
// overrides the resources, as it does for GTK), else, from 144 dpi up, the dpi over 96 rounded
// down to a quarter, else 1. Null or junk text and a dpi that is not a number count as not said.
double desktopScale(double dpi, const char* gdkScale);

// The multiple a window of width x height opens at on a screen of screenWidth x screenHeight:
// the desktop's scale where that fits the screen, else the largest quarter step below it that
// does, and never less than 1 (a screen smaller than the window itself, or of no known size).
double windowMultiple(double scale, int width, int height, int screenWidth, int screenHeight);
// A side of the window at a multiple, in whole pixels.
int scaledSide(int side, double multiple);

}  // namespace engine::platform::desktop
