#include "ui/manager.h"

#include <QApplication>
#include <QFont>

namespace ORMUI {

void Manager::SetFontName(const std::string& name)
{
    QFont font = QApplication::font();
    font.setFamily(QString::fromStdString(name));
    QApplication::setFont(font);
}

std::string Manager::FontName()
{
    return QApplication::font().family().toStdString();
}

}  // namespace ORMUI
