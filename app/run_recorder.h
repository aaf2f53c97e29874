#pragma once

#include <QObject>
#include <QString>

class QTimer;

namespace karamerio {

class Form1;

// --record FILE: keeps the window's run in a run file, at most ten seconds
// behind it. The owner writes it once more as the program ends.
class RunRecorder : public QObject {
    Q_OBJECT
public:
    // Written again this often, so that the file, with the time a write
    // takes, is never more than ten seconds behind the run.
    static constexpr int kPeriodMilliseconds = 9000;

    RunRecorder(Form1& form, QString path);
    // Writes the run now; a failure says so in one line on standard error
    // (once until a write succeeds again) and returns false.
    bool write();
    // Starts writing every period.
    void start();

private:
    Form1& form_;
    QString path_;
    QTimer* timer_;
    bool failing_ = false;
};

} // namespace karamerio
