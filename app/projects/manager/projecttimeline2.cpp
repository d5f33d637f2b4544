#include "projects/manager/projecttimeline2.h"

#include <QBoxLayout>
#include <QLabel>

#include "ui/page_header.h"

ImageSlideshow::ImageSlideshow(QString username, QWidget *parent)
    : QWidget(parent)
    , m_username(std::move(username))
{
    setObjectName(QStringLiteral("ImageSlideshow"));
    QBoxLayout *body = nullptr;
    const QString title = QStringLiteral("Trình chiếu hình ảnh");
    vx::ui::addPageHeader(this, title, &body);
    auto *label = new QLabel(title, this);
    label->setObjectName(QStringLiteral("placeholderTitle"));
    label->setAlignment(Qt::AlignCenter);
    body->addWidget(label, 1);
}
