#pragma once

#include <QString>
#include <QWidget>

// The live report view of one site map (its page, until the view is built).
class MapReportScreen final : public QWidget {
    Q_OBJECT
public:
    MapReportScreen(QString mapUID, QString tenBanDo, QWidget *parent = nullptr);

    QString mapUID() const { return m_mapUID; }
    QString tenBanDo() const { return m_tenBanDo; }

private:
    QString m_mapUID;
    QString m_tenBanDo;
};
