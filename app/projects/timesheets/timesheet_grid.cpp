/*
 * Shows a month of attendance as an editable table whose rows are worker and kind pairs and whose
 * columns are days. The model flattens TimesheetState into a row list on rebuild() and reads cell
 * values from the state on demand, so the row list holds layout only. The delegate paints from the
 * model's roles, and its editors write straight back through setData(), which passes the input to
 * the state and signals the change. The view sizes rows and columns after each model reset and,
 * with all projects shown, paints the full-width bands over the cells. Nothing is listed until
 * setKind() or rebuild() has run.
 */
#include "projects/timesheets/timesheet_grid.h"

#include <QComboBox>
#include <QHeaderView>
#include <QLineEdit>
#include <QPainter>
#include <QPainterPath>
#include <QScrollBar>
#include <QTimer>

#include "core/number_text.h"
#include "projects/timesheets/day_codes.h"

namespace vx::timesheets {

namespace {

const QColor GridBlue(0x15, 0x65, 0xC0);
const QColor GridGreen(0x2E, 0x7D, 0x32);
const QColor GridPurple(0x7B, 0x1F, 0xA2);
const QColor GridDarkGrey(0x61, 0x61, 0x61);
// The two light greys back the lower rows of an unmarked worker in the combined grid; marked
// workers get a tint of their own colour there instead.
const QColor GridGrey100(0xF5, 0xF5, 0xF5);
const QColor GridGrey50(0xFA, 0xFA, 0xFA);
const QColor GridSeparator(0xEE, 0xEE, 0xEE);
const QColor GridHeader(0xEE, 0xEE, 0xEE);
const QColor GridStrip(0xE1, 0xBE, 0xE7);
const QColor GridLine(0xE0, 0xE0, 0xE0);

// Each channel is pulled towards 255 and cut to an integer: a channel of 0 at opacity 0.7 gives
// 255 - 178.5 = 76.5, stored as 76. The alpha of `mark` is ignored.
QColor gridTint(QRgb mark, double opacity)
{
    const QColor c = QColor::fromRgba(mark);
    // The mark over white at the given opacity, as one opaque colour.
    return QColor(int(255 + (c.red() - 255) * opacity), int(255 + (c.green() - 255) * opacity),
        int(255 + (c.blue() - 255) * opacity));
}

// Kinds entered as whole numbers. passedText() uses this on the All screen to choose the filter,
// and createEditor() uses it on every screen for the keyboard hint, so the hint and the filter can
// differ.
bool gridIsWholeKind(Col c)
{
    return c == Col::HoTro || c == Col::PartTime || c == Col::PartTimeSang
        || c == Col::PartTimeChieu;
}

// Sizes are in pixels, not points, because the row heights and paddings they must fit are fixed
// pixel counts too.
QFont gridFont(int px, bool bold)
{
    QFont f;
    f.setPixelSize(px);
    f.setBold(bold);
    return f;
}

} // namespace

// m_all is computed from m_department, not from the moved-from parameter, so m_department has to
// be declared before m_all in the class. A department given on the All screen turns the model into
// an ordinary single-project grid.
TimesheetGridModel::TimesheetGridModel(TimesheetState *state, QString department, QObject *parent)
    : QAbstractTableModel(parent)
    , m_state(state)
    , m_department(std::move(department))
    , m_all(state->screen() == Screen::All && m_department.isEmpty())
{
}

void TimesheetGridModel::setKind(Col kind)
{
    m_kind = kind;
    rebuild();
}

// Combined means several rows for each worker instead of one. It decides the row list, the label
// column, the heights and the colours, so those all change together when the kind changes.
bool TimesheetGridModel::isCombined() const
{
    return m_kind == Col::CongThuongChu && m_state->screen() != Screen::Worker2;
}

// Loading alters neither rows nor columns, so a repaint of the whole table is enough. The guard on
// the counts avoids building indexes with row or column -1 on an empty table.
void TimesheetGridModel::setLoading(bool loading)
{
    if (m_loading == loading)
        return;
    m_loading = loading;
    if (rowCount() > 0 && columnCount() > 0)
        Q_EMIT dataChanged(index(0, 0), index(rowCount() - 1, columnCount() - 1));
}

// Builds the row list and its lookup tables in one reset. The tables hold row numbers and indexes
// into each other, so they are cleared and refilled together; a change to one alone would point at
// wrong rows.
void TimesheetGridModel::rebuild()
{
    beginResetModel();
    const Screen screen = m_state->screen();
    m_days = m_state->daysInMonth();
    // The edit window is decided here, when the grid is built: a cell shown
    // as editable takes input until the next rebuild, whatever the clock says.
    m_editableDays.clear();
    // Worker2 has one answer for the whole month, while the other screens ask for each day
    // separately.
    for (int day : std::as_const(m_days))
        if (screen == Screen::Worker2 ? m_state->canEdit() : m_state->canEditDay(day))
            m_editableDays.insert(day);
    m_rows.clear();
    m_firstRow.clear();
    m_workers.clear();
    m_workerFirstRow.clear();
    m_projects.clear();
    m_stripRows.clear();
    if (m_all) {
        for (const QString &project : std::as_const(m_state->departments)) {
            const auto it = m_state->allProjectsData.constFind(project);
            // A project without data gets no section at all. The section number p therefore counts
            // the projects shown, not the positions in departments, and keeps m_projects and
            // m_stripRows in step.
            if (it == m_state->allProjectsData.cend() || it->isEmpty())
                continue;
            const int p = int(m_projects.size());
            m_projects << project;
            m_stripRows << int(m_rows.size());
            // Strip, header and divider rows carry worker -1, so they match no worker in the scans
            // by worker. Code that looks up m_workers must first check that the part is Cells.
            m_rows.append({ -1, m_kind, false, Part::Strip, p });
            m_rows.append({ -1, m_kind, false, Part::Header, p });
            const QStringList codes = m_state->uniqueEmployeesForDept(project);
            // Workers are appended once for each project. Someone who is in two projects gets two
            // worker indexes, which keeps the rows, the names and the refresh after an edit within
            // one section.
            for (const QString &code : codes) {
                m_workers << code;
                addWorkerRows(int(m_workers.size()) - 1, p);
            }
            m_rows.append({ -1, m_kind, false, Part::Divider, p });
        }
    } else {
        // The full worker list must be in place before addWorkerRows() runs, since that method
        // compares with its size to find the last worker.
        m_workers = screen == Screen::All ? m_state->uniqueEmployeesForDept(m_department)
                                          : m_state->uniqueEmployees();
        for (int w = 0; w < m_workers.size(); ++w) {
            m_firstRow.insert(m_workers[w], int(m_rows.size()));
            addWorkerRows(w, 0);
        }
    }
    endResetModel();
}

// Call once for each worker, in the order of m_workers: the first line of the body appends to
// m_workerFirstRow, which is later indexed by worker. For two workers on the Worker screen the
// combined rows are 0 to 2, a separator at 3, then 4 to 6.
void TimesheetGridModel::addWorkerRows(int w, int project)
{
    const Screen screen = m_state->screen();
    m_workerFirstRow << int(m_rows.size());
    if (!isCombined()) {
        m_rows.append({ w, m_kind, false, Part::Cells, project });
        return;
    }
    m_rows.append({ w, Col::CongThuongChu, false, Part::Cells, project });
    m_rows.append({ w, Col::NgoaiGioThuong, false, Part::Cells, project });
    if (screen != Screen::Admin)
        m_rows.append({ w, Col::PartTime, false, Part::Cells, project });
    // The separator belongs to the worker above it and is left out after the last one. It carries
    // the CongThuongChu kind, so a search by kind has to test the separator flag as well.
    if (screen != Screen::All && w + 1 < m_workers.size())
        m_rows.append({ w, Col::CongThuongChu, true, Part::Cells, project });
}

// In a single-project grid row.project is 0 and means nothing, since m_projects is empty there;
// the department is returned instead.
const QString &TimesheetGridModel::projectOf(const GridRow &row) const
{
    return m_all ? m_projects[row.project] : m_department;
}

// The combined All grid has a column for the row label between the worker and the days, so its
// days start at 2. Elsewhere the label shares column 0. Every conversion between column and day
// goes through this offset.
int TimesheetGridModel::firstDayColumn() const
{
    return m_state->screen() == Screen::All && isCombined() ? 2 : 1;
}

// Works only in a single-project grid: with all projects shown m_firstRow stays empty and the
// result is -1, because a worker code alone could match several sections.
int TimesheetGridModel::rowOf(const QString &maNV, Col kind) const
{
    const int first = m_firstRow.value(maNV, -1);
    if (first < 0)
        return -1;
    const int worker = m_rows[first].worker;
    // A worker's rows are adjacent, so the scan ends at the first row of another worker.
    for (int r = first; r < m_rows.size() && m_rows[r].worker == worker; ++r)
        if (!m_rows[r].separator && m_rows[r].kind == kind)
            return r;
    return -1;
}

int TimesheetGridModel::rowOf(const QString &project, const QString &maNV, Col kind) const
{
    if (!m_all)
        return project == m_department ? rowOf(maNV, kind) : -1;
    const int strip = stripRowOf(project);
    if (strip < 0)
        return -1;
    // Starts past the strip and the header, which take two rows, and ends at the section's
    // divider, the first row that isn't Cells. A match can't come from another project.
    for (int r = strip + 2; r < m_rows.size() && m_rows[r].part == Part::Cells; ++r) {
        const GridRow &row = m_rows[r];
        if (!row.separator && row.kind == kind && m_workers[row.worker] == maNV)
            return r;
    }
    return -1;
}

int TimesheetGridModel::stripRowOf(const QString &project) const
{
    const qsizetype p = m_projects.indexOf(project);
    return p < 0 ? -1 : m_stripRows[p];
}

// Days are looked up by value because the list need not start at 1. With days 29, 30 and 31 in the
// combined All grid, day 30 has index 1 and so column 3; a day not listed gives -1.
int TimesheetGridModel::columnOfDay(int day) const
{
    const int i = int(m_days.indexOf(day));
    return i < 0 ? -1 : i + firstDayColumn();
}

int TimesheetGridModel::rowHeight(int row) const
{
    const GridRow &r = m_rows[row];
    // Tested before the part, because a separator's part is Cells and it would otherwise get a
    // full row height.
    if (r.separator)
        return 4;
    switch (r.part) {
    case Part::Strip:
        // The 16 pixels are the 7 above and 9 below the text in TimesheetGridView::paintEvent(),
        // which uses the same font; change them together.
        return QFontMetrics(gridFont(18, true)).height() + 16;
    case Part::Header:
        return 36;
    case Part::Divider:
        return 32;
    case Part::Cells:
        break;
    }
    const bool all = m_state->screen() == Screen::All;
    // The first combined row is taller because it holds more text: code, name and label stacked in
    // one cell, or code and name on the All screen. A worker there takes 52 + 44 + 44 = 140
    // pixels.
    if (isCombined())
        return r.kind == Col::CongThuongChu ? (all ? 52 : 66) : 44;
    return all ? 44 : 50;
}

int TimesheetGridModel::columnWidth(int column) const
{
    if (m_state->screen() == Screen::All)
        return column < firstDayColumn() ? 50 : 60;
    return column == 0 ? 100 : 70;
}

// A valid parent has no children: this is a flat table.
int TimesheetGridModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(m_rows.size());
}

int TimesheetGridModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : firstDayColumn() + int(m_days.size());
}

QVariant TimesheetGridModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal)
        return {};
    if (role == Qt::DisplayRole) {
        if (section == 0)
            return QStringLiteral("Mã NV");
        if (section < firstDayColumn())
            return QStringLiteral("Loại");
        return QString::number(m_days.value(section - firstDayColumn()));
    }
    if (role == Qt::FontRole)
        return gridFont(13, true);
    // This icon is also the switch for the header click: the view asks for the palette info only
    // when section 0 has a decoration, so the screens without worker colours don't react.
    if (role == Qt::DecorationRole && section == 0
        && (m_state->screen() == Screen::Worker || m_state->screen() == Screen::Admin)) {
        QPixmap pix(16, 16);
        pix.fill(Qt::transparent);
        QPainter p(&pix);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(Qt::NoPen);
        const QColor dots[] = { QColor(0xFB, 0xC0, 0x2D), QColor(0xE5, 0x39, 0x35),
            QColor(0x43, 0xA0, 0x47), QColor(0x1E, 0x88, 0xE5) };
        const QPointF at[] = { { 4, 4 }, { 12, 4 }, { 4, 12 }, { 12, 12 } };
        for (int i = 0; i < 4; ++i) {
            p.setBrush(dots[i]);
            p.drawEllipse(at[i], 3, 3);
        }
        return QIcon(pix);
    }
    return {};
}

Qt::ItemFlags TimesheetGridModel::flags(const QModelIndex &index) const
{
    if (!index.isValid())
        return Qt::NoItemFlags;
    if (m_rows[index.row()].part != Part::Cells)
        return Qt::NoItemFlags;
    Qt::ItemFlags f = Qt::ItemIsEnabled;
    // Four conditions must hold: a day column, a row that isn't a separator, no loading in
    // progress, and a day that was open at the last rebuild. setData() checks these flags again,
    // so an editor already open stops writing once loading begins.
    if (index.column() >= firstDayColumn() && !m_rows[index.row()].separator && !m_loading
        && data(index, EditableRole).toBool())
        f |= Qt::ItemIsEditable;
    return f;
}

// The order of the checks matters. Part and project are answered for every row, then band rows
// leave, then separators leave, and only after that is row.worker used as an index.
QVariant TimesheetGridModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() >= m_rows.size())
        return {};
    const GridRow &row = m_rows[index.row()];
    const Screen screen = m_state->screen();
    if (role == PartRole)
        return int(row.part);
    if (role == ProjectRole)
        return projectOf(row);
    if (row.part != Part::Cells) {
        if (role == Qt::DisplayRole && row.part == Part::Strip)
            return index.column() == 0 ? projectOf(row) : QString();
        // Section headers reuse the horizontal header's texts, so both show the same titles and
        // day numbers.
        if (role == Qt::DisplayRole && row.part == Part::Header)
            return headerData(index.column(), Qt::Horizontal, Qt::DisplayRole);
        return {};
    }
    if (role == SeparatorRole)
        return row.separator;
    if (role == KindRole)
        return int(row.kind);
    if (row.separator) {
        if (role == Qt::BackgroundRole)
            return GridSeparator;
        return {};
    }
    const QString &maNV = m_workers[row.worker];
    if (role == WorkerRole)
        return maNV;
    if (role == Qt::BackgroundRole) {
        const std::optional<QRgb> mark = (screen == Screen::Worker || screen == Screen::Admin)
            ? m_state->colorOf(maNV)
            : std::nullopt;
        // An invalid value means no mark, and the delegate then paints the cell white. Below the
        // first combined row, an unmarked worker gets a grey instead.
        if (!isCombined())
            return mark ? QVariant(QColor::fromRgba(*mark)) : QVariant();
        if (row.kind == Col::CongThuongChu)
            return mark ? QVariant(QColor::fromRgba(*mark)) : QVariant();
        if (row.kind == Col::NgoaiGioThuong)
            return mark ? gridTint(*mark, 0.7) : GridGrey100;
        return mark ? gridTint(*mark, 0.85) : GridGrey50;
    }
    // Code and name appear once for each worker, on the first row. The later rows return empty
    // text, which also makes a click on them do nothing in the view.
    const bool firstRow = m_workerFirstRow[row.worker] == index.row();
    if (index.column() < firstDayColumn()) {
        const bool labelColumn = index.column() == 1;
        switch (role) {
        case Qt::DisplayRole:
            return firstRow && !labelColumn ? maNV : QString();
        case NameRole: {
            if (!firstRow || labelColumn)
                return QString();
            // The All screen keeps names by project, so the row's project is needed to find the
            // right one.
            if (screen == Screen::All)
                return m_state->staffNamesByDept.value(projectOf(row)).value(maNV);
            return m_state->staffNames.value(maNV);
        }
        case LabelRole:
            // On the All screen the label belongs to column 1 only; on the others it is returned
            // for column 0, under the name.
            if (!isCombined() || (screen == Screen::All && !labelColumn))
                return QString();
            if (row.kind == Col::CongThuongChu)
                return QStringLiteral("Công chữ");
            return row.kind == Col::NgoaiGioThuong ? QStringLiteral("NG thường")
                                                   : QStringLiteral("Part time");
        default:
            return {};
        }
    }
    const int day = m_days.value(index.column() - firstDayColumn());
    return dayData(row, day, role);
}

// Day, loading and editable are answered before the state is asked for a value, so these frequent
// queries stay cheap.
QVariant TimesheetGridModel::dayData(const GridRow &row, int day, int role) const
{
    const Screen screen = m_state->screen();
    const QString &maNV = m_workers[row.worker];
    switch (role) {
    case DayRole:
        return day;
    case LoadingRole:
        return m_loading;
    case EditableRole:
        return m_editableDays.contains(day);
    default:
        break;
    }
    const bool code = row.kind == Col::CongThuongChu;
    // A day without a value reads as "Ro" for codes and "0" for numbers. StrongRole compares with
    // the same two texts, so an absent value and a stored default look alike.
    const QString stored = m_state->attendanceForDay(projectOf(row), maNV, day, row.kind)
                               .value_or(code ? QStringLiteral("Ro") : QStringLiteral("0"));
    const bool marked = screen == Screen::Worker || screen == Screen::Admin;
    switch (role) {
    case StoredRole:
        return stored;
    case Qt::DisplayRole:
    case ShownRole: {
        // Numbers, and everything on Worker2, are shown as stored. Other codes are reduced to
        // their base so that they match an entry of the drop-down.
        if (!code || screen == Screen::Worker2)
            return stored;
        const QString base = extractCongThuongChuBase(stored);
        if (m_state->codeOptions().contains(base))
            return base;
        // A base that isn't among the options is replaced for display only; StoredRole still gives
        // the real text. first() needs codeOptions() to have at least one entry.
        return screen == Screen::All ? QStringLiteral("Ro") : m_state->codeOptions().first();
    }
    case SuffixRole:
        // Returns the whole stored code, not just its suffix. The delegate prints it as a second
        // line below the base.
        return marked && code && leaveSuffixOf(stored) != LeaveSuffix::None ? stored : QString();
    case StrongRole:
        if (!marked)
            return false;
        // Codes are emphasised in any grid, numbers only in the combined one. In a grid of a
        // single number kind no cell is strong.
        if (code)
            return stored != QLatin1String("Ro");
        return isCombined() && stored != QLatin1String("0");
    default:
        return {};
    }
}

// Turns typed text into what is sent to the state. Worker2 passes everything through, even an
// empty text; elsewhere empty becomes "0", and the remaining text is filtered by screen and kind.
QString TimesheetGridModel::passedText(
    Screen screen, Col kind, bool combinedPartTime, const QString &typed)
{
    if (screen == Screen::Worker2)
        return typed;
    if (typed.isEmpty())
        return QStringLiteral("0");
    switch (screen) {
    case Screen::Worker:
        return combinedPartTime ? numtext::keepDigits(typed) : numtext::keepDigitsAndPoints(typed);
    case Screen::Admin:
        return numtext::keepDigitsAndPoints(typed);
    case Screen::All:
        return gridIsWholeKind(kind) ? numtext::keepDigits(typed)
                                     : numtext::keepDigitsAndFirstPoint(typed);
    // Already returned above; the case is here so that the switch names this screen too.
    case Screen::Worker2:
        break;
    }
    return typed;
}

// The drop-down offers codes without the leave suffix, so on Worker and Admin the suffix of the
// stored code is put back after a pick. Without that, choosing another code would drop the leave
// mark. On the other screens the pick replaces the code as it is.
QString TimesheetGridModel::chosenCode(Screen screen, const QString &stored, const QString &chosen)
{
    if (screen != Screen::Worker && screen != Screen::Admin)
        return chosen;
    return chosen + suffixText(leaveSuffixOf(stored));
}

// Called for each keystroke and each pick, not once when the editor closes. It returns true only
// if the state reports a change, so repeated input with the same result sends no signals.
bool TimesheetGridModel::setData(const QModelIndex &index, const QVariant &value, int role)
{
    if (role != Qt::EditRole || !(flags(index) & Qt::ItemIsEditable))
        return false;
    const GridRow row = m_rows[index.row()];
    const QString maNV = m_workers[row.worker];
    const QString project = projectOf(row);
    const int day = m_days.value(index.column() - firstDayColumn());
    const Screen screen = m_state->screen();
    const QString text = value.toString();
    bool changed = false;
    if (row.kind == Col::CongThuongChu) {
        if (screen == Screen::All) {
            // On the All screen a code is written together with the day value derived from it, in
            // a single update.
            changed = m_state->updateAttendanceWithPhanLoai(
                project, maNV, day, text, standardDayValueText(text));
        } else {
            // The stored text is read before the update, because chosenCode() takes the suffix
            // from the old value.
            const QString stored = data(index, StoredRole).toString();
            changed = m_state->updateAttendance(
                maNV, day, QStringLiteral("CongThuongChu"), chosenCode(screen, stored, text));
        }
    } else {
        const bool combinedPartTime = isCombined() && row.kind == Col::PartTime;
        const QString passed = passedText(screen, row.kind, combinedPartTime, text);
        changed = screen == Screen::All
            ? m_state->updateAttendance(project, maNV, day, columnName(row.kind), passed)
            : m_state->updateAttendance(maNV, day, columnName(row.kind), passed);
    }
    if (!changed)
        return false;
    // A created record answers for every row of the worker on that day.
    const int first = m_workerFirstRow[row.worker];
    // Extends the range over the worker's adjacent rows, a trailing separator included. For the
    // first worker on the combined Worker screen, an edit in row 1 refreshes rows 0 to 3 of that
    // day's column.
    int last = first;
    while (last + 1 < m_rows.size() && m_rows[last + 1].worker == row.worker)
        ++last;
    Q_EMIT dataChanged(this->index(first, index.column()), this->index(last, index.column()));
    Q_EMIT edited();
    return true;
}

// ---------------------------------------------------------------- delegate

void TimesheetGridDelegate::paint(
    QPainter *p, const QStyleOptionViewItem &option, const QModelIndex &index) const
{
    // The drawing below relies on this model's roles and columns, so a different model gets the
    // standard look.
    const auto *model = qobject_cast<const TimesheetGridModel *>(index.model());
    if (!model)
        return QStyledItemDelegate::paint(p, option, index);
    const auto part = TimesheetGridModel::Part(index.data(TimesheetGridModel::PartRole).toInt());
    if (part == TimesheetGridModel::Part::Header) {
        // A section's own header row, drawn as the header of the other screens.
        p->save();
        p->fillRect(option.rect, GridHeader);
        p->setFont(gridFont(13, true));
        p->setPen(QColor(0x21, 0x21, 0x21));
        p->drawText(option.rect.adjusted(4, 4, -4, -4), Qt::AlignCenter, index.data().toString());
        p->restore();
        return;
    }
    if (part != TimesheetGridModel::Part::Cells)
        return; // the strips and dividers are the view's, the whole width
    p->save();
    const QRect r = option.rect;
    const QVariant bg = index.data(Qt::BackgroundRole);
    p->fillRect(r, bg.isValid() ? bg.value<QColor>() : QColor(Qt::white));
    if (index.data(TimesheetGridModel::SeparatorRole).toBool()) {
        p->restore();
        return;
    }
    const Col kind = Col(index.data(TimesheetGridModel::KindRole).toInt());
    // Left columns: up to three lines, each with its own font and colour at the same position in
    // three parallel lists, drawn as one block.
    if (index.column() < model->firstDayColumn()) {
        const QString code = index.data(Qt::DisplayRole).toString();
        const QString name = index.data(TimesheetGridModel::NameRole).toString();
        const QString label = index.data(TimesheetGridModel::LabelRole).toString();
        const bool all = model->screen() == Screen::All;
        QStringList lines;
        QList<QFont> fonts;
        QList<QColor> colors;
        if (!code.isEmpty()) {
            lines << code;
            fonts << gridFont(12, false);
            colors << QColor(0x21, 0x21, 0x21);
            lines << name;
            fonts << gridFont(all ? 11 : 12, true);
            colors << (kind == Col::CongThuongChu || !model->isCombined() ? QColor(0x21, 0x21, 0x21)
                                                                          : GridDarkGrey);
        }
        if (!label.isEmpty()) {
            lines << label;
            const bool boldLabel = all;
            fonts << gridFont(10, boldLabel);
            colors << GridDarkGrey;
        }
        int total = 0;
        for (const QFont &f : fonts)
            total += QFontMetrics(f).height();
        // Centres the block vertically: 44 pixels of text in a height of 66 start 11 below the
        // top. Text taller than the cell starts at the top edge rather than above it.
        int y = r.top() + std::max(0, (r.height() - total) / 2);
        for (int i = 0; i < lines.size(); ++i) {
            const QFontMetrics fm(fonts[i]);
            p->setFont(fonts[i]);
            p->setPen(colors[i]);
            const QRect line(r.left() + 4, y, r.width() - 8, fm.height());
            p->drawText(line, Qt::AlignLeft | Qt::AlignVCenter,
                fm.elidedText(lines[i], Qt::ElideRight, line.width()));
            y += fm.height();
        }
        p->restore();
        return;
    }
    if (index.data(TimesheetGridModel::LoadingRole).toBool()) {
        p->setRenderHint(QPainter::Antialiasing);
        p->setPen(QPen(QColor(0x90, 0xCA, 0xF9), 2));
        // Qt counts arcs in sixteenths of a degree, so this starts at twelve o'clock and runs
        // three quarters of a circle anticlockwise. It takes the place of the value while loading.
        p->drawArc(QRectF(r.center().x() - 6, r.center().y() - 6, 12, 12), 90 * 16, 270 * 16);
        p->restore();
        return;
    }
    const bool editable = index.data(TimesheetGridModel::EditableRole).toBool();
    const QString shown = index.data(TimesheetGridModel::ShownRole).toString();
    const bool strong = index.data(TimesheetGridModel::StrongRole).toBool();
    if (kind == Col::CongThuongChu) {
        const QString suffix = index.data(TimesheetGridModel::SuffixRole).toString();
        const QRect box = r.adjusted(3, 3, -3, -3);
        const QFont main = gridFont(13, strong);
        const QFont small = gridFont(10, true);
        const int mainH = QFontMetrics(main).height();
        const int smallH = suffix.isEmpty() ? 0 : QFontMetrics(small).height();
        // Base and suffix are centred together. With no suffix smallH is 0 and the base alone sits
        // in the middle.
        const int top = box.top() + (box.height() - mainH - smallH) / 2;
        p->setFont(main);
        p->setPen(strong ? GridBlue : QColor(0x21, 0x21, 0x21));
        // The text stops 12 pixels short of the box's right edge, which leaves the arrow its room
        // even in cells that don't show one.
        p->drawText(QRect(box.left() + 2, top, box.width() - 14, mainH),
            Qt::AlignLeft | Qt::AlignVCenter, shown);
        // The drop-down's arrow.
        if (editable) {
            QPainterPath arrow;
            const QPointF c(box.right() - 6, top + mainH / 2.0);
            arrow.moveTo(c.x() - 3.5, c.y() - 1.5);
            arrow.lineTo(c.x(), c.y() + 2);
            arrow.lineTo(c.x() + 3.5, c.y() - 1.5);
            p->setRenderHint(QPainter::Antialiasing);
            p->setPen(QPen(GridDarkGrey, 1.5));
            p->drawPath(arrow);
        }
        if (!suffix.isEmpty()) {
            p->setFont(small);
            p->setPen(GridPurple);
            p->drawText(QRect(box.left() + 2, top + mainH, box.width() - 4, smallH),
                Qt::AlignLeft | Qt::AlignVCenter, suffix);
        }
        p->restore();
        return;
    }
    const bool partTimeRow = model->isCombined() && kind == Col::PartTime;
    const QColor accent = partTimeRow ? GridGreen : GridBlue;
    // The cap keeps a margin around the field: a 70-pixel column gives 60, a 60-pixel column on
    // the All screen gives 50. Narrower cells shrink the field with them.
    const int fieldWidth = model->screen() != Screen::All ? std::min(60, r.width() - 6)
                                                          : std::min(50, r.width() - 6);
    QRect field(0, 0, fieldWidth, std::min(r.height() - 6, 40));
    field.moveCenter(r.center());
    QColor fill = strong ? accent : QColor(Qt::white);
    // About 10% opacity for the accent and 70% for white, so the worker's row colour shows through
    // in both cases.
    fill.setAlpha(strong ? 26 : 179);
    p->setRenderHint(QPainter::Antialiasing);
    p->setBrush(fill);
    p->setPen(editable ? QPen(QColor(0xBD, 0xBD, 0xBD)) : Qt::NoPen);
    // The half-pixel inset puts the one-pixel outline on pixel centres, which keeps it sharp with
    // antialiasing on.
    p->drawRoundedRect(QRectF(field).adjusted(0.5, 0.5, -0.5, -0.5), 4, 4);
    p->setFont(gridFont(13, strong));
    p->setPen(strong ? accent : (editable ? GridDarkGrey : QColor(0x9E, 0x9E, 0x9E)));
    p->drawText(field.adjusted(4, 0, -6, 0), Qt::AlignRight | Qt::AlignVCenter, shown);
    p->restore();
}

QWidget *TimesheetGridDelegate::createEditor(
    QWidget *parent, const QStyleOptionViewItem &, const QModelIndex &index) const
{
    // The editors write to the model themselves, so the const index and delegate have to be made
    // mutable here.
    auto *model
        = const_cast<TimesheetGridModel *>(qobject_cast<const TimesheetGridModel *>(index.model()));
    if (!model)
        return nullptr;
    const Col kind = Col(index.data(TimesheetGridModel::KindRole).toInt());
    // A plain index could go stale while the editor is open. A persistent one turns invalid on a
    // model reset, and the handlers then skip the write.
    const QPersistentModelIndex at(index);
    auto *self = const_cast<TimesheetGridDelegate *>(this);
    if (kind == Col::CongThuongChu) {
        auto *combo = new QComboBox(parent);
        combo->setObjectName(QStringLiteral("dayCodeEditor"));
        combo->addItems(model->codeOptions());
        if (model->screen() == Screen::Worker || model->screen() == Screen::Admin) {
            for (int i = 0; i < combo->count(); ++i) {
                // Matches the strong style of the cells: each code but "Ro" is blue and bold in
                // the list as well.
                if (combo->itemText(i) == QLatin1String("Ro"))
                    continue;
                combo->setItemData(i, GridBlue, Qt::ForegroundRole);
                combo->setItemData(i, gridFont(13, true), Qt::FontRole);
            }
        }
        // activated fires for the user's picks only, so filling the editor from code doesn't write
        // to the model.
        connect(combo, &QComboBox::activated, combo, [combo, model, at, self](int i) {
            const QString chosen = combo->itemText(i);
            // setData() emits signals, and whatever they trigger may delete this editor. The
            // guarded pointer becomes null in that case and closeEditor isn't sent for a dead
            // widget.
            QPointer<QComboBox> guard(combo);
            if (at.isValid())
                model->setData(at, chosen);
            if (guard)
                Q_EMIT self->closeEditor(guard);
        });
        // The view places and shows the editor only after this method returns, so the popup waits
        // for the next turn of the event loop. With combo as context, the call is dropped if the
        // editor is gone by then.
        QTimer::singleShot(0, combo, [combo] { combo->showPopup(); });
        return combo;
    }
    auto *field = new QLineEdit(parent);
    field->setObjectName(QStringLiteral("numberEditor"));
    field->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    const bool whole = gridIsWholeKind(kind);
    // Hints only steer on-screen keyboards and block nothing; the filtering happens in
    // passedText().
    field->setInputMethodHints(whole ? Qt::ImhDigitsOnly : Qt::ImhFormattedNumbersOnly);
    QFont f = field->font();
    f.setPixelSize(13);
    field->setFont(f);
    // textEdited ignores setText(), so the initial fill isn't written back. The field keeps what
    // was typed even where the model stores something else: a cleared field stays empty while "0"
    // is sent, except on Worker2.
    connect(field, &QLineEdit::textEdited, field, [model, at](const QString &text) {
        if (at.isValid())
            model->setData(at, text);
    });
    return field;
}

void TimesheetGridDelegate::setEditorData(QWidget *editor, const QModelIndex &index) const
{
    // Filled once: later refreshes of the cell must not touch what the user
    // is typing or where the caret is.
    if (editor->property("vxFilled").toBool())
        return;
    // The mark sits on the widget, so each new editor is filled once from the cell.
    editor->setProperty("vxFilled", true);
    const QString shown = index.data(TimesheetGridModel::ShownRole).toString();
    if (auto *combo = qobject_cast<QComboBox *>(editor)) {
        QSignalBlocker block(combo);
        // If no entry matches, a combo box that isn't editable keeps its current item.
        combo->setCurrentText(shown);
    } else if (auto *field = qobject_cast<QLineEdit *>(editor)) {
        field->setText(shown);
        // With all text selected, the first key typed replaces the old number instead of adding to
        // it.
        field->selectAll();
    }
}

// The base version would write the editor's content again on commit. Left empty, opening and
// leaving a cell without input changes nothing.
void TimesheetGridDelegate::setModelData(QWidget *, QAbstractItemModel *, const QModelIndex &) const
{
    // Every keystroke and every pick already went to the cell update.
}

void TimesheetGridDelegate::updateEditorGeometry(
    QWidget *editor, const QStyleOptionViewItem &option, const QModelIndex &) const
{
    QRect r = option.rect.adjusted(2, 2, -2, -2);
    // Number fields are capped at 40 pixels and centred, like the field that paint() draws; the
    // drop-down fills the cell apart from the 2-pixel inset.
    if (qobject_cast<QLineEdit *>(editor) && r.height() > 40) {
        QRect field(0, 0, r.width(), 40);
        field.moveCenter(r.center());
        r = field;
    }
    editor->setGeometry(r);
}

// ---------------------------------------------------------------- view

TimesheetGridView::TimesheetGridView(TimesheetGridModel *model, QWidget *parent)
    : QTableView(parent)
    , m_model(model)
{
    setObjectName(QStringLiteral("timesheetGrid"));
    setModel(model);
    setItemDelegate(new TimesheetGridDelegate(this));
    // Any trigger opens the editor, a single click included. The model's flags decide which cells
    // accept it.
    setEditTriggers(QAbstractItemView::AllEditTriggers);
    setSelectionMode(QAbstractItemView::NoSelection);
    setFocusPolicy(Qt::StrongFocus);
    setShowGrid(true);
    setGridStyle(Qt::SolidLine);
    setStyleSheet(
        QStringLiteral("QTableView { gridline-color: #E0E0E0; background: white; }"
                       " QHeaderView::section { background: #EEEEEE; border: none;"
                       " border-right: 1px solid #E0E0E0; border-bottom: 1px solid #E0E0E0;"
                       " padding: 4px; }"));
    verticalHeader()->hide();
    verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    // Separator rows are 4 pixels high; the style's own minimum section size could otherwise force
    // them larger.
    verticalHeader()->setMinimumSectionSize(1);
    horizontalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    horizontalHeader()->setHighlightSections(false);
    // Same height as the Header rows that replace this header when all projects are shown.
    horizontalHeader()->setFixedHeight(36);
    horizontalHeader()->setSectionsClickable(true);
    setHorizontalScrollMode(QAbstractItemView::ScrollPerPixel);
    setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    connect(horizontalHeader(), &QHeaderView::sectionClicked, this, [this](int section) {
        if (section == 0 && !m_model->headerData(0, Qt::Horizontal, Qt::DecorationRole).isNull())
            Q_EMIT paletteInfoRequested();
    });
    if (model->isAllProjects())
        horizontalHeader()->hide(); // each project's section has its own header row
    // Only column 0 of a worker's first row has a code to report. Bands are ruled out by the part,
    // since a strip's display text is a project and not a worker.
    connect(this, &QAbstractItemView::clicked, this, [this](const QModelIndex &index) {
        if (index.column() != 0
            || index.data(TimesheetGridModel::PartRole).toInt() != int(TimesheetGridModel::Part::Cells))
            return;
        const QString code = index.data(Qt::DisplayRole).toString();
        if (!code.isEmpty())
            Q_EMIT m_model->nameTapped(code);
    });
    // Connected after setModel(), so the view and its headers have handled the reset and know the
    // new section counts before sizes are set.
    connect(model, &QAbstractItemModel::modelReset, this, &TimesheetGridView::applySizes);
    // The model may have been filled before the view existed, in which case no reset will come for
    // those rows.
    applySizes();
}

void TimesheetGridView::applySizes()
{
    // A header that repaints takes every section's position for each resize:
    // quadratic in the rows of a long grid.
    verticalHeader()->setUpdatesEnabled(false);
    horizontalHeader()->setUpdatesEnabled(false);
    for (int c = 0; c < m_model->columnCount(); ++c)
        setColumnWidth(c, m_model->columnWidth(c));
    for (int r = 0; r < m_model->rowCount(); ++r)
        setRowHeight(r, m_model->rowHeight(r));
    // Both headers must be switched on again before leaving, or they would stay frozen.
    verticalHeader()->setUpdatesEnabled(true);
    horizontalHeader()->setUpdatesEnabled(true);
    viewport()->update();
}

// The base class paints the cells first, then the bands go over them across the viewport's full
// width, which a delegate limited to single cells can't cover. A single-project grid has no bands
// and returns early.
void TimesheetGridView::paintEvent(QPaintEvent *event)
{
    QTableView::paintEvent(event);
    if (!m_model->isAllProjects() || m_model->rowCount() == 0)
        return;
    QPainter p(viewport());
    const int width = viewport()->width();
    // rowAt() gives -1 below the last row. The range then begins at the first row or ends at the
    // last one, which may repaint more than needed but misses no band.
    const int first = std::max(0, rowAt(event->rect().top()));
    int last = rowAt(event->rect().bottom());
    if (last < 0)
        last = m_model->rowCount() - 1;
    for (int r = first; r <= last; ++r) {
        const auto part = m_model->partOf(r);
        const QRect row(0, rowViewportPosition(r), width, rowHeight(r));
        if (part == TimesheetGridModel::Part::Header) {
            // The header's band goes on past the last column, as a header does.
            const int end = columnViewportPosition(m_model->columnCount() - 1)
                + columnWidth(m_model->columnCount() - 1);
            // The delegate has already drawn the header's cells, so only the space to the right of
            // them is filled.
            if (end < width)
                p.fillRect(QRect(end, row.top(), width - end, row.height()), GridHeader);
            continue;
        }
        if (part != TimesheetGridModel::Part::Strip && part != TimesheetGridModel::Part::Divider)
            continue;
        if (part == TimesheetGridModel::Part::Divider) {
            p.fillRect(row, Qt::white);
            // The line takes 2 of the divider's 32 pixels, with 15 above and 15 below.
            p.fillRect(QRect(0, row.top() + 15, width, 2), GridLine);
            continue;
        }
        p.fillRect(row, GridStrip);
        const QFont font = gridFont(18, true);
        p.setFont(font);
        p.setPen(palette().color(QPalette::WindowText));
        // The strip's padding and the label's own indent.
        const QRect text = row.adjusted(17, 7, -12, -9);
        p.drawText(text, Qt::AlignLeft | Qt::AlignVCenter,
            QFontMetrics(font).elidedText(m_model->index(r, 0).data().toString(), Qt::ElideRight, text.width()));
    }
}

// The height that shows every row without vertical scrolling. Rows are summed from the model, and
// the horizontal scroll bar's height is counted whether or not the bar is visible.
int TimesheetGridView::contentHeight() const
{
    int h = horizontalHeader()->height() + 2 * frameWidth();
    for (int r = 0; r < m_model->rowCount(); ++r)
        h += m_model->rowHeight(r);
    return h + horizontalScrollBar()->sizeHint().height();
}

} // namespace vx::timesheets
