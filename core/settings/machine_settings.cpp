/*
 * Fills in the default settings and converts between the values the machine holds and the whole
 * numbers the sliders show.
 */
#include "core/settings/machine_settings.h"

#include <cmath>

namespace karamerio {

void setDefaultSettings(MachineSettings& settings) {
    settings.jackpotDenominator = 240;
    settings.reachProbability = 0.2f;
    settings.speedInterval = 10;
    settings.spinEfficiency = kDefaultSpinEfficiency;
}

float reachProbabilityFromSlider(int denominator) {
    return static_cast<float>(1.0 / static_cast<double>(denominator));
}

int reachSliderValue(float probability) {
    // 0.2f lies slightly above 1/5, so its inverse falls just short of 5; rounding gives 5 where
    // cutting off would give 4. The probability must not be 0.
    return static_cast<int>(std::nearbyint(1.0 / static_cast<double>(probability)));
}

int efficiencySliderValue(float efficiency) {
    return static_cast<int>(std::nearbyint(static_cast<double>(efficiency)));
}

SliderValues sliderValuesFrom(const MachineSettings& settings) {
    return {settings.jackpotDenominator, reachSliderValue(settings.reachProbability),
            efficiencySliderValue(settings.spinEfficiency), settings.speedInterval};
}

void storeSliderValues(MachineSettings& settings, const SliderValues& values) {
    // The narrowing loses nothing for values within the slider ranges, 500 at most.
    settings.jackpotDenominator = static_cast<std::int16_t>(values.jackpotDenominator);
    settings.reachProbability = reachProbabilityFromSlider(values.reachDenominator);
    settings.spinEfficiency = static_cast<float>(values.spinEfficiency);
    settings.speedInterval = static_cast<std::int16_t>(values.speedInterval);
}

} // namespace karamerio
