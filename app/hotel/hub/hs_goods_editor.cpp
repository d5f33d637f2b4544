/*
 * Builds the form for one product, fills it from a stored record or leaves it blank, and turns it
 * back into a record when the user confirms. Every change of the receipt code or the name may
 * rewrite the read-only product code. Confirming runs the checks from the top of the form down,
 * shows the first failure as a snack bar, and otherwise closes the dialog before it emits the
 * record. Whether the form adds or edits depends only on whether a record was passed in.
 */
#include "hotel/hub/hs_goods_editor.h"
#include "ui/plain_label.h"

#include <QCheckBox>
#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

#include "core/clock.h"
#include "core/navigator.h"

namespace vx::hotel {

using data::DSHangModel;

namespace {

const QColor EditorErrorRed(0xD3, 0x2F, 0x2F);

QLabel *editorCaption(const QString &text, QWidget *parent)
{
    auto *label = vx::ui::plainLabel(text, parent);
    QFont font = label->font();
    font.setPixelSize(13);
    font.setBold(true);
    label->setFont(font);
    label->setStyleSheet(QStringLiteral("color: #455A64;"));
    return label;
}

// Appends a caption, a field and a gap to the form. The parent widget comes from the layout, so
// the layout must already be installed on one. An absent value and an empty one look the same in
// the field.
QLineEdit *editorText(QVBoxLayout *form, const QString &label, const QString &hint,
    const std::optional<QString> &value, const QString &name)
{
    QWidget *parent = form->parentWidget();
    form->addWidget(editorCaption(label, parent));
    auto *edit = new QLineEdit(value.value_or(QString()), parent);
    edit->setObjectName(name);
    edit->setPlaceholderText(hint);
    edit->setMinimumHeight(34);
    form->addWidget(edit);
    form->addSpacing(6);
    return edit;
}

// Nothing when the index is -1, the state addChoice() leaves for a record without a value.
std::optional<QString> chosen(const QComboBox *box)
{
    if (box->currentIndex() < 0)
        return std::nullopt;
    return box->currentText();
}

} // namespace

// The record is moved into m_record before the body runs, so isAdding() already picks the right
// title, product code and button text below.
GoodsEditorDialog::GoodsEditorDialog(std::optional<DSHangModel> record, const GoodsOptions &options, QWidget *parent)
    : ui::BarrierDialog(parent), m_record(std::move(record))
{
    setObjectName(QStringLiteral("goodsEditorDialog"));
    // Typed fields are not thrown away by a stray click beside the form.
    setDismissible(false);
    setMinimumSize(520, 560);
    auto *outer = new QVBoxLayout(this);
    auto *title = new QLabel(isAdding() ? QStringLiteral("Thêm hàng mới") : QStringLiteral("Sửa thông tin hàng"), this);
    title->setObjectName(QStringLiteral("goodsEditorTitle"));
    QFont tf = title->font();
    tf.setPixelSize(20);
    tf.setBold(true);
    title->setFont(tf);
    outer->addWidget(title);

    auto *scroll = new QScrollArea(this);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    auto *content = new QWidget(scroll);
    auto *form = new QVBoxLayout(content);
    form->setContentsMargins(4, 4, 12, 4);
    form->setSpacing(4);
    scroll->setWidget(content);
    outer->addWidget(scroll, 1);

    // When adding, this is a record with no values, so the fields below need no separate branch
    // for it.
    const DSHangModel r = m_record.value_or(DSHangModel {});
    // The clock is read once, on opening, so a new product's code does not move on while the user
    // types.
    m_uid = editorText(form, QStringLiteral("Mã sản phẩm (UID)"), {},
        isAdding() ? std::optional(newGoodsUid(Clock::current().now())) : r.uid, QStringLiteral("goodsUid"));
    // Read-only stops typing only; updateUid() can still set the text.
    m_uid->setReadOnly(true);
    m_uid->setStyleSheet(QStringLiteral("QLineEdit { background: #EEEEEE; color: #424242; }"));
    m_code = editorText(form, QStringLiteral("Mã nhập kho *"), QStringLiteral("Nhập mã nhập kho"), r.maNhapKho,
        QStringLiteral("goodsCode"));
    m_sku = editorText(form, QStringLiteral("SKU"), QStringLiteral("Nhập mã SKU"), r.sku, QStringLiteral("goodsSku"));
    m_name = editorText(form, QStringLiteral("Tên sản phẩm *"), QStringLiteral("Nhập tên sản phẩm"), r.tenSanPham,
        QStringLiteral("goodsName"));
    m_category = addChoice(form, QStringLiteral("Phân loại *"), QStringLiteral("Chọn phân loại"), options.categories,
        QStringLiteral("Chưa phân loại"), r.phanLoai1, QStringLiteral("Vui lòng chọn phân loại"), QStringLiteral("goodsCategory"));
    m_material = editorText(form, QStringLiteral("Chất liệu"), QStringLiteral("Nhập chất liệu"), r.chatLieu,
        QStringLiteral("goodsMaterial"));
    m_colour = editorText(form, QStringLiteral("Màu sắc"), QStringLiteral("Nhập màu sắc"), r.mauSac,
        QStringLiteral("goodsColour"));
    m_brand = addChoice(form, QStringLiteral("Thương hiệu *"), QStringLiteral("Chọn thương hiệu"), options.brands,
        QStringLiteral("Chưa xác định"), r.thuongHieu, QStringLiteral("Vui lòng chọn thương hiệu"), QStringLiteral("goodsBrand"));
    // The empty error text makes this choice optional: no error line is built, and
    // validationMessage() does not ask for it.
    m_supplier = addChoice(form, QStringLiteral("Nhà cung cấp"), QStringLiteral("Chọn nhà cung cấp"),
        options.suppliers, QStringLiteral("Chưa xác định"), r.nhaCungCap, {}, QStringLiteral("goodsSupplier"));
    m_unit = addChoice(form, QStringLiteral("Đơn vị *"), QStringLiteral("Chọn đơn vị"), options.units,
        QStringLiteral("Cái"), r.donVi, QStringLiteral("Vui lòng chọn đơn vị"), QStringLiteral("goodsUnit"));
    m_origin = editorText(form, QStringLiteral("Xuất xứ"), QStringLiteral("Nhập xuất xứ"), r.xuatXu,
        QStringLiteral("goodsOrigin"));
    m_term = new QCheckBox(QStringLiteral("Có thời hạn sử dụng"), content);
    m_term->setObjectName(QStringLiteral("goodsTerm"));
    // An absent flag shows as unticked, and formRecord() writes a definite true or false for it.
    m_term->setChecked(r.coThoiHan.value_or(false));
    form->addWidget(m_term);
    m_consumable = new QCheckBox(QStringLiteral("Hàng tiêu hao"), content);
    m_consumable->setObjectName(QStringLiteral("goodsConsumable"));
    m_consumable->setChecked(r.hangTieuHao.value_or(false));
    form->addWidget(m_consumable);
    form->addStretch();

    // updateUid() reads both fields and writes m_uid, so it is connected once all three exist.
    // They got their texts on construction, so opening a record does not recompose its code.
    connect(m_code, &QLineEdit::textChanged, this, &GoodsEditorDialog::updateUid);
    connect(m_name, &QLineEdit::textChanged, this, &GoodsEditorDialog::updateUid);

    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    auto *cancel = new QPushButton(QStringLiteral("Hủy"), this);
    cancel->setObjectName(QStringLiteral("goodsCancel"));
    auto *ok = new QPushButton(isAdding() ? QStringLiteral("Thêm") : QStringLiteral("Lưu"), this);
    ok->setObjectName(QStringLiteral("goodsConfirm"));
    ok->setStyleSheet(QStringLiteral("QPushButton { background: #1E88E5; color: white; padding: 6px 18px; "
                                     "border-radius: 4px; font-weight: bold; }"));
    buttons->addWidget(cancel);
    buttons->addWidget(ok);
    outer->addLayout(buttons);
    connect(cancel, &QPushButton::clicked, this, [this] { done(QDialog::Rejected); });
    connect(ok, &QPushButton::clicked, this, [this] { confirm(); });
}

// Adds a caption, a box and, when `error` is not empty, a warning line shown while nothing is
// chosen. `options` is a copy because the fallback is appended to an empty list; the fallback is
// offered, not selected. With options A and B, a stored C gives C, A, B at index 0, a stored B
// gives A, B at index 1, and no value gives index -1 with the hint showing.
QComboBox *GoodsEditorDialog::addChoice(QVBoxLayout *form, const QString &label, const QString &hint,
    QStringList options, const QString &fallback, const std::optional<QString> &value, const QString &error, const QString &name)
{
    QWidget *parent = form->parentWidget();
    form->addWidget(editorCaption(label, parent));
    if (options.isEmpty())
        options << fallback;
    auto *box = new QComboBox(parent);
    box->setObjectName(name);
    box->setMinimumHeight(34);
    box->setPlaceholderText(hint);
    // A stored value outside the options is kept, shown first, and counts as chosen.
    if (value && !options.contains(*value))
        box->addItem(*value);
    box->addItems(options);
    // A stored value is in the list by now, so only an absent one leaves the box without a choice.
    box->setCurrentIndex(value ? box->findText(*value) : -1);
    form->addWidget(box);
    if (!error.isEmpty()) {
        auto *line = new QLabel(error, parent);
        // The line is named after its box: "goodsUnit" gets "goodsUnitError".
        line->setObjectName(box->objectName() + QStringLiteral("Error"));
        line->setProperty("errorLine", true);
        line->setStyleSheet(QStringLiteral("color: #D32F2F; font-size: 12px;"));
        // The signal below reports later changes only, so the first state is set by hand.
        line->setVisible(box->currentIndex() < 0);
        form->addWidget(line);
        // `line` is also the connection's context, so the lambda is disconnected when the label is
        // destroyed.
        connect(box, &QComboBox::currentIndexChanged, line, [line](int index) { line->setVisible(index < 0); });
    }
    form->addSpacing(6);
    return box;
}

// An empty result means the code stays, and the field keeps its text. When a code is composed, "
// N1 " and "Trà " give "N1 - Trà".
void GoodsEditorDialog::updateUid()
{
    const std::optional<QString> stored = m_record ? m_record->uid : std::nullopt;
    if (const auto uid = composedGoodsUid(!isAdding(), stored, m_code->text(), m_name->text()))
        m_uid->setText(*uid);
}

// Stops at the first failure, in the order of the form. Text made of blanks counts as missing,
// since formRecord() would trim it to nothing.
QString GoodsEditorDialog::validationMessage() const
{
    if (m_code->text().trimmed().isEmpty())
        return QStringLiteral("Vui lòng nhập mã nhập kho");
    if (m_name->text().trimmed().isEmpty())
        return QStringLiteral("Vui lòng nhập tên sản phẩm");
    if (!chosen(m_category))
        return QStringLiteral("Vui lòng chọn phân loại");
    if (!chosen(m_brand))
        return QStringLiteral("Vui lòng chọn thương hiệu");
    if (!chosen(m_unit))
        return QStringLiteral("Vui lòng chọn đơn vị");
    return {};
}

// Fills a new record field by field instead of changing a copy of the old one. A field added to
// the model must be assigned here too, or it comes out with its default value after an edit.
// Cleared texts become empty strings, not absent values.
DSHangModel GoodsEditorDialog::formRecord() const
{
    DSHangModel r = m_record.value_or(DSHangModel {});
    DSHangModel out;
    out.uid = m_uid->text();
    out.sku = m_sku->text().trimmed();
    out.maNhapKho = m_code->text().trimmed();
    out.tenSanPham = m_name->text().trimmed();
    out.chatLieu = m_material->text().trimmed();
    out.mauSac = m_colour->text().trimmed();
    out.xuatXu = m_origin->text().trimmed();
    out.phanLoai1 = chosen(m_category);
    out.thuongHieu = chosen(m_brand);
    out.nhaCungCap = chosen(m_supplier);
    out.donVi = chosen(m_unit);
    out.coThoiHan = m_term->isChecked();
    out.hangTieuHao = m_consumable->isChecked();
    // From here on the form has no widget for the fields. They are copied from the opened record
    // so that an edit keeps them; when adding they stay at their defaults.
    out.counter = r.counter;
    out.tenModel = r.tenModel;
    out.sanPhamGoc = r.sanPhamGoc;
    out.congDung = r.congDung;
    out.kichThuoc = r.kichThuoc;
    out.dungTich = r.dungTich;
    out.khoiLuong = r.khoiLuong;
    out.quyCachDongGoi = r.quyCachDongGoi;
    out.soLuongDongGoi = r.soLuongDongGoi;
    out.kichThuocDongGoi = r.kichThuocDongGoi;
    out.moTa = r.moTa;
    out.hinhAnh = r.hinhAnh;
    out.thoiHanSuDung = r.thoiHanSuDung;
    return out;
}

bool GoodsEditorDialog::confirm()
{
    // Confirmable once: a second click of a double click, still reaching the
    // closing dialog, must not start a second save.
    if (m_confirmed)
        return false;
    // A failed check returns before m_confirmed is set, so the user can correct the form and try
    // again.
    const QString message = validationMessage();
    if (!message.isEmpty()) {
        // Without a navigator no message appears, but the form is still refused.
        if (Navigator *nav = Navigator::of(this))
            nav->showSnackBar(message, EditorErrorRed);
        return false;
    }
    // The record is read before the dialog closes, so what is emitted does not depend on the
    // widgets afterwards.
    const DSHangModel record = formRecord();
    // Set before closing and emitting, so a call that arrives during either is turned away.
    m_confirmed = true;
    done(QDialog::Accepted);
    Q_EMIT confirmed(record);
    return true;
}

} // namespace vx::hotel
