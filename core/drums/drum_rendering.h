#pragma once

#include <array>
#include <cstdint>

#include "core/drums/drum_strip.h"

namespace karamerio {

enum class Face : int { Normal = 0, Jackpot = 1 };

// The effect code a frame carries: which face it puts up, if any.
enum Effect : std::int16_t { NoEffect = 0, ShowJackpotFace = 1, ShowNormalFace = 2 };

// What the machine face shows right now: the colour of each of the 21
// strokes (0x00BBGGRR) and which face picture is the background. The window
// paints from this and nothing else.
struct DrumDisplay {
    std::array<std::array<std::uint32_t, kSegmentCount>, kDrumCount> lineColour{};
    Face face = Face::Normal;
};

// A red zero on each drum, as the window is created: every stroke red but
// the middle bars, which have the default line colour, black.
DrumDisplay redZeroDisplay();

// Told of every visible change, so that the window repaints just that.
class DrumSurface {
public:
    virtual ~DrumSurface() = default;
    virtual void segmentChanged(Drum drum, int segment) = 0;
    virtual void faceChanged() = 0;
};

// Puts one frame on the face: first the effect code (1 jackpot face,
// 2 normal face, anything else leaves it), then, segment by segment, the
// left, right and middle drums. A stroke or a face that already shows what
// the frame asks for is not touched.
void drawDrums(DrumDisplay& display, const DrumTables& tables, std::int16_t leftDigit,
               std::int16_t middlePosition, std::int16_t rightDigit, std::int16_t effectCode,
               DrumSurface& surface);

} // namespace karamerio
