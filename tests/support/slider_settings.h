#pragma once

// Settings as the settings dialog leaves them.

#include "core/settings/machine_settings.h"

namespace karamerio::testing {

// The settings of start-up (jackpot 0), or those the sliders store at
// jackpot 1/`jackpot`, reach 1/`reach` and spin efficiency `efficiency`,
// with the speed left at 10 ms.
inline MachineSettings settingsOf(int jackpot, int reach, int efficiency) {
    MachineSettings settings;
    setDefaultSettings(settings);
    if (jackpot > 0) {
        storeSliderValues(settings, {jackpot, reach, efficiency, 10});
    }
    return settings;
}

} // namespace karamerio::testing
