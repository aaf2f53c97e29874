// The settings dialog Form2 and the message dialog Form3: what they show and
// where, their focus order, how the readouts follow the sliders, and what
// confirming and cancelling do to the settings.

#include "core/settings/machine_settings.h"
#include "windows/common/fonts.h"
#include "windows/common/twips.h"
#include "windows/dialogs/form2.h"
#include "windows/dialogs/form3.h"

#include <QApplication>
#include <QFontDatabase>
#include <QFontInfo>
#include <QFontMetricsF>
#include <QImage>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QScrollBar>
#include <QStyle>
#include <QStyleOption>
#include <QTest>
#include <QTimer>

#include <memory>
#include <utility>

using namespace karamerio;

namespace {

const QColor kGrey(192, 192, 192);

enum class Window { Settings, Message };
enum class Kind { Label, Slider, Button };

struct Control {
    Window window;
    const char* name;
    Kind kind;
    QRect geometry;
    qreal pointSize; // 0 for the toolkit's default font
    int lines;       // text lines of a label
    QString text;    // caption; empty for a readout (its texts are checked with the settings)
};

// Every control of the two dialogs, as laid out in twips.
const QList<Control>& controlTable() {
    static const QList<Control> table = {
        {Window::Settings, "Label1", Kind::Label, rectFromTwips(120, 120, 1215, 255), 9.0, 1,
         QStringLiteral("大当たり確率")},
        {Window::Settings, "Label2", Kind::Label, rectFromTwips(120, 480, 1335, 255), 9.0, 1,
         QStringLiteral("リーチ発生確率")},
        {Window::Settings, "Label3", Kind::Label, rectFromTwips(120, 840, 1035, 255), 9.0, 1,
         QStringLiteral("回転効率")},
        {Window::Settings, "Label4", Kind::Label, rectFromTwips(120, 1200, 1575, 195), 9.0, 1,
         QStringLiteral("コンピュータ速度")},
        {Window::Settings, "Label5", Kind::Label, rectFromTwips(1800, 120, 855, 255), 9.75, 1, {}},
        {Window::Settings, "Label6", Kind::Label, rectFromTwips(1800, 480, 855, 255), 9.75, 1, {}},
        {Window::Settings, "Label7", Kind::Label, rectFromTwips(1800, 840, 855, 195), 9.75, 1, {}},
        {Window::Settings, "Label8", Kind::Label, rectFromTwips(1800, 1200, 855, 195), 9.75, 1, {}},
        {Window::Settings, "HScroll1", Kind::Slider, rectFromTwips(2820, 60, 1395, 330), 0, 0, {}},
        {Window::Settings, "HScroll2", Kind::Slider, rectFromTwips(2820, 420, 1395, 330), 0, 0, {}},
        {Window::Settings, "HScroll3", Kind::Slider, rectFromTwips(2820, 780, 1395, 330), 0, 0, {}},
        {Window::Settings,
         "HScroll4",
         Kind::Slider,
         rectFromTwips(2820, 1140, 1395, 330),
         0,
         0,
         {}},
        {Window::Settings, "Command1", Kind::Button, rectFromTwips(4560, 60, 915, 375), 0, 1,
         QStringLiteral("設\u3000定")},
        {Window::Settings, "Command2", Kind::Button, rectFromTwips(4560, 480, 915, 375), 0, 1,
         QStringLiteral("ｷｬﾝｾﾙ")},
        {Window::Message, "Label1", Kind::Label, rectFromTwips(2280, 120, 1815, 255), 10.5, 1,
         QStringLiteral("カラメリオ")},
        {Window::Message, "Label2", Kind::Label, rectFromTwips(180, 480, 4755, 255), 9.75, 1,
         QStringLiteral("ＭＯＲＩＸ似シリーズ第３段をお届けいたします。")},
        {Window::Message, "Label3", Kind::Label, rectFromTwips(180, 840, 6195, 435), 9.75, 2,
         QStringLiteral("昔の機械なのでつまんないかもしれませんが、パチンコライブラリの末席に加えて"
                        "いただければ大変うれしいです。")},
        {Window::Message, "Label4", Kind::Label, rectFromTwips(180, 1320, 6255, 435), 9.75, 2,
         QStringLiteral("メール等で「今後はどんな機種を・・」とよく聞かれますが、私はこういうのを作"
                        "るプロではないのでお約束はできません")},
        {Window::Message, "Label5", Kind::Label, rectFromTwips(180, 1860, 6255, 435), 9.75, 2,
         QStringLiteral("でも根っからの、パチ好き、パソ好きですから多分もう１、２本は作ると思います"
                        "(今回みたいに簡単だと何本でも作れるけど・・・)")},
        {Window::Message, "Command1", Kind::Button, rectFromTwips(2760, 2400, 1035, 435), 16.5, 1,
         QStringLiteral("確\u3000認")},
    };
    return table;
}

QByteArray rowName(const Control& control) {
    return QByteArray(control.window == Window::Settings ? "Form2 " : "Form3 ") + control.name;
}

// What the dialogs work on: the main window (they only take its position)
// and the settings as start-up leaves them.
struct Machine {
    QWidget form1;
    MachineSettings settings;

    Machine() {
        setDefaultSettings(settings);
        form1.setWindowTitle(QStringLiteral("カラメリオ"));
        form1.resize(420, 320);
        form1.move(60, 40);
        form1.show();
    }
};

std::unique_ptr<QDialog> makeDialog(Window window, Machine& machine) {
    if (window == Window::Settings) {
        return std::make_unique<Form2>(machine.settings, &machine.form1);
    }
    return std::make_unique<Form3>(&machine.form1);
}

// Opens the dialog modally without blocking and waits until it is the
// active window, as it is when the menu command opens it.
bool openDialog(QDialog& dialog) {
    dialog.open();
    return QTest::qWaitForWindowActive(&dialog);
}

template <class T> T* child(const QDialog& dialog, const char* name) {
    return dialog.findChild<T*>(QLatin1String(name), Qt::FindDirectChildrenOnly);
}

struct Snapshot {
    std::int16_t jackpotDenominator;
    float reachProbability;
    float spinEfficiency;
    std::int16_t speedInterval;
    bool operator==(const Snapshot&) const = default;
};

Snapshot snapshot(const Machine& machine) {
    return {machine.settings.jackpotDenominator, machine.settings.reachProbability,
            machine.settings.spinEfficiency, machine.settings.speedInterval};
}

char* toString(const Snapshot& s) {
    return QTest::toString(QStringLiteral("%1 %2 %3 %4")
                               .arg(s.jackpotDenominator)
                               .arg(double(s.reachProbability), 0, 'g', 9)
                               .arg(double(s.spinEfficiency), 0, 'g', 9)
                               .arg(s.speedInterval));
}

// The centre of one part (arrow, track on either side of the thumb) of a
// scroll bar as it stands now.
QPoint partCentre(const QScrollBar* bar, QStyle::SubControl part) {
    QStyleOptionSlider option;
    option.initFrom(bar);
    option.subControls = QStyle::SC_All;
    option.orientation = bar->orientation();
    option.state |= QStyle::State_Horizontal;
    option.minimum = bar->minimum();
    option.maximum = bar->maximum();
    option.sliderPosition = bar->sliderPosition();
    option.sliderValue = bar->value();
    option.singleStep = bar->singleStep();
    option.pageStep = bar->pageStep();
    return bar->style()->subControlRect(QStyle::CC_ScrollBar, &option, part, bar).center();
}

// The text a readout shows for a slider value.
QString readoutText(const char* slider, int value) {
    const bool fraction = qstrcmp(slider, "HScroll1") == 0 || qstrcmp(slider, "HScroll2") == 0;
    return (fraction ? QStringLiteral("1/ ") : QStringLiteral(" ")) + QString::number(value);
}

// The readout beside each slider, by name; an unknown slider fails the test
// (it gets no readout).
const char* readoutOf(const char* slider) {
    static const std::pair<const char*, const char*> readouts[] = {{"HScroll1", "Label5"},
                                                                   {"HScroll2", "Label6"},
                                                                   {"HScroll3", "Label7"},
                                                                   {"HScroll4", "Label8"}};
    for (const auto& [name, readout] : readouts) {
        if (qstrcmp(name, slider) == 0) {
            return readout;
        }
    }
    qWarning("no readout for the slider %s", slider);
    return "";
}

// The rows of the control table, sliders too unless `withSliders` is false.
void addControlRows(bool withSliders) {
    QTest::addColumn<int>("row");
    for (int row = 0; row < controlTable().size(); ++row) {
        if (withSliders || controlTable()[row].kind != Kind::Slider) {
            QTest::newRow(rowName(controlTable()[row])) << row;
        }
    }
}

// The settings dialog on screen, with one of its sliders and the readout
// beside it.
struct SliderOnScreen {
    explicit SliderOnScreen(const char* name)
        : bar(child<QScrollBar>(dialog, name)), readout(child<QLabel>(dialog, readoutOf(name))) {}
    // Opens the dialog; false when it does not become active or the slider
    // or its readout is missing.
    bool open() { return openDialog(dialog) && bar != nullptr && readout != nullptr; }

    Machine machine;
    Form2 dialog{machine.settings, &machine.form1};
    QScrollBar* bar;
    QLabel* readout;
};

// What a slider and its readout show.
struct Shown {
    const char* slider;
    int value;
    QString readout;
};

// Opens the settings dialog anew on the machine's settings, as the next
// menu command does, and checks what its sliders show.
void reopensShowing(Machine& machine, const QList<Shown>& shown) {
    Form2 again(machine.settings, &machine.form1);
    QVERIFY(openDialog(again));
    for (const Shown& expected : shown) {
        QCOMPARE(child<QScrollBar>(again, expected.slider)->value(), expected.value);
        QCOMPARE(child<QLabel>(again, readoutOf(expected.slider))->text(), expected.readout);
    }
}

// The box of the pixels the label's text inks when drawn as the label draws
// it, at the label's place but on a larger canvas without clipping: anything
// outside the label's rectangle would be cut off on the screen.
QRect inkBox(const QLabel* label) {
    const int margin = 100;
    const QRect contents = label->contentsRect();
    QImage canvas(contents.size() + QSize(2 * margin, 2 * margin), QImage::Format_RGB32);
    canvas.fill(Qt::white);
    QPainter painter(&canvas);
    painter.setFont(label->font());
    painter.setPen(Qt::black);
    const int flags =
        int(label->alignment()) | (label->wordWrap() ? Qt::TextWordWrap : 0) | Qt::TextDontClip;
    painter.drawText(contents.translated(margin, margin), flags, label->text());
    painter.end();
    QRect box;
    for (int y = 0; y < canvas.height(); ++y) {
        for (int x = 0; x < canvas.width(); ++x) {
            if (canvas.pixelColor(x, y) != Qt::white) {
                box |= QRect(x - margin, y - margin, 1, 1);
            }
        }
    }
    return box;
}

QString rectText(const QRect& r) {
    return QStringLiteral("%1,%2 %3x%4").arg(r.x()).arg(r.y()).arg(r.width()).arg(r.height());
}

int darkPixels(const QImage& image, const QRect& area) {
    int count = 0;
    for (int y = area.top(); y <= area.bottom(); ++y) {
        for (int x = area.left(); x <= area.right(); ++x) {
            if (qGray(image.pixel(x, y)) < 96) {
                ++count;
            }
        }
    }
    return count;
}

} // namespace

class TestDialogs : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();

    // What the dialogs show.
    void windows_data();
    void windows();
    void controls_data();
    void controls();
    void textsFit_data();
    void textsFit();
    void controlsDoNotOverlap_data();
    void controlsDoNotOverlap();
    void sliders_data();
    void sliders();
    void focusOrder_data();
    void focusOrder();
    void focusIsVisibleAfterTab();
    void opensAtForm1_data();
    void opensAtForm1();
    void reopeningSharesThePalette_data();
    void reopeningSharesThePalette();

    // The settings dialog at work.
    void opensFromHeldSettings_data();
    void opensFromHeldSettings();
    void readoutFollowsSlider_data();
    void readoutFollowsSlider();
    void readoutFollowsDraggedThumb_data();
    void readoutFollowsDraggedThumb();
    void readoutFollowsMouseDrag();
    void confirmUntouchedAfterStartUp();
    void reachReopensAtItself_data();
    void reachReopensAtItself();
    void leavingWithoutConfirmKeepsEverything_data();
    void leavingWithoutConfirmKeepsEverything();
    void enterAndEscDoNotClose_data();
    void enterAndEscDoNotClose();

    // The message dialog at work.
    void messageCloses_data();
    void messageCloses();
};

void TestDialogs::initTestCase() {
    installFontSubstitutions();
}

void TestDialogs::windows_data() {
    QTest::addColumn<int>("window");
    QTest::addColumn<QString>("caption");
    QTest::addColumn<QSize>("clientSize");
    QTest::newRow("Form2 settings")
        << int(Window::Settings) << QStringLiteral("カラメリオの設定") << QSize(369, 103);
    QTest::newRow("Form3 message")
        << int(Window::Message) << QStringLiteral("カラメリオから一言") << QSize(432, 196);
}

void TestDialogs::windows() {
    QFETCH(int, window);
    QFETCH(QString, caption);
    QFETCH(QSize, clientSize);
    Machine machine;
    auto dialog = makeDialog(Window(window), machine);
    QVERIFY(openDialog(*dialog));
    QCOMPARE(dialog->windowTitle(), caption);
    QCOMPARE(dialog->size(), clientSize);
    QVERIFY(dialog->isModal());

    // Fixed frame: no resizing, no minimise or maximise button.
    dialog->resize(clientSize + QSize(120, 80));
    QCOMPARE(dialog->size(), clientSize);
    QVERIFY(!(dialog->windowFlags() & Qt::WindowMinimizeButtonHint));
    QVERIFY(!(dialog->windowFlags() & Qt::WindowMaximizeButtonHint));
    QVERIFY(dialog->windowFlags() & Qt::WindowCloseButtonHint);

    // Light grey where no control stands: the corners of the client area.
    const QImage image = dialog->grab().toImage();
    QCOMPARE(image.size(), clientSize * image.devicePixelRatio());
    for (const QPoint& corner :
         {QPoint(1, 1), QPoint(clientSize.width() - 2, 1), QPoint(1, clientSize.height() - 2),
          QPoint(clientSize.width() - 2, clientSize.height() - 2)}) {
        QCOMPARE(image.pixelColor(corner), kGrey);
    }

    // Every label: the same grey behind its text, and the text drawn in black.
    for (QLabel* label : dialog->findChildren<QLabel*>()) {
        const QRect area = label->geometry();
        const QRect ink = inkBox(label).translated(area.topLeft());
        QVERIFY2(darkPixels(image, area) > 0, label->objectName().toLatin1());
        // Between the end of the text and the right edge of the label.
        if (ink.right() + 2 < area.right()) {
            QCOMPARE(image.pixelColor(area.right(), area.center().y()), kGrey);
        }
    }
}

void TestDialogs::controls_data() {
    addControlRows(true);
}

void TestDialogs::controls() {
    QFETCH(int, row);
    const Control& control = controlTable()[row];
    Machine machine;
    auto dialog = makeDialog(control.window, machine);
    QWidget* widget = child<QWidget>(*dialog, control.name);
    QVERIFY(widget != nullptr);
    QCOMPARE(widget->geometry(), control.geometry);

    switch (control.kind) {
    case Kind::Label: {
        auto* label = qobject_cast<QLabel*>(widget);
        QVERIFY(label != nullptr);
        if (!control.text.isEmpty()) {
            QCOMPARE(label->text(), control.text);
        }
        QCOMPARE(label->focusPolicy(), Qt::NoFocus);
        QCOMPARE(int(label->alignment() & Qt::AlignHorizontal_Mask), int(Qt::AlignLeft));
        QCOMPARE(label->wordWrap(), control.lines > 1);
        QCOMPARE(label->frameShape(), QFrame::NoFrame);
        QVERIFY(label->autoFillBackground());
        QCOMPARE(label->palette().color(QPalette::Window), kGrey);
        QCOMPARE(label->palette().color(QPalette::WindowText), QColor(Qt::black));
        break;
    }
    case Kind::Slider: {
        auto* slider = qobject_cast<QScrollBar*>(widget);
        QVERIFY(slider != nullptr);
        QCOMPARE(slider->orientation(), Qt::Horizontal);
        QVERIFY(slider->focusPolicy() & Qt::TabFocus);
        break;
    }
    case Kind::Button: {
        auto* button = qobject_cast<QPushButton*>(widget);
        QVERIFY(button != nullptr);
        QCOMPARE(button->text(), control.text);
        QVERIFY(button->focusPolicy() & Qt::TabFocus);
        // Not the dialog's default button, and not made one when it takes the focus.
        QVERIFY(!button->isDefault());
        QVERIFY(!button->autoDefault());
        break;
    }
    }

    if (control.kind == Kind::Slider) {
        return;
    }
    const QFontInfo info(widget->font());
    QVERIFY(!info.bold());
    QVERIFY(!info.italic());
    if (control.pointSize == 0) {
        QCOMPARE(widget->font(), QApplication::font(widget));
        return;
    }
    QCOMPARE(widget->font().family(), kGothicMono);
    QCOMPARE(widget->font().pointSizeF(), control.pointSize);
    QCOMPARE(info.pixelSize(), qRound(control.pointSize * 96 / 72));
    QVERIFY2(!info.family().contains(QLatin1String("DejaVu")), qPrintable(info.family()));
    QVERIFY2(QFontDatabase::writingSystems(info.family()).contains(QFontDatabase::Japanese),
             qPrintable(info.family()));
}

void TestDialogs::textsFit_data() {
    addControlRows(false);
}

// Texts as the first opening shows them: on as many lines as they should
// take, and nothing cut off at the edges of their controls.
void TestDialogs::textsFit() {
    QFETCH(int, row);
    const Control& control = controlTable()[row];
    Machine machine;
    auto dialog = makeDialog(control.window, machine);

    if (auto* button = child<QPushButton>(*dialog, control.name)) {
        QStyleOptionButton option;
        option.initFrom(button);
        option.text = button->text();
        option.features = button->autoDefault() ? QStyleOptionButton::AutoDefaultButton
                                                : QStyleOptionButton::None;
        const QRect contents =
            button->style()->subElementRect(QStyle::SE_PushButtonContents, &option, button);
        const QRect text = button->fontMetrics().boundingRect(
            contents, Qt::AlignCenter | Qt::TextShowMnemonic, button->text());
        QVERIFY2(
            contents.contains(text),
            qPrintable(QStringLiteral("caption %1 in %2").arg(rectText(text), rectText(contents))));
        return;
    }

    auto* label = child<QLabel>(*dialog, control.name);
    QVERIFY(label != nullptr);
    QVERIFY(!label->text().isEmpty());
    const QRect contents = label->contentsRect();
    const QFontMetricsF metrics(label->font());
    const int wrap = label->wordWrap() ? Qt::TextWordWrap : 0;
    const QRectF laidOut = metrics.boundingRect(QRectF(0, 0, contents.width(), 1000),
                                                Qt::AlignLeft | Qt::AlignTop | wrap, label->text());
    QVERIFY2(laidOut.width() <= contents.width(),
             qPrintable(QStringLiteral("%1 px wide").arg(laidOut.width())));
    QCOMPARE(qRound(laidOut.height() / metrics.lineSpacing()), control.lines);
    // The line box of a 9.75 pt line is a pixel taller than the 13 px readouts
    // of the two lower rows, in the empty space under the digits; what counts
    // is the ink.
    const QRect ink = inkBox(label);
    QVERIFY(!ink.isEmpty());
    QVERIFY2(contents.contains(ink),
             qPrintable(QStringLiteral("ink %1 in %2").arg(rectText(ink), rectText(contents))));
    if (control.lines == 1) {
        QVERIFY(laidOut.height() <= contents.height() + 1);
    } else {
        QVERIFY(laidOut.height() <= contents.height());
    }
}

void TestDialogs::controlsDoNotOverlap_data() {
    QTest::addColumn<int>("window");
    QTest::newRow("Form2") << int(Window::Settings);
    QTest::newRow("Form3") << int(Window::Message);
}

void TestDialogs::controlsDoNotOverlap() {
    QFETCH(int, window);
    Machine machine;
    auto dialog = makeDialog(Window(window), machine);
    const QList<QWidget*> widgets = dialog->findChildren<QWidget*>(Qt::FindDirectChildrenOnly);
    QCOMPARE(widgets.size(), window == int(Window::Settings) ? 14 : 6);
    const QRect client = dialog->rect();
    for (int i = 0; i < widgets.size(); ++i) {
        QVERIFY2(client.contains(widgets[i]->geometry()), widgets[i]->objectName().toLatin1());
        for (int j = i + 1; j < widgets.size(); ++j) {
            QVERIFY2(!widgets[i]->geometry().intersects(widgets[j]->geometry()),
                     (widgets[i]->objectName() + u' ' + widgets[j]->objectName()).toLatin1());
        }
    }
}

void TestDialogs::sliders_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<int>("minimum");
    QTest::addColumn<int>("maximum");
    QTest::addColumn<int>("arrowStep");
    QTest::addColumn<int>("trackStep");
    QTest::newRow("HScroll1 jackpot 1/N") << QStringLiteral("HScroll1") << 20 << 500 << 10 << 50;
    QTest::newRow("HScroll2 reach 1/M") << QStringLiteral("HScroll2") << 2 << 50 << 1 << 5;
    QTest::newRow("HScroll3 efficiency") << QStringLiteral("HScroll3") << 1 << 100 << 1 << 10;
    QTest::newRow("HScroll4 speed ms") << QStringLiteral("HScroll4") << 1 << 200 << 1 << 50;
}

void TestDialogs::sliders() {
    QFETCH(QString, name);
    QFETCH(int, minimum);
    QFETCH(int, maximum);
    QFETCH(int, arrowStep);
    QFETCH(int, trackStep);
    Machine machine;
    Form2 dialog(machine.settings, &machine.form1);
    auto* slider = child<QScrollBar>(dialog, name.toLatin1());
    QVERIFY(slider != nullptr);
    QCOMPARE(slider->minimum(), minimum);
    QCOMPARE(slider->maximum(), maximum);
    QCOMPARE(slider->singleStep(), arrowStep);
    QCOMPARE(slider->pageStep(), trackStep);
}

void TestDialogs::focusOrder_data() {
    QTest::addColumn<int>("window");
    QTest::addColumn<QStringList>("order");
    QTest::newRow("Form2 sliders then buttons")
        << int(Window::Settings)
        << QStringList{"HScroll1", "HScroll2", "HScroll3", "HScroll4", "Command1", "Command2"};
    QTest::newRow("Form3 only its button") << int(Window::Message) << QStringList{"Command1"};
}

void TestDialogs::focusOrder() {
    QFETCH(int, window);
    QFETCH(QStringList, order);
    Machine machine;
    auto dialog = makeDialog(Window(window), machine);
    QVERIFY(openDialog(*dialog));
    QVERIFY(QApplication::focusWidget() != nullptr);
    QCOMPARE(QApplication::focusWidget()->objectName(), order.first());

    // The chain of controls that Tab visits, starting from the first.
    QStringList chain;
    QWidget* first = QApplication::focusWidget();
    QWidget* widget = first;
    do {
        if (widget->focusPolicy() & Qt::TabFocus && widget->isVisibleTo(dialog.get())) {
            chain << widget->objectName();
        }
        widget = widget->nextInFocusChain();
    } while (widget != first);
    QCOMPARE(chain, order);

    // Tab from control to control, and round to the first again.
    for (int press = 1; press <= order.size(); ++press) {
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        QCOMPARE(QApplication::focusWidget()->objectName(), order[press % order.size()]);
    }
    // Opening did not make a button the default one.
    for (QPushButton* button : dialog->findChildren<QPushButton*>()) {
        QVERIFY(!button->isDefault());
    }
}

// After Tab a user sees which slider has the focus: the slider that took it
// looks different, the one that lost it looks as before, and no control has
// moved.
void TestDialogs::focusIsVisibleAfterTab() {
    Machine machine;
    Form2 dialog(machine.settings, &machine.form1);
    QVERIFY(openDialog(dialog));
    QList<QRect> geometries;
    for (QWidget* widget : dialog.findChildren<QWidget*>()) {
        geometries << widget->geometry();
    }
    auto* first = child<QScrollBar>(dialog, "HScroll1");
    auto* second = child<QScrollBar>(dialog, "HScroll2");
    auto* third = child<QScrollBar>(dialog, "HScroll3");
    const auto grab = [&] { return dialog.grab().toImage().convertToFormat(QImage::Format_RGB32); };
    const auto part = [](const QImage& image, const QWidget* widget) {
        // The slider and the pixels around it.
        return image.copy(widget->geometry().adjusted(-2, -2, 2, 2));
    };
    const QImage before = grab();
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    QCOMPARE(QApplication::focusWidget(), second);
    const QImage focused = grab();
    QVERIFY2(part(focused, second) != part(before, second), "no focus shown on HScroll2");
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    QCOMPARE(QApplication::focusWidget(), third);
    const QImage moved = grab();
    QCOMPARE(part(moved, second), part(before, second));
    QVERIFY2(part(moved, third) != part(before, third), "no focus shown on HScroll3");
    // The first slider never showed a focus taken without the keyboard, and
    // shows none now.
    QCOMPARE(part(moved, first), part(before, first));
    QList<QRect> after;
    for (QWidget* widget : dialog.findChildren<QWidget*>()) {
        after << widget->geometry();
    }
    QCOMPARE(after, geometries);
}

void TestDialogs::opensAtForm1_data() {
    QTest::addColumn<int>("window");
    QTest::addColumn<QPoint>("first");
    QTest::addColumn<QPoint>("second");
    QTest::newRow("Form2") << int(Window::Settings) << QPoint(230, 150) << QPoint(15, 310);
    QTest::newRow("Form3") << int(Window::Message) << QPoint(330, 20) << QPoint(0, 0);
}

// Each opening, wherever the main window has been moved since.
void TestDialogs::opensAtForm1() {
    QFETCH(int, window);
    QFETCH(QPoint, first);
    QFETCH(QPoint, second);
    Machine machine;
    QVERIFY(QTest::qWaitForWindowExposed(&machine.form1));
    for (const QPoint& place : {first, second}) {
        machine.form1.move(place);
        QTRY_COMPARE(machine.form1.pos(), place);
        auto dialog = makeDialog(Window(window), machine);
        QCOMPARE(dialog->pos(), place); // placed before it is shown
        QVERIFY(openDialog(*dialog));
        QCOMPARE(dialog->pos(), place);
        QCOMPARE(dialog->frameGeometry().topLeft(), machine.form1.frameGeometry().topLeft());
        QCOMPARE(dialog->size(),
                 window == int(Window::Settings) ? QSize(369, 103) : QSize(432, 196));
    }
}

void TestDialogs::reopeningSharesThePalette_data() {
    QTest::addColumn<int>("window");
    QTest::newRow("Form2 settings") << int(Window::Settings);
    QTest::newRow("Form3 message") << int(Window::Message);
}

// The style keeps the pictures it draws the controls from under the palette
// they were drawn with: a dialog made anew at every opening must meet the
// palette of the opening before, or each opening adds pictures that are
// never drawn again.
void TestDialogs::reopeningSharesThePalette() {
    QFETCH(int, window);
    Machine machine;
    // The palettes of the dialog and its controls, once it is on screen.
    auto palettesOfAnOpening = [&] {
        auto dialog = makeDialog(Window(window), machine);
        QList<qint64> keys;
        if (openDialog(*dialog)) {
            keys << dialog->palette().cacheKey();
            for (const QWidget* widget : dialog->findChildren<QWidget*>()) {
                keys << widget->palette().cacheKey();
            }
        }
        return keys;
    };
    const QList<qint64> first = palettesOfAnOpening();
    QVERIFY(!first.isEmpty());
    QCOMPARE(palettesOfAnOpening(), first);
}

void TestDialogs::opensFromHeldSettings_data() {
    QTest::addColumn<int>("jackpot");
    QTest::addColumn<float>("reach");
    QTest::addColumn<float>("efficiency");
    QTest::addColumn<int>("speed");
    QTest::addColumn<QList<int>>("sliders");
    QTest::addColumn<QStringList>("readouts");
    QTest::newRow("start-up defaults") << 240 << 0.2f << 18.5f << 10 << QList<int>{240, 5, 18, 10}
                                       << QStringList{"1/ 240", "1/ 5", " 18.5", " 10"};
    QTest::newRow("lowest values") << 20 << 0.5f << 1.0f << 1 << QList<int>{20, 2, 1, 1}
                                   << QStringList{"1/ 20", "1/ 2", " 1", " 1"};
    QTest::newRow("highest values")
        << 500 << float(1.0 / 50) << 100.0f << 200 << QList<int>{500, 50, 100, 200}
        << QStringList{"1/ 500", "1/ 50", " 100", " 200"};
    QTest::newRow("efficiency 2.5 halves to even")
        << 240 << 0.2f << 2.5f << 10 << QList<int>{240, 5, 2, 10}
        << QStringList{"1/ 240", "1/ 5", " 2.5", " 10"};
    QTest::newRow("efficiency below one, no leading zero")
        << 240 << 0.2f << 0.75f << 10 << QList<int>{240, 5, 1, 10}
        << QStringList{"1/ 240", "1/ 5", " .75", " 10"};
}

void TestDialogs::opensFromHeldSettings() {
    QFETCH(int, jackpot);
    QFETCH(float, reach);
    QFETCH(float, efficiency);
    QFETCH(int, speed);
    QFETCH(QList<int>, sliders);
    QFETCH(QStringList, readouts);
    Machine machine;
    machine.settings = {std::int16_t(jackpot), reach, efficiency, std::int16_t(speed)};
    Form2 dialog(machine.settings, &machine.form1);
    QVERIFY(openDialog(dialog));
    const char* const names[] = {"HScroll1", "HScroll2", "HScroll3", "HScroll4"};
    for (int i = 0; i < 4; ++i) {
        auto* slider = child<QScrollBar>(dialog, names[i]);
        QVERIFY(slider != nullptr);
        QCOMPARE(slider->value(), sliders[i]);
        auto* readout = child<QLabel>(dialog, readoutOf(names[i]));
        QVERIFY(readout != nullptr);
        QCOMPARE(readout->text(), readouts[i]);
    }
}

void TestDialogs::readoutFollowsSlider_data() {
    QTest::addColumn<QString>("slider");
    QTest::addColumn<QStringList>("actions");
    QTest::addColumn<int>("value");
    // Mouse clicks on the arrows and in the track on either side of the thumb,
    // and keys pressed on the focused slider; the sliders start at 240, 5, 18, 10.
    // Right, Down and PageDown move the thumb towards the maximum, as on the
    // platform's own scroll bars.
    const QString h1 = QStringLiteral("HScroll1"), h2 = QStringLiteral("HScroll2"),
                  h3 = QStringLiteral("HScroll3"), h4 = QStringLiteral("HScroll4");
    QTest::newRow("HScroll1 right arrow +10") << h1 << QStringList{"arrow+"} << 250;
    QTest::newRow("HScroll1 left arrow -10") << h1 << QStringList{"arrow-"} << 230;
    QTest::newRow("HScroll1 track right +50") << h1 << QStringList{"track+"} << 290;
    QTest::newRow("HScroll1 track left -50") << h1 << QStringList{"track-"} << 190;
    QTest::newRow("HScroll1 track stops at 500") << h1 << QStringList(6, "track+") << 500;
    QTest::newRow("HScroll1 track stops at 20") << h1 << QStringList(5, "track-") << 20;
    QTest::newRow("HScroll1 arrow beyond 500") << h1 << QStringList{"End", "arrow+"} << 500;
    QTest::newRow("HScroll1 arrow below 20") << h1 << QStringList{"Home", "arrow-"} << 20;
    QTest::newRow("HScroll1 key Right") << h1 << QStringList{"Right"} << 250;
    QTest::newRow("HScroll1 key Left") << h1 << QStringList{"Left"} << 230;
    QTest::newRow("HScroll1 key PageDown +50") << h1 << QStringList{"PageDown"} << 290;
    QTest::newRow("HScroll1 key PageUp -50") << h1 << QStringList{"PageUp"} << 190;
    QTest::newRow("HScroll1 key Down") << h1 << QStringList{"Down"} << 250;
    QTest::newRow("HScroll1 key Up") << h1 << QStringList{"Up"} << 230;
    QTest::newRow("HScroll1 key Home") << h1 << QStringList{"Home"} << 20;
    QTest::newRow("HScroll1 key End") << h1 << QStringList{"End"} << 500;
    QTest::newRow("HScroll2 right arrow") << h2 << QStringList{"arrow+"} << 6;
    QTest::newRow("HScroll2 track right") << h2 << QStringList{"track+"} << 10;
    QTest::newRow("HScroll2 key Home") << h2 << QStringList{"Home"} << 2;
    QTest::newRow("HScroll2 key End") << h2 << QStringList{"End"} << 50;
    QTest::newRow("HScroll3 key Right, whole number") << h3 << QStringList{"Right"} << 19;
    QTest::newRow("HScroll3 there and back, whole number")
        << h3 << QStringList{"Right", "Left"} << 18;
    QTest::newRow("HScroll3 left arrow") << h3 << QStringList{"arrow-"} << 17;
    QTest::newRow("HScroll3 key PageDown") << h3 << QStringList{"PageDown"} << 28;
    QTest::newRow("HScroll3 key End") << h3 << QStringList{"End"} << 100;
    QTest::newRow("HScroll4 right arrow") << h4 << QStringList{"arrow+"} << 11;
    QTest::newRow("HScroll4 track right") << h4 << QStringList{"track+"} << 60;
    QTest::newRow("HScroll4 key PageUp stops at 1") << h4 << QStringList{"PageUp"} << 1;
    QTest::newRow("HScroll4 key End") << h4 << QStringList{"End"} << 200;
}

void TestDialogs::readoutFollowsSlider() {
    QFETCH(QString, slider);
    QFETCH(QStringList, actions);
    QFETCH(int, value);
    const QByteArray name = slider.toLatin1();
    SliderOnScreen opened(name.constData());
    QVERIFY(opened.open());
    // Tab to the slider, as the keys go to the control with the focus.
    for (int press = 0; press < 4 && QApplication::focusWidget() != opened.bar; ++press) {
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    }
    QCOMPARE(QApplication::focusWidget(), opened.bar);

    static const QHash<QString, QStyle::SubControl> parts = {
        {"arrow+", QStyle::SC_ScrollBarAddLine},
        {"arrow-", QStyle::SC_ScrollBarSubLine},
        {"track+", QStyle::SC_ScrollBarAddPage},
        {"track-", QStyle::SC_ScrollBarSubPage}};
    static const QHash<QString, Qt::Key> keys = {
        {"Right", Qt::Key_Right}, {"Left", Qt::Key_Left},     {"Down", Qt::Key_Down},
        {"Up", Qt::Key_Up},       {"PageUp", Qt::Key_PageUp}, {"PageDown", Qt::Key_PageDown},
        {"Home", Qt::Key_Home},   {"End", Qt::Key_End}};
    for (const QString& action : actions) {
        if (parts.contains(action)) {
            QTest::mouseClick(opened.bar, Qt::LeftButton, {},
                              partCentre(opened.bar, parts[action]));
        } else {
            QVERIFY(keys.contains(action));
            QTest::keyClick(QApplication::focusWidget(), keys[action]);
        }
        QCOMPARE(opened.readout->text(), readoutText(name, opened.bar->value()));
    }
    QCOMPARE(opened.bar->value(), value);
    QCOMPARE(opened.readout->text(), readoutText(name, value));
    // Moving a slider stores nothing yet.
    QCOMPARE(opened.machine.settings.jackpotDenominator, std::int16_t(240));
    QCOMPARE(opened.machine.settings.spinEfficiency, 18.5f);
    QCOMPARE(opened.machine.settings.speedInterval, std::int16_t(10));
}

void TestDialogs::readoutFollowsDraggedThumb_data() {
    QTest::addColumn<QString>("slider");
    QTest::addColumn<QList<int>>("positions");
    QTest::newRow("HScroll1") << QStringLiteral("HScroll1") << QList<int>{241, 377, 500, 20};
    QTest::newRow("HScroll2") << QStringLiteral("HScroll2") << QList<int>{7, 50, 2};
    QTest::newRow("HScroll3") << QStringLiteral("HScroll3") << QList<int>{19, 100, 1};
    QTest::newRow("HScroll4") << QStringLiteral("HScroll4") << QList<int>{11, 200, 1};
}

// While the thumb is held the readout follows it, thumb position by thumb
// position; letting go leaves the slider at the last one.
void TestDialogs::readoutFollowsDraggedThumb() {
    QFETCH(QString, slider);
    QFETCH(QList<int>, positions);
    const QByteArray name = slider.toLatin1();
    SliderOnScreen opened(name.constData());
    QVERIFY(opened.open());
    opened.bar->setSliderDown(true);
    for (int position : positions) {
        opened.bar->setSliderPosition(position);
        QCOMPARE(opened.readout->text(), readoutText(name, position));
    }
    opened.bar->setSliderDown(false);
    QCOMPARE(opened.bar->value(), positions.last());
    QCOMPARE(opened.readout->text(), readoutText(name, positions.last()));
}

// The same with the mouse: press on the thumb, drag it to the right in steps.
void TestDialogs::readoutFollowsMouseDrag() {
    SliderOnScreen opened("HScroll1");
    QVERIFY(opened.open());
    const QPoint grip = partCentre(opened.bar, QStyle::SC_ScrollBarSlider);
    QTest::mousePress(opened.bar, Qt::LeftButton, {}, grip);
    QVERIFY(opened.bar->isSliderDown());
    QStringList seen;
    for (int dx = 4; dx <= 20; dx += 4) {
        QTest::mouseMove(opened.bar, grip + QPoint(dx, 0));
        QCOMPARE(opened.readout->text(), readoutText("HScroll1", opened.bar->sliderPosition()));
        seen << opened.readout->text();
    }
    QTest::mouseRelease(opened.bar, Qt::LeftButton, {}, grip + QPoint(20, 0));
    QVERIFY(!opened.bar->isSliderDown());
    seen.removeDuplicates();
    QVERIFY2(seen.size() >= 3, qPrintable(seen.join(u',')));
    QVERIFY(opened.bar->value() > 240);
    QCOMPARE(opened.readout->text(), readoutText("HScroll1", opened.bar->value()));
}

// The menu command opens the dialog with exec(); "設　定" is clicked once it runs.
void TestDialogs::confirmUntouchedAfterStartUp() {
    Machine machine;
    {
        Form2 dialog(machine.settings, &machine.form1);
        QTimer::singleShot(0, &dialog, [&dialog] {
            QVERIFY(QTest::qWaitForWindowActive(&dialog));
            QTest::mouseClick(child<QPushButton>(dialog, "Command1"), Qt::LeftButton);
        });
        QTimer::singleShot(20000, &dialog, [&dialog] { dialog.done(-1); }); // if the click is lost
        QCOMPARE(dialog.exec(), int(QDialog::Accepted));
        QVERIFY(!dialog.isVisible());
    }
    QCOMPARE(machine.settings.jackpotDenominator, std::int16_t(240));
    QCOMPARE(machine.settings.reachProbability, 0.2f);
    QCOMPARE(machine.settings.spinEfficiency, 18.0f); // 18.5 rounded, halves to even
    QCOMPARE(machine.settings.speedInterval, std::int16_t(10));

    reopensShowing(machine, {{"HScroll2", 5, "1/ 5"}, {"HScroll3", 18, " 18"}});
}

void TestDialogs::reachReopensAtItself_data() {
    QTest::addColumn<int>("denominator");
    for (int m = 2; m <= 50; ++m) {
        QTest::addRow("1/%d", m) << m;
    }
}

// The held probability is the float nearest to 1/M, a little above or below;
// reading it back must give M again.
void TestDialogs::reachReopensAtItself() {
    QFETCH(int, denominator);
    Machine machine;
    {
        Form2 dialog(machine.settings, &machine.form1);
        QVERIFY(openDialog(dialog));
        auto* bar = child<QScrollBar>(dialog, "HScroll2");
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        QCOMPARE(QApplication::focusWidget(), bar);
        QTest::keyClick(bar, Qt::Key_Home);
        for (int m = 2; m < denominator; ++m) {
            QTest::keyClick(bar, Qt::Key_Right);
        }
        QCOMPARE(child<QLabel>(dialog, "Label6")->text(), readoutText("HScroll2", denominator));
        QTest::mouseClick(child<QPushButton>(dialog, "Command1"), Qt::LeftButton);
        QCOMPARE(dialog.result(), int(QDialog::Accepted));
    }
    reopensShowing(machine, {{"HScroll2", denominator, readoutText("HScroll2", denominator)}});
}

void TestDialogs::leavingWithoutConfirmKeepsEverything_data() {
    QTest::addColumn<bool>("closeBox");
    QTest::newRow("ｷｬﾝｾﾙ button") << false;
    QTest::newRow("close box of the frame") << true;
}

void TestDialogs::leavingWithoutConfirmKeepsEverything() {
    QFETCH(bool, closeBox);
    Machine machine;
    // Settings that an earlier confirmation left.
    storeSliderValues(machine.settings, {300, 7, 25, 40});
    const Snapshot before = snapshot(machine);
    {
        Form2 dialog(machine.settings, &machine.form1);
        QVERIFY(openDialog(dialog));
        for (const char* name : {"HScroll1", "HScroll2", "HScroll3", "HScroll4"}) {
            auto* bar = child<QScrollBar>(dialog, name);
            QTest::mouseClick(bar, Qt::LeftButton, {},
                              partCentre(bar, QStyle::SC_ScrollBarAddPage));
        }
        QCOMPARE(child<QScrollBar>(dialog, "HScroll1")->value(), 350);
        if (closeBox) {
            QVERIFY(dialog.close());
        } else {
            QTest::mouseClick(child<QPushButton>(dialog, "Command2"), Qt::LeftButton);
        }
        QVERIFY(!dialog.isVisible());
        QCOMPARE(dialog.result(), int(QDialog::Rejected));
    }
    QCOMPARE(snapshot(machine), before);

    reopensShowing(machine, {{"HScroll1", 300, "1/ 300"},
                             {"HScroll2", 7, "1/ 7"},
                             {"HScroll3", 25, " 25"},
                             {"HScroll4", 40, " 40"}});
}

void TestDialogs::enterAndEscDoNotClose_data() {
    QTest::addColumn<int>("window");
    QTest::addColumn<int>("key");
    QTest::newRow("Form2 Esc") << int(Window::Settings) << int(Qt::Key_Escape);
    QTest::newRow("Form2 Return") << int(Window::Settings) << int(Qt::Key_Return);
    QTest::newRow("Form2 keypad Enter") << int(Window::Settings) << int(Qt::Key_Enter);
    QTest::newRow("Form3 Esc") << int(Window::Message) << int(Qt::Key_Escape);
}

// Enter and Esc pressed on the control that opens with the focus: the dialog
// stays open and nothing is stored.
void TestDialogs::enterAndEscDoNotClose() {
    QFETCH(int, window);
    QFETCH(int, key);
    Machine machine;
    const Snapshot before = snapshot(machine);
    auto dialog = makeDialog(Window(window), machine);
    QVERIFY(openDialog(*dialog));
    QWidget* focused = QApplication::focusWidget();
    QVERIFY(focused != nullptr);
    QTest::keyClick(focused, Qt::Key(key),
                    key == Qt::Key_Enter ? Qt::KeypadModifier : Qt::NoModifier);
    QTest::qWait(20);
    QVERIFY(dialog->isVisible());
    QCOMPARE(dialog->result(), 0);
    QCOMPARE(QApplication::focusWidget(), focused);
    QCOMPARE(snapshot(machine), before);
}

void TestDialogs::messageCloses_data() {
    QTest::addColumn<bool>("closeBox");
    QTest::newRow("確　認 button") << false;
    QTest::newRow("close box of the frame") << true;
}

// The menu command waits in exec() until the dialog has closed.
void TestDialogs::messageCloses() {
    QFETCH(bool, closeBox);
    Machine machine;
    Form3 dialog(&machine.form1);
    bool reached = false;
    QTimer::singleShot(0, &dialog, [&] {
        QVERIFY(QTest::qWaitForWindowActive(&dialog));
        reached = true;
        if (closeBox) {
            dialog.close();
        } else {
            QTest::mouseClick(child<QPushButton>(dialog, "Command1"), Qt::LeftButton);
        }
    });
    QTimer::singleShot(20000, &dialog, [&dialog] { dialog.done(-1); }); // if the click is lost
    QVERIFY(dialog.exec() != -1);
    QVERIFY(reached);
    QVERIFY(!dialog.isVisible());
}

QTEST_MAIN(TestDialogs)
#include "tst_dialogs.moc"
