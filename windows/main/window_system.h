#pragma once

namespace karamerio {

// What the window system lets a program do with its own window and know of
// it. Under X11 (and offscreen) a program places its window and is told
// when it is minimised. Wayland leaves a window's position to the
// compositor alone, and a program that asks to be minimised, or is
// minimised from the compositor's own controls, is never told that it is
// or that it was restored.
bool programPlacesWindows();
bool programLearnsMinimised();
// Wayland: a maximised window must take the size the compositor configures,
// whatever its size hints say (Weston ends a program that does not).
bool compositorSizesMaximisedWindows();

} // namespace karamerio
