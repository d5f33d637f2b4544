#include "maps/map_report.h"

#include <QBoxLayout>
#include <QLabel>

#include "ui/page_header.h"

MapReportScreen::MapReportScreen(QString mapUID, QString tenBanDo, QWidget *parent)
    : QWidget(parent)
    , m_mapUID(std::move(mapUID))
    , m_tenBanDo(std::move(tenBanDo))
{
    setObjectName(QStringLiteral("MapReportScreen"));
    QBoxLayout *body = nullptr;
    vx::ui::addPageHeader(this, QStringLiteral("Báo cáo: ") + m_tenBanDo, &body);
    auto *label = new QLabel(QStringLiteral("Báo cáo: ") + m_tenBanDo, this);
    label->setObjectName(QStringLiteral("pageTitle"));
    QFont font = label->font();
    font.setPixelSize(24);
    font.setBold(true);
    label->setFont(font);
    label->setAlignment(Qt::AlignCenter);
    body->addWidget(label, 1);
}
