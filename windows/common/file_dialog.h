#pragma once

#include <QString>

class QFileDialog;
class QWidget;

namespace karamerio {

// The program's own file dialog for saving, which never opens the files it
// lists: Qt's file type sniffing reads a file's first bytes to name its type
// and pick its icon, and reading some files blocks for ever (/proc/kmsg, a
// device, a stalled network mount), freezing the program inside the dialog.
// Here types and icons come from names only, links are listed as they are
// and no folder is watched.
//
// makeSaveDialog() gives the dialog itself (tests open it without a modal
// loop); chooseSaveFile() runs it and gives the chosen path, or an empty
// string when the user cancels.
QFileDialog* makeSaveDialog(QWidget* parent, const QString& title, const QString& suggested,
                            const QString& filter);
QString chooseSaveFile(QWidget* parent, const QString& title, const QString& suggested,
                       const QString& filter);

} // namespace karamerio
