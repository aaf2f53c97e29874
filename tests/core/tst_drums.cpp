// The drum strip's tables and the drawing decisions of a frame.

#include <QtTest>

#include "core/drums/drum_rendering.h"
#include "core/drums/drum_strip.h"
#include "tests/support/recording_window.h"

using namespace karamerio;
using karamerio::testing::RecordingWindow;

namespace {

// The strip written out as numbers, one row a position, one column a segment
// (upper-left, lower-left, top, middle, bottom, upper-right, lower-right).
constexpr int kExpectedGlyphs[kStripLength][kSegmentCount] = {
    {1, 1, 1, 0, 1, 1, 1}, {2, 2, 2, 0, 2, 2, 2}, {0, 0, 0, 0, 0, 1, 1}, {0, 0, 0, 0, 0, 2, 2},
    {2, 2, 0, 2, 0, 2, 2}, {0, 1, 1, 1, 1, 1, 0}, {0, 2, 2, 2, 2, 2, 0}, {2, 2, 2, 2, 0, 0, 0},
    {0, 0, 1, 1, 1, 1, 1}, {0, 0, 2, 2, 2, 2, 2}, {1, 0, 0, 1, 0, 1, 1}, {2, 0, 0, 2, 0, 2, 2},
    {1, 0, 1, 1, 1, 0, 1}, {2, 0, 2, 2, 2, 0, 2}, {1, 1, 1, 1, 1, 0, 1}, {2, 2, 2, 2, 2, 0, 2},
    {1, 0, 1, 0, 0, 1, 1}, {2, 0, 2, 0, 0, 2, 2}, {1, 1, 1, 1, 1, 1, 1}, {2, 2, 2, 2, 2, 2, 2},
    {1, 0, 1, 1, 0, 1, 1}, {2, 0, 2, 2, 0, 2, 2},
};

// Fills the glyph table from the strip and then sets the colours, so each test draws from its own
// fully loaded tables and leaves nothing behind for the next one.
DrumTables loadedTables() {
    DrumTables tables;
    fillGlyphTable(tables);
    tables.colourTable = kSegmentColours;
    return tables;
}

// The colours a drum shows, as "RRR.RRR" in segment order.
QString shown(const DrumDisplay& display, Drum drum) {
    // One character a segment, so the result can be held against a literal such as "RRR.RRR" for a
    // red 0. The colours carry red in the low byte: 0x0000FF is red and 0x00FFFF is yellow. Any
    // other non-zero colour becomes '?', which makes a comparison fail instead of passing for a
    // dark segment.
    QString text;
    for (std::uint32_t colour : display.lineColour[static_cast<int>(drum)]) {
        text += colour == 0x0000FF ? 'R' : colour == 0x00FFFF ? 'Y' : colour == 0 ? '.' : '?';
    }
    return text;
}

} // namespace

// Qt Test runs each slot named with _data first and then calls its partner once per row, so the
// column names and types in both must agree. The slots share no members; each builds its own
// tables, display and window.
class TestDrums : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void glyphTableMatchesTheStrip();
    void colourTableIsInTheBgrLayout();
    void digitToPositionSkipsHAndF_data();
    void digitToPositionSkipsHAndF();
    void yellowGlyphLightsTheRedGlyphsStrokes();
    void drawLightsTheGlyphs_data();
    void drawLightsTheGlyphs();
    void changesOnlyWhatDiffers_data();
    void changesOnlyWhatDiffers();
    void segmentsAreVisitedLeftRightMiddle();
    void effectCodesSwitchTheFace();
};

// The two tables are indexed the opposite way round: the loaded one by segment and then position,
// the expected one by position and then segment.
void TestDrums::glyphTableMatchesTheStrip() {
    const DrumTables tables = loadedTables();
    for (int position = 0; position < kStripLength; ++position) {
        for (int segment = 0; segment < kSegmentCount; ++segment) {
            QVERIFY2(
                tables.glyphTable[segment][position] == kExpectedGlyphs[position][segment],
                qPrintable(QStringLiteral("position %1 segment %2").arg(position).arg(segment)));
        }
    }
}

void TestDrums::colourTableIsInTheBgrLayout() {
    QCOMPARE(loadedTables().colourTable, (ColourTable{0, 255, 65535}));
}

// The strip holds a red and a yellow glyph for each digit, with H at position 4 and F at position
// 7 in between. So 1 is at 2, 2 jumps to 5 past yellow 1 and H, and 3 jumps to 8 past yellow 2 and
// F. From 3 on the position is 2 * digit + 2, which puts 9 at 20.
void TestDrums::digitToPositionSkipsHAndF_data() {
    QTest::addColumn<int>("digit");
    QTest::addColumn<int>("position");
    const int positions[] = {0, 2, 5, 8, 10, 12, 14, 16, 18, 20};
    for (int digit = 0; digit < 10; ++digit) {
        QTest::addRow("digit %d", digit) << digit << positions[digit];
    }
}

void TestDrums::digitToPositionSkipsHAndF() {
    QFETCH(int, digit);
    QFETCH(int, position);
    QCOMPARE(digitToPosition(digit), position);
    // The red glyph is red and the one after it the same strokes in yellow.
    const DrumTables tables = loadedTables();
    // H, F and the yellow glyphs light their strokes in Yellow, so a mapping that is off by one
    // onto any of them fails here.
    for (int segment = 0; segment < kSegmentCount; ++segment) {
        const int red = tables.glyphTable[segment][position];
        QVERIFY(red == Off || red == Red);
    }
}

// Comparing the two conditions for equality checks both directions: a stroke lit in only one of
// the pair fails. The yellow 9 sits at 21, the last position, so red + 1 needs no wrap.
void TestDrums::yellowGlyphLightsTheRedGlyphsStrokes() {
    const DrumTables tables = loadedTables();
    for (int digit = 0; digit < 10; ++digit) {
        const int red = digitToPosition(digit);
        for (int segment = 0; segment < kSegmentCount; ++segment) {
            QCOMPARE(tables.glyphTable[segment][red + 1] == Yellow,
                     tables.glyphTable[segment][red] == Red);
        }
    }
}

// Left and right are digits, while middle is a position on the strip. In the first row left 2 is
// found at position 5 and shows ".RRRRR.", whereas middle 4 is the H itself and not the digit 4.
void TestDrums::drawLightsTheGlyphs_data() {
    QTest::addColumn<int>("left");
    QTest::addColumn<int>("middle");
    QTest::addColumn<int>("right");
    QTest::addColumn<QString>("leftShows");
    QTest::addColumn<QString>("middleShows");
    QTest::addColumn<QString>("rightShows");
    // One row a line.
    // clang-format off
    QTest::newRow("2 / H / 9") << 2 << 4 << 9 << ".RRRRR." << "YY.Y.YY" << "R.RR.RR";
    QTest::newRow("8 / yellow 8 / 1") << 8 << 19 << 1 << "RRRRRRR" << "YYYYYYY" << ".....RR";
    // The same number 7 is given twice with different meanings: as a middle position it is the F,
    // as the right digit it is the 7 at position 16.
    QTest::newRow("0 / F / 7") << 0 << 7 << 7 << "RRR.RRR" << "YYYY..." << "R.R..RR";
    QTest::newRow("6 / yellow 9 / 4") << 6 << 21 << 4 << "RRRRR.R" << "Y.YY.YY" << "R..R.RR";
    // clang-format on
}

void TestDrums::drawLightsTheGlyphs() {
    QFETCH(int, left);
    QFETCH(int, middle);
    QFETCH(int, right);
    const DrumTables tables = loadedTables();
    DrumDisplay display = redZeroDisplay();
    RecordingWindow window;
    drawDrums(display, tables, left, middle, right, 0, window);
    QTEST(shown(display, Drum::Left), "leftShows");
    QTEST(shown(display, Drum::Middle), "middleShows");
    QTEST(shown(display, Drum::Right), "rightShows");
}

// Each expected entry is a drum letter and a segment index, so "M3" is the middle bar of the
// middle drum.
void TestDrums::changesOnlyWhatDiffers_data() {
    QTest::addColumn<int>("fromMiddle");
    QTest::addColumn<int>("toMiddle");
    QTest::addColumn<QStringList>("changed");
    QTest::newRow("same frame twice changes nothing") << 5 << 5 << QStringList{};
    // Both glyphs light every segment, so the comparison has to be by colour and not by lit or
    // dark.
    QTest::newRow("red 8 to yellow 8 recolours all seven")
        << 18 << 19 << QStringList{"M0", "M1", "M2", "M3", "M4", "M5", "M6"};
    // Segment 3 is dark in both glyphs, and 5 and 6 stay red, which leaves 0, 1, 2 and 4.
    QTest::newRow("red 0 to red 1 darkens four") << 0 << 2 << QStringList{"M0", "M1", "M2", "M4"};
    // Segments 0, 2, 5 and 6 go from yellow to red, 1 and 4 light up, and 3 goes dark, so all
    // seven differ.
    QTest::newRow("21 wraps to 0: yellow 9 to red 0")
        << 21 << 0 << QStringList{"M0", "M1", "M2", "M3", "M4", "M5", "M6"};
}

// The first frame only brings the display to the starting glyph. Both side drums stay on 3, so the
// second frame can record changes of the middle drum alone.
void TestDrums::changesOnlyWhatDiffers() {
    QFETCH(int, fromMiddle);
    QFETCH(int, toMiddle);
    QFETCH(QStringList, changed);
    const DrumTables tables = loadedTables();
    DrumDisplay display = redZeroDisplay();
    RecordingWindow window;
    drawDrums(display, tables, 3, fromMiddle, 3, 0, window);
    // Without this the calls that led to the starting glyph would be counted as changes too.
    window.calls.clear();
    drawDrums(display, tables, 3, toMiddle, 3, 0, window);
    QStringList calls;
    for (const std::string& call : window.calls) {
        calls << QString::fromStdString(call).remove(QStringLiteral("segment "));
    }
    QCOMPARE(calls, changed);
}

void TestDrums::segmentsAreVisitedLeftRightMiddle() {
    const DrumTables tables = loadedTables();
    DrumDisplay display = redZeroDisplay();
    RecordingWindow window;
    // The first frame of a run: three zeros over the red zeros the window starts with.
    drawDrums(display, tables, 0, 0, 0, 0, window);
    // No call at all shows that the initial display already holds the colours of three red zeros.
    QVERIFY(window.calls.empty());
    // From three zeros to three eights only the middle bars light, segment
    // by segment in the order left, right, middle.
    drawDrums(display, tables, 8, 18, 8, 0, window);
    QCOMPARE(window.calls, (std::vector<std::string>{"segment L3", "segment R3", "segment M3"}));
}

// The last argument of drawDrums is the effect code: 1 shows the jackpot face, 2 the normal one,
// and 0 leaves the face alone. The drums stay on zeros at first, so that no segment calls mix with
// the face calls.
void TestDrums::effectCodesSwitchTheFace() {
    const DrumTables tables = loadedTables();
    DrumDisplay display = redZeroDisplay();
    RecordingWindow window;
    drawDrums(display, tables, 0, 0, 0, 1, window);
    QCOMPARE(display.face, Face::Jackpot);
    QCOMPARE(window.calls, std::vector<std::string>{"face"});
    drawDrums(display, tables, 0, 0, 0, 0, window); // 0 keeps the face
    drawDrums(display, tables, 0, 0, 0, 1, window); // already lit: no repaint
    drawDrums(display, tables, 0, 0, 0, 5, window); // unknown codes change nothing
    QCOMPARE(display.face, Face::Jackpot);
    // Still one after four frames: only the first of them repainted the face.
    QCOMPARE(window.faceChanges, 1);
    // The face changes before the strokes of the same frame.
    window.calls.clear();
    drawDrums(display, tables, 8, 0, 0, 2, window);
    QCOMPARE(display.face, Face::Normal);
    QCOMPARE(window.calls.front(), std::string("face"));
    // One call for the face and one for L3, the only segment in which a red 8 differs from a red
    // 0.
    QCOMPARE(window.calls.size(), std::size_t{2});
}

QTEST_APPLESS_MAIN(TestDrums)
#include "tst_drums.moc"
