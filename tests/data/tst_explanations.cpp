// What the windows say of their figures: every figure of the data window
// and every counter and the history of the main window explain themselves
// on hover (a tooltip) and on Shift+F1 (What's This), in a Japanese sentence
// that says what the figure is and how it is computed; nothing shows until
// asked, and a tooltip is a picture a person can read.

#include <QtTest>

#include <QHelpEvent>
#include <QLabel>
#include <QListView>
#include <QToolTip>
#include <QWhatsThis>

#include "core/settings/machine_settings.h"
#include "core/statistics/run_statistics.h"
#include "windows/data/data_window.h"
#include "windows/main/form1.h"

using namespace karamerio;

namespace {

// The figures' texts must say these words: what each one is about, so that
// a text attached to the wrong figure shows.
const QList<QPair<QString, QStringList>>& expectedWords() {
    static const QList<QPair<QString, QStringList>> words = {
        {"ゲーム数", {"ゲームの数"}},
        {"当たり", {"大当たりの回数", "確率"}},
        {"当たりの 95 % 区間", {"95 %", "ウィルソン"}},
        {"リーチ", {"リーチの回数"}},
        {"出玉率", {"玉", "割合"}},
        {"収支", {"2.5 円"}},
        {"収支の期待値", {"平均"}},
        {"収支の 95 % の範囲", {"95 %", "2.5 %"}},
        {"プラス収支の確率", {"0 円より多く"}},
        {"この収支以上の確率", {"今の収支以上"}},
        {"最長はまり", {"最も長く"}},
        {"このはまり以上の確率", {"最長はまり以上"}},
        {"速さ", {"1 時間"}},
        {"目標に届く確率", {"予算を失うより先に目標", "残り時間"}},
        {"予算を失う確率", {"目標に届くより先に予算を失う"}},
        {"時間内にどちらもない確率", {"残り時間を打ち終えても"}},
        {"終わるまでのゲーム数", {"ゲーム数の平均"}},
    };
    return words;
}

// A tooltip's text as one line again.
QString unwrapped(const QString& tooltip) {
    return QString(tooltip).remove(QLatin1Char('\n'));
}

// A sentence: Japanese, ending with its full stop, and not a bare caption.
bool isSentence(const QString& text) {
    return text.size() > 12 && text.endsWith(QStringLiteral("。"));
}

QWidget* visibleTopLevel(const char* className) {
    for (QWidget* widget : QApplication::topLevelWidgets()) {
        if (widget->isVisible() && widget->inherits(className)) {
            return widget;
        }
    }
    return nullptr;
}

} // namespace

class TestExplanations : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void statisticsExplained_data();
    void statisticsExplained();
    void chartsExplained_data();
    void chartsExplained();
    void plannerExplained_data();
    void plannerExplained();
    void mainWindowExplained_data();
    void mainWindowExplained();
    void tooltipShowsOnHover();
    void whatsThisOnShiftF1();
};

// Each statistic's caption and value carry the same text, the caption's.
void TestExplanations::statisticsExplained_data() {
    QTest::addColumn<QString>("caption");
    QTest::addColumn<QStringList>("words");
    for (const auto& [caption, words] : expectedWords()) {
        QTest::newRow(qPrintable(caption)) << caption << words;
    }
}

void TestExplanations::statisticsExplained() {
    QFETCH(QString, caption);
    QFETCH(QStringList, words);
    RunStatistics statistics;
    MachineSettings settings;
    setDefaultSettings(settings);
    DataWindow window(statistics, settings);
    const QList<QLabel*> captions = window.findChildren<QLabel*>(
        QRegularExpression(QStringLiteral("^(Statistics|Plan)Label_")));
    QLabel* label = nullptr;
    for (QLabel* candidate : captions) {
        label = candidate->text() == caption ? candidate : label;
    }
    QVERIFY2(label != nullptr, qPrintable(caption));
    QVERIFY(label->buddy() != nullptr);
    const QString text = label->whatsThis();
    QVERIFY2(isSentence(text), qPrintable(text));
    for (const QString& word : words) {
        QVERIFY2(text.contains(word), qPrintable(word + QStringLiteral(" / ") + text));
    }
    QCOMPARE(unwrapped(label->toolTip()), text);
    QCOMPARE(unwrapped(label->buddy()->toolTip()), text);
    QCOMPARE(label->buddy()->whatsThis(), text);
    // What a screen reader tells beside the value ("caption: value").
    QCOMPARE(label->buddy()->accessibleDescription(), text);
    // One text a row: no two statistics say the same.
    for (QLabel* other : captions) {
        QVERIFY(other == label || other->whatsThis() != text);
    }
}

void TestExplanations::chartsExplained_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<QStringList>("words");
    QTest::newRow("slump graph") << "SlumpGraph"
                                 << QStringList{"スランプグラフ", "収支", "平均", "95 %", "大当たり"};
    QTest::newRow("droughts") << "DroughtChart"
                              << QStringList{"はまり", "区間", "2 倍", "大当たり確率", "今続いて"};
}

void TestExplanations::chartsExplained() {
    QFETCH(QString, name);
    QFETCH(QStringList, words);
    RunStatistics statistics;
    MachineSettings settings;
    setDefaultSettings(settings);
    DataWindow window(statistics, settings);
    auto* chart = window.findChild<QWidget*>(name);
    QVERIFY(chart != nullptr);
    const QString text = chart->whatsThis();
    QVERIFY2(isSentence(text), qPrintable(text));
    for (const QString& word : words) {
        QVERIFY2(text.contains(word), qPrintable(word));
    }
    QCOMPARE(unwrapped(chart->toolTip()), text);
    // Its description stays the summary of what it shows now.
    QVERIFY(!chart->accessibleDescription().isEmpty());
    QVERIFY(chart->accessibleDescription() != text);
}

// The planner's inputs carry their caption's text; the check box its own.
void TestExplanations::plannerExplained_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<QStringList>("words");
    QTest::newRow("budget") << "BudgetEdit" << QStringList{"使ってよい金額", "マイナス", "空欄"};
    QTest::newRow("target") << "TargetEdit" << QStringList{"勝ち額", "この額以上", "空欄"};
    QTest::newRow("time left") << "TimeLeftSpin" << QStringList{"時間またはゲーム数", "速さ"};
    QTest::newRow("stop on the lines") << "StopOnLineBox" << QStringList{"一時停止", "止め"};
}

void TestExplanations::plannerExplained() {
    QFETCH(QString, name);
    QFETCH(QStringList, words);
    RunStatistics statistics;
    MachineSettings settings;
    setDefaultSettings(settings);
    DataWindow window(statistics, settings);
    auto* input = window.findChild<QWidget*>(name);
    QVERIFY(input != nullptr);
    const QString text = input->whatsThis();
    QVERIFY2(isSentence(text), qPrintable(text));
    for (const QString& word : words) {
        QVERIFY2(text.contains(word), qPrintable(word + QStringLiteral(" / ") + text));
    }
    QCOMPARE(unwrapped(input->toolTip()), text);
    QCOMPARE(input->accessibleDescription(), text);
}

// The six counters, caption and value alike, and the history list; the
// value keeps its caption as its description, as a screen reader reads it.
void TestExplanations::mainWindowExplained_data() {
    QTest::addColumn<QString>("caption");
    QTest::addColumn<QString>("word");
    QTest::newRow("games") << "総回転数" << "ゲームの数";
    QTest::newRow("jackpots") << "当たり回数" << "4000 玉";
    QTest::newRow("reaches") << "リーチ回数" << "大当たりもリーチ";
    QTest::newRow("balls held") << "持ち玉" << "回転効率";
    QTest::newRow("balance") << "収支" << "2.5 円";
    QTest::newRow("drought") << "はまり回数" << "最後の大当たり";
}

void TestExplanations::mainWindowExplained() {
    QFETCH(QString, caption);
    QFETCH(QString, word);
    Form1 form;
    QLabel* captionLabel = nullptr;
    QLabel* value = nullptr;
    for (QLabel* label : form.findChildren<QLabel*>()) {
        captionLabel = label->objectName().startsWith(QStringLiteral("Label1_")) &&
                               label->text() == caption
                           ? label
                           : captionLabel;
        value = label->objectName().startsWith(QStringLiteral("Label2_")) &&
                        label->accessibleDescription() == caption
                    ? label
                    : value;
    }
    QVERIFY(captionLabel != nullptr && value != nullptr);
    const QString text = captionLabel->whatsThis();
    QVERIFY2(isSentence(text), qPrintable(text));
    QVERIFY2(text.contains(word), qPrintable(text));
    QCOMPARE(unwrapped(captionLabel->toolTip()), text);
    QCOMPARE(unwrapped(value->toolTip()), text);
    QCOMPARE(value->accessibleDescription(), caption);

    // The history: what a line's three parts are.
    auto* history = form.findChild<QListView*>(QStringLiteral("List1"));
    QVERIFY(history != nullptr);
    QCOMPARE(unwrapped(history->toolTip()), history->whatsThis());
    for (const char* part : {"当たり履歴", "何回目", "前の大当たり", "そろった数字"}) {
        QVERIFY2(history->whatsThis().contains(QString::fromUtf8(part)), part);
    }
}

// Hovering a value shows its tooltip, and only then; the grabbed tooltip is
// a box of text on the screen (KARAMERIO_TOOLTIP_PICTURE=FILE keeps it to
// look at).
void TestExplanations::tooltipShowsOnHover() {
    RunStatistics statistics;
    MachineSettings settings;
    setDefaultSettings(settings);
    DataWindow window(statistics, settings);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    QVERIFY(!QToolTip::isVisible());
    QLabel* value = nullptr;
    for (QLabel* label : window.findChildren<QLabel*>()) {
        if (label->text() == QStringLiteral("収支の 95 % の範囲")) {
            value = qobject_cast<QLabel*>(label->buddy());
        }
    }
    QVERIFY(value != nullptr);
    const QPoint inside = value->rect().center();
    QHelpEvent hover(QEvent::ToolTip, inside, value->mapToGlobal(inside));
    QApplication::sendEvent(value, &hover);
    QTRY_VERIFY(QToolTip::isVisible());
    QCOMPARE(QToolTip::text(), value->toolTip());
    QWidget* tip = visibleTopLevel("QTipLabel");
    QVERIFY(tip != nullptr);
    const QImage picture = tip->grab().toImage();
    const QString keep = qEnvironmentVariable("KARAMERIO_TOOLTIP_PICTURE");
    if (!keep.isEmpty()) {
        picture.save(keep);
    }
    // Wrapped to lines no wider than the window, and not blank.
    QVERIFY2(picture.width() > 100 && picture.width() <= window.width(),
             qPrintable(QString::number(picture.width())));
    QVERIFY(picture.height() > 2 * value->fontMetrics().height());
    QSet<QRgb> colours;
    for (int y = 0; y < picture.height(); ++y) {
        for (int x = 0; x < picture.width(); ++x) {
            colours.insert(picture.pixel(x, y));
        }
    }
    QVERIFY2(colours.size() > 4, "the tooltip shows no text");
    QToolTip::hideText();
}

// Shift+F1 turns the pointer into a question; a click on a chart then shows
// the chart's text.
void TestExplanations::whatsThisOnShiftF1() {
    RunStatistics statistics;
    MachineSettings settings;
    setDefaultSettings(settings);
    DataWindow window(statistics, settings);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    window.activateWindow();
    QVERIFY(!QWhatsThis::inWhatsThisMode());
    QTest::keyClick(&window, Qt::Key_F1, Qt::ShiftModifier);
    QVERIFY(QWhatsThis::inWhatsThisMode());
    auto* chart = window.findChild<QWidget*>(QStringLiteral("DroughtChart"));
    QTest::mouseClick(chart, Qt::LeftButton, {}, chart->rect().center());
    QVERIFY(!QWhatsThis::inWhatsThisMode());
    QTRY_VERIFY(visibleTopLevel("QWhatsThat") != nullptr);
    QWhatsThis::hideText();
}

QTEST_MAIN(TestExplanations)
#include "tst_explanations.moc"
