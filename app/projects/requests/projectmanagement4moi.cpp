/*
 * A three-step form that collects a work request and sends it. openCreateWorkRequest pushes the
 * screen and starts open(), which reads the user name and the accounts; until that ends a loading
 * page covers the form. The constructor builds all three steps at once, and updateSteps shows the
 * one m_step names. Choices are kept in members, while description, area, volume, requirement,
 * times and notes stay in their edit fields until entries() gathers everything for
 * submitWorkRequest. After each co_await a QPointer tells whether the screen still exists before
 * its members are touched.
 */
#include "projects/requests/projectmanagement4moi.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QEvent>
#include <QFormLayout>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QFontMetrics>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollArea>
#include <QStackedWidget>
#include <QStyle>
#include <QVBoxLayout>
#include <algorithm>

#include "core/clock.h"
#include "core/detach.h"
#include "core/errors.h"
#include "core/navigator.h"
#include "data/db_helper.h"
#include "projects/card_list.h"
#include "projects/requests/painted_ticks.h"
#include "projects/requests/requests_log.h"
#include "projects/requests/work_suggestions.h"
#include "ui/barrier_dialog.h"
#include "ui/busy_ring.h"
#include "ui/multi_select_dialog.h"
#include "ui/page_header.h"
#include "ui/time_picker.h"
#include "session/user_credentials.h"
#include "ui/plain_label.h"

namespace vx::requests {
namespace {

// Snack bar colours: red for a refused step or a failed submission, green for a request taken
// whole, orange for one where the server refused some of the jobs.
const QColor WizardRed(0xF4, 0x43, 0x36);
const QColor WizardGreen(0x4C, 0xAF, 0x50);
const QColor WizardOrange(0xFF, 0x98, 0x00);

QLabel *wizardHeading(const QString &text, QWidget *parent)
{
    auto *l = vx::ui::plainLabel(text, parent);
    QFont f = l->font();
    f.setPixelSize(15);
    f.setBold(true);
    l->setFont(f);
    return l;
}

// The label starts empty and hidden, so it takes no room in its layout until wizardSetError gives
// it a text.
QLabel *wizardFieldError(QWidget *parent)
{
    auto *l = vx::ui::plainLabel({}, parent);
    l->setStyleSheet(QStringLiteral("color: #D32F2F; font-size: 12px;"));
    l->hide();
    return l;
}

// An empty text means the field passed, and it hides the label. validateForm reads these texts
// back to learn which checks failed, so the text doubles as the failure flag.
void wizardSetError(QLabel *label, const QString &text)
{
    label->setText(text);
    label->setVisible(!text.isEmpty());
}

// Day and month without leading zeros, read in the value's own time zone: 3 May 2024 gives
// "3/5/2024".
QString wizardDayText(const QDateTime &d)
{
    const QDate day = d.date();
    return QStringLiteral("%1/%2/%3").arg(day.day()).arg(day.month()).arg(day.year());
}

// A day picked in the calendar is held as midnight UTC, so its date() gives back the picked day
// whatever the device's time zone. The initial days hold the current time instead, which is why
// days are matched elsewhere by date() and not as whole QDateTime values.
QDateTime wizardUtcDay(QDate day)
{
    return QDateTime(day, QTime(0, 0), Qt::UTC);
}

// Index 0 is machines, 1 tools, 2 chemicals. The labels, the option lists, m_equipment and
// entries() use the same order, so a change here has to be made in all of them. Each text serves
// as the empty button's hint and as the title of its selection dialog.
const QString EquipmentHints[3] = { QStringLiteral("Chọn loại máy sử dụng"),
    QStringLiteral("Chọn công cụ sử dụng"), QStringLiteral("Chọn hóa chất sử dụng") };

} // namespace

// The list is built on the first call and lives until the program ends, so pickEquipment can keep
// a pointer to the returned reference. The same holds for the tool and chemical lists.
const QStringList &CreateWorkRequestScreen::machineTypes()
{
    static const QStringList list = { QStringLiteral("Máy đánh sàn"),
        QStringLiteral("Máy đánh sàn chậm"), QStringLiteral("Máy hút nước"),
        QStringLiteral("Máy đánh sàn đẩy tay"), QStringLiteral("Máy người lái"),
        QStringLiteral("Máy chà quét nhỏ trong WC"), QStringLiteral("Máy hút bụi"),
        QStringLiteral("Máy thổi thảm"), QStringLiteral("Máy chà quét nhỏ"),
        QStringLiteral("Máy sàn chậm"), QStringLiteral("Máy chà quét mini"),
        QStringLiteral("Máy chà hút liên hợp"), QStringLiteral("Máy đẩy tay") };
    return list;
}

const QStringList &CreateWorkRequestScreen::toolTypes()
{
    static const QStringList list = { QStringLiteral("Biển báo sàn ướt (trơn trượt)"),
        QStringLiteral("Bông chà kính - Trắng"), QStringLiteral("Bộ chà thang máy"),
        QStringLiteral("Chổi sơn"), QStringLiteral("Cây lau 360 độ - GS tự mua"),
        QStringLiteral("Cây nối 2.4"), QStringLiteral("Cây nối 3.6"), QStringLiteral("Cây nối 6"),
        QStringLiteral("Dao nội"), QStringLiteral("Dũi sàn inox"), QStringLiteral("Ghế nhựa"),
        QStringLiteral("Gáo nhựa - Xanh"), QStringLiteral("Găng tay cao su liên doanh - Hồng"),
        QStringLiteral("Gạt kính UG"), QStringLiteral("Gạt sàn nhựa 45"),
        QStringLiteral("Gậy nhôm ko đv 1.5"), QStringLiteral("Khăn bạch mai - Hồng"),
        QStringLiteral("Khăn to - Vàng"), QStringLiteral("Khăn đa năng chắp vá"),
        QStringLiteral("Phất trần"), QStringLiteral("Phớt đỏ 16cm"), QStringLiteral("Thang ghế"),
        QStringLiteral("Thang inox 2m"), QStringLiteral("Thanh chữ T"),
        QStringLiteral("Xô nhựa xanh"), QStringLiteral("Xẻng nhựa có cán - Xanh"),
        QStringLiteral("Záp mút"), QStringLiteral("Záp xanh"),
        QStringLiteral("Đầu lau bộ chà thang máy"), QStringLiteral("Đầu đẩy ẩm metro 60cm - Nâu") };
    return list;
}

const QStringList &CreateWorkRequestScreen::chemicalTypes()
{
    static const QStringList list = { QStringLiteral("Campain"), QStringLiteral("Cif tẩy đa năng"),
        QStringLiteral("Gift bac"), QStringLiteral("Gift lau sàn hồng"),
        QStringLiteral("Lemon nội"), QStringLiteral("Mỹ hảo"), QStringLiteral("Power Spotter"),
        QStringLiteral("Power View"), QStringLiteral("Reflect"), QStringLiteral("Sun tẩy"),
        QStringLiteral("XP OMO 800g") };
    return list;
}

// Builds the whole form up front instead of step by step, so what was entered in one step survives
// moving to another. Nothing is loaded here; that is left to open().
CreateWorkRequestScreen::CreateWorkRequestScreen(QWidget *parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("CreateWorkRequestScreen"));
    const QDateTime now = Clock::current().now();
    // Until a day is picked, the start, end and focused days are the moment the screen was made.
    m_startDay = m_endDay = m_focusedDay = now;

    QBoxLayout *body = nullptr;
    ui::addPageHeader(this, QStringLiteral("Tạo yêu cầu công việc mới"), &body);
    m_pages = new QStackedWidget(this);
    body->addWidget(m_pages, 1);

    auto *loading = new QWidget(m_pages);
    auto *loadingLayout = new QVBoxLayout(loading);
    loadingLayout->addStretch(1);
    loadingLayout->addWidget(new ui::BusyRing(40, loading), 0, Qt::AlignCenter);
    loadingLayout->addStretch(1);
    // The order of the pages matters: updateSteps selects index 0 for loading and index 1 for the
    // form, so this page has to be added before the scroll area.
    m_pages->addWidget(loading);

    auto *scroll = new QScrollArea(m_pages);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    auto *form = new QWidget(scroll);
    auto *formLayout = new QVBoxLayout(form);
    formLayout->setContentsMargins(16, 12, 16, 16);
    const QString titles[3] = { QStringLiteral("Thông tin cơ bản"), QStringLiteral("Lịch trình"),
        QStringLiteral("Chi tiết công việc") };
    // Member function pointers let one loop build the three steps. The titles, the builders and
    // the button texts are matched by index and must stay in the same order.
    QWidget *(CreateWorkRequestScreen::*builders[3])() = { &CreateWorkRequestScreen::buildStepBasic,
        &CreateWorkRequestScreen::buildStepSchedule, &CreateWorkRequestScreen::buildStepDetails };
    const QString continueTexts[3]
        = { QStringLiteral("Tiếp tục"), QStringLiteral("Xác nhận"), QStringLiteral("Tạo yêu cầu") };
    for (int i = 0; i < 3; ++i) {
        formLayout->addWidget(buildStepHeader(i, titles[i]));
        m_stepBodies[i] = new QWidget(form);
        auto *stepLayout = new QVBoxLayout(m_stepBodies[i]);
        stepLayout->setContentsMargins(40, 0, 0, 8);
        stepLayout->addWidget((this->*builders[i])());
        auto *controls = new QHBoxLayout;
        m_continue[i] = new QPushButton(continueTexts[i], m_stepBodies[i]);
        m_continue[i]->setObjectName(QStringLiteral("continue%1").arg(i));
        m_continue[i]->setCursor(Qt::PointingHandCursor);
        m_continue[i]->setStyleSheet(QStringLiteral(
            "QPushButton { background: #1E88E5; color: white; border: none; border-radius: 6px;"
            " padding: 8px 18px; font-size: 14px; } QPushButton:disabled { background: #90CAF9; "
            "}"));
        // The three continue buttons share one slot. It acts on m_step and not on the button,
        // which works because the buttons of the other steps sit in hidden bodies.
        connect(m_continue[i], &QPushButton::clicked, this, [this] { continueStep(); });
        controls->addWidget(m_continue[i]);
        // The last step's button gets its own inner layout for the ring and the sending text. Both
        // start hidden, and updateSubmitButton swaps them with the button's own text.
        if (i == 2) {
            // While sending, the button stays in place, disabled, with its own ring.
            auto *inside = new QHBoxLayout(m_continue[i]);
            inside->setContentsMargins(12, 0, 12, 0);
            inside->setSpacing(8);
            m_submitBusy = new ui::BusyRing(16, m_continue[i]);
            m_submitBusy->setColor(Qt::white);
            m_submitBusy->hide();
            m_submitBusyText = vx::ui::plainLabel(QStringLiteral("Đang gửi..."), m_continue[i]);
            m_submitBusyText->setObjectName(QStringLiteral("submitBusyText"));
            m_submitBusyText->setStyleSheet(
                QStringLiteral("color: white; font-size: 14px; background: transparent;"));
            m_submitBusyText->hide();
            inside->addStretch(1);
            inside->addWidget(m_submitBusy);
            inside->addWidget(m_submitBusyText);
            inside->addStretch(1);
        }
        // The first step has nothing before it, so it gets no back button.
        if (i > 0) {
            auto *back = new QPushButton(QStringLiteral("Quay lại"), m_stepBodies[i]);
            back->setObjectName(QStringLiteral("back%1").arg(i));
            back->setFlat(true);
            back->setStyleSheet(
                QStringLiteral("QPushButton { color: #1E88E5; border: none; font-size: 14px; }"));
            connect(back, &QPushButton::clicked, this, [this] { goBackStep(); });
            controls->addWidget(back);
        }
        controls->addStretch(1);
        stepLayout->addLayout(controls);
        formLayout->addWidget(m_stepBodies[i]);
    }
    formLayout->addStretch(1);
    scroll->setWidget(form);
    m_pages->addWidget(scroll);
    // Has to come last: it touches the circles, bodies and submit button made in the loop as well
    // as the error label made by buildStepDetails.
    updateSteps();
}

// Keeps the circle and title in the arrays at the given index, where updateSteps recolours them.
// The number shown is index + 1, so index 0 reads "1".
QWidget *CreateWorkRequestScreen::buildStepHeader(int index, const QString &title)
{
    auto *row = new QWidget(this);
    auto *layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 6, 0, 6);
    m_stepCircles[index] = vx::ui::plainLabel(QString::number(index + 1), row);
    // A fixed square of 28 px together with the 14 px radius set in updateSteps gives a full
    // circle; change both together.
    m_stepCircles[index]->setFixedSize(28, 28);
    m_stepCircles[index]->setAlignment(Qt::AlignCenter);
    m_stepTitles[index] = vx::ui::plainLabel(title, row);
    m_stepTitles[index]->setObjectName(QStringLiteral("stepTitle%1").arg(index));
    QFont f = m_stepTitles[index]->font();
    f.setPixelSize(16);
    m_stepTitles[index]->setFont(f);
    layout->addWidget(m_stepCircles[index]);
    layout->addWidget(m_stepTitles[index], 1);
    return row;
}

// Asks for the location first. Inspectors, address and number of workers sit in m_afterLocation,
// which stays hidden until _onLocationSelected has filled it for the chosen place.
QWidget *CreateWorkRequestScreen::buildStepBasic()
{
    auto *w = new QWidget(this);
    auto *l = new QVBoxLayout(w);
    l->setContentsMargins(0, 0, 0, 0);
    l->addWidget(wizardHeading(QStringLiteral("Địa điểm"), w));
    m_locationBox = new QComboBox(w);
    m_locationBox->setObjectName(QStringLiteral("locationBox"));
    m_locationBox->setPlaceholderText(QStringLiteral("Chọn địa điểm"));
    // activated is emitted for a choice made by the user and not for setCurrentIndex, so
    // _onLocationSelected can set the index itself without being called again.
    connect(m_locationBox, &QComboBox::activated, this,
        [this](int i) { _onLocationSelected(m_locationBox->itemText(i)); });
    l->addWidget(m_locationBox);
    m_locationError = wizardFieldError(w);
    l->addWidget(m_locationError);

    m_afterLocation = new QWidget(w);
    auto *al = new QVBoxLayout(m_afterLocation);
    al->setContentsMargins(0, 0, 0, 0);
    al->addWidget(wizardHeading(QStringLiteral("Người nghiệm thu"), m_afterLocation));
    // Needs m_afterLocation to exist already, as the list is created as its child.
    buildInspectorList();
    al->addWidget(m_inspectorList);
    al->addWidget(wizardHeading(QStringLiteral("Địa chỉ"), m_afterLocation));
    m_addressEdit = new QLineEdit(m_afterLocation);
    m_addressEdit->setObjectName(QStringLiteral("addressEdit"));
    m_addressEdit->setPlaceholderText(QStringLiteral("Địa chỉ chi tiết"));
    // textEdited reports typing but not setText. Code that fills this field must therefore set
    // m_address as well, as _onLocationSelected does, or entries() would send an address other
    // than the one shown.
    connect(
        m_addressEdit, &QLineEdit::textEdited, this, [this](const QString &t) { m_address = t; });
    al->addWidget(m_addressEdit);
    m_addressError = wizardFieldError(m_afterLocation);
    al->addWidget(m_addressError);
    al->addWidget(wizardHeading(QStringLiteral("Số người thực hiện"), m_afterLocation));
    auto *workers = new QHBoxLayout;
    // The button ids are the worker numbers themselves, so idClicked delivers a value that can go
    // straight into m_workerCount: the button "3" has id 3.
    m_workerGroup = new QButtonGroup(this);
    for (int n = 1; n <= 5; ++n) {
        auto *r = new QRadioButton(QString::number(n), m_afterLocation);
        r->setObjectName(QStringLiteral("workers%1").arg(n));
        r->setChecked(n == 1);
        m_workerGroup->addButton(r, n);
        workers->addWidget(r);
    }
    workers->addStretch(1);
    connect(m_workerGroup, &QButtonGroup::idClicked, this, [this](int n) { m_workerCount = n; });
    al->addLayout(workers);
    m_afterLocation->hide();
    l->addWidget(m_afterLocation);
    return w;
}

// Builds the repetition choice, the calendar and the row of day chips. Their content is filled in
// by updateSchedule, which runs again after each change of the chosen days.
QWidget *CreateWorkRequestScreen::buildStepSchedule()
{
    auto *w = new QWidget(this);
    auto *l = new QVBoxLayout(w);
    l->setContentsMargins(0, 0, 0, 0);
    l->addWidget(wizardHeading(QStringLiteral("Loại lặp lại"), w));
    auto *row = new QHBoxLayout;
    m_oneTime = new QRadioButton(OneTimeRepetition, w);
    m_oneTime->setObjectName(QStringLiteral("oneTime"));
    m_oneTime->setChecked(true);
    m_manyTimes = new QRadioButton(ManyTimesRepetition, w);
    m_manyTimes->setObjectName(QStringLiteral("manyTimes"));
    // clicked and not toggled, because setRepetition calls setChecked on both buttons; that emits
    // toggled but not clicked, so the slot is not entered again.
    connect(m_oneTime, &QRadioButton::clicked, this, [this] { setRepetition(OneTimeRepetition); });
    connect(
        m_manyTimes, &QRadioButton::clicked, this, [this] { setRepetition(ManyTimesRepetition); });
    row->addWidget(m_oneTime);
    row->addWidget(m_manyTimes);
    row->addStretch(1);
    l->addLayout(row);
    m_dayHeading = wizardHeading(QString(), w);
    l->addWidget(m_dayHeading);
    m_calendar = new ui::DayCalendar(w);
    m_calendar->setObjectName(QStringLiteral("calendar"));
    m_calendar->setMaximumWidth(420);
    const QDate today = Clock::current().now().date();
    m_calendar->setToday(today);
    // The selectable range runs from today to 365 days ahead, taken once when the step is built.
    m_calendar->setRange(today, today.addDays(365));
    m_calendar->setFocusedDay(today);
    // The calendar gets a question to ask about a day instead of a copy of the chosen days. The
    // answer depends on m_repetition, m_startDay and m_chosenDays, so after changing one of them
    // refresh() has to be called, which updateSchedule does.
    m_calendar->setChosen([this](QDate d) {
        if (m_repetition == OneTimeRepetition)
            return m_startDay.date() == d;
        return std::any_of(m_chosenDays.cbegin(), m_chosenDays.cend(),
            [d](const QDateTime &c) { return c.date() == d; });
    });
    connect(m_calendar, &ui::DayCalendar::daySelected, this, [this](QDate day, QDate focused) {
        _onDaySelected(wizardUtcDay(day), wizardUtcDay(focused));
    });
    connect(m_calendar, &ui::DayCalendar::focusedDayChanged, this,
        [this](QDate d) { m_focusedDay = wizardUtcDay(d); });
    l->addWidget(m_calendar);
    m_dayInfo = vx::ui::plainLabel({}, w);
    m_dayInfo->setObjectName(QStringLiteral("dayInfo"));
    l->addWidget(m_dayInfo);
    m_chips = new QWidget(w);
    m_chips->setObjectName(QStringLiteral("dayChips"));
    // The layout attaches itself to m_chips. updateSchedule casts that layout to QGridLayout
    // without a check, so the type here must not change on its own.
    new QGridLayout(m_chips);
    l->addWidget(m_chips);
    // Runs after all the widgets of this step exist, as it writes to the heading, the info line,
    // the chips and the calendar.
    updateSchedule();
    return w;
}

// Builds the last step: acceptance mode, the description and area cards, the required text fields,
// the times, the equipment buttons, the notes and the error line. Description and area each pair a
// list of suggestions with an edit field, and the edit field's text is what gets sent.
QWidget *CreateWorkRequestScreen::buildStepDetails()
{
    auto *w = new QWidget(this);
    auto *l = new QVBoxLayout(w);
    l->setContentsMargins(0, 0, 0, 0);
    l->addWidget(wizardHeading(QStringLiteral("Hình thức nghiệm thu"), w));
    auto *row = new QHBoxLayout;
    m_acceptGroup = new QButtonGroup(this);
    for (const QString &mode :
        { QStringLiteral("Tự động"), QStringLiteral("Nghiệm thu trực tiếp") }) {
        auto *r = new QRadioButton(mode, w);
        r->setChecked(mode == m_acceptanceMode);
        m_acceptGroup->addButton(r);
        // The mode is captured by value, since the loop variable refers to a temporary list that
        // is gone when the button is clicked.
        connect(r, &QRadioButton::clicked, this, [this, mode] { m_acceptanceMode = mode; });
        row->addWidget(r);
    }
    row->addStretch(1);
    l->addLayout(row);

    // Makes a framed card with a title and a flat toggle button at its right. The button is handed
    // out through the pointer so that its member is set before the caller connects it; the frame
    // and its layout are returned.
    auto card = [w](const QString &title, QPushButton **toggle) {
        auto *frame = new QFrame(w);
        // The #card selector keeps the border on the frame itself. QLabel derives from QFrame, so
        // a plain QFrame rule would draw a border around each label inside the card too.
        frame->setStyleSheet(
            QStringLiteral("QFrame#card { border: 1px solid #E0E0E0; border-radius: 8px; }"));
        frame->setObjectName(QStringLiteral("card"));
        auto *fl = new QVBoxLayout(frame);
        auto *head = new QHBoxLayout;
        head->addWidget(wizardHeading(title, frame), 1);
        *toggle = new QPushButton(frame);
        (*toggle)->setFlat(true);
        (*toggle)->setStyleSheet(
            QStringLiteral("QPushButton { color: #1E88E5; border: none; font-size: 13px; }"));
        head->addWidget(*toggle);
        fl->addLayout(head);
        return std::pair { frame, fl };
    };
    auto [descCard, dl] = card(QStringLiteral("Mô tả công việc *"), &m_descriptionToggle);
    m_descriptionToggle->setObjectName(QStringLiteral("descriptionToggle"));
    connect(
        m_descriptionToggle, &QPushButton::clicked, this, [this] { _toggleCustomDescription(); });
    m_descriptionBox = new QComboBox(descCard);
    m_descriptionBox->setObjectName(QStringLiteral("descriptionBox"));
    m_descriptionBox->setPlaceholderText(QStringLiteral("Chọn loại công việc"));
    m_descriptionBox->addItems(WorkSuggestionsData::workDescriptions());
    // Index -1 leaves nothing chosen, so the placeholder is shown and no description counts as
    // picked yet.
    m_descriptionBox->setCurrentIndex(-1);
    connect(m_descriptionBox, &QComboBox::activated, this,
        [this](int i) { _onWorkDescriptionChanged(m_descriptionBox->itemText(i)); });
    dl->addWidget(m_descriptionBox);
    m_descriptionLabel = vx::ui::plainLabel({}, descCard);
    dl->addWidget(m_descriptionLabel);
    m_descriptionEdit = new QPlainTextEdit(descCard);
    m_descriptionEdit->setObjectName(QStringLiteral("descriptionEdit"));
    m_descriptionEdit->setFixedHeight(56);
    // textChanged, unlike textEdited of a line edit, also fires when code sets the text. That is
    // why the setPlainText calls elsewhere are wrapped in m_syncing.
    connect(
        m_descriptionEdit, &QPlainTextEdit::textChanged, this, [this] { onDescriptionEdited(); });
    dl->addWidget(m_descriptionEdit);
    m_descriptionError = wizardFieldError(descCard);
    dl->addWidget(m_descriptionError);
    l->addWidget(descCard);

    auto [areaCard, arl] = card(QStringLiteral("Khu vực thực hiện *"), &m_areaToggle);
    m_areaToggle->setObjectName(QStringLiteral("areaToggle"));
    connect(m_areaToggle, &QPushButton::clicked, this, [this] { _toggleCustomArea(); });
    m_areaBox = new QComboBox(areaCard);
    m_areaBox->setObjectName(QStringLiteral("areaBox"));
    connect(m_areaBox, &QComboBox::activated, this,
        [this](int i) { _onWorkAreaChanged(m_areaBox->itemText(i)); });
    arl->addWidget(m_areaBox);
    m_areaLabel = vx::ui::plainLabel({}, areaCard);
    arl->addWidget(m_areaLabel);
    m_areaEdit = new QLineEdit(areaCard);
    m_areaEdit->setObjectName(QStringLiteral("areaEdit"));
    arl->addWidget(m_areaEdit);
    m_areaError = wizardFieldError(areaCard);
    arl->addWidget(m_areaError);
    m_areaHint = vx::ui::plainLabel({}, areaCard);
    m_areaHint->setObjectName(QStringLiteral("areaHint"));
    m_areaHint->setStyleSheet(QStringLiteral("font-style: italic; color: #616161;"));
    arl->addWidget(m_areaHint);
    l->addWidget(areaCard);

    // Adds an optional heading, a line edit and, right below it, a hidden error label, in that
    // order. The label goes out through the pointer so that validateForm can reach it later.
    auto field
        = [w, l](const QString &heading, const QString &hint, const QString &name, QLabel **error) {
              if (!heading.isEmpty())
                  l->addWidget(wizardHeading(heading, w));
              auto *e = new QLineEdit(w);
              e->setObjectName(name);
              e->setPlaceholderText(hint);
              l->addWidget(e);
              *error = wizardFieldError(w);
              l->addWidget(*error);
              return e;
          };
    m_volumeEdit = field(QStringLiteral("Khối lượng công việc (m²)"),
        QStringLiteral("Nhập số mét vuông"), QStringLiteral("volumeEdit"), &m_volumeError);
    m_volumeEdit->setText(QStringLiteral("100"));
    m_requirementEdit
        = field(QStringLiteral("Yêu cầu công việc"), QStringLiteral("Nhập yêu cầu công việc"),
            QStringLiteral("requirementEdit"), &m_requirementError);

    auto *times = new QGridLayout;
    times->addWidget(wizardHeading(QStringLiteral("Thời gian bắt đầu"), w), 0, 0);
    times->addWidget(wizardHeading(QStringLiteral("Thời gian kết thúc"), w), 0, 1);
    m_startTimeEdit = new QLineEdit(QStringLiteral("08:00"), w);
    m_startTimeEdit->setObjectName(QStringLiteral("startTimeEdit"));
    m_endTimeEdit = new QLineEdit(QStringLiteral("17:00"), w);
    m_endTimeEdit->setObjectName(QStringLiteral("endTimeEdit"));
    // A press on either time field opens the time picker through eventFilter; the text can also be
    // typed.
    for (QLineEdit *e : { m_startTimeEdit, m_endTimeEdit }) {
        e->setPlaceholderText(QStringLiteral("HH:MM"));
        e->installEventFilter(this);
    }
    times->addWidget(m_startTimeEdit, 1, 0);
    times->addWidget(m_endTimeEdit, 1, 1);
    m_startTimeError = wizardFieldError(w);
    m_endTimeError = wizardFieldError(w);
    times->addWidget(m_startTimeError, 2, 0);
    times->addWidget(m_endTimeError, 2, 1);
    l->addLayout(times);

    l->addWidget(wizardHeading(QStringLiteral("Thiết bị và vật tư"), w));
    const QString labels[3] = { QStringLiteral("Loại máy sử dụng"),
        QStringLiteral("Công cụ sử dụng"), QStringLiteral("Hóa chất sử dụng") };
    for (int i = 0; i < 3; ++i) {
        l->addWidget(vx::ui::plainLabel(labels[i], w));
        m_equipmentBoxes[i] = new QPushButton(w);
        m_equipmentBoxes[i]->setObjectName(QStringLiteral("equipment%1").arg(i));
        m_equipmentBoxes[i]->setCursor(Qt::PointingHandCursor);
        // The index is captured by value; a reference to the loop variable would dangle by the
        // time of the click.
        connect(m_equipmentBoxes[i], &QPushButton::clicked, this,
            [this, i] { vx::detach(pickEquipment(i)); });
        l->addWidget(m_equipmentBoxes[i]);
    }
    l->addWidget(wizardHeading(QStringLiteral("Ghi chú bổ sung"), w));
    m_notesEdit = new QPlainTextEdit(w);
    m_notesEdit->setObjectName(QStringLiteral("notesEdit"));
    m_notesEdit->setPlaceholderText(QStringLiteral("Nhập ghi chú bổ sung (nếu có)"));
    m_notesEdit->setFixedHeight(76);
    l->addWidget(m_notesEdit);
    m_errorLabel = vx::ui::plainLabel({}, w);
    m_errorLabel->setObjectName(QStringLiteral("errorLine"));
    m_errorLabel->setWordWrap(true);
    m_errorLabel->setStyleSheet(QStringLiteral("color: #D32F2F; font-weight: bold;"));
    m_errorLabel->hide();
    l->addWidget(m_errorLabel);
    // These two calls give the cards and equipment buttons their first texts and need all the
    // widgets above.
    updateDescriptionCard();
    updateEquipment();
    return w;
}

// Loads what the form depends on. A user name that cannot be read is logged and the form still
// opens, while failing accounts put a message in m_errorLine. In both cases loading ends, so the
// form is reached.
QCoro::Task<> CreateWorkRequestScreen::open()
{
    QPointer<CreateWorkRequestScreen> self(this);
    // _loadUsername
    try {
        UserCredentials *credentials = co_await UserCredentials::instance();
        // The screen can be closed while the coroutine waits; touching a member after that would
        // use a destroyed object.
        if (!self)
            co_return;
        m_username = credentials->username();
    } catch (...) {
        qCWarning(lcRequests).noquote()
            << "Could not read the user name:" << describeError(std::current_exception());
    }
    if (!self)
        co_return;
    // Made once per opening, so a submission repeated after a failure goes out under the same
    // request id that the confirmation dialog showed.
    m_requestId = generateRandomID();
    // _loadLocationOptions
    m_loading = true;
    try {
        QList<BriskoTaiKhoanModel> accounts
            = co_await data::DBHelper::instance().getAllBriskoTaiKhoan();
        if (!self)
            co_return;
        m_accounts = accounts;
        // Each location is offered once, however many accounts share it: accounts at A, B and A
        // give two entries. Accounts without a location are passed over.
        QStringList options;
        for (const BriskoTaiKhoanModel &a : m_accounts)
            if (a.diaDiem && !a.diaDiem->isEmpty() && !options.contains(*a.diaDiem))
                options.append(*a.diaDiem);
        std::sort(options.begin(), options.end());
        m_locationOptions = options;
        m_locationBox->addItems(options);
        // Keeps the box on its placeholder, in step with m_location, which is still unset.
        m_locationBox->setCurrentIndex(-1);
    } catch (...) {
        if (!self)
            co_return;
        m_errorLine = QStringLiteral("Không thể tải danh sách địa điểm: ")
            + describeError(std::current_exception());
    }
    m_loading = false;
    updateSteps();
}

// Brings the page, the step headers, the bodies, the error line and the submit button in line with
// the members. Call it after changing m_step, m_loading, m_submitting or m_errorLine; changing the
// member alone shows nothing.
void CreateWorkRequestScreen::updateSteps()
{
    m_pages->setCurrentIndex(m_loading ? 0 : 1);
    for (int i = 0; i < 3; ++i) {
        // Steps already passed stay highlighted while one body is open: with m_step at 1 the first
        // two circles are blue, the third is grey and the second body alone is visible.
        const bool active = m_step >= i;
        m_stepCircles[i]->setStyleSheet(
            QStringLiteral("border-radius: 14px; color: white; font-weight: bold; background: %1;")
                .arg(active ? QStringLiteral("#1E88E5") : QStringLiteral("#BDBDBD")));
        m_stepTitles[i]->setStyleSheet(active ? QStringLiteral("color: #212121; font-weight: bold;")
                                              : QStringLiteral("color: #9E9E9E;"));
        m_stepBodies[i]->setVisible(m_step == i);
    }
    m_errorLabel->setText(m_errorLine);
    m_errorLabel->setVisible(!m_errorLine.isEmpty());
    updateSubmitButton();
}

// While sending, the button's own text is emptied, since the ring and label laid out inside it
// would otherwise be drawn over it.
void CreateWorkRequestScreen::updateSubmitButton()
{
    QPushButton *submit = m_continue[2];
    submit->setEnabled(!m_submitting);
    submit->setText(m_submitting ? QString() : QStringLiteral("Tạo yêu cầu"));
    m_submitBusy->setVisible(m_submitting);
    m_submitBusyText->setVisible(m_submitting);
    // The button's own size ignores the ring and text it holds.
    submit->setMinimumWidth(m_submitting ? submit->layout()->sizeHint().width() : 0);
}

// Makes the rest of the first step follow the new location: who can inspect, the address and the
// position. It works on the accounts that open() loaded, without another read.
void CreateWorkRequestScreen::_onLocationSelected(const QString &location)
{
    m_location = location;
    // The offered inspectors are rebuilt from scratch, or those of the location chosen before
    // would remain in the list.
    m_eligible.clear();
    for (const BriskoTaiKhoanModel &a : m_accounts) {
        if (a.diaDiem != location)
            continue;
        const QString kind = a.phanLoai.value_or(QString());
        // Both tests are needed because contains is case-sensitive: "Nghiệm thu" with a capital N
        // does not contain "nghiệm" and is caught by the equality, while a kind with the
        // lower-case word inside a longer text is caught by contains. The account must also be
        // marked "Active"; one without a mark is left out.
        if ((kind == QStringLiteral("Nghiệm thu") || kind.contains(QStringLiteral("nghiệm")))
            && a.admin == QStringLiteral("Active"))
            m_eligible.append(a);
    }
    // Ticks made for the previous location must not carry over, so continueStep asks for an
    // inspector again after each change of location.
    m_inspectors.clear();
    // The loop stops at the first account of this location, so that one account supplies both the
    // address and the position.
    for (const BriskoTaiKhoanModel &a : m_accounts) {
        if (a.diaDiem != location)
            continue;
        if (a.diaChi && !a.diaChi->isEmpty())
            m_address = a.diaChi;
        if (a.dinhVi && !a.dinhVi->isEmpty())
            m_position = a.dinhVi;
        break;
    }
    m_locationBox->setCurrentIndex(m_locationBox->findText(location));
    // setText does not emit textEdited, so this copies m_address into the field without writing it
    // back.
    m_addressEdit->setText(m_address.value_or(QString()));
    m_afterLocation->show();
    updateInspectors();
}

// Sets up a list that paints its rows instead of holding a widget per account. The callbacks read
// m_eligible and m_inspectors whenever they run, so a change of those needs a relayout or a
// repaint but no rebuilding.
void CreateWorkRequestScreen::buildInspectorList()
{
    using namespace vx::projects;
    auto *list = new PaintedRowsView(m_afterLocation);
    m_inspectorList = list;
    list->setObjectName(QStringLiteral("inspectorList"));
    list->setFixedHeight(160);
    // The framed grey well of a scroll area, not the card lists' transparent look.
    list->setStyleSheet(QStringLiteral("QListView { background: palette(window); }"));
    list->setFrameShape(QFrame::StyledPanel);
    // A check box without text: only its box is drawn into the rows.
    m_inspectorTick = new QCheckBox(list);
    m_inspectorTick->hide();
    // The box is hidden and in no layout, so nothing else gives it a size; the row height and the
    // tick's rectangle are computed from it.
    m_inspectorTick->resize(m_inspectorTick->sizeHint());
    QStyle *style = list->style();
    const QMargins margins(style->pixelMetric(QStyle::PM_LayoutLeftMargin), style->pixelMetric(QStyle::PM_LayoutTopMargin),
        style->pixelMetric(QStyle::PM_LayoutRightMargin), style->pixelMetric(QStyle::PM_LayoutBottomMargin));
    const int spacing = style->pixelMetric(QStyle::PM_LayoutVerticalSpacing);
    const int labelGap = style->pixelMetric(QStyle::PM_CheckBoxLabelSpacing);
    const QFont name = list->font();
    const QFont kind = paint::font(12);
    // A temporary check box with text gives the height a real one would have in this style, and
    // the name line is made at least that high.
    QCheckBox measure(QStringLiteral("Ag"));
    const int nameHeight = std::max(measure.sizeHint().height(), m_inspectorTick->height());
    const int kindHeight = QFontMetrics(kind).height();
    // The subtitle sits 24 px in, past a label's own 3 px of margin.
    constexpr int KindIndent = 27, RowBottom = 4;
    // The first row's top margin and the last row's bottom one scroll with the rows.
    const auto inner = [this, margins, spacing](int r, const QRect &rect) {
        const bool last = r == m_inspectorList->rowCount() - 1;
        return rect.adjusted(margins.left(), r == 0 ? margins.top() : 0, -margins.right(),
            last ? -margins.bottom() : -spacing);
    };
    // A row is name line + subtitle line + 4 px, plus the top margin on the first row and the
    // bottom margin on the last; the others end with the spacing instead. With three rows, row 0
    // adds top margin and spacing, row 1 spacing, row 2 the bottom margin; a single row gets both
    // margins.
    list->rowHeight = [this, margins, spacing, nameHeight, kindHeight](int r, int) {
        if (m_eligible.isEmpty())
            return margins.top() + QFontMetrics(m_inspectorList->font()).height() + margins.bottom();
        const bool last = r == m_inspectorList->rowCount() - 1;
        return (r == 0 ? margins.top() : 0) + nameHeight + kindHeight + RowBottom
            + (last ? margins.bottom() : spacing);
    };
    list->paintRow = [this, inner, name, kind, nameHeight, kindHeight, labelGap](
                         QPainter &p, int r, const QRect &whole, bool) {
        const QRect rect = inner(r, whole);
        // No eligible account means one row holding a notice. Returning here also keeps
        // m_eligible.at(r) from being called on an empty list.
        if (m_eligible.isEmpty()) {
            paint::text(p, QRect(rect.left(), rect.top(), rect.width(), 0),
                QStringLiteral("Không có người dùng phù hợp ở địa điểm này"), m_inspectorList->font(),
                QColor(0x9E, 0x9E, 0x9E), 1);
            return;
        }
        const BriskoTaiKhoanModel &a = m_eligible.at(r);
        const bool ticked = a.taiKhoan && m_inspectors.contains(*a.taiKhoan);
        // Centres the tick on the name line: with a line of 24 px and a box of 16 px it starts 4
        // px down.
        const QRect tick(QPoint(rect.left(), rect.top() + (nameHeight - m_inspectorTick->height()) / 2),
            m_inspectorTick->size());
        // One hidden check box serves all the rows. The callback puts it into this row's state,
        // and the last argument names which of the two pictures is meant.
        p.drawPixmap(tick.topLeft(),
            ticks::stampOf(m_inspectorTick, [this, ticked] { m_inspectorTick->setChecked(ticked); },
                ticked ? QStringLiteral("on") : QStringLiteral("off")));
        const int textLeft = rect.left() + m_inspectorTick->style()->pixelMetric(QStyle::PM_IndicatorWidth) + labelGap;
        const int nameTop = rect.top() + (nameHeight - QFontMetrics(name).height()) / 2;
        paint::text(p, QRect(textLeft, nameTop, rect.right() - textLeft, 0), a.taiKhoan.value_or(QStringLiteral("Unknown")),
            name, m_inspectorList->palette().color(QPalette::WindowText), 1);
        paint::text(p, QRect(rect.left() + KindIndent, rect.top() + nameHeight, rect.width() - KindIndent, kindHeight),
            a.phanLoai.value_or(QStringLiteral("Unknown")), kind, QColor(0x75, 0x75, 0x75), 1);
        ticks::markFocus(p, m_inspectorList, r, rect.adjusted(-4, 0, 0, 0));
    };
    // The row as text, for uses that cannot see the painting: name, kind and tick state on
    // separate lines, or the notice when no one is eligible. Keep it in step with paintRow.
    list->rowText = [this](int r) -> QString {
        if (m_eligible.isEmpty())
            return QStringLiteral("Không có người dùng phù hợp ở địa điểm này");
        const BriskoTaiKhoanModel &a = m_eligible.at(r);
        const bool ticked = a.taiKhoan && m_inspectors.contains(*a.taiKhoan);
        return a.taiKhoan.value_or(QStringLiteral("Unknown")) + QLatin1Char('\n')
            + a.phanLoai.value_or(QStringLiteral("Unknown")) + QLatin1Char('\n')
            + (ticked ? QStringLiteral("☑") : QStringLiteral("☐"));
    };
    connect(list, &PaintedRowsView::tapped, this, [this](int r, const QString &) {
        // The notice row has index 0 while m_eligible is empty, so the row number has to be
        // checked against the accounts and not against the row count.
        if (r < 0 || r >= m_eligible.size())
            return;
        _toggleUserSelection(m_eligible.at(r));
        // A tick changes neither the heights nor the other rows, so repainting this one row is
        // enough.
        m_inspectorList->viewport()->update(m_inspectorList->rowRect(r));
    });
}

void CreateWorkRequestScreen::updateInspectors()
{
    // With no one to choose, one untappable row tells so.
    m_inspectorList->rowTaps = !m_eligible.isEmpty();
    m_inspectorList->setRowCount(m_eligible.isEmpty() ? 1 : int(m_eligible.size()));
    // Row heights depend on whether anyone is eligible and on which row is last, so the layout is
    // redone after the new count is set.
    m_inspectorList->relayoutRows();
    m_inspectorList->viewport()->update();
}

// Ticks or unticks an account by its name. An account without a name is ignored, as there would be
// nothing to store. Names stay in the order they were ticked, and the confirmation dialog lists
// them that way.
void CreateWorkRequestScreen::_toggleUserSelection(const BriskoTaiKhoanModel &account)
{
    if (!account.taiKhoan)
        return;
    if (m_inspectors.contains(*account.taiKhoan))
        m_inspectors.removeAll(*account.taiKhoan);
    else
        m_inspectors.append(*account.taiKhoan);
}

// One-time work keeps a single day as start, end and chosen day. Switching to repeated work
// empties the chosen days, so they have to be picked anew, and continueStep refuses to go on until
// there is one.
void CreateWorkRequestScreen::setRepetition(const QString &repetition)
{
    m_repetition = repetition;
    if (repetition == OneTimeRepetition) {
        m_chosenDays = { m_startDay };
        m_endDay = m_startDay;
    } else {
        m_chosenDays.clear();
    }
    m_oneTime->setChecked(repetition == OneTimeRepetition);
    m_manyTimes->setChecked(repetition != OneTimeRepetition);
    updateSchedule();
}

// For one-time work the tapped day replaces the old one; for repeated work a tap adds the day or,
// if it is already there, removes it.
void CreateWorkRequestScreen::_onDaySelected(const QDateTime &day, const QDateTime &focused)
{
    if (m_repetition == OneTimeRepetition) {
        m_startDay = m_endDay = day;
        m_chosenDays = { day };
    } else {
        // The size tells whether removeIf found the day: unchanged means it was not chosen yet and
        // is added now.
        const qsizetype before = m_chosenDays.size();
        m_chosenDays.removeIf([&day](const QDateTime &d) { return d.date() == day.date(); });
        if (m_chosenDays.size() == before)
            m_chosenDays.append(day);
        // The first and last day after sorting bound the work. With the 3rd and 5th chosen,
        // tapping the 4th keeps 3 to 5, and tapping the 3rd then makes it 4 to 5. When the last
        // day goes, start and end keep their values, and the empty list is what continueStep
        // checks.
        if (!m_chosenDays.isEmpty()) {
            std::sort(m_chosenDays.begin(), m_chosenDays.end());
            m_startDay = m_chosenDays.first();
            m_endDay = m_chosenDays.last();
        }
    }
    m_focusedDay = focused;
    updateSchedule();
}

// Reached from a day's chip. Start and end are worked out again, since the removed day may have
// been either one.
void CreateWorkRequestScreen::removeChosenDay(QDate day)
{
    m_chosenDays.removeIf([day](const QDateTime &d) { return d.date() == day; });
    if (!m_chosenDays.isEmpty()) {
        std::sort(m_chosenDays.begin(), m_chosenDays.end());
        m_startDay = m_chosenDays.first();
        m_endDay = m_chosenDays.last();
    }
    updateSchedule();
}

// Redraws all that depends on the chosen days: heading, info line, chips and calendar marks. Call
// it after changing m_repetition, m_chosenDays or m_startDay.
void CreateWorkRequestScreen::updateSchedule()
{
    const bool one = m_repetition == OneTimeRepetition;
    m_dayHeading->setText(
        one ? QStringLiteral("Chọn ngày") : QStringLiteral("Chọn các ngày thực hiện"));
    m_dayInfo->setText(one ? QStringLiteral("Ngày được chọn: ") + wizardDayText(m_startDay)
                           : QStringLiteral("Số ngày đã chọn: %1").arg(m_chosenDays.size()));
    auto *grid = static_cast<QGridLayout *>(m_chips->layout());
    // takeAt(0) is repeated until it returns null, because each take moves the remaining items up.
    // The layout item is then owned here and has to be deleted.
    while (QLayoutItem *item = grid->takeAt(0)) {
        if (QWidget *w = item->widget()) {
            // This can run from the clicked signal of one of these very chips, so the chip must
            // outlive the call: it is hidden at once and deleted later by the event loop.
            w->hide();
            w->deleteLater();
        }
        delete item;
    }
    if (!one) {
        for (int i = 0; i < m_chosenDays.size(); ++i) {
            const QDate d = m_chosenDays[i].date();
            auto *chip
                = new QPushButton(QStringLiteral("%1/%2  ✕").arg(d.day()).arg(d.month()), m_chips);
            chip->setObjectName(QStringLiteral("dayChip"));
            chip->setStyleSheet(QStringLiteral(
                "QPushButton { background: #E3F2FD; border: none; border-radius: 12px;"
                " padding: 4px 10px; }"));
            // The date is captured by value, not the index, which would point at another day once
            // the list has changed.
            connect(chip, &QPushButton::clicked, this, [this, d] { removeChosenDay(d); });
            // Six chips to a row: the eighth, i = 7, lands in row 1, column 1.
            grid->addWidget(chip, i / 6, i % 6);
        }
    }
    m_chips->setVisible(!one && !m_chosenDays.isEmpty());
    m_calendar->refresh();
}

// Takes over a description from the list: loads its suggested areas, leaves free typing and copies
// the text into the edit field. Without a description the suggestions are emptied.
void CreateWorkRequestScreen::_onWorkDescriptionChanged(const std::optional<QString> &description)
{
    m_description = description;
    // The chosen area came from the previous work's suggestions, so it is dropped together with
    // them.
    m_area.reset();
    if (description) {
        m_suggestedAreas = WorkSuggestionsData::getAreasForWork(*description);
        m_freeDescription = false;
        m_syncing = true;
        m_descriptionEdit->setPlainText(*description);
        m_syncing = false;
    } else {
        m_suggestedAreas.clear();
    }
    updateDescriptionCard();
}

// Copies the chosen area into the edit field, because entries() reads the field and not m_area.
void CreateWorkRequestScreen::_onWorkAreaChanged(const std::optional<QString> &area)
{
    m_area = area;
    if (area) {
        m_areaEdit->setText(*area);
        m_freeArea = false;
    }
    updateDescriptionCard();
}

// Switches between list and free typing. Going back to the list puts the picked description into
// the edit field again and so replaces what was typed there.
void CreateWorkRequestScreen::_toggleCustomDescription()
{
    m_freeDescription = !m_freeDescription;
    if (!m_freeDescription && m_description) {
        m_syncing = true;
        m_descriptionEdit->setPlainText(*m_description);
        m_syncing = false;
    }
    updateDescriptionCard();
}

void CreateWorkRequestScreen::_toggleCustomArea()
{
    m_freeArea = !m_freeArea;
    if (!m_freeArea && m_area)
        m_areaEdit->setText(*m_area);
    updateDescriptionCard();
}

// While the user types freely, looks for a known work in the text so that its areas can be
// suggested. The typed text itself is left as it is.
void CreateWorkRequestScreen::onDescriptionEdited()
{
    // Two cases are ignored: text set by code under m_syncing, and edits made in list mode, where
    // adding detail to a picked description must not change the pick.
    if (m_syncing || !m_freeDescription)
        return;
    const QString match = WorkSuggestionsData::firstMatching(m_descriptionEdit->toPlainText());
    // Acts on a new match alone, so typing on within the same work does not rebuild the area box
    // with each key. An unset m_description counts as different from any match.
    if (!match.isEmpty() && match != m_description) {
        m_description = match;
        m_suggestedAreas = WorkSuggestionsData::getAreasForWork(match);
        updateDescriptionCard();
    }
}

// Brings both cards in line with m_description, m_area, the suggestions and the two free-typing
// flags. It sets texts, items and visibility but none of those members, so it can be called after
// any change to them.
void CreateWorkRequestScreen::updateDescriptionCard()
{
    m_descriptionToggle->setText(
        m_freeDescription ? QStringLiteral("☰ Chọn từ danh sách") : QStringLiteral("✎ Tự nhập"));
    m_descriptionBox->setVisible(!m_freeDescription);
    m_descriptionBox->setCurrentIndex(
        m_description ? m_descriptionBox->findText(*m_description) : -1);
    m_descriptionLabel->setText(m_freeDescription
            ? QStringLiteral("Nhập mô tả công việc")
            : QStringLiteral("Mô tả chi tiết (có thể chỉnh sửa)"));
    m_descriptionEdit->setPlaceholderText(m_freeDescription
            ? QStringLiteral("Nhập mô tả công việc cần thực hiện")
            : QStringLiteral("Có thể chỉnh sửa hoặc bổ sung thông tin"));
    const bool hasAreas = !m_suggestedAreas.isEmpty();
    m_areaToggle->setText(
        m_freeArea ? QStringLiteral("☰ Chọn từ danh sách") : QStringLiteral("✎ Tự nhập"));
    // Without suggestions there is no list to switch to, so the toggle is disabled and the area is
    // typed.
    m_areaToggle->setEnabled(hasAreas);
    // Refilling the box drops its selection, so the index is set again from m_area below. None of
    // this emits activated, so _onWorkAreaChanged is not triggered.
    m_areaBox->clear();
    m_areaBox->addItems(m_suggestedAreas);
    m_areaBox->setPlaceholderText(m_description ? QStringLiteral("Chọn khu vực phù hợp")
                                                : QStringLiteral("Chọn mô tả công việc trước"));
    m_areaBox->setCurrentIndex(m_area ? m_areaBox->findText(*m_area) : -1);
    m_areaBox->setEnabled(m_description.has_value());
    m_areaBox->setVisible(!m_freeArea && hasAreas);
    // With no suggestions the texts ask for typing even when m_freeArea is false, to match the
    // hidden box.
    const bool freeArea = m_freeArea || !hasAreas;
    m_areaLabel->setText(freeArea ? QStringLiteral("Nhập khu vực thực hiện")
                                  : QStringLiteral("Khu vực cụ thể (có thể chỉnh sửa)"));
    m_areaEdit->setPlaceholderText(freeArea
            ? QStringLiteral("Nhập khu vực cụ thể thực hiện")
            : QStringLiteral("Có thể chỉnh sửa hoặc bổ sung thông tin"));
    const bool hint = m_description && hasAreas;
    m_areaHint->setText(hint ? QStringLiteral("Có %1 khu vực gợi ý cho \"%2\"")
                                   .arg(m_suggestedAreas.size())
                                   .arg(*m_description)
                             : QString());
    m_areaHint->setVisible(hint);
}

// Shows the picks joined by commas, or the grey hint while nothing is picked.
void CreateWorkRequestScreen::updateEquipment()
{
    for (int i = 0; i < 3; ++i) {
        const bool empty = m_equipment[i].isEmpty();
        m_equipmentBoxes[i]->setText(
            empty ? EquipmentHints[i] : m_equipment[i].join(QStringLiteral(", ")));
        m_equipmentBoxes[i]->setStyleSheet(
            QStringLiteral(
                "QPushButton { text-align: left; padding: 10px; border: 1px solid #BDBDBD;"
                " border-radius: 6px; color: %1; }")
                .arg(empty ? QStringLiteral("#9E9E9E") : QStringLiteral("#212121")));
    }
}

// Lets the user pick several entries for one kind of equipment; which must be 0, 1 or 2, as it
// indexes three arrays.
QCoro::Task<> CreateWorkRequestScreen::pickEquipment(int which)
{
    QPointer<CreateWorkRequestScreen> self(this);
    const QStringList *lists[3] = { &machineTypes(), &toolTypes(), &chemicalTypes() };
    const QString title = EquipmentHints[which];
    const QStringList options = *lists[which];
    const QStringList current = m_equipment[which];
    const std::optional<QStringList> picked
        = co_await ui::MultiSelectDialog::choose(this, title, options, current);
    // No value means nothing was confirmed and the old picks stay. An empty list is a value and
    // clears them.
    if (!self || !picked)
        co_return;
    m_equipment[which] = *picked;
    updateEquipment();
}

// Opens the time picker on a press but still passes the event to the base class, so the press also
// reaches the field and its text stays editable.
bool CreateWorkRequestScreen::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::MouseButtonPress
        && (watched == m_startTimeEdit || watched == m_endTimeEdit))
        vx::detach(pickTime(static_cast<QLineEdit *>(watched)));
    return QWidget::eventFilter(watched, event);
}

// Offers the current time as a start, not the field's text. The field is watched by its own
// QPointer, as it is what gets written after the wait.
QCoro::Task<> CreateWorkRequestScreen::pickTime(QLineEdit *field)
{
    QPointer<QLineEdit> guard(field);
    const QTime start = Clock::current().now().time();
    const std::optional<QTime> picked = co_await ui::TimePickerDialog::pick(this, start);
    if (!guard || !picked)
        co_return;
    // Two digits each on a 24-hour clock: five past seven in the morning becomes "07:05".
    field->setText(picked->toString(QStringLiteral("HH:mm")));
}

// One job per worker and day: three chosen days with two workers give 6, while one-time work with
// two workers gives 2.
int CreateWorkRequestScreen::jobCount() const
{
    const int days = m_repetition == OneTimeRepetition ? 1 : int(m_chosenDays.size());
    return days * m_workerCount;
}

// Moves on from the step in m_step if its input allows. Step 0 advances directly, step 1 through
// the confirmation dialog, which sets m_step itself, and step 2 submits. Without a Navigator a
// refusal still holds but shows no message.
void CreateWorkRequestScreen::continueStep()
{
    Navigator *nav = Navigator::of(this);
    if (m_step == 0) {
        if (m_location && !m_inspectors.isEmpty()) {
            m_step = 1;
            updateSteps();
        } else if (nav) {
            nav->showSnackBar(
                QStringLiteral("Vui lòng chọn địa điểm và người nghiệm thu"), WizardRed);
        }
    } else if (m_step == 1) {
        if (m_repetition == OneTimeRepetition && m_startDay < Clock::current().now()) {
            if (nav)
                nav->showSnackBar(
                    QStringLiteral("Ngày bắt đầu không thể trước ngày hiện tại"), WizardRed);
        } else if (m_repetition != OneTimeRepetition && m_chosenDays.isEmpty()) {
            if (nav)
                nav->showSnackBar(
                    QStringLiteral("Vui lòng chọn ít nhất một ngày trong lịch"), WizardRed);
        } else {
            vx::detach(showConfirmationDialog());
        }
    } else {
        vx::detach(_submitWorkRequest());
    }
}

// Going back checks nothing and clears nothing, so the entries of the later step are there on
// return.
void CreateWorkRequestScreen::goBackStep()
{
    if (m_step > 0) {
        --m_step;
        updateSteps();
    }
}

// Lists the choices made so far and moves to the last step once they are confirmed. The values are
// copied into labels when the dialog is built.
QCoro::Task<> CreateWorkRequestScreen::showConfirmationDialog()
{
    QPointer<CreateWorkRequestScreen> self(this);
    QPointer<Navigator> nav(Navigator::of(this));
    if (!nav)
        co_return;
    // A tap outside closes it like "Quay lại chỉnh sửa".
    auto *dialog = new ui::BarrierDialog;
    dialog->setObjectName(QStringLiteral("ConfirmationDialog"));
    dialog->setWindowTitle(QStringLiteral("Xác nhận thông tin"));
    dialog->resize(480, 560);
    auto *layout = new QVBoxLayout(dialog);
    layout->addWidget(wizardHeading(QStringLiteral("Xác nhận thông tin"), dialog));
    auto *scroll = new QScrollArea(dialog);
    scroll->setWidgetResizable(true);
    auto *list = new QWidget(scroll);
    auto *grid = new QGridLayout(list);
    int row = 0;
    // Adds one label and value pair and moves row on. The captures by reference are sound because
    // item is called in this function before its first co_await.
    auto item = [&](const QString &label, const QString &value) { // _buildConfirmationItem
        auto *l = vx::ui::plainLabel(label + QLatin1Char(':'), list);
        l->setStyleSheet(QStringLiteral("font-weight: bold;"));
        // At least 150 wide, and as wide as the longest label: never cut.
        l->setMinimumWidth(150);
        auto *v = vx::ui::plainLabel(value, list);
        v->setObjectName(QStringLiteral("confirm_") + label);
        v->setWordWrap(true);
        grid->addWidget(l, row, 0, Qt::AlignTop);
        grid->addWidget(v, row, 1);
        ++row;
    };
    const QString sep = QStringLiteral(", ");
    item(QStringLiteral("ID"), m_requestId);
    item(QStringLiteral("Địa điểm"), m_location.value_or(QString()));
    item(QStringLiteral("Người tạo"), m_username);
    item(QStringLiteral("Người nghiệm thu"), m_inspectors.join(sep));
    item(QStringLiteral("Địa chỉ"), m_address.value_or(QString()));
    item(QStringLiteral("Số người thực hiện"), QString::number(m_workerCount));
    item(QStringLiteral("Loại lặp lại"), m_repetition);
    item(QStringLiteral("Ngày bắt đầu"), wizardDayText(m_startDay));
    item(QStringLiteral("Ngày kết thúc"), wizardDayText(m_endDay));
    item(QStringLiteral("Loại máy sử dụng"), m_equipment[0].join(sep));
    item(QStringLiteral("Công cụ sử dụng"), m_equipment[1].join(sep));
    item(QStringLiteral("Hóa chất sử dụng"), m_equipment[2].join(sep));
    if (m_repetition != OneTimeRepetition)
        item(QStringLiteral("Số ngày đã chọn"), QStringLiteral("%1 ngày").arg(m_chosenDays.size()));
    item(QStringLiteral("Số công việc sẽ tạo"), QString::number(jobCount()));
    // row is now one past the last pair; giving that empty row the stretch keeps the pairs
    // together at the top.
    grid->setRowStretch(row, 1);
    grid->setColumnStretch(1, 1);
    scroll->setWidget(list);
    layout->addWidget(scroll, 1);
    auto *actions = new QHBoxLayout;
    actions->addStretch(1);
    auto *edit = new QPushButton(QStringLiteral("Quay lại chỉnh sửa"), dialog);
    edit->setObjectName(QStringLiteral("confirmEdit"));
    auto *go = new QPushButton(QStringLiteral("Xác nhận và tiếp tục"), dialog);
    go->setObjectName(QStringLiteral("confirmGo"));
    actions->addWidget(edit);
    actions->addWidget(go);
    layout->addLayout(actions);
    QObject::connect(edit, &QPushButton::clicked, dialog, &QDialog::reject);
    QObject::connect(go, &QPushButton::clicked, dialog, &QDialog::accept);
    const RouteHandle route = nav->showDialog(dialog);
    const QVariant code = co_await nav->result(route);
    // Only an explicit accept goes on. A result without a value converts to 0, which is
    // QDialog::Rejected, so closing the dialog any other way leaves the step unchanged.
    if (!self || code.toInt() != QDialog::Accepted)
        co_return;
    m_step = 2;
    updateSteps();
}

// Runs all the checks instead of stopping at the first failure, so each faulty field gets its
// message in one go. Returns true if none failed.
bool CreateWorkRequestScreen::validateForm()
{
    bool ok = true;
    // Also called for fields that pass, because that empties their label and so removes the
    // message of an earlier attempt.
    auto check = [&ok](QLabel *label, bool failed, const QString &text) {
        wizardSetError(label, failed ? text : QString());
        if (failed)
            ok = false;
    };
    check(m_locationError, !m_location, QStringLiteral("Vui lòng chọn địa điểm"));
    check(m_addressError, m_addressEdit->text().isEmpty(), QStringLiteral("Vui lòng nhập địa chỉ"));
    check(m_descriptionError, m_descriptionEdit->toPlainText().isEmpty(),
        QStringLiteral("Vui lòng nhập mô tả công việc"));
    check(m_areaError, m_areaEdit->text().isEmpty(),
        QStringLiteral("Vui lòng nhập khu vực thực hiện"));
    const QString volume = m_volumeEdit->text();
    // An empty volume and one that is not a whole number get different messages, so the emptiness
    // is tested first.
    if (volume.isEmpty())
        check(m_volumeError, true, QStringLiteral("Vui lòng nhập khối lượng công việc"));
    else
        check(m_volumeError, !data::value::parseWholeNumber(volume),
            QStringLiteral("Vui lòng nhập số"));
    check(m_requirementError, m_requirementEdit->text().isEmpty(),
        QStringLiteral("Vui lòng nhập yêu cầu công việc"));
    check(m_startTimeError, m_startTimeEdit->text().isEmpty(),
        QStringLiteral("Vui lòng nhập giờ bắt đầu"));
    check(m_endTimeError, m_endTimeEdit->text().isEmpty(),
        QStringLiteral("Vui lòng nhập giờ kết thúc"));
    if (ok || m_step == 0)
        return ok;
    // The location and address checks stand under fields of the first step,
    // out of sight from the last one: say it where the user is, and take them
    // back there when nothing on this step needs fixing.
    const QLabel *hidden = !m_locationError->text().isEmpty() ? m_locationError
        : !m_addressError->text().isEmpty()                    ? m_addressError
                                                                : nullptr;
    if (!hidden)
        return ok;
    if (Navigator *nav = Navigator::of(this))
        nav->showSnackBar(hidden->text(), WizardRed);
    bool laterFailed = false;
    for (const QLabel *l : { m_descriptionError, m_areaError, m_volumeError, m_requirementError,
             m_startTimeError, m_endTimeError })
        laterFailed = laterFailed || !l->text().isEmpty();
    // Example: if the address alone is empty, its message appears, the form returns to the first
    // step and the address field gets the focus. If the description is empty too, the form stays
    // on the last step, where that error is visible.
    if (!laterFailed) {
        m_step = 0;
        updateSteps();
        if (hidden == m_addressError)
            m_addressEdit->setFocus();
        else
            m_locationBox->setFocus();
    }
    return ok;
}

// Takes a snapshot of the form for submitting. Description and area come from the edit fields and
// not from m_description and m_area, so additions typed after picking a suggestion are included.
// Unset location and address become empty strings, while the position stays optional.
WorkRequestEntries CreateWorkRequestScreen::entries() const
{
    WorkRequestEntries e;
    e.requestId = m_requestId;
    e.username = m_username;
    e.inspectors = m_inspectors;
    e.location = m_location.value_or(QString());
    e.address = m_address.value_or(QString());
    e.position = m_position;
    e.repetition = m_repetition;
    e.startDay = m_startDay;
    e.endDay = m_endDay;
    e.chosenDays = m_chosenDays;
    e.acceptanceMode = m_acceptanceMode;
    e.description = m_descriptionEdit->toPlainText();
    e.workerCount = m_workerCount;
    e.area = m_areaEdit->text();
    e.volume = m_volumeEdit->text();
    e.requirement = m_requirementEdit->text();
    e.startTime = m_startTimeEdit->text();
    e.endTime = m_endTimeEdit->text();
    e.machines = m_equipment[0];
    e.tools = m_equipment[1];
    e.chemicals = m_equipment[2];
    e.notes = m_notesEdit->toPlainText();
    return e;
}

// Sends the request and closes the screen on success; on failure the form stays filled in for
// another try.
QCoro::Task<> CreateWorkRequestScreen::_submitWorkRequest()
{
    // m_submitting guards against a second submission while one is waiting. It is set before the
    // first co_await and cleared on failure alone; after success it stays set, as the screen is
    // closing.
    if (m_submitting || !validateForm())
        co_return;
    QPointer<CreateWorkRequestScreen> self(this);
    QPointer<Navigator> nav(Navigator::of(this));
    m_submitting = true;
    m_errorLine.clear();
    updateSteps();
    // Copied before the wait, so edits made while sending do not reach the running submission,
    // which can also finish after the screen is gone.
    WorkRequestEntries request = entries();
    // Stays empty if submitWorkRequest throws, and that is how the code below tells failure from
    // success. Refused jobs are no exception: they arrive inside the outcome and count as a
    // created request.
    std::optional<SubmissionOutcome> outcome;
    QString failure;
    try {
        SubmissionOutcome done = co_await submitWorkRequest(request);
        outcome = done;
    } catch (...) {
        failure = describeError(std::current_exception());
    }
    if (outcome) {
        // A closed screen still tells the user what became of the request.
        if (nav) {
            if (outcome->refusedJobIds.isEmpty())
                nav->showSnackBar(
                    QStringLiteral("Đã tạo yêu cầu công việc thành công"), WizardGreen);
            else
                nav->showSnackBar(QStringLiteral("Đã tạo yêu cầu, %1 công việc bị máy chủ từ chối")
                                      .arg(outcome->refusedJobIds.size()),
                    WizardOrange);
        }
        // Closing with true is what openCreateWorkRequest returns to its caller.
        if (self && nav)
            nav->close(nav->routeOf(self), true);
        co_return;
    }
    qCWarning(lcRequests).noquote() << "Submission failed:" << failure;
    if (!self)
        co_return;
    // Releases the button again; updateSteps below then restores its text and shows the error
    // line.
    m_submitting = false;
    m_errorLine = QStringLiteral("Lỗi khi gửi yêu cầu: ") + failure;
    updateSteps();
    if (nav)
        nav->showSnackBar(QStringLiteral("Lỗi: ") + m_errorLine, WizardRed);
}

// Opens the form and waits until it is closed. Gives true after a successful submission and false
// when the form was left otherwise or no Navigator was found for the widget.
QCoro::Task<bool> openCreateWorkRequest(QWidget *over)
{
    QPointer<Navigator> nav(Navigator::of(over));
    if (!nav)
        co_return false;
    auto *screen = new CreateWorkRequestScreen;
    const RouteHandle route = nav->push(screen);
    // Started without waiting, so the loading page shows while the data is read and this coroutine
    // can go on to wait for the route's result.
    vx::detach(screen->open());
    const QVariant result = co_await nav->result(route);
    co_return nav &&result.toBool();
}

} // namespace vx::requests
