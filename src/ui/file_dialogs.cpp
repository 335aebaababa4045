#include "ui/file_dialogs.h"

#include "ui/mwindow.h"

#include <QFile>
#include <QFileDialog>

namespace ORMUI {

namespace {

QString FromPath(const std::filesystem::path& path)
{
    return QFile::decodeName(QByteArray::fromStdString(path.string()));
}

// The chosen path as the file system names it; empty when cancelled.
std::filesystem::path Run(QFileDialog& dialog)
{
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return {};
    return std::filesystem::path(QFile::encodeName(dialog.selectedFiles().front()).toStdString());
}

}  // namespace

std::filesystem::path QtFileDialogs::AskSaveFile(MWindow* owner, const std::string& filter,
                                                 const std::filesystem::path& start)
{
    QFileDialog dialog(owner, QString(), FromPath(start), QString::fromStdString(filter));
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setFileMode(QFileDialog::AnyFile);
    return Run(dialog);
}

std::filesystem::path QtFileDialogs::AskOpenFile(MWindow* owner, const std::string& filter,
                                                 const std::filesystem::path& start)
{
    QFileDialog dialog(owner, QString(), FromPath(start), QString::fromStdString(filter));
    dialog.setAcceptMode(QFileDialog::AcceptOpen);
    dialog.setFileMode(QFileDialog::ExistingFile);
    return Run(dialog);
}

std::filesystem::path QtFileDialogs::AskFolder(MWindow* owner, const std::string& title,
                                               const std::filesystem::path& start)
{
    QFileDialog dialog(owner, QString::fromStdString(title), FromPath(start));
    dialog.setAcceptMode(QFileDialog::AcceptOpen);
    dialog.setFileMode(QFileDialog::Directory);
    dialog.setOption(QFileDialog::ShowDirsOnly);
    return Run(dialog);
}

}  // namespace ORMUI
