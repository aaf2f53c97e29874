// A run kept in a file: going on from the file plays exactly the games the
// uninterrupted run plays, and a file that is not a good run file is refused,
// whatever is wrong with it, without reading a byte beyond what it holds.

#include <QtTest>

#include <zlib.h>

#include <memory>

#include "core/machine/game_composition.h"
#include "core/saving/record_csv.h"
#include "core/saving/run_file.h"
#include "core/simulation/simulation.h"
#include "tests/support/slider_settings.h"

using namespace karamerio;
using karamerio::testing::settingsOf;

Q_DECLARE_METATYPE(karamerio::RunFileProblem)

namespace {

std::unique_ptr<SavedRun> playedRun(const MachineSettings& settings, std::uint64_t seed,
                                    std::int64_t games) {
    auto run = std::make_unique<SavedRun>();
    startRun(*run, settings, seed);
    continueRun(*run, games, false);
    return run;
}

std::unique_ptr<SavedRun> throughFile(const SavedRun& run) {
    auto read = std::make_unique<SavedRun>();
    const RunFileError error = decodeRun(encodeRun(run), *read);
    if (error.problem != RunFileProblem::None) {
        qWarning("%s", describe(error).c_str());
        return nullptr;
    }
    return read;
}

QByteArray bytesOf(const std::string& text) {
    return QByteArray(text.data(), static_cast<qsizetype>(text.size()));
}

// The checksum made right again after an edit, as a careful forger would.
void resealed(std::string& bytes) {
    const std::size_t end = bytes.size() - 4;
    const uLong crc =
        crc32(0L, reinterpret_cast<const Bytef*>(bytes.data()), static_cast<uInt>(end));
    for (int i = 0; i < 4; ++i) {
        bytes[end + static_cast<std::size_t>(i)] = static_cast<char>((crc >> (8 * i)) & 0xFF);
    }
}

RunFileError decoded(const std::string& bytes) {
    SavedRun run;
    return decodeRun(bytes, run);
}

} // namespace

class TestSaving : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void resumedRunGoesOnAsTheUninterruptedOne_data();
    void resumedRunGoesOnAsTheUninterruptedOne();
    void badFilesAreRefused_data();
    void badFilesAreRefused();
    void everyPrefixIsRefused();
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
    QTest::newRow("frequent jackpots, costly games")
        << 20 << 2 << 100 << ~quint64{0} << 5000LL << 9000LL << 0;
    QTest::newRow("rare jackpots, cheap games")
        << 500 << 50 << 1 << quint64{0} << 2500LL << 6000LL << 0;
    // The simulation checks for a stop every 2^14 games.
    QTest::newRow("a cut at the end of a stretch of checks")
        << 0 << 0 << 0 << quint64{3} << 16384LL << 20000LL << 0;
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
    whole->settings = after;
    const RunResult uninterrupted = continueRun(*whole, games - cut, true);

    // Kept in a file at the cut, read back, played on.
    const std::unique_ptr<SavedRun> first = playedRun(settings, seed, cut);
    const std::unique_ptr<SavedRun> resumed = throughFile(*first);
    QVERIFY(resumed != nullptr);
    resumed->settings = after;
    const RunResult goneOn = continueRun(*resumed, games - cut, true);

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
    QVERIFY(resumed->record.expectations().stretchCount() == (jackpotAfter > 0 ? 2u : 1u));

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
    QTest::newRow("a byte more") << bytesOf(good + '\0') << RunFileProblem::Damaged << QString();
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
    const std::size_t known = good.size() - 4 - 8 - 8 - 2;
    QCOMPARE(good.substr(known, 2), std::string("\x01\x01", 2));
    const auto edited = [&](std::size_t at, char value) {
        std::string bytes = good;
        bytes[at] = value;
        resealed(bytes);
        return bytesOf(bytes);
    };
    QTest::newRow("a stretch's jackpots not the run's")
        << edited(known + 2, static_cast<char>(good[known + 2] + 1))
        << RunFileProblem::Contradiction << QStringLiteral("the stretches' jackpots");
    QTest::newRow("a stretch's jackpots below none")
        << edited(known + 2 + 7, '\xFF') << RunFileProblem::Contradiction
        << QStringLiteral("more jackpots than games");
    QTest::newRow("merged odds lost where none was merged")
        << edited(known + 1, '\0') << RunFileProblem::Contradiction
        << QStringLiteral("none was merged");
    QTest::newRow("jackpots known, neither yes nor no")
        << edited(known, '\x02') << RunFileProblem::Contradiction << QStringLiteral("neither");
}

void TestSaving::badFilesAreRefused() {
    QFETCH(QByteArray, bytes);
    QFETCH(RunFileProblem, problem);
    QFETCH(QString, detail);
    const RunFileError error = decoded(bytes.toStdString());
    QCOMPARE(error.problem, problem);
    const QString line = QString::fromStdString(describe(error));
    QVERIFY2(line.contains(detail), qPrintable(line));
    QVERIFY(!line.contains(QLatin1Char('\n')));
}

void TestSaving::everyPrefixIsRefused() {
    const std::string good = encodeRun(*playedRun(settingsOf(0, 0, 0), 9, 2000));
    for (std::size_t length = 0; length < good.size(); length += 89) {
        QVERIFY2(decoded(good.substr(0, length)).problem != RunFileProblem::None,
                 qPrintable(QString::number(length)));
    }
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
                QCOMPARE(error.problem, RunFileProblem::Contradiction);
            } else {
                QVERIFY(contradictionIn(read).empty());
                continueRun(read, 50, true); // and it plays
            }
        }
    }
    QVERIFY(refused > 0);
}

void TestSaving::recordCsvHasOneRowABucket() {
    RunStatistics record;
    MachineSettings settings;
    setDefaultSettings(settings);
    const std::int64_t balls[] = {4, -2, 8, 8, 2};
    for (int game = 0; game < 5; ++game) {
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
        record.record({-game, false, false, settings});
    }
    const QStringList rows = QString::fromStdString(recordCsv(record.slump()))
                                 .split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    QCOMPARE(rows.size(), 1 + static_cast<int>(SlumpStore::kCapacity / 2) + 1);
    QCOMPARE(rows[1], QStringLiteral("1,2,-5,10,-5,0"));
    QCOMPARE(rows.last(), QStringLiteral("4097,4097,-10240,-10240,-10240,0"));
}

QTEST_APPLESS_MAIN(TestSaving)
#include "tst_saving.moc"
