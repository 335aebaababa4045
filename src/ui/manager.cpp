#include "ui/manager.h"

#include "ui/skin.h"

#include <QApplication>
#include <QFont>

namespace ORMUI {

void Manager::SetFontName(const std::string& name)
{
    // Resolved here, once: asking the font database is slow, and every
    // control's font comes from this family.
    QFont font = QApplication::font();
    font.setFamily(ResolveFontFamily(QString::fromStdString(name)));
    QApplication::setFont(font);
}

std::string Manager::FontName()
{
    return QApplication::font().family().toStdString();
}

}  // namespace ORMUI
