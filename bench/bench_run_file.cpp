// A run file of a long run: the time to encode, write (flushed to the disk)
// and read back a run of 10^8 games with its whole history, the file's
// size, and the longest hold of the machine while the main window saves it.
// Beside it, the same history and balance record as compact JSON
// (QJsonDocument), the layout the file did not take.
//
//   QT_QPA_PLATFORM=offscreen ./build/bench/bench/bench_run_file [--games 1e8] [--dir DIR]

#include <QApplication>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <vector>

#include "core/saving/run_file.h"
#include "core/simulation/simulation.h"
#include "files/run_file_io.h"
#include "windows/main/form1.h"
#include "windows/main/frame_timer.h"

using namespace karamerio;

namespace {

using Clock = std::chrono::steady_clock;

template <typename Work> double millisecondsOf(Work work) {
    const auto start = Clock::now();
    work();
    return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

// Median and worst of `rounds` timings.
template <typename Work> std::pair<double, double> timed(int rounds, Work work) {
    std::vector<double> times;
    for (int i = 0; i < rounds; ++i) {
        times.push_back(millisecondsOf(work));
    }
    std::sort(times.begin(), times.end());
    return {times[times.size() / 2], times.back()};
}

QByteArray jsonOf(const SavedRun& run) {
    QJsonArray history;
    for (const HistoryEntry& entry : run.history) {
        history.append(QJsonArray{static_cast<qint64>(entry.games), entry.digit});
    }
    QJsonArray buckets;
    const SlumpStore& store = run.record.slump();
    for (std::size_t i = 0; i < store.size(); ++i) {
        const SlumpBucket& b = store.bucket(i);
        buckets.append(
            QJsonArray{static_cast<qint64>(b.minBalance), static_cast<qint64>(b.maxBalance),
                       static_cast<qint64>(b.lastBalance), static_cast<qint64>(b.jackpots)});
    }
    QJsonObject object;
    object.insert(QStringLiteral("history"), history);
    object.insert(QStringLiteral("buckets"), buckets);
    return QJsonDocument(object)
        .toJson(QJsonDocument::Compact);
}

} // namespace

int main(int argc, char* argv[]) {
    QApplication app(argc, argv);
    double games = 1e8;
    QString folder;
    for (int i = 1; i + 1 < argc; ++i) {
        if (qstrcmp(argv[i], "--games") == 0) {
            games = QByteArray(argv[i + 1]).toDouble();
        } else if (qstrcmp(argv[i], "--dir") == 0) {
            folder = QString::fromLocal8Bit(argv[i + 1]);
        }
    }
    QTemporaryDir scratch(folder.isEmpty() ? QDir::tempPath() + "/bench_run_file-XXXXXX"
                                           : folder + "/bench_run_file-XXXXXX");
    const QString path = scratch.filePath(QStringLiteral("long.run"));

    auto run = std::make_unique<SavedRun>();
    MachineSettings settings;
    setDefaultSettings(settings);
    startRun(*run, settings, 1);
    const double playMs =
        millisecondsOf([&] { continueRun(*run, static_cast<std::int64_t>(games), false); });
    std::printf("run: %lld games, %zu history lines, played in %.1f s\n",
                static_cast<long long>(run->state.totalGames), run->history.size(), playMs / 1000);

    std::string bytes;
    const auto encode = timed(5, [&] { bytes = encodeRun(*run); });
    std::printf("file: %zu bytes (history %zu lines, %.2f bytes a line on average)\n", bytes.size(),
                run->history.size(),
                static_cast<double>(bytes.size()) / static_cast<double>(run->history.size()));
    std::printf("encode: median %.2f ms, worst %.2f ms\n", encode.first, encode.second);
    const auto write = timed(5, [&] {
        if (!writeFileSafely(path, bytes).ok()) {
            std::fprintf(stderr, "cannot write %s\n", qPrintable(path));
        }
    });
    std::printf("write (new file, fsync, rename): median %.2f ms, worst %.2f ms\n", write.first,
                write.second);
    const auto read = timed(5, [&] {
        if (!readRunFile(path).ok()) {
            std::fprintf(stderr, "cannot read %s\n", qPrintable(path));
        }
    });
    std::printf("read and check: median %.2f ms, worst %.2f ms\n", read.first, read.second);

    // The window's hold: 記録を保存 and each --record write take the run from
    // the window and write it on the machine's thread.
    Form1 form;
    form.timer1().setEnabled(false);
    form.resumeRun(*run);
    const auto copy = timed(5, [&] { form.currentRun(); });
    const auto hold = timed(5, [&] { form.saveRunTo(path); });
    std::printf("window: taking the run %.2f ms; whole save (take, encode, write) median %.2f ms, "
                "longest %.2f ms\n",
                copy.first, hold.first, hold.second);

    QByteArray json;
    const auto toJson = timed(3, [&] { json = jsonOf(*run); });
    const auto fromJson = timed(3, [&] { QJsonDocument::fromJson(json); });
    std::printf("JSON of the history and buckets alone: %lld bytes, write %.1f ms, parse %.1f ms\n",
                static_cast<long long>(json.size()), toJson.first, fromJson.first);
    return 0;
}
