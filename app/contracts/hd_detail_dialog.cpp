/*
 * Turns one contract record into a list of titled sections of label and text, and shows that list
 * in a modal dialog as white cards under a coloured bar. The table DetailSections pairs each label
 * with a function that reads one member of the record and formats it, and contractDetailSections
 * runs that table over a record. The dialog builds its widgets once, in the constructor, from its
 * own copy of the record, so a later change to the caller's record does not reach the screen. Size
 * and position are set when the dialog is shown, from the window it belongs to. The edit button
 * hands the record back through a signal after the dialog has been accepted.
 */
#include "contracts/hd_detail_dialog.h"
#include "ui/plain_label.h"

#include <QFrame>
#include <QGridLayout>
#include <QLabel>
#include <QScrollArea>
#include <QToolButton>
#include <QVBoxLayout>

#include "contracts/contract_format.h"
#include "core/money_text.h"

using vx::contracts::ContractFormat;
using M = LinkHopDongModel;

namespace {

// F is a pointer to an optional text member, fixed at compile time, so each instance is a plain
// function that fits DetailRowSpec::value. Only an absent text becomes "N/A"; a stored empty text
// is shown empty.
template <auto F> QString detailText(const M &m)
{
    return (m.*F).value_or(QStringLiteral("N/A"));
}
// An absent number reads "N/A", while a stored 0 is shown as a number, so the two stay distinct.
template <auto F> QString detailNumber(const M &m)
{
    return (m.*F) ? vx::decimalText(*(m.*F)) : QStringLiteral("N/A");
}
// Passes the optional on as it is, so the text for an absent amount is decided by ContractFormat
// and not here.
template <auto F> QString detailMoney(const M &m)
{
    return ContractFormat::_formatCurrency(m.*F);
}
template <auto F> QString detailDate(const M &m)
{
    return ContractFormat::_formatDate(m.*F);
}
// The unit is appended in both cases, so an absent term reads "N/A tháng" and a term of 12 reads
// "12 tháng".
QString detailMonths(const M &m)
{
    return (m.thoiHanHopDong ? QString::number(*m.thoiHanHopDong) : QStringLiteral("N/A"))
        + QStringLiteral(" tháng");
}

// The label is UTF-8 and has to be read with QString::fromUtf8; a Latin-1 conversion would garble
// the Vietnamese letters.
struct DetailRowSpec {
    const char *label;
    QString (*value)(const M &);
};
// The initializer_list does not own its rows. They live as long as the DetailSections array
// because they are written directly in its initialiser; a spec returned from a function would
// point at rows that are gone.
struct DetailSectionSpec {
    const char *title;
    std::initializer_list<DetailRowSpec> rows;
};

// The nine sections in order; the last only for a record with a uid. The
// accounting code is not shown.
const DetailSectionSpec DetailSections[] = {
    { "Thông tin cơ bản",
        {
            { "Tên hợp đồng", &detailText<&M::tenHopDong> },
            { "Mã kinh doanh", &detailText<&M::maKinhDoanh> },
            { "Số hợp đồng", &detailText<&M::soHopDong> },
            { "Địa chỉ", &detailText<&M::diaChi> },
            { "Miền", &detailText<&M::vungMien> },
            { "Loại hình", &detailText<&M::loaiHinh> },
            { "Trạng thái", &detailText<&M::trangThai> },
            { "Người tạo", &detailText<&M::nguoiTao> },
            { "Tháng thực hiện", &detailDate<&M::thang> },
            { "Ghi chú", &detailText<&M::ghiChuHopDong> },
        } },
    { "Thông tin công nhân",
        {
            { "Công nhân theo HĐ", &detailNumber<&M::congNhanHopDong> },
            { "Công nhân tăng", &detailNumber<&M::congNhanHDTang> },
            { "Công nhân giảm", &detailNumber<&M::congNhanHDGiam> },
            { "Công nhân được có", &detailNumber<&M::congNhanDuocCo> },
            { "Giám sát cố định", &detailNumber<&M::giamSatCoDinh> },
        } },
    { "Thông tin doanh thu & Commission",
        {
            { "Doanh thu cũ", &detailMoney<&M::doanhThuCu> },
            { "Doanh thu đang thực hiện", &detailMoney<&M::doanhThuDangThucHien> },
            { "Doanh thu xuất hoá đơn", &detailMoney<&M::doanhThuXuatHoaDon> },
            { "Doanh thu chênh lệch", &detailMoney<&M::doanhThuChenhLech> },
            { "Doanh thu tăng CN & giá", &detailMoney<&M::doanhThuTangCNGia> },
            { "Doanh thu giảm CN & giá", &detailMoney<&M::doanhThuGiamCNGia> },
            { "Com cũ", &detailMoney<&M::comCu> },
            { "10% Com cũ", &detailMoney<&M::comCu10phantram> },
            { "Com KH thực nhận", &detailMoney<&M::comKHThucNhan> },
            { "Com giảm", &detailMoney<&M::comGiam> },
            { "Com tăng không thuế", &detailMoney<&M::comTangKhongThue> },
            { "Com tăng tính thuế", &detailMoney<&M::comTangTinhThue> },
            { "Com mới", &detailMoney<&M::comMoi> },
            { "Phần trăm thuế mới", &detailMoney<&M::phanTramThueMoi> },
            { "Com thực nhận", &detailMoney<&M::comThucNhan> },
            { "Tên KH nhận com", &detailText<&M::comTenKhachHang> },
        } },
    { "Thời gian hợp đồng",
        {
            { "Thời hạn hợp đồng", &detailMonths },
            { "Thời hạn bắt đầu", &detailDate<&M::thoiHanBatDau> },
            { "Thời hạn kết thúc", &detailDate<&M::thoiHanKetthuc> },
        } },
    { "Chi phí chi tiết",
        {
            { "Chi phí giám sát", &detailMoney<&M::chiPhiGiamSat> },
            { "Chi phí vật tư", &detailMoney<&M::chiPhiVatLieu> },
            { "Chi phí CV định kỳ", &detailMoney<&M::chiPhiCVDinhKy> },
            { "Chi phí lễ tết tăng ca", &detailMoney<&M::chiPhiLeTetTCa> },
            { "Chi phí phụ cấp", &detailMoney<&M::chiPhiPhuCap> },
            { "Chi phí ngoại giao", &detailMoney<&M::chiPhiNgoaiGiao> },
            { "Chi phí máy móc", &detailMoney<&M::chiPhiMayMoc> },
            { "Chi phí lương", &detailMoney<&M::chiPhiLuong> },
        } },
    { "Tính toán & Net",
        {
            { "Giá trị còn lại", &detailMoney<&M::giaTriConLai> },
            { "Net CN", &detailMoney<&M::netCN> },
            { "Giá Net CN", &detailMoney<&M::giaNetCN> },
            { "Net Vùng", &detailText<&M::netVung> },
            { "Chênh lệch giá", &detailMoney<&M::chenhLechGia> },
            { "Chênh lệch tổng", &detailMoney<&M::chenhLechTong> },
        } },
    { "Thông tin bổ sung",
        {
            { "Đáo hạn hợp đồng", &detailText<&M::daoHanHopDong> },
            { "Công việc cần giải quyết", &detailText<&M::congViecCanGiaiQuyet> },
        } },
    { "Thông tin ca làm việc",
        {
            { "Công nhân ca 1", &detailText<&M::congNhanCa1> },
            { "Công nhân ca 2", &detailText<&M::congNhanCa2> },
            { "Công nhân ca 3", &detailText<&M::congNhanCa3> },
            { "Công nhân ca HC", &detailText<&M::congNhanCaHC> },
            { "Công nhân ca khác", &detailText<&M::congNhanCaKhac> },
            { "Ghi chú botrí nhân sự", &detailText<&M::congNhanGhiChuBoTriNhanSu> },
        } },
    { "Thông tin hệ thống",
        {
            { "Mã hợp đồng", &detailText<&M::uid> },
            { "Mã số thuế", &detailText<&M::fileHopDong> },
            { "Ngày cập nhật cuối", &detailDate<&M::ngayCapNhatCuoi> },
        } },
};

} // namespace

namespace vx::contracts {

// Builds the texts anew on each call and keeps nothing, so the result depends on the given record
// alone.
QList<ContractDetailSection> contractDetailSections(const LinkHopDongModel &contract)
{
    QList<ContractDetailSection> out;
    // Leaving off the system section works by position: without a uid the count drops from 9 to 8.
    // That section must therefore stay last in DetailSections, and a new one has to go before it.
    // A uid that is present but empty still counts as present.
    const int count = int(std::size(DetailSections)) - (contract.uid ? 0 : 1);
    for (int i = 0; i < count; ++i) {
        ContractDetailSection section { QString::fromUtf8(DetailSections[i].title), {} };
        for (const DetailRowSpec &row : DetailSections[i].rows)
            section.rows.append({ QString::fromUtf8(row.label), row.value(contract) });
        out.append(section);
    }
    return out;
}

} // namespace vx::contracts

// The argument is moved into m_contract, so everything below has to read m_contract; contract
// itself is left in a moved-from state.
HDContractDetailDialog::HDContractDetailDialog(
    LinkHopDongModel contract, bool editable, QWidget *parent)
    : vx::ui::BarrierDialog(parent)
    , m_contract(std::move(contract))
{
    setObjectName(QStringLiteral("hdContractDetail"));
    setWindowTitle(QStringLiteral("Chi tiết hợp đồng"));
    setModal(true);
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(0);

    auto *bar = new QWidget(this);
    bar->setObjectName(QStringLiteral("hdDetailBar"));
    bar->setAttribute(Qt::WA_StyledBackground, true);
    // The id selector keeps the background on the bar alone; a rule without it would also reach
    // the buttons and the title inside.
    bar->setStyleSheet(
        QStringLiteral("#hdDetailBar { background: %1; }").arg(ContractFormat::Accent.name()));
    auto *barRow = new QHBoxLayout(bar);
    barRow->setContentsMargins(8, 8, 8, 8);
    const QString buttonStyle = QStringLiteral(
        "QToolButton { color: white; border: none; font-size: 20px; padding: 4px; }");
    auto *close = new QToolButton(bar);
    close->setObjectName(QStringLiteral("hdDetailClose"));
    close->setText(QStringLiteral("✕"));
    close->setStyleSheet(buttonStyle);
    // Closing counts as a rejection, so a caller that looks at the dialog result can tell it from
    // the edit button, which accepts.
    connect(close, &QToolButton::clicked, this, &QDialog::reject);
    barRow->addWidget(close);
    auto *title = vx::ui::plainLabel(QStringLiteral("Chi tiết hợp đồng"), bar);
    title->setStyleSheet(QStringLiteral("color: white; font-size: 18px; font-weight: bold;"));
    // The stretch gives the title all spare width and so pushes the edit button to the right end
    // of the bar.
    barRow->addWidget(title, 1);
    if (editable) {
        auto *edit = new QToolButton(bar);
        edit->setObjectName(QStringLiteral("hdDetailEdit"));
        edit->setText(QStringLiteral("✎"));
        edit->setToolTip(QStringLiteral("Chỉnh sửa hợp đồng"));
        edit->setStyleSheet(buttonStyle);
        // The dialog is accepted first and the signal follows. The emit still uses this dialog, so
        // a slot on accepted or finished must not delete it at once; deleteLater is fine.
        connect(edit, &QToolButton::clicked, this, [this] {
            const LinkHopDongModel record = m_contract;
            accept();
            Q_EMIT editRequested(record);
        });
        barRow->addWidget(edit);
    }
    outer->addWidget(bar);

    auto *scroll = new QScrollArea(this);
    // The content follows the width of the viewport, so long values wrap instead of widening the
    // page.
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    auto *content = new QWidget(scroll);
    content->setObjectName(QStringLiteral("hdDetailContent"));
    content->setAttribute(Qt::WA_StyledBackground, true);
    content->setStyleSheet(QStringLiteral("#hdDetailContent { background: #F5F7FA; }"));
    auto *column = new QVBoxLayout(content);
    column->setContentsMargins(16, 16, 16, 16);
    column->setSpacing(12);
    const QString accent = ContractFormat::Accent.name();
    for (const vx::contracts::ContractDetailSection &section :
        vx::contracts::contractDetailSections(m_contract)) {
        auto *card = new QFrame(content);
        card->setObjectName(QStringLiteral("hdDetailSection"));
        // QLabel derives from QFrame, so a bare QFrame selector would draw the border around each
        // label in the card too.
        card->setStyleSheet(QStringLiteral("QFrame#hdDetailSection { background: white; border: "
                                           "1px solid #E0E0E0; border-radius: 8px; }"));
        auto *box = new QVBoxLayout(card);
        auto *heading = vx::ui::plainLabel(section.title, card);
        heading->setObjectName(QStringLiteral("hdDetailSectionTitle"));
        heading->setStyleSheet(
            QStringLiteral("font-size: 15px; font-weight: bold; color: %1;").arg(accent));
        box->addWidget(heading);
        auto *grid = new QGridLayout;
        // Every card has a grid of its own. The same 150 pixels here and on the name labels keep
        // the value column at one position across all cards.
        grid->setColumnMinimumWidth(0, 150);
        grid->setColumnStretch(1, 1);
        int r = 0;
        for (const auto &[label, value] : section.rows) {
            auto *name = vx::ui::plainLabel(label + QLatin1Char(':'), card);
            name->setFixedWidth(150);
            name->setWordWrap(true);
            name->setStyleSheet(QStringLiteral("color: #555;"));
            auto *shown = vx::ui::plainLabel(value, card);
            shown->setObjectName(QStringLiteral("hdDetailValue"));
            shown->setWordWrap(true);
            shown->setTextInteractionFlags(Qt::TextSelectableByMouse);
            shown->setStyleSheet(QStringLiteral("font-weight: bold; color: %1;").arg(accent));
            // Aligned to the top so that the name stays level with the first line of a value that
            // wraps.
            grid->addWidget(name, r, 0, Qt::AlignTop);
            // The row number advances only here, after both halves of the row have been placed.
            grid->addWidget(shown, r++, 1);
        }
        box->addLayout(grid);
        column->addWidget(card);
    }
    // Takes the height left over when the cards are shorter than the viewport, so that they are
    // not stretched.
    column->addStretch(1);
    // The layout must be on the content before this call, or the scroll area would not show it.
    // From here the scroll area owns the content.
    scroll->setWidget(content);
    outer->addWidget(scroll, 1);
}

// Fits the dialog to its host window on each show and centres it there. Without a parent the size
// and place are left alone.
void HDContractDetailDialog::showEvent(QShowEvent *event)
{
    if (QWidget *host = parentWidget() ? parentWidget()->window() : nullptr) {
        const QSize area = host->size();
        // Takes the smaller of a share of the host and the host less 32 pixels, which keeps at
        // least 16 pixels free on either side. A host 1280 wide gives min(1216, 1248) = 1216; one
        // 400 wide gives min(380, 368) = 368.
        const int w = std::min(int(area.width() * 0.95), area.width() - 32);
        const int h = std::min(int(area.height() * 0.9), area.height() - 32);
        resize(w, h);
        // The offset is relative to the host, while a top-level window is moved in screen
        // coordinates, hence the mapping.
        move(host->mapToGlobal(QPoint((area.width() - w) / 2, (area.height() - h) / 2)));
    }
    // Called last, so the base class handles the event with the final geometry already set.
    vx::ui::BarrierDialog::showEvent(event);
}
