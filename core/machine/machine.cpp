#include "core/machine/machine.h"

#include "core/machine/game_composition.h"

namespace karamerio {

void loadMachine(Machine& machine) {
    fillGlyphTable(machine.tables);
    machine.tables.colourTable = kSegmentColours;
    setDefaultSettings(machine.settings);
    initialiseMachineState(machine.state);
}

void resetRun(Machine& machine, DrumSurface& surface) {
    MachineState& state = machine.state;
    state = MachineState{};
    initialiseMachineState(state);
    // The script is played out: the next tick composes, from frame 0.
    state.scriptFinished = true;
    if (machine.drums.face != Face::Normal) {
        machine.drums.face = Face::Normal;
        surface.faceChanged();
    }
}

void checkWindowSize(Machine& machine, WindowShell& shell) {
    if (shell.isMinimised()) {
        shell.showShortCaption();
    } else {
        shell.restoreFixedSize();
    }
    machine.resizePending = false;
}

void runTick(Machine& machine, UniformSource& random, MachineWindow window) {
    if (machine.resizePending) {
        checkWindowSize(machine, window.shell);
    }
    MachineState& state = machine.state;
    if (state.scriptFinished) {
        composeGame(state, machine.settings, random, window.board);
    }
    const FrameRow& row = state.frameScript[state.playIndex];
    if (!window.shell.isMinimised()) {
        drawDrums(machine.drums, machine.tables, row[LeftDigit], row[MiddlePosition],
                  row[RightDigit], row[EffectCode], window.surface);
    }
    // The event loop runs between ticks, so queued repaints and menu input
    // are handled before the next frame without a call of our own here.
    ++state.playIndex;
    if (state.playIndex >= state.frameCount) {
        state.scriptFinished = true;
    }
}

} // namespace karamerio
