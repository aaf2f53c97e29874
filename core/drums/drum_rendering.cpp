/*
 * Compares each frame with what the DrumDisplay already holds, stores just the differences and
 * reports them to the surface, so the display is both the picture and the memory of the last frame
 * drawn.
 */
#include "core/drums/drum_rendering.h"

namespace karamerio {

DrumDisplay redZeroDisplay() {
    DrumDisplay display;
    for (auto& drum : display.lineColour) {
        drum.fill(kSegmentColours[Red]);
        drum[MiddleBar] = kSegmentColours[Off];
    }
    return display;
}

namespace {

void setFace(DrumDisplay& display, Face face, DrumSurface& surface) {
    if (display.face != face) {
        // Stored before the call, so a surface that repaints at once reads the new face.
        display.face = face;
        surface.faceChanged();
    }
}

void setSegment(DrumDisplay& display, const DrumTables& tables, Drum drum, int segment,
                int position, DrumSurface& surface) {
    // Position 8, a red 3, has code 1 for its top bar, giving 0x0000FF, and code 0 for its
    // upper-left stroke, giving black.
    const std::uint32_t wanted = tables.colourTable[tables.glyphTable[segment][position]];
    std::uint32_t& shown = display.lineColour[static_cast<int>(drum)][segment];
    if (shown != wanted) {
        shown = wanted;
        surface.segmentChanged(drum, segment);
    }
}

} // namespace

void drawDrums(DrumDisplay& display, const DrumTables& tables, std::int16_t leftDigit,
               std::int16_t middlePosition, std::int16_t rightDigit, std::int16_t effectCode,
               DrumSurface& surface) {
    if (effectCode == ShowNormalFace) {
        setFace(display, Face::Normal, surface);
    } else if (effectCode == ShowJackpotFace) {
        setFace(display, Face::Jackpot, surface);
    }
    const int left = digitToPosition(leftDigit);
    const int right = digitToPosition(rightDigit);
    for (int segment = 0; segment < kSegmentCount; ++segment) {
        setSegment(display, tables, Drum::Left, segment, left, surface);
        setSegment(display, tables, Drum::Right, segment, right, surface);
        // Already a strip position, so unlike the side digits it can show yellow glyphs, H or F.
        setSegment(display, tables, Drum::Middle, segment, middlePosition, surface);
    }
}

} // namespace karamerio
