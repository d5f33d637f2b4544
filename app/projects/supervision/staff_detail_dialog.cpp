#include "projects/supervision/staff_detail_dialog.h"

#include <QApplication>
#include <QCalendarWidget>
#include <QComboBox>
#include <QFormLayout>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QScrollArea>
#include <QStackedLayout>
#include <QVBoxLayout>
#include <cmath>

#include "core/errors.h"
#include "core/navigator.h"
#include "data/db_helper.h"
#include "data/table_lock.h"
#include "projects/supervision/supervision_support.h"
#include "ui/plain_label.h"

using namespace vx::supervision;
using vx::data::DBHelper;
namespace value = vx::data::value;

namespace {

enum class Shown { Text, Date, Stored };

struct ProfileRow {
    const char *label;
    const char *column;
    Shown shown;
};

// The personnel profile, in the order it is read out.
const ProfileRow ProfileRows[] = {
    { "Họ tên:", "Ho_ten", Shown::Text },
    { "Mã NV:", "MaNV", Shown::Text },
    { "Vùng miền:", "VungMien", Shown::Text },
    { "Loại NV:", "LoaiNV", Shown::Text },
    { "Chức vụ:", "Chuc_vu", Shown::Text },
    { "Ngày vào:", "Ngay_vao", Shown::Date },
    { "Tháng vào:", "Thang_vao", Shown::Date },
    { "Số tháng:", "So_thang", Shown::Text },
    { "Loại hình:", "Loai_hinh_lao_dong", Shown::Text },
    { "Giới tính:", "Gioi_tinh", Shown::Text },
    { "Ngày sinh:", "Ngay_sinh", Shown::Date },
    { "Tuổi:", "Tuoi", Shown::Text },
    { "CCCD:", "Can_cuoc_cong_dan", Shown::Text },
    { "Ngày cấp:", "Ngay_cap", Shown::Date },
    { "Nơi cấp:", "Noi_cap", Shown::Text },
    { "CMND cũ:", "CMND_cu", Shown::Text },
    { "Ngày cấp cũ:", "ngay_cap_cu", Shown::Stored },
    { "Nơi cấp cũ:", "Noi_cap_cu", Shown::Text },
    { "Nguyên quán:", "Nguyen_quan", Shown::Text },
    { "Thường trú:", "Thuong_tru", Shown::Text },
    { "Địa chỉ liên lạc:", "Dia_chi_lien_lac", Shown::Text },
    { "Nguyên quán cũ:", "Nguyen_quan_cu", Shown::Text },
    { "Địa chỉ thường trú cũ:", "Dia_chi_thuong_tru_cu", Shown::Text },
    { "Mã số thuế:", "Ma_so_thue", Shown::Text },
    { "Ghi chú MST:", "MST_ghi_chu", Shown::Text },
    { "Số tài khoản:", "So_tai_khoan", Shown::Text },
    { "Ngân hàng:", "Ngan_hang", Shown::Text },
    { "MST thu nhập cá nhân:", "MST_thu_nhap_ca_nhan", Shown::Text },
    { "Dân tộc:", "Dan_toc", Shown::Text },
    { "SĐT:", "SDT", Shown::Text },
    { "SĐT2:", "SDT2", Shown::Text },
    { "Email:", "Email", Shown::Text },
    { "Địa chính cấp 4:", "Dia_chinh_cap4", Shown::Text },
    { "Địa chính cấp 3:", "Dia_chinh_cap3", Shown::Text },
    { "Địa chính cấp 2:", "Dia_chinh_cap2", Shown::Text },
    { "Địa chính cấp 1:", "Dia_chinh_cap1", Shown::Text },
    { "Đơn vị:", "Don_vi", Shown::Text },
    { "Giám sát:", "Giam_sat", Shown::Text },
    { "Số BHXH:", "So_BHXH", Shown::Text },
    { "Bắt đầu BHXH:", "Bat_dau_tham_gia_BHXH", Shown::Text },
    { "Kết thúc BHXH:", "Ket_thuc_BHXH", Shown::Text },
    { "Số thẻ BH hưu trí:", "So_the_BH_huu_tri", Shown::Text },
    { "Số thẻ BHYT:", "So_the_BHYT", Shown::Text },
    { "Ghi chú:", "Ghi_chu", Shown::Text },
    { "Tình trạng:", "Tinh_trang", Shown::Text },
    { "Ngày nghỉ:", "Ngay_nghi", Shown::Date },
    { "Tình trạng hồ sơ:", "Tinh_trang_ho_so", Shown::Text },
    { "Hồ sơ còn thiếu:", "Ho_so_con_thieu", Shown::Text },
    { "Quá trình:", "Qua_trinh", Shown::Text },
    { "Partime:", "Partime", Shown::Text },
    { "Người giới thiệu:", "Nguoi_gioi_thieu", Shown::Text },
    { "Nguồn tuyển dụng:", "Nguon_tuyen_dung", Shown::Text },
    { "CTV 30k:", "CTV_30k", Shown::Text },
    { "Doanh số tuyển dụng:", "Doanh_so_tuyen_dung", Shown::Text },
    { "Trình độ:", "Trinh_do", Shown::Text },
    { "Chuyên ngành:", "Chuyen_nganh", Shown::Text },
    { "PL đặc biệt:", "PL_dac_biet", Shown::Text },
    { "Làm 2 nơi:", "Lam_2noi", Shown::Text },
    { "Loại đt:", "Loai_dt", Shown::Text },
    { "Tình trạng tiêm chủng:", "Tinh_trang_tiem_chung", Shown::Text },
    { "Ngày cấp giấy khám SK:", "Ngay_cap_giay_khamSK", Shown::Date },
    { "SĐT nhân thân:", "SDT_nhan_than", Shown::Text },
    { "Họ tên bố:", "Ho_ten_bo", Shown::Text },
    { "Năm sinh bố:", "Nam_sinh_bo", Shown::Text },
    { "Họ tên mẹ:", "Ho_ten_me", Shown::Text },
    { "Năm sinh mẹ:", "Nam_sinh_me", Shown::Text },
    { "Họ tên vợ/chồng:", "Ho_ten_vochong", Shown::Text },
    { "Năm sinh vợ/chồng:", "Nam_sinh_vochong", Shown::Text },
    { "Con:", "Con", Shown::Text },
    { "Năm sinh con:", "Nam_sinh_con", Shown::Text },
    { "Chủ hộ khẩu:", "Chu_ho_khau", Shown::Text },
    { "Năm sinh chủ hộ:", "Nam_sinh_chu_ho", Shown::Text },
    { "Quan hệ với chủ hộ:", "Quan_he_voi_chu_ho", Shown::Text },
    { "Hồ sơ thẩu:", "Ho_so_thau", Shown::Text },
};

// A stored height or weight in its shortest decimal form: 170 -> "170.0".
QString measureText(const QVariant &v)
{
    if (value::isNull(v))
        return QString();
    if (value::isDecimal(v) || value::isInteger(v))
        return value::decimalText(v.toDouble());
    if (const auto d = value::parseDecimal(v.toString()))
        return value::decimalText(*d);
    return v.toString();
}

std::optional<double> readMeasure(const QString &text)
{
    if (text.trimmed().isEmpty())
        return std::nullopt;
    const auto d = value::parseDecimal(text);
    if (!d || !std::isfinite(*d))
        return std::nullopt;
    return d;
}

QString shownValue(const QVariantMap &row, const ProfileRow &spec)
{
    const QVariant v = row.value(QString::fromUtf8(spec.column));
    if (value::isNull(v))
        return QString();
    const QString text = value::textForm(v);
    if (spec.shown == Shown::Date) {
        const auto at = value::parseIso(text);
        // An unreadable date is shown as it was stored.
        return at && at->isValid() ? at->at.toString(QStringLiteral("dd/MM/yyyy")) : text;
    }
    return text;
}

// A small white ring in place of a button's label while its save runs.
void showButtonBusy(QPushButton *button, const QString &label, bool busy)
{
    auto *ring = button->findChild<QProgressBar *>(QStringLiteral("buttonBusy"));
    if (!ring) {
        auto *l = new QHBoxLayout(button);
        l->setContentsMargins(0, 0, 0, 0);
        ring = new QProgressBar(button);
        ring->setObjectName(QStringLiteral("buttonBusy"));
        ring->setRange(0, 0);
        ring->setTextVisible(false);
        ring->setFixedSize(40, 4);
        ring->setStyleSheet(QStringLiteral("QProgressBar { background: transparent; border: none; }"
                                           " QProgressBar::chunk { background: white; }"));
        l->addWidget(ring, 0, Qt::AlignCenter);
    }
    ring->setVisible(busy);
    button->setText(busy ? QString() : label);
}

QPushButton *fullWidthButton(const QString &text, const QString &name, QWidget *parent)
{
    auto *b = new QPushButton(text, parent);
    b->setObjectName(name);
    b->setMinimumHeight(36);
    b->setStyleSheet(
        QStringLiteral("QPushButton { background: #1E88E5; color: white; border: none;"
                       " border-radius: 4px; } QPushButton:disabled { background: #BDBDBD; }"));
    return b;
}

} // namespace

StaffDetailDialog::StaffDetailDialog(
    QVariantMap worker, QString boPhan, QString nguoiDung, QWidget *parent)
    : BarrierDialog(parent)
    , m_worker(std::move(worker))
    , m_boPhan(std::move(boPhan))
    , m_nguoiDung(std::move(nguoiDung))
{
    setObjectName(QStringLiteral("staffDetailDialog"));
    setMinimumSize(440, 560);
    const QVariant vt = m_worker.value(QStringLiteral("VT"));
    if (!value::isNull(vt))
        m_originalVT = value::textForm(vt);
    m_chosen = m_originalVT;

    m_stack = new QStackedLayout(this);
    auto *loading = new QWidget(this);
    auto *ll = new QVBoxLayout(loading);
    auto *spinner = new QProgressBar(loading);
    spinner->setRange(0, 0);
    spinner->setTextVisible(false);
    spinner->setFixedHeight(6);
    ll->addStretch();
    ll->addWidget(spinner);
    ll->addStretch();
    m_stack->addWidget(loading);

    auto *scroll = new QScrollArea(this);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    auto *form = new QWidget;
    auto *l = new QVBoxLayout(form);
    l->setContentsMargins(16, 16, 16, 16);
    l->setSpacing(10);
    auto *title = vx::ui::plainLabel(QStringLiteral("Thay đổi vị trí"), form);
    title->setStyleSheet(QStringLiteral("font-weight: bold; font-size: 18px;"));
    l->addWidget(title);
    l->addWidget(vx::ui::plainLabel(QStringLiteral("Vị trí"), form));
    m_positionBox = new QComboBox(form);
    m_positionBox->setObjectName(QStringLiteral("positionChoice"));
    connect(m_positionBox, &QComboBox::activated, this, [this](int i) {
        if (i >= 0 && i < m_positions.size())
            choosePosition(m_positions.at(i));
    });
    l->addWidget(m_positionBox);
    m_savePosition
        = fullWidthButton(QStringLiteral("Lưu vị trí"), QStringLiteral("savePositionButton"), form);
    connect(m_savePosition, &QPushButton::clicked, this, [this] { detach(saveChanges()); });
    l->addWidget(m_savePosition);

    auto *card = new QFrame(form);
    card->setObjectName(QStringLiteral("bioCard"));
    card->setStyleSheet(
        QStringLiteral("QFrame#bioCard { border: 1px solid #E0E0E0; border-radius: 6px; }"));
    auto *cl = new QVBoxLayout(card);
    auto *heading = vx::ui::plainLabel(QStringLiteral("Cập nhật thông tin"), card);
    heading->setStyleSheet(QStringLiteral("font-weight: bold;"));
    cl->addWidget(heading);
    auto *measures = new QHBoxLayout;
    // Digits and one decimal point, no sign: what a numeric keyboard allows.
    auto *numbers = new QRegularExpressionValidator(
        QRegularExpression(QStringLiteral("[0-9]*\\.?[0-9]*")), this);
    auto *hl = new QVBoxLayout;
    hl->addWidget(vx::ui::plainLabel(QStringLiteral("Chiều cao (cm)"), card));
    m_height = new QLineEdit(card);
    m_height->setObjectName(QStringLiteral("heightField"));
    m_height->setValidator(numbers);
    hl->addWidget(m_height);
    auto *wl = new QVBoxLayout;
    wl->addWidget(vx::ui::plainLabel(QStringLiteral("Cân nặng (kg)"), card));
    m_weight = new QLineEdit(card);
    m_weight->setObjectName(QStringLiteral("weightField"));
    m_weight->setValidator(numbers);
    wl->addWidget(m_weight);
    measures->addLayout(hl);
    measures->addLayout(wl);
    cl->addLayout(measures);
    cl->addWidget(vx::ui::plainLabel(QStringLiteral("Ngày cấp DP"), card));
    m_dateButton = new QPushButton(QStringLiteral("Chọn ngày"), card);
    m_dateButton->setObjectName(QStringLiteral("uniformDateField"));
    m_dateButton->setStyleSheet(QStringLiteral("text-align: left; padding: 6px;"));
    connect(m_dateButton, &QPushButton::clicked, this, [this] { detach(pickUniformDate()); });
    cl->addWidget(m_dateButton);
    m_saveBio
        = fullWidthButton(QStringLiteral("Lưu thông tin"), QStringLiteral("saveBioButton"), card);
    connect(m_saveBio, &QPushButton::clicked, this, [this] { detach(saveBioChanges()); });
    cl->addWidget(m_saveBio);
    l->addWidget(card);

    auto *profile = new QWidget(form);
    profile->setObjectName(QStringLiteral("profileList"));
    m_profileList = new QVBoxLayout(profile);
    m_profileList->setContentsMargins(0, 0, 0, 0);
    m_profileList->setSpacing(4);
    l->addWidget(profile);
    l->addStretch();
    scroll->setWidget(form);
    m_stack->addWidget(scroll);
    updateButtons();

    detach(loadData());
}

QString StaffDetailDialog::heightText() const
{
    return m_height->text();
}
QString StaffDetailDialog::weightText() const
{
    return m_weight->text();
}
void StaffDetailDialog::setHeightText(const QString &text)
{
    m_height->setText(text);
}
void StaffDetailDialog::setWeightText(const QString &text)
{
    m_weight->setText(text);
}

bool StaffDetailDialog::canSavePosition() const
{
    return m_chosen != m_originalVT && !m_positionSaving;
}

void StaffDetailDialog::choosePosition(const QString &position)
{
    m_chosen = position;
    const int i = int(m_positions.indexOf(position));
    if (m_positionBox->currentIndex() != i)
        m_positionBox->setCurrentIndex(i);
    updateButtons();
}

void StaffDetailDialog::setUniformDate(std::optional<QDate> date)
{
    m_uniformDate = date;
    m_dateButton->setText(
        date ? date->toString(QStringLiteral("dd/MM/yyyy")) : QStringLiteral("Chọn ngày"));
}

void StaffDetailDialog::updateButtons()
{
    m_savePosition->setEnabled(canSavePosition());
    m_saveBio->setEnabled(!m_bioSaving);
}

QList<QPair<QString, QString>> StaffDetailDialog::profileRows() const
{
    QList<QPair<QString, QString>> rows;
    if (!m_profile)
        return rows;
    for (const ProfileRow &spec : ProfileRows) {
        const QString shown = shownValue(*m_profile, spec);
        if (!shown.isEmpty())
            rows.append({ QString::fromUtf8(spec.label), shown });
    }
    return rows;
}

QCoro::Task<> StaffDetailDialog::loadData()
{
    QPointer<StaffDetailDialog> self(this);
    m_loading = true;
    try {
        DBHelper &db = DBHelper::instance();
        const QString positionTable = QStringLiteral("positionlist");
        const QString mine = QStringLiteral("BoPhan = ? AND NguoiDung = ?");
        const QVariantList mineArgs { m_boPhan, m_nguoiDung.toLower() };
        const auto positions = co_await db.query(positionTable, mine, mineArgs);
        if (!self)
            co_return;
        QStringList choices;
        for (const QVariantMap &row : positions) {
            const QVariant vt = row.value(QStringLiteral("VT"));
            if (value::isNull(vt))
                continue;
            const QString text = value::textForm(vt);
            if (!choices.contains(text))
                choices << text;
        }
        m_positions = choices;
        showPositions();

        const QString bioTable = QStringLiteral("staffbio");
        const QString byCode = QStringLiteral("MaNV = ?");
        const QVariantList codeArgs { m_worker.value(QStringLiteral("MaNV")) };
        const auto bios = co_await db.query(bioTable, byCode, codeArgs);
        if (!self)
            co_return;
        if (!bios.isEmpty()) {
            const QVariantMap row = bios.first();
            m_profile = row;
            m_height->setText(measureText(row.value(QStringLiteral("ChieuCao"))));
            m_weight->setText(measureText(row.value(QStringLiteral("CanNang"))));
            const QVariant issued = row.value(QStringLiteral("NgayCapDP"));
            const auto at
                = value::isNull(issued) ? std::nullopt : value::parseIso(value::textForm(issued));
            setUniformDate(
                at && at->isValid() ? std::optional<QDate>(at->at.date()) : std::nullopt);
            showProfile();
        }
    } catch (const std::exception &) {
        qCInfo(lcSupervision).noquote()
            << "Error loading data: " + vx::describeError(std::current_exception());
        if (vx::Navigator *nav = self ? vx::Navigator::of(this) : nullptr)
            nav->showSnackBar(QStringLiteral("Lỗi khi tải dữ liệu"), Red);
    }
    if (!self)
        co_return;
    m_loading = false;
    m_stack->setCurrentIndex(1);
    Q_EMIT loaded();
}

void StaffDetailDialog::showPositions()
{
    m_positionBox->clear();
    m_positionBox->addItems(m_positions);
    const int i = m_chosen ? int(m_positions.indexOf(*m_chosen)) : -1;
    // A position of the worker that the choices lack is shown as the hint.
    m_positionBox->setPlaceholderText(m_chosen && i < 0 ? *m_chosen : QString());
    m_positionBox->setCurrentIndex(i);
    updateButtons();
}

void StaffDetailDialog::showProfile()
{
    auto *line = new QFrame;
    line->setFrameShape(QFrame::HLine);
    line->setStyleSheet(QStringLiteral("color: #E0E0E0;"));
    m_profileList->addWidget(line);
    auto *heading = vx::ui::plainLabel(QStringLiteral("Thông tin nhân viên"));
    heading->setStyleSheet(QStringLiteral("font-weight: bold;"));
    m_profileList->addWidget(heading);
    for (const auto &[label, shown] : profileRows()) {
        auto *row = new QHBoxLayout;
        auto *l = vx::ui::plainLabel(label);
        l->setFixedWidth(100);
        l->setWordWrap(true);
        l->setAlignment(Qt::AlignLeft | Qt::AlignTop);
        l->setStyleSheet(QStringLiteral("color: grey;"));
        auto *v = vx::ui::plainLabel(shown);
        v->setObjectName(QStringLiteral("profileValue"));
        v->setWordWrap(true);
        v->setStyleSheet(QStringLiteral("font-weight: 500;"));
        v->setTextInteractionFlags(Qt::TextSelectableByMouse);
        row->addWidget(l);
        row->addWidget(v, 1);
        m_profileList->addLayout(row);
    }
}

QCoro::Task<> StaffDetailDialog::pickUniformDate()
{
    QPointer<StaffDetailDialog> self(this);
    vx::Navigator *nav = vx::Navigator::of(this);
    if (!nav)
        co_return;
    auto *picker = new vx::ui::BarrierDialog;
    picker->setObjectName(QStringLiteral("uniformDatePicker"));
    auto *l = new QVBoxLayout(picker);
    auto *calendar = new QCalendarWidget(picker);
    calendar->setObjectName(QStringLiteral("uniformCalendar"));
    calendar->setDateRange(QDate(2000, 1, 1), QDate(2100, 1, 1));
    const QDate start = m_uniformDate.value_or(QDate::currentDate());
    calendar->setSelectedDate(start); // clamped into the range by the calendar
    l->addWidget(calendar);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    auto *cancel = new QPushButton(QStringLiteral("Huỷ"), picker);
    auto *ok = new QPushButton(QStringLiteral("OK"), picker);
    ok->setObjectName(QStringLiteral("pickDate"));
    buttons->addWidget(cancel);
    buttons->addWidget(ok);
    l->addLayout(buttons);
    connect(cancel, &QPushButton::clicked, picker, &QDialog::reject);
    connect(ok, &QPushButton::clicked, picker, &QDialog::accept);
    connect(calendar, &QCalendarWidget::activated, picker, &QDialog::accept);
    QDate picked;
    connect(picker, &QDialog::accepted, picker,
        [&picked, calendar] { picked = calendar->selectedDate(); });
    const vx::RouteHandle route = nav->showDialog(picker);
    const QVariant result = co_await nav->result(route);
    if (self && result.toInt() == QDialog::Accepted && picked.isValid())
        setUniformDate(picked);
}

QCoro::Task<> StaffDetailDialog::saveChanges()
{
    if (!canSavePosition())
        co_return;
    QPointer<StaffDetailDialog> self(this);
    // The local change, its send and, when refused, its undoing, also when
    // the dialog closes meanwhile.
    const vx::RunningWrite running;
    m_positionSaving = true;
    showButtonBusy(m_savePosition, QStringLiteral("Lưu vị trí"), true);
    updateButtons();
    const QVariant code = m_worker.value(QStringLiteral("MaNV"));
    const QString boPhan = m_boPhan;
    const std::optional<QString> chosen = m_chosen;
    const std::optional<QString> original = m_originalVT;
    const QString table = QStringLiteral("stafflist");
    const QString where = QStringLiteral("MaNV = ? AND BoPhan = ?");
    const QVariantList args { code, boPhan };
    DBHelper &db = DBHelper::instance();

    // Held until the backend has answered and a refused change is undone: a
    // download's commit in between would put back or wipe the local change.
    vx::data::TableLock lock = co_await vx::data::lockTable(table);
    bool changedLocally = false;
    std::optional<QString> failure;
    try {
        vx::data::ColumnMap values { { QStringLiteral("VT"),
            chosen ? QVariant(*chosen) : QVariant() } };
        co_await db.update(table, std::move(values), where, args);
        changedLocally = true;
        nlohmann::ordered_json body;
        body["MaNV"] = vx::data::toOrderedJson(code);
        body["BoPhan"] = boPhan.toStdString();
        body["VT"]
            = chosen ? nlohmann::ordered_json(chosen->toStdString()) : nlohmann::ordered_json();
        const QByteArray path("/stafflist/update");
        const auto response = co_await postJson(running, path, std::move(body));
        if (response.status != 200)
            throwServerReturned(response);
    } catch (const std::exception &) {
        failure = vx::describeError(std::current_exception());
    }
    if (failure && changedLocally) {
        // The backend kept the old position: so does the local list.
        std::optional<QString> restoreFailure;
        try {
            vx::data::ColumnMap values { { QStringLiteral("VT"),
                original ? QVariant(*original) : QVariant() } };
            co_await db.update(table, std::move(values), where, args);
        } catch (const std::exception &) {
            restoreFailure = vx::describeError(std::current_exception());
        }
        if (restoreFailure)
            qCInfo(lcSupervision).noquote() << "Error restoring the position: " + *restoreFailure;
    }
    lock.unlock();
    if (failure)
        qCInfo(lcSupervision).noquote() << "Error saving changes: " + *failure;
    if (!self)
        co_return;
    m_positionSaving = false;
    showButtonBusy(m_savePosition, QStringLiteral("Lưu vị trí"), false);
    updateButtons();
    vx::Navigator *nav = vx::Navigator::of(this);
    Q_EMIT positionSaveFinished(!failure);
    if (failure) {
        if (nav)
            nav->showSnackBar(QStringLiteral("Lỗi khi cập nhật vị trí: ") + *failure, Red);
        co_return;
    }
    done(QDialog::Accepted);
    if (nav)
        nav->showSnackBar(QStringLiteral("Cập nhật vị trí thành công"), Green);
}

QCoro::Task<> StaffDetailDialog::saveBioChanges()
{
    if (!m_profile || m_bioSaving)
        co_return;
    QPointer<StaffDetailDialog> self(this);
    m_bioSaving = true;
    showButtonBusy(m_saveBio, QStringLiteral("Lưu thông tin"), true);
    updateButtons();
    const QVariant uid = m_profile->value(QStringLiteral("UID"));
    const std::optional<double> height = readMeasure(m_height->text());
    const std::optional<double> weight = readMeasure(m_weight->text());
    std::optional<vx::data::DateTime> issued;
    if (m_uniformDate)
        issued = vx::data::DateTime::localMidnight(*m_uniformDate);

    nlohmann::ordered_json body;
    body["UID"] = vx::data::toOrderedJson(uid);
    if (height)
        body["ChieuCao"] = *height;
    if (weight)
        body["CanNang"] = *weight;
    if (issued)
        body["NgayCapDP"] = issued->toIso().toStdString();

    std::optional<QString> failure;
    try {
        const vx::RunningWrite running;
        const QByteArray path("/updatebio");
        const auto response = co_await postJson(running, path, std::move(body));
        if (response.status != 200)
            throwServerReturned(response);
        const QString key = value::isNull(uid) ? QString() : value::textForm(uid);
        const vx::data::TableLock lock = co_await vx::data::lockTable(QStringLiteral("staffbio"));
        co_await DBHelper::instance().updateStaffbioEditableFields(key, height, weight, issued);
    } catch (const std::exception &) {
        failure = vx::describeError(std::current_exception());
    }
    if (failure)
        qCInfo(lcSupervision).noquote() << "Error saving bio changes: " + *failure;
    if (!self)
        co_return;
    m_bioSaving = false;
    showButtonBusy(m_saveBio, QStringLiteral("Lưu thông tin"), false);
    updateButtons();
    Q_EMIT bioSaveFinished(!failure);
    if (vx::Navigator *nav = vx::Navigator::of(this))
        nav->showSnackBar(failure ? QStringLiteral("Lỗi khi cập nhật thông tin")
                                  : QStringLiteral("Cập nhật thông tin thành công"),
            failure ? Red : Green);
}
