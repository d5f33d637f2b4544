#include "news/news_section.h"

#include "ui/title_page.h"

NewsSection::NewsSection(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("NewsSection"));
    vx::ui::fillWithTitle(this, QStringLiteral("Tin tức"));
}
