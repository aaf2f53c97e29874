#pragma once

#include <cstdint>

#include "core/drums/drum_rendering.h"
#include "core/drums/drum_strip.h"
#include "core/machine/counter_board.h"
#include "core/machine/machine_state.h"
#include "core/random/uniform_source.h"
#include "core/settings/machine_settings.h"

namespace karamerio {

// The window around the machine (its state, its caption and its size), as
// far as the machine's rules need it.
class WindowShell {
public:
    virtual ~WindowShell() = default;
    virtual bool isMinimised() const = 0;
    // The caption a minimised window takes; it is never set back.
    virtual void showShortCaption() = 0;
    // Gives the window its fixed size again: height first, then width; its
    // position stays.
    virtual void restoreFixedSize() = 0;
};

// Everything a tick talks to: the counters, the drums and the window around
// them. One object may play all three parts.
struct MachineWindow {
    CounterBoard& board;
    DrumSurface& surface;
    WindowShell& shell;
};

// The one machine of a run, with its tables and settings. It belongs to the
// main window and lives as long as it.
struct Machine {
    DrumTables tables;
    MachineSettings settings;
    MachineState state;
    DrumDisplay drums = redZeroDisplay();
    bool resizePending = false; // raised by every size or state change
};

// The machine's part of loading the main window, in this order: the glyph
// table, the colour table, the default settings, the step table and the
// counters.
void loadMachine(Machine& machine);

// Resets the run with the settings kept: the counters, the jackpot history's
// memo and the game being played are dropped (it is never published), the
// face goes back to normal, and the next tick composes a new game (which
// publishes the zeroed counters). The window clears what it shows of the
// history itself.
void resetRun(Machine& machine, DrumSurface& surface);

// The deferred size check: a minimised window gets the short caption (it is
// never set back), any other its fixed size.
void checkWindowSize(Machine& machine, WindowShell& shell);

// One timer tick: the size check if one is pending, a new game if the script
// has been played out, the frame at playIndex drawn unless the window is
// minimised, then the cursor advanced.
void runTick(Machine& machine, UniformSource& random, MachineWindow window);

} // namespace karamerio
