/*
 * Shows a picking slip in a dialog and turns the same lines into an A4 PDF for printing or
 * sharing. A shower object installed during static initialisation opens the dialog on a navigator
 * and waits until it is closed. The table model and the PDF both take their texts from slipCells,
 * so screen and paper have the same columns. The dialog keeps its own copy of the items, and
 * printing and sharing each render a new document stamped with the time of the click. Failures
 * there are logged and, while the dialog still exists, shown as a snack bar.
 */
#include "hotel/entry/hs_ptform.h"

#include <QFile>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLoggingCategory>
#include <QPushButton>
#include <QShowEvent>
#include <QAbstractTableModel>
#include <QTableView>
#include <QToolButton>
#include <QVBoxLayout>
#include <algorithm>
#include <cmath>

#include "core/clock.h"
#include "core/detach.h"
#include "core/errors.h"
#include "core/export_folder.h"
#include "core/navigator.h"
#include "core/number_text.h"
#include "hotel/forms/form_kit.h"
#include "platform/printer.h"
#include "platform/registry.h"
#include "platform/share_sheet.h"
#include "ui/plain_label.h"
#include "ui/table_fit.h"
#include "ui/tinted_icon.h"

Q_LOGGING_CATEGORY(lcPickingSlip, "vx.hotel.entry.ptform")

namespace vx::hotel::entry {

namespace {

const QColor SlipTheme(0x15, 0x65, 0xC0);
const QColor SlipShareBlue(0x19, 0x76, 0xD2);
const QColor SlipRed(0xD3, 0x2F, 0x2F);
const QString SlipTitle = QStringLiteral("PHIẾU TỔNG CẦN XUẤT");
const QString SlipJobName = QStringLiteral("Phiếu tổng cần xuất");

// Gives day, month, year and 24-hour time without seconds, such as "05/03/2024 14:07".
QString slipStamp(const QDateTime &now)
{
    return now.toString(QStringLiteral("dd/MM/yyyy")) + u' ' + now.toString(QStringLiteral("HH:mm"));
}

// Shows nothing when there is no context or no navigator around it; the callers have already
// written the error to the log.
void slipFailure(const QWidget *context, const QString &text)
{
    if (Navigator *nav = context ? Navigator::of(context) : nullptr)
        nav->showSnackBar(text, SlipRed);
}

// The on-screen row of an item, in column order.
QStringList slipCells(const PTFormItem &item, int position)
{
    // The eight texts fix the column order for the whole file. The heading lists, the PDF's column
    // widths and alignments and the model's centred columns all follow it by position, so a column
    // has to be added or moved in each of them.
    return { QString::number(position), item.maHang, item.tenHang, slipQuantityText(item.soLuongYeuCau),
        slipDeliveredText(item.soLuongThucGiao), item.soPhieu, item.tenKhachHang2, item.nguoiTao };
}

namespace slip_lines {

// The slip's lines as the table shows them: every text made once, the
// cells painted by the view's own delegate.
class SlipLinesModel final : public QAbstractTableModel {
public:
    // Flattens the items into one list of texts when built and keeps no link to the items, so
    // later changes to them would not show.
    SlipLinesModel(const QList<PTFormItem> &items, QStringList headings, QObject *parent)
        : QAbstractTableModel(parent), m_headings(std::move(headings))
    {
        // Uses the member, because the parameter has already been moved from by this point.
        m_cells.reserve(items.size() * m_headings.size());
        for (int i = 0; i < items.size(); ++i)
            m_cells << slipCells(items.at(i), i + 1);
    }
    int rowCount(const QModelIndex &parent = {}) const override
    {
        // A valid parent means a child level, which a flat table does not have. The heading test
        // also keeps the division away from zero: 24 cells under 8 headings give 3 rows.
        return parent.isValid() || m_headings.isEmpty() ? 0 : int(m_cells.size() / m_headings.size());
    }
    int columnCount(const QModelIndex &parent = {}) const override
    {
        return parent.isValid() ? 0 : int(m_headings.size());
    }
    QVariant data(const QModelIndex &index, int role) const override
    {
        if (!index.isValid())
            return {};
        // Cells lie row after row, so row 2, column 3 under 8 headings is at 2 * 8 + 3 = 19.
        const QString &text = m_cells.at(qsizetype(index.row()) * m_headings.size() + index.column());
        switch (role) {
        case Qt::DisplayRole:
            return text;
        // The tooltip carries the full text, which the view may cut short with an ellipsis in a
        // narrow column.
        case Qt::ToolTipRole:
            return ui::plainToolTip(text);
        case Qt::TextAlignmentRole:
            // The running number and the two quantities are centred, the same three columns that
            // the PDF centres.
            if (index.column() == 0 || index.column() == 3 || index.column() == 4)
                return int(Qt::AlignCenter);
            return {};
        default:
            return {};
        }
    }
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override
    {
        if (orientation == Qt::Horizontal && role == Qt::DisplayRole && section >= 0 && section < m_headings.size())
            return m_headings.at(section);
        return QAbstractTableModel::headerData(section, orientation, role);
    }

private:
    QStringList m_headings;
    QStringList m_cells; // row after row
};

} // namespace slip_lines

// The generator finds the dialog through the opener installed here.
[[maybe_unused]] const bool slipOpenerInstalled = [] {
    // Runs as a side effect of initialising a constant that nothing reads, which is why it is
    // marked as possibly unused.
    PTFormDialogOpener::setCurrent(std::make_shared<PTFormDialogShower>());
    return true;
}();

} // namespace

// Looks for a navigator around the context, then falls back to the root one. Without either it
// throws, and the error reaches whoever awaits the task. The items and the name are taken by value
// so that they live in the coroutine itself and not with the caller.
QCoro::Task<> PTFormDialogShower::open(QWidget *context, QList<PTFormItem> items, QString userName)
{
    QPointer<Navigator> nav = context ? Navigator::of(context) : nullptr;
    if (!nav)
        nav = Navigator::root();
    if (!nav)
        throw Error(QStringLiteral("không có cửa sổ để mở phiếu tổng"));
    auto *dialog = new PTFormDialog(std::move(items), std::move(userName), nav->window());
    const RouteHandle route = nav->showDialog(dialog);
    // Suspends until the dialog's route ends, so the caller continues only after the slip has been
    // closed.
    co_await nav->result(route);
}

// Whole numbers lose their decimals, so 12.0 becomes "12", while 2.5 keeps one decimal place.
QString slipQuantityText(double value)
{
    // The finite test is needed because infinity equals its own truncation and would otherwise
    // reach the integer cast, which is undefined for it.
    if (std::isfinite(value) && value == std::trunc(value))
        return QString::number(qint64(value));
    return numtext::fixedDecimalText(value, 1);
}

// Unset and zero both leave the cell blank. The requested quantity does not pass through here, so
// a requested 0 is still written as "0".
QString slipDeliveredText(const std::optional<double> &value)
{
    if (!value || *value == 0)
        return {};
    return slipQuantityText(*value);
}

// The time is written without colons, which some file systems refuse: 5 March 2024 at 14:07:09
// gives "phieu_tong_can_xuat_20240305_140709.pdf".
QString pickingSlipFileName(const QDateTime &now)
{
    return QStringLiteral("phieu_tong_can_xuat_") + now.toString(QStringLiteral("yyyyMMdd_HHmmss")) + QStringLiteral(".pdf");
}

// Lays out a framed heading block and then the table, and returns the PDF bytes. It depends only
// on its arguments and touches no widget, so the print job can call it without the dialog. `pages`
// may be null when the page count is not wanted.
QByteArray renderPickingSlip(const QList<PTFormItem> &items, const QString &user, const QDateTime &now, int *pages)
{
    const QColor grey(224, 224, 224);
    forms::Document doc(forms::PageSetup::a4(20));
    doc.setTitle(SlipTitle);

    forms::TextStyle title;
    title.size = 16;
    title.bold = true;
    forms::TextStyle info;
    info.size = 8;
    forms::BoxStyle frame;
    frame.padding = QMarginsF(12, 12, 12, 12);
    frame.borderWidth = 1;
    frame.borderColor = Qt::black;
    frame.fill = grey;
    // The frame holds the title and, below it, one row with creation time, creator and item count
    // spread across the width.
    doc.add(forms::box(forms::column({ forms::text(SlipTitle, title, Qt::AlignHCenter), forms::gap(6),
                                         forms::row({ forms::naturalItem(forms::text(QStringLiteral("Ngày tạo: ") + slipStamp(now), info)),
                                                        forms::naturalItem(forms::text(QStringLiteral("Người tạo: ") + user, info)),
                                                        forms::naturalItem(forms::text(QStringLiteral("Tổng SP: ") + QString::number(items.size()), info)) },
                                             forms::MainAxis::SpaceBetween) }),
        frame));
    doc.add(forms::gap(12));

    forms::TableStyle grid;
    grid.borderWidth = 1;
    grid.borderColor = Qt::black;
    grid.headerFill = grey;
    // The number and quantity columns have fixed widths, and the rest is shared by weight. The
    // weights add up to 9.2, so the name column with its 3 gets nearly a third of what remains.
    auto table = std::make_shared<forms::Table>(
        QList<forms::TableColumn> { forms::fixedColumn(25), forms::flexColumn(1.5), forms::flexColumn(3), forms::fixedColumn(45),
            forms::fixedColumn(45), forms::flexColumn(1.5), forms::flexColumn(2), forms::flexColumn(1.2) },
        grid);
    // One entry per column, indexed by cellOf. It has to stay as long as the headings and the
    // texts from slipCells.
    const Qt::Alignment aligns[] = { Qt::AlignHCenter, Qt::AlignLeft, Qt::AlignLeft, Qt::AlignHCenter, Qt::AlignHCenter,
        Qt::AlignLeft, Qt::AlignLeft, Qt::AlignLeft };
    const auto cellOf = [&](const QString &text, int column, bool bold) {
        forms::TextStyle style;
        style.size = 10;
        style.bold = bold;
        return forms::cell(text, style, 3, aligns[column]);
    };
    const QStringList headings { "STT", "Mã hàng", "Tên hàng", "SL yêu cầu", "SL xuất", "Số phiếu", "Khách hàng", "Người tạo" };
    QList<forms::BlockPtr> head;
    for (int c = 0; c < headings.size(); ++c)
        head << cellOf(headings.at(c), c, true);
    // Added before the item rows, since setHeaderRows(1) counts from the top and makes this row
    // the heading.
    table->addRow(head, grey);
    table->setHeaderRows(1);
    for (int i = 0; i < items.size(); ++i) {
        // The position is passed as i + 1, so the numbering on paper starts at 1 as it does on
        // screen.
        const QStringList texts = slipCells(items.at(i), i + 1);
        QList<forms::BlockPtr> cells;
        for (int c = 0; c < texts.size(); ++c)
            cells << cellOf(texts.at(c), c, false);
        table->addRow(cells);
    }
    doc.add(table);
    QByteArray bytes = doc.render();
    // Read after render, once the content has been laid out into pages.
    if (pages)
        *pages = doc.pageCount();
    return bytes;
}

// Builds header, info row, table and footer once from the stored items. Nothing refreshes the
// table or the count afterwards; only the creation time changes while the dialog is open.
PTFormDialog::PTFormDialog(QList<PTFormItem> items, QString user, QWidget *parent)
    : ui::BarrierDialog(parent), m_items(std::move(items)), m_user(std::move(user))
{
    setObjectName(QStringLiteral("ptFormDialog"));
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(0);

    auto *header = new QWidget(this);
    header->setObjectName(QStringLiteral("ptHeader"));
    header->setStyleSheet(QStringLiteral("#ptHeader { background: %1; border-top-left-radius: 12px; border-top-right-radius: 12px; }")
                              .arg(SlipTheme.name()));
    auto *hl = new QHBoxLayout(header);
    hl->setContentsMargins(16, 12, 8, 12);
    auto *icon = new QLabel(header);
    icon->setObjectName(QStringLiteral("ptIcon"));
    icon->setPixmap(ui::tintedPixmap(QStringLiteral(":/assets/entry_icons/document.svg"), Qt::white, QSize(22, 22)));
    hl->addWidget(icon);
    auto *title = new QLabel(SlipTitle, header);
    title->setObjectName(QStringLiteral("ptTitle"));
    QFont tf = title->font();
    tf.setPixelSize(18);
    tf.setBold(true);
    title->setFont(tf);
    title->setStyleSheet(QStringLiteral("color: white;"));
    hl->addWidget(title, 1);
    auto *cross = new QToolButton(header);
    cross->setObjectName(QStringLiteral("ptCross"));
    cross->setIcon(ui::tintedIcon(QStringLiteral(":/assets/entry_icons/close.svg"), Qt::white, QSize(20, 20)));
    cross->setIconSize(QSize(20, 20));
    cross->setToolTip(QStringLiteral("Đóng"));
    cross->setAutoRaise(true);
    connect(cross, &QToolButton::clicked, this, [this] { done(0); });
    hl->addWidget(cross);
    outer->addWidget(header);

    auto *infoRow = new QWidget(this);
    infoRow->setObjectName(QStringLiteral("ptInfo"));
    infoRow->setStyleSheet(QStringLiteral("#ptInfo { background: #F5F5F5; }"));
    auto *il = new QHBoxLayout(infoRow);
    il->setContentsMargins(16, 8, 16, 8);
    // Left empty here and filled at the end of the constructor; paintEvent keeps it current
    // afterwards.
    m_created = new QLabel(infoRow);
    m_created->setObjectName(QStringLiteral("ptCreated"));
    il->addWidget(m_created, 1);
    // The name is outside text, and a QLabel by default guesses from the content whether it is
    // rich text, so this label is made through plainLabel, unlike the fixed ones.
    auto *creator = ui::plainLabel(QStringLiteral("Người tạo: ") + m_user, infoRow);
    creator->setObjectName(QStringLiteral("ptCreator"));
    il->addWidget(creator, 1);
    m_count = new QLabel(QStringLiteral("Tổng SP: ") + QString::number(m_items.size()), infoRow);
    m_count->setObjectName(QStringLiteral("ptCount"));
    il->addWidget(m_count, 1);
    outer->addWidget(infoRow);

    // Same order and number as slipCells. The model derives its row count and cell positions from
    // the length of this list, so a missing heading would shift every following row.
    const QStringList headings { "STT", "Mã hàng", "Tên hàng", "SL yêu cầu", "SL xuất", "Số phiếu", "Khách hàng", "Người tạo" };
    m_table = new QTableView(this);
    m_table->setObjectName(QStringLiteral("ptTable"));
    // The table is the model's parent, so the model is deleted together with it.
    m_table->setModel(new slip_lines::SlipLinesModel(m_items, headings, m_table));
    m_table->verticalHeader()->hide();
    m_table->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_table->setWordWrap(true);
    m_table->setTextElideMode(Qt::ElideRight);
    QFont headFont = m_table->horizontalHeader()->font();
    headFont.setBold(true);
    m_table->horizontalHeader()->setFont(headFont);
    m_table->horizontalHeader()->setStyleSheet(
        QStringLiteral("QHeaderView::section { background: #E3EDF8; color: #0D47A1; font-weight: bold; padding: 4px;"
                       " border: none; border-right: 1px solid #C5D5EA; border-bottom: 1px solid #C5D5EA; }"));
    // Comes before the limits below, which start from the fitted widths and can only make a column
    // narrower.
    ui::fitTableToTexts(m_table, false);
    // The code, the name (two lines) and the customer have their widest place.
    m_table->setColumnWidth(1, std::min(m_table->columnWidth(1), 120));
    // A fitted width of 340 is cut to 200, while one of 150 stays as it is.
    m_table->setColumnWidth(2, std::min(m_table->columnWidth(2), 200));
    m_table->setColumnWidth(6, std::min(m_table->columnWidth(6), 150));
    // Every row one line high, two at most for a wrapped name.
    const int lineSpacing = m_table->fontMetrics().lineSpacing();
    QHeaderView *rowsHeader = m_table->verticalHeader();
    // Keeps the view's default height within bounds of one and two text lines plus 8 pixels. With
    // a line spacing of 16 the range is 24 to 40: a default of 30 stays, 20 becomes 24 and 50
    // becomes 40.
    const int rowHeight = std::min(std::max(rowsHeader->defaultSectionSize(), lineSpacing + 8), lineSpacing * 2 + 8);
    // A header view does not accept a default size below its minimum, so the minimum is lowered
    // first where the chosen height is smaller.
    rowsHeader->setMinimumSectionSize(std::min(rowsHeader->minimumSectionSize(), rowHeight));
    rowsHeader->setDefaultSectionSize(rowHeight);
    // The last column takes up the width left over by the limits above, so the table reaches the
    // dialog's edge.
    m_table->horizontalHeader()->setStretchLastSection(true);
    outer->addWidget(m_table, 1);

    auto *footer = new QWidget(this);
    footer->setObjectName(QStringLiteral("ptFooter"));
    footer->setStyleSheet(QStringLiteral("#ptFooter { background: #F5F5F5; border-top: 1px solid #E0E0E0; }"));
    auto *fl = new QHBoxLayout(footer);
    fl->setContentsMargins(16, 8, 16, 8);
    fl->addStretch(1);
    m_close = new QPushButton(QStringLiteral("Đóng"), footer);
    m_close->setObjectName(QStringLiteral("ptClose"));
    connect(m_close, &QPushButton::clicked, this, [this] { done(0); });
    fl->addWidget(m_close);
    m_share = new QPushButton(ui::tintedIcon(QStringLiteral(":/assets/entry_icons/share.svg"), Qt::white, QSize(18, 18)),
                              QStringLiteral("Chia sẻ"), footer);
    m_share->setObjectName(QStringLiteral("ptShare"));
    m_share->setStyleSheet(QStringLiteral("QPushButton { background: %1; color: white; border-radius: 4px; padding: 6px 14px; }").arg(SlipShareBlue.name()));
    // The click handler cannot wait, so the coroutine runs detached and catches its own errors.
    // Printing is started in the same way.
    connect(m_share, &QPushButton::clicked, this, [this] { detach(shareSlip()); });
    fl->addWidget(m_share);
    m_print = new QPushButton(ui::tintedIcon(QStringLiteral(":/assets/entry_icons/print.svg"), Qt::white, QSize(18, 18)),
                              QStringLiteral("In"), footer);
    m_print->setObjectName(QStringLiteral("ptPrint"));
    m_print->setStyleSheet(QStringLiteral("QPushButton { background: %1; color: white; border-radius: 4px; padding: 6px 14px; }").arg(SlipTheme.name()));
    connect(m_print, &QPushButton::clicked, this, [this] { detach(printSlip()); });
    fl->addWidget(m_print);
    outer->addWidget(footer);

    m_created->setText(QStringLiteral("Ngày tạo: ") + slipStamp(Clock::current().now()));
}

// Fits the dialog to its parent's window less 32 pixels, but never under 200: a window of 1280 by
// 800 gives 1248 by 768, and one 220 wide gives 200. Without a parent the size is left alone.
void PTFormDialog::showEvent(QShowEvent *event)
{
    ui::BarrierDialog::showEvent(event);
    if (QWidget *w = parentWidget() ? parentWidget()->window() : nullptr)
        resize(std::max(200, w->width() - 32), std::max(200, w->height() - 32));
}

void PTFormDialog::paintEvent(QPaintEvent *event)
{
    // The time is the time of each redraw.
    const QString text = QStringLiteral("Ngày tạo: ") + slipStamp(Clock::current().now());
    // Setting the text asks for another repaint. The stamp has no seconds, so this happens only
    // when the shown minute has changed, and painting does not keep setting itself off.
    if (m_created->text() != text)
        m_created->setText(text);
    ui::BarrierDialog::paintEvent(event);
}

// Hands the printer a job that renders the slip on request, instead of finished bytes.
QCoro::Task<> PTFormDialog::printSlip()
{
    QPointer<PTFormDialog> self(this);
    // Copies for the render callback, which may be called while the dialog is already gone and
    // therefore must not capture `this`.
    const QList<PTFormItem> items = m_items;
    const QString user = m_user;
    try {
        // Fixed once for the job, so repeated renderings carry the same creation time.
        const QDateTime now = Clock::current().now();
        // The callback ignores the format it is offered and renders A4 each time. The margins of
        // 20 given here repeat those in renderPickingSlip and have to change with them.
        platform::PrintJob job { SlipJobName, { { forms::A4Width, forms::A4Height }, { 20, 20, 20, 20 } },
            [items, user, now](const platform::PdfPageFormat &) { return renderPickingSlip(items, user, now); } };
        co_await platform::Registry::get<platform::Printer>().print(std::move(job));
    } catch (...) {
        const QString text = describeError(std::current_exception());
        qCWarning(lcPickingSlip).noquote() << "Error printing the picking slip: " + text;
        // The dialog may have been closed during the wait. The error is then only logged, since
        // `this` can no longer serve as the context.
        if (self)
            slipFailure(this, QStringLiteral("Lỗi khi in: ") + text);
    }
}

// Renders the slip, writes it to a file and passes the path to the share sheet. Rendering is done
// before the first suspension, so the members can be used directly without the copies that
// printSlip makes.
QCoro::Task<> PTFormDialog::shareSlip()
{
    QPointer<PTFormDialog> self(this);
    try {
        // The same time goes into the slip and its file name, so the two can be matched.
        const QDateTime now = Clock::current().now();
        const QByteArray bytes = renderPickingSlip(m_items, m_user, now);
        // The share sheet takes paths, so the file has to exist first. A failed write ends in the
        // same handler as a failed share.
        const QString path = exports::writeNew(pickingSlipFileName(now), bytes);
        // Named locals live in the coroutine until the share has ended, so they stay valid even if
        // they are taken by reference.
        const QStringList files { path };
        const QString type = QStringLiteral("application/pdf");
        co_await platform::Registry::get<platform::ShareSheet>().share(files, SlipJobName, QString(), type);
    } catch (...) {
        const QString text = describeError(std::current_exception());
        qCWarning(lcPickingSlip).noquote() << "Error sharing the picking slip: " + text;
        if (self)
            slipFailure(this, QStringLiteral("Lỗi khi chia sẻ: ") + text);
    }
}

} // namespace vx::hotel::entry
