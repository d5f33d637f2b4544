/*
 * Shows an employee a web page beside a side pane of attendance lines, salary lines by period or
 * app notes, with buttons to change the password, copy installer links and log out. The
 * constructor builds the widgets and starts loadData, which fetches the salary workbook and the
 * notes, keeps them in m_salary and m_notes and has refreshPane rebuild the pane. The segment
 * buttons set two flags in selectSegment and end in refreshPane too, so the pane's content is made
 * in one place. The coroutines can outlast the screen, so they hold a QPointer to it and test it
 * after a wait before touching it. A password change holds a running write, and logOut waits for
 * those before it clears the session.
 */
#include "core/navigator.h"
#include "screens/intro_screen.h"

#include <cmath>
#include <QButtonGroup>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QLoggingCategory>
#include <QProgressBar>
#include <QPushButton>
#include <QRegularExpression>
#include <QScrollArea>
#include <QToolButton>
#include <QVBoxLayout>

#include "core/clock.h"
#include "core/errors.h"
#include "core/http.h"
#include "core/prefs.h"
#include "core/process.h"
#include "core/running_writes.h"
#include "core/settings.h"
#include "core/off_thread.h"
#include "core/xlsx_reader.h"
#include "session/http_client.h"
#include "platform/clipboard.h"
#include "platform/package_info.h"
#include "platform/registry.h"
#include "platform/web_view.h"
#include "shell/version_check.h"
#include "ui/barrier_dialog.h"
#include "ui/corner_ribbon.h"
#include "ui/tinted_icon.h"
#include "session/user_credentials.h"
#include "session/user_state.h"
#include "data/record_rules.h"
#include "ui/plain_label.h"

Q_LOGGING_CATEGORY(lcIntro, "vx.intro")

using vx::platform::Registry;

namespace {

// Turns a workbook cell into text that can be compared and shown. An empty cell gives an empty
// string, and numbers go through the C locale, so 12.5 reads "12.5" whatever the system's decimal
// sign is.
QString cellText(const QVariant &cell)
{
    switch (cell.typeId()) {
    case QMetaType::UnknownType: return {};
    case QMetaType::Double:
        return QLocale::c().toString(cell.toDouble(), 'g', QLocale::FloatingPointShortest);
    case QMetaType::Bool: return cell.toBool() ? QStringLiteral("true") : QStringLiteral("false");
    default: return cell.toString();
    }
}

// `name` goes into the path unencoded, so it must already be fit for a URL. Both calls stand
// inside loadData's try, so a throw from here ends in its log line and not in the constructor.
QString bucketFile(const char *name)
{
    return vx::http::join(vx::Settings::current().requireText(QString::fromLatin1(vx::setting::StorageUrl)),
                          QByteArray("DocumentApp/") + name)
        .toString();
}

QLabel *card(const QString &text, QWidget *parent)
{
    auto *label = vx::ui::plainLabel(text, parent);
    label->setObjectName(QStringLiteral("attendanceCard"));
    label->setWordWrap(true);
    label->setStyleSheet(QStringLiteral("QLabel { background: white; border: 1px solid #E0E0E0; "
                                        "border-radius: 6px; padding: 8px; }"));
    return label;
}

} // namespace

// The order of building matters: refreshPane needs m_pane and m_paneLayout, and getAppVersion
// writes into m_versionLabel, so both run at the end. Without user data there is no header and so
// no logout button, and username() is empty, which disables the password button.
IntroScreen::IntroScreen(std::optional<QJsonObject> userData, QWidget *parent)
    : QWidget(parent), m_userData(std::move(userData))
{
    setObjectName(QStringLiteral("IntroScreen"));
    auto *layout = new QVBoxLayout(this);

    if (m_userData) {
        auto *header = new QHBoxLayout;
        auto *name = vx::ui::plainLabel(m_userData->value(QStringLiteral("name")).toString().toUpper(), this);
        name->setObjectName(QStringLiteral("userName"));
        QFont f = name->font();
        f.setPixelSize(18);
        f.setBold(true);
        name->setFont(f);
        header->addWidget(name);
        auto *id = vx::ui::plainLabel(QStringLiteral("Mã NV: ") + m_userData->value(QStringLiteral("employee_id")).toString(), this);
        id->setObjectName(QStringLiteral("employeeId"));
        id->setStyleSheet(QStringLiteral("color: #8B0000;"));
        header->addWidget(id);
        header->addStretch();
        auto *logout = new QToolButton(this);
        logout->setObjectName(QStringLiteral("logoutButton"));
        logout->setText(QStringLiteral("Đăng xuất"));
        logout->setIcon(vx::ui::tintedIcon(
            QStringLiteral(":/assets/shell_icons/logout.svg"), Qt::red, QSize(18, 18)));
        logout->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
        logout->setStyleSheet(QStringLiteral("color: red; border: none;"));
        // The screen is the context of the empty callback alone; a logout once started runs on
        // even if the screen is destroyed meanwhile.
        connect(logout, &QToolButton::clicked, this, [this] { QCoro::connect(logOut(), this, [] {}); });
        header->addWidget(logout);
        layout->addLayout(header);
        vx::ui::keepClearOfCornerRibbon(this, header);
    }

    auto *controls = new QHBoxLayout;
    auto *segments = new QButtonGroup(this);
    segments->setExclusive(true);
    const QList<QPair<QString, QString>> segmentList{{QStringLiteral("chamcong"), QStringLiteral("Chấm công")},
                                                     {QStringLiteral("luong"), QStringLiteral("Lương")},
                                                     {QStringLiteral("app"), QStringLiteral("App")}};
    for (const auto &[value, label] : segmentList) {
        auto *b = new QPushButton(label, this);
        b->setObjectName(QStringLiteral("segment_") + value);
        b->setCheckable(true);
        // Attendance starts as the checked segment; it is the branch refreshPane falls to when
        // neither the salary nor the notes flag is set.
        b->setChecked(value == QLatin1String("chamcong"));
        segments->addButton(b);
        // `value` refers into segmentList, which ends with the constructor, so the click handler
        // keeps its own copy.
        const QString v = value;
        connect(b, &QPushButton::clicked, this, [this, v] { selectSegment(v); });
        controls->addWidget(b);
    }
    m_passwordButton = new QPushButton(QStringLiteral("Đổi mật khẩu"), this);
    m_passwordButton->setObjectName(QStringLiteral("passwordButton"));
    m_passwordButton->setStyleSheet(QStringLiteral("color: white; background: #1976D2;"));
    // Without a user name the request would go to "/matkhaudoi//…".
    m_passwordButton->setEnabled(!username().isEmpty());
    connect(m_passwordButton, &QPushButton::clicked, this, [this] { openPasswordDialog(); });
    controls->addWidget(m_passwordButton);
    auto *mac = new QPushButton(QStringLiteral("Tải macOS"), this);
    mac->setObjectName(QStringLiteral("copyMac"));
    mac->setStyleSheet(QStringLiteral("color: white; background: #388E3C;"));
    connect(mac, &QPushButton::clicked, this, [this] { copyInstallerLink(true); });
    controls->addWidget(mac);
    auto *win = new QPushButton(QStringLiteral("Tải Windows"), this);
    win->setObjectName(QStringLiteral("copyWindows"));
    win->setStyleSheet(QStringLiteral("color: white; background: #1976D2;"));
    connect(win, &QPushButton::clicked, this, [this] { copyInstallerLink(false); });
    controls->addWidget(win);
    m_versionLabel = vx::ui::plainLabel(QStringLiteral("v"), this);
    m_versionLabel->setObjectName(QStringLiteral("versionLabel"));
    m_versionLabel->setStyleSheet(QStringLiteral("color: grey;"));
    controls->addWidget(m_versionLabel);
    controls->addStretch();
    layout->addLayout(controls);

    auto *body = new QHBoxLayout;
    auto *pageHolder = new QWidget(this);
    buildWebView(pageHolder);
    // The stretch factors 6 and 4 give the page about 60 % of the width and the pane about 40 %.
    body->addWidget(pageHolder, 6);
    auto *paneFrame = new QFrame(this);
    paneFrame->setObjectName(QStringLiteral("sidePaneFrame"));
    // A frame draws a style sheet's border only with a frame shape of its own.
    paneFrame->setFrameShape(QFrame::StyledPanel);
    paneFrame->setStyleSheet(
        QStringLiteral("QFrame#sidePaneFrame { border: none; border-left: 1px solid #BDBDBD; }"));
    auto *frameLayout = new QVBoxLayout(paneFrame);
    auto *scroll = new QScrollArea(paneFrame);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    m_pane = new QWidget;
    m_pane->setObjectName(QStringLiteral("sidePane"));
    m_paneLayout = new QVBoxLayout(m_pane);
    // m_pane is created without a parent and belongs to the scroll area from here on. Its layout
    // has to be set before this call, or the content may not show.
    scroll->setWidget(m_pane);
    frameLayout->addWidget(scroll);
    body->addWidget(paneFrame, 4);
    layout->addLayout(body, 1);

    refreshPane();
    // The task runs at once up to its first wait, so the pane already shows the busy bar when the
    // constructor returns.
    QCoro::connect(loadData(), this, [] {});
    getAppVersion();
}

IntroScreen::~IntroScreen() = default;

// Empty when there is no user data or it has no "username" text. The salary lookup, the password
// button and the password dialog all treat empty as "no user".
QString IntroScreen::username() const
{
    return m_userData ? m_userData->value(QStringLiteral("username")).toString() : QString();
}

// Fills `holder` with the embedded page, or with a plain message when the platform registered no
// web view. In that case it returns before m_pageBusy is made, so code added elsewhere must not
// count on the bar being there.
void IntroScreen::buildWebView(QWidget *holder)
{
    auto *layout = new QVBoxLayout(holder);
    layout->setContentsMargins(0, 0, 0, 0);
    auto web = Registry::find<vx::platform::WebView>();
    if (!web) {
        m_loadingPage = false;
        auto *none = vx::ui::plainLabel(QStringLiteral("Webview is not available on this system."), holder);
        none->setAlignment(Qt::AlignCenter);
        layout->addWidget(none);
        return;
    }
    vx::platform::EmbeddedWebView *view = web->createView(holder);
    view->setObjectName(QStringLiteral("introWebView"));
    qCInfo(lcIntro) << "WebView controller initialized successfully";
    layout->addWidget(view);

    // A white strip over the page's top edge, and the progress over the page.
    auto *strip = new QWidget(holder);
    strip->setObjectName(QStringLiteral("topStrip"));
    strip->setStyleSheet(QStringLiteral("background: white;"));
    m_pageBusy = new QProgressBar(holder);
    m_pageBusy->setObjectName(QStringLiteral("pageBusy"));
    // Equal limits turn the bar into an endless busy indicator without a percentage.
    m_pageBusy->setRange(0, 0);
    m_pageBusy->setTextVisible(false);
    m_pageBusy->setFixedWidth(160);
    // Places the strip and the bar by hand, because they lie over the page and are in no layout.
    // It is a child of `holder`, as are both widgets, so they share its lifetime, and it works
    // from the resize events it filters there.
    class Overlay final : public QObject {
    public:
        Overlay(QWidget *holder, QWidget *strip, QWidget *busy) : QObject(holder), m_strip(strip), m_busy(busy)
        {
            holder->installEventFilter(this);
        }
        bool eventFilter(QObject *watched, QEvent *event) override
        {
            if (event->type() == QEvent::Resize) {
                auto *h = static_cast<QWidget *>(watched);
                // Two percent of the whole window's height, not of the holder's, in whole pixels:
                // a window 900 high gives a strip of 18.
                const int stripHeight = h->window() ? h->window()->height() * 2 / 100 : 0;
                m_strip->setGeometry(0, 0, h->width(), stripHeight);
                // Raised again at each resize so that the page, a sibling in the same holder, does
                // not cover it.
                m_strip->raise();
                m_busy->move((h->width() - m_busy->width()) / 2, (h->height() - m_busy->height()) / 2);
                m_busy->raise();
            }
            // The event is only watched; returning true would keep it from the holder.
            return false;
        }
        QWidget *m_strip, *m_busy;
    };
    new Overlay(holder, strip, m_pageBusy);

    connect(view, &vx::platform::EmbeddedWebView::loadStarted, this, [this] {
        m_loadingPage = true;
        m_pageBusy->show();
    });
    connect(view, &vx::platform::EmbeddedWebView::loadFinished, this, [this] {
        m_loadingPage = false;
        m_pageBusy->hide();
    });
    connect(view, &vx::platform::EmbeddedWebView::loadFailed, this, [](const QString &description) {
        qCWarning(lcIntro).noquote() << "WebView error: " + description;
    });
    const auto &settings = vx::Settings::current();
    QUrl page(settings.text(QString::fromLatin1(IntroPageSetting)));
    // The page's own setting goes first; the demo page on the web host is used when that setting
    // is empty.
    if (page.isEmpty())
        page = vx::http::join(settings.text(QString::fromLatin1(vx::setting::WebHostUrl)), "/demo/groupintro");
    // Loading starts after the signals are connected, so a start reported at once still shows the
    // bar.
    view->load(page);
}

// A failure to get the version is not fatal: it is logged and the label reads "vunknown".
void IntroScreen::getAppVersion()
{
    try {
        m_version = Registry::get<vx::platform::PackageInfo>().version();
    } catch (const std::exception &e) {
        qCWarning(lcIntro).noquote() << "Error getting app version: " + vx::describeError(e);
        m_version = QStringLiteral("unknown");
    }
    m_versionLabel->setText(QStringLiteral("v") + m_version);
}

// Picks one user's rows from the first sheet, in sheet order. It works on its arguments alone,
// with no access to the screen, which is what lets loadData run it on a worker thread.
QList<SalaryRecord> IntroScreen::salaryRecordsFor(const QByteArray &xlsx, const QString &username)
{
    QList<SalaryRecord> out;
    // An empty name would otherwise match each row whose first cell is blank, since cellText gives
    // an empty string for those.
    if (username.isEmpty())
        return out;
    // The workbook, with every other user's rows, ends with this scope.
    const vx::XlsxWorkbook book = vx::XlsxWorkbook::fromBytes(xlsx);
    if (book.sheets.isEmpty())
        return out;
    const vx::XlsxSheet &sheet = book.sheets.first();
    // Starts at 1 because the sheet's first row is not read as data. Column 0 is compared with the
    // user name exactly, case included, and columns 1 to 3 fill the record's fields in their
    // declared order.
    for (int row = 1; row < sheet.rowCount(); ++row) {
        if (cellText(sheet.cell(row, 0)) != username)
            continue;
        out << SalaryRecord{cellText(sheet.cell(row, 1)), cellText(sheet.cell(row, 2)),
                            cellText(sheet.cell(row, 3))};
    }
    return out;
}

// Reduces the text to ASCII digits and full stops, reads it as a number and shows it rounded with
// English grouping: "1.500.000 đ" becomes "1.500.000", then 1500000, then "1,500,000". Commas are
// dropped too, so "1,500,000" gives the same. Text that leaves no readable number, such as "" or
// "1.2.3", shows as "0".
QString IntroScreen::formatAmount(const QString &amount)
{
    QString kept;
    for (const QChar c : amount)
        if ((c >= QLatin1Char('0') && c <= QLatin1Char('9')) || c == QLatin1Char('.'))
            kept += c;
    // Full stops between groups of three digits are thousands separators
    // ("1.500.000"), the way amounts are often written here.
    static const QRegularExpression grouped(QStringLiteral("^[0-9]{1,3}(\\.[0-9]{3}){2,}$"));
    // The pattern asks for at least two groups after the first digits, so a text with a single
    // full stop keeps it as the decimal point.
    if (grouped.match(kept).hasMatch())
        kept.remove(QLatin1Char('.'));
    static const QRegularExpression number(QStringLiteral("^([0-9]+\\.?[0-9]*|\\.[0-9]+)$"));
    double value = number.match(kept).hasMatch() ? vx::data::value::parseDecimal(kept).value_or(0) : 0;
    // Beyond what a whole number holds there is no amount to show.
    if (!std::isfinite(value) || std::abs(value) >= 9.2e18)
        value = 0;
    QLocale en(QLocale::English, QLocale::UnitedStates);
    // Halves round away from zero, so 1234.5 is shown as "1,235".
    return en.toString(qint64(std::llround(value)));
}

// Returns the message to show, or nothing when the password is acceptable. The length comes first,
// so an empty password gets the length message; 6 and 16 characters are both accepted. The caller
// trims the text beforehand.
std::optional<QString> IntroScreen::passwordProblem(const QString &password)
{
    if (password.size() < 6 || password.size() > 16)
        return QStringLiteral("Mật khẩu phải từ 6-16 ký tự");
    // Only what the sign-in field lets a user type: anything else could never
    // be used to sign in again.
    static const QRegularExpression allowed(QStringLiteral("^[a-zA-Z0-9.@]+$"));
    if (!allowed.match(password).hasMatch())
        return QStringLiteral("Mật khẩu chỉ được chứa chữ, số, dấu \".\" và \"@\"");
    return std::nullopt;
}

// Fetches the workbook, then the notes, one after the other. A status other than 200 leaves the
// matching member as it was, and the other download still goes ahead. An exception skips what is
// left but keeps what was already stored, and the pane leaves its busy state either way.
QCoro::Task<> IntroScreen::loadData()
{
    QPointer<IntroScreen> self(this);
    m_loadingData = true;
    refreshPane();
    // Copied before the first wait, so the worker's lambda needs nothing from the screen.
    const QString user = username();
    try {
        auto staff = co_await vx::http::get(QUrl(bucketFile("staff_data.xlsx")), {}, vx::http::NoTimeout);
        if (!self)
            co_return;
        if (staff.status == 200) {
            QByteArray bytes = std::move(staff.body);
            // `staff` lives on through the notes download; emptied here, it does not keep the
            // workbook in memory until then.
            staff.body.clear();
            // Read on a worker, the pane busy meanwhile; the window goes on
            // answering however long the workbook takes.
            QCoro::Task<QList<SalaryRecord>> reading = vx::runOffThread(
                [bytes = std::move(bytes), user] { return salaryRecordsFor(bytes, user); });
            QList<SalaryRecord> salary = co_await std::move(reading);
            if (!self)
                co_return;
            // Stored back here after the wait, not by the worker, so the member is not touched
            // from two threads.
            m_salary = std::move(salary);
        }
        const auto notes = co_await vx::http::get(QUrl(bucketFile("log_data.txt")), {}, vx::http::NoTimeout);
        if (!self)
            co_return;
        if (notes.status == 200)
            m_notes = QString::fromUtf8(notes.body);
    } catch (const std::exception &e) {
        qCWarning(lcIntro).noquote() << "Error loading data: " + vx::describeError(e);
    }
    // Tested again because an exception may come out of a wait during which the screen was
    // destroyed.
    if (!self)
        co_return;
    m_loadingData = false;
    refreshPane();
}

// Any value other than "luong" and "app" clears both flags and so selects attendance.
void IntroScreen::selectSegment(const QString &value)
{
    m_salarySelected = value == QLatin1String("luong");
    m_notesSelected = value == QLatin1String("app");
    if (auto *b = findChild<QPushButton *>(QStringLiteral("segment_") + value))
        b->setChecked(true);
    refreshPane();
}

// Empties the pane and rebuilds it from the current members. Loading comes before all segments,
// then notes, salary and attendance. Opened salary periods are closed again by each call, as their
// widgets are made anew.
void IntroScreen::refreshPane()
{
    while (QLayoutItem *item = m_paneLayout->takeAt(0)) {
        // Widgets are deleted at once, not later, so this must not be called from a signal of a
        // widget inside the pane. For the closing stretch widget() is null, and deleting null does
        // nothing.
        delete item->widget();
        delete item;
    }
    auto centred = [this](const QString &text) {
        auto *label = vx::ui::plainLabel(text, m_pane);
        label->setObjectName(QStringLiteral("paneMessage"));
        label->setAlignment(Qt::AlignCenter);
        m_paneLayout->addWidget(label);
    };
    if (m_loadingData) {
        auto *busy = new QProgressBar(m_pane);
        busy->setObjectName(QStringLiteral("dataBusy"));
        busy->setRange(0, 0);
        busy->setTextVisible(false);
        m_paneLayout->addWidget(busy);
    } else if (m_notesSelected) {
        auto *notes = vx::ui::plainLabel(m_notes, m_pane);
        notes->setObjectName(QStringLiteral("notesText"));
        notes->setWordWrap(true);
        notes->setTextInteractionFlags(Qt::TextSelectableByMouse);
        m_paneLayout->addWidget(notes);
    } else if (m_salarySelected) {
        if (m_salary.isEmpty()) {
            centred(QStringLiteral("Không có thông tin lương"));
        } else {
            // The periods in order of first appearance, each once. Rows of one period need not be
            // adjacent: periods A, B, A give the two headings A and B, with both A rows under the
            // first.
            QStringList periods;
            for (const auto &r : m_salary)
                if (!periods.contains(r.period))
                    periods << r.period;
            for (const QString &period : periods) {
                auto *toggle = new QToolButton(m_pane);
                toggle->setObjectName(QStringLiteral("salaryPeriod"));
                toggle->setText(QStringLiteral("Kỳ lương: ") + period);
                toggle->setCheckable(true);
                toggle->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
                toggle->setArrowType(Qt::RightArrow);
                toggle->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
                auto *lines = new QWidget(m_pane);
                lines->setObjectName(QStringLiteral("salaryLines"));
                auto *grid = new QVBoxLayout(lines);
                for (const auto &r : m_salary) {
                    if (r.period != period)
                        continue;
                    auto *row = new QHBoxLayout;
                    auto *item = vx::ui::plainLabel(r.item, lines);
                    item->setObjectName(QStringLiteral("salaryItem"));
                    auto *amount = vx::ui::plainLabel(formatAmount(r.amount), lines);
                    amount->setObjectName(QStringLiteral("salaryAmount"));
                    amount->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
                    row->addWidget(item);
                    row->addWidget(amount);
                    grid->addLayout(row);
                }
                // Starts closed, in step with the right arrow set above; the toggle then changes
                // both together.
                lines->hide();
                connect(toggle, &QToolButton::toggled, lines, [toggle, lines](bool on) {
                    lines->setVisible(on);
                    toggle->setArrowType(on ? Qt::DownArrow : Qt::RightArrow);
                });
                m_paneLayout->addWidget(toggle);
                m_paneLayout->addWidget(lines);
            }
        }
    } else {
        // Read afresh at each rebuild; nothing here listens for changes, so a new summary appears
        // with the next refreshPane.
        const std::optional<QString> &summary = UserState::instance().chamCong();
        if (!summary || summary->isEmpty()) {
            centred(QStringLiteral("Không có thông tin chấm công"));
        } else {
            // One card for each line that is not blank: "A\n\nB" gives two cards.
            for (const QString &line : summary->split(QLatin1Char('\n')))
                if (!line.trimmed().isEmpty())
                    m_paneLayout->addWidget(card(line, m_pane));
        }
    }
    // Takes up the spare height so that the content stays at the top.
    m_paneLayout->addStretch();
}

// The link is built before the clipboard is touched, so a failure there leaves the clipboard's
// content as it was. The flag of showNotice is true for the error notice.
void IntroScreen::copyInstallerLink(bool mac)
{
    try {
        const QString link = mac ? vx::version::macInstallerUrl() : vx::version::windowsInstallerUrl();
        Registry::get<vx::platform::Clipboard>().setText(link);
        vx::ui::showNotice(this, QStringLiteral("Link tải đã được copy vào clipboard"), false);
    } catch (const std::exception &e) {
        qCWarning(lcIntro).noquote() << "Copy link error: " + vx::describeError(e);
        vx::ui::showNotice(this, QStringLiteral("Không thể copy link tải: ") + vx::describeError(e), true);
    }
}

// Returns the dialog shown, or null when the screen has no navigator or there is no user name to
// put into the request.
vx::ui::BarrierDialog *IntroScreen::openPasswordDialog()
{
    vx::Navigator *nav = vx::Navigator::of(this);
    if (!nav || username().isEmpty())
        return nullptr;
    auto *dialog = new vx::ui::BarrierDialog;
    dialog->setObjectName(QStringLiteral("passwordDialog"));
    dialog->setWindowTitle(QStringLiteral("Đổi mật khẩu"));
    auto *layout = new QVBoxLayout(dialog);
    auto *title = vx::ui::plainLabel(QStringLiteral("Đổi mật khẩu"), dialog);
    QFont f = title->font();
    f.setBold(true);
    title->setFont(f);
    layout->addWidget(title);
    layout->addWidget(vx::ui::plainLabel(QStringLiteral("Mật khẩu mới"), dialog));
    // Starts with the text kept in m_newPassword, which follows the typing below, so a cancelled
    // dialog opens again with what was typed.
    auto *field = new QLineEdit(m_newPassword, dialog);
    field->setObjectName(QStringLiteral("newPassword"));
    field->setEchoMode(QLineEdit::Password);
    field->setStyleSheet(QStringLiteral("lineedit-password-character: 8226;"));
    connect(field, &QLineEdit::textChanged, this, [this](const QString &t) { m_newPassword = t; });
    layout->addWidget(field);
    auto *busy = new QProgressBar(dialog);
    busy->setObjectName(QStringLiteral("passwordBusy"));
    busy->setRange(0, 0);
    busy->setTextVisible(false);
    busy->hide();
    layout->addWidget(busy);
    auto *confirm = new QPushButton(QStringLiteral("Xác nhận"), dialog);
    confirm->setObjectName(QStringLiteral("confirmPassword"));
    confirm->setStyleSheet(QStringLiteral("color: green;"));
    layout->addWidget(confirm);
    auto *cancel = new QPushButton(QStringLiteral("Huỷ"), dialog);
    cancel->setObjectName(QStringLiteral("cancelPassword"));
    cancel->setStyleSheet(QStringLiteral("color: grey;"));
    layout->addWidget(cancel);
    connect(cancel, &QPushButton::clicked, dialog, &QDialog::reject);
    // Cancel stays usable while the request runs, so the dialog and its bar may be gone when the
    // answer comes; these pointers turn null then.
    QPointer<vx::ui::BarrierDialog> guard(dialog);
    QPointer<QProgressBar> busyGuard(busy);
    // The raw `field` is fine here: it belongs to the same dialog as the button, so it exists at
    // the click, and its text is copied before the first wait.
    connect(confirm, &QPushButton::clicked, this, [this, guard, busyGuard, field] {
        QCoro::connect(confirmPassword(guard, busyGuard, field->text()), this, [] {});
    });
    nav->showDialog(dialog);
    return dialog;
}

// Checks the trimmed text, posts it and reports the outcome. A refused text sends nothing, and
// after a failure the dialog stays open for another try. The parameters are taken by value because
// a coroutine may go on after its caller's variables are gone.
QCoro::Task<> IntroScreen::confirmPassword(QPointer<vx::ui::BarrierDialog> dialog,
                                           QPointer<QProgressBar> busy, QString text)
{
    QPointer<IntroScreen> self(this);
    const QString password = text.trimmed();
    if (auto problem = passwordProblem(password)) {
        vx::ui::showNotice(this, *problem, true);
        co_return;
    }
    // The new password reaches the backend even when the program is closed meanwhile.
    const vx::RunningWrite running;
    if (busy)
        busy->show();
    bool ok = false;
    try {
        // Sent as the sign-in sends passwords, so the new one signs in.
        const QByteArray path = "/matkhaudoi/" + vx::http::encodeComponent(username()) + "/"
                                + vx::http::encodeComponent(password.toLower());
        const QUrl url = vx::http::join(
            vx::Settings::current().requireText(QString::fromLatin1(vx::setting::BackendUrl)), path);
        const auto response = co_await AuthenticatedHttpClient::post(url);
        // The result is held back for three seconds, with the bar still showing. A request that
        // throws skips this wait and is reported at once.
        co_await vx::Delay::current().wait(std::chrono::seconds(3));
        ok = response.status == 200;
    } catch (const std::exception &e) {
        qCWarning(lcIntro).noquote() << "Password change failed: " + vx::describeError(e);
    }
    if (!self)
        co_return;
    if (ok) {
        vx::ui::showNotice(this, QStringLiteral("Đổi mật khẩu thành công"), false);
        // Success closes the dialog; the bar is tested separately below because it can go with the
        // dialog.
        if (dialog)
            dialog->accept();
    } else {
        vx::ui::showNotice(this, QStringLiteral("Có lỗi xảy ra khi đổi mật khẩu"), true);
    }
    if (busy)
        busy->hide();
}

// Waits for running writes, clears the stored data and the user, then ends the program. The order
// matters: clearing first would take the session from a write still under way.
QCoro::Task<> IntroScreen::logOut()
{
    QPointer<IntroScreen> self(this);
    // The writes under way finish in the signed-in session, the window busy.
    vx::showEnding();
    co_await vx::noRunningWrites();
    try {
        co_await vx::clearPreferencesAndSecureEntries();
        co_await UserState::instance().clearUser();
        // Reached only when both clearing steps came through without throwing.
        vx::prefs::setBool(QString::fromLatin1(vx::pref::IsAuthenticated), false);
    } catch (const std::exception &e) {
        qCWarning(lcIntro).noquote() << "Reset error: " + vx::describeError(e);
        // Takes back the ending state from showEnding, since the program goes on after a failed
        // logout.
        vx::stopEnding();
        if (self)
            vx::ui::showNotice(this, QStringLiteral("Có lỗi khi đăng xuất"), true);
        co_return;
    }
    // No test of `self` here: the program ends even when the screen was destroyed during the
    // waits.
    vx::exitProgram(0);
}
