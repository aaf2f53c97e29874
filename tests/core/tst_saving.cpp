// A run kept in a file: going on from the file plays exactly the games the
// uninterrupted run plays, and a file that is not a good run file is refused,
// whatever is wrong with it, without reading a byte beyond what it holds.

#include <QtTest>

#include <bit>

#include <zlib.h>

#include <cmath>
#include <limits>
#include <memory>
#include <sstream>

#include "core/machine/game_composition.h"
#include "core/saving/record_csv.h"
#include "core/saving/run_file.h"
#include "core/simulation/simulation.h"
#include "tests/support/slider_settings.h"

using namespace karamerio;
using karamerio::testing::settingsOf;

// Plays runs, passes them through encodeRun and decodeRun, and checks that a good file continues
// exactly like the unbroken run and that a bad one is refused with the expected problem. Edits to
// raw bytes are either left with a wrong checksum, to be reported as damage, or resealed so that
// they reach the checks behind it. Edits to a decoded run are encoded afresh and test whether its
// numbers agree. A last test covers the CSV export of the record. Registering the problem enum
// with Qt's metatypes lets the test tables hold it as a column.
Q_DECLARE_METATYPE(karamerio::RunFileProblem)

namespace {

// Starts a new run and plays the given number of games from its beginning. The same settings and
// seed give the same run, which is what lets the tests build one twice and compare.
std::unique_ptr<SavedRun> playedRun(const MachineSettings& settings, std::uint64_t seed,
                                    std::int64_t games) {
    auto run = std::make_unique<SavedRun>();
    startRun(*run, settings, seed);
    continueRun(*run, games, false);
    return run;
}

// Returns null when the file is refused, after logging the reason, so the caller has to check the
// pointer before using it.
std::unique_ptr<SavedRun> throughFile(const SavedRun& run) {
    auto read = std::make_unique<SavedRun>();
    const RunFileError error = decodeRun(encodeRun(run), *read);
    if (error.problem != RunFileProblem::None) {
        qWarning("%s", describe(error).c_str());
        return nullptr;
    }
    return read;
}

// The size is passed along because the file holds zero bytes, and a QByteArray made from the
// pointer alone would end at the first one.
QByteArray bytesOf(const std::string& text) {
    return QByteArray(text.data(), static_cast<qsizetype>(text.size()));
}

// The checksum made right again after an edit, as a careful forger would.
void resealed(std::string& bytes) {
    // The checksum fills the last four bytes and covers everything before them. Shorter input
    // would make this subtraction wrap round.
    const std::size_t end = bytes.size() - 4;
    const uLong crc =
        crc32(0L, reinterpret_cast<const Bytef*>(bytes.data()), static_cast<uInt>(end));
    // Stored lowest byte first: a checksum of 0x12345678 is written as 78 56 34 12.
    for (int i = 0; i < 4; ++i) {
        bytes[end + static_cast<std::size_t>(i)] = static_cast<char>((crc >> (8 * i)) & 0xFF);
    }
}

// For tests that only need the verdict; the decoded run is dropped.
RunFileError decoded(const std::string& bytes) {
    SavedRun run;
    return decodeRun(bytes, run);
}

// The file's layout as the format lays it out: a 20-byte header (magic,
// version, the sections' length), then sections of a 4-letter tag, an
// 8-byte length and the content, then the checksum.
std::uint64_t littleAt(const std::string& bytes, std::size_t at, int count) {
    std::uint64_t value = 0;
    for (int i = 0; i < count; ++i) {
        value |= std::uint64_t{static_cast<unsigned char>(bytes[at + static_cast<std::size_t>(i)])}
                 << (8 * i);
    }
    return value;
}

void putLittle(std::string& bytes, std::size_t at, std::uint64_t value, int count) {
    for (int i = 0; i < count; ++i) {
        bytes[at + static_cast<std::size_t>(i)] = static_cast<char>((value >> (8 * i)) & 0xFF);
    }
}

// Where the content of the section `tag` starts.
std::size_t sectionAt(const std::string& bytes, const char* tag) {
    for (std::size_t at = 20; at + 12 <= bytes.size() - 4;) {
        if (bytes.compare(at, 4, tag) == 0) {
            return at + 12;
        }
        at += 12 + static_cast<std::size_t>(littleAt(bytes, at + 4, 8));
    }
    qFatal("no section %s", tag);
}

// Bytes put into the section `tag` at `offset`, its length and the
// header's grown to match, and the checksum made right.
std::string inserted(std::string bytes, const char* tag, std::size_t offset,
                     const std::string& extra) {
    const std::size_t content = sectionAt(bytes, tag);
    putLittle(bytes, content - 8, littleAt(bytes, content - 8, 8) + extra.size(), 8);
    putLittle(bytes, 12, littleAt(bytes, 12, 8) + extra.size(), 8);
    bytes.insert(content + offset, extra);
    resealed(bytes);
    return bytes;
}

// The record's fields, in the order the file writes them (RECD): the
// balance store (4 counts, then 4 numbers a bucket), the drought histogram
// (100 bins, the droughts, the longest), the stretches (2 counts, then per
// stretch its first game, 4 sums, 4 figures a game, the settings, merged),
// then the jackpots, reaches, balls held and open drought.
struct RecordLayout {
    std::size_t buckets = 0; // where the first bucket starts
    std::size_t bucketCount = 0;
    std::size_t droughts = 0;  // where the histogram's first bin starts
    std::size_t stretches = 0; // where the first stretch starts
    std::size_t stretchCount = 0;
    std::size_t ballsHeld = 0;
    std::size_t openDrought = 0;
    std::size_t known = 0; // whether the stretches' jackpots are known, a byte
    static constexpr std::size_t kBucketSize = 32;
    static constexpr std::size_t kStretchSize = 8 + 32 + 32 + 12 + 1;
    static constexpr std::size_t kBooked = 8 + 32 + 24; // in a stretch

    static constexpr std::size_t kPerGame = 8 + 32;  // in a stretch
    static constexpr std::size_t kSettings = 8 + 64; // in a stretch
    static constexpr std::size_t kEfficiency = kSettings + 2 + 4;
    explicit RecordLayout(const std::string& bytes) {
        const std::size_t record = sectionAt(bytes, "RECD");
        bucketCount = static_cast<std::size_t>(littleAt(bytes, record, 8));
        buckets = record + 32;
        droughts = buckets + bucketCount * kBucketSize;
        stretchCount = static_cast<std::size_t>(littleAt(bytes, droughts + 100 * 8 + 16, 8));
        stretches = droughts + 100 * 8 + 16 + 16;
        // After the stretches: the jackpots, the reaches, the balls held and
        // the open drought, then what the stretches' jackpots and odds are.
        ballsHeld = stretches + stretchCount * kStretchSize + 16;
        openDrought = ballsHeld + 8;
        known = openDrought + 8;
    }
};

void putDouble(std::string& bytes, std::size_t at, double value) {
    putLittle(bytes, at, std::bit_cast<std::uint64_t>(value), 8);
}

// A run played from `seed` until its latest game is `outcome`, with the
// count of reaches (jackpots included) at `reaches`.
std::unique_ptr<SavedRun> runEndingOn(LotteryOutcome outcome, std::int64_t reaches) {
    auto run = std::make_unique<SavedRun>();
    startRun(*run, settingsOf(500, 5, 10), 11);
    while (run->state.lastOutcome != outcome || run->state.reachCount != reaches) {
        continueRun(*run, 1, false);
        if (run->state.reachCount > reaches + 1) {
            qFatal("no game of that outcome at that count");
        }
    }
    return run;
}

} // namespace

class TestSaving : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void resumedRunGoesOnAsTheUninterruptedOne_data();
    void resumedRunGoesOnAsTheUninterruptedOne();
    void badFilesAreRefused_data();
    void badFilesAreRefused();
    void stretchEndingOnAJackpotReadsBack();
    void everyPrefixIsRefused();
    void planIsKeptFromVersion3_data();
    void planIsKeptFromVersion3();
    void sealedCorruptionIsCheckedOrHarmless();
    void recordCsvHasOneRowABucket();
};

void TestSaving::resumedRunGoesOnAsTheUninterruptedOne_data() {
    QTest::addColumn<int>("jackpot"); // 0: the defaults
    QTest::addColumn<int>("reach");
    QTest::addColumn<int>("efficiency");
    QTest::addColumn<quint64>("seed");
    QTest::addColumn<qint64>("cut");
    QTest::addColumn<qint64>("games");
    QTest::addColumn<int>("jackpotAfter"); // new settings from the cut; 0: unchanged

    QTest::newRow("defaults, a cut after the first game")
        << 0 << 0 << 0 << quint64{1} << 1LL << 3000LL << 0;
    QTest::newRow("defaults, a cut mid-run") << 0 << 0 << 0 << quint64{7} << 1234LL << 4000LL << 0;
    // This row and the next take the largest and the smallest 64-bit seed, so both ends of the
    // range pass through the file.
    QTest::newRow("frequent jackpots, costly games")
        << 20 << 2 << 100 << ~quint64{0} << 5000LL << 9000LL << 0;
    QTest::newRow("rare jackpots, cheap games")
        << 500 << 50 << 1 << quint64{0} << 2500LL << 6000LL << 0;
    // The simulation checks for a stop every 2^14 games.
    QTest::newRow("a cut at the end of a stretch of checks")
        << 0 << 0 << 0 << quint64{3} << 16384LL << 20000LL << 0;
    // The one row that changes settings: the jackpot value goes from 240 to 30 after game 3000,
    // while reach and efficiency keep their values.
    QTest::newRow("new settings from the cut")
        << 240 << 5 << 18 << quint64{42} << 3000LL << 7000LL << 30;
}

void TestSaving::resumedRunGoesOnAsTheUninterruptedOne() {
    QFETCH(int, jackpot);
    QFETCH(int, reach);
    QFETCH(int, efficiency);
    QFETCH(quint64, seed);
    QFETCH(qint64, cut);
    QFETCH(qint64, games);
    QFETCH(int, jackpotAfter);
    const MachineSettings settings = settingsOf(jackpot, reach, efficiency);
    MachineSettings after = settings;
    if (jackpotAfter > 0) {
        storeSliderValues(after, {jackpotAfter, reach, efficiency, 10});
    }

    // Uninterrupted: the first games, the settings changed, the rest.
    const std::unique_ptr<SavedRun> whole = playedRun(settings, seed, cut);
    // Changed only once the games before the cut are played; any earlier and those games would
    // differ from the resumed run's.
    whole->settings = after;
    // The count is of further games, not the total: with a cut at 1234 and 4000 games in all, 2766
    // are played here.
    const RunResult uninterrupted = continueRun(*whole, games - cut, true);

    // Kept in a file at the cut, read back, played on.
    const std::unique_ptr<SavedRun> first = playedRun(settings, seed, cut);
    const std::unique_ptr<SavedRun> resumed = throughFile(*first);
    QVERIFY(resumed != nullptr);
    // The file carries the settings in force at the cut, so the new ones go in after reading, at
    // the same point as in the uninterrupted run.
    resumed->settings = after;
    const RunResult goneOn = continueRun(*resumed, games - cut, true);

    // The result counts from the run's first game, not from the cut.
    QCOMPARE(goneOn.games, games);
    QCOMPARE(goneOn.frames, uninterrupted.frames);
    QCOMPARE(goneOn.jackpots, uninterrupted.jackpots);
    QCOMPARE(goneOn.reaches, uninterrupted.reaches);
    QCOMPARE(goneOn.balls, uninterrupted.balls);
    QCOMPARE(goneOn.gamesSinceJackpot, uninterrupted.gamesSinceJackpot);
    QCOMPARE(goneOn.longestDrought, uninterrupted.longestDrought);
    QCOMPARE(goneOn.history, uninterrupted.history);
    // Everything else the file holds, the record and the generator
    // included, byte for byte.
    QVERIFY(encodeRun(*resumed) == encodeRun(*whole));
    // New settings open a second stretch in the record's expectations. Saving and reading alone
    // must not, or an unchanged run would show two.
    QVERIFY(resumed->record.expectations().stretchCount() == (jackpotAfter > 0 ? 2u : 1u));

    // simulateRun is given a single set of settings for the whole run, so it can only be compared
    // with rows that do not change them.
    if (jackpotAfter == 0) {
        // And the run is the one the plain simulation plays.
        const RunResult plain = simulateRun(settings, seed, games, true);
        QCOMPARE(goneOn.frames, plain.frames);
        QCOMPARE(goneOn.balance, plain.balance);
        QCOMPARE(goneOn.longestDrought, plain.longestDrought);
        QCOMPARE(goneOn.history, plain.history);
        QCOMPARE(resumed->record.games() + 1, games); // the last game shows once the next comes
    }
}

void TestSaving::badFilesAreRefused_data() {
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<RunFileProblem>("problem");
    QTest::addColumn<QString>("detail");

    const std::unique_ptr<SavedRun> run = playedRun(settingsOf(30, 3, 20), 5, 3000);
    const std::string good = encodeRun(*run);
    QVERIFY(run->state.jackpotCount > 10);

    QTest::newRow("empty") << QByteArray() << RunFileProblem::Empty << QString();
    QTest::newRow("a picture") << QByteArray("\x89PNG\r\n\x1a\n\0\0\0\rIHDR", 16)
                               << RunFileProblem::NotARunFile << QString();
    QTest::newRow("a text") << QByteArray("karamerio\n") << RunFileProblem::NotARunFile
                            << QString();
    QTest::newRow("the magic only")
        << bytesOf(good.substr(0, 8)) << RunFileProblem::Truncated << QString();
    QTest::newRow("cut in the sections")
        << bytesOf(good.substr(0, good.size() / 2)) << RunFileProblem::Truncated << QString();
    QTest::newRow("the checksum's last byte missing")
        << bytesOf(good.substr(0, good.size() - 1)) << RunFileProblem::Truncated << QString();
    QTest::newRow("a byte more") << bytesOf(good + '\0') << RunFileProblem::WrongLength
                                 << QStringLiteral("longer than its header says");
    for (const std::size_t at :
         {std::size_t{9}, std::size_t{40}, good.size() / 3, good.size() - 100, good.size() - 2}) {
        std::string flipped = good;
        flipped[at] = static_cast<char>(flipped[at] ^ 0x10);
        QTest::addRow("a flipped byte at %zu", at)
            << bytesOf(flipped) << RunFileProblem::Damaged << QString();
    }
    std::string newer = good;
    newer[8] = static_cast<char>(kRunFileVersion + 1);
    resealed(newer);
    QTest::newRow("a newer version") << bytesOf(newer) << RunFileProblem::NewerVersion << QString();

    // Well sealed, but the numbers cannot be.
    struct Contradiction {
        const char* name;
        void (*edit)(SavedRun&);
        const char* detail;
    };
    const Contradiction contradictions[] = {
        {"more history lines than jackpots",
         [](SavedRun& r) {
             r.history.push_back({10, 3});
         },
         "more history lines than jackpots"},
        {"fewer history lines than jackpots", [](SavedRun& r) { r.history.pop_back(); },
         "fewer history lines than jackpots"},
        {"a line's games not adding up", [](SavedRun& r) { r.history.front().games += 1; },
         "add up"},
        {"a frame beyond the script",
         [](SavedRun& r) { r.state.playIndex = static_cast<std::int16_t>(r.state.frameCount + 1); },
         "beyond the game's script"},
        {"a script longer than any game", [](SavedRun& r) { r.state.frameCount = 900; },
         "longer than any game"},
        {"a digit no drum shows", [](SavedRun& r) { r.state.frameScript[5][LeftDigit] = 12; },
         "frame 5"},
        {"a colour no stroke takes", [](SavedRun& r) { r.display.lineColour[1][2] = 0x123456; },
         "colour"},
        {"more jackpots than reaches",
         [](SavedRun& r) { r.state.jackpotCount = r.state.reachCount + 1; }, "reaches"},
        {"a jackpot setting out of range", [](SavedRun& r) { r.settings.jackpotDenominator = 10; },
         "jackpot setting"},
        {"a reach no slider gives", [](SavedRun& r) { r.settings.reachProbability = 0.3f; },
         "reach setting"},
        {"a balance that is not the balls'",
         [](SavedRun& r) { r.shownCounters[BalanceCounter] += 1; }, "counters shown"},
        {"too few frames for the games", [](SavedRun& r) { r.frames = 5; }, "frame count"},
        {"another step table", [](SavedRun& r) { r.state.jackpotStepTable[0] = 600; },
         "step table"},
        {"the record of a shorter run",
         [](SavedRun& r) { r.record = playedRun(r.settings, r.seed, 100)->record; }, "record"},
        // Plans no planner holds.
        {"a budget of 0", [](SavedRun& r) { r.plan.budget = 0; }, "budget is out of range"},
        {"a budget of thirteen digits", [](SavedRun& r) { r.plan.budget = 1'000'000'000'000; },
         "budget is out of range"},
        {"a target below 0", [](SavedRun& r) { r.plan.target = -1; }, "target is out of range"},
        {"a target of thirteen digits", [](SavedRun& r) { r.plan.target = 1'000'000'000'000; },
         "target is out of range"},
        {"the time left in no unit", [](SavedRun& r) { r.plan.unit = static_cast<TimeUnit>(2); },
         "in no unit"},
        {"more hours left than the planner takes",
         [](SavedRun& r) { r.plan.timeLeft = kMostHoursLeft + 1; }, "time left is out of range"},
        {"games left below 0",
         [](SavedRun& r) {
             r.plan.unit = TimeUnit::Games;
             r.plan.timeLeft = -1;
         },
         "time left is out of range"},
    };
    for (const Contradiction& c : contradictions) {
        SavedRun edited = *run;
        c.edit(edited);
        QTest::newRow(c.name) << bytesOf(encodeRun(edited)) << RunFileProblem::Contradiction
                              << QString::fromLatin1(c.detail);
    }

    // The record's end, for a run of one stretch of settings: whether the
    // stretches' jackpots and the merged stretches' odds are known (a byte
    // each), the stretch's jackpots (8 bytes) and no merged odds (a count of
    // 0, 8 bytes), then the checksum (4 bytes).
    const std::size_t known = RecordLayout(good).known;
    QCOMPARE(known, good.size() - 4 - 8 - 8 - 2);
    QCOMPARE(good.substr(known, 2), std::string("\x01\x01", 2));
    const auto byteEdited = [&](std::size_t at, char value) {
        std::string bytes = good;
        bytes[at] = value;
        resealed(bytes);
        return bytesOf(bytes);
    };
    QTest::newRow("a stretch's jackpots not the history's")
        << byteEdited(known + 2, static_cast<char>(good[known + 2] + 1))
        << RunFileProblem::Contradiction << QStringLiteral("a stretch's jackpots contradict the history");
    QTest::newRow("a stretch's jackpots below none")
        << byteEdited(known + 2 + 7, '\xFF') << RunFileProblem::Contradiction
        << QStringLiteral("a stretch's jackpots contradict the history");
    // Unknown odds leave the count of denominators unread.
    QTest::newRow("merged odds marked lost, their count left over")
        << byteEdited(known + 1, '\0') << RunFileProblem::Contradiction
        << QStringLiteral("longer than its fields");
    // A run of more stretches of settings than the record keeps apart: its
    // merged stretches' games by denominator follow its stretches' jackpots.
    auto many = std::make_unique<SavedRun>();
    startRun(*many, settingsOf(20, 5, 18), 3);
    for (int i = 0; i < 520; ++i) {
        many->settings.jackpotDenominator = static_cast<std::int16_t>(i % 2 == 0 ? 20 : 500);
        continueRun(*many, 3, false);
    }
    const std::string manyBytes = encodeRun(*many);
    const RecordLayout manyLayout(manyBytes);
    const std::size_t odds = manyLayout.known + 2 + manyLayout.stretchCount * 8;
    QCOMPARE(littleAt(manyBytes, odds, 8), std::uint64_t{2}); // 1/20 and 1/500
    QCOMPARE(odds + 8 + 2 * 10 + 4, manyBytes.size());
    const auto mergedEdited = [&](std::size_t at, std::uint64_t value, int count) {
        std::string bytes = manyBytes;
        putLittle(bytes, at, value, count);
        resealed(bytes);
        return bytesOf(bytes);
    };
    QTest::newRow("merged odds at a denominator no setting has")
        << mergedEdited(odds + 8, 10, 2) << RunFileProblem::Contradiction
        << QStringLiteral("the merged stretches' odds are out of range");
    QTest::newRow("merged odds one game more than the merged games")
        << mergedEdited(odds + 10, littleAt(manyBytes, odds + 10, 8) + 1, 8)
        << RunFileProblem::Contradiction
        << QStringLiteral("the merged stretches' odds contradict their games");
    QTest::newRow("merged odds naming a denominator twice")
        << mergedEdited(odds + 18, 20, 2) << RunFileProblem::Contradiction
        << QStringLiteral("a denominator twice");
    QTest::newRow("jackpots known, neither yes nor no")
        << byteEdited(known, '\x02') << RunFileProblem::Contradiction << QStringLiteral("neither");

    // Runs that end in a way the rows need: the latest game the run's
    // first reach, then a miss after reaches.
    const std::unique_ptr<SavedRun> firstReach = runEndingOn(LotteryOutcome::Reach, 1);
    const std::unique_ptr<SavedRun> miss = runEndingOn(LotteryOutcome::Miss, 2);
    QVERIFY(firstReach->state.jackpotCount == 0 && miss->state.totalGames > 2);
    struct Edited {
        const char* name;
        const SavedRun* run;
        void (*edit)(SavedRun&);
        const char* detail;
    };
    const Edited edits[] = {
        {"the reach count zero while the latest game is a reach", firstReach.get(),
         [](SavedRun& r) { r.state.reachCount = 0; }, "outcome contradicts the counts"},
        {"the latest game a reach without its count", miss.get(),
         [](SavedRun& r) { r.state.lastOutcome = LotteryOutcome::Reach; }, "counters shown"},
        {"the machine's balls held -1", run.get(), [](SavedRun& r) { r.state.ballsHeld = -1; },
         "counters shown"},
        {"a jackpot's digit left after a miss", miss.get(),
         [](SavedRun& r) { r.state.historyMemo.digit = 7; }, "digit"},
        {"a generator of zeros", run.get(),
         [](SavedRun& r) {
             std::ostringstream zeros;
             for (std::size_t i = 0; i < std::mt19937_64::state_size; ++i) {
                 zeros << "0 ";
             }
             zeros << std::mt19937_64::state_size;
             std::istringstream(zeros.str()) >> r.generator;
         },
         "degenerate"},
    };
    for (const Edited& e : edits) {
        SavedRun edited = *e.run;
        e.edit(edited);
        QTest::newRow(e.name) << bytesOf(encodeRun(edited)) << RunFileProblem::Contradiction
                              << QString::fromLatin1(e.detail);
    }

    // The record's own fields, edited in the bytes and sealed again.
    const RecordLayout layout(good);
    const std::size_t perGame = layout.stretches + RecordLayout::kPerGame;
    const struct {
        const char* name;
        std::size_t at;
        double value;
    } figures[] = {
        {"a stretch's jackpot probability NaN", perGame, std::nan("")},
        {"a stretch's jackpot probability infinite", perGame,
         std::numeric_limits<double>::infinity()},
        {"a stretch's jackpot probability negative", perGame, -0.5},
        {"a stretch's jackpot probability 0", perGame, 0},
        {"a stretch's jackpot probability 1", perGame, 1},
        {"a stretch's jackpot probability 2", perGame, 2},
        {"a stretch's jackpot probability denormal", perGame, 1e-310},
        {"a stretch's reach probability another's", perGame + 8, 0.25},
        {"a stretch's sums at its start not zero", layout.stretches + 8, 4.0},
    };
    for (const auto& f : figures) {
        std::string bytes = good;
        putDouble(bytes, f.at, f.value);
        resealed(bytes);
        QTest::newRow(f.name) << bytesOf(bytes) << RunFileProblem::Contradiction
                              << QStringLiteral("stretch");
    }
    const std::size_t lastBucket =
        layout.buckets + (layout.bucketCount - 1) * RecordLayout::kBucketSize;
    const std::size_t face = sectionAt(good, "FACE") + 21 * 4;
    const struct {
        const char* name;
        std::size_t at;
        std::int64_t add; // to the 8-byte number there
        int count;        // of numbers in a row
        const char* detail;
    } numbers[] = {
        {"a stretch's jackpot setting 0", layout.stretches + RecordLayout::kSettings, -30, 1,
         "settings the machine cannot hold"},
        {"the record's balls held at the largest number", layout.ballsHeld,
         std::numeric_limits<std::int64_t>::max() -
             static_cast<std::int64_t>(littleAt(good, layout.ballsHeld, 8)),
         1, "record contradicts"},
        {"the record's open drought one more", layout.openDrought, 1, 1, "record contradicts"},
        {"the last bucket a million yen away", lastBucket, 1000000, 3, "balance record"},
        {"a bucket a million yen away", layout.buckets + 5 * RecordLayout::kBucketSize, 1000000, 3,
         "contradicts its games"},
        {"a bucket's highest a million yen above its games",
         layout.buckets + 5 * RecordLayout::kBucketSize + 8, 1000000, 1, "contradicts its games"},
        {"the face's upper bytes set", face + 4, 1, 1, "enumerated field"},
    };
    for (const auto& n : numbers) {
        std::string bytes = good;
        for (int i = 0; i < n.count; ++i) {
            const std::size_t at = n.at + 8 * static_cast<std::size_t>(i);
            putLittle(bytes, at, littleAt(bytes, at, 8) + static_cast<std::uint64_t>(n.add), 8);
        }
        resealed(bytes);
        QTest::newRow(n.name) << bytesOf(bytes) << RunFileProblem::Contradiction
                              << QString::fromLatin1(n.detail);
    }

    // Counts moved within the record, their sums kept: only the history
    // they come from tells.
    std::string moved = good;
    std::size_t bin = 0;
    while (littleAt(good, layout.droughts + 8 * bin, 8) == 0) {
        ++bin;
    }
    putLittle(moved, layout.droughts + 8 * bin, littleAt(good, layout.droughts + 8 * bin, 8) - 1,
              8);
    putLittle(moved, layout.droughts + 8 * bin + 8,
              littleAt(good, layout.droughts + 8 * bin + 8, 8) + 1, 8);
    resealed(moved);
    QTest::newRow("a drought counted in the next bin")
        << bytesOf(moved) << RunFileProblem::Contradiction
        << QStringLiteral("drought histogram contradicts the history");
    moved = good;
    std::size_t bucket = 0;
    while (littleAt(good, layout.buckets + bucket * RecordLayout::kBucketSize + 24, 8) == 0) {
        ++bucket;
    }
    const std::size_t jackpotsAt = layout.buckets + bucket * RecordLayout::kBucketSize + 24;
    putLittle(moved, jackpotsAt, littleAt(good, jackpotsAt, 8) - 1, 8);
    putLittle(moved, jackpotsAt + RecordLayout::kBucketSize,
              littleAt(good, jackpotsAt + RecordLayout::kBucketSize, 8) + 1, 8);
    resealed(moved);
    QTest::newRow("a jackpot in the next bucket")
        << bytesOf(moved) << RunFileProblem::Contradiction
        << QStringLiteral("jackpots contradict the history");
    // A stretch of another cost, its figure changed with it: the balls held
    // no longer follow from the games.
    std::string dearer = good;
    putLittle(dearer, layout.stretches + RecordLayout::kEfficiency,
              std::bit_cast<std::uint32_t>(21.0f), 4);
    putDouble(dearer, layout.stretches + RecordLayout::kBooked, 21.0);
    resealed(dearer);
    QTest::newRow("a stretch's cost another's, its figure with it")
        << bytesOf(dearer) << RunFileProblem::Contradiction << QStringLiteral("balls held");

    // The oldest stretches merged (past 512 of them): their figures are
    // averages, held to their ranges.
    SavedRun changing;
    startRun(changing, settingsOf(30, 3, 20), 21);
    for (int stretch = 0; stretch < 530; ++stretch) {
        changing.settings = settingsOf(stretch % 2 == 0 ? 30 : 20, 3, 20);
        continueRun(changing, 2, false);
    }
    const std::string merged = encodeRun(changing);
    const RecordLayout mergedLayout(merged);
    QVERIFY(merged[mergedLayout.stretches + RecordLayout::kStretchSize - 1] == 1);
    const struct {
        const char* name;
        double value;
    } averages[] = {{"NaN", std::nan("")}, {"negative", -0.5}, {"denormal", 1e-310}, {"1", 1}};
    for (const auto& a : averages) {
        std::string bytes = merged;
        putDouble(bytes, mergedLayout.stretches + RecordLayout::kPerGame, a.value);
        resealed(bytes);
        QTest::addRow("a merged stretch's jackpot probability %s", a.name)
            << bytesOf(bytes) << RunFileProblem::Contradiction
            << QStringLiteral("figure no game gives");
    }
    // Merging leaves the newest stretch whole, even when it is the only one.
    std::string newestMerged = good;
    QCOMPARE(layout.stretchCount, std::size_t{1});
    newestMerged[layout.stretches + RecordLayout::kStretchSize - 1] = 1;
    resealed(newestMerged);
    QTest::newRow("the newest stretch merged")
        << bytesOf(newestMerged) << RunFileProblem::Contradiction << QStringLiteral("out of turn");
    QCOMPARE(decoded(merged).problem, RunFileProblem::None);

    // A plan's section spelled otherwise than the writer spells it.
    SavedRun planned = *run;
    planned.plan.stopOnLine = true;
    const std::string withPlan = encodeRun(planned);
    const std::size_t plan = sectionAt(withPlan, "PLAN");
    std::string unsetLine = withPlan;
    putLittle(unsetLine, plan + 1, 5000, 8); // the budget's yen, its flag unset
    resealed(unsetLine);
    QTest::newRow("a line not set holding yen")
        << bytesOf(unsetLine) << RunFileProblem::Contradiction << QStringLiteral("not set");
    std::string unusedPlan = withPlan;
    unusedPlan[withPlan.size() - 5] = 0; // the stop, the plan's last field
    resealed(unusedPlan);
    QTest::newRow("version 3 with the plan unused")
        << bytesOf(unusedPlan) << RunFileProblem::Contradiction
        << QStringLiteral("run without one");
    std::string planless = good;
    putLittle(planless, 8, 3, 4);
    resealed(planless);
    QTest::newRow("version 3 without its plan")
        << bytesOf(planless) << RunFileProblem::Damaged << QStringLiteral("past its end");
    std::string stopFlag = withPlan;
    stopFlag[withPlan.size() - 5] = 2;
    resealed(stopFlag);
    QTest::newRow("the stop neither yes nor no")
        << bytesOf(stopFlag) << RunFileProblem::Contradiction << QStringLiteral("neither");

    // The reader's own rows: what it must not read past.
    std::string zeroVersion = good;
    putLittle(zeroVersion, 8, 0, 4);
    resealed(zeroVersion);
    QTest::newRow("version 0") << bytesOf(zeroVersion) << RunFileProblem::UnknownVersion
                               << QStringLiteral("version 0");
    std::string unknown = good;
    unknown.insert(unknown.size() - 4, std::string("XTRA\4\0\0\0\0\0\0\0abcd", 16));
    putLittle(unknown, 12, littleAt(unknown, 12, 8) + 16, 8);
    resealed(unknown);
    QTest::newRow("an unknown section at the end")
        << bytesOf(unknown) << RunFileProblem::Damaged << QStringLiteral("does not know");
    // The first line's last byte goes on into a zero group of its own.
    const std::size_t history = sectionAt(good, "HIST") + 8;
    std::size_t lastByte = history;
    while ((static_cast<unsigned char>(good[lastByte]) & 0x80) != 0) {
        ++lastByte;
    }
    std::string longer = inserted(good, "HIST", lastByte - history + 8 + 1, std::string(1, '\0'));
    longer[lastByte] = static_cast<char>(longer[lastByte] | 0x80);
    resealed(longer);
    QTest::newRow("a history line in a byte more than it takes")
        << bytesOf(longer) << RunFileProblem::Contradiction << QStringLiteral("more bytes");
}

// A jackpot in the last game of a stretch of settings is that stretch's: the
// file reads back, each stretch's jackpots those its games had.
void TestSaving::stretchEndingOnAJackpotReadsBack() {
    auto run = std::make_unique<SavedRun>();
    startRun(*run, settingsOf(20, 5, 18), 4);
    do {
        continueRun(*run, 1, false);
    } while (run->state.lastOutcome != LotteryOutcome::Jackpot || run->state.totalGames < 30);
    const std::int64_t jackpots = run->state.jackpotCount;
    run->settings = settingsOf(500, 5, 18);
    continueRun(*run, 300, false);
    const std::unique_ptr<SavedRun> read = throughFile(*run);
    QVERIFY(read != nullptr);
    const std::vector<StretchSummary> stretches = read->record.expectations().summaries();
    QCOMPARE(stretches.size(), std::size_t{2});
    QCOMPARE(stretches[0].games, run->state.totalGames - 300);
    QCOMPARE(stretches[0].jackpots, jackpots);
}

void TestSaving::badFilesAreRefused() {
    QFETCH(QByteArray, bytes);
    QFETCH(RunFileProblem, problem);
    QFETCH(QString, detail);
    const RunFileError error = decoded(bytes.toStdString());
    QCOMPARE(error.problem, problem);
    const QString line = QString::fromStdString(describe(error));
    QVERIFY2(line.contains(detail), qPrintable(line));
    // The description must stay on a single line, whatever the cause of the refusal.
    QVERIFY(!line.contains(QLatin1Char('\n')));
}

void TestSaving::planIsKeptFromVersion3_data() {
    QTest::addColumn<RunPlan>("plan");
    QTest::addColumn<int>("version");
    const auto plan = [](std::optional<std::int64_t> budget, std::optional<std::int64_t> target,
                         TimeUnit unit, std::int64_t left, bool stop) {
        RunPlan p;
        p.budget = budget;
        p.target = target;
        p.unit = unit;
        p.timeLeft = left;
        p.stopOnLine = stop;
        return p;
    };
    // Unused, the run is the version 2 file the reader before the plan reads.
    QTest::newRow("unused") << RunPlan{} << 2;
    QTest::newRow("both lines, hours, the stop")
        << plan(20'000, 30'000, TimeUnit::Hours, 5, true) << 3;
    QTest::newRow("a target of 0 in games")
        << plan(std::nullopt, 0, TimeUnit::Games, kMostGamesLeft, false) << 3;
    QTest::newRow("the largest budget, no time")
        << plan(kMostPlanYen, std::nullopt, TimeUnit::Hours, 0, false) << 3;
    QTest::newRow("only the stop")
        << plan(std::nullopt, std::nullopt, TimeUnit::Hours, 3, true) << 3;
}

void TestSaving::planIsKeptFromVersion3() {
    QFETCH(RunPlan, plan);
    QFETCH(int, version);
    std::unique_ptr<SavedRun> run = playedRun(settingsOf(0, 0, 0), 4, 500);
    run->plan = plan;
    const std::string bytes = encodeRun(*run);
    QCOMPARE(static_cast<int>(littleAt(bytes, 8, 4)), version);
    SavedRun back;
    back.plan.stopOnLine = true; // nothing of it is left from before
    QCOMPARE(decodeRun(bytes, back).problem, RunFileProblem::None);
    QCOMPARE(back.plan, plan);
    QCOMPARE(encodeRun(back), bytes);
}

void TestSaving::everyPrefixIsRefused() {
    const std::string good = encodeRun(*playedRun(settingsOf(0, 0, 0), 9, 2000));
    // Lengths are sampled 89 bytes apart, starting with the empty file. The full length is left
    // out, as it is the one that must be accepted.
    for (std::size_t length = 0; length < good.size(); length += 89) {
        QVERIFY2(decoded(good.substr(0, length)).problem != RunFileProblem::None,
                 qPrintable(QString::number(length)));
    }
    // Shows that the refusals above come from the cuts: if the whole file were refused too, the
    // loop would pass without proving anything.
    QCOMPARE(decoded(good).problem, RunFileProblem::None);
}

// With the checksum made right, a changed byte either still gives a run the
// machine can go on with (a balance the record may hold) or is refused; it
// never leads the reader outside the file or the run's tables (the
// sanitizer build watches).
void TestSaving::sealedCorruptionIsCheckedOrHarmless() {
    const std::unique_ptr<SavedRun> run = playedRun(settingsOf(20, 2, 50), 13, 1500);
    const std::string good = encodeRun(*run);
    int refused = 0;
    for (std::size_t at = 20; at + 4 < good.size(); at += 37) { // past the header
        for (const unsigned char value : {0x00, 0x7F, 0xFF}) {
            std::string bytes = good;
            bytes[at] = static_cast<char>(value);
            resealed(bytes);
            SavedRun read;
            const RunFileError error = decodeRun(bytes, read);
            if (error.problem != RunFileProblem::None) {
                ++refused;
                // Sealed: never called a checksum's mismatch.
                QVERIFY2(error.problem == RunFileProblem::Contradiction ||
                             (error.problem == RunFileProblem::Damaged &&
                              describe(error).find("section") != std::string::npos),
                         describe(error).c_str());
            } else {
                // What is accepted is the very file, plays on, and what it
                // then keeps reads back.
                QVERIFY(encodeRun(read) == bytes);
                QVERIFY(contradictionIn(read).empty());
                continueRun(read, 50, true);
                SavedRun again;
                QCOMPARE(decodeRun(encodeRun(read), again).problem, RunFileProblem::None);
            }
        }
    }
    QVERIFY(refused > 0);
}

void TestSaving::recordCsvHasOneRowABucket() {
    RunStatistics record;
    MachineSettings settings;
    setDefaultSettings(settings);
    // Running totals, not each game's change: at 2.5 yen a ball, 4 gives the 10 in the first row
    // and -2 the -5 in the second, and two totals of 8 give 20 twice.
    const std::int64_t balls[] = {4, -2, 8, 8, 2};
    for (int game = 0; game < 5; ++game) {
        // Both flags are set for index 2 alone, the third game, which is the row with a 1 under
        // jackpots.
        record.record({balls[game], game == 2, game == 2, settings});
    }
    QCOMPARE(QString::fromStdString(recordCsv(record.slump())),
             QStringLiteral("first_game,last_game,min_balance,max_balance,last_balance,jackpots\n"
                            "1,1,10,10,10,0\n"
                            "2,2,-5,-5,-5,0\n"
                            "3,3,20,20,20,1\n"
                            "4,4,20,20,20,0\n"
                            "5,5,5,5,5,0\n"));

    // Past the store's buckets, two games a row, the last one short.
    for (std::int64_t game = 5; game < static_cast<std::int64_t>(SlumpStore::kCapacity) + 1;
         ++game) {
        // The index runs up to kCapacity itself, one game more than there are buckets, which
        // forces neighbours to merge. The final total is -4096 balls, or -10240 yen.
        record.record({-game, false, false, settings});
    }
    const QStringList rows = QString::fromStdString(recordCsv(record.slump()))
                                 .split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    // The header, 2048 rows of two games and one row for the odd game 4097: 2050 lines in all.
    QCOMPARE(rows.size(), 1 + static_cast<int>(SlumpStore::kCapacity / 2) + 1);
    // Games 1 and 2 merged: the balances 10 and -5 give the maximum and minimum, and the last
    // balance is that of game 2.
    QCOMPARE(rows[1], QStringLiteral("1,2,-5,10,-5,0"));
    QCOMPARE(rows.last(), QStringLiteral("4097,4097,-10240,-10240,-10240,0"));
}

QTEST_APPLESS_MAIN(TestSaving)
#include "tst_saving.moc"
