#pragma once

#include <QObject>

#include <array>

class QAction;
class QWidget;

namespace karamerio {

// The commands the program's windows answer by key: one QAction each,
// carrying its key, shared by every window that offers it, so that the
// windows' keys cannot drift apart. What a command does is its owner's:
// whoever runs the machine connects to the actions' triggered().
class WindowCommands : public QObject {
    Q_OBJECT
public:
    enum Command { Pause, Help, Quit, CommandCount };

    explicit WindowCommands(QObject* parent = nullptr);

    QAction* action(Command command) const { return actions_[command]; }
    // Makes every command's key work while `window` is the active window.
    // The actions stay off its menu bar, which has no shortcut keys.
    void offerIn(QWidget& window) const;

private:
    std::array<QAction*, CommandCount> actions_{};
};

} // namespace karamerio
