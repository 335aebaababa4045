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

// "xml" of "Profile (*.xml)"; empty when the filter names no extension.
QString FilterExtension(const std::string& filter)
{
    const size_t at = filter.find("*.");
    if (at == std::string::npos)
        return {};
    const size_t end = filter.find_first_of(" );", at + 2);
    return QString::fromStdString(filter.substr(at + 2, end == std::string::npos ? end : end - at - 2));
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
    // Qt adds it before its question about replacing a file, so the question
    // is about the file that will be written.
    dialog.setDefaultSuffix(FilterExtension(filter));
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

}  // namespace ORMUI
