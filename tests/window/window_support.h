#pragma once

// Shared by the main window's tests: reading what the window shows.

#include <algorithm>
#include <cmath>

#include <QAction>
#include <QApplication>
#include <QDialog>
#include <QElapsedTimer>
#include <QImage>
#include <QLabel>
#include <QListView>
#include <QPoint>
#include <QTimer>
#include <QtTest>

#include "core/drums/drum_strip.h"
#include "windows/common/twips.h"
#include "windows/main/face_view.h"
#include "windows/main/form1.h"
#include "windows/main/frame_timer.h"
#include "windows/main/stroke_geometry.h"

namespace karamerio::testing {

// The middle of a stroke, in client pixels: the one spot every stroke covers
// whatever its neighbours show.
inline QPoint strokeMiddle(Drum drum, int segment) {
    const StrokeEnds& e = kStrokeTwips[static_cast<int>(drum)][segment];
    return pointFromTwips((e.x1 + e.x2) / 2, (e.y1 + e.y2) / 2);
}

// What a drum shows in the grabbed face, as "RRR.RRR": R red, Y yellow,
// . black, ? anything else.
inline QString drumInPicture(const QImage& face, Drum drum) {
    QString text;
    for (int segment = 0; segment < kSegmentCount; ++segment) {
        const QColor c = face.pixelColor(strokeMiddle(drum, segment));
        text += c == QColor(255, 0, 0)     ? 'R'
                : c == QColor(255, 255, 0) ? 'Y'
                : c == QColor(0, 0, 0)     ? '.'
                                           : '?';
    }
    return text;
}

// How far a point lies from a stroke's middle line, in pixels.
inline double distanceFromStroke(QPointF p, Drum drum, int segment) {
    const StrokeEnds& e = kStrokeTwips[static_cast<int>(drum)][segment];
    const QPointF a = QPointF(pointFromTwips(e.x1, e.y1));
    const QPointF b = QPointF(pointFromTwips(e.x2, e.y2));
    const QPointF ab = b - a;
    const double t =
        std::clamp(QPointF::dotProduct(p - a, ab) / QPointF::dotProduct(ab, ab), 0.0, 1.0);
    const QPointF nearest = a + t * ab;
    return std::hypot(p.x() - nearest.x(), p.y() - nearest.y());
}

// Device pixels beside a drum's strokes where the face picture's painted
// eight shows between them: whatever the strokes show, lit or dark, they
// cover it. The eight is the picture's colour under a stroke's middle;
// "beside" is within a pixel of a stroke's edge (the decimal point further
// off is the picture's own).
inline int eightShowingThrough(Form1& window, const QImage& picture, Drum drum) {
    const QPixmap grabbed = window.face()->grab();
    const qreal scale = grabbed.devicePixelRatio();
    const QImage face = grabbed.toImage().convertToFormat(QImage::Format_RGB32);
    const QRgb eight = picture.convertToFormat(QImage::Format_RGB32).pixel(strokeMiddle(drum, 0));
    QRect area;
    for (int segment = 0; segment < kSegmentCount; ++segment) {
        area |= FaceView::strokeRect(drum, segment);
    }
    int showing = 0;
    for (int y = qFloor(area.top() * scale); y < qCeil((area.bottom() + 1) * scale); ++y) {
        for (int x = qFloor(area.left() * scale); x < qCeil((area.right() + 1) * scale); ++x) {
            if (face.pixel(x, y) != eight) {
                continue;
            }
            const QPointF p((x + 0.5) / scale - 0.5, (y + 0.5) / scale - 0.5);
            for (int segment = 0; segment < kSegmentCount; ++segment) {
                if (distanceFromStroke(p, drum, segment) <= kStrokeWidthPx / 2.0 + 1) {
                    ++showing;
                    break;
                }
            }
        }
    }
    return showing;
}

// The main window on screen, moving only when the test ticks it.
struct StillWindow {
    explicit StillWindow(UniformSource* random = nullptr) : form(random) {
        form.timer1().setEnabled(false);
        form.show();
        QVERIFY(QTest::qWaitForWindowExposed(&form));
    }
    void tick(int times = 1) {
        for (int i = 0; i < times; ++i) {
            form.Timer1_Timer();
        }
    }
    Form1 form;
};

inline QImage grabFace(Form1& window) {
    return window.face()->grab().toImage().convertToFormat(QImage::Format_RGB32);
}

inline QLabel* valueLabel(Form1& window, int k) {
    return window.findChild<QLabel*>(QStringLiteral("Label2_%1").arg(k));
}

inline QListView* historyList(Form1& window) {
    return window.findChild<QListView*>(QStringLiteral("List1"));
}

// The lines as the list shows them.
inline QStringList historyLines(Form1& window) {
    QStringList lines;
    const QAbstractItemModel* model = historyList(window)->model();
    for (int row = 0; row < model->rowCount(); ++row) {
        lines << model->index(row, 0).data().toString();
    }
    return lines;
}

// Puts one frame at the cursor, as if a game had reached it.
inline void queueFrame(Form1& window, int left, int middle, int right, int effect) {
    MachineState& state = window.machine().state;
    state.frameCount = 900;
    state.playIndex = 500;
    state.scriptFinished = false;
    FrameRow& row = state.frameScript[500];
    row[LeftDigit] = static_cast<std::int16_t>(left);
    row[MiddlePosition] = static_cast<std::int16_t>(middle);
    row[RightDigit] = static_cast<std::int16_t>(right);
    row[EffectCode] = static_cast<std::int16_t>(effect);
}

// The frames strokesCoverThePaintedEight plays: columns left digit, middle
// position, right digit, effect code, and the face picture they show.
inline void addPaintedEightRows() {
    QTest::addColumn<int>("left");
    QTest::addColumn<int>("middle");
    QTest::addColumn<int>("right");
    QTest::addColumn<int>("effect");
    QTest::addColumn<QString>("picture");
    QTest::newRow("every stroke lit") << 8 << 19 << 8 << 0 << ":/face_normal.png";
    QTest::newRow("most strokes dark") << 1 << 2 << 7 << 0 << ":/face_normal.png";
    QTest::newRow("the jackpot face") << 7 << 16 << 7 << 1 << ":/face_jackpot.png";
}

// The strokes cover the eight painted on the face picture in each drum's
// window, at every scale: no sliver of it shows between them. Plays the
// current row of addPaintedEightRows() in a window held still.
inline void checkStrokesCoverThePaintedEight() {
    QFETCH(int, left);
    QFETCH(int, middle);
    QFETCH(int, right);
    QFETCH(int, effect);
    QFETCH(QString, picture);
    StillWindow w;
    queueFrame(w.form, left, middle, right, effect);
    w.tick();
    const QImage face(picture);
    for (const Drum drum : {Drum::Left, Drum::Middle, Drum::Right}) {
        QCOMPARE(eightShowingThrough(w.form, face, drum), 0);
    }
}

// Does `open` (a key press, a menu command), which opens a dialog, and runs
// `inside` once the dialog is up; returns when the dialog has closed. The
// window opens its dialogs from the event loop, after the key or the menu
// action has been handled.
template <typename Dialog, typename Open, typename Inside>
void whileOpenedBy(Open open, Inside inside) {
    bool ran = false;
    QTimer poll;
    poll.setInterval(1);
    QObject::connect(&poll, &QTimer::timeout, &poll, [&] {
        auto* dialog = qobject_cast<Dialog*>(QApplication::activeModalWidget());
        if (dialog == nullptr || ran) {
            return;
        }
        ran = true;
        poll.stop();
        inside(*dialog);
        if (dialog->isVisible()) {
            dialog->reject(); // never leave the test hanging in the dialog
        }
    });
    poll.start();
    open();
    QTRY_VERIFY(ran);
    QTRY_VERIFY(QApplication::activeModalWidget() == nullptr);
}

// Chooses a menu command that opens a dialog and runs `inside` once the
// dialog is up; returns when the command has finished.
template <typename Dialog, typename Inside>
void whileOpen(Form1& form, const char* action, Inside inside) {
    whileOpenedBy<Dialog>([&] { form.findChild<QAction*>(QString::fromLatin1(action))->trigger(); },
                          inside);
}

// Waits until `holds()` has been true on every look for `steadyMs` in a row;
// false once `timeoutMs` have passed without that. A window manager may
// answer a request late, after a newer one: a geometry that is right for a
// moment and wrong again is not yet what the user is left with. (QTRY_VERIFY
// looks once more after its wait and, on such a flicker, fails with a
// misleading "the timeout was too short".)
template <typename Predicate>
bool waitUntilSteady(Predicate holds, int timeoutMs = 5000, int steadyMs = 300) {
    QElapsedTimer sinceStart;
    sinceStart.start();
    QElapsedTimer sinceTrue;
    bool wasTrue = false;
    while (sinceStart.elapsed() < timeoutMs) {
        if (!holds()) {
            wasTrue = false;
        } else if (!wasTrue) {
            wasTrue = true;
            sinceTrue.start();
        } else if (sinceTrue.elapsed() >= steadyMs) {
            return true;
        }
        QTest::qWait(20);
    }
    return false;
}

} // namespace karamerio::testing
