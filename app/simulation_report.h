#pragma once

#include <ostream>
#include <string_view>
#include <vector>

#include "core/settings/machine_settings.h"
#include "core/simulation/simulation.h"

namespace karamerio {

enum class ReportFormat { Text, Json, Csv };

// Writes the results of a simulation:
// - text: the settings, then per run the counters under the captions the
//   window gives them (one column of values for one run, a table of one row
//   a run for several), then the spread of the balance over the runs;
// - json: one object with the settings, the runs and the spread;
// - csv: a header line and one line per run.
// Runs stopped before their last game are marked partial in every format.
void writeReport(std::ostream& out, ReportFormat format, const SimulationRequest& request,
                 const std::vector<RunResult>& results);

// The width a terminal gives UTF-8 text: one column for ASCII, two for the
// full-width characters the captions are written in.
std::size_t displayWidth(std::string_view text);

} // namespace karamerio
