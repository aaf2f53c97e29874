#pragma once

// Shared by the main window's tests: reading what the window shows.

#include <QAction>
#include <QApplication>
#include <QDialog>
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

// Chooses a menu command that opens a dialog and runs `inside` once the
// dialog is up; returns when the command has finished. The window opens its
// dialogs from the event loop, after the menu action has returned.
template <typename Dialog, typename Inside>
void whileOpen(Form1& form, const char* action, Inside inside) {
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
    form.findChild<QAction*>(QString::fromLatin1(action))->trigger();
    QTRY_VERIFY(ran);
    QTRY_VERIFY(QApplication::activeModalWidget() == nullptr);
}

} // namespace karamerio::testing
