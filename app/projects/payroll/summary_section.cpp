#include "projects/payroll/summary_section.h"

#include "projects/payroll/export_helper.h"
#include "ui/scroll_nav_bar.h"

#include <QFrame>
#include <QGridLayout>
#include <QLabel>
#include <QScrollArea>
#include <QScrollBar>
#include <QVBoxLayout>

namespace vx::payroll {

namespace {

const char *const kSectionHead[3] = { "#BBDEFB", "#C8E6C9", "#FFE0B2" };
const char *const kSectionBody[3] = { "#E3F2FD", "#E8F5E9", "#FFF3E0" };

int sectionBand(int col)
{
    return col <= 3 ? 0 : (col <= 6 ? 1 : 2);
}

QLabel *sectionCell(const QString &html, const QString &background, int width, bool bold = false)
{
    auto *l = new QLabel(html);
    l->setTextFormat(Qt::RichText);
    l->setAlignment(Qt::AlignCenter);
    l->setFixedWidth(width);
    l->setMinimumHeight(32);
    QString css = QStringLiteral("QLabel { border: 1px solid #E0E0E0; font-size: 12px;");
    if (!background.isEmpty())
        css += QStringLiteral(" background: %1;").arg(background);
    if (bold)
        css += QStringLiteral(" font-weight: bold;");
    l->setStyleSheet(css + QStringLiteral(" }"));
    return l;
}

} // namespace

QString SummarySection::dayCellText(RowKind kind, const QString &value)
{
    switch (kind) {
    case RowKind::Regular:
        return value == QStringLiteral("0") || value == QStringLiteral("Ro") ? QString() : value;
    case RowKind::CongChu:
        return value == QStringLiteral("Ro") ? QString() : value;
    case RowKind::NgThuong:
        return value == QStringLiteral("0") ? QString() : value;
    case RowKind::Spacer:
        break;
    }
    return QString();
}

QWidget *SummarySection::buildChuGioThuongSection(
    const SummaryRules &rules, const QHash<QString, QString> &names, QWidget *parent)
{
    const QString column = QStringLiteral("CongThuongChu");
    const QStringList workers = rules.employeesWithValueInColumn(column);
    if (workers.isEmpty()) {
        auto *empty = new QWidget(parent);
        empty->setFixedSize(0, 0);
        return empty;
    }
    return new SummarySection(
        rules, names, column, QStringLiteral("Chữ & Giờ thường"), true, workers, parent);
}

QWidget *SummarySection::buildRegularSection(const SummaryRules &rules,
    const QHash<QString, QString> &names, const QString &column, const QString &title,
    QWidget *parent)
{
    const QStringList workers = rules.employeesWithValueInColumn(column);
    if (workers.isEmpty()) {
        auto *empty = new QWidget(parent);
        empty->setFixedSize(0, 0);
        return empty;
    }
    return new SummarySection(rules, names, column, title, false, workers, parent);
}

SummarySection::SummarySection(const SummaryRules &rules, const QHash<QString, QString> &names,
    const QString &column, const QString &title, bool chuGioThuong, const QStringList &workers,
    QWidget *parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("summarySection_") + column);
    AttendanceSection keys;
    for (const AttendanceSection &s : attendanceSections())
        if (s.key == column)
            keys = s;
    const QList<int> days = rules.daysInMonth();
    const int columns = 14 + int(days.size());

    auto *outer = new QVBoxLayout(this);
    auto *heading = new QLabel(title);
    heading->setStyleSheet(QStringLiteral("font-size: 18px; font-weight: bold;"));
    outer->addWidget(heading);

    m_area = new QScrollArea;
    m_area->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_area->setFrameShape(QFrame::NoFrame);
    auto *nav = new vx::ui::ScrollNavBar(m_area->horizontalScrollBar());
    outer->addWidget(nav);

    auto *table = new QWidget;
    m_grid = new QGridLayout(table);
    m_grid->setSpacing(0);
    m_grid->setContentsMargins(0, 0, 0, 0);
    const QString grey = QStringLiteral("#EEEEEE");
    auto width = [](int c) { return c == 0 ? 120 : 60; };

    // Header rows.
    static const char *labels[] = { "Mã NV", "Tuần 1+2", "P1+2", "HT1+2", "Tuần 3+4", "P3+4",
        "HT3+4", "Công", "Phép", "Lễ", "HV", "Đêm", "CĐ", "HT" };
    for (int c = 0; c < columns; ++c) {
        QString band;
        if (c == 1)
            band = QStringLiteral("Ngày 1-15");
        else if (c == 4)
            band = QStringLiteral("Ngày 16-25");
        else if (c == 7)
            band = QStringLiteral("Tổng tháng");
        const QString bg = c >= 1 && c <= 13 ? QLatin1String(kSectionHead[sectionBand(c)]) : grey;
        // Band labels and the figure labels are wider than a 60-pixel column: they wrap.
        QLabel *bandCell = sectionCell(band.toHtmlEscaped(), bg, width(c), true);
        bandCell->setWordWrap(true);
        m_grid->addWidget(bandCell, 0, c);
        QString second;
        if (c < 14) {
            second = QString::fromUtf8(labels[c]).toHtmlEscaped();
        } else {
            const int d = days[c - 14];
            second
                = QStringLiteral("<span style=\"color:#F44336; font-size:10px;\">%1</span><br>%2")
                      .arg(SummaryRules::formatNumberValue(rules.dailyTotal(d)))
                      .arg(d);
        }
        QLabel *labelCell = sectionCell(second, bg, width(c), true);
        labelCell->setWordWrap(c < 14);
        m_grid->addWidget(labelCell, 1, c);
    }

    int row = 2;
    for (qsizetype w = 0; w < workers.size(); ++w) {
        const QString &code = workers[w];
        const SummaryMap summary = rules.calculateSummary(code);
        const QList<RowKind> kinds = chuGioThuong
            ? QList<RowKind> { RowKind::CongChu, RowKind::NgThuong }
            : QList<RowKind> { RowKind::Regular };
        for (RowKind kind : kinds) {
            m_kinds << kind;
            const QString rowBg = kind == RowKind::NgThuong ? QStringLiteral("#FAFAFA") : QString();
            QString who;
            if (kind == RowKind::NgThuong) {
                who = QStringLiteral("<i style=\"color:grey; font-size:10px;\">NG thường</i>");
            } else {
                who = QStringLiteral(
                    "<b>%1</b><br><span style=\"color:grey; font-size:10px;\">%2</span>")
                          .arg(code.toHtmlEscaped(), names.value(code).toHtmlEscaped());
                if (kind == RowKind::CongChu)
                    who += QStringLiteral(
                        "<br><i style=\"color:grey; font-size:10px;\">Công chữ</i>");
            }
            m_grid->addWidget(sectionCell(who, rowBg, width(0)), row, 0);
            QString fixed[14];
            if (kind == RowKind::Regular) {
                fixed[1] = summaryValue(summary, keys.key12);
                fixed[4] = summaryValue(summary, keys.key34);
                fixed[7] = summaryValue(summary, keys.keyMonth);
                fixed[3] = summaryValue(summary, QStringLiteral("ht12"));
                fixed[6] = summaryValue(summary, QStringLiteral("ht34"));
                fixed[13] = summaryValue(summary, QStringLiteral("ht"));
            } else if (kind == RowKind::CongChu) {
                const char *k[] = { nullptr, "tuan12", "p12", "ht12", "tuan34", "p34", "ht34",
                    "cong", "phep", "le", "hv", "dem", "cd", "ht" };
                for (int c = 1; c < 14; ++c)
                    fixed[c] = summaryValue(summary, QLatin1String(k[c]));
            } else {
                fixed[1] = summaryValue(summary, QStringLiteral("ng_days12"));
                fixed[4] = summaryValue(summary, QStringLiteral("ng_days34"));
                fixed[7] = summaryValue(summary, QStringLiteral("ng_total"));
            }
            for (int c = 1; c < 14; ++c)
                m_grid->addWidget(sectionCell(fixed[c].toHtmlEscaped(),
                                      QLatin1String(kSectionBody[sectionBand(c)]), width(c), true),
                    row, c);
            const QString dayColumn = kind == RowKind::Regular ? column
                : kind == RowKind::CongChu                     ? QStringLiteral("CongThuongChu")
                                                               : QStringLiteral("NgoaiGioThuong");
            for (int i = 0; i < days.size(); ++i) {
                const QString t
                    = dayCellText(kind, rules.attendanceForDay(code, days[i], dayColumn));
                const QString html = t.isEmpty()
                    ? QString()
                    : QStringLiteral("<b style=\"color:#2196F3;\">%1</b>").arg(t.toHtmlEscaped());
                m_grid->addWidget(sectionCell(html, rowBg, 60), row, 14 + i);
            }
            ++row;
        }
        if (w + 1 < workers.size()) {
            m_kinds << RowKind::Spacer;
            for (int c = 0; c < columns; ++c) {
                auto *gap = new QWidget;
                gap->setFixedSize(width(c), 4);
                m_grid->addWidget(gap, row, c);
            }
            ++row;
        }
    }
    table->setStyleSheet(QStringLiteral("background: white;"));
    m_area->setWidget(table);
    m_area->setWidgetResizable(false);
    m_area->setFixedHeight(
        table->sizeHint().height() + m_area->horizontalScrollBar()->sizeHint().height() + 4);
    outer->addWidget(m_area);
    auto *rule = new QFrame;
    rule->setFrameShape(QFrame::HLine);
    outer->addWidget(rule);
}

} // namespace vx::payroll
