/*
 * Builds a Qt save dialog that names and draws files without opening them, and runs it modally to
 * get one path. The dialog and the file model inside it are set up first, then the suggested name
 * is selected. The modal helper owns the dialog it makes and deletes it before returning.
 */
#include "windows/common/file_dialog.h"

#include <QAbstractFileIconProvider>
#include <QApplication>
#include <QFileDialog>
#include <QFileSystemModel>
#include <QStyle>

namespace karamerio {

namespace {

// Icons and type names from a file's kind and name, never its contents.
class NameOnlyIcons final : public QAbstractFileIconProvider {
public:
    QIcon icon(IconType type) const override {
        return QApplication::style()->standardIcon(
            type == Folder || type == Drive ? QStyle::SP_DirIcon : QStyle::SP_FileIcon);
    }
    // isDir() follows links, so a link to a folder gets the folder icon.
    QIcon icon(const QFileInfo& info) const override { return icon(info.isDir() ? Folder : File); }
    QString type(const QFileInfo& info) const override {
        if (info.isDir()) {
            return QStringLiteral("フォルダー");
        }
        // Only the part after the last dot counts: "a.tar.gz" becomes "GZ ファイル".
        const QString suffix = info.suffix();
        return suffix.isEmpty() ? QStringLiteral("ファイル")
                                : suffix.toUpper() + QStringLiteral(" ファイル");
    }
};

} // namespace

QFileDialog* makeSaveDialog(QWidget* parent, const QString& title, const QString& suggested,
                            const QString& filter) {
    auto* dialog = new QFileDialog(parent, title, QString(), filter);
    // Qt's own dialog, so that what it lists is ours to decide (a desktop's
    // native dialog runs its own code).
    dialog->setOptions(QFileDialog::DontUseNativeDialog | QFileDialog::DontResolveSymlinks |
                       QFileDialog::DontUseCustomDirectoryIcons);
    dialog->setAcceptMode(QFileDialog::AcceptSave);
    dialog->setFileMode(QFileDialog::AnyFile);
    // The provider is no QObject and can have no parent, so the destroyed signal below deletes it.
    auto* icons = new NameOnlyIcons;
    dialog->setIconProvider(icons);
    QObject::connect(dialog, &QObject::destroyed, [icons] { delete icons; });
    // The dialog has no option against watching folders, so this is set on its model, if one is
    // found.
    if (auto* model = dialog->findChild<QFileSystemModel*>()) {
        model->setOption(QFileSystemModel::DontWatchForChanges);
        model->setOption(QFileSystemModel::DontUseCustomDirectoryIcons);
        model->setResolveSymlinks(false);
    }
    dialog->selectFile(suggested);
    return dialog;
}

QString chooseSaveFile(QWidget* parent, const QString& title, const QString& suggested,
                       const QString& filter) {
    QFileDialog* dialog = makeSaveDialog(parent, title, suggested, filter);
    // constFirst() needs a non-empty list, so acceptance alone is not enough.
    const bool chosen = dialog->exec() == QDialog::Accepted && !dialog->selectedFiles().isEmpty();
    const QString path = chosen ? dialog->selectedFiles().constFirst() : QString();
    delete dialog;
    return path;
}

} // namespace karamerio
