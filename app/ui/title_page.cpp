#include "ui/title_page.h"

#include <QLabel>
#include <QVBoxLayout>
#include <QWidget>

namespace vx::ui {

void fillWithTitle(QWidget *page, const QString &title)
{
    auto *layout = new QVBoxLayout(page);
    auto *label = new QLabel(title, page);
    label->setObjectName(QStringLiteral("pageTitle"));
    QFont font = label->font();
    font.setPixelSize(18);
    font.setBold(true);
    label->setFont(font);
    label->setAlignment(Qt::AlignCenter);
    layout->addWidget(label);
}

} // namespace vx::ui
