#include "core/saving/run_file.h"

#include <zlib.h>

#include <array>
#include <bit>
#include <cstring>
#include <limits>
#include <optional>
#include <type_traits>
#include <sstream>
#include <vector>

#include "core/drums/start_lottery.h"

namespace karamerio {

namespace {

constexpr std::array<unsigned char, 8> kMagic = {0x89, 'K', 'R', 'M', 0x0D, 0x0A, 0x1A, 0x0A};
constexpr std::size_t kHeaderSize = kRunFileHeaderSize;
static_assert(kHeaderSize == 8 + 4 + 8); // magic, version, length
constexpr std::size_t kChecksumSize = 4;
constexpr std::size_t kSectionHeaderSize = 4 + 8; // tag, length
// The sections of this version, in file order.
constexpr std::array<const char*, 8> kSectionTags = {"SETS", "MACH", "FACE", "RAND",
                                                     "SHOW", "HIST", "RECD", "PLAN"};
// How many of them a version has: version 3 added the plan.
constexpr std::size_t sectionCount(std::uint32_t version) {
    return version >= 3 ? 8 : 7;
}
// The version a run is written in: the earliest that holds it, so that a
// run whose plan is unused still reads where version 2 is the newest.
std::uint32_t versionFor(const SavedRun& run) {
    return run.plan == RunPlan{} ? 2 : 3;
}

// Bytes out, little-endian. Every method takes the value it writes, so the
// field lists below serve both directions.
class ByteWriter {
public:
    void u8(std::uint8_t value) { bytes.push_back(static_cast<char>(value)); }
    void u32(std::uint32_t value) { little(value, 4); }
    void u64(std::uint64_t value) { little(value, 8); }
    void i8(std::int8_t value) { u8(static_cast<std::uint8_t>(value)); }
    void i16(std::int16_t value) { little(static_cast<std::uint16_t>(value), 2); }
    void i64(std::int64_t value) { little(static_cast<std::uint64_t>(value), 8); }
    // The bit pattern is stored, not a rounded decimal text, so a real comes back exactly as it
    // was.
    void f32(float value) { u32(std::bit_cast<std::uint32_t>(value)); }
    void f64(double value) { u64(std::bit_cast<std::uint64_t>(value)); }
    void flag(bool value) { u8(value ? 1 : 0); }
    void size(std::size_t value) { u64(value); }
    template <typename Enum> void enumeration(Enum value) { i64(static_cast<std::int64_t>(value)); }
    // Seven bits a byte, the lowest first, the high bit set on all but the last.
    void varint(std::uint64_t value) {
        // 300 goes out as 0xAC, 0x02: its low seven bits with the high bit set, then the remaining
        // 2. The cast to eight bits drops what the shift has yet to deliver.
        while (value >= 0x80) {
            u8(static_cast<std::uint8_t>(value | 0x80));
            value >>= 7;
        }
        u8(static_cast<std::uint8_t>(value));
    }
    // The shared field lists call fail() and ok() in both directions. The writer keeps no error
    // state, so ok() never ends their loops.
    bool fail(const char*) { return false; }
    bool ok() const { return true; }

    std::string bytes;

private:
    // Shifting by value, rather than copying memory, makes the byte order the same on every
    // processor.
    void little(std::uint64_t value, int count) {
        for (int i = 0; i < count; ++i) {
            bytes.push_back(static_cast<char>((value >> (8 * i)) & 0xFF));
        }
    }
};

// Bytes in, the same methods taking where the value goes. Reading past the
// end, or a value of a kind that cannot be (a flag of 2), stops it: every
// later read gives zero and problem() says what went wrong first.
class ByteReader {
public:
    explicit ByteReader(std::string_view bytes) : bytes_(bytes) {}

    void u8(std::uint8_t& value) { value = static_cast<std::uint8_t>(little(1)); }
    void u32(std::uint32_t& value) { value = static_cast<std::uint32_t>(little(4)); }
    void u64(std::uint64_t& value) { value = little(8); }
    void i8(std::int8_t& value) {
        value = static_cast<std::int8_t>(static_cast<std::uint8_t>(little(1)));
    }
    void i16(std::int16_t& value) {
        value = static_cast<std::int16_t>(static_cast<std::uint16_t>(little(2)));
    }
    void i64(std::int64_t& value) { value = static_cast<std::int64_t>(little(8)); }
    void f32(float& value) { value = std::bit_cast<float>(static_cast<std::uint32_t>(little(4))); }
    void f64(double& value) { value = std::bit_cast<double>(little(8)); }
    void flag(bool& value) {
        const std::uint64_t byte = little(1);
        if (byte > 1) {
            fail("a yes-or-no field is neither");
        }
        value = byte == 1;
    }
    void size(std::size_t& value) {
        const std::uint64_t read = little(8);
        if (read > std::numeric_limits<std::uint32_t>::max()) {
            fail("a count is larger than any the file writes");
        }
        value = ok_ ? static_cast<std::size_t>(read) : 0;
    }
    // Only a value the enumeration's type holds: the writer's 8 bytes are
    // its sign-extension, so any other bytes are not a file it writes.
    template <typename Enum> void enumeration(Enum& value) {
        using Underlying = std::underlying_type_t<Enum>;
        const auto read = static_cast<std::int64_t>(little(8));
        if (read < std::numeric_limits<Underlying>::min() ||
            read > std::numeric_limits<Underlying>::max()) {
            fail("an enumerated field holds bytes the file never writes");
        }
        value = static_cast<Enum>(static_cast<Underlying>(ok_ ? read : 0));
    }
    // In as few bytes as the number takes: a longer spelling of it (a
    // trailing zero group, bits beyond 64) is not one the writer makes.
    void varint(std::uint64_t& value) {
        value = 0;
        for (int shift = 0; shift < 64; shift += 7) {
            const std::uint64_t byte = little(1);
            if ((shift > 0 && byte == 0) || (shift == 63 && byte > 1)) {
                fail("a number is written in more bytes than it takes");
                return;
            }
            value |= (byte & 0x7F) << shift;
            if ((byte & 0x80) == 0) {
                return;
            }
        }
        fail("a number is longer than any the file writes");
    }
    std::string_view take(std::size_t count) {
        if (!ok_ || count > bytes_.size() - at_) {
            fail("the sections run past the end");
            return {};
        }
        const std::string_view part = bytes_.substr(at_, count);
        at_ += count;
        return part;
    }
    bool fail(const char* problem) {
        if (ok_) {
            problem_ = problem;
        }
        ok_ = false;
        return false;
    }
    bool ok() const { return ok_; }
    bool atEnd() const { return at_ == bytes_.size(); }
    std::size_t remaining() const { return bytes_.size() - at_; }
    const std::string& problem() const { return problem_; }

private:
    std::uint64_t little(int count) {
        // A field is read whole or not at all: on failure the position stays where it was and the
        // value is 0.
        if (!ok_ || static_cast<std::size_t>(count) > bytes_.size() - at_) {
            fail("a section ends in the middle of a field");
            return 0;
        }
        std::uint64_t value = 0;
        for (int i = 0; i < count; ++i) {
            // Plain char may be signed; without the step through unsigned char, a byte of 0x80 or
            // more would spread ones over the higher bytes.
            value |= std::uint64_t{static_cast<unsigned char>(bytes_[at_ + i])} << (8 * i);
        }
        at_ += static_cast<std::size_t>(count);
        return value;
    }

    // A view, not a copy: the bytes must outlive the reader.
    std::string_view bytes_;
    std::size_t at_ = 0;
    bool ok_ = true;
    std::string problem_;
};

// The fields of each part, in file order, for writing (Io = ByteWriter,
// const parts) and reading (ByteReader, parts to fill). A field renamed in
// the machine is renamed here; a field added goes at the end of its section
// in a new version of the file.

template <typename Io, typename Settings> void settingsFields(Io& io, Settings& settings) {
    // This list serves the run's settings, the latest game's and those of each stretch in the
    // ledger, so a change here alters the layout of three sections.
    io.i16(settings.jackpotDenominator);
    io.f32(settings.reachProbability);
    io.f32(settings.spinEfficiency);
    io.i16(settings.speedInterval);
}

// The latest game's outcome: 0 for none (before the first game of a run).
void outcomeField(ByteWriter& io, const std::optional<LotteryOutcome>& outcome) {
    // Zero is taken to mean none, so an outcome whose own value was 0 would read back as no
    // outcome.
    io.i16(outcome ? static_cast<std::int16_t>(*outcome) : std::int16_t{0});
}
void outcomeField(ByteReader& io, std::optional<LotteryOutcome>& outcome) {
    std::int16_t value = 0;
    io.i16(value);
    outcome = value == 0 ? std::nullopt
                         : std::optional<LotteryOutcome>(static_cast<LotteryOutcome>(value));
}

template <typename Io, typename State> void stateFields(Io& io, State& state) {
    // The script up to the game's last frame: rows beyond it are left from
    // longer games before and never read again (a reader has them zero).
    io.i16(state.frameCount);
    // When reading, frameCount has just come from the file and is about to index the table, so it
    // must be checked before the loop.
    if (state.frameCount < 0 || state.frameCount >= kFrameRows) {
        io.fail("the game's script is longer than the script's table");
        return;
    }
    // Frame 0 is included: a frameCount of 99 stands for 100 rows of 11 values, 2200 bytes.
    for (int frame = 0; frame <= state.frameCount; ++frame) {
        for (auto& value : state.frameScript[static_cast<std::size_t>(frame)]) {
            io.i16(value);
        }
    }
    io.i16(state.playIndex);
    io.flag(state.scriptFinished);
    outcomeField(io, state.lastOutcome);
    settingsFields(io, state.lastSettings);
    io.i64(state.totalGames);
    io.i64(state.jackpotCount);
    io.i64(state.reachCount);
    io.i64(state.ballsHeld);
    io.i64(state.gamesSinceJackpotShown);
    io.i64(state.historyMemo.games);
    io.i8(state.historyMemo.digit);
    for (auto& steps : state.jackpotStepTable) {
        io.i16(steps);
    }
}

template <typename Io, typename Display> void displayFields(Io& io, Display& display) {
    // The references are deduced with auto&, so they are const when writing and assignable when
    // reading; a plain auto would make the reader fill copies.
    for (auto& drum : display.lineColour) {
        for (auto& colour : drum) {
            io.u32(colour);
        }
    }
    io.enumeration(display.face);
}

template <typename Io, typename Run> void runFields(Io& io, Run& run) {
    io.u64(run.seed);
    settingsFields(io, run.settings);
    io.i16(run.frameInterval);
    io.i64(run.frames);
}

// A line of the plan: whether it is set, then its yen (0 when it is not).
void lineField(ByteWriter& io, const std::optional<std::int64_t>& line) {
    io.flag(line.has_value());
    io.i64(line.value_or(0));
}
void lineField(ByteReader& io, std::optional<std::int64_t>& line) {
    bool set = false;
    std::int64_t yen = 0;
    io.flag(set);
    io.i64(yen);
    if (!set && yen != 0) {
        io.fail("a line of the plan that is not set holds yen");
    }
    line = set ? std::optional<std::int64_t>(yen) : std::nullopt;
}

template <typename Io, typename Plan> void planFields(Io& io, Plan& plan) {
    lineField(io, plan.budget);
    lineField(io, plan.target);
    io.enumeration(plan.unit);
    io.i64(plan.timeLeft);
    io.flag(plan.stopOnLine);
}

template <typename Io, typename Counters> void counterFields(Io& io, Counters& counters) {
    for (auto& value : counters) {
        io.i64(value);
    }
}

} // namespace

// The record's fields, private to its classes; only the file sees them.
struct RecordFields {
    template <typename Io, typename Store> static void slump(Io& io, Store& store) {
        // These four values decide how many buckets follow, so they come before them.
        io.size(store.used_);
        io.i64(store.width_);
        io.i64(store.inLast_);
        io.i64(store.games_);
        // The width must be a power of two up to 2^50. An empty store has width 1 and no games;
        // otherwise every bucket but the last is full. With 3 buckets of width 4 and 2 games in
        // the last, games_ must be 2 x 4 + 2 = 10.
        const std::int64_t width = store.width_;
        // The shape first: the buckets are read only into the store's room.
        if (store.used_ > SlumpStore::kCapacity || width < 1 || width > (std::int64_t{1} << 50) ||
            (width & (width - 1)) != 0 ||
            (store.used_ == 0
                 ? store.inLast_ != 0 || store.games_ != 0 || width != 1
                 : store.inLast_ < 1 || store.inLast_ > width ||
                       store.games_ !=
                           static_cast<std::int64_t>(store.used_ - 1) * width + store.inLast_)) {
            io.fail("the balance record's shape contradicts its games");
            return;
        }
        // The reader stops at the first bucket it cannot complete instead of running through the
        // rest with zeros.
        for (std::size_t i = 0; i < store.used_ && io.ok(); ++i) {
            auto& bucket = store.buckets_[i];
            io.i64(bucket.minBalance);
            io.i64(bucket.maxBalance);
            io.i64(bucket.lastBalance);
            io.i64(bucket.jackpots);
        }
    }

    template <typename Io, typename Histogram> static void droughts(Io& io, Histogram& histogram) {
        // No count goes before these values: the reader takes as many as counts_ holds, so
        // changing its size changes the file's layout.
        for (auto& count : histogram.counts_) {
            io.i64(count);
        }
        io.i64(histogram.droughts_);
        io.i64(histogram.longest_);
    }

    template <typename Io, typename Totals> static void totals(Io& io, Totals& totals) {
        io.f64(totals.ballsPaid);
        io.f64(totals.ballsBooked);
        io.f64(totals.reaches);
        io.f64(totals.jackpotVariance);
    }

    template <typename Io, typename Ledger>
    static void ledger(Io& io, Ledger& ledger, std::uint32_t version) {
        io.size(ledger.used_);
        io.i64(ledger.games_);
        if (ledger.used_ > ExpectationLedger::kMaxStretches || ledger.games_ < 0 ||
            (ledger.used_ == 0) != (ledger.games_ == 0)) {
            io.fail("the expectations' stretches contradict their games");
            return;
        }
        std::int64_t previous = -1;
        bool anyMerged = false;
        for (std::size_t i = 0; i < ledger.used_ && io.ok(); ++i) {
            auto& stretch = ledger.stretches_[i];
            io.i64(stretch.firstGame);
            totals(io, stretch.atStart);
            io.f64(stretch.perGame.jackpotProbability);
            io.f64(stretch.perGame.reachProbability);
            io.f64(stretch.perGame.ballsPaid);
            io.f64(stretch.perGame.ballsBooked);
            settingsFields(io, stretch.settings);
            io.flag(stretch.merged);
            if (stretch.firstGame <= previous || stretch.firstGame >= ledger.games_ ||
                (i == 0 && stretch.firstGame != 0)) {
                io.fail("the expectations' stretches are out of order");
                return;
            }
            previous = stretch.firstGame;
            anyMerged = anyMerged || stretch.merged;
        }
        if constexpr (!std::is_const_v<Ledger>) {
            if (version < 2) {
                // Files before version 2 kept neither a stretch's jackpots
                // nor the odds that merged stretches were played at.
                ledger.jackpotsKnown_ = false;
                ledger.mergedOddsKnown_ = !anyMerged;
                // They merged a stretch at its first piece's jackpot
                // probability; the balls paid a game are the true average.
                for (std::size_t i = 0; i < ledger.used_; ++i) {
                    auto& perGame = ledger.stretches_[i].perGame;
                    if (ledger.stretches_[i].merged) {
                        perGame.jackpotProbability = perGame.ballsPaid / kBallsPerJackpot;
                    }
                }
            }
        }
    }

    // Since version 2, at the end of the record: whether each stretch's
    // jackpots are known and whether the merged stretches' odds are (a run
    // begun in a file of version 1 never learns them), then each stretch's
    // jackpots, then the games of the merged stretches by jackpot denominator
    // (a count, then each denominator with its games), each where known.
    template <typename Io, typename Ledger>
    static void ledgerJackpots(Io& io, Ledger& ledger) {
        io.flag(ledger.jackpotsKnown_);
        io.flag(ledger.mergedOddsKnown_);
        if (ledger.jackpotsKnown_) {
            for (std::size_t i = 0; i < ledger.used_ && io.ok(); ++i) {
                io.i64(ledger.stretches_[i].jackpots);
            }
        }
        if (ledger.mergedOddsKnown_) {
            mergedOdds(io, ledger);
        }
    }
    template <typename Ledger> static void mergedOdds(ByteWriter& io, Ledger& ledger) {
        io.size(ledger.mergedByDenominator_.size());
        for (const auto& [denominator, games] : ledger.mergedByDenominator_) {
            io.i16(denominator);
            io.i64(games);
        }
    }
    // What they hold is checked with the rest of the run (run_checks.cpp);
    // here only that there are no more entries than denominators.
    template <typename Ledger> static void mergedOdds(ByteReader& io, Ledger& ledger) {
        std::size_t count = 0;
        io.size(count);
        if (count > static_cast<std::size_t>(kJackpotSlider.maximum)) {
            io.fail("the merged stretches' odds have too many denominators");
            return;
        }
        for (std::size_t i = 0; i < count && io.ok(); ++i) {
            std::int16_t denominator = 0;
            std::int64_t games = 0;
            io.i16(denominator);
            io.i64(games);
            if (!ledger.mergedByDenominator_.emplace(denominator, games).second) {
                io.fail("the merged stretches' odds name a denominator twice");
                return;
            }
        }
    }

    template <typename Io, typename Record>
    static void record(Io& io, Record& record, std::uint32_t version) {
        slump(io, record.slump_);
        droughts(io, record.droughts_);
        ledger(io, record.ledger_, version);
        io.i64(record.jackpots_);
        io.i64(record.reaches_);
        io.i64(record.ballsHeld_);
        io.i64(record.openDrought_);
        if (version >= 2) {
            ledgerJackpots(io, record.ledger_);
        }
    }
};

namespace {

// A section: its tag, its length, its content.
template <typename Write> void writeSection(ByteWriter& out, const char* tag, Write write) {
    // The length stands before the content, so the content is built in a buffer of its own and
    // measured first.
    ByteWriter content;
    write(content);
    // Exactly four characters are taken, without a terminator, so a tag must have at least four.
    out.bytes.append(tag, 4);
    out.u64(content.bytes.size());
    out.bytes += content.bytes;
}

// Reads the section `tag` with `read`, which must use all of it.
template <typename Read> bool readSection(ByteReader& in, const char* tag, Read read) {
    const std::string_view found = in.take(4);
    std::uint64_t length = 0;
    in.u64(length);
    if (!in.ok()) {
        return false;
    }
    if (found != std::string_view(tag, 4)) {
        return in.fail("a section is missing or out of order");
    }
    // Where size_t is narrower than 64 bits, the length is capped instead of cut down, so an
    // oversized one fails in take(). The section gets its own reader, which cannot run on into the
    // next section.
    ByteReader content(in.take(static_cast<std::size_t>(
        std::min<std::uint64_t>(length, std::numeric_limits<std::size_t>::max()))));
    if (!in.ok()) {
        return false;
    }
    read(content);
    // Leftover bytes count as a problem only if the fields themselves were read without one.
    if (content.ok() && !content.atEnd()) {
        content.fail("a section is longer than its fields");
    }
    if (!content.ok()) {
        // fail() copies the text into the outer reader, so it outlives the section's reader.
        return in.fail(content.problem().c_str());
    }
    return true;
}

// The generator as the standard library writes it: its words and where it
// stands in them.
std::vector<std::uint64_t> generatorWords(const std::mt19937_64& engine) {
    std::ostringstream text;
    text << engine;
    std::istringstream numbers(text.str());
    std::vector<std::uint64_t> words;
    // The extraction fails at the end of the text, which ends the loop before anything more is
    // stored.
    for (std::uint64_t word = 0; numbers >> word;) {
        words.push_back(word);
    }
    return words;
}

bool generatorFromWords(const std::vector<std::uint64_t>& words, std::mt19937_64& engine) {
    constexpr std::size_t kStateWords = std::mt19937_64::state_size;
    // The last word is the position, which may equal the number of state words but not exceed it.
    if (words.size() != kStateWords + 1 || words.back() > kStateWords) {
        return false;
    }
    std::ostringstream text;
    for (const std::uint64_t word : words) {
        text << word << ' ';
    }
    std::istringstream in(text.str());
    in >> engine;
    // Writing the engine out again and comparing shows that it took every word unchanged; a state
    // altered on the way in is refused.
    return !in.fail() && generatorWords(engine) == words;
}

std::uint32_t checksumOf(std::string_view bytes) {
    // With a null buffer crc32 returns its starting value. Each call below continues from the last
    // result, so the pieces give the same checksum as one pass.
    uLong crc = crc32(0L, Z_NULL, 0);
    // zlib takes a length of at most 4 GiB a call.
    for (std::size_t at = 0; at < bytes.size();) {
        const std::size_t part = std::min<std::size_t>(bytes.size() - at, 1u << 30);
        crc =
            crc32(crc, reinterpret_cast<const Bytef*>(bytes.data() + at), static_cast<uInt>(part));
        at += part;
    }
    return static_cast<std::uint32_t>(crc);
}

// There is no bounds check here: the caller must know that at + count lies within the bytes.
std::uint64_t littleAt(std::string_view bytes, std::size_t at, int count) {
    std::uint64_t value = 0;
    for (int i = 0; i < count; ++i) {
        value |= std::uint64_t{static_cast<unsigned char>(bytes[at + i])} << (8 * i);
    }
    return value;
}

RunFileError problem(RunFileProblem kind, std::string detail = {}) {
    return {kind, std::move(detail), 0};
}

} // namespace

std::string describe(const RunFileError& error) {
    switch (error.problem) {
    case RunFileProblem::None:
        return {};
    case RunFileProblem::Empty:
        return "the file is empty";
    case RunFileProblem::NotARunFile:
        return "not a karamerio run file";
    case RunFileProblem::Truncated:
        return "the file is truncated";
    case RunFileProblem::Damaged:
        return "the file is damaged (" +
               (error.detail.empty() ? std::string("its checksum does not match") : error.detail) +
               ")";
    case RunFileProblem::WrongLength:
        return "the file is damaged (it is longer than its header says)";
    case RunFileProblem::UnknownVersion:
        return "the file has version 0, which no version of karamerio writes";
    case RunFileProblem::NewerVersion:
        return "the file was written by a newer version of karamerio (file version " +
               std::to_string(error.version) + ", this one reads up to " +
               std::to_string(kRunFileVersion) + ")";
    case RunFileProblem::Contradiction:
        return "the run contradicts itself: " + error.detail;
    }
    return {};
}

std::string encodeRun(const SavedRun& run) {
    ByteWriter sections;
    writeSection(sections, "SETS", [&](ByteWriter& io) { runFields(io, run); });
    writeSection(sections, "MACH", [&](ByteWriter& io) { stateFields(io, run.state); });
    writeSection(sections, "FACE", [&](ByteWriter& io) { displayFields(io, run.display); });
    writeSection(sections, "RAND", [&](ByteWriter& io) {
        const std::vector<std::uint64_t> words = generatorWords(run.generator);
        io.size(words.size());
        for (const std::uint64_t word : words) {
            io.u64(word);
        }
    });
    writeSection(sections, "SHOW", [&](ByteWriter& io) { counterFields(io, run.shownCounters); });
    writeSection(sections, "HIST", [&](ByteWriter& io) {
        // Most droughts are short: a line is its games x 10 + its digit, in
        // as few bytes as that takes (two at the default odds).
        io.size(run.history.size());
        for (const HistoryEntry& entry : run.history) {
            io.varint(static_cast<std::uint64_t>(entry.games) * 10 +
                      static_cast<std::uint64_t>(entry.digit));
        }
    });
    const std::uint32_t version = versionFor(run);
    writeSection(sections, "RECD",
                 [&](ByteWriter& io) { RecordFields::record(io, run.record, version); });
    if (sectionCount(version) > 7) {
        writeSection(sections, "PLAN", [&](ByteWriter& io) { planFields(io, run.plan); });
    }

    ByteWriter file;
    file.bytes.assign(reinterpret_cast<const char*>(kMagic.data()), kMagic.size());
    file.u32(version);
    file.u64(sections.bytes.size());
    file.bytes += sections.bytes;
    file.u32(checksumOf(file.bytes));
    return file.bytes;
}

RunFileError checkRunFileHeader(std::string_view head, std::uint64_t fileSize) {
    if (fileSize == 0) {
        return problem(RunFileProblem::Empty);
    }
    const std::size_t magicBytes = std::min(head.size(), kMagic.size());
    if (std::memcmp(head.data(), kMagic.data(), magicBytes) != 0) {
        return problem(RunFileProblem::NotARunFile);
    }
    if (head.size() < kRunFileHeaderSize || fileSize < kHeaderSize + kChecksumSize) {
        return problem(RunFileProblem::Truncated);
    }
    const std::uint64_t length = littleAt(head, 12, 8);
    const std::uint64_t room = fileSize - kHeaderSize - kChecksumSize;
    if (length > room) {
        return problem(RunFileProblem::Truncated);
    }
    if (length < room) {
        return problem(RunFileProblem::WrongLength);
    }
    return {};
}

RunFileError checkSectionTable(std::uint64_t fileSize, const ReadAt& readAt) {
    std::array<char, kRunFileHeaderSize> head{};
    if (!readAt(0, head.data(), head.size())) {
        return {};
    }
    // Versions 1 and 2 have the same sections, 3 one more; another
    // version's are its own.
    const auto version =
        static_cast<std::uint32_t>(littleAt(std::string_view(head.data(), head.size()), 8, 4));
    if (version == 0 || version > kRunFileVersion) {
        return {};
    }
    const std::uint64_t end = fileSize - kChecksumSize;
    std::uint64_t at = kHeaderSize;
    for (std::size_t i = 0; i < sectionCount(version); ++i) {
        const char* tag = kSectionTags[i];
        std::array<char, kSectionHeaderSize> section{};
        if (end - at < kSectionHeaderSize || !readAt(at, section.data(), section.size())) {
            return problem(RunFileProblem::Damaged, "its sections run past its end");
        }
        if (std::string_view(section.data(), 4) != std::string_view(tag, 4)) {
            return problem(RunFileProblem::Damaged, "a section is missing or out of order");
        }
        const std::uint64_t length =
            littleAt(std::string_view(section.data(), section.size()), 4, 8);
        at += kSectionHeaderSize;
        if (length > end - at) {
            return problem(RunFileProblem::Damaged, "its sections run past its end");
        }
        at += length;
    }
    if (at != end) {
        return problem(RunFileProblem::Damaged, "it has sections this version does not know");
    }
    return {};
}

namespace {

// Everything of a file but its fields: its header, its sections' table, its
// checksum and its version, in the order that reads the least first.
RunFileError checkFrame(std::string_view bytes) {
    const RunFileError header =
        checkRunFileHeader(bytes.substr(0, kRunFileHeaderSize), bytes.size());
    if (header.problem != RunFileProblem::None) {
        return header;
    }
    const RunFileError table =
        checkSectionTable(bytes.size(), [&](std::uint64_t at, char* into, std::size_t count) {
            std::memcpy(into, bytes.data() + at, count);
            return true;
        });
    if (table.problem != RunFileProblem::None) {
        return table;
    }
    const std::size_t end = bytes.size() - kChecksumSize;
    if (checksumOf(bytes.substr(0, end)) != littleAt(bytes, end, 4)) {
        return problem(RunFileProblem::Damaged);
    }
    // The version once the checksum says the bytes are the writer's.
    const auto version = static_cast<std::uint32_t>(littleAt(bytes, 8, 4));
    if (version == 0) {
        return problem(RunFileProblem::UnknownVersion);
    }
    if (version > kRunFileVersion) {
        return {RunFileProblem::NewerVersion, {}, version};
    }
    return {};
}

void readGenerator(ByteReader& io, std::mt19937_64& generator) {
    std::size_t count = 0;
    io.size(count);
    if (count > 2 * std::mt19937_64::state_size) {
        io.fail("the generator's state has too many words");
        return;
    }
    std::vector<std::uint64_t> words(count);
    for (std::uint64_t& word : words) {
        io.u64(word);
    }
    if (io.ok() && !generatorFromWords(words, generator)) {
        io.fail("the generator's state is not one a generator can be in");
    }
}

void readHistory(ByteReader& io, std::vector<HistoryEntry>& history) {
    std::size_t count = 0;
    io.size(count);
    // Every line takes at least a byte: a count beyond the bytes left is a
    // lie, refused before anything is made for it.
    if (count > io.remaining()) {
        io.fail("more history lines than the file has bytes");
        return;
    }
    history.resize(count);
    for (HistoryEntry& entry : history) {
        std::uint64_t packed = 0;
        io.varint(packed);
        if (packed / 10 > static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max())) {
            io.fail("a history line's games are out of range");
            return;
        }
        entry.games = static_cast<std::int64_t>(packed / 10);
        entry.digit = static_cast<std::int8_t>(packed % 10);
    }
}

} // namespace

RunFileError decodeRun(std::string_view bytes, SavedRun& run) {
    if (RunFileError frame = checkFrame(bytes); frame.problem != RunFileProblem::None) {
        return frame;
    }
    const std::uint64_t length = bytes.size() - kHeaderSize - kChecksumSize;
    const auto version = static_cast<std::uint32_t>(littleAt(bytes, 8, 4)); // checked by the frame
    ByteReader in(bytes.substr(kHeaderSize, length));
    readSection(in, "SETS", [&](ByteReader& io) { runFields(io, run); });
    readSection(in, "MACH", [&](ByteReader& io) {
        run.state.frameScript = {};
        stateFields(io, run.state);
    });
    readSection(in, "FACE", [&](ByteReader& io) { displayFields(io, run.display); });
    readSection(in, "RAND", [&](ByteReader& io) { readGenerator(io, run.generator); });
    readSection(in, "SHOW", [&](ByteReader& io) { counterFields(io, run.shownCounters); });
    readSection(in, "HIST", [&](ByteReader& io) { readHistory(io, run.history); });
    readSection(in, "RECD", [&](ByteReader& io) {
        run.record.clear();
        RecordFields::record(io, run.record, version);
    });
    run.plan = RunPlan{}; // a file before the plan has none
    if (sectionCount(version) > 7) {
        readSection(in, "PLAN", [&](ByteReader& io) { planFields(io, run.plan); });
        if (in.ok() && versionFor(run) != version) {
            in.fail("the plan's section holds the plan of a run without one");
        }
    }
    if (in.ok() && !in.atEnd()) {
        in.fail("there are sections this version does not know");
    }
    if (!in.ok()) {
        return problem(RunFileProblem::Contradiction, in.problem());
    }
    std::string contradiction = contradictionIn(run);
    if (!contradiction.empty()) {
        return problem(RunFileProblem::Contradiction, std::move(contradiction));
    }
    return {};
}

} // namespace karamerio
