/*
 * Draws the three order lists and turns presses into dialogs and controller actions. OrderListView
 * builds its widgets once, with small differences by kind; after that the controller's changed
 * signal runs redraw, which reads the controller's state again and refreshes the queue, toolbar,
 * chips and content. Presses on cards and table rows go through pressCard or pressTableAction to
 * coroutines that may ask a question, wait for the controller and then show the result. The view
 * can be destroyed during such a wait, so code that uses it afterwards checks a QPointer first.
 * Approving, moving, sending and deleting also take an OrderHold, which keeps an order to one such
 * action at a time.
 */
#include "hotel/orders/order_list_screens.h"
#include "ui/plain_label.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QLoggingCategory>
#include <QPainter>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QShortcut>
#include <QStackedWidget>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>
#include <QWheelEvent>
#include <functional>

#include "core/clock.h"
#include "core/detach.h"
#include "core/errors.h"
#include "core/navigator.h"
#include "data/db_helper.h"
#include "hotel/entry/hs_donhangmoi.h"
#include "hotel/entry/hs_donhangxnk.h"
#include "hotel/orders/order_detail_sheet.h"
#include "hotel/orders/order_export.h"
#include "hotel/orders/order_forms.h"
#include "hotel/orders/order_grouped_view.h"
#include "hotel/orders/order_import_date.h"
#include "hotel/orders/order_qr.h"
#include "hotel/orders/order_palette.h"
#include "ui/barrier_dialog.h"
#include "platform/registry.h"
#include "platform/share_sheet.h"
#include "ui/busy_ring.h"
#include "ui/date_range_picker.h"
#include "ui/page_header.h"
#include "ui/question_dialog.h"
#include "ui/title_page.h"
#include "session/user_credentials.h"

Q_DECLARE_LOGGING_CATEGORY(lcHotelOrders)

namespace vx::hotel {

using data::DonHangModel;

namespace {

// This is a base value: reloadLater passes it through Delay::current().scaled, so the real pause
// follows that scale and need not be three seconds.
constexpr std::chrono::milliseconds ListReloadAfterApproval{3000};
// Wheel travel past the top of the list that counts as a pull.
constexpr int ListPullDistance = 360;

// The given name wins over the signed-in one, and both are lower-cased, so "AB" becomes "ab". With
// no given name and no current credentials the result is an empty string.
QString listActingUser(const QString &given)
{
    if (!given.isEmpty())
        return given.toLower();
    // There may be no current credentials, so the pointer is tested before it is used.
    UserCredentials *credentials = UserCredentials::current();
    return credentials ? credentials->username().toLower() : QString();
}

// Draws a text glyph as an icon at double resolution. For size 20 the pixmap is 40 by 40 pixels,
// but with a ratio of 2 the painter still works in a 20 by 20 square, with an 18 pixel font.
QIcon listGlyphIcon(const QString &glyph, const QColor &colour, int size = 20)
{
    QPixmap pixmap(size * 2, size * 2);
    // The ratio has to be set before the painter opens, because the painter takes its scale from
    // the pixmap at that moment.
    pixmap.setDevicePixelRatio(2);
    // A new pixmap has undefined contents, so it must be cleared or stray pixels would show around
    // the glyph.
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::TextAntialiasing);
    QFont f;
    f.setPixelSize(size - 2);
    f.setBold(true);
    p.setFont(f);
    p.setPen(colour);
    p.drawText(QRect(0, 0, size, size), Qt::AlignCenter, glyph);
    return QIcon(pixmap);
}

// The weight and size go through the font and not a style sheet, so a caller can still give the
// label a style sheet of its own for the colour, as the order count does.
QLabel *listBoldLabel(const QString &text, QWidget *parent, int px = 14)
{
    auto *label = ui::plainLabel(text, parent);
    QFont f = label->font();
    f.setPixelSize(px);
    f.setBold(true);
    label->setFont(f);
    return label;
}

// An absent date gives an empty string. The format is read as Latin-1, so a pattern passed here
// must stay within those characters.
QString listDayMonth(const std::optional<QDateTime> &at, const char *format)
{
    return at ? at->toString(QString::fromLatin1(format)) : QString();
}

// Runs a filter's choice dialog over `view` and, while the view lives,
// hands `apply` the value picked or none when the choice was cleared; a
// dialog that goes without an answer changes nothing.
QCoro::Task<> runChoice(QWidget *view, OrderChoiceDialog *dialog, std::function<void(std::optional<QString>)> apply)
{
    // The view may be closed while the dialog is open. `apply` captures the raw view pointer in
    // both callers, so it must not run once this guard is null.
    QPointer<QWidget> self(view);
    // The connected lambda and this coroutine share the string, so the picked value can still be
    // read after the dialog itself is gone.
    auto picked = std::make_shared<QString>();
    QObject::connect(dialog, &OrderChoiceDialog::valuePicked, view, [picked](const QString &v) { *picked = v; });
    const int code = co_await ui::runQuestionDialog(view, dialog);
    if (!self)
        co_return;
    // The exit code decides, not the text: a picked empty string reaches `apply` as an empty
    // value, which is different from the nullopt of a cleared choice. Any other code leaves the
    // filter as it was.
    if (code == OrderChoiceDialog::Picked)
        apply(*picked);
    else if (code == OrderChoiceDialog::Cleared)
        apply(std::nullopt);
}

} // namespace

// The order number counts only when editing; for a new order it is dropped and the wizard gets
// nullopt. The page has no parent here, and the callers pass it straight to Navigator::push.
QWidget *makeOrderWizardPage(bool isEdit, const QString &soPhieu)
{
    return new HSDonHangMoiScreen(isEdit, isEdit ? std::optional<QString>(soPhieu) : std::nullopt);
}

QWidget *makeXnkOrderWizardPage() { return new HSDonHangXNKScreen; }

// Builds every widget once; later changes come through redraw. m_plus, m_viewToggle and m_table
// are made only for some kinds, so the other methods must keep testing them for null before use.
OrderListView::OrderListView(OrderListKind kind, const QString &title, const QString &user, QWidget *parent)
    : QWidget(parent), m_controller(new OrderListController(kind, user, this))
{
    QBoxLayout *body = nullptr;
    // The call returns the header and hands back, through the pointer, the layout that the rest of
    // the page is added to.
    m_header = ui::addPageHeader(this, title, &body);
    body->setContentsMargins(0, 0, 0, 0);
    body->setSpacing(0);
    const QColor ink = m_header->foreground();
    // The user's own list has labelled buttons for filtering and for a new order. The summaries
    // get icon actions instead, and the import/export one an extra plus button.
    if (kind == OrderListKind::Mine) {
        auto *filter = new QToolButton(this);
        filter->setObjectName(QStringLiteral("filterButton"));
        filter->setText(QStringLiteral("Lọc"));
        filter->setIcon(listGlyphIcon(QStringLiteral("☰"), ink));
        filter->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
        filter->setAutoRaise(true);
        filter->setStyleSheet(QStringLiteral("color: white;"));
        auto *create = new QToolButton(this);
        create->setObjectName(QStringLiteral("newOrderButton"));
        create->setText(QStringLiteral("Đơn mới"));
        create->setIcon(listGlyphIcon(QStringLiteral("+"), ink));
        create->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
        create->setAutoRaise(true);
        create->setStyleSheet(QStringLiteral("color: white;"));
        m_header->addWidget(filter);
        m_header->addWidget(create);
        connect(filter, &QToolButton::clicked, this, &OrderListView::showFilterOptions);
        connect(create, &QToolButton::clicked, this, &OrderListView::openNewOrder);
    } else {
        QToolButton *filter = m_header->addAction(listGlyphIcon(QStringLiteral("☰"), ink), QString());
        filter->setObjectName(QStringLiteral("filterButton"));
        connect(filter, &QToolButton::clicked, this, &OrderListView::showFilterOptions);
        if (kind == OrderListKind::Xnk) {
            m_plus = m_header->addAction(listGlyphIcon(QStringLiteral("+"), ink), QString());
            m_plus->setObjectName(QStringLiteral("newXnkOrderButton"));
            // Starts hidden and is shown by redraw only when isSummaryUser() holds, so it does not
            // flash up for a user outside the access list.
            m_plus->hide();
            connect(m_plus, &QToolButton::clicked, this, &OrderListView::openXnkOrder);
        }
    }

    // In-flight panel.
    m_queue = new QWidget(this);
    m_queue->setObjectName(QStringLiteral("processingQueue"));
    m_queue->setAttribute(Qt::WA_StyledBackground);
    // The object name doubles as the selector, which keeps the grey off the lines inside the
    // panel. Renaming one without the other would lose the background.
    m_queue->setStyleSheet(QStringLiteral("#processingQueue { background: #EEEEEE; }"));
    m_queueLines = new QVBoxLayout(m_queue);
    m_queueLines->setContentsMargins(12, 6, 12, 6);
    m_queueLines->setSpacing(2);
    // An empty panel takes no room; redrawQueue shows it once the controller's status map has an
    // entry.
    m_queue->hide();
    body->addWidget(m_queue);

    // Toolbar.
    auto *toolbar = new QHBoxLayout;
    toolbar->setContentsMargins(12, 8, 12, 4);
    m_search = new QLineEdit(this);
    m_search->setObjectName(QStringLiteral("orderSearch"));
    m_search->setPlaceholderText(QStringLiteral("Tìm kiếm đơn hàng"));
    m_search->addAction(listGlyphIcon(QStringLiteral("⌕"), QColor(0x75, 0x75, 0x75)), QLineEdit::LeadingPosition);
    m_search->setClearButtonEnabled(true);
    m_dateButton = new QPushButton(listGlyphIcon(QStringLiteral("▦"), QColor(0x42, 0x42, 0x42)), QString(), this);
    m_dateButton->setObjectName(QStringLiteral("dateButton"));
    m_statusButton = new QPushButton(listGlyphIcon(QStringLiteral("▾"), QColor(0x42, 0x42, 0x42)), QString(), this);
    m_statusButton->setObjectName(QStringLiteral("statusButton"));
    m_excel = new QPushButton(listGlyphIcon(QStringLiteral("⤓"), QColor(0x2E, 0x7D, 0x32)), QStringLiteral("Excel"), this);
    m_excel->setObjectName(QStringLiteral("excelButton"));
    toolbar->addWidget(m_search, 1);
    toolbar->addWidget(m_dateButton);
    toolbar->addWidget(m_statusButton);
    toolbar->addWidget(m_excel);
    body->addLayout(toolbar);
    // Each keystroke goes straight to the controller. The way back is in redrawToolbar, which
    // writes the field only when the two texts differ.
    connect(m_search, &QLineEdit::textChanged, m_controller, &OrderListController::setSearchText);
    connect(m_dateButton, &QPushButton::clicked, this, &OrderListView::showDateRangePicker);
    connect(m_statusButton, &QPushButton::clicked, this, &OrderListView::showStatusFilterDialog);
    connect(m_excel, &QPushButton::clicked, this, &OrderListView::exportToExcel);

    // Chip row.
    m_chipArea = new QScrollArea(this);
    m_chipArea->setObjectName(QStringLiteral("chipRow"));
    m_chipArea->setFrameShape(QFrame::NoFrame);
    m_chipArea->setWidgetResizable(true);
    // The row has a fixed height, so it never scrolls vertically; chips that do not fit are
    // reached by scrolling sideways.
    m_chipArea->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_chipArea->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    m_chipArea->setFixedHeight(44);
    auto *chipHolder = new QWidget;
    m_chips = new QHBoxLayout(chipHolder);
    m_chips->setContentsMargins(12, 4, 12, 4);
    m_chips->setSpacing(6);
    m_chips->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    // The scroll area takes ownership of the holder. The holder's layout has to be in place before
    // this call, or chips added later would not become visible.
    m_chipArea->setWidget(chipHolder);
    body->addWidget(m_chipArea);

    // User bar.
    auto *userBar = new QHBoxLayout;
    userBar->setContentsMargins(12, 4, 12, 4);
    auto *person = new QLabel(QStringLiteral("👤"), this);
    m_userLabel = new QLabel(this);
    m_userLabel->setObjectName(QStringLiteral("userLabel"));
    // Rich text is needed for the bold user name, and it is why redraw must escape the name before
    // setting it.
    m_userLabel->setTextFormat(Qt::RichText);
    userBar->addWidget(person);
    userBar->addWidget(m_userLabel);
    // Only the daily summary offers the combined form, which generatePT makes from all the orders
    // that pass the current filters.
    if (kind == OrderListKind::Daily) {
        auto *pt = new QPushButton(listGlyphIcon(QStringLiteral("▤"), QColor(0x15, 0x65, 0xC0)),
                                   QStringLiteral("Tạo phiếu tổng"), this);
        pt->setObjectName(QStringLiteral("ptButton"));
        pt->setStyleSheet(QStringLiteral("QPushButton { border: 1px solid #1565C0; border-radius: 4px;"
                                         " padding: 4px 10px; color: #1565C0; background: white; }"));
        userBar->addWidget(pt);
        connect(pt, &QPushButton::clicked, this, &OrderListView::generatePT);
    }
    userBar->addStretch(1);
    if (kind == OrderListKind::Mine) {
        m_viewToggle = new QPushButton(this);
        m_viewToggle->setObjectName(QStringLiteral("viewToggle"));
        m_viewToggle->setFlat(true);
        userBar->addWidget(m_viewToggle);
        connect(m_viewToggle, &QPushButton::clicked, m_controller, &OrderListController::toggleViewMode);
    }
    m_count = listBoldLabel(QString(), this);
    m_count->setObjectName(QStringLiteral("orderCount"));
    m_count->setStyleSheet(QStringLiteral("color: #1B5E20;"));
    userBar->addWidget(m_count);
    body->addLayout(userBar);

    // Content.
    m_content = new QStackedWidget(this);
    m_content->setObjectName(QStringLiteral("orderContent"));
    // The pages are made without a parent; adding them to the stack below gives them one, and with
    // it their owner.
    m_loadingPage = new QWidget;
    {
        auto *l = new QVBoxLayout(m_loadingPage);
        auto *ring = new ui::BusyRing(36, m_loadingPage);
        l->addStretch(1);
        l->addWidget(ring, 0, Qt::AlignCenter);
        l->addStretch(1);
    }
    m_errorPage = new QWidget;
    {
        auto *l = new QVBoxLayout(m_errorPage);
        auto *icon = new QLabel(QStringLiteral("⚠"), m_errorPage);
        icon->setStyleSheet(QStringLiteral("color: #F44336; font-size: 48px;"));
        icon->setAlignment(Qt::AlignCenter);
        m_errorText = ui::plainLabel(QString(), m_errorPage);
        m_errorText->setObjectName(QStringLiteral("errorText"));
        m_errorText->setAlignment(Qt::AlignCenter);
        m_errorText->setWordWrap(true);
        auto *retry = new QPushButton(QStringLiteral("Thử lại"), m_errorPage);
        retry->setObjectName(QStringLiteral("retryButton"));
        l->addStretch(1);
        l->addWidget(icon);
        l->addWidget(m_errorText);
        l->addWidget(retry, 0, Qt::AlignCenter);
        l->addStretch(1);
        connect(retry, &QPushButton::clicked, this, &OrderListView::reload);
    }
    m_emptyPage = new QWidget;
    {
        auto *l = new QVBoxLayout(m_emptyPage);
        auto *icon = new QLabel(QStringLiteral("📥"), m_emptyPage);
        icon->setStyleSheet(QStringLiteral("color: #9E9E9E; font-size: 64px;"));
        icon->setAlignment(Qt::AlignCenter);
        auto *text = new QLabel(QStringLiteral("Không tìm thấy đơn hàng nào"), m_emptyPage);
        text->setObjectName(QStringLiteral("emptyText"));
        text->setAlignment(Qt::AlignCenter);
        text->setStyleSheet(QStringLiteral("color: #757575; font-size: 16px;"));
        l->addStretch(1);
        l->addWidget(icon);
        l->addWidget(text);
        l->addStretch(1);
    }
    // The callback gets no button when the card itself was pressed. The held check lets the view
    // ask, by order number, whether that order's write buttons are blocked at the moment.
    m_grouped = new OrderGroupedView(
        *m_controller, [this](std::optional<CardButtonKind> b, const DonHangModel &o) { pressCard(b, o); });
    m_grouped->setHeldCheck([this](const QString &number) { return isOrderHeld(number); });
    // Wheel events of a scroll area arrive at its viewport, so the filter for the pull gesture has
    // to sit there and not on the view itself.
    m_grouped->viewport()->installEventFilter(this);
    m_content->addWidget(m_loadingPage);
    m_content->addWidget(m_errorPage);
    m_content->addWidget(m_emptyPage);
    m_content->addWidget(m_grouped);
    // The table exists only on the user's own list, so redrawContent falls back to the cards on
    // the other two whatever isTableView() says.
    if (kind == OrderListKind::Mine) {
        m_table = new OrderTableView(
            *m_controller, [this](TableActionKind a, const DonHangModel &o) { pressTableAction(a, o); });
        m_table->setHeldCheck([this](const QString &number) { return isOrderHeld(number); });
        m_table->viewport()->installEventFilter(this);
        m_content->addWidget(m_table);
    }
    body->addWidget(m_content, 1);
    // The narrow layout drops what does not fit; the toolbar of the wide one
    // must not hold the window wider than the width it switches at.
    layout()->setSizeConstraint(QLayout::SetNoConstraint);

    // The platform's refresh key does the same as pulling the list down with the wheel.
    auto *refresh = new QShortcut(QKeySequence::Refresh, this);
    connect(refresh, &QShortcut::activated, this, &OrderListView::refreshFromGesture);

    // Connected before start(), so a change signalled while the load begins is not missed. The
    // redraw after it draws the first state even if no signal has come yet.
    connect(m_controller, &OrderListController::changed, this, &OrderListView::redraw);
    m_controller->start();
    redraw();
}

// The limit is strict: a window 1001 wide gets three columns, while one of exactly 1000 is left to
// isWide(), which gives two or one.
int OrderListView::gridColumns() const
{
    if (windowWidth() > 1000)
        return 3;
    return isWide() ? 2 : 1;
}

QWidget *OrderListView::chipRow() const { return m_chipArea; }

void OrderListView::redraw()
{
    redrawQueue();
    redrawToolbar();
    redrawChips();
    const OrderListController &c = *m_controller;
    // The name goes into a rich text label, so it is escaped; a "<" in it would otherwise be read
    // as markup.
    m_userLabel->setText(QStringLiteral("Người dùng: <b>") + c.username().toHtmlEscaped() + QStringLiteral("</b>"));
    // The layout no longer enforces minimum sizes on the window, so the label claims its full
    // width here to keep the name from being squeezed in a narrow one.
    m_userLabel->setMinimumWidth(m_userLabel->sizeHint().width());
    if (m_viewToggle)
        m_viewToggle->setText(c.isTableView() ? QStringLiteral("Xem bình thường") : QStringLiteral("Xem dạng bảng"));
    // This counts the orders left after filtering, not all the loaded ones.
    m_count->setText(QStringLiteral("Số đơn hàng: ") + QString::number(c.filteredOrders().size()));
    if (m_plus)
        m_plus->setVisible(c.isSummaryUser());
    redrawContent();
}

// Throws away all lines and builds them again from the controller's map, in the map's own order.
// Nothing is kept between calls, so a line never shows an outdated state.
void OrderListView::redrawQueue()
{
    const auto &map = m_controller->orderStatusMap();
    while (QLayoutItem *item = m_queueLines->takeAt(0)) {
        if (QWidget *w = item->widget()) {
            // This redraw can run inside the click of a close button on one of these lines. Hiding
            // takes the line off the screen at once, while the deletion waits for the event loop,
            // so the button is not destroyed during its own click.
            w->hide();
            w->deleteLater();
        }
        // takeAt gives up ownership of the layout item. It is separate from the widget and has to
        // be deleted as well.
        delete item;
    }
    m_queue->setVisible(!map.isEmpty());
    for (const auto &[number, value] : map) {
        auto *line = new QWidget(m_queue);
        line->setObjectName(QStringLiteral("queueLine"));
        auto *row = new QHBoxLayout(line);
        row->setContentsMargins(0, 0, 0, 0);
        // These defaults stay in place for a value that is none of the three known ones.
        QString glyph = QStringLiteral("ℹ"), text = QStringLiteral("Không xác định");
        QRgb colour = palette::Grey;
        if (value == QLatin1String("processing")) {
            glyph = QStringLiteral("●");
            text = QStringLiteral("Đang xử lý...");
            colour = palette::Orange;
        } else if (value == QLatin1String("success")) {
            glyph = QStringLiteral("✔");
            text = QStringLiteral("Đã duyệt");
            colour = palette::Green;
        } else if (value == QLatin1String("error")) {
            glyph = QStringLiteral("⚠");
            text = QStringLiteral("Lỗi");
            colour = palette::Red;
        }
        // name() yields the colour as #rrggbb without its alpha, which is the form the style sheet
        // takes.
        const QString ink = QStringLiteral("color: %1;").arg(QColor::fromRgba(colour).name());
        auto *icon = new QLabel(glyph, line);
        icon->setStyleSheet(ink);
        auto *label = ui::plainLabel(QStringLiteral("Đơn ") + number + QStringLiteral(": ") + text, line);
        label->setObjectName(QStringLiteral("queueText"));
        label->setStyleSheet(ink);
        row->addWidget(icon);
        row->addWidget(label, 1);
        // A running order shows a ring and cannot be dismissed. Only a line that has ended, or has
        // an unknown value, gets the close button.
        if (value == QLatin1String("processing")) {
            auto *ring = new ui::BusyRing(14, line);
            ring->setColor(QColor::fromRgba(palette::Orange));
            row->addWidget(ring);
        } else {
            auto *close = new QToolButton(line);
            close->setObjectName(QStringLiteral("queueClose"));
            close->setText(QStringLiteral("✕"));
            close->setAutoRaise(true);
            // `number` refers into the controller's map, and removing the status drops that very
            // entry. The lambda therefore keeps its own copy.
            const QString key = number;
            connect(close, &QToolButton::clicked, m_controller,
                    [c = m_controller, key] { c->removeOrderStatus(key); });
            row->addWidget(close);
        }
        m_queueLines->addWidget(line);
        // A child made after its parent has been shown starts hidden, so each new line is shown
        // explicitly.
        line->show();
    }
}

// Also called on every resize, because the date and status buttons exist only in the wide layout;
// in the narrow one their state appears as chips.
void OrderListView::redrawToolbar()
{
    const OrderListController &c = *m_controller;
    const bool wide = isWide();
    m_dateButton->setVisible(wide);
    m_statusButton->setVisible(wide);
    // Both ends must be set for a range to show: 3 May to 2 June reads "03/05 - 02/06". With
    // either one absent the button invites a choice instead.
    if (c.startDate() && c.endDate())
        m_dateButton->setText(listDayMonth(c.startDate(), "dd/MM") + QStringLiteral(" - ")
                              + listDayMonth(c.endDate(), "dd/MM"));
    else
        m_dateButton->setText(QStringLiteral("Chọn ngày"));
    // The daily summary has no status filter, so its button keeps the general text even if a
    // status were set in the controller.
    if (c.kind() != OrderListKind::Daily && c.selectedStatus())
        m_statusButton->setText(c.statusDisplayName(c.selectedStatus()));
    else
        m_statusButton->setText(QStringLiteral("Lọc trạng thái"));
    m_excel->setEnabled(!c.isLoading());
    // Writing the text only when it differs keeps the cursor where the user is typing and stops
    // textChanged from sending the same text round again. A real difference arises when the
    // controller changes the search by itself.
    if (m_search->text() != c.searchText())
        m_search->setText(c.searchText());
}

// Removes the old chips and builds those that the current filters and width call for. Runs on
// every controller change and every resize.
void OrderListView::redrawChips()
{
    const OrderListController &c = *m_controller;
    while (QLayoutItem *item = m_chips->takeAt(0)) {
        if (QWidget *w = item->widget()) {
            w->hide();
            w->deleteLater();
        }
        delete item;
    }
    const bool narrow = !isWide();
    const bool byStatus = c.kind() != OrderListKind::Daily && c.selectedStatus().has_value();
    // The search text is not counted, so a search alone brings up neither the row in the wide
    // layout nor the chip that clears the filters.
    const bool anyFilter = c.startDate() || c.endDate() || c.selectedAgent() || byStatus || c.showPendingOnly();
    // The narrow layout keeps the row even without chips, so the content below does not jump when
    // a filter is set. The wide one gives up the space until there is a filter to show.
    m_chipArea->setVisible(narrow || anyFilter);
    QWidget *holder = m_chipArea->widget();
    const auto chip = [&](const QString &name, const QString &text, bool selected, auto &&onTap) {
        auto *b = new QPushButton(text, holder);
        b->setObjectName(name);
        b->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
        // A button ignores setChecked unless it is checkable, so this line must come first. Chips
        // passed with false stay plain push buttons.
        b->setCheckable(selected);
        b->setChecked(selected);
        b->setStyleSheet(QStringLiteral("QPushButton { border: 1px solid #BDBDBD; border-radius: 14px; padding: 4px 12px;"
                                        " background: white; } QPushButton:checked { background: #BBDEFB;"
                                        " border-color: #1E88E5; }"));
        // The view is the context object, so the connection ends with the view as well as with the
        // chip. The handlers capture the view and rely on that.
        connect(b, &QPushButton::clicked, this, std::forward<decltype(onTap)>(onTap));
        m_chips->addWidget(b);
        b->show();
    };
    // The wide layout shows the range on the toolbar's date button, so the chip would only repeat
    // it there.
    if (narrow && c.startDate() && c.endDate())
        chip(QStringLiteral("dateChip"),
             listDayMonth(c.startDate(), "dd/MM/yyyy") + QStringLiteral(" - ") + listDayMonth(c.endDate(), "dd/MM/yyyy"), true,
             [this] { showDateRangePicker(); });
    // The toolbar has no button for the creator filter, so this chip appears at either width,
    // unlike the date and status chips.
    if (c.selectedAgent())
        chip(QStringLiteral("agentChip"), QStringLiteral("Người tạo: ") + *c.selectedAgent(), false,
             [this] { showAgentFilterDialog(); });
    if (narrow && byStatus)
        chip(QStringLiteral("statusChip"), QStringLiteral("Trạng thái: ") + c.statusDisplayName(c.selectedStatus()),
             false, [this] { showStatusFilterDialog(); });
    if (c.showPendingOnly())
        chip(QStringLiteral("pendingChip"), QStringLiteral("Chờ duyệt"), false,
             [this] { m_controller->togglePendingFilter(); });
    if (anyFilter)
        chip(QStringLiteral("clearFiltersChip"), QStringLiteral("✕ Xoá bộ lọc"), false,
             [this] { m_controller->clearFilters(); });
    // The stretch pushes the chips to the left. It is a layout item without a widget, which is why
    // the clearing loop above tests item->widget() before using it.
    m_chips->addStretch(1);
}

// Picks one page in a fixed order: loading, then error, then empty, then the orders. An error text
// therefore hides orders that are still held, and a running load hides everything else.
void OrderListView::redrawContent()
{
    const OrderListController &c = *m_controller;
    if (c.isLoading()) {
        m_content->setCurrentWidget(m_loadingPage);
        return;
    }
    if (!c.errorMessage().isEmpty()) {
        m_errorText->setText(c.errorMessage());
        m_content->setCurrentWidget(m_errorPage);
        return;
    }
    if (c.filteredOrders().isEmpty()) {
        m_content->setCurrentWidget(m_emptyPage);
        return;
    }
    const bool table = m_table && c.isTableView();
    const int columns = gridColumns();
    // A full rebuild is needed only for the first drawing, a new filtered list, a switch between
    // cards and table, or a new column count on the cards. Any other change, such as an order
    // going in flight, takes the lighter refresh.
    const bool fresh = !m_drawnAny || c.generation() != m_drawnGeneration || table != m_drawnTable
        || (!table && columns != m_drawnColumns);
    if (table) {
        if (fresh)
            m_table->rebuild();
        else
            m_table->refresh();
        m_content->setCurrentWidget(m_table);
    } else {
        m_content->setCurrentWidget(m_grouped);
        if (fresh)
            m_grouped->rebuild(columns);
        else
            m_grouped->refresh();
    }
    // These record what was last drawn. The early returns above skip them, so after a load whose
    // generation, mode and columns are unchanged the old cards are refreshed and not rebuilt.
    m_drawnAny = true;
    m_drawnGeneration = c.generation();
    m_drawnTable = table;
    m_drawnColumns = columns;
}

// Whether the layout is wide may have changed, so the toolbar and the chips are redrawn each time.
void OrderListView::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    redrawToolbar();
    redrawChips();
    // The cards are redrawn only when the column count changes, for example from 2 to 3 when the
    // width passes 1000. The table does not depend on it. If a load is running, the recorded count
    // stays old and the rebuild follows once the orders are shown.
    if (m_drawnAny && !m_drawnTable && gridColumns() != m_drawnColumns)
        redrawContent();
}

// Turns wheel travel beyond the top of the list into a reload. It only watches: the event still
// goes on to the base class and scrolls as usual.
bool OrderListView::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::Wheel) {
        auto *wheel = static_cast<QWheelEvent *>(event);
        QScrollBar *bar = nullptr;
        if (watched == m_grouped->viewport())
            bar = m_grouped->verticalScrollBar();
        else if (m_table && watched == m_table->viewport())
            bar = m_table->verticalScrollBar();
        // Upward travel counts only while the bar already stands at its minimum, so scrolling up
        // to the top does not itself add to the pull.
        if (bar && bar->value() == bar->minimum() && wheel->angleDelta().y() > 0) {
            // A common mouse wheel reports 120 for a notch, so three notches in a row at the top
            // reach 360 and trigger the reload.
            m_pull += wheel->angleDelta().y();
            if (m_pull >= ListPullDistance) {
                // Cleared before the reload so that the next pull starts from zero and further
                // notches do not each trigger another load.
                m_pull = 0;
                refreshFromGesture();
            }
        } else {
            // Any other wheel movement breaks the pull, so the distance must be covered without
            // scrolling down in between.
            m_pull = 0;
        }
    }
    return QWidget::eventFilter(watched, event);
}

void OrderListView::refreshFromGesture() { reload(); }

// Starts the load and returns at once. The empty callback is enough because the result reaches the
// screen through the controller's changed signal.
void OrderListView::reload() { QCoro::connect(m_controller->loadOrders(), this, [] {}); }

// Used after a successful approval or status move. Every call starts its own timer, so two
// approvals close together lead to two reloads.
void OrderListView::reloadLater()
{
    // Skipped when the list has closed by then: the timer dies with it.
    QTimer::singleShot(Delay::current().scaled(ListReloadAfterApproval), this, &OrderListView::reload);
}

// ---- dialogs ------------------------------------------------------------

QCoro::Task<bool> OrderListView::confirm(QString objectName, QString title, QString text, QString yes, QColor colour)
{
    // The third field is the code the dialog ends with: 1 for no, 2 for yes.
    const QList<ui::QuestionButton> buttons {{QStringLiteral("answerNo"), QStringLiteral("Huỷ"), 1, QColor(), true},
                                             {QStringLiteral("answerYes"), yes, 2, colour, false}};
    ui::BarrierDialog *dialog = ui::makeQuestionDialog(this, objectName, title, text, buttons);
    const int code = co_await ui::runQuestionDialog(this, dialog);
    // Only the yes button gives 2, so closing the dialog in any other way counts as a no. Nothing
    // of the view is used after the wait, which leaves it to the callers to check whether the view
    // still exists.
    co_return code == 2;
}

// A success offers a reload button with code 2 beside the close button; a failure offers only
// close, with code 1. The callers choose the reload text, but its effect is the same for all of
// them.
void OrderListView::showOutcome(const OrderActionOutcome &outcome, const QString &reloadText)
{
    QList<ui::QuestionButton> buttons;
    if (outcome.ok)
        buttons = {{QStringLiteral("reloadButton"), reloadText, 2, QColor::fromRgba(palette::Blue), false},
                   {QStringLiteral("closeButton"), QStringLiteral("Đóng"), 1, QColor(), true}};
    else
        buttons = {{QStringLiteral("closeButton"), QStringLiteral("Đóng"), 1, QColor::fromRgba(palette::Red), false}};
    ui::BarrierDialog *dialog
        = ui::makeQuestionDialog(this, QStringLiteral("orderResultDialog"), outcome.title, outcome.message, buttons);
    // The details are optional. They are put just before the last item of the dialog's column, so
    // that item stays at the bottom.
    if (!outcome.details.isEmpty()) {
        auto *column = qobject_cast<QVBoxLayout *>(dialog->layout());
        auto *small = ui::plainLabel(outcome.details.join(QLatin1Char('\n')), dialog);
        small->setObjectName(QStringLiteral("resultDetails"));
        small->setWordWrap(true);
        // Makes the small text selectable, so a user can copy an error message out of the dialog.
        small->setTextInteractionFlags(Qt::TextSelectableByMouse);
        small->setStyleSheet(QStringLiteral("font-size: 12px; color: #616161;"));
        if (column)
            column->insertWidget(column->count() - 1, small);
    }
    // Not waited for: the action is over while its dialog is open.
    QCoro::connect(ui::runQuestionDialog(this, dialog), this, [this](int code) {
        // Only the reload button ends with 2. Closing the result leaves the list as it was.
        if (code == 2)
            reload();
    });
}

// ---- presses ------------------------------------------------------------

void OrderListView::pressCard(std::optional<CardButtonKind> button, const DonHangModel &order)
{
    const QString number = order.soPhieu.value_or(QString());
    // No button means the card itself was pressed, which opens the order's details if it has a
    // number.
    if (!button) {
        if (order.soPhieu)
            loadOrderItems(number);
        return;
    }
    // Buttons that act on the order number do nothing for an order without one.
    const bool byNumber = *button == CardButtonKind::Delete || *button == CardButtonKind::Edit
        || *button == CardButtonKind::Send;
    // The forms, the QR label, the approval and the move are let through without a number; the two
    // confirming actions stop for themselves before anything is sent.
    if (byNumber && !order.soPhieu)
        return;
    switch (*button) {
    case CardButtonKind::Delete:
        // The action runs on after this press handler returns. It got its own copy of the number,
        // so a reload of the list meanwhile does not affect it.
        QCoro::connect(deleteOrder(number), this, [] {});
        break;
    case CardButtonKind::Edit:
        QCoro::connect(editOrder(number), this, [] {});
        break;
    case CardButtonKind::Send:
        QCoro::connect(sendVXGroupOrder(number), this, [] {});
        break;
    case CardButtonKind::Pxk:
        generatePXK(order);
        break;
    case CardButtonKind::Pyc:
        generatePYC(order);
        break;
    case CardButtonKind::Qr:
        showQrCode(number, order.tenKhachHang2.value_or(QString()));
        break;
    case CardButtonKind::Approve:
        runApprovalDetached(order);
        break;
    case CardButtonKind::Move:
        QCoro::connect(confirmStatusMove(order), this, [] {});
        break;
    }
}

// The table's counterpart of pressCard, leading to the same actions. Details is an action of its
// own here, and there is no status move, because the table belongs to the user's own list and the
// move to the summaries.
void OrderListView::pressTableAction(TableActionKind action, const DonHangModel &order)
{
    const QString number = order.soPhieu.value_or(QString());
    const bool byNumber = action == TableActionKind::Delete || action == TableActionKind::Edit
        || action == TableActionKind::Send;
    if (byNumber && !order.soPhieu)
        return;
    switch (action) {
    case TableActionKind::Edit:
        QCoro::connect(editOrder(number), this, [] {});
        break;
    case TableActionKind::Delete:
        QCoro::connect(deleteOrder(number), this, [] {});
        break;
    case TableActionKind::Send:
        QCoro::connect(sendVXGroupOrder(number), this, [] {});
        break;
    case TableActionKind::Pxk:
        generatePXK(order);
        break;
    case TableActionKind::Pyc:
        generatePYC(order);
        break;
    case TableActionKind::Qr:
        showQrCode(number, order.tenKhachHang2.value_or(QString()));
        break;
    case TableActionKind::Approve:
        runApprovalDetached(order);
        break;
    case TableActionKind::Details:
        if (order.soPhieu)
            loadOrderItems(number);
        break;
    }
}

// The order is taken by value: the approval waits on dialogs and requests, during which the list
// may be replaced and a reference into it would dangle.
void OrderListView::runApprovalDetached(DonHangModel order)
{
    // Read before the order is moved into the call; as an argument beside std::move it could be
    // evaluated too late.
    const bool group = OrderListController::isGroupOrder(order);
    QCoro::connect(handleApproval(std::move(order), group), this, [] {});
}

// ---- actions ------------------------------------------------------------

// Holds one order's write actions for the life of an action: the painted card
// buttons have no widget of their own for a write guard to hold.
class OrderHold final {
public:
    // Taking the hold fails when the number is already held, for instance when a second press
    // arrives while the first one's question is still open. The caller must test taken() and stop
    // if it is false.
    OrderHold(OrderListView *view, QString number) : m_view(view), m_number(std::move(number))
    {
        m_taken = m_view && !m_view->m_heldOrders.contains(m_number);
        if (m_taken) {
            m_view->m_heldOrders.insert(m_number);
            m_view->repaintHolds();
        }
    }
    ~OrderHold()
    {
        // Only the hold that put the number in takes it out, so a refused second one cannot
        // release the first. The view may have been destroyed while the action waited, hence the
        // guarded pointer.
        if (m_taken && m_view) {
            m_view->m_heldOrders.remove(m_number);
            m_view->repaintHolds();
        }
    }
    // A copy would release the order a second time, and possibly while the first action was still
    // running.
    OrderHold(const OrderHold &) = delete;
    OrderHold &operator=(const OrderHold &) = delete;
    bool taken() const { return m_taken; }

private:
    QPointer<OrderListView> m_view;
    QString m_number;
    bool m_taken = false;
};

// Called by OrderHold after m_heldOrders has changed, so that both views ask isOrderHeld again for
// the buttons they show.
void OrderListView::repaintHolds()
{
    // The held orders' write buttons paint disabled until their write ends.
    m_grouped->viewport()->update();
    if (m_table)
        m_table->refresh();
}

// Approves an ordinary order: question, request, then a short message and a delayed reload. Group
// orders take the quick approval path instead.
QCoro::Task<> OrderListView::handleApproval(DonHangModel order, bool group)
{
    const QString number = order.soPhieu.value_or(QString());
    // This has to come before the hold. quickApproveVXGroupOrder takes its own, and would find the
    // order already held and give up.
    if (group) {
        QCoro::connect(quickApproveVXGroupOrder(number), this, [] {});
        co_return;
    }
    QPointer<OrderListView> self(this);
    // Taken before the question opens, so a second press cannot stack another dialog. It is
    // released on every way out of the coroutine, including a no.
    OrderHold hold(this, number);
    if (!hold.taken())
        co_return;
    QString name = QStringLiteral("approveDialog"), title = QStringLiteral("Xác nhận duyệt đơn"),
            text = QStringLiteral("Xác nhận duyệt đơn hàng ") + number + QStringLiteral("?"),
            yesText = QStringLiteral("Duyệt");
    const QColor colour = QColor::fromRgba(palette::Green);
    const bool yes = co_await confirm(name, title, text, yesText, colour);
    // Three things end the action after the question: the view is gone, the answer was no, or the
    // order has no number to send.
    if (!self || !yes || !order.soPhieu)
        co_return;
    OrderListController *list = m_controller;
    const bool ok = co_await list->approveOrder(number);
    // Checked again after the second wait, because the view can close during the request as well
    // as during the question.
    if (!self)
        co_return;
    if (ok) {
        ui::showScreenSnack(this, QStringLiteral("Đã duyệt đơn hàng ") + number, ui::SnackTone::Success);
        reloadLater();
    } else {
        ui::showScreenSnack(this, QStringLiteral("Lỗi khi duyệt đơn hàng ") + number, ui::SnackTone::Failure);
    }
}

QCoro::Task<> OrderListView::quickApproveVXGroupOrder(QString number)
{
    QPointer<OrderListView> self(this);
    OrderHold hold(this, number);
    if (!hold.taken())
        co_return;
    QString name = QStringLiteral("quickApproveDialog"), title = QStringLiteral("Duyệt nhanh"),
            text = QStringLiteral("Xác nhận duyệt nhanh đơn hàng VXGROUP ") + number + QStringLiteral("?"),
            yesText = QStringLiteral("Duyệt nhanh");
    const QColor colour = QColor::fromRgba(palette::Orange);
    const bool yes = co_await confirm(name, title, text, yesText, colour);
    if (!self || !yes)
        co_return;
    OrderListController *list = m_controller;
    const OrderActionOutcome outcome = co_await list->quickApproveGroupOrder(number);
    // When `ran` is false nothing was sent, so there is no result to report and no dialog opens.
    if (self && outcome.ran)
        showOutcome(outcome, QStringLiteral("Làm mới từ server"));
}

// Sends without asking first, so the hold alone keeps a second press from sending the same order
// while the first request runs.
QCoro::Task<> OrderListView::sendVXGroupOrder(QString number)
{
    QPointer<OrderListView> self(this);
    OrderHold hold(this, number);
    if (!hold.taken())
        co_return;
    OrderListController *list = m_controller;
    const OrderActionOutcome outcome = co_await list->sendGroupOrder(number);
    if (self && outcome.ran)
        showOutcome(outcome, QStringLiteral("Làm mới từ server"));
}

QCoro::Task<> OrderListView::deleteOrder(QString number)
{
    QPointer<OrderListView> self(this);
    // The hold covers the question as well as the request, so no other held action can start on an
    // order while its deletion is being considered.
    OrderHold hold(this, number);
    if (!hold.taken())
        co_return;
    QString name = QStringLiteral("deleteDialog"), title = QStringLiteral("Xác nhận xoá đơn"),
            text = QStringLiteral("Bạn có chắc chắn muốn xoá đơn hàng ") + number
        + QStringLiteral("?\n\nHành động này không thể hoàn tác."),
            yesText = QStringLiteral("Xoá");
    const QColor colour = QColor::fromRgba(palette::Red);
    const bool yes = co_await confirm(name, title, text, yesText, colour);
    if (!self || !yes)
        co_return;
    OrderListController *list = m_controller;
    const OrderActionOutcome outcome = co_await list->deleteOrder(number);
    // The button reads differently here, but it still carries the reload code, so pressing it
    // fetches the list without the deleted order.
    if (self && outcome.ran)
        showOutcome(outcome, QStringLiteral("Đã xong"));
}

// Opens the wizard on the order and waits until that page closes. It takes no hold, as the view
// itself writes nothing here.
QCoro::Task<> OrderListView::editOrder(QString number)
{
    QPointer<OrderListView> self(this);
    QVariant result;
    try {
        QPointer<Navigator> nav = Navigator::of(this);
        // Thrown so that a missing navigator ends in the same message as any other failure to open
        // the form.
        if (!nav)
            throw std::runtime_error("no navigator");
        const RouteHandle route = nav->push(makeOrderWizardPage(true, number));
        result = co_await nav->result(route);
    } catch (...) {
        if (self)
            ui::showScreenSnack(this, QStringLiteral("Lỗi khi mở form sửa đơn: ") + describeError(std::current_exception()),
                                ui::SnackTone::Failure);
        co_return;
    }
    if (!self)
        co_return;
    // The page reports a saved order by closing with a map whose "status" is "success". Any other
    // result, such as the empty one of going back, converts to a map without that entry and
    // changes nothing.
    if (result.toMap().value(QStringLiteral("status")).toString() == QLatin1String("success")) {
        ui::showScreenSnack(this, QStringLiteral("Đơn hàng đã được cập nhật thành công"), ui::SnackTone::Success);
        reload();
    }
}

QCoro::Task<> OrderListView::confirmStatusMove(DonHangModel order)
{
    const QString number = order.soPhieu.value_or(QString());
    QPointer<OrderListView> self(this);
    // As in handleApproval, group orders must leave before the hold is taken, since
    // quickApproveOrder takes its own. They go through without the question that ordinary orders
    // get.
    if (OrderListController::isGroupOrder(order)) {
        co_await quickApproveOrder(number);
        co_return;
    }
    OrderHold hold(this, number);
    if (!hold.taken())
        co_return;
    QString name = QStringLiteral("moveDialog"), title = QStringLiteral("Xác nhận chuyển trạng thái"),
            text = QStringLiteral("Xác nhận chuyển trạng thái đơn hàng ") + number + QStringLiteral("?"),
            yesText = QStringLiteral("Chuyển");
    const QColor colour = QColor::fromRgba(palette::Blue);
    const bool yes = co_await confirm(name, title, text, yesText, colour);
    if (!self || !yes || !order.soPhieu)
        co_return;
    OrderListController *list = m_controller;
    // On the summaries the approval call also gets the order's status key; handleApproval on the
    // user's own list leaves it out.
    const QString key = OrderListController::statusKey(order);
    const bool ok = co_await list->approveOrder(number, key);
    if (!self)
        co_return;
    if (ok) {
        ui::showScreenSnack(this, QStringLiteral("Đã chuyển trạng thái đơn hàng ") + number, ui::SnackTone::Success);
        reloadLater();
    } else {
        ui::showScreenSnack(this, QStringLiteral("Lỗi khi chuyển trạng thái đơn hàng ") + number,
                            ui::SnackTone::Failure);
    }
}

// The summaries' version of the quick approval. It asks nothing and reports through the result
// dialog, while ordinary moves use a short message and a delayed reload.
QCoro::Task<> OrderListView::quickApproveOrder(QString number)
{
    QPointer<OrderListView> self(this);
    OrderHold hold(this, number);
    if (!hold.taken())
        co_return;
    OrderListController *list = m_controller;
    const OrderActionOutcome outcome = co_await list->quickApproveOrder(number);
    if (self && outcome.ran)
        showOutcome(outcome, QStringLiteral("Làm mới ngay"));
}

void OrderListView::openNewOrder()
{
    // The result of the page is not waited for, unlike in editOrder, so closing it does not reload
    // the list from here.
    if (Navigator *nav = Navigator::of(this))
        nav->push(makeOrderWizardPage(false, QString()));
}

void OrderListView::openXnkOrder()
{
    if (Navigator *nav = Navigator::of(this))
        nav->push(makeXnkOrderWizardPage());
}

// ---- order details ------------------------------------------------------

void OrderListView::loadOrderItems(const QString &number)
{
    if (!number.isEmpty())
        QCoro::connect(openOrderDetails(number), this, [] {});
}

// Reads the order and its lines behind a busy dialog and then opens the detail sheet. The order is
// read again by number, so the sheet shows the stored row and not the copy held by the list.
QCoro::Task<> OrderListView::openOrderDetails(QString number)
{
    QPointer<OrderListView> self(this);
    std::optional<DonHangModel> order;
    QList<data::ChiTietDonModel> lines;
    {
        // The enclosing block ends the busy dialog's life before the sheet or a message is shown.
        OrderBusyDialog busy(this, QString());
        try {
            order = co_await data::DBHelper::instance().getDonHangBySoPhieu(number);
            lines = co_await data::DBHelper::instance().getChiTietDonBySoPhieu(number);
        } catch (...) {
            // Closed by hand here, because the object lives on until the co_return below and would
            // otherwise still be up when the message appears.
            busy.close();
            qCWarning(lcHotelOrders).noquote()
                << "Error loading order items: " + describeError(std::current_exception());
            if (self)
                ui::showScreenSnack(this, QStringLiteral("Lỗi: Không thể tải chi tiết đơn hàng"), ui::SnackTone::Failure);
            co_return;
        }
    }
    if (!self)
        co_return;
    // The read worked but found no row for the number. That is told apart from a failed read and
    // gets a plain message.
    if (!order) {
        ui::showScreenSnack(this, QStringLiteral("Không tìm thấy thông tin đơn hàng"), ui::SnackTone::Plain);
        co_return;
    }
    Navigator *nav = Navigator::of(this);
    if (!nav)
        co_return;
    auto *sheet = new OrderDetailSheet(this, OrderDetail {number, std::move(*order), std::move(lines)}, window());
    m_detailSheet = sheet;
    nav->showDialog(sheet);
}

// First of three steps: choose a day, confirm it, send it. Each step waits for the next, so the
// caller gets true only when the request itself succeeded, and false when the user backs out on
// the way.
QCoro::Task<bool> OrderListView::scheduleDeliveryDate(data::ChiTietDonModel line)
{
    QPointer<OrderListView> self(this);
    auto *dialog = new ImportDateDialog(line, Clock::current().now(), window());
    // The dialog is gone once its route has closed: keep its day here.
    auto day = std::make_shared<QDate>(dialog->chosen());
    connect(dialog->calendar(), &ImportDateCalendar::chosenChanged, this, [day](QDate chosen) { *day = chosen; });
    const int code = co_await ui::runQuestionDialog(this, dialog);
    // This dialog confirms with code 1, unlike the question dialogs here, where 1 is the refusal
    // and 2 the yes.
    if (!self || code != 1)
        co_return false;
    const bool done = co_await confirmAndSubmitDeliveryDate(std::move(line), *day);
    co_return done;
}

QCoro::Task<bool> OrderListView::confirmAndSubmitDeliveryDate(data::ChiTietDonModel line, QDate day)
{
    QPointer<OrderListView> self(this);
    // The day is kept in two forms: 7 March 2025 is sent as "2025-03-07" and shown as
    // "07/03/2025".
    const QString sent = day.toString(QStringLiteral("yyyy-MM-dd"));
    const QString shown = day.toString(QStringLiteral("dd/MM/yyyy"));
    const QList<ui::QuestionButton> buttons {
        {QStringLiteral("answerNo"), QStringLiteral("Hủy"), 1, QColor(), true},
        {QStringLiteral("answerYes"), QStringLiteral("Xác nhận"), 2, QColor::fromRgba(0xFF534B0D), false}};
    ui::BarrierDialog *dialog = ui::makeQuestionDialog(this, QStringLiteral("importDateConfirmDialog"),
                                                       QStringLiteral("Xác nhận hẹn ngày nhập"),
                                                       QStringLiteral("Bạn có chắc chắn muốn hẹn ngày nhập này?"), buttons);
    if (auto *column = qobject_cast<QVBoxLayout *>(dialog->layout())) {
        const QString absent = QStringLiteral("N/A");
        // Insertion starts below the first item of the column. The three texts take places 1 to 3
        // and the date box place 4, so whatever stood after the first item moves down beneath
        // them.
        int at = 1;
        const QStringList texts {QStringLiteral("Sản phẩm: ") + line.tenHang.value_or(absent),
                                 QStringLiteral("Mã hàng: ") + line.maHang.value_or(absent),
                                 QStringLiteral("Số phiếu: ") + line.soPhieu.value_or(absent)};
        for (const QString &text : texts) {
            auto *label = ui::plainLabel(text, dialog);
            label->setObjectName(QStringLiteral("confirmLine"));
            label->setWordWrap(true);
            column->insertWidget(at++, label);
        }
        auto *box = new QWidget(dialog);
        box->setObjectName(QStringLiteral("confirmDateBox"));
        box->setAttribute(Qt::WA_StyledBackground);
        box->setStyleSheet(QStringLiteral("#confirmDateBox { background: #E3F2FD; border-radius: 8px; }"));
        auto *row = new QHBoxLayout(box);
        row->setContentsMargins(12, 8, 12, 8);
        row->addWidget(new QLabel(QStringLiteral("📅"), box));
        auto *date = new QLabel(QStringLiteral("Ngày nhập dự kiến: ") + shown, box);
        date->setObjectName(QStringLiteral("confirmDate"));
        date->setStyleSheet(QStringLiteral("font-weight: bold; color: #1565C0;"));
        row->addWidget(date, 1);
        column->insertWidget(at, box);
    }
    const int code = co_await ui::runQuestionDialog(this, dialog);
    if (!self || code != 2)
        co_return false;
    const bool done = co_await submitDeliveryDate(std::move(line), sent);
    co_return done;
}

QCoro::Task<bool> OrderListView::submitDeliveryDate(data::ChiTietDonModel line, QString date)
{
    QPointer<OrderListView> self(this);
    ImportDateOutcome outcome;
    {
        // The block ends the busy dialog before the result dialog opens, so the two are never
        // shown together.
        OrderBusyDialog busy(this, QStringLiteral("Đang cập nhật ngày nhập..."));
        outcome = co_await postImportDate(std::move(line), std::move(date));
    }
    // The request has already been answered, so its true outcome is still returned when the view
    // has closed; only the result dialog is left out.
    if (!self)
        co_return outcome.ok;
    const QColor colour = QColor::fromRgba(outcome.ok ? palette::Green : palette::Red);
    const QList<ui::QuestionButton> buttons {{QStringLiteral("okButton"), QStringLiteral("OK"), 2, colour, false}};
    ui::BarrierDialog *dialog = ui::makeQuestionDialog(this, QStringLiteral("importDateResult"),
                                                       outcome.ok ? QStringLiteral("Thành công") : QStringLiteral("Lỗi"),
                                                       outcome.message, buttons);
    if (auto *column = qobject_cast<QVBoxLayout *>(dialog->layout())) {
        auto *icon = new QLabel(outcome.ok ? QStringLiteral("✔") : QStringLiteral("⚠"), dialog);
        icon->setObjectName(QStringLiteral("resultIcon"));
        icon->setAlignment(Qt::AlignCenter);
        icon->setStyleSheet(QStringLiteral("color: %1; font-size: 40px;").arg(colour.name()));
        // Position 0 puts the icon above everything else in the dialog.
        column->insertWidget(0, icon);
    }
    const bool ok = outcome.ok;
    // Not waited for: the scheduling is over while its result is shown. Only
    // the OK of a success reloads the list.
    QCoro::connect(ui::runQuestionDialog(this, dialog), this, [this, ok](int code) {
        if (ok && code == 2)
            reload();
    });
    co_return ok;
}

// ---- filters ------------------------------------------------------------

void OrderListView::showFilterOptions()
{
    Navigator *nav = Navigator::of(this);
    // Tested before the panel is made, so no dialog is created that could not be shown.
    if (!nav)
        return;
    auto *panel = new OrderFilterPanel(this, window());
    m_filterPanel = panel;
    nav->showDialog(panel);
}

void OrderListView::showDateRangePicker() { QCoro::connect(pickDateRange(), this, [] {}); }

void OrderListView::showStatusFilterDialog() { QCoro::connect(pickStatusFilter(), this, [] {}); }

void OrderListView::showAgentFilterDialog() { QCoro::connect(pickAgentFilter(), this, [] {}); }

QCoro::Task<> OrderListView::pickDateRange()
{
    QPointer<OrderListView> self(this);
    const OrderListController &c = *m_controller;
    const QDateTime now = Clock::current().now();
    // Without a range (after clearing every filter) the last 30 days.
    const ui::DateRange initial = c.startDate() && c.endDate()
        ? ui::DateRange {c.startDate()->date(), c.endDate()->date()}
        : ui::DateRange {now.addDays(-30).date(), now.date()};
    // The picker offers days from the start of 2020 up to today; later days cannot be chosen.
    const QDate first(2020, 1, 1);
    const QDate last = now.date();
    const std::optional<ui::DateRange> range = co_await ui::DateRangePickerDialog::pick(this, first, last, initial);
    // Leaving the picker without a range keeps the current one.
    if (!self || !range)
        co_return;
    // Both ends go to the controller as the start of their day, so choosing a single day gives
    // equal start and end times.
    m_controller->setDateRange(range->first.startOfDay(), range->second.startOfDay());
}

QCoro::Task<> OrderListView::pickStatusFilter()
{
    if (m_controller->kind() == OrderListKind::Daily) {
        // The daily summary has no status filter: its dialog is empty and
        // goes with a tap outside or Esc.
        auto *empty = new ui::BarrierDialog(window());
        empty->setObjectName(QStringLiteral("statusFilterDialog"));
        empty->setMinimumSize(200, 60);
        co_await ui::runQuestionDialog(this, empty);
        co_return;
    }
    // Each entry pairs the status key, which the filter stores, with the display name, which the
    // user reads.
    QList<QPair<QString, QString>> entries;
    for (const QString &key : m_controller->statusFilterOptions())
        entries.append({key, m_controller->statusDisplayName(key)});
    auto *dialog = new OrderChoiceDialog(QStringLiteral("statusFilterDialog"), QStringLiteral("Chọn trạng thái"), entries,
                                         m_controller->selectedStatus(), window());
    // Capturing the view directly is allowed here because runChoice calls this only after checking
    // that the view still exists.
    std::function<void(std::optional<QString>)> apply = [this](std::optional<QString> status) {
        m_controller->setSelectedStatus(std::move(status));
    };
    co_await runChoice(this, dialog, std::move(apply));
}

QCoro::Task<> OrderListView::pickAgentFilter()
{
    QList<QPair<QString, QString>> entries;
    // For creators the name is both the stored value and the shown text. The options come
    // lower-cased from the controller.
    for (const QString &name : m_controller->agentFilterOptions())
        entries.append({name, name});
    auto *dialog = new OrderChoiceDialog(QStringLiteral("agentFilterDialog"), QStringLiteral("Chọn người tạo đơn"),
                                         entries, m_controller->selectedAgent(), window());
    std::function<void(std::optional<QString>)> apply = [this](std::optional<QString> agent) {
        m_controller->setSelectedAgent(std::move(agent));
    };
    co_await runChoice(this, dialog, std::move(apply));
}

// ---- export ---------------------------------------------------------------

void OrderListView::exportToExcel()
{
    // An export keeps the list in its loading state, so this test also stops a second one from
    // starting while the first is running.
    if (!m_controller->isLoading())
        QCoro::connect(exportOrders(), this, [] {});
}

// Writes the filtered orders to a workbook and passes the file to the share sheet, with the list
// marked as loading from start to end.
QCoro::Task<> OrderListView::exportOrders()
{
    QPointer<OrderListView> self(this);
    // The controller gets a guard of its own, because it has to be released from the loading state
    // after the waits and may be gone by then.
    QPointer<OrderListController> list = m_controller;
    list->setLoading(true);
    QString failure;
    try {
        // A copy is taken at the start, so filter changes made while the file is being written do
        // not alter its contents.
        QList<DonHangModel> shown = list->filteredOrders();
        const QString path = co_await writeOrderWorkbook(std::move(shown));
        // An empty path means there is no file to share. The export then ends without a message,
        // as no error was raised.
        if (!path.isEmpty()) {
            const QStringList files {path};
            const QString text = QStringLiteral("Danh sách đơn hàng");
            co_await platform::Registry::get<platform::ShareSheet>().share(files, text);
        }
    } catch (...) {
        failure = describeError(std::current_exception());
        qCWarning(lcHotelOrders).noquote() << "Error exporting to Excel: " + failure;
    }
    // Reached after a failure too, since the catch block only records the text. Returning from
    // there would leave the list on its loading page.
    if (list)
        list->setLoading(false);
    if (self && !failure.isEmpty())
        ui::showScreenSnack(this, QStringLiteral("Lỗi: Không thể xuất Excel. ") + failure, ui::SnackTone::Failure);
}

// ---- QR label -------------------------------------------------------------

void OrderListView::showQrCode(const QString &number, const QString &customer)
{
    showOrderQr(this, number, customer);
}

// The printed forms: the list's loading state stays on while an order's
// lines are read.
OrderFormsHost OrderListView::formsHost()
{
    OrderListController *c = m_controller;
    // The form may still call this after the list has closed, so the controller is held through a
    // guarded pointer and a late call does nothing.
    return { this, c->kind(), c->username(), [c = QPointer<OrderListController>(c)](bool on) {
                if (c)
                    c->setLoading(on);
            } };
}

void OrderListView::generatePXK(const DonHangModel &order) { detach(OrderForms::_generatePXK(formsHost(), order)); }
void OrderListView::generatePYC(const DonHangModel &order) { detach(OrderForms::_generatePYC(formsHost(), order)); }
// Works on the whole filtered list, unlike the other two forms, which are made for a single order.
void OrderListView::generatePT() { detach(OrderForms::_generatePT(formsHost(), m_controller->filteredOrders())); }

} // namespace vx::hotel

// The given user is left empty because the controller ignores it for this kind.
HSDonHangScreen::HSDonHangScreen(QWidget *parent)
    : OrderListView(vx::hotel::OrderListKind::Mine, QStringLiteral("Đơn hàng của tôi"), QString(), parent)
{
    setObjectName(QStringLiteral("HSDonHangScreen"));
}

// The base class is initialised before m_username, so the acting user is worked out twice and not
// read from the member. Both calls yield the lower-cased given name or, failing that, the
// signed-in one.
HSDonHangDailyScreen::HSDonHangDailyScreen(const QString &username, QWidget *parent)
    : OrderListView(vx::hotel::OrderListKind::Daily, QStringLiteral("Tổng hợp Đơn hàng theo ngày"),
                    vx::hotel::listActingUser(username), parent),
      m_username(vx::hotel::listActingUser(username))
{
    setObjectName(QStringLiteral("HSDonHangDailyScreen"));
}

// Handles the user as the daily screen does. The kind passed here brings the plus button, the
// status filter and the import/export statuses.
HSDonHangXNKDailyScreen::HSDonHangXNKDailyScreen(const QString &username, QWidget *parent)
    : OrderListView(vx::hotel::OrderListKind::Xnk, QStringLiteral("Tổng hợp Đơn hàng XNK theo ngày"),
                    vx::hotel::listActingUser(username), parent),
      m_username(vx::hotel::listActingUser(username))
{
    setObjectName(QStringLiteral("HSDonHangXNKDailyScreen"));
}
