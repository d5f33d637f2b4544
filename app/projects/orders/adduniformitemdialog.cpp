/*
 * Builds a dialog that adds lines to one uniform order, either for an employee of the department
 * or as a batch for new hires of one gender. User input changes the member state through small
 * methods such as pickEmployee() or chooseKind(), and each of them ends in refresh(), which
 * rewrites the widgets from that state. The gender, taken from the loaded profile or from the
 * new-hire mode, decides which garments can be picked. saveItem() copies the state and sends the
 * lines one after another through submitItemToServer(). The loads and the save are coroutines that
 * can outlive the dialog, so they check a QPointer after waiting and before touching members.
 */
#include "projects/orders/adduniformitemdialog.h"

#include <QBoxLayout>
#include <QComboBox>
#include <QLabel>
#include <QLoggingCategory>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QSlider>

#include "core/clock.h"
#include "core/detach.h"
#include "core/errors.h"
#include "core/running_writes.h"
#include "core/uuid.h"
#include "data/db_helper.h"
#include "data/table_lock.h"
#include "projects/orders/uniform_store.h"
#include "projects/orders/uniform_widgets.h"

Q_LOGGING_CATEGORY(lcUniformLines, "vx.orders.uniforms.lines")

namespace {

// Ends in a space because the user's own note is appended straight after it; with an empty note
// the line still carries this text.
const QString UniformNewHireNote = QStringLiteral("Đặt hàng chuẩn bị nhân viên mới. ");

// The order has to match the numeric values of the enum: the choose methods store by
// size_t(garment), while refresh() and the constructor go by position in this array.
constexpr std::array<vx::uniforms::Garment, 4> UniformGarments { vx::uniforms::Garment::Shirt, vx::uniforms::Garment::Trousers,
    vx::uniforms::Garment::Shoes, vx::uniforms::Garment::Other };

// Turns a database value into text, with null and invalid both becoming an empty string, which
// refresh() reads as "gender not known yet".
QString uniformText(const QVariant &v)
{
    return v.isNull() || !v.isValid() ? QString() : v.toString();
}

// Fills a drop-down without telling anyone; a kept choice that is not among
// the options is listed after them, so the value that will be saved shows.
void uniformFillBox(
    QComboBox *box, const QStringList &options, const std::optional<QString> &current)
{
    // The box is cleared and refilled on each refresh; blocking its signals keeps these steps from
    // looking like choices.
    const QSignalBlocker block(box);
    box->clear();
    box->addItems(options);
    if (current && !options.contains(*current))
        box->addItem(*current);
    // Index -1 selects nothing, so the box shows its placeholder text. A current value is found
    // here in any case, since it was appended above if the options lacked it.
    box->setCurrentIndex(current ? box->findText(*current) : -1);
}

} // namespace

// Creates the widgets of both modes at once; refresh() later shows the part that fits the mode.
// The order at the end matters: the widgets must exist and be connected before refresh() uses
// them, and the staff load comes last because its coroutine starts running right inside the call.
AddUniformItemDialog::AddUniformItemDialog(
    QString orderUID, QString boPhan, std::function<void()> onDone, QWidget *parent)
    : vx::ui::BarrierDialog(parent)
    , m_orderUID(std::move(orderUID))
    , m_boPhan(std::move(boPhan))
    , m_onDone(std::move(onDone))
{
    setObjectName(QStringLiteral("AddUniformItemDialog"));
    setWindowTitle(QStringLiteral("Thêm chi tiết đồng phục"));
    setMinimumWidth(460);
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(20, 16, 20, 16);
    column->setSpacing(8);
    column->addWidget(
        vx::uniforms::uniformLabel(QStringLiteral("Thêm chi tiết đồng phục"), this, 18, true));

    // Employee mode
    m_employeePart = new QWidget(this);
    auto *employeeColumn = new QVBoxLayout(m_employeePart);
    employeeColumn->setContentsMargins(0, 0, 0, 0);
    employeeColumn->addWidget(
        vx::uniforms::uniformLabel(QStringLiteral("Chọn nhân viên"), m_employeePart, 13));
    m_employeeBox = new QComboBox(m_employeePart);
    m_employeeBox->setObjectName(QStringLiteral("employeeBox"));
    m_employeeBox->setPlaceholderText(QStringLiteral("Chọn nhân viên"));
    m_employeeBox->setMinimumHeight(36);
    employeeColumn->addWidget(m_employeeBox);
    auto *modeRow = new QHBoxLayout;
    auto *men = new QPushButton(QStringLiteral("Đặt HĐ mới NV Nam"), m_employeePart);
    men->setObjectName(QStringLiteral("newMenButton"));
    men->setStyleSheet(QStringLiteral("QPushButton{background:#1E88E5;color:white;border:none;"
                                      "border-radius:4px;padding:8px;}"));
    auto *women = new QPushButton(QStringLiteral("Đặt HĐ mới NV Nữ"), m_employeePart);
    women->setObjectName(QStringLiteral("newWomenButton"));
    women->setStyleSheet(QStringLiteral("QPushButton{background:#EC407A;color:white;border:none;"
                                        "border-radius:4px;padding:8px;}"));
    modeRow->addWidget(men);
    modeRow->addWidget(women);
    employeeColumn->addLayout(modeRow);
    column->addWidget(m_employeePart);

    // New-hire mode
    m_newHireCard = new QFrame(this);
    m_newHireCard->setObjectName(QStringLiteral("newHireCard"));
    auto *cardColumn = new QVBoxLayout(m_newHireCard);
    m_newHireTitle = vx::uniforms::uniformLabel(QString(), m_newHireCard, 15, true);
    m_newHireTitle->setObjectName(QStringLiteral("newHireTitle"));
    cardColumn->addWidget(m_newHireTitle);
    auto *countRow = new QHBoxLayout;
    countRow->addWidget(vx::uniforms::uniformLabel(QStringLiteral("Số lượng:"), m_newHireCard));
    m_slider = new QSlider(Qt::Horizontal, m_newHireCard);
    m_slider->setObjectName(QStringLiteral("countSlider"));
    // The same limits as in setCount(); changing one without the other would let the slider and
    // m_count disagree.
    m_slider->setRange(1, 20);
    m_slider->setSingleStep(1);
    m_slider->setPageStep(1);
    m_slider->setTickInterval(1);
    m_slider->setTickPosition(QSlider::TicksBelow);
    countRow->addWidget(m_slider, 1);
    m_countLabel = vx::uniforms::uniformLabel(QStringLiteral("1"), m_newHireCard, 15, true);
    m_countLabel->setObjectName(QStringLiteral("countLabel"));
    m_countLabel->setWordWrap(false);
    countRow->addWidget(m_countLabel);
    cardColumn->addLayout(countRow);
    auto *back = new QPushButton(QStringLiteral("Quay lại đặt cho nhân viên cũ"), m_newHireCard);
    back->setObjectName(QStringLiteral("backToEmployeesButton"));
    back->setStyleSheet(QStringLiteral("QPushButton{background:#9E9E9E;color:white;border:none;"
                                       "border-radius:4px;padding:8px;}"));
    cardColumn->addWidget(back);
    column->addWidget(m_newHireCard);

    // Garments, note and save
    m_garmentPart = new QWidget(this);
    auto *garmentColumn = new QVBoxLayout(m_garmentPart);
    garmentColumn->setContentsMargins(0, 4, 0, 0);
    garmentColumn->setSpacing(4);
    // These three arrays run parallel to UniformGarments, so a new garment needs an entry in each
    // of them and a larger size for the member arrays.
    const char *kindLabels[] = { "Áo", "Quần", "Giày", "Loại khác" };
    const char *sizeLabels[] = { "Size áo", "Size quần", "Size giày", "Size loại khác" };
    const char *names[] = { "shirt", "trousers", "shoes", "other" };
    for (size_t i = 0; i < UniformGarments.size(); ++i) {
        const vx::uniforms::Garment g = UniformGarments[i];
        garmentColumn->addWidget(
            vx::uniforms::uniformLabel(QString::fromUtf8(kindLabels[i]), m_garmentPart, 12));
        auto *kind = new QComboBox(m_garmentPart);
        kind->setObjectName(QString::fromUtf8(names[i]) + QStringLiteral("Kind"));
        kind->setPlaceholderText(QString::fromUtf8(kindLabels[i]));
        garmentColumn->addWidget(kind);
        m_kindBoxes[i] = kind;
        // The size label and box share one widget, so refresh() can hide both with a single call
        // until a kind is chosen.
        auto *sizeRow = new QWidget(m_garmentPart);
        auto *sizeColumn = new QVBoxLayout(sizeRow);
        sizeColumn->setContentsMargins(0, 0, 0, 0);
        sizeColumn->addWidget(
            vx::uniforms::uniformLabel(QString::fromUtf8(sizeLabels[i]), sizeRow, 12));
        auto *size = new QComboBox(sizeRow);
        size->setObjectName(QString::fromUtf8(names[i]) + QStringLiteral("Size"));
        size->setPlaceholderText(QString::fromUtf8(sizeLabels[i]));
        sizeColumn->addWidget(size);
        garmentColumn->addWidget(sizeRow);
        m_sizeBoxes[i] = size;
        m_sizeRows[i] = sizeRow;
        // The activated signal comes from user picks and not from setCurrentIndex(), and it also
        // fires when the same entry is picked again. The text is read before chooseKind() leads to
        // a refill of this very box.
        connect(kind, &QComboBox::activated, this,
            [this, g, kind](int index) { chooseKind(g, kind->itemText(index)); });
        connect(size, &QComboBox::activated, this,
            [this, g, size](int index) { chooseSize(g, size->itemText(index)); });
    }
    garmentColumn->addWidget(
        vx::uniforms::uniformLabel(QStringLiteral("Ghi chú"), m_garmentPart, 12));
    m_note = new QPlainTextEdit(m_garmentPart);
    m_note->setObjectName(QStringLiteral("noteField"));
    m_note->setPlaceholderText(QStringLiteral("Ghi chú"));
    // Room for three lines of text plus 14 pixels for the frame and margins: with a line spacing
    // of 16 the field is 16 * 3 + 14 = 62 pixels high.
    m_note->setFixedHeight(m_note->fontMetrics().lineSpacing() * 3 + 14);
    garmentColumn->addWidget(m_note);
    m_save = new QPushButton(m_garmentPart);
    m_save->setObjectName(QStringLiteral("saveButton"));
    m_save->setMinimumHeight(42);
    m_save->setStyleSheet(QStringLiteral("QPushButton{background:#43A047;color:white;border:none;"
                                         "border-radius:6px;font-size:15px;font-weight:bold;}"
                                         "QPushButton:disabled{background:#81C784;}"));
    garmentColumn->addSpacing(6);
    garmentColumn->addWidget(m_save);
    column->addWidget(m_garmentPart);
    column->addStretch(1);

    connect(m_employeeBox, &QComboBox::activated, this, [this](int index) { pickEmployee(index); });
    connect(men, &QPushButton::clicked, this, [this] { toggleOrderMode(QStringLiteral("Nam")); });
    connect(women, &QPushButton::clicked, this, [this] { toggleOrderMode(QStringLiteral("Nữ")); });
    connect(back, &QPushButton::clicked, this, [this] { backToEmployees(); });
    connect(m_slider, &QSlider::valueChanged, this, [this](int value) { setCount(value); });
    // The click handler does not wait for the save; saveItem() reports its own errors and signals
    // its end with saveEnded().
    connect(m_save, &QPushButton::clicked, this, [this] { vx::detach(saveItem()); });

    refresh();
    vx::detach(loadStaffList());
}

// Returns the chosen gender in new-hire mode and the one in the profile otherwise. It is empty
// while no employee is picked, while the profile is loading, or if loading it failed, and
// refresh() then hides the garments together with the save button.
QString AddUniformItemDialog::workingGender() const
{
    if (m_newHire)
        return m_gender;
    return m_profile ? uniformText(m_profile->value(QStringLiteral("Gioi_tinh"))) : QString();
}

// In new-hire mode the label tells how many lines a click creates, such as "Lưu (3 đơn)" for a
// count of 3.
QString AddUniformItemDialog::saveText() const
{
    return m_newHire ? QStringLiteral("Lưu (%1 đơn)").arg(m_count) : QStringLiteral("Lưu");
}

// Brings the widgets in line with the members and changes no state itself, so each method that
// changes state can call it at its end, even from within a widget's own signal.
void AddUniformItemDialog::refresh()
{
    m_employeePart->setVisible(!m_newHire);
    m_newHireCard->setVisible(m_newHire);
    if (m_newHire) {
        m_newHireCard->setStyleSheet(
            QStringLiteral("QFrame#newHireCard{background:%1;border-radius:8px;}")
                .arg(m_gender == QStringLiteral("Nam") ? "#E3F2FD" : "#FCE4EC"));
        m_newHireTitle->setText(
            QStringLiteral("Đặt đồng phục cho nhân viên ") + m_gender + QStringLiteral(" mới"));
    }
    {
        // setValue() emits valueChanged when the value differs, for instance after a partly failed
        // batch lowered m_count; unblocked, that would run setCount() and a nested refresh().
        const QSignalBlocker block(m_slider);
        m_slider->setValue(m_count);
    }
    m_slider->setToolTip(QString::number(m_count));
    m_countLabel->setText(QString::number(m_count));
    {
        const QSignalBlocker block(m_employeeBox);
        QStringList entries;
        for (const QVariantMap &row : m_staff)
            entries << uniformText(row.value(QStringLiteral("MaNV"))) + QStringLiteral(" - ")
                    + uniformText(row.value(QStringLiteral("Ho_ten")));
        // When the staff list arrives the count goes from 0 to, say, 12 and the box is filled;
        // later refreshes find 12 entries and just move the selection.
        if (m_employeeBox->count() != entries.size()) {
            m_employeeBox->clear();
            m_employeeBox->addItems(entries);
        }
        // Entries are built in the order of m_staff, so a position there is also the index in the
        // box. The whole row is compared, and of two equal rows the first is selected.
        m_employeeBox->setCurrentIndex(m_employee ? int(m_staff.indexOf(*m_employee)) : -1);
    }
    const QString gender = workingGender();
    m_garmentPart->setVisible(!gender.isEmpty());
    for (size_t i = 0; i < UniformGarments.size(); ++i) {
        const Choice &c = m_choices[i];
        uniformFillBox(
            m_kindBoxes[i], vx::uniforms::kindOptions(UniformGarments[i], gender), c.kind);
        // Sizes depend on the kind, so the row stays hidden until there is one.
        m_sizeRows[i]->setVisible(c.kind.has_value());
        uniformFillBox(m_sizeBoxes[i],
            vx::uniforms::sizeOptions(UniformGarments[i], gender, c.kind.value_or(QString())),
            c.size);
    }
    // During a save the button belongs to setButtonBusy(); moving the slider then calls refresh(),
    // which must not overwrite the busy button's text.
    if (!m_saving)
        m_save->setText(saveText());
}

// Fetches the employees of the department for the drop-down. A failure is logged and leaves
// m_staff as it was, and m_loaded becomes true either way: it means the attempt has ended, not
// that there are rows.
QCoro::Task<> AddUniformItemDialog::loadStaffList()
{
    QPointer<AddUniformItemDialog> self(this);
    try {
        const auto rows
            = co_await vx::data::DBHelper::instance().getStaffListByDepartment(m_boPhan);
        if (!self)
            co_return;
        m_staff = rows;
    } catch (...) {
        qCWarning(lcUniformLines).noquote()
            << "Error loading staff list: " + vx::describeError(std::current_exception());
        if (!self)
            co_return;
    }
    m_loaded = true;
    refresh();
}

// Loads the profile of one employee and applies it if that employee is still the one picked. maNV
// is taken by value because the caller's temporary string is gone once the coroutine suspends.
QCoro::Task<> AddUniformItemDialog::loadStaffbioData(QString maNV)
{
    QPointer<AddUniformItemDialog> self(this);
    std::optional<QVariantMap> found;
    try {
        found = co_await vx::uniforms::staffProfile(maNV);
    } catch (...) {
        qCWarning(lcUniformLines).noquote()
            << "Error loading staffbio data: " + vx::describeError(std::current_exception());
    }
    // Comes before any member access, since the dialog may have been destroyed during the wait. If
    // A is picked and then B, a late answer for A fails the comparison below and is dropped
    // without profileLoaded().
    if (!self)
        co_return;
    // The profile always belongs to the employee picked now.
    if (m_newHire || !m_employee || uniformText(m_employee->value(QStringLiteral("MaNV"))) != maNV)
        co_return;
    // After a failed load found is empty, so the garments stay hidden.
    m_profile = found;
    refresh();
    Q_EMIT profileLoaded();
}

// The index counts rows of m_staff, and one outside the list is ignored. Dropping the old profile
// before the refresh hides the garments until the new employee's gender is known.
void AddUniformItemDialog::pickEmployee(int index)
{
    if (index < 0 || index >= m_staff.size())
        return;
    m_employee = m_staff[index];
    m_profile.reset();
    refresh();
    vx::detach(loadStaffbioData(uniformText(m_employee->value(QStringLiteral("MaNV")))));
}

// Enters new-hire mode for the given gender; the way back is backToEmployees(). The garment
// choices are cleared because the options depend on the gender, and with m_newHire set a profile
// still loading is ignored when it arrives.
void AddUniformItemDialog::toggleOrderMode(const QString &gender)
{
    m_newHire = true;
    m_gender = gender;
    m_employee.reset();
    m_profile.reset();
    m_choices = {};
    refresh();
}

// Returns to employee mode with nobody picked, so the garments are hidden until a profile has
// loaded. m_gender keeps its value, but workingGender() does not read it in this mode.
void AddUniformItemDialog::backToEmployees()
{
    m_newHire = false;
    m_employee.reset();
    m_profile.reset();
    refresh();
}

// Keeps m_count within 1 to 20 for callers other than the slider too: 0 becomes 1 and 25 becomes
// 20.
void AddUniformItemDialog::setCount(int count)
{
    m_count = std::clamp(count, 1, 20);
    refresh();
}

// Replaces the whole choice, so a size picked for the previous kind is dropped; the list of sizes
// depends on the kind.
void AddUniformItemDialog::chooseKind(vx::uniforms::Garment garment, const QString &kind)
{
    m_choices[size_t(garment)] = Choice { kind, std::nullopt };
    refresh();
}

void AddUniformItemDialog::chooseSize(vx::uniforms::Garment garment, const QString &size)
{
    m_choices[size_t(garment)].size = size;
    refresh();
}

// Posts one line and then stores it locally. A failed post throws to saveItem() and ends the
// batch, while a failed local insert is just logged, so the line still counts as stored. It is
// static and uses no dialog member, which lets it finish after the dialog is gone. The caller must
// keep `running` alive until this task ends, as it is passed by reference.
QCoro::Task<> AddUniformItemDialog::submitItemToServer(
    const vx::RunningWrite &running, ChiTietDPModel line)
{
    co_await vx::uniforms::postPlainJson(running, "/chitietdpmoi", line.toMap().toJson());
    try {
        {
            // The inner block limits the lock object's life to the insert, so it is not held while
            // the error is logged.
            const vx::data::TableLock lock
                = co_await vx::data::lockTable(QStringLiteral("chitietdp"));
            co_await vx::data::DBHelper::instance().insertChiTietDP(line);
        }
    } catch (...) {
        // The backend holds the line; it shows after the next download.
        qCWarning(lcUniformLines).noquote()
            << "Error inserting uniform line:" << vx::describeError(std::current_exception());
    }
}

// Checks the input, copies the state, sends the lines in sequence and then reports to the dialog
// if it still exists. A call during a running save returns at once, and a call with missing input
// shows a notice; neither emits saveEnded().
QCoro::Task<> AddUniformItemDialog::saveItem()
{
    if (m_saving)
        co_return;
    if (!m_newHire && !m_employee) {
        vx::uniforms::uniformNotice(this, QStringLiteral("Vui lòng chọn nhân viên"));
        co_return;
    }
    if (m_newHire && m_gender.isEmpty()) {
        vx::uniforms::uniformNotice(this, QStringLiteral("Vui lòng chọn giới tính"));
        co_return;
    }
    QPointer<AddUniformItemDialog> self(this);
    // Every line of the batch and its local row, also when the dialog closes meanwhile.
    const vx::RunningWrite running;
    // Set before the first wait, so a second call made while this one is suspended sees it and
    // returns.
    m_saving = true;
    vx::uniforms::setButtonBusy(m_save, true, saveText());

    // Everything the lines need, taken now: the batch only uses these.
    const bool newHire = m_newHire;
    const QString gender = m_gender;
    // An employee gets exactly one line, whatever the slider was last set to.
    const int count = newHire ? m_count : 1;
    const std::array<Choice, 4> choices = m_choices;
    const QString note = m_note->toPlainText();
    const QString orderUID = m_orderUID;
    const std::optional<QVariantMap> employee = m_employee;
    const std::optional<QVariantMap> profile = m_profile;
    // Copied as well, because it has to be callable after the dialog and its m_onDone are gone.
    const std::function<void()> onDone = m_onDone;
    // Each call makes a line with a new uid and the shared garment fields; the indexes follow
    // shirt, trousers, shoes, other. Capturing by reference works because the lambda is used only
    // while this coroutine's locals exist.
    const auto baseLine = [&] {
        ChiTietDPModel line;
        line.uid = vx::newUuid();
        line.orderUID = orderUID;
        line.loaiAo = choices[0].kind;
        line.sizeAo = choices[0].size;
        line.loaiQuan = choices[1].kind;
        line.sizeQuan = choices[1].size;
        line.loaiGiay = choices[2].kind;
        line.sizeGiay = choices[2].size;
        line.loaiKhac = choices[3].kind;
        line.sizeKhac = choices[3].size;
        return line;
    };

    int stored = 0;
    std::optional<QString> failure;
    try {
        if (!newHire) {
            ChiTietDPModel line = baseLine();
            line.maCN = uniformText(employee->value(QStringLiteral("MaNV")));
            line.ten = profile ? uniformText(profile->value(QStringLiteral("Ho_ten"))) : QString();
            line.gioiTinh
                = profile ? uniformText(profile->value(QStringLiteral("Gioi_tinh"))) : QString();
            const QVariant issued
                = profile ? profile->value(QStringLiteral("NgayCapDP")) : QVariant();
            if (!issued.isNull() && issued.isValid()) {
                // A date that cannot be parsed throws before anything is posted, so the save fails
                // without leaving a line on the server.
                const auto parsed = vx::data::value::parseIso(issued.toString());
                if (!parsed)
                    throw vx::FormatError(
                        QStringLiteral("Invalid date format: ") + issued.toString());
                line.thoiGianGanNhat = parsed;
            }
            line.ghiChu = note;
            co_await submitItemToServer(running, line);
            stored = 1;
        } else {
            const QString code
                = gender == QStringLiteral("Nam") ? QStringLiteral("NAM") : QStringLiteral("NU");
            for (int i = 0; i < count; ++i) {
                ChiTietDPModel line = baseLine();
                const qint64 ms = vx::Clock::current().now().toMSecsSinceEpoch();
                // The time alone can repeat within a fast loop, so the index keeps codes of one
                // batch apart: the third man at 1700000000000 ms gets "HDM-NAM-1700000000000-2".
                line.maCN = QStringLiteral("HDM-%1-%2-%3").arg(code).arg(ms).arg(i);
                line.ten = QStringLiteral("Hợp đồng mới ") + gender;
                line.gioiTinh = gender;
                line.ghiChu = UniformNewHireNote + note;
                co_await submitItemToServer(running, line);
                // Counted after the wait, so a line whose post threw is not included.
                ++stored;
            }
        }
    } catch (...) {
        failure = vx::describeError(std::current_exception());
        qCWarning(lcUniformLines).noquote() << "Error saving uniform lines:" << *failure;
    }
    // With the dialog gone, only local copies may be used. A complete save still calls onDone; a
    // failure has already been logged and has no window to appear in.
    if (!self) {
        if (!failure && onDone)
            onDone();
        co_return;
    }
    // Cleared before refresh(), which would otherwise leave the button's text alone.
    m_saving = false;
    // With a count of 5 and a failure on the third post, stored is 2 and m_count becomes 3, so the
    // button offers "Lưu (3 đơn)". If the user went back to employee mode meanwhile, the count is
    // left alone.
    if (failure) {
        // A retry posts only the new hires not stored yet.
        if (newHire && stored > 0 && m_newHire)
            m_count = count - stored;
        vx::uniforms::setButtonBusy(m_save, false, saveText());
        refresh();
        vx::uniforms::uniformNotice(this, QStringLiteral("Lỗi khi lưu chi tiết: ") + *failure);
        Q_EMIT saveEnded();
        co_return;
    }
    vx::uniforms::setButtonBusy(m_save, false, saveText());
    Q_EMIT saveEnded();
    // Comes last because the callback may close or delete the dialog; no member is used after it.
    if (onDone)
        onDone();
}
