// At a scale factor of 2 the windows keep their layout at twice the size:
// the face pictures are scaled by repeating pixels, the strokes stay crisp.

#include <QtTest>

#include <QPushButton>
#include <QScrollBar>
#include <QSet>

#include "core/settings/machine_settings.h"
#include "window_support.h"
#include "windows/common/fonts.h"
#include "windows/dialogs/form2.h"
#include "windows/dialogs/form3.h"
#include "windows/main/frame_timer.h"

using namespace karamerio;
using namespace karamerio::testing;

// These tests measure the windows in a process that already runs at scale factor 2. They grab
// widgets into images and compare those pixel by pixel, so image coordinates are device pixels,
// twice the logical ones that widget sizes and geometries use. Each test builds its own windows
// and hands nothing on to the next, but all of them depend on the scale that initTestCase checks.
class TestHighDpi : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void facePicturesRepeatPixels();
    void strokesStayCrisp();
    void strokesCoverThePaintedEight_data();
    void strokesCoverThePaintedEight();
    void dialogsKeepTheirLayout();
};

void TestHighDpi::initTestCase() {
    installFontSubstitutions();
    // Qt reads this variable while the application object is built, so it has to be in the
    // environment before the program starts; setting it here would come too late. A failure in
    // initTestCase keeps the other tests from running at the wrong scale.
    QCOMPARE(qgetenv("QT_SCALE_FACTOR"), QByteArray("2"));
}

void TestHighDpi::facePicturesRepeatPixels() {
    StillWindow w;
    Form1& form = w.form;
    const QPixmap grabbed = form.face()->grab();
    QCOMPARE(grabbed.devicePixelRatio(), 2.0);
    const QImage face = grabbed.toImage().convertToFormat(QImage::Format_RGB32);
    QCOMPARE(face.size(), QSize(1124, 290));
    const QImage normal =
        QImage(QStringLiteral(":/face_normal.png")).convertToFormat(QImage::Format_RGB32);
    // Away from the strokes every picture pixel is a 2 x 2 block of itself.
    int compared = 0;
    for (int y = 0; y < normal.height(); ++y) {
        for (int x = 0; x < normal.width(); ++x) {
            if (x >= 60 && x <= 196 && y >= 60 && y <= 106) {
                continue; // the drums
            }
            for (int dy = 0; dy < 2; ++dy) {
                for (int dx = 0; dx < 2; ++dx) {
                    // Picture pixel (10, 5), for example, must fill (20, 10), (21, 10), (20, 11)
                    // and (21, 11); smoothing would change some of them wherever neighbouring
                    // colours differ.
                    if (face.pixel(2 * x + dx, 2 * y + dy) != normal.pixel(x, y)) {
                        QFAIL(qPrintable(QStringLiteral("blurred at %1,%2").arg(x).arg(y)));
                    }
                }
            }
            ++compared;
        }
    }
    // A picture that failed to load has no rows, so the loops would compare nothing and pass; the
    // count rules that out.
    QVERIFY(compared > 30000);
}

void TestHighDpi::strokesStayCrisp() {
    StillWindow w;
    Form1& form = w.form;
    queueFrame(form, 8, 19, 8, 0); // every stroke lit: red, yellow, red
    form.Timer1_Timer();
    const QImage face = form.face()->grab().toImage().convertToFormat(QImage::Format_RGB32);
    const QImage normal =
        QImage(QStringLiteral(":/face_normal.png")).convertToFormat(QImage::Format_RGB32);
    // The drums' area holds only picture colours and the stroke colours: no
    // blended edge pixels.
    QSet<QRgb> allowed{qRgb(255, 0, 0), qRgb(255, 255, 0), qRgb(0, 0, 0)};
    for (QRgb colour : normal.colorTable()) {
        allowed.insert(colour);
    }
    for (int y = 0; y < normal.height(); ++y) {
        for (int x = 0; x < normal.width(); ++x) {
            allowed.insert(normal.pixel(x, y));
        }
    }
    // In device pixels: logical x 60 to 195 and y 60 to 105, inside the box that
    // facePicturesRepeatPixels leaves out.
    for (int y = 120; y < 212; ++y) {
        for (int x = 120; x < 392; ++x) {
            if (!allowed.contains(face.pixel(x, y))) {
                QFAIL(qPrintable(QStringLiteral("blended pixel at %1,%2").arg(x).arg(y)));
            }
        }
    }
    // Each stroke, twice as wide: its middle and the pixels either side.
    for (int drum = 0; drum < kDrumCount; ++drum) {
        const QColor lit = drum == 1 ? QColor(255, 255, 0) : QColor(255, 0, 0);
        for (int segment = 0; segment < kSegmentCount; ++segment) {
            // strokeMiddle answers in logical pixels, hence the doubling before the image is read.
            const QPoint middle = strokeMiddle(static_cast<Drum>(drum), segment) * 2;
            QCOMPARE(face.pixelColor(middle), lit);
        }
    }
    const QPoint top = strokeMiddle(Drum::Left, TopBar) * 2;
    // Eight device rows, four logical pixels' worth. An even width has no middle row, so the
    // stroke reaches four rows above this point and three below.
    for (int dy = -4; dy <= 3; ++dy) {
        QCOMPARE(face.pixelColor(top.x(), top.y() + dy), QColor(255, 0, 0));
    }
    // Row +4 is left unchecked; by row +5 the red must have ended, so a stroke that is too thick
    // fails.
    QVERIFY(face.pixelColor(top.x(), top.y() + 5) != QColor(255, 0, 0));
}

void TestHighDpi::strokesCoverThePaintedEight_data() {
    addPaintedEightRows();
}

void TestHighDpi::strokesCoverThePaintedEight() {
    checkStrokesCoverThePaintedEight();
}

void TestHighDpi::dialogsKeepTheirLayout() {
    MachineSettings settings;
    setDefaultSettings(settings);
    // Declared before the dialogs that receive its address, so it is destroyed after them.
    QWidget owner;
    Form2 form2(settings, &owner);
    form2.show();
    QVERIFY(QTest::qWaitForWindowExposed(&form2));
    QCOMPARE(form2.size(), QSize(369, 103)); // device-independent pixels
    const QPixmap settingsPicture = form2.grab();
    QCOMPARE(settingsPicture.toImage().size(), QSize(738, 206));
    // Child geometry stays in logical pixels, so these numbers do not double although the grabbed
    // picture does.
    QCOMPARE(form2.findChild<QScrollBar*>(QStringLiteral("HScroll4"))->geometry(),
             QRect(188, 76, 93, 22));
    Form3 form3(&owner);
    form3.show();
    QVERIFY(QTest::qWaitForWindowExposed(&form3));
    // Twice a logical size of 432 x 196.
    QCOMPARE(form3.grab().toImage().size(), QSize(864, 392));
    QCOMPARE(form3.findChild<QPushButton*>(QStringLiteral("Command1"))->geometry(),
             QRect(184, 160, 69, 29));
}

QTEST_MAIN(TestHighDpi)
#include "tst_high_dpi.moc"
