/*
 * Builds a payroll screen that shows the monthly ChamCongCNThang rows of one project, or of all of
 * them, in an editable table. loadRows() reads the rows into m_monthlyData and copies the editable
 * fields as text into m_cells; typing changes m_cells and marks the UID in m_modifiedRows, and
 * saveData() sends the marked rows to the server before updating the local table and reloading.
 * Automatic creation runs in a shared PayrollGeneration that reports back through hooks.
 * Coroutines can outlive the widget, so they check a QPointer after waiting, and refresh() brings
 * the widgets in line with the state.
 */
#include "projects/payroll/projectworkerautoCLThang.h"

#include "core/backend_url.h"
#include "core/clock.h"
#include "core/detach.h"
#include "core/errors.h"
#include "core/http.h"
#include "core/money_text.h"
#include "core/navigator.h"
#include "core/number_text.h"
#include "core/running_writes.h"
#include "data/column_map.h"
#include "data/db_helper.h"
#include "data/record_rules.h"
#include "data/table_lock.h"
#include "projects/payroll/payroll_dialogs.h"
#include "projects/payroll/payroll_generation.h"
#include "projects/payroll/payroll_trace.h"
#include "projects/payroll/payroll_workbooks.h"
#include "projects/timesheets/timesheet_store.h"
#include "session/http_client.h"
#include "ui/barrier_dialog.h"
#include "ui/busy_overlay.h"
#include "ui/busy_ring.h"
#include "ui/flow_layout.h"
#include "ui/month_selector.h"
#include "ui/number_field.h"
#include "ui/page_header.h"
#include "ui/plain_label.h"
#include "ui/scroll_nav_bar.h"
#include "ui/search_pick_dialog.h"
#include "ui/write_guard.h"

#include <QScopeGuard>
#include <QAbstractTableModel>
#include <QComboBox>
#include <QDebug>
#include <QFrame>
#include <QSet>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QScrollBar>
#include <QStackedWidget>
#include <QStyledItemDelegate>
#include <QTableView>
#include <QTimer>
#include <QVBoxLayout>
#include <algorithm>
#include <chrono>
#include <cmath>

using vx::payroll::PayrollColumn;
using vx::payroll::payrollColumns;
using vx::payroll::payrollSnack;

namespace vx::payroll {

namespace {

// Doubles as the picker entry and as the value loadRows() compares with to leave out the BoPhan
// condition, so both have to use this constant.
const QString kMonthlyAll = QStringLiteral("Tất cả");
// Has to equal the length of payrollColumns(): the model adds one column behind that list and
// looks up the other columns by index in it. Adding or removing a payroll column means changing
// this number too.
constexpr int kMonthlyDebugColumn = 29;

// Key into m_cells, also used for the open editor and the prompt times. UID "a1" with field
// "UngLan1" gives "a1_UngLan1", so a text is found by row identity and not by table position.
QString monthlyCellKey(const QString &uid, const QString &field)
{
    return uid + u'_' + field;
}

// A stored value as an editor's starting text.
QString monthlyValueText(const QVariant &v)
{
    // Null and unset values become empty text, so an empty database field opens as an empty editor
    // and not as 0.
    if (!v.isValid() || v.isNull())
        return QString();
    // Floating values go through vx::decimalText, which applyValueToAllInBoPhan() also uses, so
    // loaded and applied numbers are written the same way in m_cells.
    if (v.typeId() == QMetaType::Double || v.typeId() == QMetaType::Float)
        return vx::decimalText(v.toDouble());
    return v.toString();
}

// Picks the keys that displayText() shows with grouped thousands. The prefixes cover families such
// as UngLan1 and UngLan2, so a new column whose key starts with one of them is formatted without a
// change here.
bool monthlyFormatted(const QString &key)
{
    return key == QStringLiteral("TongLuong") || key == QStringLiteral("Khac")
        || key.startsWith(QStringLiteral("Tong_")) || key.startsWith(QStringLiteral("Ung"))
        || key.startsWith(QStringLiteral("ThanhToan")) || key.startsWith(QStringLiteral("Truy"))
        || key.startsWith(QStringLiteral("MucLuong"));
}

// Names the four fields of applyToAllFields() for the question put to the user. Another field
// would appear under its raw key, so a field added to that list needs a label here as well.
QString monthlyFieldLabel(const QString &field)
{
    if (field == QStringLiteral("CongChuanToiDa"))
        return QStringLiteral("Công chuẩn tối đa");
    if (field == QStringLiteral("MucLuongThang"))
        return QStringLiteral("Mức lương tháng");
    if (field == QStringLiteral("MucLuongNgoaiGio"))
        return QStringLiteral("Mức lương ngoài giờ");
    if (field == QStringLiteral("MucLuongNgoaiGio2"))
        return QStringLiteral("Mức lương ngoài giờ 2");
    return field;
}

// Searches the table's own columns, so the error message in saveData() names a column exactly as
// its header does; an unknown key is returned unchanged.
QString monthlyColumnLabel(const QString &field)
{
    for (const PayrollColumn &c : payrollColumns())
        if (c.key == field)
            return c.label;
    return field;
}

// Hooks of the generation runs, as free coroutines: the run may outlive the screen.
QCoro::Task<bool> monthlyConfirm(QPointer<QWidget> screen, QString title, QString content)
{
    // A closed screen counts as a refusal, because there is nobody left to answer the question.
    if (!screen)
        co_return false;
    const QString name = QStringLiteral("generationConfirm");
    const bool yes = co_await askPayrollContinue(screen, name, title, content);
    co_return yes;
}

QCoro::Task<> monthlyReload(QPointer<ProjectWorkerAutoCLThang> screen)
{
    if (screen)
        co_await screen->loadMonthlyData();
}

QCoro::Task<> monthlyFinished(QPointer<ProjectWorkerAutoCLThang> screen, QString title, QString content)
{
    if (!screen)
        co_return;
    const QList<PayrollDialogButton> buttons { { QStringLiteral("okButton"), QStringLiteral("OK"),
        1, QColor() } };
    vx::ui::BarrierDialog *dialog = makePayrollQuestion(
        screen, QStringLiteral("generationFinished"), title, content, buttons);
    // The screen may be destroyed while the dialog is open, hence the second test of the pointer
    // below. The reload follows code 1, the OK button; another result leaves the table as it is.
    const int code = co_await runPayrollDialog(screen, dialog);
    if (code == 1 && screen)
        co_await screen->loadMonthlyData();
}

} // namespace

// The rows of the table, read from the screen's state at every draw.
class PayrollTableModel final : public QAbstractTableModel {
public:
    explicit PayrollTableModel(ProjectWorkerAutoCLThang *screen)
        : QAbstractTableModel(screen)
        , m_screen(screen)
    {
    }
    void reset()
    {
        // A full reset makes the view drop its open editor along with its selection, which suits
        // replaced rows. For changes to texts within the same rows, allChanged() and rowChanged()
        // keep the editor open.
        beginResetModel();
        endResetModel();
    }
    // Every cell may show another text; open editors stay.
    void allChanged()
    {
        // With no rows the lower corner would be row -1 and so an invalid index, which is why
        // nothing is sent for an empty table.
        if (rowCount() > 0)
            Q_EMIT dataChanged(index(0, 0), index(rowCount() - 1, columnCount() - 1));
    }
    void rowChanged(int row)
    {
        if (row >= 0)
            Q_EMIT dataChanged(index(row, 0), index(row, columnCount() - 1));
    }
    int rowCount(const QModelIndex &parent = {}) const override
    {
        // A valid parent means a child level, which a flat table does not have, so it reports no
        // rows there; columnCount() follows the same rule.
        return parent.isValid() ? 0 : int(m_screen->m_monthlyData.size());
    }
    int columnCount(const QModelIndex &parent = {}) const override
    {
        // One more than the payroll columns, for the Debug column at the end.
        return parent.isValid() ? 0 : int(payrollColumns().size()) + 1;
    }
    // Decides for data(), flags(), the painting and the editor alike whether a cell is editable.
    // The column test comes first because the Debug column has no entry in payrollColumns(). A
    // column marked editable there must also be in editableFields(), or loadRows() puts no text
    // for it in m_cells and saveData() leaves it out.
    bool editableAt(const QModelIndex &index) const
    {
        return index.column() < kMonthlyDebugColumn && m_screen->m_canEdit
            && payrollColumns()[index.column()].editable;
    }
    QString uidAt(int row) const
    {
        return m_screen->m_monthlyData[row].value(QStringLiteral("UID")).toString();
    }
    QVariant data(const QModelIndex &index, int role) const override
    {
        if (!index.isValid() || index.row() >= m_screen->m_monthlyData.size())
            return {};
        const QVariantMap &row = m_screen->m_monthlyData[index.row()];
        const QString uid = row.value(QStringLiteral("UID")).toString();
        switch (role) {
        case Qt::DisplayRole:
        case Qt::EditRole: {
            if (index.column() == kMonthlyDebugColumn)
                return {};
            const QString key = payrollColumns()[index.column()].key;
            // Editable cells show the text in m_cells, which includes edits not yet saved. Once
            // the month is closed, editableAt() is false and the same column falls through to the
            // loaded value, formatted by displayText().
            if (editableAt(index))
                return m_screen->m_cells.value(monthlyCellKey(uid, key));
            // The name is looked up by MaNV in m_staffNames, which is filled separately from the
            // rows; a worker missing there gets an empty cell.
            if (key == QStringLiteral("TenNV"))
                return m_screen->m_staffNames.value(row.value(QStringLiteral("MaNV")).toString());
            return ProjectWorkerAutoCLThang::displayText(key, row.value(key));
        }
        case Qt::BackgroundRole:
            // A pale yellow background marks rows with unsaved changes, white the others.
            // Membership is tested by UID, so the mark does not depend on the row's position.
            return QColor(m_screen->m_modifiedRows.contains(uid) ? 0xFFFDE7 : 0xFFFFFF);
        case Qt::ForegroundRole:
            return editableAt(index) ? QColor(0x19, 0x76, 0xD2) : QColor(0x21, 0x21, 0x21);
        case Qt::ToolTipRole:
            return index.column() == kMonthlyDebugColumn ? QStringLiteral("Debug Calculation")
                                                         : QVariant();
        case Qt::TextAlignmentRole:
            return int(Qt::AlignVCenter | Qt::AlignLeft);
        default:
            return {};
        }
    }
    QVariant headerData(int section, Qt::Orientation o, int role) const override
    {
        if (o != Qt::Horizontal || role != Qt::DisplayRole)
            return QAbstractTableModel::headerData(section, o, role);
        if (section == kMonthlyDebugColumn)
            return QStringLiteral("Debug");
        return payrollColumns()[section].label;
    }
    Qt::ItemFlags flags(const QModelIndex &index) const override
    {
        // Cells that cannot be edited stay enabled and selectable, so their text can still be
        // copied and clicks on the Debug column still arrive.
        Qt::ItemFlags f = Qt::ItemIsEnabled | Qt::ItemIsSelectable;
        if (editableAt(index))
            f |= Qt::ItemIsEditable;
        return f;
    }
    bool setData(const QModelIndex &, const QVariant &, int) override
    {
        // The editor hands every change to the screen as it happens.
        return true;
    }

private:
    ProjectWorkerAutoCLThang *m_screen;
};

namespace {

// Editable cells look like outlined text fields; one real editor exists
// at a time, for the cell being edited.
class PayrollCellDelegate final : public QStyledItemDelegate {
public:
    PayrollCellDelegate(ProjectWorkerAutoCLThang *screen, PayrollTableModel *model)
        : QStyledItemDelegate(screen)
        , m_screen(screen)
        , m_model(model)
    {
    }
    // A QPointer, because the view deletes the editor when editing ends and this must then read as
    // null. Together with editorKey it lets applyValueToAllInBoPhan() find the editor of a given
    // cell, and loadRows() hide it.
    QPointer<QLineEdit> editor;
    QString editorKey;

    // Creates the line edit already filled with the cell's text and sends changes straight to
    // cellChanged(), so no commit step is needed when editing ends. UID and field are copied into
    // the callback, which therefore keeps writing to the right cell whatever row index it later
    // has.
    QWidget *createEditor(
        QWidget *parent, const QStyleOptionViewItem &, const QModelIndex &index) const override
    {
        if (!m_model->editableAt(index))
            return nullptr;
        const QString uid = m_model->uidAt(index.row());
        const QString field = payrollColumns()[index.column()].key;
        auto *line = new QLineEdit(parent);
        line->setObjectName(QStringLiteral("cellEditor"));
        line->setStyleSheet(QStringLiteral("QLineEdit { color: #1976D2; padding: 0 8px;"
                                           " border: 1px solid #1976D2; border-radius: 4px; }"));
        line->setText(m_screen->cellText(uid, field));
        // Every column but the note holds a decimal: what is none ("1,500,000",
        // a letter) is refused as it is typed, not only on saving.
        if (field != QStringLiteral("GhiChu"))
            vx::ui::guardNumberFieldInMessageBar(line, { vx::numentry::Form::Decimal, true });
        // Qt declares createEditor() const, yet the delegate has to remember which editor is open,
        // hence the cast.
        auto *self = const_cast<PayrollCellDelegate *>(this);
        self->editor = line;
        self->editorKey = monthlyCellKey(uid, field);
        QPointer<ProjectWorkerAutoCLThang> screen(m_screen);
        auto changed = [screen, line, uid, field] {
            if (screen)
                screen->cellChanged(uid, field, line->text());
        };
        // Connected after setText() above, so filling in the starting text does not mark the row
        // as modified. The line edit is also the context object, so the callback cannot run after
        // the editor is gone.
        QObject::connect(line, &QLineEdit::textChanged, line, changed);
        // A cursor move also calls cellChanged(), with the text unchanged; it marks the row as
        // modified and can start the question about applying the value to all.
        QObject::connect(line, &QLineEdit::cursorPositionChanged, line, changed);
        return line;
    }
    // Empty on purpose: the view calls this when an editor opens and again when dataChanged covers
    // its cell, as happens on the first keystroke in a row. Writing the text back here could
    // disturb the cursor while the user types.
    void setEditorData(QWidget *, const QModelIndex &) const override {}
    // Nothing to hand over at the end of editing, since m_cells already holds the latest text.
    void setModelData(QWidget *, QAbstractItemModel *, const QModelIndex &) const override {}
    void updateEditorGeometry(
        QWidget *w, const QStyleOptionViewItem &option, const QModelIndex &) const override
    {
        // The same inset as the outline drawn in paint(), so the editor lies exactly over it. In a
        // 60 pixel row this leaves a height of 40.
        w->setGeometry(option.rect.adjusted(4, 10, -4, -10));
    }
    // Draws the whole cell itself, without the base class: background and border first, then the
    // Debug icon, an outlined field or plain text. Colours set here leak into other cells unless
    // save() and restore() stay paired.
    void paint(QPainter *p, const QStyleOptionViewItem &option,
        const QModelIndex &index) const override
    {
        p->save();
        p->fillRect(option.rect, index.data(Qt::BackgroundRole).value<QColor>());
        p->setPen(QColor(0xE0, 0xE0, 0xE0));
        // A one pixel pen draws a rectangle one pixel wider and higher than its size, so it is
        // shrunk by one to stay inside the cell.
        p->drawRect(option.rect.adjusted(0, 0, -1, -1));
        if (index.column() == kMonthlyDebugColumn) {
            drawDebugIcon(p, option.rect);
        } else if (m_model->editableAt(index)) {
            const QRect box = option.rect.adjusted(4, 10, -4, -10);
            p->setRenderHint(QPainter::Antialiasing);
            p->setPen(QColor(0x9E, 0x9E, 0x9E));
            p->drawRoundedRect(box, 4, 4);
            p->setPen(QColor(0x19, 0x76, 0xD2));
            // The 20 pixels kept free on the right hold the edit mark, which is centred 10 pixels
            // from the box's edge and reaches 4 to either side, so a long text does not run into
            // it.
            p->drawText(box.adjusted(8, 0, -20, 0), Qt::AlignVCenter | Qt::AlignLeft,
                index.data().toString());
            // The edit mark.
            p->setPen(QPen(QColor(0x75, 0x75, 0x75), 1.5));
            const QPoint c(box.right() - 10, box.center().y());
            p->drawLine(c + QPoint(-4, 4), c + QPoint(4, -4));
        } else {
            // Read-only text can be selected (and copied with Ctrl+C).
            if (option.state & QStyle::State_Selected) {
                p->fillRect(option.rect.adjusted(1, 1, -1, -1), QColor(0xBB, 0xDE, 0xFB));
                p->setPen(QColor(0x19, 0x76, 0xD2));
                p->drawRect(option.rect.adjusted(0, 0, -1, -1));
            }
            p->setPen(QColor(0x21, 0x21, 0x21));
            p->drawText(option.rect.adjusted(6, 0, -6, 0), Qt::AlignVCenter | Qt::AlignLeft,
                index.data().toString());
        }
        p->restore();
    }
    // Draws a small bug from plain shapes: a body, a head above it and three legs on each side.
    // Offsets are taken from the cell's centre, so the icon stays centred at any column width.
    static void drawDebugIcon(QPainter *p, const QRect &cell)
    {
        p->setRenderHint(QPainter::Antialiasing);
        const QPointF c = QRectF(cell).center();
        const QColor blue(0x21, 0x96, 0xF3);
        p->setPen(QPen(blue, 1.6));
        p->setBrush(blue);
        p->drawEllipse(c + QPointF(0, 2), 5, 7);
        p->drawEllipse(c + QPointF(0, -7), 3.5, 3);
        for (int s : { -1, 1 })
            for (int dy : { -2, 2, 6 })
                p->drawLine(c + QPointF(s * 5, dy), c + QPointF(s * 10, dy - 2));
    }

private:
    ProjectWorkerAutoCLThang *m_screen;
    PayrollTableModel *m_model;
};

PayrollCellDelegate *monthlyDelegateOf(QTableView *table)
{
    // The cast is unchecked and relies on buildTablePage() installing a PayrollCellDelegate;
    // setting another delegate on this table would break it.
    return table ? static_cast<PayrollCellDelegate *>(table->itemDelegate()) : nullptr;
}

} // namespace

} // namespace vx::payroll

using vx::payroll::PayrollTableModel;

ProjectWorkerAutoCLThang::ProjectWorkerAutoCLThang(
    QString project, QString username, QString month, QWidget *parent)
    : QWidget(parent)
    , m_username(std::move(username))
    , m_selectedProject(std::move(project))
    , m_selectedMonth(std::move(month))
{
    setObjectName(QStringLiteral("ProjectWorkerAutoCLThang"));
    // The hooks hold a QPointer instead of this, because a run keeps the PayrollGeneration and its
    // hooks alive after the screen has closed.
    QPointer<ProjectWorkerAutoCLThang> self(this);
    vx::payroll::PayrollGeneration::Hooks hooks;
    hooks.confirm = [self](QString title, QString content) {
        return vx::payroll::monthlyConfirm(QPointer<QWidget>(self.data()), title, content);
    };
    hooks.message = [self](QString text, vx::payroll::PayrollGeneration::Tone tone) {
        if (!self)
            return;
        using Tone = vx::payroll::PayrollGeneration::Tone;
        payrollSnack(self, text,
            tone == Tone::Failure     ? vx::payroll::kPayrollRed
                : tone == Tone::Success ? vx::payroll::kPayrollGreen
                                        : vx::payroll::kPayrollBlue);
    };
    // Detached, so the run does not wait for the closing dialog to be answered. The confirm and
    // reload hooks return their tasks instead, which lets the run await them.
    hooks.finished = [self](QString title, QString content) {
        vx::detach(vx::payroll::monthlyFinished(self, title, content));
    };
    hooks.reload = [self] { return vx::payroll::monthlyReload(self); };
    hooks.changed = [self] {
        if (self)
            self->syncFromGeneration();
    };
    m_generation = std::make_shared<vx::payroll::PayrollGeneration>(std::move(hooks));
    // The order matters: refresh() needs the widgets from buildLayout() and the permission from
    // checkEditingPermission(). Loading starts last and continues in the background after the
    // constructor returns.
    buildLayout();
    checkEditingPermission();
    refresh();
    vx::detach(initializeData());
}

ProjectWorkerAutoCLThang::~ProjectWorkerAutoCLThang() = default;

// The fields that loadRows() copies to m_cells and saveData() checks and sends. GhiChu is free
// text; the other ten are treated as numbers.
const QStringList &ProjectWorkerAutoCLThang::editableFields()
{
    static const QStringList fields { QStringLiteral("GhiChu"), QStringLiteral("CongChuanToiDa"),
        QStringLiteral("UngLan1"), QStringLiteral("UngLan2"), QStringLiteral("ThanhToan3"),
        QStringLiteral("TruyLinh"), QStringLiteral("TruyThu"), QStringLiteral("Khac"),
        QStringLiteral("MucLuongThang"), QStringLiteral("MucLuongNgoaiGio"),
        QStringLiteral("MucLuongNgoaiGio2") };
    return fields;
}

// Fields where a change leads to the question whether to use the value for the whole BoPhan. Those
// not listed, such as advances and notes, stay personal to the row.
const QStringList &ProjectWorkerAutoCLThang::applyToAllFields()
{
    static const QStringList fields { QStringLiteral("CongChuanToiDa"),
        QStringLiteral("MucLuongThang"), QStringLiteral("MucLuongNgoaiGio"),
        QStringLiteral("MucLuongNgoaiGio2") };
    return fields;
}

// Tells whether a month given as yyyy-MM may still be edited at the given time. For "2024-12" the
// first day plus one month is 2025-01-01, so the limit is 2025-01-08 00:00 local time, that
// instant included. A month that does not parse is closed.
bool ProjectWorkerAutoCLThang::editingOpen(const QString &month, const QDateTime &now)
{
    const QDate first = QDate::fromString(month + QStringLiteral("-01"), QStringLiteral("yyyy-MM-dd"));
    if (!first.isValid())
        return false;
    const QDate next = first.addMonths(1);
    const QDateTime cutOff(QDate(next.year(), next.month(), 8), QTime(0, 0), Qt::LocalTime);
    return now.toLocalTime() <= cutOff;
}

// Text of a read-only cell. Keys outside monthlyFormatted() keep their plain text, and a value
// that is not a finite number is shown as stored instead of being hidden.
QString ProjectWorkerAutoCLThang::displayText(const QString &key, const QVariant &value)
{
    if (!value.isValid() || value.isNull())
        return QString();
    if (!vx::payroll::monthlyFormatted(key))
        return vx::payroll::monthlyValueText(value);
    const std::optional<double> parsed = vx::data::value::parseDecimal(value.toString());
    if (!parsed || !std::isfinite(*parsed))
        return value.toString();
    const double number = *parsed;
    // "#,##0.##": grouped thousands, at most two decimals, no trailing zeros.
    static const QLocale en(QLocale::English, QLocale::UnitedStates);
    // Two decimals are always written first and then cut back: 1200 gives "1,200.00" and ends as
    // "1,200", 1234567.5 gives "1,234,567.50" and ends as "1,234,567.5", while 0.05 keeps both
    // digits.
    QString text = en.toString(number, 'f', 2);
    if (text.endsWith(QStringLiteral(".00")))
        text.chop(3);
    else if (text.contains(u'.') && text.endsWith(u'0'))
        text.chop(1);
    // A tiny negative such as -0.001 rounds to "-0.00" and is cut to "-0" above; the sign would
    // mean nothing to the reader.
    if (text == QStringLiteral("-0"))
        text = QStringLiteral("0");
    return text;
}

bool ProjectWorkerAutoCLThang::isLoading() const
{
    // Loading can come from the screen's own work or from a generation run, and either one keeps
    // the busy page up. Clearing m_isLoading alone therefore does not end it while a run is
    // loading.
    return m_isLoading || (m_generation && m_generation->isLoading);
}

bool ProjectWorkerAutoCLThang::isBatchRunning() const
{
    return m_isBatchRunning || (m_generation && m_generation->isBatchRunning);
}

QString ProjectWorkerAutoCLThang::busyText() const
{
    // The generation's progress takes precedence over the screen's own batch counters. The index
    // counts from zero, so index 0 of 12 is shown as 1/12.
    if (m_generation && m_generation->isBatchRunning)
        return QStringLiteral("Đang xử lý: %1/%2\n%3")
            .arg(m_generation->batchIndex + 1)
            .arg(m_generation->batchTotal)
            .arg(m_generation->batchText);
    if (m_isBatchRunning)
        return QStringLiteral("Đang xử lý: %1/%2\n%3")
            .arg(m_batchIndex + 1)
            .arg(m_batchTotal)
            .arg(m_batchText);
    return QStringLiteral("Đang xử lý...");
}

QString ProjectWorkerAutoCLThang::cellText(const QString &uid, const QString &field) const
{
    return m_cells.value(vx::payroll::monthlyCellKey(uid, field));
}

bool ProjectWorkerAutoCLThang::hasCell(const QString &uid, const QString &field) const
{
    return m_cells.contains(vx::payroll::monthlyCellKey(uid, field));
}

// Sets the flag and redraws at once. It is a plain flag and not a counter, so with nested work the
// first call with false ends the busy state.
void ProjectWorkerAutoCLThang::setLoading(bool on)
{
    m_isLoading = on;
    refresh();
}

// ---------------------------------------------------------------- layout

void ProjectWorkerAutoCLThang::buildLayout()
{
    QBoxLayout *page = nullptr;
    m_header = vx::ui::addPageHeader(this, QString(), &page);
    m_header->titleLabel()->hide();
    auto *pickers = new QWidget(m_header);
    auto *pick = new QHBoxLayout(pickers);
    pick->setContentsMargins(0, 0, 0, 0);
    pick->setSpacing(16);
    m_projectBox = new vx::ui::SearchPickBox(QStringLiteral("Chọn dự án"),
        QStringLiteral("Chọn dự án"), QStringLiteral("Tìm kiếm dự án..."), pickers);
    m_projectBox->setObjectName(QStringLiteral("projectSelector"));
    m_projectBox->setStyleSheet(
        QStringLiteral("QPushButton { background: rgba(255,255,255,38); color: white;"
                       " border-radius: 8px; padding: 6px 12px; text-align: left; font-size: 15px; }"));
    connect(m_projectBox, &vx::ui::SearchPickBox::picked, this,
        &ProjectWorkerAutoCLThang::selectProject);
    m_monthCombo = new QComboBox(pickers);
    m_monthCombo->setObjectName(QStringLiteral("monthSelector"));
    vx::ui::styleHeaderMonthSelector(m_monthCombo);
    // Uses activated, which fires on a user's choice and not on setCurrentIndex(); refresh() can
    // therefore move the combo without starting another load. The item data holds the yyyy-MM
    // form, the visible text does not.
    connect(m_monthCombo, &QComboBox::activated, this,
        [this](int i) { selectMonth(m_monthCombo->itemData(i).toString()); });
    pick->addWidget(m_projectBox, 3);
    pick->addWidget(m_monthCombo, 2);
    static_cast<QHBoxLayout *>(m_header->layout())->insertWidget(2, pickers, 1);

    m_body = new QWidget(this);
    m_body->setObjectName(QStringLiteral("payrollBody"));
    auto *bodyLayout = new QVBoxLayout(m_body);
    bodyLayout->setContentsMargins(0, 0, 0, 0);
    // The page order is fixed by refresh(): index 0 is the content and index 1 the spinner page,
    // so they have to be added in that order.
    m_bodyStack = new QStackedWidget(m_body);
    bodyLayout->addWidget(m_bodyStack);

    auto *content = new QWidget;
    auto *column = new QVBoxLayout(content);
    column->setContentsMargins(12, 12, 12, 8);
    column->setSpacing(10);
    column->addWidget(buildButtons());

    m_banner = new QFrame;
    m_banner->setObjectName(QStringLiteral("editClosedBanner"));
    m_banner->setStyleSheet(QStringLiteral(
        "QFrame#editClosedBanner { background: #FFE0B2; border-radius: 6px; }"));
    auto *bannerRow = new QHBoxLayout(m_banner);
    bannerRow->setContentsMargins(12, 8, 12, 8);
    auto *warn = vx::ui::plainLabel(QStringLiteral("⚠"), m_banner);
    warn->setStyleSheet(QStringLiteral("color: #FB8C00; font-size: 20px;"));
    auto *bannerText = vx::ui::plainLabel(QStringLiteral("Chỉnh sửa chỉ được phép đến ngày 8 của tháng tiếp theo"), m_banner);
    bannerText->setObjectName(QStringLiteral("bannerText"));
    bannerText->setStyleSheet(QStringLiteral("color: #E65100; font-weight: bold;"));
    bannerRow->addWidget(warn);
    bannerRow->addWidget(bannerText, 1);
    column->addWidget(m_banner);

    m_heading = vx::ui::plainLabel();
    m_heading->setObjectName(QStringLiteral("heading"));
    QFont hf = m_heading->font();
    hf.setPixelSize(18);
    hf.setBold(true);
    m_heading->setFont(hf);
    column->addWidget(m_heading);

    // Here too refresh() selects by index: 0 for the table and 1 for the page telling that the
    // month has no data.
    m_dataStack = new QStackedWidget;
    m_dataStack->addWidget(buildTablePage());
    auto *empty = new QWidget;
    auto *emptyColumn = new QVBoxLayout(empty);
    emptyColumn->addStretch(1);
    auto *info = vx::ui::plainLabel(QStringLiteral("ℹ"), empty);
    info->setAlignment(Qt::AlignCenter);
    info->setStyleSheet(QStringLiteral("color: #9E9E9E; font-size: 48px;"));
    auto *emptyText = vx::ui::plainLabel(QStringLiteral("Không có dữ liệu cho tháng này"), empty);
    emptyText->setObjectName(QStringLiteral("emptyText"));
    emptyText->setAlignment(Qt::AlignCenter);
    emptyText->setStyleSheet(QStringLiteral("color: #757575; font-size: 16px;"));
    // Starts the same createAutoData() as the Tạo tự động button, and holdWrites() blocks both
    // together.
    m_createNew = new QPushButton(QStringLiteral("Tạo dữ liệu mới"), empty);
    m_createNew->setObjectName(QStringLiteral("createNewButton"));
    connect(m_createNew, &QPushButton::clicked, this, [this] { vx::detach(createAutoData()); });
    emptyColumn->addWidget(info);
    emptyColumn->addWidget(emptyText);
    emptyColumn->addWidget(m_createNew, 0, Qt::AlignHCenter);
    emptyColumn->addStretch(1);
    m_dataStack->addWidget(empty);
    column->addWidget(m_dataStack, 1);
    m_bodyStack->addWidget(content);

    auto *spinnerPage = new QWidget;
    auto *spin = new QVBoxLayout(spinnerPage);
    spin->addWidget(new vx::ui::BusyRing(36, spinnerPage), 0, Qt::AlignCenter);
    m_bodyStack->addWidget(spinnerPage);
    page->addWidget(m_body, 1);
    // A child of m_body but in no layout, so it can lie over the page stack; refresh() raises it
    // whenever the screen is busy.
    m_overlay = new vx::ui::BusyOverlay(m_body);
    m_overlay->hide();
}

QWidget *ProjectWorkerAutoCLThang::buildButtons()
{
    auto *bar = new QWidget;
    bar->setObjectName(QStringLiteral("payrollButtons"));
    // Wraps on a narrow window instead of squeezing the labels.
    auto *row = new vx::ui::FlowLayout(bar, 8, true);
    const QString style = QStringLiteral(
        "QPushButton { background: #1E88E5; color: white; padding: 8px 14px; border-radius: 4px; }"
        " QPushButton:disabled { background: #BDBDBD; color: #F5F5F5; }");
    // Captures by reference, which is fine because the lambda is used only inside this function.
    auto make = [&](const char *name, const QString &text) {
        auto *b = new QPushButton(text, bar);
        b->setObjectName(QLatin1String(name));
        b->setStyleSheet(style);
        row->addWidget(b);
        return b;
    };
    m_save = make("saveButton", QStringLiteral("Lưu"));
    m_auto = make("autoButton", QStringLiteral("Tạo tự động"));
    m_excel = make("excelButton", QStringLiteral("Xuất Excel"));
    m_autoAll = make("autoAllButton", QStringLiteral("Tạo tự động 100%"));
    m_excelAll = make("excelAllButton", QStringLiteral("Xuất Excel 100%"));
    // Clicks start coroutines that run on after the slot has returned, so detach takes over the
    // task and nothing here waits for the result.
    connect(m_save, &QPushButton::clicked, this, [this] { vx::detach(saveData()); });
    connect(m_auto, &QPushButton::clicked, this, [this] { vx::detach(createAutoData()); });
    connect(m_excel, &QPushButton::clicked, this, [this] { vx::detach(exportToExcel()); });
    connect(m_autoAll, &QPushButton::clicked, this,
        [this] { vx::detach(createAutoDataForAllProjects()); });
    connect(m_excelAll, &QPushButton::clicked, this,
        [this] { vx::detach(exportExcelForAllProjects()); });
    return bar;
}

QWidget *ProjectWorkerAutoCLThang::buildTablePage()
{
    auto *page = new QWidget;
    auto *column = new QVBoxLayout(page);
    column->setContentsMargins(0, 0, 0, 0);
    m_table = new QTableView(page);
    m_table->setObjectName(QStringLiteral("payrollTable"));
    m_model = new PayrollTableModel(this);
    m_table->setModel(m_model);
    // monthlyDelegateOf() casts the table's delegate back to this type.
    m_table->setItemDelegate(new vx::payroll::PayrollCellDelegate(this, m_model));
    m_table->verticalHeader()->hide();
    m_table->verticalHeader()->setDefaultSectionSize(60);
    m_table->horizontalHeader()->setFixedHeight(60);
    m_table->horizontalHeader()->setDefaultAlignment(Qt::AlignCenter);
    m_table->horizontalHeader()->setStyleSheet(QStringLiteral(
        "QHeaderView::section { background: #EEEEEE; font-weight: bold; border: 1px solid #E0E0E0;"
        " padding: 0 10px; }"));
    m_table->setShowGrid(false);
    // All triggers include a change of the current cell, so one click or an arrow key opens the
    // editor. Cells without the editable flag are left alone by the view.
    m_table->setEditTriggers(QAbstractItemView::AllEditTriggers);
    // One cell at a time; the view copies the current cell's text on Ctrl+C.
    m_table->setSelectionMode(QAbstractItemView::SingleSelection);
    m_table->setSelectionBehavior(QAbstractItemView::SelectItems);
    m_table->setHorizontalScrollMode(QAbstractItemView::ScrollPerPixel);
    // Every header readable: a column at least as wide as its bold label.
    QFont bold = m_table->horizontalHeader()->font();
    bold.setBold(true);
    const QFontMetrics metrics(bold);
    // A label 120 pixels wide gives a column of 150, one of 50 pixels the minimum of 100. The
    // added 30 pixels make room for the header's padding of 10 on both sides and its border.
    for (int c = 0; c < m_model->columnCount(); ++c)
        m_table->setColumnWidth(c,
            std::max(100, metrics.horizontalAdvance(m_model->headerData(c, Qt::Horizontal, Qt::DisplayRole).toString()) + 30));
    m_table->setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    // Handles clicks in the Debug column alone. The row is checked against the data again, and the
    // MaNV is copied before the delayed call, so a reload in between cannot change which worker is
    // traced.
    connect(m_table, &QTableView::clicked, this, [this](const QModelIndex &index) {
        if (index.column() != vx::payroll::kMonthlyDebugColumn
            || index.row() >= m_monthlyData.size())
            return;
        const QString maNV = m_monthlyData[index.row()].value(QStringLiteral("MaNV")).toString();
        // After the click has been handled: the run hides the table at once.
        QTimer::singleShot(0, this, [this, maNV] { vx::detach(debugCalculationForStaff(maNV)); });
    });
    auto *nav = new vx::ui::ScrollNavBar(m_table->horizontalScrollBar(), 300, page);
    column->addWidget(nav);
    column->addWidget(m_table, 1);
    return page;
}

// Derives the state of the widgets from the members, so code that changes a member calls this
// afterwards instead of touching widgets. Calling it repeatedly does no harm, but each call emits
// stateChanged().
void ProjectWorkerAutoCLThang::refresh()
{
    const bool busy = isLoading();
    m_bodyStack->setCurrentIndex(busy ? 1 : 0);
    m_overlay->setText(busyText());
    m_overlay->setVisible(busy);
    if (busy)
        m_overlay->raise();
    // A button held by a running write stays held; its guard's end refreshes again.
    const auto enable = [](QWidget *button, bool on) {
        if (!vx::ui::isHeld(button))
            button->setEnabled(on);
    };
    enable(m_save, m_canEdit);
    enable(m_auto, m_canEdit);
    enable(m_autoAll, m_canEdit);
    enable(m_excel, !m_monthlyData.isEmpty());
    enable(m_excelAll, true);
    m_banner->setVisible(!m_canEdit);
    m_heading->setText(QStringLiteral("Tổng hợp tháng - ") + m_selectedProject);
    m_dataStack->setCurrentIndex(m_monthlyData.isEmpty() ? 1 : 0);
    m_createNew->setVisible(m_canEdit);
    m_projectBox->setItems(m_projectList);
    m_projectBox->setValue(m_selectedProject);
    // A month missing from the combo gives -1 and clears the shown choice. The comparison skips
    // the call when the combo already stands on the right entry.
    const int i = m_monthCombo->findData(m_selectedMonth);
    if (i != m_monthCombo->currentIndex())
        m_monthCombo->setCurrentIndex(i);
    Q_EMIT stateChanged();
}

void ProjectWorkerAutoCLThang::syncFromGeneration()
{
    // Only the all-projects run moves the selection (to each project in turn,
    // then back); a single run leaves the user's latest pick, whose rows its
    // reload has loaded.
    if (m_generation->isBatchRunning)
        m_selectedProject = m_generation->selectedProject;
    refresh();
}

// Copies the current selection, project list and permission into the shared run object. Both
// create methods call it just before starting, since the generation does not follow later picks by
// itself.
void ProjectWorkerAutoCLThang::prepareGeneration()
{
    m_generation->selectedMonth = m_selectedMonth;
    m_generation->selectedProject = m_selectedProject;
    m_generation->projectList = m_projectList;
    m_generation->canEdit = m_canEdit;
}

QCoro::Task<> ProjectWorkerAutoCLThang::createAutoData()
{
    // Tested before taking the hold, so a second start while a write is running ends here without
    // effect. The hold is a local of the coroutine and is released on every way out, an exception
    // included.
    if (writesHeld())
        co_return;
    const WritesHold hold = holdWrites();
    prepareGeneration();
    // The run keeps its state alive should the screen close meanwhile.
    std::shared_ptr<vx::payroll::PayrollGeneration> run = m_generation;
    co_await run->createAutoData();
}

QCoro::Task<> ProjectWorkerAutoCLThang::createAutoDataForAllProjects()
{
    if (writesHeld())
        co_return;
    const WritesHold hold = holdWrites();
    prepareGeneration();
    std::shared_ptr<vx::payroll::PayrollGeneration> run = m_generation;
    co_await run->createAutoDataForAllProjects();
}

// ---------------------------------------------------------------- loading

void ProjectWorkerAutoCLThang::selectProject(const QString &project)
{
    // The new choice is shown at once, while the rows arrive later. Quick successive picks start
    // several loads, and the ticket in loadRows() decides which one may replace the rows.
    m_selectedProject = project;
    refresh();
    vx::detach(loadMonthlyData());
}

void ProjectWorkerAutoCLThang::selectMonth(const QString &month)
{
    m_selectedMonth = month;
    refresh();
    vx::detach(loadMonthlyData());
}

// Fills both pickers and then loads the first rows. Projects come from the server and from the
// local table, months from the local table alone, so a failed project request is just logged and
// the screen still works with what is stored locally.
QCoro::Task<> ProjectWorkerAutoCLThang::initializeData()
{
    QPointer<ProjectWorkerAutoCLThang> self(this);
    setLoading(true);
    QStringList projects;
    try {
        projects = co_await vx::timesheets::fetchProjectList(m_username);
    } catch (...) {
        qWarning().noquote() << "Project API error: " + vx::describeError(std::current_exception());
    }
    if (!self)
        co_return;
    m_projectList = projects;
    try {
        auto &db = vx::data::DBHelper::instance();
        const QString projectSql
            = QStringLiteral("SELECT DISTINCT BoPhan FROM ChamCongCNThang ORDER BY BoPhan");
        const QList<QVariantMap> local = co_await db.rawQuery(projectSql);
        if (!self)
            co_return;
        for (const QVariantMap &r : local) {
            const QVariant bp = r.value(QStringLiteral("BoPhan"));
            if (!bp.isNull())
                m_projectList << bp.toString();
        }
        m_projectList.removeDuplicates();
        // Sorted before the entry for all projects is put in front, as sorting afterwards would
        // move it into the middle of the list.
        std::sort(m_projectList.begin(), m_projectList.end());
        if (!m_projectList.contains(vx::payroll::kMonthlyAll))
            m_projectList.prepend(vx::payroll::kMonthlyAll);
        refresh();

        const QString monthSql = QStringLiteral("SELECT DISTINCT substr(GiaiDoan, 1, 7) as month "
                                                "FROM ChamCongCNThang ORDER BY month DESC");
        const QList<QVariantMap> months = co_await db.rawQuery(monthSql);
        if (!self)
            co_return;
        m_monthList.clear();
        for (const QVariantMap &r : months) {
            const QVariant m = r.value(QStringLiteral("month"));
            if (!m.isNull())
                m_monthList << m.toString();
        }
        const QString current
            = vx::Clock::current().now().toLocalTime().toString(QStringLiteral("yyyy-MM"));
        // The current month is offered even when it has no rows yet, so that its data can be
        // created from the empty page.
        if (!m_monthList.contains(current))
            m_monthList.prepend(current);
        // A month passed to the constructor is kept if it is in the list. Otherwise the first
        // entry is used: the current month if it was just prepended, else the newest stored one.
        if (m_selectedMonth.isEmpty() || !m_monthList.contains(m_selectedMonth))
            m_selectedMonth = m_monthList.first();
        m_monthCombo->clear();
        for (const QString &m : m_monthList) {
            // The first of the month is appended just to get a full date to parse: "2024-03" is
            // shown as "03/2024", while the item keeps "2024-03" as its data. A text that is no
            // valid month is shown as it is.
            const QDate d = QDate::fromString(m + QStringLiteral("-01"), QStringLiteral("yyyy-MM-dd"));
            m_monthCombo->addItem(d.isValid() ? d.toString(QStringLiteral("MM/yyyy")) : m, m);
        }
        refresh();
        co_await loadMonthlyData();
        if (!self)
            co_return;
    } catch (...) {
        qWarning().noquote() << "Init error: " + vx::describeError(std::current_exception());
        if (self)
            payrollSnack(self, QStringLiteral("Không thể tải dữ liệu"), vx::payroll::kPayrollRed);
    }
    if (!self)
        co_return;
    // Reached after a failed load as well, so whoever waits for initialized() is not left hanging;
    // the signal means that loading has ended, not that it succeeded.
    setLoading(false);
    m_initialized = true;
    Q_EMIT initialized();
}

QCoro::Task<> ProjectWorkerAutoCLThang::loadMonthlyData()
{
    co_await loadRows();
}

// Returns true when the rows on screen were replaced by this call. False stands for no selected
// month, a failed query, a closed screen or a newer load that has taken over.
QCoro::Task<bool> ProjectWorkerAutoCLThang::loadRows()
{
    if (m_selectedMonth.isEmpty())
        co_return false;
    QPointer<ProjectWorkerAutoCLThang> self(this);
    // Only the latest selection's load replaces the rows, so that the rows
    // always belong to the project and month the pickers show.
    const quint64 ticket = ++m_loadTicket;
    // Copied before the first wait, because the user can change the pickers while the query runs;
    // the copies are also what m_loadedProject and m_loadedMonth record.
    const QString project = m_selectedProject;
    const QString month = m_selectedMonth;
    setLoading(true);
    bool ok = false;
    try {
        auto &db = vx::data::DBHelper::instance();
        QList<QVariantMap> rows;
        // GiaiDoan starts with the month, so "2024-03%" also matches a full date such as
        // 2024-03-01.
        const QString pattern = month + u'%';
        if (project == vx::payroll::kMonthlyAll) {
            const QString sql = QStringLiteral("SELECT * FROM ChamCongCNThang WHERE GiaiDoan LIKE ? "
                                               "ORDER BY BoPhan, MaNV");
            QVariantList args { pattern };
            rows = co_await db.rawQuery(sql, args);
        } else {
            const QString sql = QStringLiteral("SELECT * FROM ChamCongCNThang WHERE GiaiDoan LIKE ? "
                                               "AND BoPhan = ? ORDER BY MaNV");
            QVariantList args { pattern, project };
            rows = co_await db.rawQuery(sql, args);
        }
        if (!self)
            co_return false;
        // The names only fill "Tên NV": a failure there leaves it empty.
        QHash<QString, QString> names;
        try {
            QList<QVariantMap> distinct;
            QSet<QString> seen;
            for (const QVariantMap &r : rows) {
                const QString code = r.value(QStringLiteral("MaNV")).toString();
                // Keeps the first row of each MaNV, so a worker with several rows is asked for
                // once in the name lookup.
                if (!seen.contains(code)) {
                    seen.insert(code);
                    distinct << r;
                }
            }
            names = co_await vx::payroll::payrollWorkerNames(distinct);
        } catch (...) {
            qWarning().noquote() << "Error loading staff names: "
                    + vx::describeError(std::current_exception());
        }
        if (!self)
            co_return false;
        // Checked after the last wait and before any member is changed. From here to the reset
        // there is no further wait, so rows, cells and names are replaced together.
        if (ticket != m_loadTicket)
            co_return false; // a later load owns the busy state and the rows
        // The open editor still belongs to the old rows, whose cells are about to be thrown away;
        // the reset below then removes it.
        if (auto *delegate = vx::payroll::monthlyDelegateOf(m_table))
            if (delegate->editor)
                delegate->editor->hide();
        m_cells.clear();
        // Unsaved edits end here, because the cell texts are rebuilt from the database. A caller
        // that wants to keep them has to save before it reloads.
        m_modifiedRows.clear();
        m_cells.reserve(rows.size() * editableFields().size());
        for (const QVariantMap &r : rows) {
            const QString uid = r.value(QStringLiteral("UID")).toString();
            for (const QString &field : editableFields())
                m_cells.insert(vx::payroll::monthlyCellKey(uid, field),
                    vx::payroll::monthlyValueText(r.value(field)));
        }
        m_monthlyData = rows;
        m_loadedProject = project;
        m_loadedMonth = month;
        m_staffNames = names;
        // Run before the reset, since the view asks editableAt() again for the new rows and that
        // depends on m_canEdit.
        checkEditingPermission();
        m_model->reset();
        ok = true;
    } catch (...) {
        qWarning().noquote() << "Error loading monthly data: "
                + vx::describeError(std::current_exception());
        if (self)
            payrollSnack(self, QStringLiteral("Không thể tải dữ liệu tháng"), vx::payroll::kPayrollRed);
    }
    if (!self)
        co_return false;
    setLoading(false);
    co_return ok;
}

void ProjectWorkerAutoCLThang::checkEditingPermission()
{
    // Without a month there is nothing to decide, so the earlier permission stays.
    if (m_selectedMonth.isEmpty())
        return;
    m_canEdit = editingOpen(m_selectedMonth, vx::Clock::current().now());
    if (!m_canEdit
        && !QDate::fromString(m_selectedMonth + QStringLiteral("-01"), QStringLiteral("yyyy-MM-dd"))
                .isValid())
        qWarning().noquote() << "Error checking editing permission: invalid month "
                + m_selectedMonth;
}

// ---------------------------------------------------------------- editing

void ProjectWorkerAutoCLThang::cellChanged(
    const QString &uid, const QString &field, const QString &text)
{
    const QString key = vx::payroll::monthlyCellKey(uid, field);
    m_cells.insert(key, text);
    // The row needs repainting just for its first change, when its background turns yellow; after
    // that the editor shows the typed text itself.
    if (!m_modifiedRows.contains(uid)) {
        m_modifiedRows.insert(uid);
        for (int i = 0; i < m_monthlyData.size(); ++i)
            if (m_monthlyData[i].value(QStringLiteral("UID")).toString() == uid)
                m_model->rowChanged(i);
    }
    // While a value is being applied to all, setText() on the open editor leads back here; without
    // this flag that would ask the same question again.
    if (!applyToAllFields().contains(field) || m_isApplyingToAll)
        return;
    const QDateTime now = vx::Clock::current().now();
    const auto last = m_lastPromptTimes.constFind(key);
    // Integer division makes this true for gaps below 2000 ms: 1999 / 1000 is 1. Changes in that
    // span neither ask again nor restart the timer.
    if (last != m_lastPromptTimes.constEnd() && last->msecsTo(now) / 1000 <= 1)
        return;
    m_lastPromptTimes.insert(key, now);
    QPointer<ProjectWorkerAutoCLThang> self(this);
    const auto interval = vx::Delay::current().scaled(std::chrono::milliseconds(1000));
    QTimer::singleShot(interval, this, [self, key, now, uid, field] {
        // If a later change of the same cell was accepted, its own timer asks and this one drops
        // out.
        if (!self || self->m_lastPromptTimes.value(key) != now)
            return;
        for (const QVariantMap &row : self->m_monthlyData)
            if (row.value(QStringLiteral("UID")).toString() == uid) {
                // Reads the cell's text now and not when the timer was set: typing "5" and then
                // "50" within the second asks about "50". The row is searched by UID, and if a
                // reload has removed it, no question appears.
                vx::detach(self->showApplyToAllPopup(row, field, self->m_cells.value(key)));
                return;
            }
    });
}

// The arguments are taken by value because the dialog waits for the user, and the row in
// m_monthlyData may be replaced meanwhile. Empty or unreadable text ends without a question.
QCoro::Task<> ProjectWorkerAutoCLThang::showApplyToAllPopup(
    QVariantMap row, QString field, QString text)
{
    if (text.isEmpty())
        co_return;
    const std::optional<double> number = vx::numtext::parseDecimal(text);
    if (!number)
        co_return;
    QPointer<ProjectWorkerAutoCLThang> self(this);
    const QString project = row.value(QStringLiteral("BoPhan")).toString();
    const QString label = vx::payroll::monthlyFieldLabel(field);
    const QString question = QStringLiteral("Bạn có muốn áp dụng giá trị \"") + text
        + QStringLiteral("\" cho trường \"") + label
        + QStringLiteral("\" của tất cả nhân viên thuộc bộ phận \"") + project
        + QStringLiteral("\" không?");
    const QList<vx::payroll::PayrollDialogButton> buttons {
        { QStringLiteral("noButton"), QStringLiteral("Không"), 0, QColor() },
        { QStringLiteral("yesButton"), QStringLiteral("Có"), 1, vx::payroll::kPayrollBlue }
    };
    vx::ui::BarrierDialog *dialog = vx::payroll::makePayrollQuestion(this,
        QStringLiteral("applyToAllDialog"), QStringLiteral("Áp dụng cho tất cả"), question, buttons);
    // Code 1 belongs to the yes button, 0 to the no button. The screen can close during the wait,
    // so self is tested before any member is used.
    const int code = co_await vx::payroll::runPayrollDialog(this, dialog);
    if (!self || code != 1)
        co_return;
    co_await applyValueToAllInBoPhan(project, field, *number);
}

// Writes the value into the loaded rows of one BoPhan and marks them as modified. Nothing is
// stored yet: saveData() has to follow, and a reload before that discards the values.
QCoro::Task<> ProjectWorkerAutoCLThang::applyValueToAllInBoPhan(
    QString project, QString field, double value)
{
    setLoading(true);
    m_isApplyingToAll = true;
    try {
        const QString text = vx::decimalText(value);
        auto *delegate = vx::payroll::monthlyDelegateOf(m_table);
        for (const QVariantMap &row : std::as_const(m_monthlyData)) {
            if (row.value(QStringLiteral("BoPhan")).toString() != project)
                continue;
            const QString uid = row.value(QStringLiteral("UID")).toString();
            const QString key = vx::payroll::monthlyCellKey(uid, field);
            if (!m_cells.contains(key))
                continue;
            m_cells.insert(key, text);
            m_modifiedRows.insert(uid);
            // The open editor needs its text set directly, since the delegate's setEditorData() is
            // empty and dataChanged alone would leave the old text in it.
            if (delegate && delegate->editor && delegate->editorKey == key)
                delegate->editor->setText(text);
        }
        m_model->allChanged();
        payrollSnack(this,
            QStringLiteral("Đã áp dụng giá trị cho tất cả nhân viên thuộc bộ phận \"") + project
                + u'"',
            vx::payroll::kPayrollGreen);
    } catch (...) {
        const QString failure = vx::describeError(std::current_exception());
        qWarning().noquote() << "Error applying value to all: " + failure;
        payrollSnack(this, QStringLiteral("Lỗi khi áp dụng giá trị: ") + failure,
            vx::payroll::kPayrollRed);
    }
    // Placed behind the catch block, so the question is enabled again after a failure too.
    m_isApplyingToAll = false;
    setLoading(false);
    co_return;
}

// One held button is enough, because holdWrites() takes all of them at once. Create, save and the
// runs for all projects thereby exclude each other.
bool ProjectWorkerAutoCLThang::writesHeld() const
{
    for (const QWidget *b : { m_save, m_auto, m_excel, m_autoAll, m_excelAll, m_createNew })
        if (b && vx::ui::isHeld(b))
            return true;
    return false;
}

ProjectWorkerAutoCLThang::WritesHold ProjectWorkerAutoCLThang::holdWrites()
{
    vx::ui::WriteGuard guard;
    for (QWidget *b : { m_save, m_auto, m_excel, m_autoAll, m_excelAll, m_createNew })
        if (b)
            guard.add(b);
    // Returned directly as a new object, so it is built in the caller's variable and no temporary
    // is destroyed, whose destructor would release the buttons at once.
    return WritesHold { std::move(guard), this };
}

ProjectWorkerAutoCLThang::WritesHold::~WritesHold()
{
    // Released before the refresh, because refresh() skips held buttons; the other way round they
    // would miss the state they should now have.
    guard.release();
    if (screen)
        screen->refresh();
}

QCoro::Task<> ProjectWorkerAutoCLThang::saveData()
{
    if (writesHeld())
        co_return;
    // Taken before the checks below, so their early returns give the buttons back through the
    // destructor.
    const WritesHold hold = holdWrites();
    if (!m_canEdit) {
        payrollSnack(this, QStringLiteral("Không thể chỉnh sửa dữ liệu sau ngày 8 của tháng tiếp theo"),
            vx::payroll::kPayrollRed);
        co_return;
    }
    // A number the user typed that does not read (1,500,000, abc) would
    // otherwise be sent and stored as 0: refuse it and say where it is.
    for (const QVariantMap &row : std::as_const(m_monthlyData)) {
        const QString uid = row.value(QStringLiteral("UID")).toString();
        if (!m_modifiedRows.contains(uid))
            continue;
        for (const QString &field : editableFields()) {
            if (field == QStringLiteral("GhiChu") || !hasCell(uid, field))
                continue;
            const QString text = cellText(uid, field).trimmed();
            // Empty text passes as a cleared field. One bad cell stops the whole save before
            // anything is sent, so the rows are not stored in part.
            if (!text.isEmpty() && !vx::numtext::parseDecimal(text)) {
                payrollSnack(this,
                    QStringLiteral("Giá trị không hợp lệ ở cột \"")
                        + vx::payroll::monthlyColumnLabel(field)
                        + QStringLiteral("\" của nhân viên ")
                        + row.value(QStringLiteral("MaNV")).toString() + QStringLiteral(": \"")
                        + text + QStringLiteral("\" (chỉ nhập số, không dùng dấu phân cách)"),
                    vx::payroll::kPayrollRed);
                co_return;
            }
        }
    }
    QPointer<ProjectWorkerAutoCLThang> self(this);
    setLoading(true);
    try {
        QList<vx::data::ColumnMap> objects;
        for (const QVariantMap &row : std::as_const(m_monthlyData)) {
            const QString uid = row.value(QStringLiteral("UID")).toString();
            // Rows without changes are not sent. For a changed row all its editable fields go
            // along, not just the edited ones.
            if (!m_modifiedRows.contains(uid))
                continue;
            vx::data::ColumnMap obj;
            obj.append(QStringLiteral("UID"), uid);
            for (const QString &field : editableFields()) {
                if (!hasCell(uid, field))
                    continue;
                const QString text = cellText(uid, field);
                if (field == QStringLiteral("GhiChu")) {
                    obj.append(field, text);
                    continue;
                }
                const std::optional<double> n = vx::numtext::parseDecimal(text);
                // A cleared number field ends up here without a value and is stored as 0.
                obj.append(field, n ? QVariant(*n) : QVariant(qlonglong(0)));
            }
            obj.append(QStringLiteral("MaNV"), row.value(QStringLiteral("MaNV")));
            obj.append(QStringLiteral("BoPhan"), row.value(QStringLiteral("BoPhan")));
            objects << obj;
        }
        if (objects.isEmpty()) {
            payrollSnack(this, QStringLiteral("Không có dữ liệu nào thay đổi"),
                vx::payroll::kPayrollBlue);
            setLoading(false);
            co_return;
        }
        nlohmann::ordered_json array = nlohmann::ordered_json::array();
        for (const auto &o : objects)
            array.push_back(o.toJson());
        qInfo().noquote() << "Sending updated rows: " + QString::fromStdString(array.dump());
        vx::http::Headers headers;
        vx::http::setHeader(headers, "Content-Type", "application/json");
        const QUrl url = vx::backendUrl("/chamcongcnthangsua");
        std::optional<JsonBody> body = JsonBody(array);
        // The rows and their local copies, also when the screen closes meanwhile.
        const vx::RunningWrite running;
        const vx::http::Response res = co_await AuthenticatedHttpClient::post(url, body, headers);
        qInfo().noquote() << QStringLiteral("Server response: %1 %2").arg(res.status).arg(res.text());
        // The local table is changed only after the server has accepted the rows, so a refused
        // save leaves it as it was.
        if (res.status == 200) {
            const QString today
                = vx::Clock::current().now().toLocalTime().date().toString(QStringLiteral("yyyy-MM-dd"));
            auto &db = vx::data::DBHelper::instance();
            for (const vx::data::ColumnMap &o : objects) {
                // Works on a copy: the UID moves to the WHERE clause and the update date is added
                // for the local table, without changing what was sent.
                vx::data::ColumnMap values = o;
                const QString uid = values.value(QStringLiteral("UID")).toString();
                values.remove(QStringLiteral("UID"));
                values.append(QStringLiteral("NgayCapNhat"), today);
                QVariantList whereArgs { uid };
                const QString table = QStringLiteral("ChamCongCNThang");
                const std::optional<QString> where = QStringLiteral("UID = ?");
                {
                    // Held in its own block, so the lock is released after each row and other work
                    // on the table can get in between.
                    const vx::data::TableLock lock
                        = co_await vx::data::lockTable(QStringLiteral("chamcongcnthang"));
                    co_await db.update(table, values, where, whereArgs);
                }
            }
            // Tested after the loop and not inside it, so the local copies are completed even if
            // the screen has closed; up to here only locals are used.
            if (!self)
                co_return;
            m_modifiedRows.clear();
            payrollSnack(this, QStringLiteral("Lưu dữ liệu thành công"), vx::payroll::kPayrollGreen);
            // The local rows were updated before, so this reads back the saved values and rebuilds
            // the cell texts from them.
            co_await loadMonthlyData();
            if (!self)
                co_return;
        } else if (self) {
            // The texts and the marks in m_modifiedRows stay as they are, so the user can correct
            // or send the same edits again.
            payrollSnack(this,
                QStringLiteral("Lỗi khi cập nhật dữ liệu: %1 - %2").arg(res.status).arg(res.text()),
                vx::payroll::kPayrollRed);
        }
    } catch (...) {
        const QString failure = vx::describeError(std::current_exception());
        qWarning().noquote() << "Error saving data: " + failure;
        if (self)
            payrollSnack(self, QStringLiteral("Lỗi khi lưu dữ liệu: ") + failure,
                vx::payroll::kPayrollRed);
    }
    if (self)
        setLoading(false);
}

// Traces the calculation for one worker. Month and rows are copied first, because a new selection
// could replace them during the run. The rows are the loaded ones; edits still waiting in m_cells
// are not part of them.
QCoro::Task<> ProjectWorkerAutoCLThang::debugCalculationForStaff(QString maNV)
{
    QPointer<ProjectWorkerAutoCLThang> self(this);
    // Callbacks of their final type, built before the awaited call.
    const std::function<void(bool)> busy = [self](bool on) {
        if (self)
            self->setLoading(on);
    };
    const QString month = m_selectedMonth;
    const QList<QVariantMap> rows = m_monthlyData;
    co_await vx::payroll::runPayrollTrace(this, maNV, month, rows, busy);
}
