/*
 * Shows a project's workers in a table where status, support positions and note can be edited, and
 * saves the changed workers as new history records. loadData joins staff, profiles and history
 * into m_rows and into maps keyed by worker code, which the table model reads directly. Edits from
 * the cell editors and the support dialog go through the setters, which update a map, mark the
 * worker as changed and repaint his rows. saveChanges takes a copy of the changed workers, then
 * sends and stores them one after another. Rows without a worker code are listed but cannot be
 * edited.
 */
#include "projects/supervision/staff_status_tab.h"

#include <QComboBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QStackedLayout>
#include <QAbstractTableModel>
#include <QPainter>
#include <QStyledItemDelegate>
#include <QTableView>
#include <QTimer>
#include <QVBoxLayout>

#include "core/clock.h"
#include "core/errors.h"
#include "core/navigator.h"
#include "core/running_writes.h"
#include "core/uuid.h"
#include "data/db_helper.h"
#include "data/table_lock.h"
#include "projects/supervision/supervision_support.h"
#include "projects/supervision/support_check_list.h"
#include "session/http_client.h"
#include "ui/barrier_dialog.h"
#include "ui/page_header.h"
#include "ui/plain_label.h"

using vx::data::DBHelper;

namespace vx::supervision {

// Picks the newest record by date, then by time text. On a full tie the later row in the list
// wins, because the time is compared with >=. For equal dates with times "07:30", "16:05" and
// "16:05", the third row is kept. An empty list gives no record.
std::optional<QVariantMap> latestStaffingRecord(const QList<QVariantMap> &rows)
{
    std::optional<QVariantMap> kept;
    qint64 keptAt = 0;
    QString keptGio;
    for (const QVariantMap &row : rows) {
        // A date that cannot be read counts as the smallest possible value, so such a record loses
        // to one with a later date but is still returned when there is nothing better.
        const qint64 at = microsecondsOf(row.value(QStringLiteral("Ngay")).toString())
                              .value_or(std::numeric_limits<qint64>::min());
        const QString gio = row.value(QStringLiteral("Gio")).toString();
        if (!kept || at > keptAt || (at == keptAt && gio >= keptGio)) {
            kept = row;
            keptAt = at;
            keptGio = gio;
        }
    }
    return kept;
}

namespace status_tab_detail {

// Makes a database null and an empty text look the same to the callers, which then need to test
// just isEmpty().
QString textOrEmpty(const QVariant &v)
{
    return vx::data::value::isNull(v) ? QString() : vx::data::value::textForm(v);
}

// Undoes the ", " join used for saving: "A, ,B" gives A and B, since pieces are trimmed and blank
// ones dropped.
QStringList splitSupport(const QString &joined)
{
    QStringList out;
    for (const QString &piece : joined.split(QLatin1Char(','))) {
        const QString t = piece.trimmed();
        if (!t.isEmpty())
            out << t;
    }
    return out;
}

// The order is the column order of the table. It must stay in step with the titles in headerData
// and the 5 returned by columnCount.
enum Column { ColCode, ColName, ColStatus, ColSupport, ColNote };
// Serves as the note column's size hint and as its lower limit in buildTable.
constexpr int NoteWidth = 200;

} // namespace status_tab_detail
} // namespace vx::supervision

namespace std_detail = vx::supervision::status_tab_detail;

// The workers as table rows; the texts come from the tab's own maps.
class StaffStatusTab::Model final : public QAbstractTableModel {
public:
    // The tab is both the QObject parent and the data source. The model keeps no copy, so a change
    // in the tab's maps reaches the view through rowChanged or reset.
    explicit Model(StaffStatusTab *tab)
        : QAbstractTableModel(tab)
        , m_tab(tab)
    {
    }
    // Called by buildTable once m_rows has been replaced. The view then drops its old indexes and
    // any open editor.
    void reset()
    {
        beginResetModel();
        endResetModel();
    }
    void rowChanged(int row) { Q_EMIT dataChanged(index(row, 0), index(row, columnCount() - 1)); }
    int rowCount(const QModelIndex &parent = {}) const override
    {
        // The table is flat, so a valid parent has no children.
        return parent.isValid() ? 0 : int(m_tab->m_rows.size());
    }
    int columnCount(const QModelIndex &parent = {}) const override { return parent.isValid() ? 0 : 5; }
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override
    {
        static const QStringList titles { QStringLiteral("MaNV"), QStringLiteral("Họ tên"),
            QStringLiteral("Trạng thái"), QStringLiteral("Hỗ trợ"), QStringLiteral("Phương án") };
        if (orientation == Qt::Horizontal && role == Qt::DisplayRole && section < titles.size())
            return titles.at(section);
        return {};
    }
    Qt::ItemFlags flags(const QModelIndex &index) const override
    {
        // Status and note are edited in place; support is not marked editable because a click on
        // it opens a dialog instead. A row without a code gets no editable cell, since its value
        // would have no key to be stored under.
        Qt::ItemFlags f = Qt::ItemIsEnabled;
        if ((index.column() == std_detail::ColStatus || index.column() == std_detail::ColNote)
            && !m_tab->codeOfRow(index.row()).isNull())
            f |= Qt::ItemIsEditable;
        return f;
    }
    QVariant data(const QModelIndex &index, int role) const override
    {
        if (!index.isValid())
            return {};
        const QString code = m_tab->codeOfRow(index.row());
        const bool hasCode = !code.isNull();
        const int c = index.column();
        // Empty values show a prompt in place of the text. For the note the prompt is limited to
        // the display role, so the edit role returns the real, empty note.
        if (role == Qt::DisplayRole || role == Qt::EditRole) {
            if (c == std_detail::ColCode)
                return code;
            if (c == std_detail::ColName)
                return m_tab->m_rows.at(index.row()).value(QStringLiteral("Ho_ten")).toString();
            if (!hasCode)
                return QString(); // nothing to keep a status under
            if (c == std_detail::ColStatus) {
                const QString status = m_tab->m_status.value(code);
                return status.isEmpty() ? QStringLiteral("Chọn trạng thái") : status;
            }
            if (c == std_detail::ColSupport) {
                const QStringList support = m_tab->m_support.value(code);
                return support.isEmpty() ? QStringLiteral("Chọn vị trí hỗ trợ...") : support.join(QStringLiteral(", "));
            }
            if (c == std_detail::ColNote) {
                const QString note = m_tab->m_note.value(code);
                return note.isEmpty() && role == Qt::DisplayRole ? QStringLiteral("Nhập phương án...") : note;
            }
        }
        if (role == Qt::ForegroundRole && hasCode) {
            // Uses the same emptiness tests as the prompts above, so a prompt is grey and a real
            // value black. A change to one set of conditions needs the same change in the other.
            const bool hint = (c == std_detail::ColStatus && m_tab->m_status.value(code).isEmpty())
                || (c == std_detail::ColSupport && m_tab->m_support.value(code).isEmpty())
                || (c == std_detail::ColNote && m_tab->m_note.value(code).isEmpty());
            return hint ? QColor(0x9E, 0x9E, 0x9E) : QColor(Qt::black);
        }
        if (role == Qt::FontRole && hasCode && c == std_detail::ColSupport
            && m_tab->m_support.value(code).isEmpty()) {
            QFont f;
            f.setItalic(true);
            return f;
        }
        if (role == Qt::SizeHintRole && c == std_detail::ColNote)
            return QSize(std_detail::NoteWidth, 32);
        return {};
    }

private:
    StaffStatusTab *m_tab;
};

namespace {

// The one editor of the status and note cells: a drop-down of the statuses
// whose pick is the change, or the note's field whose every edit is stored.
class StatusCellDelegate final : public QStyledItemDelegate {
public:
    // codeOf translates a table row into a worker code; the tab itself is used to read and store
    // the values.
    StatusCellDelegate(StaffStatusTab *tab, std::function<QString(int)> codeOf)
        : QStyledItemDelegate(tab)
        , m_tab(tab)
        , m_codeOf(std::move(codeOf))
    {
    }
    QWidget *createEditor(QWidget *parent, const QStyleOptionViewItem &, const QModelIndex &index) const override
    {
        // The code is taken once, when the editor opens, and captured by the handlers below. Edits
        // therefore go to that worker and do not depend on the row number later.
        const QString code = m_codeOf(index.row());
        if (index.column() == std_detail::ColStatus) {
            auto *box = new QComboBox(parent);
            box->setObjectName(QStringLiteral("statusChoice"));
            // This entry carries an empty string as data. findData selects it for a worker without
            // a status, and picking it stores an empty status, which clears the earlier one.
            box->addItem(QStringLiteral("Chọn trạng thái"), QString());
            for (const QString &st : vx::supervision::statuses())
                box->addItem(st, st);
            const QString current = m_tab->statusOf(code);
            const int i = box->findData(current);
            if (i >= 0) {
                box->setCurrentIndex(i);
            } else {
                // A stored status of another kind stays the worker's status.
                box->setCurrentIndex(-1);
                box->setPlaceholderText(current);
            }
            QPointer<StaffStatusTab> tab(m_tab);
            // Runs on a user's pick only, so selecting the current status while the editor is
            // being set up does not mark the worker as changed.
            connect(box, &QComboBox::activated, box, [tab, box, code](int picked) {
                if (tab)
                    tab->setStatus(code, box->itemData(picked).toString());
            });
            // Waits for the next turn of the event loop, since the view places and shows the
            // editor after createEditor returns. With the box as context, the call is dropped if
            // the box is destroyed first.
            QTimer::singleShot(0, box, [box] {
                if (box->isVisible())
                    box->showPopup();
            });
            return box;
        }
        auto *note = new QLineEdit(parent);
        note->setObjectName(QStringLiteral("noteField"));
        note->setFrame(false);
        note->setPlaceholderText(QStringLiteral("Nhập phương án..."));
        note->setText(m_tab->noteOf(code));
        QPointer<StaffStatusTab> tab(m_tab);
        // textEdited reports typing but not setText, so opening the editor with the stored note
        // does not count as a change.
        connect(note, &QLineEdit::textEdited, note, [tab, code, note](const QString &text) {
            if (tab)
                tab->setNote(code, text);
            note->setCursorPosition(int(note->text().size()));
        });
        return note;
    }
    // The editors store as they go.
    void setEditorData(QWidget *, const QModelIndex &) const override { }
    // Left empty so that closing an editor does not write a second time through the model, which
    // has no setData of its own.
    void setModelData(QWidget *, QAbstractItemModel *, const QModelIndex &) const override { }

private:
    StaffStatusTab *m_tab;
    std::function<QString(int)> m_codeOf;
};

} // namespace

// Builds the save button, hidden until there is a change, above a stack whose page 0 is the busy
// bar and page 1 the table. loadData switches between the pages by these numbers.
StaffStatusTab::StaffStatusTab(QString boPhan, QString user, QWidget *parent)
    : QWidget(parent)
    , m_boPhan(std::move(boPhan))
    , m_user(std::move(user))
{
    setObjectName(QStringLiteral("StaffStatusTab"));
    QBoxLayout *body = nullptr;
    vx::ui::addPageHeader(this, QStringLiteral("Cập nhật TT Nhân sự"), &body);
    m_saveButton = new QPushButton(this);
    m_saveButton->setObjectName(QStringLiteral("saveButton"));
    m_saveButton->setStyleSheet(
        QStringLiteral("QPushButton { background: #1E88E5; color: white; border: none;"
                       " border-radius: 4px; padding: 10px 16px; font-size: 14px; margin: 8px; }"));
    m_saveButton->hide();
    connect(m_saveButton, &QPushButton::clicked, this, &StaffStatusTab::save);
    body->addWidget(m_saveButton);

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
    m_model = new Model(this);
    m_table = new QTableView(host);
    m_table->setObjectName(QStringLiteral("statusTable"));
    m_table->setModel(m_model);
    m_table->setItemDelegate(new StatusCellDelegate(this, [this](int row) { return codeOfRow(row); }));
    m_table->verticalHeader()->hide();
    // The keyboard's edit key is the view's own trigger; mouse clicks are handled by the clicked
    // handler below, so one click is enough to open an editor.
    m_table->setEditTriggers(QAbstractItemView::EditKeyPressed);
    m_table->setSelectionMode(QAbstractItemView::NoSelection);
    m_table->horizontalHeader()->setSectionResizeMode(QHeaderView::Interactive);
    m_table->horizontalHeader()->setStretchLastSection(false);
    m_table->verticalHeader()->setDefaultSectionSize(34);
    // A click on support opens the dialog, and a click on an editable cell opens its editor. Rows
    // without a code return first, because both ways need a worker to store under.
    connect(m_table, &QTableView::clicked, this, [this](const QModelIndex &index) {
        const QString code = codeOfRow(index.row());
        if (code.isNull())
            return;
        if (index.column() == std_detail::ColSupport)
            openSupportDialog(code);
        else if (index.flags() & Qt::ItemIsEditable)
            m_table->edit(index);
    });
    m_stack->addWidget(m_table);
    body->addWidget(host, 1);
    // Must come last: the first part of loadData runs at once and already uses m_stack.
    vx::detach(loadData());
}

QCoro::Task<> StaffStatusTab::loadData()
{
    QPointer<StaffStatusTab> self(this);
    qCInfo(lcSupervision) << "Starting _loadData";
    m_loading = true;
    m_stack->setCurrentIndex(0);
    try {
        DBHelper &db = DBHelper::instance();
        const auto staff = co_await db.getStaffListByDepartment(m_boPhan);
        qCInfo(lcSupervision).noquote()
            << QStringLiteral("Staff list loaded: %1 staff members").arg(staff.size());
        const auto bios = co_await db.getAllStaffbio();
        qCInfo(lcSupervision).noquote()
            << QStringLiteral("Staffbio list loaded: %1 records").arg(bios.size());
        const auto history = co_await db.getVTHistoryByDepartment(m_boPhan);
        qCInfo(lcSupervision).noquote()
            << QStringLiteral("VT history loaded: %1 records").arg(history.size());
        // Nothing waits between here and the end of the try block, so the rows and maps are filled
        // in one go. A read that failed above has left them as they were.
        if (!self)
            co_return;

        // Profiles are indexed by worker code to avoid a search for each staff row. If two
        // profiles share a code, the later one replaces the earlier.
        QHash<QString, QVariantMap> profiles;
        for (const QVariantMap &bio : bios) {
            const QVariant code = bio.value(QStringLiteral("MaNV"));
            if (!vx::data::value::isNull(code))
                profiles.insert(vx::data::value::textForm(code), bio);
        }
        // Collects each worker's records, so that the newest can be chosen per worker below.
        QHash<QString, QList<QVariantMap>> groups;
        for (const QVariantMap &record : history) {
            const QVariant who = record.value(QStringLiteral("NhanVien"));
            if (!vx::data::value::isNull(who))
                groups[vx::data::value::textForm(who)].append(record);
        }
        // The choices offered in the support dialog: the distinct positions of the staff rows, in
        // the order they first appear.
        QStringList positions;
        for (const QVariantMap &row : staff) {
            const QString vt = std_detail::textOrEmpty(row.value(QStringLiteral("VT")));
            if (!vt.isEmpty() && !positions.contains(vt))
                positions << vt;
        }
        QList<QVariantMap> rows;
        for (const QVariantMap &row : staff) {
            QVariantMap copy = row;
            const QVariant codeValue = row.value(QStringLiteral("MaNV"));
            if (!vx::data::value::isNull(codeValue)) {
                const QString code = vx::data::value::textForm(codeValue);
                const auto profile = profiles.constFind(code);
                const QString name = profile == profiles.cend()
                    ? QString()
                    : std_detail::textOrEmpty(profile->value(QStringLiteral("Ho_ten")));
                // "Unknown" covers both a worker without a profile and a profile with an empty
                // name. The name goes into the row copy under the key the model reads.
                copy.insert(
                    QStringLiteral("Ho_ten"), name.isEmpty() ? QStringLiteral("Unknown") : name);
                // The three maps get empty entries first, so a worker without history, for whom
                // groups.value gives an empty list, shows the prompts. The newest record then
                // fills in its values.
                m_status[code] = QString();
                m_support[code] = {};
                m_note[code] = QString();
                if (const auto newest = vx::supervision::latestStaffingRecord(groups.value(code))) {
                    m_status[code]
                        = std_detail::textOrEmpty(newest->value(QStringLiteral("TrangThai")));
                    m_support[code] = std_detail::splitSupport(
                        std_detail::textOrEmpty(newest->value(QStringLiteral("HoTro"))));
                    m_note[code]
                        = std_detail::textOrEmpty(newest->value(QStringLiteral("PhuongAn")));
                }
            }
            rows << copy;
        }
        m_positions = positions;
        m_rows = rows;
        qCInfo(lcSupervision) << "_loadData completed successfully";
    } catch (const std::exception &) {
        qCInfo(lcSupervision).noquote()
            << "Error loading data: " + vx::describeError(std::current_exception());
        if (self)
            if (vx::Navigator *nav = vx::Navigator::of(this))
                nav->showSnackBar(QStringLiteral("Lỗi khi tải dữ liệu"), vx::supervision::Red);
    }
    if (!self)
        co_return;
    // Reached after a failed load too: the busy page gives way to a table of whatever rows are
    // held, and loaded() is sent in both cases.
    m_loading = false;
    buildTable();
    m_stack->setCurrentIndex(1);
    Q_EMIT loaded();
}

// Returns a null string for a row out of range and for a row without a code; callers test isNull()
// to leave such rows alone. It is the one place that turns a row into the key of the maps.
QString StaffStatusTab::codeOfRow(int row) const
{
    if (row < 0 || row >= m_rows.size())
        return {};
    const QVariant codeValue = m_rows.at(row).value(QStringLiteral("MaNV"));
    return vx::data::value::isNull(codeValue) ? QString() : vx::data::value::textForm(codeValue);
}

// Reads the display role, so for an empty status, support or note the result is the prompt text.
QString StaffStatusTab::cellText(int row, int column) const
{
    return m_model->index(row, column).data().toString();
}

// Widths are measured after the reset, from the new rows. The note column is then raised to at
// least 200: a measured 140 becomes 200, while 320 stays.
void StaffStatusTab::buildTable()
{
    m_model->reset();
    m_table->resizeColumnsToContents();
    m_table->setColumnWidth(std_detail::ColNote, std::max(m_table->columnWidth(std_detail::ColNote), std_detail::NoteWidth));
}

// The maps are keyed by code, so a worker listed in several rows has the same values in all of
// them, and each of those rows must be repainted.
void StaffStatusTab::refreshRowsOf(const QString &maNV)
{
    for (int r = 0; r < m_rows.size(); ++r)
        if (codeOfRow(r) == maNV)
            m_model->rowChanged(r);
}

// m_changed lists a worker once, while m_edits counts every change. Three edits of one worker give
// one entry and a count of 3. saveChanges uses the count to notice edits made during a save.
void StaffStatusTab::markChanged(const QString &maNV)
{
    ++m_edits[maNV];
    if (!m_changed.contains(maNV))
        m_changed << maNV;
    updateSaveButton();
}

void StaffStatusTab::updateSaveButton()
{
    // The number is that of changed workers, not of single edits.
    m_saveButton->setText(QStringLiteral("Lưu (%1 thay đổi)").arg(m_changed.size()));
    m_saveButton->setVisible(!m_changed.isEmpty());
}

// Marks the worker even when the picked status equals the old one, since the value is not
// compared. The map is written first so that the repaint reads the new value.
void StaffStatusTab::setStatus(const QString &maNV, const QString &status)
{
    m_status[maNV] = status;
    markChanged(maNV);
    refreshRowsOf(maNV);
}

void StaffStatusTab::setSupport(const QString &maNV, const QString &position, bool ticked)
{
    // The index operator creates an empty list for a worker who has none yet, and the reference
    // lets the change below act on the stored list itself. A position already in the list is not
    // added twice.
    QStringList &list = m_support[maNV];
    if (ticked && !list.contains(position))
        list.append(position);
    else if (!ticked)
        list.removeAll(position);
    markChanged(maNV);
    refreshRowsOf(maNV);
}

// Called for every keystroke in the note editor, so one typed note can raise the worker's edit
// count many times.
void StaffStatusTab::setNote(const QString &maNV, const QString &note)
{
    m_note[maNV] = note;
    markChanged(maNV);
    refreshRowsOf(maNV);
}

void StaffStatusTab::openSupportDialog(const QString &maNV)
{
    vx::Navigator *nav = vx::Navigator::of(this);
    if (!nav)
        return;
    // Created after the navigator check, so the early return leaves no dialog behind.
    auto *dialog = new vx::ui::BarrierDialog;
    dialog->setObjectName(QStringLiteral("supportDialog"));
    dialog->setWindowTitle(QStringLiteral("Chọn hỗ trợ"));
    auto *l = new QVBoxLayout(dialog);
    auto *title = vx::ui::plainLabel(QStringLiteral("Chọn hỗ trợ"), dialog);
    title->setStyleSheet(QStringLiteral("font-weight: bold; font-size: 18px;"));
    l->addWidget(title);
    QPointer<StaffStatusTab> self(this);
    auto *options = new vx::supervision::SupportCheckList(dialog);
    options->setPositions(m_positions, m_support.value(maNV));
    options->setMinimumWidth(280);
    // Ticks take effect at once, and the close button just closes; there is nothing to cancel. The
    // dialog as context ends the connection with it, and self covers the case where the tab goes
    // first.
    connect(options, &vx::supervision::SupportCheckList::toggled, dialog,
        [self, maNV](const QString &position, bool on) {
            if (self)
                self->setSupport(maNV, position, on);
        });
    l->addWidget(options);
    auto *close = new QPushButton(QStringLiteral("Đóng"), dialog);
    close->setObjectName(QStringLiteral("closeButton"));
    connect(close, &QPushButton::clicked, dialog, &QDialog::accept);
    l->addWidget(close, 0, Qt::AlignRight);
    nav->showDialog(dialog);
}

void StaffStatusTab::save()
{
    if (m_saving)
        return;
    vx::detach(saveChanges());
}

QCoro::Task<> StaffStatusTab::saveChanges()
{
    if (m_saving)
        co_return;
    m_saving = true;
    QPointer<StaffStatusTab> self(this);
    const qint64 micros = vx::Clock::current().microsecondsSinceEpoch();
    const QDateTime at = QDateTime::fromMSecsSinceEpoch(micros / 1000, Qt::LocalTime);
    // One timestamp, taken before the loop, is shared by all records of this save, however long
    // the requests take.
    const vx::data::DateTime ngay { at, int(micros % 1000) };
    const QString gio = vx::supervision::hourMinute(at);
    std::optional<QString> failure;
    // Every changed worker's record is made now, from what the page shows:
    // the loop sends them all even when the page is left meanwhile; only
    // the button and the message need the page.
    struct Pending {
        QString code;
        std::optional<vx::data::VTHistoryModel> record; // none: no row holds the code
        // The edit count when the save began, compared again once the record is stored.
        int edits = 0;
    };
    QList<Pending> pending;
    for (const QString &code : std::as_const(m_changed)) {
        Pending p { code, std::nullopt, m_edits.value(code) };
        // The first row with this code supplies the position. A worker listed twice still gets one
        // record, because m_changed holds his code once.
        const auto row = std::find_if(m_rows.cbegin(), m_rows.cend(), [&](const QVariantMap &r) {
            return r.value(QStringLiteral("MaNV")).toString() == code;
        });
        if (row != m_rows.cend()) {
            vx::data::VTHistoryModel record;
            record.uid = vx::newUuid();
            record.ngay = ngay;
            record.gio = gio;
            record.nguoiDung = m_user.toLower();
            record.boPhan = m_boPhan;
            record.viTri = std_detail::textOrEmpty(row->value(QStringLiteral("VT")));
            record.nhanVien = code;
            record.trangThai = m_status.value(code);
            record.hoTro = m_support.value(code).join(QStringLiteral(", "));
            record.phuongAn = m_note.value(code);
            p.record = record;
        }
        pending << p;
    }
    try {
        // Every changed worker and his local row, also when the page is left meanwhile.
        const vx::RunningWrite running;
        // Workers go one at a time, and the first error ends the loop. If A, B and C are pending
        // and B is refused, A is stored and off the list, while B and C stay in m_changed for the
        // next press.
        for (const Pending &p : std::as_const(pending)) {
            if (!p.record)
                throw vx::FormatError(QStringLiteral("Không tìm thấy nhân viên ") + p.code);
            const QUrl url = vx::backendUrl(QByteArray("/vthistory"));
            std::optional<JsonBody> body = JsonBody::stringLiteral(p.record->toMap());
            const vx::http::Headers headers { { "Content-Type", "application/json" } };
            const auto response
                = co_await AuthenticatedHttpClient::post(url, std::move(body), headers);
            // Comes before the local insert, so a record that was not answered with 200 does not
            // reach vthistory and its worker remains marked.
            if (response.status != 200)
                vx::supervision::throwServerReturned(response);
            {
                // The inner block releases the table lock after each insert, so it is not held
                // while the next worker's request is under way.
                const vx::data::TableLock lock
                    = co_await vx::data::lockTable(QStringLiteral("vthistory"));
                co_await DBHelper::instance().insertVTHistory(*p.record);
            }
            // Stored: a retry after a later failure must not send him again,
            // unless he was edited while his record was on its way.
            if (self && m_edits.value(p.code) == p.edits) {
                // With 2 edits when the save began and a third during the request, the counts are
                // 3 and 2, so the worker stays on the list and his newer values go out with the
                // next save.
                m_changed.removeAll(p.code);
                updateSaveButton();
            }
        }
    } catch (const std::exception &) {
        failure = vx::describeError(std::current_exception());
    }
    if (failure)
        qCInfo(lcSupervision).noquote() << "Error saving changes: " + *failure;
    // The loop has finished its work by now; the flag, button and messages belong to the page, so
    // they are skipped when it is gone.
    if (!self)
        co_return;
    m_saving = false;
    vx::Navigator *nav = vx::Navigator::of(this);
    // The button needs no update here, as it was refreshed after each stored worker and already
    // shows how many are left.
    if (failure) {
        if (nav)
            nav->showSnackBar(
                QStringLiteral("Lỗi khi lưu thay đổi: ") + *failure, vx::supervision::Red);
        Q_EMIT saveFinished(false);
        co_return;
    }
    // Workers edited while the save ran are still listed, so the button can remain visible after a
    // success.
    updateSaveButton();
    if (nav)
        nav->showSnackBar(QStringLiteral("Đã lưu thành công"), vx::supervision::Green);
    Q_EMIT saveFinished(true);
}
