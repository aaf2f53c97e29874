/*
 * Builds a whole manual page as roff source in one string. Its text has two origins: plain words
 * from the option table, which pass through roff() to be escaped, and the ready-made blocks below,
 * which already hold requests and escapes and are copied as they stand. manualPage() writes the
 * parts into one stream in page order. Nothing is kept between calls and neither clock nor file is
 * read, so equal arguments give an equal page. A changed table entry reaches the OPTIONS section
 * by itself, while the ready-made blocks name options by hand and have to be edited along with it.
 */
#include "app/manual_page.h"

#include <sstream>

#include "app/option_table.h"

namespace karamerio {

// Goes through the text once, byte by byte, and escapes the few characters roff would act on. The
// two flags describe the source character just read, not the output, so an escape already added
// cannot disturb them. For example "[--seed N]" becomes "\%[\-\-seed N]". UTF-8 text passes
// unchanged, as no byte of a multi-byte character equals an ASCII one. Apply it once only, to
// plain text: a second pass would turn the backslashes it wrote into printed ones.
std::string roff(std::string_view text) {
    std::string out;
    // Both flags start true because the text is taken to open a line and a word. Where a caller
    // puts the result in the middle of a line, an extra \& would print nothing.
    bool lineStart = true;
    bool wordStart = true;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (lineStart && (c == '.' || c == '\'')) {
            // \& has no width and prints nothing, but it takes the first place on the line, so
            // roff reads the dot or apostrophe after it as text.
            out += "\\&";
        }
        // An option's name, bracketed or not, is never hyphenated.
        if (wordStart && (c == '-' || (c == '[' && i + 1 < text.size() && text[i + 1] == '-'))) {
            // \% in front of a word forbids hyphenating it. It goes before the bracket, not
            // between bracket and dash, as it has this effect only at the start of the word. The
            // next character finds wordStart false, so "--runs" gets one \% and not two. The size
            // test above keeps a "[" at the very end of the text from looking past it.
            out += "\\%";
        }
        // A backslash is replaced, not preceded: \e prints the escape character, while a bare one
        // would form an escape with whatever follows it.
        if (c == '\\') {
            out += "\\e";
        } else if (c == '-') {
            // A bare dash may be set as a typographic hyphen, which cannot be pasted into a shell
            // as an option or found by searching for one.
            out += "\\-";
        } else {
            out += c;
        }
        // Newlines are copied as they are, so the character after one opens a line in the output
        // as well as in the source.
        lineStart = c == '\n';
        // An opening parenthesis counts as a word start too, so an option right after it is kept
        // whole. A "[" does not, since its \% has already been written.
        wordStart = c == ' ' || c == '\n' || c == '(';
    }
    return out;
}

namespace {

// .TH has to be the first request of the page and takes its arguments in quotes. Version and date
// are put between those quotes without roff(), so they must hold no double quote, which would end
// the argument early. In NAME the "\-" after the name is where indexers such as mandb split name
// from description, so it must stay.
void writeHeader(std::ostream& out, const std::string& version, const std::string& date) {
    out << ".TH KARAMERIO 6 \"" << date << "\" \"karamerio " << version << "\" \"Games\"\n"
        << ".SH NAME\nkaramerio \\- digital pachinko machine with three seven\\-segment "
           "digit drums\n";
}

// Uses the same usage lines as --help but leaves the wrapping to roff, so they are not filled
// here.
void writeSynopsis(std::ostream& out) {
    out << ".SH SYNOPSIS\n";
    // One line each, broken by the page's own filling where it must.
    for (std::size_t i = 0; i < kUsageLines.size(); ++i) {
        // Without .br roff would run the usage lines together into one paragraph. The first needs
        // none, because .SH has just ended the line before it: four usage lines give three .br.
        out << (i > 0 ? ".br\n" : "") << roff(kUsageLines[i]) << '\n';
    }
}

// Ready-made roff, written without roff(), which would print its requests and font changes as
// text. New text here has to carry its own escapes: \- for an option's dashes, \% in front of
// them, \fB and \fR around the option. The adjoining literals are joined without a break, so a
// roff line starts only after a newline escape, and only there is a dot read as a request.
constexpr const char* kDescription =
    ".SH DESCRIPTION\n"
    "The program is a small simulator of a digital pachinko machine. Its window plays "
    "by itself, game after game: a start lottery decides each game, the three drums spin "
    "and stop, a jackpot lights up the machine's face and pays 4000 balls, and six "
    "counters and a jackpot history advance. Captions and messages are in Japanese.\n"
    ".PP\n"
    "Started without options it opens its window with the default settings and a "
    "generator seeded from the clock. The options choose the settings and the seed the "
    "machine starts with; the settings dialog then opens showing them.\n"
    ".PP\n"
    "With \\fB\\%\\-\\-simulate\\fR the same machine plays a given number of games without "
    "a window, as fast as the processor allows, and reports the counters. A simulation "
    "with a seed ends in exactly the state the window shows after as many games with "
    "that seed, which makes it a tool for studying the machine's odds: the spread of the "
    "balance, how long droughts between jackpots get, what a setting changes.\n";

// Turns each table entry into a tagged paragraph: .TP takes the next line as the tag and what
// follows as the indented body. Short name, long name and value name must therefore stay on one
// output line.
void writeOptions(std::ostream& out) {
    out << ".SH OPTIONS\n";
    for (const OptionEntry& option : kOptions) {
        out << ".TP\n";
        // An empty string holds only its terminator, so the first character tells whether there is
        // a short name. Just the first letter is shown: "Vv" gives -V, and -v is known to the
        // reader only because the entry's own text mentions it.
        if (option.shortNames[0] != 0) {
            out << "\\fB\\-" << option.shortNames[0] << "\\fR, ";
        }
        // The table keeps names without dashes, so roff() could not tell that an option begins
        // here; the dashes and \% are written by hand. The tag for seed reads "\fB\%\-\-seed\fR
        // \fIN\fR".
        out << "\\fB\\%\\-\\-" << roff(option.name) << "\\fR";
        if (option.valueName != nullptr) {
            out << " \\fI" << roff(option.valueName) << "\\fR";
        }
        // The newline ends the tag. It also puts the manual text at the start of a line, which is
        // the state roff() assumes for its first character.
        out << '\n' << roff(option.manual);
        // A maximum of 0 marks a value that is no number, or no value at all, and adds no range.
        // An entry with a maximum must also have a valueName, the subject of the sentence: jackpot
        // gets "D is a whole number from 20 to 500." The sentence follows after one space, so the
        // manual text has to end with its own full stop.
        if (option.maximum != 0) {
            // Unlike rangeText(), this writes a maximum out in digits: the seed's becomes
            // 18446744073709551615, not 2^64-1.
            out << " " << roff(option.valueName) << " is a whole number from " << option.minimum
                << " to " << option.maximum;
            // Efficiency is the entry with such a value; its sentence ends "from 1 to 100, or
            // 18.5." The value is written without roff(), so it must be text that needs no escape.
            if (option.otherValue != nullptr) {
                out << ", or " << option.otherValue;
            }
            out << ".";
        }
        out << '\n';
    }
    // .PP ends the indented body of the last option; without it the note on Qt's options would
    // read as part of --version. The note's line breaks do not show here, since roff refills the
    // paragraph.
    out << ".PP\n" << roff(kToolkitOptionsNote) << '\n';
}

// What the window's fourth menu command shows, and how a run is kept and
// gone on with: what a user meets without an option for it.
constexpr const char* kDataWindowAndKeeping =
    ".SH THE DATA WINDOW\n"
    "The menu command \\fBﾃﾞｰﾀ\\fR opens a window beside the machine that follows the run "
    "since start\\-up or the last reset; the machine plays on while it is open. Every figure "
    "in it explains itself in Japanese when the pointer rests on it, and after Shift+F1 and a "
    "click.\n"
    ".TP\n.B スランプグラフ\n"
    "The balance in yen (2.5 a ball) over the games played, each jackpot a red dot; the "
    "dashed line is the balance the settings in force lead one to expect, and the band the "
    "range that holds it with a chance of 95\\ %, both computed from the exact law of the "
    "number of jackpots (binomial at 1/D a game for each stretch of settings; figures marked "
    "（近似） come from an approximation within one jackpot of it).\n"
    ".TP\n.B はまりの分布\n"
    "How many droughts (the games from one jackpot to the next) of each length the run had, "
    "one bar a range of lengths: one game each up to 5, then ranges that double in width every "
    "four bars, on a scale marked at 1, 10, 100 and so on; the line is what the jackpot "
    "setting leads one to expect, the vertical line the drought still open.\n"
    ".TP\n.B Statistics\n"
    "Games, jackpots with the observed and the set odds and a 95\\ % interval of the true odds "
    "(Wilson's), reaches, the payout rate, the balance with its expectation and 95\\ % range, "
    "the chance of being ahead and of doing at least this well after as many games, the "
    "longest and the open drought and the chance of one at least that long, and the games an "
    "hour at the current speed.\n"
    ".PP\n"
    "Its buttons pause and resume the machine, start a fresh run, save the graph as a PNG "
    "picture, keep the run in a run file (記録を保存…) and write the balance as CSV.\n"
    ".SH KEEPING A RUN\n"
    "Nothing is kept unless asked for. A run is kept in a run file (see FILES) by the data "
    "window's 記録を保存…, by \\fB\\%\\-\\-record\\fR \\fIFILE\\fR while the window "
    "plays, or by \\fB\\%\\-\\-simulate\\fR with \\fB\\%\\-\\-save\\fR \\fIFILE\\fR; "
    "\\fB\\%\\-\\-resume\\fR \\fIFILE\\fR goes on with it, in the window on the frame it "
    "stood on or with \\fB\\%\\-\\-simulate\\fR, game for game as if it had never stopped. "
    "For example, \\fBkaramerio \\%\\-\\-resume day.run \\%\\-\\-record day.run\\fR goes "
    "on with yesterday's run and keeps it in the same file.\n";

// The report's field names are typed in by hand, so a field renamed in the report has to be
// renamed here too. Border is D / 10 because a jackpot pays 4000 balls: at D = 240 a game wins
// back 16.7 balls on average, so 400 balls last 24 games at break-even. The statuses after a
// signal are 128 plus its number: 130 for SIGINT (2), 143 for SIGTERM (15), 129 for SIGHUP (1).
constexpr const char* kOutputAndStatus =
    ".SH OUTPUT\n"
    "A simulation reports, for each run: seed; games; frames, the timer ticks the window "
    "takes to play those games; jackpots (当たり回数); reaches (リーチ回数, jackpots "
    "included); balls held (持ち玉); balance (収支); games_since_jackpot (はまり回数, "
    "the counter as the window shows it); longest_drought (最大はまり回数, the highest "
    "value that counter reached); expected, player and stretches (below); and with "
    "\\fB\\%\\-\\-history\\fR the history lines. "
    "With more than one run it adds the mean, the standard deviation and the 5, 50 and "
    "95 % points of the final balance and the share of runs that end ahead. Each run is "
    "written as soon as it and the runs before it are played. In JSON the seed is a "
    "string, exact for any 64\\-bit value.\n"
    ".PP\n"
    "expected is what the laws of the jackpot count and of the droughts give for the run's "
    "games, each game at the settings it was played at: after \\fB\\%\\-\\-resume\\fR "
    "every stretch of settings since the run began. balance_mean is the expected balance; "
    "balance_low and balance_high the central 95 % range of the balance (its 2.5 and "
    "97.5 % points); chance_ahead the chance that the balance is above zero; balance_p05, "
    "balance_p50 and balance_p95 the balance at the smallest jackpot count whose "
    "cumulative chance reaches 5, 50 and 95 % (the levels of the spread of several runs); "
    "longest_drought_chance the chance of a drought at least as long as the run's longest "
    "within as many games; longest_drought_p05, longest_drought_p50 and "
    "longest_drought_p95 the same points of the longest drought's law. exact is true when "
    "every one of these is exact to rounding, false when one is approximated: a run of "
    "more stretches of settings than its record keeps apart, or a run begun in a run file "
    "of an earlier version that had merged them; the text then marks the block "
    "（近似）. The csv columns are these names after expected_, exact as 1 or 0; the text "
    "report's block is 期待値.\n"
    ".PP\n"
    "player (打ち手の目安) is the player's figures for the settings: border (ボーダー), the "
    "spins per 1000 yen (400 balls) at which the expected balance is zero, D / 10; "
    "spin_rate (回転率), the spins per 1000 yen at the balls a game books (18 at the "
    "default 18.5); and hourly (時給), the expected balance of an hour in yen at the "
    "window's pace (1 ms a frame, or \\fB\\%\\-\\-speed\\fR). The csv columns are these "
    "names after player_.\n"
    ".PP\n"
    "stretches lists each stretch of settings the run was played at, oldest first: "
    "first_game, the game it began with; games; jackpot, reach and efficiency, its "
    "settings (null for the oldest stretches merged in a run of very many); jackpots, "
    "those it had (null where a run file of an earlier version did not keep them); and "
    "expected_jackpots, its games times its jackpot chance. JSON gives it for every "
    "run; the text report lists it under 設定の区間 when the settings changed; csv, a "
    "line a run, leaves it out.\n"
    ".PP\n"
    "With \\fB\\%\\-\\-budget\\fR or \\fB\\%\\-\\-target\\fR each run adds ended "
    "(終了理由): budget, target or games, the line its last game reached or its games "
    "played out; expected adds the exact law of the plan from where the runs start (a kept "
    "run: from where it stands): ruin_chance (予算を失う確率), the chance that the budget "
    "goes first; target_chance (目標に届く確率), that the target is reached first; "
    "games_mean and games_p05, games_p50, games_p95, the mean and the 5, 50 and 95 % "
    "points of the games a session lasts. More than one run adds endings (終了理由の内訳): "
    "share_budget, share_target and share_games, the share of each ending, and games_mean, "
    "games_p05, games_p50 and games_p95 of the games the runs played.\n"
    ".PP\n"
    "With a comma list of settings the report has a section for each combination, each "
    "what that combination alone reports: the text one table, a column a combination "
    "under its settings (1/240 1/5 18.5), a row a figure of the settings, of the run (one "
    "run) or of what the runs add up to (several), without the runs' own rows or history "
    "lines; JSON an array of the combinations' "
    "objects; CSV one header and every combination's lines, each led by a setting column "
    "that names its settings as the text's columns do.\n"
    ".PP\n"
    "While a long simulation runs and standard error is a terminal, a progress line is "
    "updated there at most ten times a second. Ctrl+C (or SIGTERM, SIGHUP) stops it "
    "after the games in hand and starts no more runs; the report then covers the runs "
    "played, marks those cut short and is marked partial. The spread of the balance is "
    "that of the runs played to their end, and says how many of the runs asked for they "
    "are (JSON: runs_asked, runs_complete). A stop while the exact chances of "
    "\\fB\\%\\-\\-budget\\fR and \\fB\\%\\-\\-target\\fR are computed (a long "
    "computation for many games with one line) gives them up: the report goes without "
    "them and is marked partial.\n"
    ".SH EXIT STATUS\n"
    ".TP\n0\nThe window was closed, or the report was written.\n"
    ".TP\n1\nThe window cannot open: no display is set or reachable, Qt's platform "
    "plugin is missing or cannot start, or the display is one the window cannot be drawn "
    "on (fewer than 16 bits a pixel). Or the output could not be written (a full disk): "
    "\"write error\". Or a run file cannot be read, is not a good run file, or cannot be "
    "written. One line on standard error says which.\n"
    ".TP\n2\nA bad command line: one line on standard error names the option and the "
    "values it takes.\n"
    ".TP\n130, 143, 129\nA simulation was stopped by SIGINT (Ctrl+C), SIGTERM or "
    "SIGHUP: once its partial report is written the program ends by that signal, which a "
    "shell shows as 128 + the signal's number (and a shell loop of simulations stops "
    "with it).\n";

// Nothing checks the examples against the option table, so their values have to be kept within its
// ranges by hand: 100 lies in jackpot's 20..500 and 50 in speed's 1..200. The 20 frames a second
// are 1000 ms divided by 50 ms a frame. A .B line right after .TP is the entry's tag, set in bold
// as a whole.
constexpr const char* kEnvironmentAndExamples =
    ".SH ENVIRONMENT\n"
    ".TP\n.B DISPLAY\nThe X display the window opens on.\n"
    ".TP\n.B WAYLAND_DISPLAY\nThe Wayland display the window opens on.\n"
    ".TP\n.B QT_QPA_PLATFORM\nQt's platform plugin; \\fBoffscreen\\fR runs the window "
    "without any display.\n"
    ".TP\n.B TMPDIR\nWhere the text report of several runs with \\fB\\%\\-\\-history\\fR "
    "keeps their history lines until its end (see FILES); /tmp when not set.\n"
    ".SH EXAMPLES\n"
    ".TP\n.B karamerio \\%\\-\\-jackpot 100 \\%\\-\\-speed 50\n"
    "Opens the window with a jackpot in 100 games on average, at 20 frames a second.\n"
    ".TP\n.B karamerio \\%\\-\\-simulate 1000000 \\%\\-\\-seed 7\n"
    "Plays a million games and prints the counters; \\fBkaramerio \\%\\-\\-seed 7\\fR then "
    "plays the same games in the window.\n"
    ".TP\n.B karamerio \\%\\-\\-simulate 100000 \\%\\-\\-runs 1000 \\%\\-\\-format csv\n"
    "A thousand runs of 100000 games on all processors, one CSV line each.\n";

// What the program may write. Each file it writes when asked gets its own
// .TP entry after the paragraph.
constexpr const char* kFiles =
    ".SH FILES\n"
    "The program writes no file unless it is asked to, and keeps no settings, history or "
    "log between runs. What it may write when asked: the PNG file chosen in the data "
    "window's 画像を保存 dialog; and Qt's file dialog remembers the folder it last showed "
    "in the user's Qt configuration, \\fI~/.config/QtProject.conf\\fR.\n"
    ".PP\n"
    "The one exception is not a file anyone sees: the text report of several runs with "
    "\\fB\\%\\-\\-history\\fR holds their history lines back in an unnamed temporary file "
    "in TMPDIR until the summary before them is written. It has no name in any folder and "
    "goes when the program ends, however it ends.\n"
    ".TP\n.I run file\n"
    "A kept run, written by \\fB\\%\\-\\-save\\fR, \\fB\\%\\-\\-record\\fR and the data "
    "window's 記録を保存 to the file given or picked, and read by \\fB\\%\\-\\-resume\\fR. "
    "Binary, little\\-endian: the eight bytes 89 4B 52 4D 0D 0A 1A 0A, the format's version "
    "(32 bits, now 1), the length of what follows (64 bits), the sections SETS (seed, "
    "settings, frame interval, frames), MACH (the machine's state with its frame script), "
    "FACE (the strokes' colours and the face), RAND (the Mersenne Twister's state), SHOW "
    "(the six counters shown), HIST (the jackpot history, a line as games \\(mu 10 + digit "
    "in 7\\-bit groups) and RECD (the data window's record), each a four\\-letter tag, a "
    "64\\-bit length and its content, then the CRC\\-32 of everything before it. It is "
    "written to a new file in the same folder, flushed to the disk and renamed over the old "
    "one, so a crash leaves the old file or the new one. A file that is empty, truncated, "
    "damaged, of a newer version or whose numbers contradict each other is refused and left "
    "as it is; nothing in it is executed or used as a file name.\n"
    ".TP\n.I CSV file\n"
    "The data window's CSV に書き出す, to the file picked: a header line, then one line a "
    "bucket of games: first_game, last_game, min_balance, max_balance, last_balance, "
    "jackpots.\n";

} // namespace

// The order of the calls is the order of the sections, and the header must stay first because of
// its .TH. The date is the caller's, so a page can be built again later with the same content.
std::string manualPage(const std::string& version, const std::string& date) {
    std::ostringstream out;
    writeHeader(out, version, date);
    writeSynopsis(out);
    out << kDescription;
    writeOptions(out);
    // The blocks follow each other without a separator. Each ends with a newline, and a changed or
    // added block must too, or the .SH of the next one would land in the middle of a line and be
    // printed as text.
    out << kDataWindowAndKeeping << kOutputAndStatus << kEnvironmentAndExamples << kFiles;
    return out.str();
}

} // namespace karamerio
