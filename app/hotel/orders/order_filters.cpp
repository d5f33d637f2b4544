/*
 * Shows an order list's current filters as tappable rows and sends each tap back to that list. The
 * row texts are read from the controller once, while the panel is built, and aren't refreshed,
 * since a tap closes the panel before the list opens a picker or changes a filter. The radio
 * dialog keeps no filter state either: it reports a result code and, for a pick, the chosen value.
 */
#include "hotel/orders/order_filters.h"
#include "ui/plain_label.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollArea>
#include <QVBoxLayout>

#include "hotel/orders/order_list_screens.h"
#include "ui/tap_frame.h"

namespace vx::hotel {

namespace {

// 5 March 2024 gives "05/03/2024"; an absent date gives an empty text.
QString filterDay(const std::optional<QDateTime> &at) { return at ? at->toString(QStringLiteral("dd/MM/yyyy")) : QString(); }

} // namespace

// ---- the choice dialog --------------------------------------------------

OrderChoiceDialog::OrderChoiceDialog(const QString &objectName, const QString &title,
                                     const QList<QPair<QString, QString>> &entries,
                                     const std::optional<QString> &current, QWidget *parent)
    : ui::BarrierDialog(parent)
{
    setObjectName(objectName);
    setWindowTitle(title);
    setMinimumWidth(320);
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(24, 20, 24, 16);
    column->setSpacing(10);
    auto *heading = new QLabel(title, this);
    heading->setObjectName(QStringLiteral("choiceTitle"));
    QFont f = heading->font();
    f.setPixelSize(18);
    f.setBold(true);
    heading->setFont(f);
    column->addWidget(heading);

    auto *scroll = new QScrollArea(this);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidgetResizable(true);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    auto *holder = new QWidget;
    auto *list = new QVBoxLayout(holder);
    list->setContentsMargins(0, 0, 0, 0);
    for (const auto &[value, label] : entries) {
        auto *entry = new QRadioButton(label, holder);
        entry->setObjectName(QStringLiteral("choiceEntry"));
        // The raw value travels as a property because the visible label may differ from it.
        entry->setProperty("value", value);
        // Switches off Qt's rule of one checked button per parent. The marks come from
        // setChecked() alone, and the first click closes the dialog, so no older mark has to be
        // cleared.
        entry->setAutoExclusive(false);
        // Without a current value, or with one that isn't among the entries, nothing is marked.
        entry->setChecked(current && *current == value);
        entry->setMinimumHeight(36);
        const QString chosen = value;
        // The value is stored before the signal and before done(), so picked() is already right
        // for whoever reacts to either. clicked() isn't emitted by setChecked(), so marking the
        // current entry never counts as a pick, while tapping that entry again does.
        connect(entry, &QRadioButton::clicked, this, [this, chosen] {
            m_picked = chosen;
            Q_EMIT valuePicked(chosen);
            done(Picked);
        });
        list->addWidget(entry);
        m_entries.append(entry);
    }
    list->addStretch(1);
    scroll->setWidget(holder);
    scroll->setMaximumHeight(420);
    // Allows 40 pixels per entry plus 4, up to the maximum: 3 entries give 124, 10 give 404, and
    // from 11 on the height stays at 420 and the list scrolls.
    scroll->setMinimumHeight(qMin(420, int(entries.size()) * 40 + 4));
    column->addWidget(scroll, 1);

    auto *buttons = new QHBoxLayout;
    buttons->addStretch(1);
    auto *clear = new QPushButton(QStringLiteral("Xoá lọc"), this);
    clear->setObjectName(QStringLiteral("choiceClear"));
    clear->setFlat(true);
    auto *close = new QPushButton(QStringLiteral("Đóng"), this);
    close->setObjectName(QStringLiteral("choiceClose"));
    close->setFlat(true);
    buttons->addWidget(clear);
    buttons->addWidget(close);
    column->addLayout(buttons);
    // Neither button sets a value, so picked() stays empty; the result code alone tells clearing
    // the filter from leaving it.
    connect(clear, &QPushButton::clicked, this, [this] { done(Cleared); });
    connect(close, &QPushButton::clicked, this, [this] { done(Closed); });
}

// ---- the panel ----------------------------------------------------------

OrderFilterPanel::OrderFilterPanel(OrderListView *list, QWidget *parent) : ui::BottomSheet(parent), m_list(list)
{
    setObjectName(QStringLiteral("orderFilterPanel"));
    setHeightRange(0.6, 0.45, 0.95);
    // Needs a non-null list that already has its controller, as both are used at once.
    const OrderListController &c = *list->controller();
    auto *content = new QWidget(this);
    auto *column = new QVBoxLayout(content);
    column->setContentsMargins(16, 4, 16, 16);
    column->setSpacing(2);
    auto *title = new QLabel(c.kind() == OrderListKind::Xnk ? QStringLiteral("Lọc đơn hàng XNK")
                                                             : QStringLiteral("Lọc đơn hàng"),
                             content);
    title->setObjectName(QStringLiteral("filterTitle"));
    QFont f = title->font();
    f.setPixelSize(18);
    f.setBold(true);
    title->setFont(f);
    column->addWidget(title);
    column->addSpacing(8);

    // Adds one row and returns its horizontal layout, so the caller can append a widget at the
    // right edge, as the pending row does. It captures the constructor's locals by reference and
    // is usable only in here; the tap handler, which lives on, copies the name instead.
    const auto addRow = [&](const QString &name, const QString &icon, const QString &text,
                            const std::optional<QString> &second) -> QHBoxLayout * {
        auto *row = new ui::TapFrame([this, name] { tapRow(name); }, content);
        row->setObjectName(name);
        row->setCursor(Qt::PointingHandCursor);
        auto *line = new QHBoxLayout(row);
        line->setContentsMargins(4, 8, 4, 8);
        line->setSpacing(14);
        auto *glyph = new QLabel(icon, row);
        glyph->setFixedWidth(24);
        glyph->setAlignment(Qt::AlignCenter);
        glyph->setStyleSheet(QStringLiteral("font-size: 18px; color: #534B0D;"));
        line->addWidget(glyph);
        auto *texts = new QVBoxLayout;
        texts->setSpacing(2);
        auto *heading = ui::plainLabel(text, row);
        heading->setStyleSheet(QStringLiteral("font-size: 15px;"));
        texts->addWidget(heading);
        if (second) {
            auto *under = ui::plainLabel(*second, row);
            // rowText() finds the label by this name: "dateRow" becomes "dateRowText".
            under->setObjectName(name + QStringLiteral("Text"));
            under->setStyleSheet(QStringLiteral("font-size: 13px; color: #757575;"));
            texts->addWidget(under);
        }
        line->addLayout(texts, 1);
        column->addWidget(row);
        return line;
    };

    // A range is shown only when both ends are set; with just one, the row reads as unfiltered.
    const QString dates = c.startDate() && c.endDate()
        ? filterDay(c.startDate()) + QStringLiteral(" - ") + filterDay(c.endDate())
        : QStringLiteral("Tất cả ngày");
    addRow(QStringLiteral("dateRow"), QStringLiteral("📅"), QStringLiteral("Chọn khoảng thời gian"), dates);
    addRow(QStringLiteral("agentRow"), QStringLiteral("👤"), QStringLiteral("Lọc theo người tạo"),
           c.selectedAgent().value_or(QStringLiteral("Tất cả")));
    // The daily list's row reads "Tất cả" even when its controller holds a selected status.
    const bool byStatus = c.kind() != OrderListKind::Daily && c.selectedStatus();
    addRow(QStringLiteral("statusRow"), QStringLiteral("ℹ"), QStringLiteral("Lọc theo trạng thái"),
           byStatus ? c.statusDisplayName(c.selectedStatus()) : QStringLiteral("Tất cả"));
    QHBoxLayout *pendingLine = addRow(QStringLiteral("pendingRow"), QStringLiteral("⏳"),
                                      QStringLiteral("Chỉ hiện đơn chờ duyệt"), std::nullopt);
    m_pending = new QCheckBox(content);
    m_pending->setObjectName(QStringLiteral("pendingSwitch"));
    // Set before toggled() is connected below; otherwise opening the panel with the filter on
    // would close it at once.
    m_pending->setChecked(c.showPendingOnly());
    m_pending->setStyleSheet(QStringLiteral(
        "QCheckBox::indicator { width: 40px; height: 22px; border-radius: 11px; background: #BDBDBD; }"
        " QCheckBox::indicator:checked { background: #534B0D; }"));
    pendingLine->addWidget(m_pending);
    addRow(QStringLiteral("clearRow"), QStringLiteral("✕"), QStringLiteral("Xoá tất cả bộ lọc"), std::nullopt);
    column->addStretch(1);
    body()->addWidget(content, 1);

    // The list pointer is copied before done(), so nothing after the close depends on the panel.
    // The copy turns null if the list view is destroyed meanwhile, and the change is then dropped.
    connect(m_pending, &QCheckBox::toggled, this, [this](bool on) {
        QPointer<OrderListView> target = m_list;
        done(0);
        if (target)
            target->controller()->setShowPendingOnly(on);
    });
}

// Reads the label as displayed; an unknown row, or one without a second line, gives an empty text.
QString OrderFilterPanel::rowText(const QString &row) const
{
    auto *label = findChild<QLabel *>(row + QStringLiteral("Text"));
    return label ? label->text() : QString();
}

void OrderFilterPanel::tapRow(const QString &row)
{
    QPointer<OrderListView> target = m_list;
    // This row only flips the switch. The toggled() handler then closes the panel and writes the
    // filter, so returning here avoids closing twice.
    if (row == QLatin1String("pendingRow")) {
        m_pending->toggle();
        return;
    }
    // Closing comes first so that a picker doesn't open on top of the panel. An unknown row name
    // does nothing beyond this.
    done(0);
    if (!target)
        return;
    if (row == QLatin1String("dateRow"))
        target->showDateRangePicker();
    else if (row == QLatin1String("agentRow"))
        target->showAgentFilterDialog();
    else if (row == QLatin1String("statusRow"))
        target->showStatusFilterDialog();
    else if (row == QLatin1String("clearRow"))
        target->controller()->clearFilters();
}

} // namespace vx::hotel
