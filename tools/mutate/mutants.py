"""The mutants mutate.py tries: each one a fault a user would meet.

A row names the file, an exact piece of its text (found exactly once), what
replaces it and the CTest regex of the tests that should notice. A row whose
mutant no test can tell apart from the program carries the reason in
`equivalent`; it is not built unless asked (--check-equivalent).

When the code moves on and a pattern is no longer found, the run says so:
fix the row to the code as it now is, keeping the fault it stands for.
"""

from dataclasses import dataclass


@dataclass(frozen=True)
class Mutant:
    id: str
    file: str
    pattern: str
    replacement: str
    tests: str
    equivalent: str = ""


# The suites that run without a display server, by what they look at.
CORE = r"^tst_(settings|drums|lottery|composition|playback|playback_schedule|simulation|statistics)$"
WINDOWS = r"^tst_(form1|history|menu|dialogs|high_dpi|data_window|data_window_2x)$"
APP = r"^tst_(command_line|simulation_report|simulation_equivalence|program_headless)$"
OFFSCREEN = f"{CORE}|{WINDOWS}|{APP}"
# Under Xvfb and a window manager: real window states, the program itself.
# The law of a session with a budget and a target, and the player's figures.
SESSION = r"^tst_session_plan$"
# The laws of a whole run across its stretches of settings, and where they
# reach the user: the data window, the report, the run files.
LAW = r"^tst_(law|statistics|saving|run_files|simulation_report|program_headless|data_window|menu)$"
X11 = r"^tst_(form1_x11|playback_x11|storms_x11|data_x11)$|^accessibility_x11$"

MUTANTS = [
    # ---- core/drums: what the drums show and what the lottery decides
    Mutant("strip-glyph-3-red", "core/drums/drum_strip.cpp",
           '"..RRRRR", //  8: 3 red', '".RRRRRR", //  8: 3 red', OFFSCREEN),
    Mutant("drums-right-shows-left", "core/drums/drum_rendering.cpp",
           "setSegment(display, tables, Drum::Right, segment, right, surface);",
           "setSegment(display, tables, Drum::Right, segment, left, surface);", OFFSCREEN),
    Mutant("drums-jackpot-face-never-lit", "core/drums/drum_rendering.cpp",
           "setFace(display, Face::Jackpot, surface);",
           "setFace(display, Face::Normal, surface);", OFFSCREEN),
    Mutant("start-face-middle-bars-lit", "core/drums/drum_rendering.cpp",
           "drum[MiddleBar] = kSegmentColours[Off];", "drum[MiddleBar] = kSegmentColours[Red];",
           OFFSCREEN),
    Mutant("lottery-jackpot-number", "core/drums/start_lottery.h",
           "kJackpotNumber = 3;", "kJackpotNumber = 4;", OFFSCREEN),
    Mutant("lottery-threshold-inclusive", "core/drums/start_lottery.cpp",
           "if (r < static_cast<double>(threshold)) {",
           "if (r <= static_cast<double>(threshold)) {", OFFSCREEN),
    Mutant("lottery-threshold-in-double", "core/drums/start_lottery.cpp",
           "if (r < static_cast<double>(threshold)) {",
           "if (r < denominator * static_cast<double>(settings.reachProbability)) {", OFFSCREEN),
    Mutant("lottery-digit-scale", "core/drums/start_lottery.cpp",
           "return roundedDraw(random, 9.9, 10);", "return roundedDraw(random, 10.0, 10);",
           OFFSCREEN),
    Mutant("lottery-reach-middle-glyph-below", "core/drums/start_lottery.cpp",
           "++m; // the yellow glyph", "--m; // the yellow glyph", OFFSCREEN),
    Mutant("lottery-miss-right-digit-down", "core/drums/start_lottery.cpp",
           "right = static_cast<std::int16_t>((right + 1) % 10);",
           "right = static_cast<std::int16_t>((right + 9) % 10);", OFFSCREEN),

    # ---- core/machine: the counters, the balance, the history line, the pace
    Mutant("balance-rounds-down", "core/machine/money.h",
           "ballsHeld % 2 * kBalancePerTwoBalls / 2;",
           "(ballsHeld % 2 * kBalancePerTwoBalls - (ballsHeld < 0 ? 1 : 0)) / 2;", OFFSCREEN),
    Mutant("cost-halfway-rounds-down", "core/machine/machine_state.cpp",
           "return lower % 2 == 0 ? lower : lower + 1;", "return lower;", OFFSCREEN),
    Mutant("cost-halfway-rounds-up", "core/machine/machine_state.cpp",
           "return lower % 2 == 0 ? lower : lower + 1;", "return lower + 1;", OFFSCREEN),
    Mutant("number-text-no-leading-space", "core/machine/number_text.cpp",
           "std::string text(1, negative ? '-' : ' ');\n    while",
           "std::string text(negative ? \"-\" : \"\");\n    while", OFFSCREEN),
    Mutant("history-field-keeps-first-digits", "core/machine/number_text.cpp",
           "return std::string(text.substr(text.size() - width));",
           "return std::string(text.substr(0, width));", OFFSCREEN),
    Mutant("history-line-gap", "core/machine/game_composition.cpp",
           'line += "   ";', 'line += "  ";', OFFSCREEN),
    Mutant("counter-jackpots-show-reaches", "core/machine/game_composition.cpp",
           "board.setCounterText(JackpotCounter, numberText(state.jackpotCount));",
           "board.setCounterText(JackpotCounter, numberText(state.reachCount));", OFFSCREEN),
    Mutant("jackpot-not-a-reach", "core/machine/game_composition.cpp",
           "++state.jackpotCount;\n        ++state.reachCount;", "++state.jackpotCount;",
           OFFSCREEN),
    Mutant("pace-slow-step-frames", "core/machine/game_composition.h",
           "kSlowStepFrames = 7;", "kSlowStepFrames = 8;", OFFSCREEN),
    Mutant("pace-still-frames", "core/machine/game_composition.h",
           "kOtherStillFrames = 50;", "kOtherStillFrames = 40;", OFFSCREEN),
    Mutant("jackpot-face-off-frame", "core/machine/game_composition.h",
           "kJackpotEffectOffFrame = kJackpotStillFrames - 20;",
           "kJackpotEffectOffFrame = kJackpotStillFrames - 30;", OFFSCREEN),
    Mutant("jackpot-face-on-frame", "core/machine/game_composition.cpp",
           "i == 1                        ? ShowJackpotFace",
           "i == 2                        ? ShowJackpotFace", OFFSCREEN),
    Mutant("playback-extra-frame", "core/machine/machine.cpp",
           "if (state.playIndex >= state.frameCount) {",
           "if (state.playIndex > state.frameCount) {", OFFSCREEN),
    Mutant("minimised-still-draws", "core/machine/machine.cpp",
           "if (!window.shell.isMinimised()) {\n        drawDrums",
           "if (true) {\n        drawDrums", OFFSCREEN),
    Mutant("reset-leaves-jackpot-face-painted", "core/machine/machine.cpp",
           "machine.drums.face = Face::Normal;\n        surface.faceChanged();",
           "machine.drums.face = Face::Normal;", OFFSCREEN),
    Mutant("playback-stall-limit", "core/machine/playback_schedule.h",
           "kLongestStall = std::chrono::seconds(1);",
           "kLongestStall = std::chrono::seconds(10);", OFFSCREEN),
    Mutant("minimised-wake-period", "core/machine/playback_schedule.h",
           "kMinimisedPeriod = std::chrono::milliseconds(250);",
           "kMinimisedPeriod = std::chrono::milliseconds(25);", OFFSCREEN),
    Mutant("wake-ups-faster-than-the-screen", "core/machine/playback_schedule.cpp",
           "(period.count() + step - 1) / step);", "period.count() / step);", OFFSCREEN),

    # ---- core/settings: the defaults and the sliders' conversions
    Mutant("default-jackpot", "core/settings/machine_settings.cpp",
           "settings.jackpotDenominator = 240;", "settings.jackpotDenominator = 250;", OFFSCREEN),
    Mutant("default-speed-setting", "core/settings/machine_settings.cpp",
           "settings.speedInterval = 10;", "settings.speedInterval = 1;", OFFSCREEN),
    Mutant("reach-slider-truncates", "core/settings/machine_settings.cpp",
           "return static_cast<int>(std::nearbyint(1.0 / static_cast<double>(probability)));",
           "return static_cast<int>(1.0 / static_cast<double>(probability));", OFFSCREEN),
    Mutant("efficiency-slider-halves-up", "core/settings/machine_settings.cpp",
           "return static_cast<int>(std::nearbyint(static_cast<double>(efficiency)));",
           "return static_cast<int>(std::round(static_cast<double>(efficiency)));", OFFSCREEN),
    Mutant("reach-probability-in-float", "core/settings/machine_settings.cpp",
           "return static_cast<float>(1.0 / static_cast<double>(denominator));",
           "return 1.0f / static_cast<float>(denominator);", OFFSCREEN,
           equivalent="for every value the slider and --reach allow (2..50) the double "
                      "quotient rounds to the same float as the float division (checked for "
                      "each of the 49 values)"),
    Mutant("jackpot-slider-arrow-step", "core/settings/machine_settings.h",
           "kJackpotSlider{20, 500, 10, 50};", "kJackpotSlider{20, 500, 1, 50};", OFFSCREEN),
    Mutant("speed-slider-range", "core/settings/machine_settings.h",
           "kSpeedSlider{1, 200, 1, 50};", "kSpeedSlider{1, 100, 1, 50};", OFFSCREEN),

    # ---- core/statistics: a session's budget, target and time limit; the player's figures
    Mutant("session-first-game-books-as-the-rest", "core/statistics/session_plan.cpp",
           "return games == 0 ? 0 : first + (games - 1) * then;", "return games * then;",
           SESSION),
    Mutant("session-budget-line-exclusive", "core/statistics/session_plan.cpp",
           "if (plan.budget && balance <= -*plan.budget) {\n        return SessionEnd::Budget;",
           "if (plan.budget && balance < -*plan.budget) {\n        return SessionEnd::Budget;",
           SESSION),
    Mutant("session-target-line-exclusive", "core/statistics/session_plan.cpp",
           "if (plan.target && balance >= *plan.target) {",
           "if (plan.target && balance > *plan.target) {", SESSION),
    Mutant("session-quantile-a-game-early", "core/statistics/session_plan.cpp",
           "quantile(levels_++) = game;", "quantile(levels_++) = game - 1;", SESSION),
    Mutant("session-lumps-a-count-that-can-reach-the-target", "core/statistics/session_plan.cpp",
           "band.takeBetween(lastGone + 1, lastReached - (games - g) - 1);",
           "band.takeBetween(lastGone + 1, lastReached - (games - g));", SESSION),
    Mutant("session-lumps-a-count-that-can-lose-the-budget", "core/statistics/session_plan.cpp",
           "band.takeBetween(lastGone + 1, lastReached - games - 1);",
           "band.takeBetween(lastGone, lastReached - games - 1);", SESSION),
    Mutant("session-mean-forgets-the-time-limit", "core/statistics/session_plan.cpp",
           "law_.gamesMean = weightedGames_ + static_cast<double>(games) * neither;",
           "law_.gamesMean = weightedGames_;", SESSION),
    Mutant("session-drops-counts-that-matter", "core/statistics/session_plan.cpp",
           "constexpr double kNegligible = 1e-30;", "constexpr double kNegligible = 1e-7;",
           SESSION),
    Mutant("session-jackpot-share-lost", "core/statistics/session_plan.cpp",
           "mass_.push_back(below * p);", "mass_.push_back(0.0);", SESSION),
    Mutant("session-stop-never-seen", "core/statistics/session_plan.cpp",
           "if (g % kStopCheckPeriod == 0 && stop.stop_requested()) {",
           "if (g % kStopCheckPeriod == 0 && false) {", SESSION),
    Mutant("session-refuses-a-standing-on-the-budget", "core/statistics/session_plan.cpp",
           "if (plan.budget && balance < -*plan.budget) {",
           "if (plan.budget && balance <= -*plan.budget) {", SESSION),
    Mutant("session-refuses-a-target-on-the-balance", "core/statistics/session_plan.cpp",
           "if (plan.target && *plan.target < balance) {",
           "if (plan.target && *plan.target <= balance) {", SESSION),
    Mutant("border-from-the-cost", "core/statistics/player_figures.cpp",
           "figures.border = kBallsPerThousandYen / game.ballsPaid;",
           "figures.border = kBallsPerThousandYen / game.ballsBooked;", SESSION),
    Mutant("spin-rate-unrounded", "core/statistics/player_figures.cpp",
           "figures.spinRate = kBallsPerThousandYen / game.ballsBooked;",
           "figures.spinRate = kBallsPerThousandYen / settings.spinEfficiency;", SESSION),
    Mutant("hourly-without-the-cost", "core/statistics/player_figures.cpp",
           "(game.ballsPaid - game.ballsBooked);", "game.ballsPaid;", SESSION),
    Mutant("hours-round-up", "core/statistics/player_figures.cpp",
           "std::floor(hours * perHour)", "std::ceil(hours * perHour)", SESSION),

    # ---- core/simulation: the counts of a headless run
    Mutant("simulation-first-frame", "core/simulation/simulation.cpp",
           "std::int64_t frames = 1;", "std::int64_t frames = 0;", OFFSCREEN),
    Mutant("simulation-last-jackpot-line", "core/simulation/simulation.cpp",
           "publishLatestGame(*state, board);\n\n    result.games",
           "result.games", OFFSCREEN),
    Mutant("runs-balance-zero-counts-ahead", "core/simulation/balance_distribution.cpp",
           "ahead += b > 0 ? 1 : 0;", "ahead += b >= 0 ? 1 : 0;", OFFSCREEN),
    Mutant("runs-sd-of-the-population", "core/simulation/balance_distribution.cpp",
           "std::sqrt(squares / (d.runs - 1));", "std::sqrt(squares / d.runs);", OFFSCREEN),
    Mutant("runs-percentile-not-interpolated", "core/simulation/balance_distribution.cpp",
           "fraction * static_cast<double>(sorted[above] - sorted[below]);",
           "0.0 * static_cast<double>(sorted[above] - sorted[below]);", OFFSCREEN),

    # ---- windows/main: the history list, the face, the caption, the pace
    Mutant("history-end-hides-last-line", "windows/main/history_view.cpp",
           "row >= first + shown ? row - shown + 1 : first;",
           "row >= first + shown ? row - shown : first;", WINDOWS),
    Mutant("history-bottom-line-unpainted", "windows/main/history_view.cpp",
           "const int last = std::min(rows() - 1, first + visibleLines());",
           "const int last = std::min(rows() - 1, first + visibleLines() - 1);", WINDOWS),
    Mutant("history-scroll-range-short", "windows/main/history_view.cpp",
           "setRange(0, std::max(0, rows() - shown));",
           "setRange(0, std::max(0, rows() - shown - 1));", WINDOWS),
    Mutant("history-new-partial-line-unpainted", "windows/main/history_view.cpp",
           "if (start < firstShownLine() + visibleLines() + 1) {",
           "if (start < firstShownLine() + visibleLines()) {", WINDOWS),
    Mutant("history-numbered-from-zero", "windows/main/history_model.cpp",
           "historyLine(row + 1,", "historyLine(row,", WINDOWS),
    Mutant("face-colours-swapped", "windows/main/face_view.cpp",
           "return QColor(static_cast<int>(colour & 0xFF), static_cast<int>((colour >> 8) & 0xFF),\n"
           "                  static_cast<int>((colour >> 16) & 0xFF));",
           "return QColor(static_cast<int>((colour >> 16) & 0xFF),\n"
           "                  static_cast<int>((colour >> 8) & 0xFF), static_cast<int>(colour & 0xFF));",
           WINDOWS),
    Mutant("face-jackpot-picture-unused", "windows/main/face_view.cpp",
           "display_.face == Face::Jackpot ? jackpotFace_ : normalFace_;",
           "display_.face == Face::Jackpot ? normalFace_ : normalFace_;", WINDOWS),
    Mutant("minimised-caption", "windows/main/form1.cpp",
           'kShortCaption = QStringLiteral("カラメ");', 'kShortCaption = QStringLiteral("カラメリ");',
           f"{WINDOWS}|{X11}"),
    Mutant("counter-captions-swapped", "windows/main/form1.cpp",
           '{420, "当たり回数"},\n    {780, "リーチ回数"},',
           '{420, "リーチ回数"},\n    {780, "当たり回数"},', f"{WINDOWS}|{X11}"),
    Mutant("pace-start-interval", "windows/main/form1.cpp",
           "Timer1->setInterval(1);", "Timer1->setInterval(10);", f"{WINDOWS}|{APP}|{X11}"),
    Mutant("dialog-cancel-sets-speed", "windows/main/form1.cpp",
           "if (runDialog<Form2>(machine_.settings) == QDialog::Accepted && !closing_) {",
           "runDialog<Form2>(machine_.settings);\n    if (!closing_) {", f"{WINDOWS}|{X11}"),

    Mutant("copy-without-selection-copies-nothing", "windows/main/form1.cpp",
           "if (lines.isEmpty()) {\n        lines = historyLines();",
           "if (false) {\n        lines = historyLines();", f"{WINDOWS}|{X11}"),
    Mutant("reset-counters-read-blank", "windows/main/form1.cpp",
           'for (QLabel* value : Label2) {\n        value->setText(QStringLiteral("0"));',
           'for (QLabel* value : Label2) {\n        value->setText(QString());', f"{WINDOWS}|{X11}"),
    Mutant("sighup-leaves-the-window-open", "app/termination.cpp",
           "::sigaction(SIGHUP, &action, nullptr);", "", f"{APP}|{X11}"),

    # ---- windows/common: what every window shares
    Mutant("captions-in-mincho", "windows/common/fonts.cpp",
           'kGothic, installed(QStringList{QStringLiteral("IPAPGothic"),',
           'kGothic, installed(QStringList{QStringLiteral("IPAMincho"),', f"{WINDOWS}|{X11}"),
    Mutant("grey-shade", "windows/common/grey.h",
           "kMachineGrey{192, 192, 192};", "kMachineGrey{200, 200, 200};", WINDOWS),
    Mutant("dialog-not-at-the-window", "windows/common/machine_dialog.cpp",
           "move(form1_->pos()); // outer corner", "// outer corner", f"{WINDOWS}|{X11}"),
    Mutant("dialog-esc-closes", "windows/common/machine_dialog.cpp",
           "event->accept(); // Esc would reject the dialog\n        return;",
           "// Esc would reject the dialog", f"{WINDOWS}|{X11}"),
    Mutant("twips-rounded-to-nearest", "windows/common/twips.h",
           "return twips / kTwipsPerPixel;",
           "return (twips + kTwipsPerPixel / 2) / kTwipsPerPixel;", f"{WINDOWS}|{X11}",
           equivalent="every figure of the layout in twips is a whole number of pixels (a "
                      "multiple of 15), so no remainder is ever dropped or rounded"),

    # ---- windows/dialogs: the settings dialog
    Mutant("dialog-efficiency-opens-rounded", "windows/dialogs/form2.cpp",
           "QString::fromStdString(numberText(static_cast<double>(settings_.spinEfficiency))));",
           "wholeText(values.spinEfficiency));", WINDOWS),
    Mutant("dialog-arrow-keys-reversed", "windows/dialogs/form2.cpp",
           "(key->key() == Qt::Key_Right) != slider->isRightToLeft();",
           "(key->key() == Qt::Key_Right) == slider->isRightToLeft();", WINDOWS),
    Mutant("dialog-stores-speed-as-efficiency", "windows/dialogs/form2.cpp",
           "{HScroll1->value(), HScroll2->value(), HScroll3->value(), HScroll4->value()}",
           "{HScroll1->value(), HScroll2->value(), HScroll4->value(), HScroll3->value()}", WINDOWS),

    # ---- windows/data: the drought chart's curve
    Mutant("drought-curve-bin-edge", "windows/data/drought_chart.cpp",
           "const double hi = xOf(static_cast<double>(DroughtHistogram::lowerEdge(b + 1)), r);",
           "const double hi = xOf(static_cast<double>(DroughtHistogram::lowerEdge(b)), r);",
           r"^tst_data"),

    # ---- windows/data: the charts' margins, the summary and the placement
    Mutant("slump-margin-ignores-x-overhang", "windows/data/chart_axes.cpp",
           "std::max(12.0, surround.xOverhang + 2)", "std::max(12.0, 2.0)", r"^tst_data_window"),
    Mutant("slump-margin-fixed-width", "windows/data/slump_graph.cpp",
           "surround.yNumbers = std::max(surround.yNumbers, yNumbers);",
           "surround.yNumbers = std::max(surround.yNumbers, 72.0);", r"^tst_data_window"),
    Mutant("drought-summary-closed-longest", "windows/data/drought_chart.cpp",
           "chart::groupedNumber(longestDrought(statistics_))",
           "chart::groupedNumber(h.longest())", r"^tst_data_window"),
    Mutant("placement-compact-over-the-face", "windows/data/window_placement.cpp",
           "for (const QRect& beside : {main, keep}) {",
           "for (const QRect& beside : {main, QRect(main.topLeft(), QSize(1, 1))}) {",
           r"^tst_data_window|^tst_data_x11_fit"),
    Mutant("placement-frame-guess-kept", "windows/data/beside_placement.cpp",
           "        pending_ = !placeNow(false);", "        pending_ = false;",
           r"^tst_data_x11_fit",
           equivalent="openbox, fluxbox and kwin_x11 as the tests run them keep a newly "
                      "mapped window's frame on the screen themselves: the frame a guess "
                      "puts a few pixels past the edge is moved back by the manager"),

    # ---- windows/dialogs: the message dialog
    Mutant("message-text", "windows/dialogs/form3.cpp",
           "ＭＯＲＩＸ似シリーズ第３段", "ＭＯＲＩＸ似シリーズ第３弾", f"{WINDOWS}|{X11}"),

    # ---- app: the program's statuses and the command line
    Mutant("simulate-status-per-signal", "app/simulate_command.cpp",
           "std::signal(signal, SIG_DFL);\n        std::raise(signal);\n        return 128 + signal;",
           "std::signal(SIGINT, SIG_DFL);\n        std::raise(SIGINT);\n        return 130;", APP),
    Mutant("bad-option-status", "app/main.cpp",
           'usageError(parsed.error).c_str(), stderr);\n        return 2;',
           'usageError(parsed.error).c_str(), stderr);\n        return 1;',
           APP),
    Mutant("report-captions-swapped", "app/report/report_figures.cpp",
           '{"jackpots", "当たり回数", &RunResult::jackpots},\n    {"reaches", "リーチ回数",',
           '{"jackpots", "リーチ回数", &RunResult::jackpots},\n    {"reaches", "当たり回数",', APP),
    Mutant("report-run-never-partial", "app/report/report_figures.cpp",
           'figures.push_back({"partial", run.partial, "", "", {}});',
           'figures.push_back({"partial", false, "", "", {}});', APP),
    Mutant("report-wide-characters-narrow", "app/report/text_layout.cpp",
           "width += 2;", "width += 1;", APP),
    Mutant("report-text-columns-fit-captions-only", "app/report/text_layout.cpp",
           "widths_[i] = std::max(widths_[i], displayWidth(cells[i]));", "", APP),
    Mutant("report-json-runs-without-commas", "app/report/json_writer.cpp",
           'out_ << (firstRun_ ? "{" : ",{");', 'out_ << "{";', APP),
    Mutant("report-csv-block-columns-unprefixed", "app/report/csv_writer.cpp",
           "eachColumn(figure.figures, prefix + figure.key + '_', visit);",
           "eachColumn(figure.figures, prefix, visit);", APP),
    Mutant("option-jackpot-range", "app/option_table.cpp",
           '{"jackpot", "", "D", 20, 500,', '{"jackpot", "", "D", 20, 499,', APP),
    Mutant("display-check-lets-go-first", "app/main.cpp",
           "    karamerio::prepareDisplayConnection();",
           "    check.reset();\n    karamerio::prepareDisplayConnection();", APP),
    Mutant("simulation-stop-not-partial", "core/simulation/simulation.cpp",
           "            partial = true;\n            break;", "            break;", OFFSCREEN),

    # ---- core/statistics: the law of a run across its stretches of settings
    Mutant("drought-chain-resets-at-a-stretch", "core/statistics/miss_run_chain.cpp",
           "void MissRunChain::play(std::int64_t games, double p) {\n",
           "void MissRunChain::play(std::int64_t games, double p) {\n"
           "        values_.assign(size_, 0.0);\n        zero_ = 0;\n        scale_ = 1;\n"
           "        values_[0] = 1 / scale_;\n", LAW),
    Mutant("kept-drought-chain-from-its-old-end", "core/statistics/drought_law.cpp",
           "walk.left = left - (kept->from - kept->left);", "walk.left = kept->left;", LAW),
    Mutant("merge-counts-first-odds", "core/statistics/expectations.cpp",
           "mergedByDenominator_[stretches_[i].settings.jackpotDenominator] +=",
           "mergedByDenominator_[stretches_[i - i % 2].settings.jackpotDenominator] +=", LAW),
    Mutant("merge-keeps-first-odds-average", "core/statistics/expectations.cpp",
           "merged.perGame.jackpotProbability = merged.perGame.ballsPaid / kBallsPerJackpot;",
           "", LAW),
    Mutant("drought-quantile-off-by-one", "core/statistics/drought_law.cpp",
           "return 1 - atLeast(k + 1).chance >= level;", "return 1 - atLeast(k).chance >= level;",
           LAW),
    Mutant("run-outlook-exact-ignores-droughts", "core/statistics/run_outlook.cpp",
           "o.exact = o.balance.exact && droughts.isExact();", "o.exact = o.balance.exact;", LAW),
    Mutant("version-1-merged-at-first-odds", "core/saving/run_file.cpp",
           "perGame.jackpotProbability = perGame.ballsPaid / kBallsPerJackpot;", "", LAW),
    Mutant("version-2-tail-unread", "core/saving/run_file.cpp",
           "        if (version >= 2) {\n            ledgerJackpots",
           "        if (version >= 3) {\n            ledgerJackpots", LAW),
    Mutant("stretch-list-one-short", "windows/data/statistics_text.cpp",
           "stretches.size() > kListedStretches ? stretches.size() - kListedStretches : 0;",
           "stretches.size() > kListedStretches ? stretches.size() - kListedStretches + 1 : 0;",
           LAW),
    Mutant("report-longest-drought-of-the-first-run", "app/report/expectation_cache.cpp",
           "    figures.outlook.longestDrought = DroughtLaw(odds).atLeast(run.longestDrought);\n",
           "", LAW),
    Mutant("report-record-one-game-short", "app/report/expectation_cache.cpp",
           "odds.played.push_back({unrecorded, now.jackpotProbability});", "", LAW),

    # ---- windows/main: where a pushed window returns
    Mutant("restore-keeps-the-pushed-place", "windows/main/window_geometry.cpp",
           "window_.setGeometry(QRect(normalPosition_, wanted));", "window_.resize(wanted);",
           X11),
]
