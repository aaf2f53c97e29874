#pragma once

#include <QLockFile>
#include <QObject>
#include <QPointer>
#include <QString>

#include <string>

class QMessageBox;
class QTimer;

namespace karamerio {

class Form1;

// --record FILE: keeps the window's run in a run file, at most ten seconds
// behind it, and holds the file against a second recorder meanwhile. The
// owner writes it once more as the program ends.
class RunRecorder : public QObject {
    Q_OBJECT
public:
    // Written again this often, so that the file, with the time a write
    // takes, is never more than ten seconds behind the run.
    static constexpr int kPeriodMilliseconds = 9000;

    RunRecorder(Form1& form, QString path);
    // Takes the file for this recorder, before the window's first game: not
    // a file that is there already unless it is the run gone on with
    // (`resumed`, empty without --resume), so that a forgotten --resume
    // cannot replace a kept run; not one another recorder holds; and only
    // where a file can be made. Empty when taken, else the line for
    // standard error (after "karamerio: ").
    std::string claim(const QString& resumed);
    // Writes the run now; a failure says so in one line on standard error
    // and, while the window is up, in a message box (once until a write
    // succeeds again), and returns false.
    bool write();
    // Starts writing every period.
    void start();

private:
    Form1& form_;
    QString path_;
    QLockFile lock_;
    QTimer* timer_;
    QPointer<QMessageBox> box_;
    bool failing_ = false;
};

} // namespace karamerio
