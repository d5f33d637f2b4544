/*
 * Builds the two-tab editor for one customer and sends that customer with its contacts. The
 * constructor prepares m_body, builds the widgets and starts the contact and contract loads as
 * detached coroutines. Input lands in member fields and widgets, and the refresh methods redraw
 * from the members; currentForm gathers everything, a save carries it into m_body, and the send
 * reads m_body. Contact drafts are addressed by position, so changes to the list count up
 * m_draftsEdits, which tells a waiting coroutine that its positions are stale. The coroutines keep
 * a QPointer to the screen because it can close while they wait.
 */
#include "hotel/hub/hs_khachhangsua.h"
#include "ui/plain_label.h"

#include <QCheckBox>
#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QLoggingCategory>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QStackedWidget>
#include <QStringListModel>
#include <QTabWidget>
#include <QToolButton>
#include <QVBoxLayout>

#include "core/clock.h"
#include "core/detach.h"
#include "core/errors.h"
#include "core/navigator.h"
#include "data/db_helper.h"
#include "hotel/hub/hs_card_view.h"
#include "hotel/hub/hs_contact_cards.h"
#include "hotel/hub/hs_pane_screens.h"
#include "platform/preferences.h"
#include "platform/registry.h"
#include "ui/barrier_dialog.h"
#include "ui/busy_overlay.h"
#include "ui/busy_ring.h"
#include "ui/fault_focus.h"
#include "ui/first_frame.h"
#include "ui/flow_layout.h"
#include "ui/page_header.h"
#include "ui/question_dialog.h"
#include "ui/share_chip_dialog.h"

// This only declares the category; the program needs exactly one matching Q_LOGGING_CATEGORY
// definition for it to link.
Q_DECLARE_LOGGING_CATEGORY(lcHotelCustomerEditor)

using vx::data::KhachHangModel;
using vx::hotel::KhachHangContactDraft;
namespace opts = vx::hotel::options;

namespace {

// The form's text rows after "Ghi chú" and the sharing row, with their labels.
struct TextRow {
    // Serves three purposes: the key in m_texts and m_captions, the key in the form's texts, and
    // the tail of the widget's object name. It is read as Latin-1, so keep it ASCII.
    const char *key;
    // Holds UTF-8 bytes and must be read with fromUtf8; reading it as Latin-1 would garble the
    // Vietnamese letters.
    const char *label;
};
// The text rows are split into three tables because a choice box sits between each pair:
// loaiMuaHang follows this table and kenhTiepCan follows the next one. Order within a table is the
// order on screen.
const TextRow LowerTexts[] = {
    { "diaChi", "Địa chỉ" }, { "maSoThue", "Mã số thuế" }, { "soDienThoai", "Số điện thoại" }, { "fax", "Fax" },
    { "website", "Website" }, { "email", "Email" }, { "soTaiKhoan", "Số tài khoản" }, { "nganHang", "Ngân hàng" },
};
const TextRow PlaceTexts[] = { { "tinhThanh", "Tỉnh thành" }, { "quanHuyen", "Quận huyện" }, { "phuongXa", "Phường xã" } };
const TextRow LastTexts[] = {
    { "duKienTrienKhai", "Dự kiến triển khai" }, { "tiemNangDVTM", "Tiềm năng DVTM" },
    { "yeuCauNhanSu", "Yêu cầu nhân sự" }, { "cachThucTuyen", "Cách thức tuyển" },
    { "mucLuongTuyen", "Mức lương tuyển" }, { "luongBP", "Lương BP" },
};

// Sets the size in pixels on a copy of the label's own font, so family and other traits stay as
// the label had them.
QLabel *boldLabel(const QString &text, QWidget *parent)
{
    auto *l = vx::ui::plainLabel(text, parent);
    QFont f = l->font();
    f.setBold(true);
    f.setPixelSize(14);
    l->setFont(f);
    return l;
}

// A dialog's title: bold, 18 pixels.
QLabel *dialogTitle(const QString &text, QWidget *dialog)
{
    // Starts from the bold 14 pixel label and changes only the size, so the weight set there
    // carries over.
    QLabel *title = boldLabel(text, dialog);
    QFont f = title->font();
    f.setPixelSize(18);
    title->setFont(f);
    return title;
}

// Starts hidden, so a field shows no message until a check has failed; callers set the text and
// toggle the visibility.
QLabel *errorLabel(QWidget *parent)
{
    auto *l = new QLabel(parent);
    l->setStyleSheet(QStringLiteral("color: #D32F2F; font-size: 12px;"));
    l->hide();
    return l;
}

// A choice's options as shown, with "no choice" for a value not among them.
void fillCombo(QComboBox *box, const QStringList &options, const std::optional<QString> &value)
{
    // Keeps index changes made here from reaching listeners. The choice handlers listen to
    // activated, which Qt emits for user choices only, so refilling a box does not write back into
    // the members.
    const QSignalBlocker block(box);
    const QStringList shown = vx::hotel::shownOptions(options);
    // The items are rebuilt only when their number differs, which spares work on repeated
    // refreshes. This relies on a box getting the same option list each time: another list of
    // equal length would leave the old texts in place.
    if (box->count() != shown.size()) {
        box->clear();
        box->addItems(shown);
    }
    // indexOf gives -1 for a value that is not listed, the same index as for no value, so both
    // show the placeholder. With the options Nam and Nữ, the value Nữ selects index 1 and an
    // unlisted text selects nothing.
    box->setCurrentIndex(value ? int(shown.indexOf(*value)) : -1);
}

QString userName()
{
    return vx::hotel::credentialsUser();
}

} // namespace

// The order matters: saved users, m_body and the choice members come first, then the widgets that
// read them, then the stored texts, which need the line edits to exist, and last the loads that
// may refresh all of it.
AddKhachHangScreen::AddKhachHangScreen(std::optional<KhachHangModel> customer, QWidget *parent)
    : QWidget(parent), m_customer(std::move(customer))
{
    setObjectName(QStringLiteral("AddKhachHangScreen"));
    // Must run before buildLayout, whose refreshSharing call enables the add button only when
    // m_savedUsers has names.
    loadSavedUserList();
    if (isEditMode()) {
        // Up to the contacts, the stored values are in place before the first frame.
        m_body = vx::hotel::existingCustomerBody(*m_customer);
        const vx::hotel::CustomerForm form = vx::hotel::formOf(*m_customer);
        m_sharing = form.sharing;
        m_danhDau = form.danhDau;
        m_vungMien = form.vungMien;
        m_loaiCongTrinh = form.loaiCongTrinh;
        m_trangThaiHopDong = form.trangThaiHopDong;
        m_loaiMuaHang = form.loaiMuaHang;
        m_kenhTiepCan = form.kenhTiepCan;
        m_contract = form.contract;
        // A stored customer without a loaiHinh is shown as Dự án. Only the label text gets this
        // default; m_body is not changed here.
        m_loaiHinhShown = m_customer->loaiHinh.value_or(QStringLiteral("Dự án"));
    } else {
        initializeNewCustomer();
    }
    buildLayout();
    if (isEditMode()) {
        fillForm();
        // A QCoro task starts running at once and continues until its first real wait, so the
        // widgets it refreshes must already exist at this point.
        vx::detach(loadExistingCustomerData());
    }
    // The callback may fire after the screen has been closed, so it goes through a guarded pointer
    // rather than this.
    Self self(this);
    vx::ui::afterFirstFrame(this, [self] {
        if (self)
            vx::detach(self->loadAvailableContracts());
    });
}

AddKhachHangScreen::~AddKhachHangScreen() = default;

int AddKhachHangScreen::currentTab() const { return m_tabs->currentIndex(); }

// Shows a snack bar, red for an error and green otherwise. A screen that is not under a Navigator
// shows nothing.
void AddKhachHangScreen::notify(const QString &text, bool error)
{
    if (vx::Navigator *nav = vx::Navigator::of(this))
        nav->showSnackBar(text, error ? QColor(0xD3, 0x2F, 0x2F) : QColor(0x38, 0x8E, 0x3C));
}

void AddKhachHangScreen::initializeNewCustomer()
{
    // The body is made once, when the screen opens, so its uid is already there for the info label
    // and for the contacts added before the first send.
    m_body = vx::hotel::newCustomerBody(userName());
}

QCoro::Task<> AddKhachHangScreen::loadExistingCustomerData()
{
    // Contacts come first and contracts second. The pointer is tested in between because
    // loadAvailableContracts is a member call and would run on a destroyed screen otherwise.
    Self self(this);
    const QString uid = m_customer->uid.value_or(QString());
    co_await loadExistingContacts(uid);
    if (!self)
        co_return;
    co_await loadAvailableContracts();
}

void AddKhachHangScreen::fillForm()
{
    // Copies the stored texts into widgets that buildLayout has already made. The choices were
    // taken over in the constructor, so they only need a redraw here.
    const vx::hotel::CustomerForm form = vx::hotel::formOf(*m_customer);
    for (auto it = m_texts.begin(); it != m_texts.end(); ++it)
        it.value()->setText(form.texts.value(it.key()));
    // The note is a multi-line editor and is not in m_texts, so the loop above does not reach it.
    m_ghiChu->setPlainText(form.texts.value(QStringLiteral("ghiChu")));
    refreshChoices();
    refreshSharing();
}

// ---------------------------------------------------------------- layout

void AddKhachHangScreen::buildLayout()
{
    // addPageHeader hands back the layout below the header through this pointer; the tabs are then
    // added to it with all the stretch.
    QBoxLayout *body = nullptr;
    vx::ui::addPageHeader(this, isEditMode() ? QStringLiteral("Chỉnh sửa khách hàng") : QStringLiteral("Thêm khách hàng mới"),
        &body);
    m_tabs = new QTabWidget(this);
    m_tabs->setObjectName(QStringLiteral("customerTabs"));
    // The order of the two addTab calls fixes the indexes used elsewhere: 0 is the form, to which
    // a failed save returns, and 1 is the contacts tab, which a good save opens.
    m_tabs->addTab(buildFormTab(), QStringLiteral("Thông tin khách hàng"));
    m_tabs->addTab(buildContactsTab(), QStringLiteral("Người liên hệ"));
    body->addWidget(m_tabs, 1);
    // The refresh calls come after both tabs are built, since they dereference widgets from either
    // one without a null check.
    refreshChoices();
    refreshContracts();
    refreshSharing();
    refreshContacts();
    refreshSubmitting();
}

QWidget *AddKhachHangScreen::buildFormTab()
{
    // Made without a parent; addTab in buildLayout takes it over. The same goes for the contacts
    // tab.
    auto *scroll = new QScrollArea;
    scroll->setObjectName(QStringLiteral("customerFormScroll"));
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    // Kept so that revealFirstProblem can scroll to a faulty field.
    m_formScroll = scroll;
    auto *form = new QWidget(scroll);
    form->setObjectName(QStringLiteral("customerForm"));
    auto *l = new QVBoxLayout(form);
    l->setContentsMargins(16, 16, 16, 16);
    l->setSpacing(6);

    // The three helpers below append to the same layout, so the order of their calls is the order
    // of the rows. They capture locals by reference and must not be stored or called after this
    // method returns.
    const auto info = [&](const QString &label, QLabel *&value, const QString &name) {
        l->addWidget(boldLabel(label, form));
        value = vx::ui::plainLabel(QString(), form);
        value->setObjectName(name);
        value->setStyleSheet(QStringLiteral("QLabel { background: #EEEEEE; color: #616161; border: 1px solid #E0E0E0; "
                                            "border-radius: 4px; padding: 8px; }"));
        l->addWidget(value);
    };
    const auto text = [&](const QString &key, const QString &label) {
        QLabel *caption = boldLabel(label, form);
        // Captions are kept by key so that revealFirstProblem can name the caption along with the
        // field and its error label.
        m_captions.insert(key, caption);
        l->addWidget(caption);
        auto *edit = new QLineEdit(form);
        edit->setObjectName(QStringLiteral("text_") + key);
        // fillForm writes and currentForm reads the field through this key, so the key has to
        // match the one used in the form's texts.
        m_texts.insert(key, edit);
        l->addWidget(edit);
        return edit;
    };
    const auto choice = [&](const QString &key, const QString &label, auto setter) {
        QLabel *caption = boldLabel(label, form);
        m_captions.insert(key, caption);
        l->addWidget(caption);
        auto *box = new QComboBox(form);
        box->setObjectName(QStringLiteral("choice_") + key);
        box->setPlaceholderText(QStringLiteral("Chọn"));
        m_choices.insert(key, box);
        // activated reports user choices only, including picking the same entry again. box and
        // setter are captured by value because this handler runs long after the helper's arguments
        // are gone.
        connect(box, &QComboBox::activated, this, [this, box, setter](int) {
            setter(this, box->currentText());
            // Strips the prefix choice_, which is 7 characters long: choice_vungMien becomes
            // vungMien, the key of its error label. Changing the prefix means changing this number
            // too.
            if (m_errors.contains(box->objectName().mid(7)))
                m_errors.value(box->objectName().mid(7))->hide();
        });
        l->addWidget(box);
        auto *error = errorLabel(form);
        error->setObjectName(QStringLiteral("error_") + key);
        // Each choice gets an error label, including those no rule checks; showFormProblems looks
        // labels up here and does not test for null.
        m_errors.insert(key, error);
        l->addWidget(error);
    };

    info(QStringLiteral("UID (tự động)"), m_uidLabel, QStringLiteral("info_uid"));
    info(QStringLiteral("Người dùng"), m_userLabel, QStringLiteral("info_nguoiDung"));
    choice(QStringLiteral("danhDau"), QStringLiteral("Đánh dấu"),
        [](AddKhachHangScreen *s, const QString &v) { s->m_danhDau = v; });
    choice(QStringLiteral("vungMien"), QStringLiteral("Vùng miền *"),
        [](AddKhachHangScreen *s, const QString &v) { s->m_vungMien = v; });
    info(QStringLiteral("Phân loại"), m_categoryLabel, QStringLiteral("info_phanLoai"));
    info(QStringLiteral("Loại hình"), m_typeLabel, QStringLiteral("info_loaiHinh"));
    choice(QStringLiteral("loaiCongTrinh"), QStringLiteral("Loại công trình *"),
        [](AddKhachHangScreen *s, const QString &v) { s->m_loaiCongTrinh = v; });

    // Caption, box and busy ring share one widget, so refreshContracts can hide the whole row for
    // a customer that is not a service customer.
    m_contractRow = new QWidget(form);
    m_contractRow->setObjectName(QStringLiteral("contractRow"));
    auto *cl = new QVBoxLayout(m_contractRow);
    cl->setContentsMargins(0, 0, 0, 0);
    cl->addWidget(boldLabel(QStringLiteral("Số hợp đồng *"), m_contractRow));
    auto *line = new QHBoxLayout;
    m_contractBox = new QComboBox(m_contractRow);
    m_contractBox->setObjectName(QStringLiteral("contractBox"));
    // The handler only starts the coroutine. m_contract is set there, after the contract has been
    // found, and not from the box directly.
    connect(m_contractBox, &QComboBox::activated, this,
        [this](int) { vx::detach(onContractSelected(m_contractBox->currentText())); });
    m_contractBusy = new vx::ui::BusyRing(16, m_contractRow);
    line->addWidget(m_contractBox, 1);
    line->addWidget(m_contractBusy);
    cl->addLayout(line);
    l->addWidget(m_contractRow);

    choice(QStringLiteral("trangThaiHopDong"), QStringLiteral("Trạng thái hợp đồng *"),
        [](AddKhachHangScreen *s, const QString &v) { s->m_trangThaiHopDong = v; });

    QLineEdit *name = text(QStringLiteral("tenDuAn"), QStringLiteral("Tên dự án *"));
    connect(name, &QLineEdit::returnPressed, this, &AddKhachHangScreen::showTenDuAnConfirmDialog);
    // textEdited fires for typing but not for setText, so filling the form does not touch the
    // error label. The label is created just below, before the user can type.
    connect(name, &QLineEdit::textEdited, this, [this] { m_errors.value(QStringLiteral("tenDuAn"))->hide(); });
    // The text helper makes no error label, so the one field with a rule gets its own here, under
    // the key that showFormProblems expects.
    auto *nameError = errorLabel(form);
    nameError->setObjectName(QStringLiteral("error_tenDuAn"));
    m_errors.insert(QStringLiteral("tenDuAn"), nameError);
    l->addWidget(nameError);
    auto *note = new QLabel(
        QStringLiteral("Lưu ý: Tên dự án không thể thay đổi sau khi lưu. Hãy kiểm tra kỹ trước khi nhập."), form);
    note->setWordWrap(true);
    note->setStyleSheet(QStringLiteral("color: #E65100; font-size: 12px;"));
    l->addWidget(note);

    l->addWidget(boldLabel(QStringLiteral("Ghi chú"), form));
    m_ghiChu = new QPlainTextEdit(form);
    m_ghiChu->setObjectName(QStringLiteral("text_ghiChu"));
    // Room for three lines plus 16 pixels for frame and margins: a line spacing of 18 gives 18 * 3
    // + 16 = 70 pixels.
    m_ghiChu->setFixedHeight(m_ghiChu->fontMetrics().lineSpacing() * 3 + 16);
    l->addWidget(m_ghiChu);

    l->addWidget(buildSharingField(form));
    for (const TextRow &row : LowerTexts)
        text(QString::fromLatin1(row.key), QString::fromUtf8(row.label));
    // These lookups must follow the loop above, which creates the fields; before it, value() would
    // return null. The hints only suggest a keyboard and do not check what is typed.
    m_texts.value(QStringLiteral("soDienThoai"))->setInputMethodHints(Qt::ImhDialableCharactersOnly);
    m_texts.value(QStringLiteral("email"))->setInputMethodHints(Qt::ImhEmailCharactersOnly);
    choice(QStringLiteral("loaiMuaHang"), QStringLiteral("Loại mua hàng"),
        [](AddKhachHangScreen *s, const QString &v) { s->m_loaiMuaHang = v; });
    for (const TextRow &row : PlaceTexts)
        text(QString::fromLatin1(row.key), QString::fromUtf8(row.label));
    choice(QStringLiteral("kenhTiepCan"), QStringLiteral("Kênh tiếp cận"),
        [](AddKhachHangScreen *s, const QString &v) { s->m_kenhTiepCan = v; });
    for (const TextRow &row : LastTexts)
        text(QString::fromLatin1(row.key), QString::fromUtf8(row.label));

    auto *save = new QPushButton(QStringLiteral("Lưu và tiếp tục"), form);
    save->setObjectName(QStringLiteral("saveButton"));
    save->setMinimumHeight(44);
    save->setStyleSheet(QStringLiteral("QPushButton { background: #1E88E5; color: white; border-radius: 6px; font-weight: bold; }"));
    // The returned stop text is dropped here because saveCustomerForm has already shown the
    // problem itself.
    connect(save, &QPushButton::clicked, this, [this] { saveCustomerForm(); });
    l->addSpacing(12);
    l->addWidget(save);
    l->addStretch();
    scroll->setWidget(form);
    return scroll;
}

QWidget *AddKhachHangScreen::buildSharingField(QWidget *parent)
{
    auto *row = new QWidget(parent);
    // Builds the row from top to bottom: heading with the sync button, group buttons, name chips,
    // then the add and clear buttons. What is visible or enabled is left to refreshSharing.
    row->setObjectName(QStringLiteral("sharingField"));
    auto *l = new QVBoxLayout(row);
    l->setContentsMargins(0, 8, 0, 8);
    auto *head = new QHBoxLayout;
    head->addWidget(boldLabel(QStringLiteral("Chia sẻ với"), row));
    head->addStretch();
    m_syncButton = new QToolButton(row);
    m_syncButton->setObjectName(QStringLiteral("syncUsersButton"));
    m_syncButton->setText(QStringLiteral("⟳"));
    m_syncButton->setToolTip(QStringLiteral("Đồng bộ danh sách người dùng"));
    connect(m_syncButton, &QToolButton::clicked, this, [this] { vx::detach(syncUserData()); });
    // Button and ring sit side by side, but refreshSharing shows just one of them, depending on
    // m_syncingUsers.
    m_syncBusy = new vx::ui::BusyRing(16, row);
    head->addWidget(m_syncButton);
    head->addWidget(m_syncBusy);
    l->addLayout(head);

    auto *groups = new QWidget(row);
    auto *gl = new vx::ui::FlowLayout(groups);
    for (const vx::hotel::SharingGroup &g : vx::hotel::sharingGroups()) {
        auto *b = new QPushButton(g.label, groups);
        b->setObjectName(QStringLiteral("group_") + g.label);
        // A copy for the click handler, since the loop reference g is not valid once the loop is
        // over.
        const QString label = g.label;
        connect(b, &QPushButton::clicked, this, [this, label] { addSharingGroup(label); });
        gl->addWidget(b);
    }
    l->addWidget(groups);

    m_chipBox = new QWidget(row);
    m_chipBox->setObjectName(QStringLiteral("sharingChips"));
    // Makes the style sheet's border paint on a plain QWidget. The selector by object name keeps
    // that border from being applied to the widgets inside as well.
    m_chipBox->setAttribute(Qt::WA_StyledBackground, true);
    m_chipBox->setStyleSheet(QStringLiteral("QWidget#sharingChips { border: 1px solid #BDBDBD; border-radius: 6px; }"));
    auto *chipLayout = new QVBoxLayout(m_chipBox);
    chipLayout->setContentsMargins(8, 8, 8, 8);
    // One painted flow of chips, however many names are shared.
    m_chipFlow = new vx::ui::ChipFlow(m_chipBox);
    m_chipFlow->setObjectName(QStringLiteral("sharingChipFlow"));
    m_chipFlow->setTextColor(QColor(0x21, 0x21, 0x21));
    chipLayout->addWidget(m_chipFlow);
    // The flow reports a position and the list is keyed by name, so the index is translated here.
    // The range check covers an index that no longer fits m_sharing.
    connect(m_chipFlow, &vx::ui::ChipFlow::removeRequested, this, [this](int index) {
        if (index >= 0 && index < m_sharing.size())
            removeSharingUser(m_sharing.at(index));
    });
    l->addWidget(m_chipBox);

    auto *actions = new QHBoxLayout;
    m_addSharing = new QPushButton(QStringLiteral("Thêm người chia sẻ"), row);
    m_addSharing->setObjectName(QStringLiteral("addSharingButton"));
    connect(m_addSharing, &QPushButton::clicked, this, [this] { showUserSelectionDialog(); });
    m_clearSharing = new QToolButton(row);
    m_clearSharing->setObjectName(QStringLiteral("clearSharingButton"));
    m_clearSharing->setText(QStringLiteral("✕"));
    m_clearSharing->setToolTip(QStringLiteral("Xoá tất cả"));
    connect(m_clearSharing, &QToolButton::clicked, this, &AddKhachHangScreen::clearSharingUsers);
    actions->addWidget(m_addSharing);
    actions->addWidget(m_clearSharing);
    actions->addStretch();
    l->addLayout(actions);
    return row;
}

QWidget *AddKhachHangScreen::buildContactsTab()
{
    m_contactsTab = new QWidget;
    m_contactsTab->setObjectName(QStringLiteral("contactsTab"));
    auto *l = new QVBoxLayout(m_contactsTab);
    // Page 0 is the empty hint and page 1 the card list, by order of insertion; refreshContacts
    // switches by these numbers.
    m_contactsArea = new QStackedWidget(m_contactsTab);
    auto *empty = new QWidget;
    empty->setObjectName(QStringLiteral("noContacts"));
    auto *el = new QVBoxLayout(empty);
    el->addStretch();
    auto *icon = new QLabel(QStringLiteral("👥"), empty);
    icon->setAlignment(Qt::AlignCenter);
    icon->setStyleSheet(QStringLiteral("font-size: 48px; color: #9E9E9E;"));
    el->addWidget(icon);
    auto *title = boldLabel(QStringLiteral("Chưa có người liên hệ"), empty);
    title->setAlignment(Qt::AlignCenter);
    el->addWidget(title);
    auto *hint = new QLabel(QStringLiteral("Vui lòng thêm ít nhất một người liên hệ"), empty);
    hint->setAlignment(Qt::AlignCenter);
    hint->setStyleSheet(QStringLiteral("color: #757575;"));
    el->addWidget(hint);
    el->addStretch();
    m_contactsArea->addWidget(empty);
    // The drafts as painted cards: a card's edit and delete buttons are
    // painted areas that act on the draft at that position.
    m_contactsView = new vx::hotel::CardView;
    m_contactsView->setObjectName(QStringLiteral("contactsList"));
    m_contactModel = new vx::hotel::ContactDraftModel(m_contactsView);
    // A view does not take ownership of its model or delegate, so both get the view as parent and
    // are deleted with it.
    m_contactsView->setModel(m_contactModel);
    m_contactsView->setItemDelegate(new vx::hotel::ContactDraftDelegate(m_contactsView));
    m_contactsView->setAreas(
        [](int, const QRect &cell) { return vx::hotel::ContactDraftDelegate::areas(cell); });
    // Row numbers are positions in m_drafts, because refreshContacts hands the model that same
    // list. editContact and deleteContact check the range again.
    connect(m_contactsView, &vx::hotel::CardView::areaClicked, this, [this](int row, int area) {
        if (area == vx::hotel::ContactDraftDelegate::EditArea)
            editContact(row);
        else if (area == vx::hotel::ContactDraftDelegate::DeleteArea)
            vx::detach(deleteContact(row));
    });
    // Delete and Backspace ask to delete; whatever other key the view reports opens the editor.
    connect(m_contactsView, &vx::hotel::CardView::keyAction, this, [this](int row, int key) {
        if (key == Qt::Key_Delete || key == Qt::Key_Backspace)
            vx::detach(deleteContact(row));
        else
            editContact(row);
    });
    m_contactsArea->addWidget(m_contactsView);
    l->addWidget(m_contactsArea, 1);

    auto *buttons = new QHBoxLayout;
    m_subjectsButton = new QPushButton(QStringLiteral("☰ Tạo danh mục"), m_contactsTab);
    m_subjectsButton->setObjectName(QStringLiteral("subjectsButton"));
    connect(m_subjectsButton, &QPushButton::clicked, this, [this] { vx::detach(offerPredefinedSubjects()); });
    auto *add = new QPushButton(QStringLiteral("+ Thêm liên hệ"), m_contactsTab);
    add->setObjectName(QStringLiteral("addContactButton"));
    connect(add, &QPushButton::clicked, this, [this] { addNewContact(); });
    buttons->addWidget(m_subjectsButton, 1);
    buttons->addWidget(add, 1);
    l->addLayout(buttons);

    m_sendButton = new QPushButton(m_contactsTab);
    m_sendButton->setObjectName(QStringLiteral("sendButton"));
    m_sendButton->setMinimumHeight(44);
    m_sendButton->setStyleSheet(QStringLiteral("QPushButton { background: #43A047; color: white; border-radius: 6px; "
                                               "font-weight: bold; } QPushButton:disabled { background: #A5D6A7; }"));
    connect(m_sendButton, &QPushButton::clicked, this, [this] { vx::detach(submitData()); });
    l->addWidget(m_sendButton);
    return m_contactsTab;
}

// ---------------------------------------------------------------- refresh

void AddKhachHangScreen::refreshChoices()
{
    // Pushes the member values into the boxes and never the other way, so a member must be set
    // before the call. The info labels fall back to an empty text when m_body lacks the key.
    fillCombo(m_choices.value(QStringLiteral("danhDau")), { QString(), QStringLiteral("1") }, m_danhDau);
    fillCombo(m_choices.value(QStringLiteral("vungMien")), opts::regions(), m_vungMien);
    fillCombo(m_choices.value(QStringLiteral("loaiCongTrinh")), opts::siteKinds(), m_loaiCongTrinh);
    fillCombo(m_choices.value(QStringLiteral("trangThaiHopDong")), opts::contractStatuses(), m_trangThaiHopDong);
    fillCombo(m_choices.value(QStringLiteral("loaiMuaHang")), opts::purchaseTypes(), m_loaiMuaHang);
    fillCombo(m_choices.value(QStringLiteral("kenhTiepCan")), opts::channels(), m_kenhTiepCan);
    m_uidLabel->setText(m_body.value(QStringLiteral("uid")).value_or(QString()));
    m_userLabel->setText(m_body.value(QStringLiteral("nguoiDung")).value_or(QString()));
    m_categoryLabel->setText(m_body.value(QStringLiteral("phanLoai")).value_or(QString()));
    m_typeLabel->setText(m_loaiHinhShown);
}

void AddKhachHangScreen::refreshContracts()
{
    // The row is shown only for a service customer, the same test that decides whether contracts
    // are loaded at all.
    m_contractRow->setVisible(vx::hotel::isServiceCustomer(m_body));
    const QSignalBlocker block(m_contractBox);
    m_contractBox->clear();
    m_contractBox->addItems(m_contractCodes);
    // With the codes A1 and B2 and m_contract at B2 the index is 1. A contract that is not in the
    // list gives -1, as does no contract, and the placeholder shows.
    m_contractBox->setCurrentIndex(m_contract ? int(m_contractCodes.indexOf(*m_contract)) : -1);
    m_contractBox->setEnabled(!contractsLoading());
    m_contractBox->setPlaceholderText(
        contractsLoading() ? QStringLiteral("Đang tải hợp đồng...") : QStringLiteral("Chọn số hợp đồng"));
    m_contractBusy->setVisible(contractsLoading());
}

void AddKhachHangScreen::refreshSharing()
{
    // Redraws the whole sharing row from m_sharing, m_savedUsers and m_syncingUsers; call it after
    // changing any of the three.
    m_syncButton->setVisible(!m_syncingUsers);
    m_syncBusy->setVisible(m_syncingUsers);
    m_chipFlow->setNames(m_sharing);
    // An empty list hides the bordered box, so no empty frame is left on the form.
    m_chipBox->setVisible(!m_sharing.isEmpty());
    // Without saved names there is nobody to pick; a successful sync fills the list and enables
    // the button.
    m_addSharing->setEnabled(!m_savedUsers.isEmpty());
    m_clearSharing->setEnabled(!m_sharing.isEmpty());
}

void AddKhachHangScreen::refreshContacts()
{
    // Gives the model the current drafts. Call it after each change to m_drafts, or the cards and
    // the positions they report no longer match the list.
    m_contactModel->setDrafts(m_drafts);
    m_contactsArea->setCurrentIndex(m_drafts.isEmpty() ? 0 : 1);
    m_subjectsButton->setVisible(vx::hotel::isServiceCustomer(m_body));
    // The button stays visible for a service customer but works only while there are no drafts, so
    // the preset subjects are not added on top of existing contacts.
    m_subjectsButton->setEnabled(m_drafts.isEmpty());
}

void AddKhachHangScreen::refreshSubmitting()
{
    // Disabling the button goes with the m_submitting check in submitData: one stops the click,
    // the other stops a direct call.
    m_sendButton->setEnabled(!m_submitting);
    if (m_submitting)
        m_sendButton->setText(
            isEditMode() ? QStringLiteral("Đang cập nhật dữ liệu...") : QStringLiteral("Đang gửi dữ liệu..."));
    else
        m_sendButton->setText(isEditMode() ? QStringLiteral("Cập nhật dữ liệu") : QStringLiteral("Gửi dữ liệu lên server"));
    // The overlay is created once per send and covers the contacts tab only. Testing for an
    // existing one makes repeated calls harmless.
    if (m_submitting && !m_overlay) {
        m_overlay = new vx::ui::BusyOverlay(m_contactsTab, QStringLiteral("Đang gửi dữ liệu..."));
        m_overlay->setObjectName(QStringLiteral("sendOverlay"));
        m_overlay->show();
    } else if (!m_submitting && m_overlay) {
        delete m_overlay.data();
    }
}

// ---------------------------------------------------------------- form

vx::hotel::CustomerForm AddKhachHangScreen::currentForm() const
{
    // Takes a snapshot of the widgets and members without checking it; formProblems does the
    // checks.
    vx::hotel::CustomerForm form;
    // Each key except ghiChu must have a line edit in m_texts, since the lookup is dereferenced at
    // once. A key added to customerFormKeys needs a field in buildFormTab too.
    for (const QString &key : vx::hotel::customerFormKeys())
        form.texts.insert(key, key == QLatin1String("ghiChu") ? m_ghiChu->toPlainText() : m_texts.value(key)->text());
    form.danhDau = m_danhDau;
    form.vungMien = m_vungMien;
    form.loaiCongTrinh = m_loaiCongTrinh;
    form.trangThaiHopDong = m_trangThaiHopDong;
    form.loaiMuaHang = m_loaiMuaHang;
    form.kenhTiepCan = m_kenhTiepCan;
    form.contract = m_contract;
    form.sharing = m_sharing;
    return form;
}

void AddKhachHangScreen::showFormProblems(const QStringList &problems)
{
    // The messages double as identifiers: a label is shown when its text is found in problems, so
    // each one must match the text from formProblems letter by letter. The table in
    // revealFirstProblem repeats them and has to change along with this one.
    const std::pair<const char *, const char *> fields[] = {
        { "vungMien", "Vui lòng chọn vùng miền" },
        { "loaiCongTrinh", "Vui lòng chọn loại công trình" },
        { "trangThaiHopDong", "Vui lòng chọn trạng thái hợp đồng" },
        { "tenDuAn", "Vui lòng nhập tên dự án" },
    };
    for (const auto &[key, message] : fields) {
        QLabel *label = m_errors.value(QString::fromLatin1(key));
        const QString text = QString::fromUtf8(message);
        label->setText(text);
        // Set in both directions, so a message from an earlier attempt disappears once its rule
        // passes.
        label->setVisible(problems.contains(text));
    }
}

void AddKhachHangScreen::revealFirstProblem(const QStringList &problems)
{
    // Listed from top to bottom as on the form, so the first fault found is also the highest one
    // on the page.
    const std::pair<const char *, const char *> rules[] = {
        { "vungMien", "Vui lòng chọn vùng miền" },
        { "loaiCongTrinh", "Vui lòng chọn loại công trình" },
        { "trangThaiHopDong", "Vui lòng chọn trạng thái hợp đồng" },
        { "tenDuAn", "Vui lòng nhập tên dự án" },
    };
    QList<vx::ui::FaultyField> faults;
    for (const auto &[key, message] : rules) {
        if (!problems.contains(QString::fromUtf8(message)))
            continue;
        const QString k = QString::fromLatin1(key);
        // The first three keys are choice boxes. tenDuAn is not in m_choices, so the lookup gives
        // null and the line edit is used instead.
        QWidget *field = m_choices.value(k);
        if (!field)
            field = m_texts.value(k);
        faults.append(vx::ui::FaultyField { field, { m_captions.value(k), m_errors.value(k) } });
    }
    // The rules passed: the service customer's contract is what is missing.
    if (faults.isEmpty())
        faults.append(vx::ui::FaultyField { m_contractBox, { m_contractRow } });
    // Expects the form tab to be the current one; both callers switch to tab 0 before they get
    // here.
    vx::ui::focusFirstFault(m_formScroll, faults);
}

QString AddKhachHangScreen::saveCustomerForm()
{
    // Checks and stores the form, then moves on to the contacts tab. Returns an empty string on
    // success and the text that stopped the save otherwise. Nothing is sent from here.
    const vx::hotel::CustomerForm form = currentForm();
    const QStringList problems = vx::hotel::formProblems(form);
    showFormProblems(problems);
    // Runs even when problems were found, because it has the last word: it can also stop for a
    // reason that is not among the problems.
    const QString stop = vx::hotel::saveCustomerForm(m_body, form);
    if (!stop.isEmpty()) {
        m_tabs->setCurrentIndex(0);
        revealFirstProblem(problems);
        // Problems from the rules already stand in red under their fields, so the snack bar is
        // used only when there is no such label, as for the contract.
        if (problems.isEmpty())
            notify(stop);
        return stop;
    }
    m_tabs->setCurrentIndex(1);
    // The offer is made only while there are no drafts, so going back and saving again does not
    // add the subjects twice.
    if (vx::hotel::isServiceCustomer(m_body) && m_drafts.isEmpty())
        vx::detach(offerPredefinedSubjects());
    return {};
}

void AddKhachHangScreen::showTenDuAnConfirmDialog()
{
    // Runs when Return is pressed in the name field; an empty name has nothing to confirm and
    // opens no dialog.
    const QString name = m_texts.value(QStringLiteral("tenDuAn"))->text();
    if (name.isEmpty())
        return;
    vx::ui::BarrierDialog *dialog = vx::ui::makeQuestionDialog(this, QStringLiteral("tenDuAnConfirm"),
        QStringLiteral("Xác nhận tên dự án"),
        QStringLiteral("Tên dự án \"%1\" sẽ không thể thay đổi sau khi lưu. Bạn có chắc chắn muốn sử dụng tên này không?")
            .arg(name),
        { { QStringLiteral("tenDuAnEdit"), QStringLiteral("Chỉnh sửa lại"), 1, {}, true },
            { QStringLiteral("tenDuAnOk"), QStringLiteral("Xác nhận"), 2, {}, false } });
    // The screen and dialog are passed as parameters and not captured. Parameters are copied into
    // the coroutine frame, while captures live in the lambda object, which is gone at the end of
    // this statement though the coroutine is still waiting.
    vx::detach([](QPointer<AddKhachHangScreen> self, vx::ui::BarrierDialog *d) -> QCoro::Task<> {
        co_await vx::ui::runQuestionDialog(self, d);
    }(Self(this), dialog));
}

// Call it only inside a catch block, as it reads the exception being handled. It takes the screen
// as an argument so that it also works after the screen has closed: the failure is then logged and
// no message is shown.
void AddKhachHangScreen::notifyFailure(AddKhachHangScreen *screen, const char *logged, const QString &shown)
{
    const QString error = vx::describeError(std::current_exception());
    qCWarning(lcHotelCustomerEditor).noquote() << logged + error;
    if (screen)
        screen->notify(shown + error);
}

QCoro::Task<> AddKhachHangScreen::loadAvailableContracts()
{
    // Other customers have no contract row, so nothing is read for them and the ring never
    // appears.
    if (!vx::hotel::isServiceCustomer(m_body))
        co_return;
    Self self(this);
    // Anything above zero means loading. It is raised before the refresh so that the box is
    // disabled and the ring visible during the wait.
    ++m_contractsLoading;
    refreshContracts();
    try {
        const QList<::LinkHopDongModel> rows = co_await vx::data::DBHelper::instance().getAllLinkHopDongs();
        if (self) {
            // Replaced only after a successful read; on failure the previous codes stay and the
            // box is still enabled again below.
            m_contractCodes = vx::hotel::contractCodes(rows);
            // A chosen contract that is not among the loaded codes is dropped, so the form does
            // not carry a value that the box cannot show.
            if (m_contract && !m_contractCodes.contains(*m_contract))
                m_contract.reset();
        }
    } catch (...) {
        notifyFailure(self, "Error loading contracts: ", QStringLiteral("Lỗi khi tải danh sách hợp đồng: "));
    }
    if (!self)
        co_return;
    // The two runs of an edit may overlap: the first to end lifts the flag.
    m_contractsLoading = 0;
    refreshContracts();
}

// The code is taken by value because the caller passes a temporary; a reference would dangle after
// the first wait.
QCoro::Task<> AddKhachHangScreen::onContractSelected(QString code)
{
    Self self(this);
    try {
        const QList<::LinkHopDongModel> rows = co_await vx::data::DBHelper::instance().getAllLinkHopDongs();
        if (!self)
            co_return;
        // Works on a fresh read of the rows and not on m_contractCodes, which keeps only the codes
        // and none of the other columns needed below.
        const std::optional<::LinkHopDongModel> latest = vx::hotel::latestContract(rows, code);
        if (!latest)
            co_return;
        // Set only after the contract was found. The two values below are taken over only if they
        // have content, so a contract with blank columns leaves what the user entered.
        m_contract = code;
        if (latest->trangThai && !latest->trangThai->isEmpty())
            m_trangThaiHopDong = *latest->trangThai;
        if (latest->fileHopDong && !latest->fileHopDong->isEmpty())
            m_texts.value(QStringLiteral("maSoThue"))->setText(*latest->fileHopDong);
        refreshChoices();
        refreshContracts();
    } catch (...) {
        notifyFailure(self, "Error processing contract selection: ", QStringLiteral("Lỗi khi xử lý hợp đồng: "));
        // Redraws the box from m_contract, so after a failure it shows the last accepted contract
        // again and not the one just picked.
        if (self)
            refreshContracts();
    }
}

// ---------------------------------------------------------------- sharing

void AddKhachHangScreen::loadSavedUserList()
{
    // A failure here is only logged: the screen still opens, with m_savedUsers empty and the add
    // button disabled until a sync succeeds.
    try {
        auto &prefs = vx::platform::Registry::get<vx::platform::Preferences>();
        m_savedUsers = prefs.getStringList(QString::fromLatin1(vx::hotel::UserListPreference)).value_or(QStringList());
    } catch (...) {
        qCWarning(lcHotelCustomerEditor).noquote()
            << "Error loading saved users: " + vx::describeError(std::current_exception());
    }
}

void AddKhachHangScreen::addSharingGroup(const QString &label)
{
    // The group is looked up again by its label, which is all the button handler keeps. An unknown
    // label adds nothing.
    for (const vx::hotel::SharingGroup &g : vx::hotel::sharingGroups())
        if (g.label == label)
            vx::hotel::addSharingNames(m_sharing, g.users);
    refreshSharing();
}

void AddKhachHangScreen::removeSharingUser(const QString &name)
{
    // Removes the first match only; a name that is not in the list leaves it as it was.
    m_sharing.removeOne(name);
    refreshSharing();
}

void AddKhachHangScreen::clearSharingUsers()
{
    m_sharing.clear();
    refreshSharing();
}

vx::ui::BarrierDialog *AddKhachHangScreen::showUserSelectionDialog()
{
    // Opens a searchable list of the saved names with the shared ones passed in as ticks. The
    // screen's own list is replaced only by the confirm button, so cancelling leaves the sharing
    // as it was.
    auto *dialog = new vx::ui::BarrierDialog(this);
    dialog->setObjectName(QStringLiteral("userSelectionDialog"));
    dialog->setMinimumWidth(360);
    auto *l = new QVBoxLayout(dialog);
    auto *title = dialogTitle(QStringLiteral("Chọn người chia sẻ"), dialog);
    l->addWidget(title);
    auto *search = new QLineEdit(dialog);
    search->setObjectName(QStringLiteral("userSearch"));
    search->setPlaceholderText(QStringLiteral("Tìm kiếm người dùng..."));
    l->addWidget(search);
    // One model of every name and one filter on it: typing narrows the rows
    // without touching a widget per name.
    auto *names = new vx::hotel::UserPickModel(m_savedUsers, m_sharing, dialog);
    auto *filter = new vx::hotel::UserPickFilter(dialog);
    filter->setSourceModel(names);
    auto *view = new QListView(dialog);
    view->setObjectName(QStringLiteral("userList"));
    view->setModel(filter);
    view->setUniformItemSizes(true);
    view->setSelectionMode(QAbstractItemView::NoSelection);
    view->setEditTriggers(QAbstractItemView::NoEditTriggers);
    view->setFrameShape(QFrame::NoFrame);
    view->setMinimumHeight(240);
    view->setSpacing(3);
    // A click anywhere on the row ticks it, as on a check box with its label.
    connect(view, &QListView::clicked, names, [filter, names](const QModelIndex &at) {
        // The clicked row counts filtered rows, so it has to be mapped back: with a search that
        // leaves only the fifth name, row 0 of the view is row 4 of the model.
        const QModelIndex source = filter->mapToSource(at);
        const bool on = names->data(source, Qt::CheckStateRole).toInt() == Qt::Checked;
        names->setData(source, on ? Qt::Unchecked : Qt::Checked, Qt::CheckStateRole);
    });
    l->addWidget(view, 1);
    connect(search, &QLineEdit::textChanged, filter, &vx::hotel::UserPickFilter::setText);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    auto *cancel = new QPushButton(QStringLiteral("Hủy"), dialog);
    cancel->setObjectName(QStringLiteral("userCancel"));
    connect(cancel, &QPushButton::clicked, dialog, &QDialog::reject);
    auto *ok = new QPushButton(QStringLiteral("Xác nhận"), dialog);
    ok->setObjectName(QStringLiteral("userConfirm"));
    Self self(this);
    // Takes the ticks from the full model and not from the filter, so names hidden by the current
    // search are not lost. The dialog closes even if the screen is already gone.
    connect(ok, &QPushButton::clicked, dialog, [self, dialog, names] {
        if (self) {
            self->m_sharing = names->ticked();
            self->refreshSharing();
        }
        dialog->accept();
    });
    buttons->addWidget(cancel);
    buttons->addWidget(ok);
    l->addLayout(buttons);
    dialog->resize(400, 520);
    // Without a Navigator above the screen, the dialog is shown as an ordinary window.
    if (vx::Navigator *nav = vx::Navigator::of(this))
        nav->showDialog(dialog);
    else
        dialog->show();
    return dialog;
}

QCoro::Task<> AddKhachHangScreen::syncUserData()
{
    // The flag is set before the first wait, so a second call during a running sync ends here and
    // does not fetch twice.
    if (m_syncingUsers)
        co_return;
    Self self(this);
    m_syncingUsers = true;
    refreshSharing();
    try {
        const QStringList names = co_await vx::hotel::fetchUserList();
        if (self) {
            // The names are usable at once, before they are stored. If storing fails, this screen
            // keeps the new list while the next one reads the old.
            m_savedUsers = names;
            refreshSharing();
        }
        // Runs whether or not the screen is still open, so closing it during the fetch does not
        // lose the names.
        auto &prefs = vx::platform::Registry::get<vx::platform::Preferences>();
        // A refused write is turned into an exception so that it takes the same path as a failed
        // fetch, through the log and the snack bar.
        if (!prefs.setStringList(QString::fromLatin1(vx::hotel::UserListPreference), names))
            throw vx::Error(QStringLiteral("Exception: Không lưu được danh sách người dùng"));
        if (self)
            notify(QStringLiteral("Đồng bộ danh sách người dùng thành công"), false);
    } catch (...) {
        notifyFailure(self, "Error syncing user data: ", QStringLiteral("Lỗi đồng bộ: "));
    }
    if (!self)
        co_return;
    // Reached after success and failure alike, since the catch block does not leave the function;
    // the sync button would stay hidden otherwise.
    m_syncingUsers = false;
    refreshSharing();
}

// ---------------------------------------------------------------- contacts

QCoro::Task<> AddKhachHangScreen::loadExistingContacts(QString customerUid)
{
    Self self(this);
    try {
        const QList<vx::data::KhachHangContactModel> stored
            = co_await vx::data::DBHelper::instance().getContactsByCustomerUid(customerUid);
        if (!self)
            co_return;
        // Replaces the whole list and does not merge. On a failed read the drafts stay as they
        // were and only the log tells of it.
        m_drafts = vx::hotel::draftsOf(stored, customerUid);
        ++m_draftsEdits;
        refreshContacts();
    } catch (...) {
        qCWarning(lcHotelCustomerEditor).noquote()
            << "Error loading existing contacts: " + vx::describeError(std::current_exception());
    }
}

// One dialog for both uses: -1 adds a contact, a position from 0 up edits that draft. A position
// must be in range, because it is read just below without a check; editContact sees to that.
vx::ui::BarrierDialog *AddKhachHangScreen::contactDialog(int index)
{
    const bool editing = index >= 0;
    // A copy, so typing in the dialog changes nothing in m_drafts until the save handler runs.
    const KhachHangContactDraft start = editing ? m_drafts.at(index) : KhachHangContactDraft();
    auto *dialog = new vx::ui::BarrierDialog(this);
    dialog->setObjectName(editing ? QStringLiteral("editContactDialog") : QStringLiteral("addContactDialog"));
    dialog->setMinimumWidth(380);
    auto *l = new QVBoxLayout(dialog);
    auto *title = dialogTitle(editing ? QStringLiteral("Chỉnh sửa người liên hệ") : QStringLiteral("Thêm người liên hệ mới"), dialog);
    l->addWidget(title);
    const auto field = [&](const QString &label, const QString &name, const QString &value) {
        l->addWidget(boldLabel(label, dialog));
        auto *edit = new QLineEdit(value, dialog);
        edit->setObjectName(name);
        l->addWidget(edit);
        return edit;
    };
    // A stored text that is not among the options shows as no choice and is
    // kept until the user chooses.
    auto gender = std::make_shared<std::optional<QString>>();
    auto source = std::make_shared<std::optional<QString>>();
    // Drafts store an empty text for no choice, while the box wants an absent value. The save
    // handler turns it back with value_or.
    if (!start.gioiTinh.isEmpty())
        *gender = start.gioiTinh;
    if (!start.nguonGoc.isEmpty())
        *source = start.nguonGoc;
    const auto choice = [&](const QString &label, const QString &name, const QStringList &options,
                            std::shared_ptr<std::optional<QString>> state) {
        l->addWidget(boldLabel(label, dialog));
        auto *box = new QComboBox(dialog);
        box->setObjectName(name);
        box->setPlaceholderText(QStringLiteral("Chọn"));
        fillCombo(box, options, *state);
        connect(box, &QComboBox::activated, dialog, [box, state](int) { *state = box->currentText(); });
        l->addWidget(box);
    };
    QLineEdit *name = field(QStringLiteral("Họ tên *"), QStringLiteral("contactHoTen"), start.hoTen);
    auto *nameError = errorLabel(dialog);
    nameError->setObjectName(QStringLiteral("contactNameError"));
    // The text is set once, since this dialog has a single rule; the save handler only needs to
    // show the label.
    nameError->setText(QStringLiteral("Vui lòng nhập họ tên"));
    l->addWidget(nameError);
    choice(QStringLiteral("Giới tính"), QStringLiteral("contactGioiTinh"), { QStringLiteral("Nam"), QStringLiteral("Nữ") }, gender);
    QLineEdit *job = field(QStringLiteral("Chức danh"), QStringLiteral("contactChucDanh"), start.chucDanh);
    QLineEdit *phone = field(QStringLiteral("Số điện thoại"), QStringLiteral("contactSoDienThoai"), start.soDienThoai);
    phone->setInputMethodHints(Qt::ImhDialableCharactersOnly);
    QLineEdit *mail = field(QStringLiteral("Email"), QStringLiteral("contactEmail"), start.email);
    mail->setInputMethodHints(Qt::ImhEmailCharactersOnly);
    choice(QStringLiteral("Nguồn gốc"), QStringLiteral("contactNguonGoc"), opts::channels(), source);

    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    auto *cancel = new QPushButton(QStringLiteral("Hủy"), dialog);
    cancel->setObjectName(QStringLiteral("contactCancel"));
    connect(cancel, &QPushButton::clicked, dialog, &QDialog::reject);
    auto *save = new QPushButton(editing ? QStringLiteral("Cập nhật") : QStringLiteral("Lưu"), dialog);
    save->setObjectName(QStringLiteral("contactSave"));
    Self self(this);
    // Drafts are acted on by position: two drafts made in one millisecond can
    // share an id. The dialog holds the editor, so the list cannot move under it.
    connect(save, &QPushButton::clicked, dialog, [=] {
        if (name->text().isEmpty()) {
            nameError->show();
            return;
        }
        if (!self)
            return;
        // Read once and used for both stamps, so a new draft has identical ngayTao and
        // ngayCapNhat.
        const QString now = vx::hotel::formatDateTimeForDb(vx::Clock::current().now());
        KhachHangContactDraft d;
        if (editing) {
            // Checked again at save time, because the position was taken when the dialog opened.
            // If it no longer fits, the dialog closes and nothing is stored.
            if (index >= self->m_drafts.size()) {
                dialog->accept();
                return;
            }
            // Starts from the stored draft, so the fields the dialog does not show, such as uid,
            // boPhan and ngayTao, survive the edit.
            d = self->m_drafts.at(index);
        } else {
            d.uid = vx::hotel::newContactUid();
            // Ties the contact to its customer through the customer's uid, taken from m_body
            // because a new customer has no stored record yet.
            d.boPhan = self->m_body.value(QStringLiteral("uid")).value_or(QString());
            d.nguoiDung = userName();
            d.ngayTao = now;
        }
        d.ngayCapNhat = now;
        d.hoTen = name->text();
        d.chucDanh = job->text();
        d.soDienThoai = phone->text();
        d.email = mail->text();
        d.gioiTinh = gender->value_or(QString());
        d.nguonGoc = source->value_or(QString());
        if (editing)
            self->m_drafts[index] = d;
        else
            self->m_drafts << d;
        // Counts edits as well as additions, so a send that is still running sees that the list is
        // not the one it was given.
        ++self->m_draftsEdits;
        self->refreshContacts();
        dialog->accept();
    });
    buttons->addWidget(cancel);
    buttons->addWidget(save);
    l->addLayout(buttons);
    if (vx::Navigator *nav = vx::Navigator::of(this))
        nav->showDialog(dialog);
    else
        dialog->show();
    return dialog;
}

vx::ui::BarrierDialog *AddKhachHangScreen::addNewContact() { return contactDialog(-1); }

vx::ui::BarrierDialog *AddKhachHangScreen::editContact(int index)
{
    // Null tells the caller that no dialog was opened, as for a row that has since been removed.
    if (index < 0 || index >= m_drafts.size())
        return nullptr;
    return contactDialog(index);
}

QCoro::Task<> AddKhachHangScreen::deleteContact(int index)
{
    if (index < 0 || index >= m_drafts.size())
        co_return;
    Self self(this);
    // Remembers the state of the list the question is about. If it was 4 when asking and is 5 when
    // the answer arrives, the position may belong to another contact and nothing is deleted.
    const quint64 edits = m_draftsEdits;
    vx::ui::BarrierDialog *dialog = vx::ui::makeQuestionDialog(this, QStringLiteral("deleteContactDialog"),
        QStringLiteral("Xóa người liên hệ"),
        QStringLiteral("Bạn có chắc chắn muốn xóa \"%1\"?").arg(m_drafts.at(index).hoTen),
        { { QStringLiteral("deleteCancel"), QStringLiteral("Hủy"), 1, {}, true },
            { QStringLiteral("deleteConfirm"), QStringLiteral("Xóa"), 2, QColor(0xD3, 0x2F, 0x2F), false } });
    // 2 is the code given to the confirm button above; the cancel button has 1. Other results
    // count as no.
    const int code = co_await vx::ui::runQuestionDialog(this, dialog);
    // The position asked about, unless the list changed meanwhile.
    if (!self || code != 2 || edits != m_draftsEdits || index >= m_drafts.size())
        co_return;
    m_drafts.removeAt(index);
    ++m_draftsEdits;
    refreshContacts();
}

QCoro::Task<> AddKhachHangScreen::offerPredefinedSubjects()
{
    Self self(this);
    vx::ui::BarrierDialog *dialog = vx::ui::makeQuestionDialog(this, QStringLiteral("subjectsOffer"),
        QStringLiteral("Tạo danh mục (DỊCH VỤ)"),
        QStringLiteral("Bạn có muốn tạo các danh mục chủ đề mặc định cho khách hàng dịch vụ không?"),
        { { QStringLiteral("subjectsNo"), QStringLiteral("Không"), 1, {}, true },
            { QStringLiteral("subjectsYes"), QStringLiteral("Có, tạo danh mục"), 2, {}, false } });
    // Used by the contacts tab's button and after the first save of a service customer without
    // contacts. Only the yes button, code 2, creates anything.
    const int code = co_await vx::ui::runQuestionDialog(this, dialog);
    if (self && code == 2)
        createPredefinedSubjects();
}

void AddKhachHangScreen::createPredefinedSubjects()
{
    const QList<KhachHangContactDraft> made
        = vx::hotel::predefinedDrafts(m_body.value(QStringLiteral("uid")).value_or(QString()), userName());
    // Appends to the list and does not look for subjects already there; the callers offer this
    // only while the list is empty.
    m_drafts << made;
    ++m_draftsEdits;
    refreshContacts();
    notify(QStringLiteral("Đã tạo %1 danh mục người liên hệ").arg(made.size()), false);
}

// ---------------------------------------------------------------- send

QCoro::Task<> AddKhachHangScreen::submitData()
{
    // Stops a second send while one is waiting for its answer.
    if (m_submitting)
        co_return;
    // A customer is not sent without contacts, and this is tested before the form, so with both
    // faults the user hears of the contacts first.
    if (m_drafts.isEmpty()) {
        notify(QStringLiteral("Vui lòng thêm ít nhất một người liên hệ"));
        co_return;
    }
    // The form as it stands now goes out: the save step runs first and a
    // failing rule stops the send before anything is posted.
    const vx::hotel::CustomerForm form = currentForm();
    const QStringList problems = vx::hotel::formProblems(form);
    showFormProblems(problems);
    const QString stop = vx::hotel::saveCustomerForm(m_body, form);
    if (!stop.isEmpty()) {
        // Brings the form to the front, because the send button is on the other tab and the faulty
        // field would be out of sight.
        m_tabs->setCurrentIndex(0);
        revealFirstProblem(problems);
        notify(stop);
        co_return;
    }
    Self self(this);
    // Set only after all checks have passed, so the early returns above have nothing to undo.
    m_submitting = true;
    refreshSubmitting();
    // After an accepted send the customer exists: a new send updates it.
    const bool update = isEditMode() || m_customerAccepted;
    // Taken right before the send, so it describes exactly the list that goes out.
    const quint64 edits = m_draftsEdits;
    // Empty for a customer that was not stored when the screen opened, even if an earlier send was
    // accepted.
    const QString storedFor = isEditMode() ? m_customer->uid.value_or(QString()) : QString();
    const vx::hotel::SendOutcome outcome
        = co_await vx::hotel::sendCustomerAndContacts(m_body, update, m_drafts, storedFor);
    if (!self)
        co_return;
    // Noted before the error is looked at, because the customer can be accepted and the contacts
    // still fail; the next attempt then goes out as an update.
    if (outcome.customerAccepted)
        m_customerAccepted = true;
    // Results come by position in the list that was sent; a list changed
    // during the send is left unmarked rather than marked at wrong places.
    if (edits == m_draftsEdits)
        for (qsizetype at : outcome.contacts.acceptedAt)
            if (at < m_drafts.size())
                m_drafts[at].accepted = true;
    // Cleared before the error branch, so the button and the overlay recover after a failed send
    // as well.
    m_submitting = false;
    refreshSubmitting();
    // On an error the screen stays open with its data, and the marks set above remain, so the user
    // can press send again.
    if (outcome.error) {
        const QString error = vx::describeError(outcome.error);
        qCWarning(lcHotelCustomerEditor).noquote() << "Error submitting data: " + error;
        notify(QStringLiteral("Lỗi khi gửi dữ liệu: ") + error);
        co_return;
    }
    showRecap(outcome);
}

void AddKhachHangScreen::showRecap(const vx::hotel::SendOutcome &outcome)
{
    // Shown only when the send ended without an error; single contacts may still have been refused
    // and get their own line below.
    auto *dialog = new vx::ui::BarrierDialog(this);
    dialog->setObjectName(QStringLiteral("submitRecapDialog"));
    // Leaves the button as the way out, so that the editor behind it is closed along with the
    // recap.
    dialog->setDismissible(false);
    dialog->setMinimumWidth(400);
    auto *l = new QVBoxLayout(dialog);
    auto *title = dialogTitle(QStringLiteral("Kết quả đồng bộ dữ liệu"), dialog);
    l->addWidget(title);
    l->addWidget(boldLabel(QStringLiteral("Khách hàng: ✅ Thành công"), dialog));
    auto *message = vx::ui::plainLabel(outcome.customerMessage, dialog);
    message->setObjectName(QStringLiteral("recapCustomerMessage"));
    message->setWordWrap(true);
    l->addWidget(message);
    l->addSpacing(12);
    l->addWidget(boldLabel(QStringLiteral("Người liên hệ:"), dialog));
    // One line per contact sent, as plain text rows of one list.
    QStringList lines;
    lines.reserve(outcome.contacts.results.size());
    for (const vx::hotel::ContactResult &r : outcome.contacts.results)
        lines << r.contact + QStringLiteral(": ") + (r.success ? QStringLiteral("✅") : QStringLiteral("❌"))
                + QLatin1Char(' ') + r.message;
    auto *results = new QListView(dialog);
    results->setObjectName(QStringLiteral("recapContacts"));
    // The list view does not own its model, so the model is made a child of the view and goes away
    // with it.
    results->setModel(new QStringListModel(lines, results));
    results->setWordWrap(true);
    results->setFrameShape(QFrame::NoFrame);
    results->setSelectionMode(QAbstractItemView::NoSelection);
    results->setEditTriggers(QAbstractItemView::NoEditTriggers);
    results->setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    results->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    results->setResizeMode(QListView::Adjust);
    results->setSpacing(2);
    results->setStyleSheet(QStringLiteral("QListView { background: transparent; }"));
    l->addWidget(results, 1);
    auto *done = new QPushButton(QStringLiteral("Hoàn tất"), dialog);
    done->setObjectName(QStringLiteral("recapDone"));
    Self self(this);
    connect(done, &QPushButton::clicked, dialog, [self, dialog] {
        // The recap closes first, while the editor's route is still open beneath it. Closing the
        // editor comes last, and nothing touches the screen after that.
        dialog->accept();
        if (!self)
            return;
        // Closes the route this screen is on, wherever it lies in the stack, and passes true as
        // its result so the opener can tell a finished send from a plain return.
        if (vx::Navigator *nav = vx::Navigator::of(self))
            nav->close(nav->routeOf(self), QVariant(true));
    });
    l->addWidget(done, 0, Qt::AlignRight);
    dialog->resize(460, 480);
    if (vx::Navigator *nav = vx::Navigator::of(this))
        nav->showDialog(dialog);
    else
        dialog->show();
}
