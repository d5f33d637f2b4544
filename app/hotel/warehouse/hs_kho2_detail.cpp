/*
 * Builds the details page of one storage position and saves the fill levels changed on it. The
 * page makes a tab per shelf, each with level cards and a batch list that loads by itself after
 * the page is built. Slider moves collect in m_edits, redraw() shows them over the stored levels,
 * and save() closes the page and hands them to the screen. The screen's saveEditedValues() then
 * posts them in turn and writes accepted levels into m_floorDetails. Coroutines here outlive the
 * widgets that start them, so they take their arguments by value and check a QPointer after
 * waiting.
 */
#include "hotel/warehouse/hs_kho2_detail.h"

#include <QDialog>
#include <QHBoxLayout>
#include <QLabel>
#include <QListView>
#include <QLoggingCategory>
#include <QPainter>
#include <QPushButton>
#include <QScrollArea>
#include <QSlider>
#include <QStackedWidget>
#include <QTabWidget>
#include <QVBoxLayout>

#include "core/detach.h"
#include "core/errors.h"
#include "core/navigator.h"
#include "core/running_writes.h"
#include "data/db_helper.h"
#include "ui/plain_label.h"
#include "ui/busy_ring.h"
#include "hotel/warehouse/hs_kho_ui.h"
#include "hotel/warehouse/warehouse_ops.h"
#include "ui/page_header.h"

Q_DECLARE_LOGGING_CATEGORY(lcWarehouseMap)

namespace vx::warehouse {

using vx::data::LoHangModel;

namespace {

// Only an absent value becomes N/A; a present but empty string is shown empty.
QString orNA(const std::optional<QString> &v)
{
    return v.value_or(QStringLiteral("N/A"));
}

// The background is the text colour at alpha 40 of 255, so it needs the HexArgb form: the plain
// name() drops the alpha. For #43a047 the background becomes #2843a047.
QString chipStyle(const QColor &c)
{
    QColor tint = c;
    tint.setAlpha(40);
    return QStringLiteral("color: %1; background: %2; border-radius: 10px; padding: 2px 8px; font-weight: bold;")
        .arg(c.name(), tint.name(QColor::HexArgb));
}

// Expects content without a parent and gives it to the scroll area, which then owns it. With a
// resizable widget the content follows the viewport's width, so word-wrapped labels in it can wrap
// instead of running out sideways.
QScrollArea *scrolling(QWidget *content, QWidget *parent)
{
    auto *scroll = new QScrollArea(parent);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidget(content);
    return scroll;
}

// Asks for the batches of each location in turn and swaps the waiting page for the result. A
// location whose request fails is logged and skipped, so the others still appear; when every
// request fails, the list is empty and the label for no batches shows. The ids are a copy because
// the tab builder has returned long before the last answer.
QCoro::Task<> fillBatches(QPointer<QStackedWidget> body, QStringList ids)
{
    QList<LoHangModel> all;
    for (const QString &id : ids) {
        try {
            const QList<LoHangModel> rows = co_await vx::data::DBHelper::instance().getLoHangByKhuVucKhoID(id);
            all += rows;
        } catch (...) {
            qCWarning(lcWarehouseMap).noquote() << "Error fetching batches: " + vx::describeError(std::current_exception());
        }
    }
    // The tab may have been destroyed during any of the waits above. Nothing below waits again, so
    // this one check covers the rest of the function.
    if (!body)
        co_return;
    // Sorted only once all locations are in, because the list mixes their batches and sorting each
    // answer alone would not order the whole.
    sortNewestFirst(all);
    auto *page = new QWidget(body);
    auto *col = new QVBoxLayout(page);
    if (all.isEmpty()) {
        auto *none = new QLabel(QStringLiteral("Không có lô hàng tại vị trí này"), page);
        none->setObjectName(QStringLiteral("noBatches"));
        none->setAlignment(Qt::AlignCenter);
        col->addWidget(none);
    } else {
        QListView *view = kui::cardListView(page, QStringLiteral("batchList"));
        auto *model = new BatchCardsModel(view);
        model->setBatches(std::move(all));
        view->setItemDelegate(new BatchCardDelegate(view));
        view->setModel(model);
        col->addWidget(view);
    }
    body->addWidget(page);
    body->setCurrentWidget(page);
}

} // namespace

// The name column has a fixed width so that the values of rows stacked in a card line up. Both
// labels sit at the top, which keeps the name beside the first line of a wrapped value.
QWidget *infoRow(const QString &label, const QString &value, QWidget *parent)
{
    auto *row = new QWidget(parent);
    row->setObjectName(QStringLiteral("infoRow"));
    auto *h = new QHBoxLayout(row);
    h->setContentsMargins(0, 2, 0, 2);
    auto *name = new QLabel(label + QLatin1Char(':'), row);
    name->setObjectName(QStringLiteral("infoLabel"));
    name->setFixedWidth(120);
    name->setWordWrap(true);
    name->setStyleSheet(QStringLiteral("color: #616161; font-weight: bold;"));
    auto *text = vx::ui::plainLabel(value, row);
    text->setObjectName(QStringLiteral("infoValue"));
    text->setWordWrap(true);
    h->addWidget(name, 0, Qt::AlignTop);
    h->addWidget(text, 1, Qt::AlignTop);
    return row;
}

// Gives five rows, and a sixth only when hanSuDung is set. cardHeight() counts rows by the same
// condition, so a row added here must be added there too, or the card's frame no longer fits its
// text.
BatchCardTexts batchCardTexts(const LoHangModel &b)
{
    BatchCardTexts t { orNA(b.maHangID), orNA(b.trangThai), statusColor(b.trangThai), {} };
    t.rows = { { QStringLiteral("Mã lô hàng:"), orNA(b.loHangID) },
        { QStringLiteral("Số lượng hiện tại:"), quantityText(b.soLuongHienTai) },
        { QStringLiteral("Số lượng ban đầu:"), quantityText(b.soLuongBanDau) },
        { QStringLiteral("Ngày nhập:"), dateText(b.ngayNhap) }, { QStringLiteral("Ngày cập nhật:"), dateText(b.ngayCapNhat) } };
    if (b.hanSuDung)
        t.rows.append({ QStringLiteral("Hạn sử dụng:"), shelfLifeText(*b.hanSuDung) });
    return t;
}

// The swap happens between the reset calls so that attached views drop their old indexes and ask
// for rows and sizes anew.
void BatchCardsModel::setBatches(QList<LoHangModel> batches)
{
    beginResetModel();
    m_batches = std::move(batches);
    endResetModel();
}

// The model is a flat list: a valid parent is a batch, which has no children.
int BatchCardsModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(m_batches.size());
}

// Only the display role answers, with the batch's maHangID. The delegate does not use it for
// painting: it fetches the whole batch from the model by row.
QVariant BatchCardsModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() >= m_batches.size())
        return {};
    if (role == Qt::DisplayRole)
        return orNA(m_batches.at(index.row()).maHangID);
    return {};
}

namespace {
// Card measures in pixels, shared by cardHeight() and paint(); the height is right only while
// paint() advances by these same steps.
constexpr int BatchPad = 12;
constexpr int BatchHead = 26;
constexpr int BatchRule = 9;
constexpr int BatchRow = 22;
constexpr int BatchLabelWidth = 120;
} // namespace

// Padding above and below, the head, the rule and the rows: 24 + 26 + 9 + 5 * 22 = 169, or 191
// with the shelf-life row.
int BatchCardDelegate::cardHeight(const LoHangModel &b)
{
    return 2 * BatchPad + BatchHead + BatchRule + (b.hanSuDung ? 6 : 5) * BatchRow;
}

QSize BatchCardDelegate::sizeHint(const QStyleOptionViewItem &, const QModelIndex &index) const
{
    return kui::cardSizeHint<BatchCardsModel>(
        index, Spacing, [](const BatchCardsModel &m, int row) { return cardHeight(m.batch(row)); });
}

// Works only with a BatchCardsModel set directly on the view; with a proxy model in between the
// cast fails and nothing is painted. The status chip is placed first because the title gets the
// width that is left, then the rows follow downwards with y.
void BatchCardDelegate::paint(QPainter *p, const QStyleOptionViewItem &option, const QModelIndex &index) const
{
    const auto *model = qobject_cast<const BatchCardsModel *>(index.model());
    if (!model)
        return;
    const BatchCardTexts t = batchCardTexts(model->batch(index.row()));
    const QRect card = option.rect.adjusted(4, 0, -4, -Spacing);
    p->save();
    p->setRenderHint(QPainter::Antialiasing);
    p->setPen(QColor(0xE0, 0xE0, 0xE0));
    p->setBrush(Qt::white);
    // Moving the rectangle in by half a pixel puts the one-pixel pen on pixel centres, which keeps
    // the antialiased border sharp.
    p->drawRoundedRect(QRectF(card).adjusted(0.5, 0.5, -0.5, -0.5), 8, 8);
    const int left = card.left() + BatchPad;
    const int width = card.width() - 2 * BatchPad;
    int y = card.top() + BatchPad;

    QFont chip = option.font;
    chip.setPixelSize(12);
    chip.setBold(true);
    p->setFont(chip);
    // Measured with the chip font, so setFont() has to come first. The cap at half the inner width
    // leaves room for the title: with 300 inside, a long status is elided at 150 and its chip is
    // 166 wide.
    const int statusWidth = std::min(p->fontMetrics().horizontalAdvance(t.status) + 2, width / 2);
    // QRect::right() is left + width - 1, so the final + 1 leaves exactly BatchPad free at the
    // card's right edge. The 20-pixel chip is centred in the 26-pixel head, 3 pixels from its top.
    const QRect chipBox(card.right() - BatchPad - (statusWidth + 16) + 1, y + BatchHead / 2 - 10, statusWidth + 16, 20);
    QColor tint = t.statusColour;
    tint.setAlpha(40);
    kui::drawChip(p, chipBox, p->fontMetrics().elidedText(t.status, Qt::ElideRight, statusWidth), t.statusColour, tint);

    QFont title = option.font;
    title.setPixelSize(15);
    title.setBold(true);
    p->setFont(title);
    p->setPen(QColor(0x21, 0x21, 0x21));
    kui::drawElided(p, QRect(left, y, chipBox.left() - 8 - left, BatchHead), Qt::AlignLeft | Qt::AlignVCenter, t.title);
    y += BatchHead;
    p->setPen(QColor(0xE0, 0xE0, 0xE0));
    p->drawLine(left, y + BatchRule / 2, left + width, y + BatchRule / 2);
    y += BatchRule;

    QFont name = option.font;
    name.setPixelSize(13);
    name.setBold(true);
    QFont value = option.font;
    value.setPixelSize(13);
    // The label column is 120 wide, wider when a label needs it: no label is cut.
    int labelWidth = BatchLabelWidth;
    const QFontMetrics nameMetrics(name);
    // All labels are measured before any row is drawn, so the values share one left edge. A label
    // 130 wide makes the column 138, of which 134 may hold the label and 4 stay as a gap.
    for (const auto &row : t.rows)
        labelWidth = std::max(labelWidth, nameMetrics.horizontalAdvance(row.first) + 8);
    for (const auto &[label, text] : t.rows) {
        p->setFont(name);
        p->setPen(QColor(0x61, 0x61, 0x61));
        kui::drawElided(p, QRect(left, y, labelWidth - 4, BatchRow), Qt::AlignLeft | Qt::AlignVCenter, label);
        p->setFont(value);
        p->setPen(QColor(0x21, 0x21, 0x21));
        kui::drawElided(p, QRect(left + labelWidth, y, width - labelWidth, BatchRow), Qt::AlignLeft | Qt::AlignVCenter, text);
        y += BatchRow;
    }
    p->restore();
}

// The editor flag decides whether the level cards get sliders and the shelves a move button. The
// tabs must be built before the hold and redraw() at the end, because building them fills
// m_moveButtons and m_rows, which those two walk through.
CellDetailsPage::CellDetailsPage(HSKho2Screen *screen, QString position, Locations locations, bool editor)
    : m_screen(screen), m_position(std::move(position)), m_locations(std::move(locations)), m_editor(editor)
{
    setObjectName(QStringLiteral("cellDetails"));
    QBoxLayout *content = nullptr;
    vx::ui::PageHeader *header = vx::ui::addPageHeader(this, QStringLiteral("Chi tiết vị trí: ") + m_position, &content);
    m_save = new QPushButton(QStringLiteral("💾 Lưu"), header);
    m_save->setObjectName(QStringLiteral("saveEdits"));
    m_save->setStyleSheet(QStringLiteral("QPushButton { color: white; background: transparent; border: 1px solid white;"
                                         " border-radius: 4px; padding: 4px 10px; }"));
    header->addWidget(m_save);
    connect(m_save, &QPushButton::clicked, this, [this] { save(); });

    auto *shelves = new QTabWidget(this);
    shelves->setObjectName(QStringLiteral("shelfTabs"));
    shelves->setUsesScrollButtons(true);
    // Tab texts read an ampersand as a shortcut mark, hence the conversion of the shelf name.
    for (const auto &[name, group] : groupByShelf(m_locations))
        shelves->addTab(buildShelfTab(name, group), vx::ui::plainShortcutText(QStringLiteral("Kệ ") + name));
    content->addWidget(shelves, 1);
    if (m_screen) {
        connect(m_screen, &HSKho2Screen::movingChanged, this, &CellDetailsPage::holdMovesWhile);
        // Opened while a move runs: its buttons are held from the start.
        if (m_screen->isMoving())
            holdMovesWhile(true);
    }
    // The chips and slider texts were created empty; this first pass fills them from the stored
    // levels and hides the save button, as there are no edits yet.
    redraw();
}

// Follows the screen's movingChanged signal. The guard lives in m_movingHold as long as the move
// runs; a second start replaces it, and the end of the move drops it for all buttons at once.
void CellDetailsPage::holdMovesWhile(bool moving)
{
    if (!moving) {
        m_movingHold.reset();
        return;
    }
    m_movingHold.emplace();
    for (QPushButton *b : std::as_const(m_moveButtons))
        m_movingHold->add(b);
}

QWidget *CellDetailsPage::buildShelfTab(const QString &shelf, const Locations &locations)
{
    auto *tabs = new QTabWidget;
    tabs->setObjectName(QStringLiteral("aisleTabs"));
    tabs->addTab(buildInfoTab(shelf, locations), QStringLiteral("Thông tin kệ"));
    // The batches are requested as the tab is built, so opening a position starts loading for all
    // its shelves, not just the visible one.
    tabs->addTab(buildBatchesTab(locations), QStringLiteral("Lô hàng"));
    return tabs;
}

// Makes one card per location and records its widgets in m_rows for redraw(). For a user who may
// not edit, slider and sliderText stay null and no move button is made.
QWidget *CellDetailsPage::buildInfoTab(const QString &shelf, const Locations &locations)
{
    auto *page = new QWidget;
    auto *outer = new QVBoxLayout(page);
    auto *list = new QWidget;
    auto *col = new QVBoxLayout(list);
    for (const LocationRef &l : locations) {
        auto *card = new QFrame(list);
        card->setObjectName(QStringLiteral("levelCard"));
        card->setStyleSheet(QStringLiteral("#levelCard { background: white; border: 1px solid #E0E0E0; border-radius: 8px; }"));
        auto *cardCol = new QVBoxLayout(card);
        auto *head = new QHBoxLayout;
        auto *level = vx::ui::plainLabel(QStringLiteral("Tầng kệ: ") + l->tangKe.value_or(QStringLiteral("Chung")), card);
        level->setTextFormat(Qt::PlainText);
        level->setStyleSheet(QStringLiteral("font-weight: bold; font-size: 15px;"));
        auto *chip = new QLabel(card);
        chip->setObjectName(QStringLiteral("fillChip"));
        head->addWidget(level, 1);
        head->addWidget(chip);
        cardCol->addLayout(head);
        cardCol->addWidget(infoRow(QStringLiteral("ID"), orNA(l->chiTietID), card));
        cardCol->addWidget(infoRow(QStringLiteral("Tầng"), orNA(l->tang), card));
        cardCol->addWidget(infoRow(QStringLiteral("Phòng"), orNA(l->phong), card));
        cardCol->addWidget(infoRow(QStringLiteral("Giỏ"), orNA(l->gio), card));
        QSlider *slider = nullptr;
        QLabel *sliderText = nullptr;
        if (m_editor) {
            auto *heading = new QLabel(QStringLiteral("Điều chỉnh dung tích:"), card);
            heading->setStyleSheet(QStringLiteral("font-weight: bold;"));
            cardCol->addWidget(heading);
            auto *row = new QHBoxLayout;
            slider = new QSlider(Qt::Horizontal, card);
            slider->setObjectName(QStringLiteral("fillSlider"));
            slider->setRange(0, 100);
            slider->setSingleStep(5);
            slider->setPageStep(5);
            slider->setTickInterval(5);
            // Set before the signal is connected, so showing the stored level does not count as an
            // edit. An absent level starts at 0, and one outside the slider's range is brought to
            // its nearest end.
            slider->setValue(int(std::clamp<qint64>(l->dungTich.value_or(0), 0, 100)));
            sliderText = new QLabel(card);
            sliderText->setObjectName(QStringLiteral("sliderText"));
            sliderText->setMinimumWidth(44);
            row->addWidget(slider, 1);
            row->addWidget(sliderText);
            cardCol->addLayout(row);
            const std::optional<QString> id = l->chiTietID;
            connect(slider, &QSlider::valueChanged, this, [this, slider, id](int value) {
                // A drag can stop between steps. Setting the snapped value emits the signal again,
                // and that inner call records the edit while this one returns. snapToStep() must
                // therefore leave its own results unchanged, or the handler would keep calling
                // itself.
                const int snapped = snapToStep(value);
                if (snapped != value) {
                    slider->setValue(snapped); // comes back here with the snapped value
                    return;
                }
                if (id)
                    setPendingEdit(*id, snapped);
                redraw();
            });
        }
        if (l->noiDung && !l->noiDung->isEmpty()) {
            auto *heading = new QLabel(QStringLiteral("Nội dung:"), card);
            heading->setStyleSheet(QStringLiteral("font-weight: bold;"));
            cardCol->addWidget(heading);
            auto *note = vx::ui::plainLabel(*l->noiDung, card);
            note->setWordWrap(true);
            note->setStyleSheet(QStringLiteral("background: #F5F5F5; border-radius: 6px; padding: 8px;"));
            cardCol->addWidget(note);
        }
        col->addWidget(card);
        m_rows.append(LevelRow { l, chip, slider, sliderText });
    }
    col->addStretch();
    outer->addWidget(scrolling(list, page), 1);
    if (m_editor) {
        auto *move = new QPushButton(QStringLiteral("Chuyển lô hàng về đây"), page);
        move->setObjectName(QStringLiteral("moveHere"));
        move->setStyleSheet(QStringLiteral("QPushButton { background: #D4AF37; color: white; border: none;"
                                           " border-radius: 6px; padding: 10px; font-weight: bold; }"));
        outer->addWidget(move);
        // The click comes long after this function has returned, so the handler needs its own copy
        // of the locations.
        const Locations targets = locations;
        m_moveButtons << move;
        connect(move, &QPushButton::clicked, this, [this, move, shelf, targets] {
            if (!m_screen || vx::ui::isHeld(move))
                return;
            // The hold is shared with the finished handler and so lasts while the dialog is open,
            // which stops a second click from opening another. Without a dialog the last reference
            // ends with this click. The explicit release is needed because the connection keeps
            // its copy until the dialog is destroyed.
            auto hold = std::make_shared<vx::ui::WriteGuard>(vx::ui::WriteGuard { move });
            auto *dialog = qobject_cast<QDialog *>(m_screen->showBatchTransferDialog(shelf, targets));
            // A confirmed move holds the buttons on from its start.
            if (dialog)
                connect(dialog, &QDialog::finished, this, [hold] { hold->release(); });
        });
    }
    return page;
}

// Locations without an id have no batches to ask for; if none has one, a plain label is returned
// and no request is made. Otherwise the busy ring is the stack's first page and stays up until
// fillBatches() adds its own.
QWidget *CellDetailsPage::buildBatchesTab(const Locations &locations)
{
    QStringList ids;
    for (const LocationRef &l : locations)
        if (l->chiTietID)
            ids << *l->chiTietID;
    if (ids.isEmpty()) {
        auto *none = new QLabel(QStringLiteral("Không có dữ liệu lô hàng"));
        none->setObjectName(QStringLiteral("noBatchData"));
        none->setAlignment(Qt::AlignCenter);
        return none;
    }
    auto *body = new QStackedWidget;
    body->setObjectName(QStringLiteral("batchesBody"));
    auto *wait = new QWidget(body);
    auto *waitCol = new QVBoxLayout(wait);
    waitCol->addWidget(new vx::ui::BusyRing(32, wait), 0, Qt::AlignCenter);
    body->addWidget(wait);
    vx::detach(fillBatches(QPointer<QStackedWidget>(body), ids));
    return body;
}

// Changes an existing entry in place, so each location is posted once, with its last value, in the
// order first touched. Edits A=40, B=60, then A=45 leave A=45, B=60. Going back to the stored
// level does not remove the entry.
void CellDetailsPage::setPendingEdit(const QString &chiTietID, int value)
{
    for (FillEdit &e : m_edits)
        if (e.first == chiTietID) {
            e.second = value;
            return;
        }
    m_edits.append({ chiTietID, value });
}

// Shows for each row the pending edit if there is one, else the stored level, with the colour of
// that level's band. A stored 30 with an edit of 55 shows 55%. The location itself is not touched:
// it changes only once the server has accepted the value.
void CellDetailsPage::redraw()
{
    for (const LevelRow &row : m_rows) {
        int p = int(row.location->dungTich.value_or(0));
        for (const FillEdit &e : m_edits)
            if (row.location->chiTietID && e.first == *row.location->chiTietID)
                p = e.second;
        const QColor colour = bandColor(fillBand(p));
        // The cast relies on buildInfoTab() storing a QLabel here; the same goes for sliderText
        // below.
        auto *chip = static_cast<QLabel *>(row.chip);
        chip->setText(QString::number(p) + QLatin1Char('%'));
        chip->setStyleSheet(chipStyle(colour));
        if (row.slider) {
            row.slider->setStyleSheet(QStringLiteral("QSlider::sub-page:horizontal { background: %1; }"
                                                     " QSlider::handle:horizontal { background: %1; width: 14px;"
                                                     " margin: -5px 0; border-radius: 7px; }"
                                                     " QSlider::groove:horizontal { height: 4px; background: #E0E0E0; }")
                                          .arg(colour.name()));
            row.slider->setToolTip(QString::number(p));
            auto *text = static_cast<QLabel *>(row.sliderText);
            text->setText(QString::number(p) + QLatin1Char('%'));
            text->setStyleSheet(QStringLiteral("color: %1; font-weight: bold;").arg(colour.name()));
        }
    }
    m_save->setVisible(m_editor && !m_edits.isEmpty());
}

void CellDetailsPage::save()
{
    // The page closes on the first press; a second one saves nothing more.
    if (!m_save->isEnabled())
        return;
    m_save->setEnabled(false);
    // Everything the save needs is copied out before the page is closed, so nothing after that
    // depends on the page's members.
    const FillEdits edits = m_edits;
    const Locations locations = m_locations;
    QPointer<HSKho2Screen> screen = m_screen;
    if (vx::Navigator *nav = vx::Navigator::of(this))
        nav->close(nav->routeOf(this)); // deletes this page later; the save goes on
    if (screen)
        vx::detach(screen->saveEditedValues(edits, locations));
}

// ---------------------------------------------------------------- the screen's side

QWidget *HSKho2Screen::showCellDetailsDialog(const QString &position, const Locations &group)
{
    // Callers must expect null, both for an empty group and when the screen has no navigator.
    if (group.isEmpty())
        return nullptr;
    vx::Navigator *nav = vx::Navigator::of(this);
    if (!nav)
        return nullptr;
    // The right to edit is read once, for the warehouse selected at opening. The page is created
    // only after the navigator was found, so none is left without a place to go.
    auto *page = new CellDetailsPage(this, position, group, userHasPermission(m_selectedWarehouse));
    nav->push(page);
    return page;
}

// Posts the edits in order. A network error or a status other than 200 marks the save as failed
// and goes on with the next edit; any other exception ends the loop. The screen may be destroyed
// during each wait, so its members are used only after self has been checked.
QCoro::Task<> HSKho2Screen::saveEditedValues(FillEdits edits, Locations dialogLocations)
{
    if (edits.isEmpty())
        co_return;
    QPointer<HSKho2Screen> self(this);
    m_isLoading = true;
    refresh();
    bool failed = false;
    // Every edited fill level is posted before the program may end.
    const vx::RunningWrite running;
    try {
        for (const FillEdit &edit : edits) {
            const auto found = std::find_if(dialogLocations.begin(), dialogLocations.end(),
                [&](const LocationRef &l) { return l->chiTietID == edit.first; });
            // An unknown id goes to the outer catch and stops the save: with edits A, B, C and no
            // record for B, A has been posted and C is not sent.
            if (found == dialogLocations.end())
                throw vx::Error(QStringLiteral("Exception: Item not found"));
            // A copy of the record, not the shared one, goes with the request; the shared record
            // keeps its old level until the answer is 200.
            const Location copy = **found;
            int status = 0;
            try {
                status = co_await postFillLevel(copy, edit.second);
            } catch (const vx::NetworkError &e) {
                qCWarning(lcWarehouseMap).noquote()
                    << "Network error updating item " + edit.first + ": " + e.message();
                failed = true;
                continue;
            }
            if (status != 200) {
                qCWarning(lcWarehouseMap).noquote()
                    << "Error updating item " + edit.first + ": " + QString::number(status);
                failed = true;
                continue;
            }
            // A screen closed meanwhile has no record left to change.
            if (!self)
                continue;
            // Searches by id again because the floor shown may have changed during the wait. If
            // the location is no longer in the list, the value is saved on the server and nothing
            // here needs changing.
            for (const LocationRef &l : m_floorDetails)
                if (l->chiTietID == edit.first) {
                    l->dungTich = edit.second;
                    break;
                }
        }
    } catch (...) {
        const QString error = vx::describeError(std::current_exception());
        qCWarning(lcWarehouseMap).noquote() << "Error saving values: " + error;
        if (self) {
            m_isLoading = false;
            refresh();
            notify(QStringLiteral("Lỗi: ") + error, QColor(0xD3, 0x2F, 0x2F), 3000);
        }
        co_return;
    }
    if (!self)
        co_return;
    m_isLoading = false;
    // Runs after the loop because the filtered view and the figures must see all accepted levels;
    // the closing refresh() then shows them with the loading flag already cleared.
    filterDetailsByRoom();
    // One message stands for any number of failures. If the second of three edits is refused, the
    // first and third remain saved and the second location keeps its old level.
    if (failed)
        notify(QStringLiteral("Một số thay đổi không thể lưu. Vui lòng thử lại."), QColor(0xD3, 0x2F, 0x2F), 3000);
    else
        notify(QStringLiteral("Đã lưu thay đổi thành công"), QColor(0x43, 0xA0, 0x47));
    calculateWarehouseStatistics(m_floorDetails);
    refresh();
}

} // namespace vx::warehouse
