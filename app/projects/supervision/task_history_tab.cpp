#include "projects/supervision/task_history_tab.h"

#include <QLabel>
#include <QPointer>
#include <QProgressBar>
#include <QScrollArea>
#include <QStackedLayout>
#include <QVBoxLayout>

#include "core/errors.h"
#include "core/navigator.h"
#include "data/db_helper.h"
#include "data/sqlite.h"
#include "projects/supervision/supervision_photo.h"
#include "projects/supervision/supervision_support.h"
#include "ui/page_header.h"
#include "session/user_credentials.h"
#include "ui/plain_label.h"

using vx::data::DBHelper;

namespace vx::supervision::task_history_detail {

QString textOf(const QVariantMap &row, const char *key)
{
    const QVariant v = row.value(QLatin1String(key));
    return vx::data::value::isNull(v) ? QString() : vx::data::value::textForm(v);
}

bool shown(const QString &text)
{
    return !text.isEmpty() && text != QLatin1String("null");
}

// "dd/MM/yyyy HH:mm"; a date that cannot be read is shown as stored.
QString whenText(const QVariantMap &row)
{
    const QString ngay = textOf(row, "Ngay");
    const auto parsed = vx::data::value::parseIso(ngay);
    const QString day = parsed && parsed->isValid()
        ? parsed->at.date().toString(QStringLiteral("dd/MM/yyyy"))
        : ngay;
    return day + QLatin1Char(' ') + textOf(row, "Gio");
}

} // namespace vx::supervision::task_history_detail

namespace thd = vx::supervision::task_history_detail;

TaskHistoryTab::TaskHistoryTab(QString boPhan, QWidget *parent)
    : QWidget(parent)
    , m_boPhan(std::move(boPhan))
{
    setObjectName(QStringLiteral("TaskHistoryTab"));
    QBoxLayout *body = nullptr;
    vx::ui::addPageHeader(this, QStringLiteral("Lịch sử báo cáo"), &body);
    auto *host = new QWidget(this);
    m_stack = new QStackedLayout(host);
    auto *busy = new QWidget(host);
    auto *bl = new QVBoxLayout(busy);
    auto *bar = new QProgressBar(busy);
    bar->setRange(0, 0);
    bar->setTextVisible(false);
    bar->setFixedSize(160, 6);
    bl->addStretch();
    bl->addWidget(bar, 0, Qt::AlignCenter);
    bl->addStretch();
    m_stack->addWidget(busy);
    auto *scroll = new QScrollArea(host);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    auto *inner = new QWidget;
    m_list = new QVBoxLayout(inner);
    m_list->setContentsMargins(8, 8, 8, 8);
    m_list->setSpacing(8);
    m_list->addStretch();
    scroll->setWidget(inner);
    m_stack->addWidget(scroll);
    body->addWidget(host, 1);
    vx::detach(loadTaskHistory());
}

QCoro::Task<> TaskHistoryTab::loadTaskHistory()
{
    QPointer<TaskHistoryTab> self(this);
    m_isLoading = true;
    m_stack->setCurrentIndex(0);
    const UserCredentials *credentials = UserCredentials::current();
    const QString user = credentials ? credentials->username().toLower() : QString();
    DBHelper &db = DBHelper::instance();
    bool failed = false;
    try {
        const QString table = QStringLiteral("taskhistory");
        const auto all = co_await db.query(table);
        qCInfo(lcSupervision).noquote()
            << QStringLiteral("Total records in taskhistory: %1").arg(all.size());
        if (!all.isEmpty())
            qCDebug(lcSupervisionDump) << "Sample record: " << all.first();
        qCInfo(lcSupervision).noquote() << "Querying for BoPhan: " + m_boPhan + ", User: " + user;
        const QString where = QStringLiteral("BoPhan = ? AND NguoiDung = ?");
        const QVariantList args { m_boPhan, user };
        const auto rows = co_await db.query(table, where, args);
        qCInfo(lcSupervision).noquote()
            << QStringLiteral("Found %1 records after filtering").arg(rows.size());
        if (!self)
            co_return;
        m_records = rows;
    } catch (const std::exception &) {
        failed = true;
        qCInfo(lcSupervision).noquote()
            << "Error loading task history: " + vx::describeError(std::current_exception());
    }
    if (failed) {
        if (vx::sqlite::Database *open = db.openConnection())
            qCInfo(lcSupervision).noquote() << "Database path: " + open->path();
        else
            qCInfo(lcSupervision) << "Could not get database path: the database is not open";
        if (self)
            if (vx::Navigator *nav = vx::Navigator::of(this))
                nav->showSnackBar(
                    QStringLiteral("Không thể tải lịch sử báo cáo"), vx::supervision::Red);
    }
    if (!self)
        co_return;
    m_isLoading = false;
    showRecords();
    Q_EMIT loaded();
}

void TaskHistoryTab::showRecords()
{
    while (m_list->count() > 1) {
        QLayoutItem *item = m_list->takeAt(0);
        delete item->widget();
        delete item;
    }
    for (const QVariantMap &row : std::as_const(m_records)) {
        auto *card = new QFrame;
        card->setObjectName(QStringLiteral("historyCard"));
        card->setStyleSheet(QStringLiteral("QFrame#historyCard { background: white; border: 1px "
                                           "solid #E0E0E0; border-radius: 4px; }"));
        auto *v = new QVBoxLayout(card);
        v->setContentsMargins(16, 12, 16, 12);
        v->setSpacing(4);
        auto *top = new QHBoxLayout;
        auto *result = vx::ui::plainLabel(thd::textOf(row, "KetQua"), card);
        result->setObjectName(QStringLiteral("resultLabel"));
        result->setStyleSheet(QStringLiteral("font-size: 20px;"));
        top->addWidget(result, 0, Qt::AlignTop);
        auto *details = new QVBoxLayout;
        const QString chiTiet = thd::textOf(row, "ChiTiet");
        if (!chiTiet.isEmpty()) {
            auto *l = vx::ui::plainLabel(chiTiet, card);
            l->setObjectName(QStringLiteral("detailLabel"));
            l->setWordWrap(true);
            l->setStyleSheet(QStringLiteral("font-weight: bold; font-size: 16px;"));
            details->addWidget(l);
        }
        const QString chiTiet2 = thd::textOf(row, "ChiTiet2");
        if (thd::shown(chiTiet2)) {
            auto *l = vx::ui::plainLabel(chiTiet2, card);
            l->setObjectName(QStringLiteral("detail2Label"));
            l->setWordWrap(true);
            l->setStyleSheet(QStringLiteral("font-size: 14px;"));
            details->addWidget(l);
        }
        top->addLayout(details, 1);
        v->addLayout(top);
        auto *when = vx::ui::plainLabel(thd::whenText(row), card);
        when->setObjectName(QStringLiteral("whenLabel"));
        v->addWidget(when);
        auto *place = vx::ui::plainLabel(QStringLiteral("Vị trí: ") + thd::textOf(row, "ViTri"), card);
        place->setObjectName(QStringLiteral("placeLabel"));
        v->addWidget(place);
        const QString phanLoai = thd::textOf(row, "PhanLoai");
        if (!phanLoai.isEmpty()) {
            auto *l = vx::ui::plainLabel(QStringLiteral("Phân loại: ") + phanLoai, card);
            l->setObjectName(QStringLiteral("categoryLabel"));
            v->addWidget(l);
        }
        const QString picture = thd::textOf(row, "HinhAnh");
        if (thd::shown(picture)) {
            auto *photo = new SupervisionPhoto(card);
            photo->setCornerRadius(8);
            photo->setAddress(picture);
            auto *wrap = new QVBoxLayout;
            wrap->setContentsMargins(16, 16, 16, 16);
            wrap->addWidget(photo);
            v->addLayout(wrap);
        }
        m_list->insertWidget(m_list->count() - 1, card);
    }
    m_stack->setCurrentIndex(1);
}
