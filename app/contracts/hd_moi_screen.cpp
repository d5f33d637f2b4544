/*
 * Builds the contract editor and carries its data from the opening arguments to the server and
 * back to the caller. The arguments decide new or edit mode and whether changes are allowed;
 * buildPage then creates the cards, registering each input, selector and message label under its
 * column name, and those maps are what loading, checking and saving work through. Edits to the
 * recomputing fields and new cost totals go to the HDMoiFigures object, whose changed() signal
 * repaints the figure and cost labels. Selections, month and dates are held in members, with the
 * widgets merely showing them. Saving validates the form, builds the body from the same entries
 * the figures use, posts it and closes the route with true after the success dialog. The
 * coroutines keep a QPointer to the screen, because it may be destroyed while they wait.
 */
#include "contracts/hd_moi_screen.h"
#include "ui/plain_label.h"
#include "ui/write_guard.h"

#include <QComboBox>
#include <QEvent>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPainterPath>
#include <QPlainTextEdit>
#include <QScrollArea>
#include <QToolButton>
#include <QVBoxLayout>

#include "contracts/contracts_log.h"
#include "contracts/hd_chiphi.h"
#include "core/clock.h"
#include "core/detach.h"
#include "core/errors.h"
#include "core/money_text.h"
#include "core/navigator.h"
#include "core/number_text.h"
#include "core/running_writes.h"
#include "ui/barrier_dialog.h"
#include "ui/busy_ring.h"
#include "ui/date_picker.h"
#include "ui/fault_focus.h"
#include "ui/first_frame.h"
#include "ui/number_field.h"
#include "ui/page_header.h"
#include "ui/question_dialog.h"
#include "ui/tinted_icon.h"

using namespace vx::contracts;

namespace {

QString latin(const char *text)
{
    return QString::fromLatin1(text);
}

// The texts double as the values that are saved, so changing a wording here changes the data. A
// stored value outside the list is still offered, because refillSelection appends it.
const QStringList RegionChoices { QStringLiteral("Bắc"), QStringLiteral("Trung"),
    QStringLiteral("Nam") };
const QStringList StatusChoices { QStringLiteral("Duy trì"), QStringLiteral("Tăng mới"),
    QStringLiteral("Dừng") };
const QStringList KindChoices { QStringLiteral("NGÂN HÀNG"), QStringLiteral("VP.TN"),
    QStringLiteral("BV.KCN"), QStringLiteral("TH.CC"), QStringLiteral("SB"),
    QStringLiteral("TTTM.ST"), QStringLiteral("KĐT"), QStringLiteral("Liên kề"),
    QStringLiteral("Khác"), QStringLiteral("NM"), QStringLiteral("NHÀ RIÊNG") };
const QStringList NetRegionChoices { QStringLiteral("Vùng I"), QStringLiteral("Vùng II"),
    QStringLiteral("Vùng III") };

// Joins a caption to the cost key that names the row's labels and buttons and looks up its total.
struct CostRowSpec {
    const char *label;
    const char *key;
};
// The keys must match those of costKeyOf exactly: with any other text the row would show 0 and a
// new total for it would be ignored. The order here is the order of the rows on the form.
const CostRowSpec CostRows[] = {
    { "Chi phí Vật tư", "VatLieu" },
    { "Chi phí CV Định kỳ", "CVDinhKy" },
    { "Chi phí Lễ tết Tăng ca", "LeTetTCa" },
    { "Chi phí Phụ cấp", "PhuCap" },
    { "Chi phí Ngoại giao", "NgoaiGiao" },
    { "Chi phí Máy móc", "MayMoc" },
    { "Chi phí Lương", "Luong" },
};

QString moneyVnd(qint64 amount)
{
    return vx::groupedNumber(amount) + QStringLiteral(" VND");
}

enum class EditorIcon { Save, Lock, Refresh, Calendar, Warning };

// Draws an icon with strokes on a 48 by 48 grid and scales the painter to the wanted size. At size
// 24 the scale is 0.5, so the 4-unit pen comes out 2 pixels wide and the coordinates stay the same
// for all sizes.
QPixmap editorPixmap(EditorIcon kind, const QColor &colour, int size = 48)
{
    QPixmap pm(size, size);
    // A new pixmap has undefined content, so it is cleared before the strokes are drawn.
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    // The divisor is a real number on purpose: whole-number division would turn 24 / 48 into 0 and
    // collapse the drawing.
    p.scale(size / 48.0, size / 48.0);
    p.setPen(QPen(colour, 4, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    switch (kind) {
    case EditorIcon::Save:
        p.drawRoundedRect(QRectF(8, 8, 32, 32), 3, 3);
        p.drawRect(QRectF(15, 8, 16, 10));
        p.drawEllipse(QPointF(24, 30), 4, 4);
        break;
    case EditorIcon::Lock:
        p.drawRoundedRect(QRectF(10, 21, 28, 20), 3, 3);
        // Qt measures arcs in sixteenths of a degree, counter-clockwise from three o'clock; 0 with
        // a span of 180 * 16 is the upper half of the ellipse, the shackle.
        p.drawArc(QRectF(15, 7, 18, 24), 0, 180 * 16);
        p.drawLine(15, 19, 15, 21);
        p.drawLine(33, 19, 33, 21);
        break;
    case EditorIcon::Refresh:
        // Starts at 60 degrees and runs 300 degrees counter-clockwise, which leaves a 60-degree
        // gap at the upper right; the two lines below form the arrow head at its edge.
        p.drawArc(QRectF(10, 10, 28, 28), 60 * 16, 300 * 16);
        p.drawLine(QPointF(31, 12), QPointF(38, 10));
        p.drawLine(QPointF(31, 12), QPointF(33, 19));
        break;
    case EditorIcon::Calendar:
        p.drawRoundedRect(QRectF(8, 11, 32, 29), 3, 3);
        p.drawLine(8, 19, 40, 19);
        p.drawLine(16, 7, 16, 14);
        p.drawLine(32, 7, 32, 14);
        break;
    case EditorIcon::Warning: {
        QPainterPath path;
        path.moveTo(24, 6);
        path.lineTo(43, 40);
        path.lineTo(5, 40);
        path.closeSubpath();
        p.drawPath(path);
        p.drawLine(24, 18, 24, 29);
        p.drawPoint(24, 35);
        break;
    }
    }
    return pm;
}

// Returns a titled card and hands its grid out through the last parameter. Both grid columns get
// stretch 1, so the cells of a row share the width equally, as CardGrid expects.
QFrame *makeCard(QWidget *parent, const QString &title, QGridLayout **grid)
{
    auto *card = new QFrame(parent);
    card->setObjectName(QStringLiteral("hdCard"));
    auto *column = new QVBoxLayout(card);
    column->setContentsMargins(16, 12, 16, 16);
    column->setSpacing(10);
    auto *heading = vx::ui::plainLabel(title, card);
    heading->setObjectName(QStringLiteral("hdCardTitle"));
    heading->setStyleSheet(QStringLiteral("font-size: 17px; font-weight: bold; color: #1565C0;"));
    column->addWidget(heading);
    auto *g = new QGridLayout;
    g->setHorizontalSpacing(16);
    g->setVerticalSpacing(8);
    g->setColumnStretch(0, 1);
    g->setColumnStretch(1, 1);
    column->addLayout(g);
    *grid = g;
    return card;
}

// Places cells two to a row; a wide cell takes a row of its own.
class CardGrid {
public:
    // Keeps a pointer to the grid without owning it and starts at the top left, so the grid must
    // be empty and outlive this short-lived helper.
    explicit CardGrid(QGridLayout *grid)
        : m_grid(grid)
    {
    }
    // Places the cell at the current position and moves on. Two narrow cells and then a wide one
    // land at (0,0), (0,1) and (1,0), the last spanning both columns; the next cell starts row 2.
    void add(QWidget *cell, bool wide = false)
    {
        // A wide cell that arrives with the left half already taken starts a new row and leaves
        // the right half empty. Placed at column 1 with a span of 2, it would open a third column.
        if (wide && m_col != 0)
            nextRow();
        m_grid->addWidget(cell, m_row, m_col, 1, wide ? 2 : 1);
        if (wide || m_col == 1)
            nextRow();
        else
            m_col = 1;
    }
    void addLayout(QLayout *layout)
    {
        if (m_col != 0)
            nextRow();
        m_grid->addLayout(layout, m_row, 0, 1, 2);
        nextRow();
    }

private:
    void nextRow()
    {
        ++m_row;
        m_col = 0;
    }
    QGridLayout *m_grid;
    int m_row = 0;
    int m_col = 0;
};

// A green check in front of a question dialog's title, the title itself
// staying plain text.
void putCheckBeforeTitle(QWidget *dialog)
{
    // Finds the title through the dialog's box layout and its object name. If either is missing,
    // or the title is not a direct item of that layout, the dialog is left as it was.
    auto *column = qobject_cast<QBoxLayout *>(dialog->layout());
    auto *heading = dialog->findChild<QLabel *>(QStringLiteral("questionTitle"));
    const int at = column && heading ? column->indexOf(heading) : -1;
    if (at < 0)
        return;
    auto *check = new QLabel(dialog);
    check->setObjectName(QStringLiteral("questionIcon"));
    check->setPixmap(vx::ui::tintedPixmap(QStringLiteral(":/assets/contracts_icons/check.svg"),
        QColor(0x38, 0x8E, 0x3C), QSize(22, 22)));
    // The title has to leave the column before it joins the new row. Since it is removed from
    // index at itself, that index is then exactly where the row must go to take its place.
    column->removeWidget(heading);
    auto *row = new QHBoxLayout;
    row->setSpacing(8);
    row->addWidget(check);
    row->addWidget(heading, 1);
    column->insertLayout(at, row);
}

} // namespace

// The order matters: the arguments come first because the page is built from the mode and rights
// they set, then the page, then the signal connection, whose handlers write to labels the page has
// created.
HDMoiScreen::HDMoiScreen(std::optional<QVariantMap> arguments, QWidget *parent)
    : QWidget(parent)
    , m_figures(new HDMoiFigures(this))
{
    setObjectName(QStringLiteral("HDMoiScreen"));
    if (arguments)
        readArguments(*arguments);
    buildPage();
    connect(m_figures, &HDMoiFigures::changed, this, [this] {
        refreshFigures();
        refreshCosts();
    });
    // Loading a contract ends in a recomputation, which repaints the labels through changed(). In
    // the other case nothing has been computed yet, so the labels are filled directly with the
    // initial figures and totals.
    if (m_argumentsRead && m_isEdit && m_contract) {
        fillFromContract();
    } else {
        refreshFigures();
        refreshCosts();
    }
    // A new contract asks for its business code once the page has been shown, so the request does
    // not hold up opening; an existing contract keeps the code it has.
    if (m_argumentsRead && !m_isEdit)
        vx::ui::afterFirstFrame(this, [this] { vx::detach(_fetchMaKinhDoanh()); });
}

HDMoiScreen::~HDMoiScreen() = default;

// Copies the opening arguments into members. It must run before buildPage, which reads the mode,
// the rights, the month and the preset status while creating widgets.
void HDMoiScreen::readArguments(const QVariantMap &arguments)
{
    m_arguments = arguments;
    m_isEdit = arguments.value(latin("isEdit")).toBool();
    m_username = arguments.value(latin("username")).toString();
    m_userRole = arguments.value(latin("userRole")).toString();
    m_currentPeriod = arguments.value(latin("currentPeriod")).toString();
    m_nextPeriod = arguments.value(latin("nextPeriod")).toString();
    const QVariant contract = arguments.value(latin("contract"));
    // Without a usable record in edit mode m_contract stays empty; the constructor then skips the
    // loading step, and entries() gives no uid.
    if (m_isEdit && contract.canConvert<LinkHopDongModel>() && !contract.isNull())
        m_contract = contract.value<LinkHopDongModel>();
    if (!m_isEdit) {
        // Reduced to the first day of the month, the same form the month selector stores as item
        // data; otherwise findData would not find it and nothing would be preselected.
        m_selectedMonth = _formatToFirstDayOfMonth(m_currentPeriod);
        // Put in before the selector exists: selectionCell refills itself from m_selections, so
        // the new contract opens with this status chosen.
        m_selections.insert(latin("trangThai"), QStringLiteral("Tăng mới"));
    }
    // Comes after the contract has been read, because for an existing contract the right to edit
    // depends on its month.
    m_canEdit = vx::contracts::_canEditThang(
        m_isEdit, m_contract ? &*m_contract : nullptr, m_userRole, m_currentPeriod, m_nextPeriod);
    m_argumentsRead = true;
}

// Moves the stored contract into the widgets and held values, then computes once. It needs the
// finished page, as it works through the registered fields and selectors.
void HDMoiScreen::fillFromContract()
{
    const HDMoiEntries loaded = vx::contracts::_loadContractData(*m_contract, m_currentPeriod);
    // Each setText would otherwise trigger a recomputation from a half-filled form. As the revenue
    // decrease depends on the previous netCN, those intermediate results would also leak into the
    // final figures.
    m_filling = true;
    for (const QString &column : hdMoiFieldColumns())
        setFieldText(column, loaded.texts.value(column));
    // The keys of m_fixedChoices are the columns made by selectionCell. The held value is set
    // first, since refillSelection reads it to rebuild the list and choose the current item.
    for (auto it = m_fixedChoices.cbegin(); it != m_fixedChoices.cend(); ++it) {
        m_selections.insert(it.key(), loaded.texts.value(it.key()));
        refillSelection(it.key());
    }
    m_selectedMonth = loaded.texts.value(latin("thang"));
    m_startDate = loaded.startDate;
    m_endDate = loaded.endDate;
    m_filling = false;
    // The page was built before the stored month was known, so the line written then has to be
    // completed here.
    if (auto *month = findChild<QLabel *>(QStringLiteral("hdMonthLine")))
        month->setText(QStringLiteral("Tháng: ") + m_selectedMonth);
    // The cost totals go in before the single recomputation, because the derived figures are
    // worked out from them as well as from the typed inputs.
    m_figures->_initializeUpdatedCosts(*m_contract);
    recompute();
}

// ------------------------------------------------------------------ the page

void HDMoiScreen::buildPage()
{
    // The rules for cards, captions and messages select by object name, so the names given in
    // makeCard, textCell and selectionCell must stay in step with this sheet.
    setStyleSheet(QStringLiteral(
        "QFrame#hdCard { background: white; border: 1px solid #E0E0E0; border-radius: 8px; }"
        "QLineEdit, QPlainTextEdit { border: 1px solid #9E9E9E; border-radius: 4px;"
        " padding: 6px 8px; font-size: 14px; background: white; }"
        "QLineEdit:disabled, QPlainTextEdit:disabled { background: #F5F5F5; color: #616161; }"
        "QComboBox { font-size: 14px; min-height: 26px; }"
        "QLineEdit:focus, QPlainTextEdit:focus { border: 2px solid #1976D2; }"
        "QLabel#hdFieldLabel { font-size: 13px; color: #424242; }"
        "QLabel#hdFieldMessage { font-size: 12px; color: #D32F2F; }"));
    QBoxLayout *body = nullptr;
    m_header = vx::ui::addPageHeader(this,
        m_isEdit ? QStringLiteral("Chỉnh sửa hợp đồng") : QStringLiteral("Tạo hợp đồng mới"),
        &body);
    // Either the save button and its ring exist or the lock does, never both. Code that touches
    // the button or ring must therefore allow for null, as refreshSaveState does.
    if (m_canEdit) {
        m_saveButton = m_header->addAction(
            QIcon(editorPixmap(EditorIcon::Save, Qt::white)), QStringLiteral("Lưu hợp đồng"));
        m_saveButton->setObjectName(QStringLiteral("hdSave"));
        connect(m_saveButton, &QToolButton::clicked, this, [this] { vx::detach(_saveContract()); });
        auto *ring = new vx::ui::BusyRing(20, m_header);
        ring->setObjectName(QStringLiteral("hdSaving"));
        ring->setColor(Qt::white);
        ring->hide();
        m_header->addWidget(ring);
        m_savingRing = ring;
    } else {
        m_lock = vx::ui::plainLabel({}, m_header);
        m_lock->setObjectName(QStringLiteral("hdLock"));
        m_lock->setPixmap(editorPixmap(EditorIcon::Lock, QColor(0xBD, 0xBD, 0xBD), 24));
        m_lock->setToolTip(QStringLiteral("Không thể chỉnh sửa (ngoài kỳ hiện tại/tiếp theo)"));
        m_header->addWidget(m_lock);
    }

    auto *scroll = new QScrollArea(this);
    scroll->setObjectName(QStringLiteral("hdForm"));
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    auto *content = new QWidget(scroll);
    content->setObjectName(QStringLiteral("hdFormContent"));
    content->setStyleSheet(QStringLiteral("QWidget#hdFormContent { background: #F5F7FA; }"));
    auto *column = new QVBoxLayout(content);
    column->setContentsMargins(16, 16, 16, 24);
    column->setSpacing(16);

    // Explains why an existing contract is locked.
    if (m_isEdit && !m_canEdit) {
        auto *notice = new QFrame(content);
        notice->setObjectName(QStringLiteral("hdReadOnlyNotice"));
        notice->setStyleSheet(QStringLiteral("QFrame#hdReadOnlyNotice { background: #FFF3E0;"
                                             " border: 1px solid #FB8C00; border-radius: 8px; }"));
        auto *row = new QHBoxLayout(notice);
        row->setContentsMargins(12, 10, 12, 10);
        auto *sign = vx::ui::plainLabel({}, notice);
        sign->setPixmap(editorPixmap(EditorIcon::Warning, QColor(0xEF, 0x6C, 0x00), 24));
        row->addWidget(sign);
        auto *text = vx::ui::plainLabel(
            QStringLiteral(
                "Hợp đồng này chỉ có thể chỉnh sửa trong kỳ hiện tại hoặc kỳ tiếp theo."),
            notice);
        text->setObjectName(QStringLiteral("hdReadOnlyText"));
        text->setWordWrap(true);
        text->setStyleSheet(QStringLiteral("font-size: 14px; color: #E65100;"));
        row->addWidget(text, 1);
        column->addWidget(notice);
    }
    // The cards register their inputs as they are built, and the costs card also looks up the term
    // field made by the period card, so the period card has to come before it.
    column->addWidget(buildBasicInfoCard());
    column->addWidget(buildWorkerInfoCard());
    column->addWidget(buildRevenueInfoCard());
    column->addWidget(buildContractPeriodCard());
    column->addWidget(buildCostsCalculationsCard());
    column->addWidget(buildAdditionalInfoCard());
    column->addWidget(buildWorkerShiftsCard());
    column->addStretch();
    scroll->setWidget(content);
    body->addWidget(scroll, 1);

    // Done once all cards exist, since the maps are complete only then. A field registered after
    // this point would keep its default enabled state.
    for (QWidget *field : std::as_const(m_fields))
        field->setEnabled(m_canEdit);
    // The month selector is exempt from the lock; an existing contract has a plain month line in
    // its place.
    for (QComboBox *box : std::as_const(m_selectBoxes))
        box->setEnabled(m_canEdit || box == m_monthBox);
    for (QToolButton *b : std::as_const(m_dateButtons))
        b->setEnabled(m_canEdit);

    // Attaches the typing rules to the finished fields. The guard and validateForm write to the
    // same message label below the field.
    for (const auto &[column, rule] : vx::contracts::numberFieldRules())
        guardNumber(latin(column), rule);
    // Listens to textChanged rather than textEdited, so that texts set by code recompute the
    // figures too; m_filling holds this back while a contract is being loaded.
    for (const QString &column : hdMoiRecomputingColumns())
        if (auto *edit = lineField(column))
            connect(edit, &QLineEdit::textChanged, this, [this] {
                if (!m_filling)
                    recompute();
            });
    // Brings buttons and rings into their idle state, which follows from the two flags rather than
    // from how the widgets were created.
    refreshSaveState();
    refreshFetchState();
}

// Builds caption, input and message, and registers the input under its column. The cell's layout
// holds the caption at 0, the input row at 1 and the message at 2; dateCell and the business code
// cell rely on these positions to add their buttons.
QWidget *HDMoiScreen::textCell(
    const QString &label, const char *column, int lines, const QString &suffix, const QString &hint)
{
    const QString key = latin(column);
    // Created without a parent; adding the cell to a card's grid gives it one, and with it an
    // owner.
    auto *cell = new QWidget;
    auto *v = new QVBoxLayout(cell);
    v->setContentsMargins(0, 0, 0, 0);
    v->setSpacing(3);
    auto *title = vx::ui::plainLabel(label, cell);
    title->setObjectName(QStringLiteral("hdFieldLabel"));
    v->addWidget(title);
    auto *row = new QHBoxLayout;
    row->setSpacing(6);
    QWidget *input = nullptr;
    if (lines > 1) {
        auto *area = new QPlainTextEdit(cell);
        // Room for the text lines plus 16 pixels of frame and padding: 2 lines give 56 pixels, 3
        // lines give 76.
        area->setFixedHeight(16 + lines * 20);
        area->setPlaceholderText(hint);
        // Tab leaves the text area for the next field, as in the one-line fields, instead of
        // typing a tab character.
        area->setTabChangesFocus(true);
        input = area;
    } else {
        auto *edit = new QLineEdit(cell);
        edit->setPlaceholderText(hint);
        input = edit;
    }
    input->setObjectName(key);
    row->addWidget(input, 1);
    if (!suffix.isEmpty()) {
        auto *tail = vx::ui::plainLabel(suffix, cell);
        tail->setStyleSheet(QStringLiteral("font-size: 13px; color: #757575;"));
        row->addWidget(tail);
    }
    v->addLayout(row);
    auto *message = vx::ui::plainLabel({}, cell);
    message->setObjectName(QStringLiteral("hdFieldMessage"));
    // The message labels share one object name for styling, so this property is what tells which
    // column a label belongs to.
    message->setProperty("column", key);
    message->hide();
    v->addWidget(message);
    m_fields.insert(key, input);
    m_messages.insert(key, message);
    return cell;
}

// Builds a choice list whose value lives in m_selections. The fixed choices and the box must be
// registered before the first refill, which looks both up by column.
QWidget *HDMoiScreen::selectionCell(
    const QString &label, const char *column, const QStringList &fixed)
{
    const QString key = latin(column);
    m_fixedChoices.insert(key, fixed);
    auto *cell = new QWidget;
    auto *v = new QVBoxLayout(cell);
    v->setContentsMargins(0, 0, 0, 0);
    v->setSpacing(3);
    auto *title = vx::ui::plainLabel(label, cell);
    title->setObjectName(QStringLiteral("hdFieldLabel"));
    v->addWidget(title);
    auto *box = new QComboBox(cell);
    box->setObjectName(key);
    box->setPlaceholderText(QString());
    v->addWidget(box);
    auto *message = vx::ui::plainLabel({}, cell);
    message->setObjectName(QStringLiteral("hdFieldMessage"));
    message->setProperty("column", key);
    message->hide();
    v->addWidget(message);
    m_selectBoxes.insert(key, box);
    m_messages.insert(key, message);
    refillSelection(key);
    // activated is emitted for a choice by the user, not for an index set in code, so refilling
    // the box cannot overwrite the held selection.
    connect(box, &QComboBox::activated, this, [this, key, box](int index) {
        // The text is read before the refill empties the box. The refill then drops a stored value
        // that was not among the fixed choices: with a fourth, foreign entry after the three
        // regions, choosing one of the three leaves just those three.
        m_selections.insert(key, box->itemText(index));
        refillSelection(key);
    });
    return cell;
}

// Rebuilds the box from the held selection, which is the authority; the box itself is never read
// for the saved value. An unknown column does nothing.
void HDMoiScreen::refillSelection(const QString &column)
{
    QComboBox *box = m_selectBoxes.value(column);
    if (!box)
        return;
    const QString current = m_selections.value(column);
    const QStringList items = _buildSafeDropdownItems(m_fixedChoices.value(column), current);
    // Clearing and refilling would otherwise emit index changes for states that are not choices.
    const QSignalBlocker block(box);
    box->clear();
    box->addItems(items);
    // Index -1 shows an empty box, so a missing selection stays visible as missing; without it Qt
    // would select the first added item, which nobody chose.
    box->setCurrentIndex(current.isEmpty() ? -1 : int(items.indexOf(current)));
}

// Extends a text cell into a date field: the text is read-only and changes through the picker,
// opened by the button or by a click on the field itself.
QWidget *HDMoiScreen::dateCell(const QString &label, const char *column)
{
    QWidget *cell = textCell(label, column);
    auto *edit = lineField(latin(column));
    edit->setReadOnly(true);
    // QLineEdit has no clicked signal, so the press is caught in eventFilter.
    edit->installEventFilter(this);
    auto *button = new QToolButton(cell);
    button->setObjectName(latin(column) + QStringLiteral("_pick"));
    button->setAutoRaise(true);
    button->setIcon(QIcon(editorPixmap(EditorIcon::Calendar, QColor(0x19, 0x76, 0xD2))));
    button->setIconSize(QSize(22, 22));
    // Compares the characters, not the pointers; two equal literals need not share an address.
    const bool start = qstrcmp(column, "thoiHanBatDau") == 0;
    connect(button, &QToolButton::clicked, this,
        [this, start] { vx::detach(start ? _selectStartDate() : _selectEndDate()); });
    // Item 1 of the cell's layout is the input row made by textCell, so the button lands to the
    // right of the text.
    if (auto *row = qobject_cast<QHBoxLayout *>(cell->layout()->itemAt(1)->layout()))
        row->addWidget(button);
    m_dateButtons.insert(latin(column), button);
    return cell;
}

// Makes a caption and value line and registers the value label under its key. The key must be one
// of those in HDDerivedFigures::wholes(), or refreshFigures never fills the label.
QWidget *HDMoiScreen::figureRow(const QString &label, const char *key, QWidget *parent)
{
    auto *row = new QWidget(parent);
    auto *h = new QHBoxLayout(row);
    h->setContentsMargins(0, 2, 0, 2);
    auto *name = vx::ui::plainLabel(label, row);
    name->setStyleSheet(QStringLiteral("font-size: 14px; color: #424242;"));
    h->addWidget(name, 1);
    auto *value = vx::ui::plainLabel({}, row);
    value->setObjectName(QStringLiteral("fig_") + latin(key));
    value->setStyleSheet(QStringLiteral("font-size: 14px; font-weight: bold;"));
    value->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    h->addWidget(value);
    m_figureLabels.insert(latin(key), value);
    return row;
}

// A new contract gets a month selector and a button for the business code; an existing one shows
// its month as fixed text and its code without the button.
QWidget *HDMoiScreen::buildBasicInfoCard()
{
    QGridLayout *g = nullptr;
    QFrame *card = makeCard(this, QStringLiteral("Thông tin cơ bản"), &g);
    CardGrid grid(g);
    if (!m_isEdit) {
        auto *cell = new QWidget(card);
        auto *v = new QVBoxLayout(cell);
        v->setContentsMargins(0, 0, 0, 0);
        v->setSpacing(3);
        auto *title = vx::ui::plainLabel(QStringLiteral("Tháng *"), cell);
        title->setObjectName(QStringLiteral("hdFieldLabel"));
        v->addWidget(title);
        m_monthBox = new QComboBox(cell);
        m_monthBox->setObjectName(QStringLiteral("thang"));
        m_monthBox->setPlaceholderText(QString());
        const QString current = _formatToFirstDayOfMonth(m_currentPeriod);
        const QString next = _formatToFirstDayOfMonth(m_nextPeriod);
        // The visible text carries a suffix while the item data holds the bare month, for example
        // "2026-06-01". Reading the text instead of the data would put the suffix into the saved
        // month.
        m_monthBox->addItem(current + QStringLiteral(" (Hiện tại)"), current);
        m_monthBox->addItem(next + QStringLiteral(" (Tiếp theo)"), next);
        m_monthBox->setCurrentIndex(
            m_selectedMonth.isEmpty() ? -1 : m_monthBox->findData(m_selectedMonth));
        connect(m_monthBox, &QComboBox::activated, this,
            [this](int index) { m_selectedMonth = m_monthBox->itemData(index).toString(); });
        v->addWidget(m_monthBox);
        auto *message = vx::ui::plainLabel({}, cell);
        message->setObjectName(QStringLiteral("hdFieldMessage"));
        message->setProperty("column", latin("thang"));
        message->hide();
        v->addWidget(message);
        // Registered with the selectors so that locking and fault focus reach it, but not in
        // m_fixedChoices: its value is held in m_selectedMonth, and entries() adds it separately.
        m_selectBoxes.insert(latin("thang"), m_monthBox);
        m_messages.insert(latin("thang"), message);
        grid.add(cell);
    } else {
        auto *line = vx::ui::plainLabel(QStringLiteral("Tháng: ") + m_selectedMonth, card);
        line->setObjectName(QStringLiteral("hdMonthLine"));
        line->setStyleSheet(QStringLiteral("font-size: 15px; font-weight: bold;"));
        grid.add(line);
    }
    grid.add(textCell(QStringLiteral("Tên hợp đồng *"), "tenHopDong"));

    QWidget *code = textCell(QStringLiteral("Mã kinh doanh"), "maKinhDoanh");
    if (!m_isEdit) {
        // Relies on textCell placing the input row at index 1 of the cell's layout.
        auto *row = qobject_cast<QHBoxLayout *>(code->layout()->itemAt(1)->layout());
        m_fetchButton = new QToolButton(code);
        m_fetchButton->setObjectName(QStringLiteral("hdFetchCode"));
        m_fetchButton->setAutoRaise(true);
        m_fetchButton->setIcon(QIcon(editorPixmap(EditorIcon::Refresh, QColor(0x19, 0x76, 0xD2))));
        m_fetchButton->setIconSize(QSize(22, 22));
        m_fetchButton->setToolTip(QStringLiteral("Lấy mã mới"));
        connect(m_fetchButton, &QToolButton::clicked, this,
            [this] { vx::detach(_fetchMaKinhDoanh()); });
        row->addWidget(m_fetchButton);
        auto *ring = new vx::ui::BusyRing(18, code);
        ring->setObjectName(QStringLiteral("hdFetchingCode"));
        ring->hide();
        row->addWidget(ring);
        m_fetchRing = ring;
        auto *explain = vx::ui::plainLabel(QStringLiteral("Tự động tạo mã mới"), code);
        explain->setStyleSheet(QStringLiteral("font-size: 12px; color: #757575;"));
        // Index 2 is the place of the message label, so the hint slips in between the input row
        // and the message.
        qobject_cast<QVBoxLayout *>(code->layout())->insertWidget(2, explain);
    }
    grid.add(code);
    grid.add(textCell(QStringLiteral("Số hợp đồng"), "soHopDong"));
    grid.add(textCell(QStringLiteral("Địa chỉ"), "diaChi", 2), true);
    grid.add(selectionCell(QStringLiteral("Miền *"), "vungMien", RegionChoices));
    grid.add(selectionCell(QStringLiteral("Trạng thái *"), "trangThai", StatusChoices));
    grid.add(selectionCell(QStringLiteral("Loại hình"), "loaiHinh", KindChoices));
    // The tax code is kept under the column fileHopDong; validateForm and filterTaxCode use that
    // same key.
    grid.add(textCell(
        QStringLiteral("Mã số thuế *"), "fileHopDong", 1, {}, QStringLiteral("0123456789-001")));
    grid.add(textCell(QStringLiteral("Ghi chú hợp đồng"), "ghiChuHopDong", 3), true);
    // textEdited fires for typing and pasting but not for setText, so the filter's own correction
    // does not call it again and a loaded code is shown unaltered.
    connect(
        lineField(latin("fileHopDong")), &QLineEdit::textEdited, this, &HDMoiScreen::filterTaxCode);
    return card;
}

// Builds the worker counts and the line with the computed count. That line is filled by
// refreshFigures without a null check, so this card must exist before the first refresh.
QWidget *HDMoiScreen::buildWorkerInfoCard()
{
    QGridLayout *g = nullptr;
    QFrame *card = makeCard(this, QStringLiteral("Thông tin công nhân"), &g);
    CardGrid grid(g);
    grid.add(textCell(QStringLiteral("Công nhân theo HĐ *"), "congNhanHopDong"));
    grid.add(textCell(QStringLiteral("Giám sát cố định"), "giamSatCoDinh"));
    grid.add(textCell(QStringLiteral("Công nhân tăng"), "congNhanHDTang"));
    grid.add(textCell(QStringLiteral("Công nhân giảm"), "congNhanHDGiam"));
    m_workersLine = vx::ui::plainLabel({}, card);
    m_workersLine->setObjectName(QStringLiteral("hdWorkersLine"));
    m_workersLine->setStyleSheet(
        QStringLiteral("font-size: 15px; font-weight: bold; color: #2E7D32;"));
    grid.add(m_workersLine, true);
    // Input hints steer on-screen keyboards and restrict nothing; the typing rules and
    // validateForm deal with wrong characters.
    for (const char *c : { "congNhanHopDong", "giamSatCoDinh", "congNhanHDTang", "congNhanHDGiam" })
        lineField(latin(c))->setInputMethodHints(Qt::ImhFormattedNumbersOnly);
    return card;
}

// Lays out the money inputs and, below them, six of the derived figures; the other four
// whole-number figures stand in the costs card.
QWidget *HDMoiScreen::buildRevenueInfoCard()
{
    QGridLayout *g = nullptr;
    QFrame *card = makeCard(this, QStringLiteral("Thông tin doanh thu & Commission"), &g);
    CardGrid grid(g);
    // Each pair is the caption, as UTF-8 text, and the column. The column must be spelled as in
    // HDMoiInputs where it feeds the figures, since both sides look it up by name.
    const std::pair<const char *, const char *> money[] = {
        { "Doanh thu cũ", "doanhThuCu" },
        { "Doanh thu xuất hoá đơn", "doanhThuXuatHoaDon" },
        { "Com cũ", "comCu" },
        { "10% Com cũ", "comCu10phantram" },
        { "Com KH thực nhận", "comKHThucNhan" },
        { "Com giảm", "comGiam" },
        { "Com tăng không thuế", "comTangKhongThue" },
        { "Com tăng tính thuế", "comTangTinhThue" },
        { "Doanh thu tăng từ CN và giá", "doanhThuTangCNGia" },
    };
    for (const auto &[label, column] : money) {
        grid.add(textCell(QString::fromUtf8(label), column, 1, QStringLiteral("VND")));
        lineField(latin(column))->setInputMethodHints(Qt::ImhDigitsOnly);
    }
    grid.add(textCell(QStringLiteral("Tên KH nhận com"), "comTenKhachHang"));
    auto *box = new QFrame(card);
    box->setObjectName(QStringLiteral("hdFiguresBox"));
    box->setStyleSheet(
        QStringLiteral("QFrame#hdFiguresBox { background: #E3F2FD; border-radius: 6px; }"));
    auto *v = new QVBoxLayout(box);
    v->setContentsMargins(12, 8, 12, 8);
    v->addWidget(figureRow(QStringLiteral("Doanh thu giảm CN & giá"), "doanhThuGiamCNGia", box));
    v->addWidget(
        figureRow(QStringLiteral("Doanh thu đang thực hiện"), "doanhThuDangThucHien", box));
    v->addWidget(figureRow(QStringLiteral("Doanh thu chênh lệch"), "doanhThuChenhLech", box));
    v->addWidget(figureRow(QStringLiteral("Com mới"), "comMoi", box));
    v->addWidget(figureRow(QStringLiteral("Phần trăm thuế mới"), "phanTramThueMoi", box));
    v->addWidget(figureRow(QStringLiteral("Com thực nhận"), "comThucNhan", box));
    grid.add(box, true);
    return card;
}

QWidget *HDMoiScreen::buildContractPeriodCard()
{
    QGridLayout *g = nullptr;
    QFrame *card = makeCard(this, QStringLiteral("Thông tin thời gian hợp đồng"), &g);
    CardGrid grid(g);
    grid.add(textCell(QStringLiteral("Thời hạn hợp đồng (tháng)"), "thoiHanHopDong", 1,
                 QStringLiteral("tháng"), QStringLiteral("1-60 tháng")),
        true);
    grid.add(dateCell(QStringLiteral("Thời hạn bắt đầu"), "thoiHanBatDau"));
    // The column is spelled with a small t in "thuc"; eventFilter and selectDate look the field up
    // under exactly this spelling.
    grid.add(dateCell(QStringLiteral("Thời hạn kết thúc"), "thoiHanKetthuc"));
    return card;
}

// Combines typed costs, the seven cost totals that come from a separate dialog, and the figures
// derived from both.
QWidget *HDMoiScreen::buildCostsCalculationsCard()
{
    QGridLayout *g = nullptr;
    QFrame *card = makeCard(this, QStringLiteral("Chi phí & Tính toán"), &g);
    CardGrid grid(g);
    grid.add(
        textCell(QStringLiteral("Chi phí giám sát"), "chiPhiGiamSat", 1, QStringLiteral("VND")));
    grid.add(textCell(QStringLiteral("Giá Net CN"), "giaNetCN", 1, QStringLiteral("VND")));
    grid.add(selectionCell(QStringLiteral("Net Vùng"), "netVung", NetRegionChoices));

    auto *heading = vx::ui::plainLabel(QStringLiteral("Chi phí tự động (từ bảng tham chiếu):"), card);
    heading->setStyleSheet(QStringLiteral("font-size: 14px; font-weight: bold; color: #424242;"));
    grid.add(heading, true);
    auto *costs = new QFrame(card);
    costs->setObjectName(QStringLiteral("hdCostRows"));
    auto *cv = new QVBoxLayout(costs);
    cv->setContentsMargins(0, 0, 0, 0);
    cv->setSpacing(4);
    for (const CostRowSpec &spec : CostRows) {
        auto *row = new QFrame(costs);
        row->setObjectName(QStringLiteral("hdCostRow"));
        row->setStyleSheet(
            QStringLiteral("QFrame#hdCostRow { background: #FAFAFA; border: 1px solid #EEEEEE;"
                           " border-radius: 6px; }"));
        auto *h = new QHBoxLayout(row);
        h->setContentsMargins(10, 6, 6, 6);
        auto *label = vx::ui::plainLabel(QString::fromUtf8(spec.label), row);
        label->setStyleSheet(QStringLiteral("font-size: 14px;"));
        h->addWidget(label, 1);
        auto *value = vx::ui::plainLabel({}, row);
        value->setObjectName(QStringLiteral("cost_") + latin(spec.key));
        value->setStyleSheet(QStringLiteral("font-size: 14px; font-weight: bold;"));
        h->addWidget(value);
        // Registered by cost key so that refreshCosts can write the total whenever the figures are
        // recomputed.
        m_costLabels.insert(latin(spec.key), value);
        // A locked contract gets no edit buttons at all; _editCostType checks the right once more
        // before opening the dialog.
        if (m_canEdit) {
            auto *edit = new QToolButton(row);
            edit->setObjectName(QStringLiteral("edit_") + latin(spec.key));
            edit->setText(QStringLiteral("Sửa"));
            edit->setStyleSheet(QStringLiteral(
                "QToolButton { color: white; background: #1976D2; border-radius: 4px;"
                " padding: 3px 10px; font-size: 13px; }"));
            // The handler captures its own copy of the key, because spec is a loop variable and
            // the click comes long after the loop.
            const QString key = latin(spec.key);
            connect(edit, &QToolButton::clicked, this, [this, key] { _editCostType(key); });
            h->addWidget(edit);
        }
        cv->addWidget(row);
    }
    grid.add(costs, true);

    auto *box = new QFrame(card);
    box->setObjectName(QStringLiteral("hdTotalsBox"));
    box->setStyleSheet(
        QStringLiteral("QFrame#hdTotalsBox { background: #E8F5E9; border-radius: 6px; }"));
    auto *v = new QVBoxLayout(box);
    v->setContentsMargins(12, 8, 12, 8);
    v->addWidget(figureRow(QStringLiteral("Giá trị còn lại"), "giaTriConLai", box));
    v->addWidget(figureRow(QStringLiteral("Net CN"), "netCN", box));
    v->addWidget(figureRow(QStringLiteral("Chênh lệch giá"), "chenhLechGia", box));
    v->addWidget(figureRow(QStringLiteral("Chênh lệch tổng"), "chenhLechTong", box));
    grid.add(box, true);
    // The term field belongs to the period card. If that card were built later, the lookup would
    // give null and the hint would be skipped silently.
    for (const char *c : { "chiPhiGiamSat", "giaNetCN", "thoiHanHopDong" })
        if (QLineEdit *e = lineField(latin(c)))
            e->setInputMethodHints(Qt::ImhDigitsOnly);
    return card;
}

QWidget *HDMoiScreen::buildAdditionalInfoCard()
{
    QGridLayout *g = nullptr;
    QFrame *card = makeCard(this, QStringLiteral("Thông tin bổ sung"), &g);
    CardGrid grid(g);
    grid.add(textCell(QStringLiteral("Đáo hạn hợp đồng"), "daoHanHopDong", 1, {},
                 QStringLiteral("Thầu online, Báo giá cạnh tranh")),
        true);
    grid.add(textCell(QStringLiteral("Công việc cần giải quyết"), "congViecCanGiaiQuyet", 3), true);
    return card;
}

// The shift fields are not part of HDMoiInputs, so typing in them leaves the derived figures
// alone; they matter when the form is checked or saved.
QWidget *HDMoiScreen::buildWorkerShiftsCard()
{
    QGridLayout *g = nullptr;
    QFrame *card = makeCard(this, QStringLiteral("Thông tin ca làm việc"), &g);
    CardGrid grid(g);
    grid.add(textCell(QStringLiteral("Công nhân ca 1"), "congNhanCa1"));
    grid.add(textCell(QStringLiteral("Công nhân ca 2"), "congNhanCa2"));
    grid.add(textCell(QStringLiteral("Công nhân ca 3"), "congNhanCa3"));
    grid.add(textCell(QStringLiteral("Công nhân ca HC"), "congNhanCaHC"));
    grid.add(textCell(QStringLiteral("Công nhân ca khác"), "congNhanCaKhac"));
    grid.add(
        textCell(QStringLiteral("Ghi chú công nhân HĐ"), "congNhanGhiChuBoTriNhanSu", 3), true);
    return card;
}

// ------------------------------------------------------------------ fields

QLineEdit *HDMoiScreen::lineField(const QString &column) const
{
    // Null both for an unknown column and for one held by a multi-line area, so callers can use it
    // to tell the two kinds of field apart.
    return qobject_cast<QLineEdit *>(m_fields.value(column));
}

QPlainTextEdit *HDMoiScreen::areaField(const QString &column) const
{
    return qobject_cast<QPlainTextEdit *>(m_fields.value(column));
}

QComboBox *HDMoiScreen::selectionBox(const QString &column) const
{
    return m_selectBoxes.value(column);
}

// Reads either kind of field. An unknown column gives an empty text, the same as an empty field,
// so a misspelled name goes unnoticed here.
QString HDMoiScreen::fieldText(const QString &column) const
{
    if (const QLineEdit *e = lineField(column))
        return e->text();
    if (const QPlainTextEdit *a = areaField(column))
        return a->toPlainText();
    return {};
}

// Writes to either kind of field and ignores an unknown column. Outside of loading, setting one of
// the recomputing fields also recomputes the figures, as textChanged fires for it.
void HDMoiScreen::setFieldText(const QString &column, const QString &text)
{
    if (QLineEdit *e = lineField(column))
        e->setText(text);
    else if (QPlainTextEdit *a = areaField(column))
        a->setPlainText(text);
}

// Skips a column that has no one-line field or no message label, so a rule for a field not on the
// form does no harm.
void HDMoiScreen::guardNumber(const QString &column, const vx::numentry::Rule &rule)
{
    QLineEdit *edit = lineField(column);
    QLabel *message = m_messages.value(column);
    if (edit && message)
        vx::ui::guardNumberField(edit, rule, message);
}

// Keeps ASCII digits and hyphens and puts the cursor back where the user was. Typing "a" into
// "012" after "01" gives "01a2" with the cursor at 3; one character before it is dropped, so the
// text becomes "012" and the cursor 2.
void HDMoiScreen::filterTaxCode(const QString &typed)
{
    QString kept;
    for (QChar c : typed)
        if ((c >= u'0' && c <= u'9') || c == u'-')
            kept.append(c);
    // Leaves an acceptable text untouched, because setText would clear the undo history and move
    // the cursor to the end.
    if (kept == typed)
        return;
    QLineEdit *edit = lineField(latin("fileHopDong"));
    // Has to be read before setText, which moves the cursor.
    const int cursor = edit->cursorPosition();
    int removedBefore = 0;
    for (int i = 0; i < cursor && i < typed.size(); ++i)
        if (!((typed[i] >= u'0' && typed[i] <= u'9') || typed[i] == u'-'))
            ++removedBefore;
    edit->setText(kept);
    edit->setCursorPosition(cursor - removedBefore);
}

// Taken from entries(), so the figures are computed from the same texts that are later saved.
HDMoiInputs HDMoiScreen::inputs() const
{
    return entries().inputs();
}

// Takes a snapshot of the whole form. Texts come from the widgets, while selections, month and
// dates come from the members that hold them.
HDMoiEntries HDMoiScreen::entries() const
{
    HDMoiEntries e;
    for (const QString &column : hdMoiFieldColumns())
        e.texts.insert(column, fieldText(column));
    for (auto it = m_fixedChoices.cbegin(); it != m_fixedChoices.cend(); ++it)
        e.texts.insert(it.key(), m_selections.value(it.key()));
    e.texts.insert(latin("thang"), m_selectedMonth);
    e.texts.insert(latin("nguoiTao"), m_username);
    e.startDate = m_startDate;
    e.endDate = m_endDate;
    // The uid goes along just for an existing contract that has one; its presence is what adds the
    // "uid" key to the body.
    if (m_isEdit && m_contract && m_contract->uid)
        e.uid = m_contract->uid;
    return e;
}

nlohmann::ordered_json HDMoiScreen::_prepareContractData() const
{
    // Uses the figures of the latest recomputation instead of computing anew, so the body carries
    // the numbers shown on the form and building it does not shift them.
    return vx::contracts::_prepareContractData(
        entries(), m_figures->figures(), m_figures->costTotals());
}

qint64 HDMoiScreen::_getUpdatedCostValue(const QString &costKey) const
{
    return m_figures->costTotal(costKey);
}

// ------------------------------------------------------------------ figures

void HDMoiScreen::recompute()
{
    // Not a harmless refresh: the previous netCN enters the result, so with workers removed a
    // second call on the same inputs can give other figures. Use refreshFigures to repaint alone.
    m_figures->_calculateDerivedValues(inputs());
}

// Repaints the figure labels from the stored figures without computing. The worker count is a real
// number and gets its own line with one decimal; the rest are whole amounts matched to labels by
// key.
void HDMoiScreen::refreshFigures()
{
    const HDDerivedFigures &f = m_figures->figures();
    m_workersLine->setText(
        QStringLiteral("Công nhân được có: ") + vx::numtext::oneDecimalText(f.congNhanDuocCo));
    for (const auto &[key, value] : f.wholes())
        if (QLabel *label = m_figureLabels.value(latin(key)))
            label->setText(moneyVnd(value));
}

void HDMoiScreen::refreshCosts()
{
    for (const CostRowSpec &spec : CostRows)
        if (QLabel *label = m_costLabels.value(latin(spec.key)))
            label->setText(moneyVnd(_getUpdatedCostValue(latin(spec.key))));
}

// The ring takes the place of the button while a save runs. Both are null on a locked contract.
void HDMoiScreen::refreshSaveState()
{
    if (m_saveButton)
        m_saveButton->setVisible(!m_saving);
    if (m_savingRing)
        m_savingRing->setVisible(m_saving);
}

// Hides and disables the button while a code is being fetched. For an existing contract button and
// ring were not created, hence the null checks.
void HDMoiScreen::refreshFetchState()
{
    if (m_fetchButton) {
        m_fetchButton->setVisible(!m_fetchingCode);
        m_fetchButton->setEnabled(!m_fetchingCode);
    }
    if (m_fetchRing)
        m_fetchRing->setVisible(m_fetchingCode);
}

// ------------------------------------------------------------------ checks

bool HDMoiScreen::validateForm()
{
    // Holds one message per column; a later insert for the same column replaces the earlier
    // message.
    QHash<QString, QString> failed;
    if (!m_isEdit && m_selectedMonth.isEmpty())
        failed.insert(latin("thang"), QStringLiteral("Vui lòng chọn tháng"));
    if (fieldText(latin("tenHopDong")).trimmed().isEmpty())
        failed.insert(latin("tenHopDong"), QStringLiteral("Vui lòng nhập tên hợp đồng"));
    if (m_selections.value(latin("vungMien")).isEmpty())
        failed.insert(latin("vungMien"), QStringLiteral("Vui lòng chọn miền"));
    if (m_selections.value(latin("trangThai")).isEmpty())
        failed.insert(latin("trangThai"), QStringLiteral("Vui lòng chọn trạng thái"));
    // Checked again here because the typing filter does not see a code loaded from a stored
    // contract. Spaces around the code are ignored, but one inside it is a fault.
    const QString tax = fieldText(latin("fileHopDong")).trimmed();
    if (tax.isEmpty()) {
        failed.insert(latin("fileHopDong"), QStringLiteral("Vui lòng nhập mã số thuế"));
    } else {
        for (QChar c : tax)
            if (!((c >= u'0' && c <= u'9') || c == u'-')) {
                failed.insert(
                    latin("fileHopDong"), QStringLiteral("Chỉ được nhập số và dấu gạch ngang"));
                break;
            }
    }
    const QString workers = fieldText(latin("congNhanHopDong"));
    if (!workers.isEmpty()) {
        const std::optional<double> v = vx::numtext::parseDecimal(workers);
        if (!v || *v <= 0)
            failed.insert(latin("congNhanHopDong"), QStringLiteral("Phải lớn hơn 0"));
    }
    // An empty term is allowed. Otherwise it must be a whole number within both ends: 1 and 60
    // pass, 0 and 61 fail, and so does a text that is no whole number.
    const QString term = fieldText(latin("thoiHanHopDong"));
    if (!term.isEmpty()) {
        const std::optional<qint64> v = vx::numtext::parseWholeNumber(term);
        if (!v || *v < 1 || *v > 60)
            failed.insert(latin("thoiHanHopDong"), QStringLiteral("Từ 1 đến 60 tháng"));
    }
    // A number field sends its number or nothing (empty): never a text it
    // cannot read, sent as null.
    for (const auto &[column, rule] : vx::contracts::numberFieldRules()) {
        // Runs after the checks above, since it looks at their results: "-3" workers is a valid
        // number under the typing rule but already has its own message from the check for more
        // than 0.
        const QString key = latin(column);
        const vx::numentry::Fault fault = vx::numentry::enteredFault(fieldText(key), rule);
        // A field's own words for a wrong number stay, but not for one too large.
        if (fault == vx::numentry::Fault::TooLarge
            || (fault != vx::numentry::Fault::None && !failed.contains(key)))
            failed.insert(key, vx::numentry::faultText(fault));
    }
    // Goes through all message labels, not just those at fault, so that a message from an earlier
    // attempt disappears once its field is right.
    for (auto it = m_messages.cbegin(); it != m_messages.cend(); ++it) {
        const QString message = failed.value(it.key());
        it.value()->setText(message);
        it.value()->setVisible(!message.isEmpty());
    }
    // The first field at fault, as the form lays them out, comes into sight
    // with its cell (caption and message) and takes the focus.
    QList<vx::ui::FaultyField> faults;
    // The hash has no useful order, so the faults are collected as widgets and the one to focus is
    // picked from the layout.
    for (auto it = failed.cbegin(); it != failed.cend(); ++it) {
        // The month and the fixed choices are registered as selectors, not as text fields, so both
        // maps have to be asked.
        QWidget *field = m_fields.value(it.key());
        if (!field)
            field = m_selectBoxes.value(it.key());
        if (field)
            faults.append(vx::ui::FaultyField { field, { field->parentWidget() } });
    }
    vx::ui::focusFirstFault(findChild<QScrollArea *>(QStringLiteral("hdForm")), faults);
    return failed.isEmpty();
}

// ------------------------------------------------------------------ actions

bool HDMoiScreen::eventFilter(QObject *watched, QEvent *event)
{
    // A press on a date field starts the matching picker. The event is still passed on, so the
    // field keeps its normal handling of the click.
    if (event->type() == QEvent::MouseButtonPress) {
        if (watched == lineField(latin("thoiHanBatDau")))
            vx::detach(_selectStartDate());
        else if (watched == lineField(latin("thoiHanKetthuc")))
            vx::detach(_selectEndDate());
    }
    return QWidget::eventFilter(watched, event);
}

QCoro::Task<> HDMoiScreen::_selectStartDate()
{
    return selectDate(true);
}

QCoro::Task<> HDMoiScreen::_selectEndDate()
{
    return selectDate(false);
}

// Serves both dates. It is reached from the button and from the field's event filter, so the right
// to edit is checked here for both routes.
QCoro::Task<> HDMoiScreen::selectDate(bool start)
{
    if (!m_canEdit)
        co_return;
    // The screen can be destroyed while the picker is open; the guarded pointer is tested before
    // any member is touched again.
    QPointer<HDMoiScreen> self(this);
    const std::optional<QDate> held = start ? m_startDate : m_endDate;
    // The picker opens on the held date, otherwise on today. A stored text that did not parse as a
    // date is not held, so it opens on today as well.
    const QDate initial = held ? *held : vx::Clock::current().now().date();
    const QDate first(2020, 1, 1);
    const QDate last(2030, 1, 1);
    const std::optional<QDate> picked
        = co_await vx::ui::DatePickerDialog::pick(this, first, last, initial);
    // Cancelling the picker leaves the held date and the shown text as they were.
    if (!self || !picked)
        co_return;
    (start ? m_startDate : m_endDate) = *picked;
    // The shown text is renewed together with the held date, in the same form a loaded contract
    // uses.
    setFieldText(start ? latin("thoiHanBatDau") : latin("thoiHanKetthuc"),
        picked->toString(QStringLiteral("yyyy-MM-dd")));
}

// Fetches a business code for a new contract, both on opening and from the button. The flag is set
// before waiting, so a second call during the request returns at once.
QCoro::Task<> HDMoiScreen::_fetchMaKinhDoanh()
{
    if (m_isEdit || m_fetchingCode)
        co_return;
    QPointer<HDMoiScreen> self(this);
    m_fetchingCode = true;
    refreshFetchState();
    const std::optional<QString> code = co_await fetchNextBusinessCode();
    // Checked before the flag is reset: if the screen is gone, there is no member left to write
    // to.
    if (!self)
        co_return;
    // A fetched code replaces whatever the field holds by then, including text typed meanwhile;
    // when none came, the field is left alone.
    if (code)
        setFieldText(latin("maKinhDoanh"), *code);
    // Reset whether or not a code came, so that the user can try again with the button.
    m_fetchingCode = false;
    refreshFetchState();
}

// Opens the cost dialog for one key with what the form holds at this moment; later changes to the
// name, code or month do not reach the context.
void HDMoiScreen::_editCostType(const QString &costKey)
{
    if (!m_canEdit)
        return;
    HDChiPhiContext ctx;
    ctx.costType = costKey;
    ctx.nguoiTao = m_username;
    // A contract that has not been saved yet has no uid, so the dialog then has the month, name
    // and code to go by but no contract id.
    if (m_contract && m_contract->uid)
        ctx.hopDongID = m_contract->uid;
    ctx.thang = m_selectedMonth;
    ctx.tenHopDong = fieldText(latin("tenHopDong")).trimmed();
    ctx.maKinhDoanh = fieldText(latin("maKinhDoanh")).trimmed();
    // A dialog may hand a total back after the editor has closed.
    QPointer<HDMoiScreen> self(this);
    ctx.onCostUpdated = [self](const QString &key, qint64 total) {
        if (self)
            self->_onCostUpdated(key, total);
    };
    HDChiPhi::editCost(this, ctx);
}

void HDMoiScreen::_onCostUpdated(const QString &costKey, qint64 total)
{
    // The inputs are read when the total arrives, not when the dialog was opened. Storing the
    // total recomputes the figures, so the labels are up to date before the message appears; an
    // empty message means the key was unknown and nothing changed.
    const QString message = m_figures->_onCostUpdated(costKey, total, inputs());
    if (!message.isEmpty())
        vx::ui::showScreenSnack(this, message, vx::ui::SnackTone::Success);
}

// Saves in fixed steps: check, hold the button, send, report. A failure leaves the form open with
// its entries for another attempt; success closes the screen once the dialog is confirmed.
QCoro::Task<> HDMoiScreen::_saveContract()
{
    if (m_saving || !m_canEdit)
        co_return;
    if (!validateForm()) {
        vx::ui::showScreenSnack(this, QStringLiteral("Vui lòng kiểm tra lại thông tin nhập"),
            vx::ui::SnackTone::Failure);
        co_return;
    }
    if (vx::ui::isHeld(m_saveButton))
        co_return;
    // A local of the coroutine, so it lasts until the method ends. That includes the success
    // dialog, when m_saving has already gone back to false.
    vx::ui::WriteGuard hold { m_saveButton };
    // From the press to the backend's answer, also when the window is closed meanwhile.
    std::optional<vx::RunningWrite> running(std::in_place);
    QPointer<HDMoiScreen> self(this);
    m_saving = true;
    refreshSaveState();
    // Built before the wait, so edits made while the request is running do not alter what is sent.
    nlohmann::ordered_json body = _prepareContractData();
    QString failure;
    bool saved = false;
    try {
        co_await submitContract(std::move(body));
        saved = true;
    } catch (...) {
        // The error is turned into text here, while the exception is still being handled; the
        // reporting waits until the cleanup below is done.
        failure = vx::describeError(std::current_exception());
    }
    // Ends the running write as soon as the answer is in, before the check for a closed screen, so
    // it ends in that case too. Left to the end of the method, it would last as long as the
    // success dialog stays open.
    running.reset();
    if (!self)
        co_return;
    m_saving = false;
    refreshSaveState();
    if (!saved) {
        vx::ui::showScreenSnack(
            this, QStringLiteral("Lỗi: ") + failure, vx::ui::SnackTone::Failure);
        co_return;
    }
    const QString text = (m_isEdit ? QStringLiteral("Hợp đồng đã được cập nhật thành công!")
                                   : QStringLiteral("Hợp đồng đã được tạo thành công!"))
        + QStringLiteral("\n\nVui lòng quay lại menu chính để làm mới dữ liệu.");
    // The number 1 is the answer this button gives, and it is what the comparison after the dialog
    // looks for.
    const QList<vx::ui::QuestionButton> buttons {
        { QStringLiteral("hdSaveOk"), QStringLiteral("OK"), 1, QColor(), true },
    };
    vx::ui::BarrierDialog *dialog = vx::ui::makeQuestionDialog(this,
        QStringLiteral("hdSaveSuccess"),
        QStringLiteral("Thành công"), text, buttons);
    putCheckBeforeTitle(dialog);
    // OK is the one way offered to answer, because its answer is what closes the editor and
    // reports the change.
    dialog->setDismissible(false);
    // As plain text the blank line in the message is kept and nothing in it is read as markup.
    if (auto *body = dialog->findChild<QLabel *>(QStringLiteral("questionText")))
        body->setTextFormat(Qt::PlainText);
    const int code = co_await vx::ui::runQuestionDialog(this, dialog);
    // Any result other than the OK button leaves the editor open, even though the contract is
    // already saved.
    if (!self || code != 1)
        co_return;
    // Closes this screen's own route rather than whichever is on top, and passes true as the
    // result so that the opener can tell a save took place. Without a navigator the screen stays
    // open.
    if (vx::Navigator *nav = vx::Navigator::of(this))
        nav->close(nav->routeOf(this), QVariant(true));
}
