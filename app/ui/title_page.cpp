/*
 * Builds a page from the shared header and a centred label; the label goes into the body layout
 * that addPageHeader passes back through its last argument.
 */
#include "ui/title_page.h"

#include <QBoxLayout>
#include <QLabel>
#include <QWidget>

#include "ui/page_header.h"
#include "ui/plain_label.h"

namespace vx::ui {

PageHeader *fillWithTitle(QWidget *page, const QString &title)
{
    QBoxLayout *body = nullptr;
    PageHeader *header = addPageHeader(page, title, &body);
    auto *label = plainLabel(title, page);
    label->setObjectName(QStringLiteral("placeholderTitle"));
    QFont font = label->font();
    font.setPixelSize(24);
    font.setBold(true);
    label->setFont(font);
    label->setAlignment(Qt::AlignCenter);
    body->addWidget(label);
    return header;
}

} // namespace vx::ui
