#include "windows/common/window_commands.h"

#include <QAction>
#include <QWidget>

namespace karamerio {

namespace {

// A new command key is one row here and one connection where the machine
// is run.
struct CommandRow {
    WindowCommands::Command command;
    const char* name;
    const char* text;
    QKeyCombination key;
};
constexpr std::array<CommandRow, WindowCommands::CommandCount> kCommandRows = {{
    {WindowCommands::Pause, "command_pause", "一時停止", QKeyCombination(Qt::Key_Pause)},
    {WindowCommands::Help, "command_help", "ﾍﾙﾌﾟ", QKeyCombination(Qt::Key_F1)},
    {WindowCommands::Quit, "command_quit", "終了", QKeyCombination(Qt::CTRL, Qt::Key_Q)},
}};

} // namespace

WindowCommands::WindowCommands(QObject* parent) : QObject(parent) {
    for (const CommandRow& row : kCommandRows) {
        auto* action = new QAction(QString::fromUtf8(row.text), this);
        action->setObjectName(QLatin1String(row.name));
        action->setShortcut(QKeySequence(row.key));
        // Keys of the active window that offers them; not of a dialog open
        // over it.
        action->setShortcutContext(Qt::WindowShortcut);
        actions_[row.command] = action;
    }
}

void WindowCommands::offerIn(QWidget& window) const {
    for (QAction* action : actions_) {
        window.addAction(action);
    }
}

} // namespace karamerio
