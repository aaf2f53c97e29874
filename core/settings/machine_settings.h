#pragma once

#include <cstdint>

namespace karamerio {

// The four values that tune the machine. One record for the whole run, held
// in memory only: every start begins from the defaults.
struct MachineSettings {
    std::int16_t jackpotDenominator = 0; // N of the jackpot probability 1/N
    float reachProbability = 0.0f;       // held as the float nearest to 1/M
    float spinEfficiency = 0.0f;         // balls one game costs
    std::int16_t speedInterval = 0;      // milliseconds between ticks
};

// Balls per game until the settings dialog is first confirmed. A real of the
// kind a machine's data sheet gives (18.5 balls a spin): the dialog shows it
// unrounded when it opens, and confirming replaces it by 18, its rounded value
// (halves to even). Over a jackpot cycle of 240 games it costs a little more
// than the 4000 balls a jackpot pays, as a real machine does.
inline constexpr float kDefaultSpinEfficiency = 18.5f;

// The ranges of the dialog's sliders: every value read back for a slider lies
// in its range.
struct SliderRange {
    int minimum;
    int maximum;
    int arrowStep;
    int trackStep;
};
inline constexpr SliderRange kJackpotSlider{20, 500, 10, 50};
inline constexpr SliderRange kReachSlider{2, 50, 1, 5};
inline constexpr SliderRange kEfficiencySlider{1, 100, 1, 10};
inline constexpr SliderRange kSpeedSlider{1, 200, 1, 50};

void setDefaultSettings(MachineSettings& settings);

// Slider value M -> 1/M, computed in double and rounded to the nearest float.
float reachProbabilityFromSlider(int denominator);
// Held probability -> slider value: 1/p in double, rounded, halves to even.
int reachSliderValue(float probability);
// Held efficiency -> slider value: rounded, halves to even.
int efficiencySliderValue(float efficiency);

// The values the dialog's four sliders stand at, and storing them back.
struct SliderValues {
    int jackpotDenominator;
    int reachDenominator;
    int spinEfficiency;
    int speedInterval;
};
SliderValues sliderValuesFrom(const MachineSettings& settings);
// Replaces all four values at once, whether they were moved or not.
void storeSliderValues(MachineSettings& settings, const SliderValues& values);

} // namespace karamerio
