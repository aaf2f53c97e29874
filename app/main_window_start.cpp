#include "app/main_window_start.h"

#include "windows/main/run_coordinator.h"

namespace karamerio {

std::unique_ptr<Form1> openMainWindow(const CommandLine& line, MersenneUniform& seeded,
                                      const SavedRun* resumed) {
    if (line.seed) {
        seeded.seed(*line.seed);
    }
    // Without a source of its own the window seeds its generator from the
    // clock as it loads.
    auto form1 = std::make_unique<Form1>(line.seed || resumed != nullptr ? &seeded : nullptr);
    if (resumed != nullptr) {
        form1->resumeRun(*resumed);
    }
    applySettings(line, form1->machine().settings);
    if (line.speed) {
        form1->run().applySettings();
    }
    // --budget and --target fill in the planner; the rest of a kept plan stays.
    RunPlan plan = form1->run().plan();
    plan.budget = line.budget ? line.budget : plan.budget;
    plan.target = line.target ? line.target : plan.target;
    form1->run().setPlan(plan);
    return form1;
}

} // namespace karamerio
