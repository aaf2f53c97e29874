// The manual page karamerio(6): text made safe for roff, a page mandoc finds
// nothing wrong with, every field of a run's report explained, and option names that stay whole however narrow the
// terminal man formats it for.

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QtTest>

#include "app/manual_page.h"
#include "app/option_table.h"

using namespace karamerio;

class TestManualPage : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void roffText_data();
    void roffText();
    void lintClean();
    void optionNamesNotHyphenated();
    void everyReportFieldExplained();

private:
    QTemporaryDir folder_;
    QString page_;
};

void TestManualPage::initTestCase() {
    QVERIFY(folder_.isValid());
    page_ = folder_.filePath(QStringLiteral("karamerio.6"));
    // The local file object closes, and so flushes, when this method returns; the child processes
    // of later tests then read a complete page.
    QFile file(page_);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(QByteArray::fromStdString(manualPage("1.0.0", "2026-12-20")));
}

void TestManualPage::roffText_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("roff");
    QTest::newRow("plain") << "a plain line."
                           << "a plain line.";
    QTest::newRow("dot inside") << "1.5 balls"
                                << "1.5 balls";
    QTest::newRow("dot first") << ".TH not a request"
                               << "\\&.TH not a request";
    // Roff takes a line that begins with a dot or an apostrophe as a request; the zero-width \& in
    // front makes it text.
    QTest::newRow("apostrophe first") << "'br not a request"
                                      << "\\&'br not a request";
    QTest::newRow("dot after a line break") << "one\n.two"
                                            << "one\n\\&.two";
    // In roff's terms a\b becomes a\eb, where \e prints the backslash instead of starting an
    // escape.
    QTest::newRow("backslash") << "a\\b"
                               << "a\\eb";
    QTest::newRow("option") << "with --simulate G"
                            << "with \\%\\-\\-simulate G";
    // \% keeps the word after it from being hyphenated. Here it goes before the bracket, but in
    // the next case after the parenthesis.
    QTest::newRow("bracketed option") << "[--seed N]"
                                      << "\\%[\\-\\-seed N]";
    QTest::newRow("option in parentheses") << "(-v)"
                                           << "(\\%\\-v)";
    QTest::newRow("dash inside a word") << "seven-segment"
                                        << "seven\\-segment";
}

void TestManualPage::roffText() {
    QFETCH(QString, text);
    QFETCH(QString, roff);
    // Qualified because the fetched local variable roff hides the function.
    QCOMPARE(QString::fromStdString(karamerio::roff(text.toStdString())), roff);
}

void TestManualPage::lintClean() {
    QProcess mandoc;
    mandoc.setProcessChannelMode(QProcess::MergedChannels);
    mandoc.start(QStringLiteral("mandoc"), {"-Tlint", "-Wwarning", page_});
    QVERIFY2(mandoc.waitForFinished(30000), "mandoc (Debian: mandoc) is needed");
    const QByteArray found = mandoc.readAll();
    // Compared before the exit code so that a failure shows mandoc's own messages.
    QVERIFY2(found.isEmpty(), found.constData());
    QCOMPARE(mandoc.exitCode(), 0);
}

// Formatted by groff as man does, at widths from a narrow terminal's to a
// wide one's, every "--" is followed by a whole option name.
void TestManualPage::optionNamesNotHyphenated() {
    QStringList names;
    for (const OptionEntry& option : kOptions) {
        names << QLatin1String(option.name);
    }
    for (const ToolkitOption& option : kToolkitOptions) {
        names << QLatin1String(option.name);
    }
    // A name broken as "--simu-" at a line's end captures "simu", which is in neither table.
    static const QRegularExpression longOption(QStringLiteral("--([a-z]*)"));
    for (int width = 30; width <= 80; width += 5) {
        QProcess groff;
        // The -P options make the terminal driver leave out escapes and overstriking, which would
        // split the names for the pattern.
        groff.start(QStringLiteral("groff"),
                    {"-man", "-Tascii", "-P-cbou", QStringLiteral("-rLL=%1n").arg(width), page_});
        QVERIFY2(groff.waitForFinished(30000), "groff (Debian: groff-base) is needed");
        const QString shown = QString::fromLatin1(groff.readAllStandardOutput());
        // Without this, empty output would pass, since the loop below would find no matches.
        QVERIFY(shown.contains(QStringLiteral("EXIT STATUS")));
        for (const auto& match : longOption.globalMatch(shown)) {
            QVERIFY2(names.contains(match.captured(1)),
                     qPrintable(
                         QStringLiteral("at %1 columns: --%2").arg(width).arg(match.captured(1))));
        }
    }
}

// Every field of a run's expected block and of its stretches, in the report
// the program writes (as recorded for the report suite), is named on the
// page, where its meaning is said.
void TestManualPage::everyReportFieldExplained() {
    QFile recorded(QStringLiteral(KARAMERIO_REPORTS_DIR "/one-without-history.json"));
    QVERIFY(recorded.open(QIODevice::ReadOnly));
    const QJsonObject run =
        QJsonDocument::fromJson(recorded.readAll()).object()["runs"][0].toObject();
    QStringList fields = run.keys();
    fields += run["expected"].toObject().keys();
    fields += run["stretches"][0].toObject().keys();
    QVERIFY(fields.size() > 20);
    const QString page = QString::fromStdString(manualPage("1.0.0", "2026-12-20"));
    for (const QString& field : fields) {
        QVERIFY2(page.contains(QRegularExpression(QStringLiteral("\\b%1\\b").arg(field))),
                 qPrintable(field));
    }
}

QTEST_APPLESS_MAIN(TestManualPage)
#include "tst_manual_page.moc"
