/*
 * Runs a screen that forecasts how goods will sell, from completed order lines, products and stock
 * read from the database. The choices and results live in m_state, and redraw() turns that state
 * into one of three bodies: initial, loading or results. The two dialogs share one builder and
 * write the choices straight into m_state; their main button saves them and may start a run. A run
 * is a detached coroutine that shows the loading body, reads the database, computes the lists and
 * redraws, then adds the deep analysis if there are enough lines. The coroutines can outlive the
 * widget, so they check a QPointer after each wait before they touch a member.
 */
#include "hotel/trends/hs_xuhuong.h"

#include <QCheckBox>
#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLoggingCategory>
#include <QProxyStyle>
#include <QPushButton>
#include <QResizeEvent>
#include <QScrollArea>
#include <QSlider>
#include <QStackedLayout>
#include <QStyle>
#include <QToolButton>
#include <QVBoxLayout>
#include <chrono>
#include <exception>

#include "core/clock.h"
#include "core/detach.h"
#include "core/errors.h"
#include "core/navigator.h"
#include "core/prefs.h"
#include "data/db_helper.h"
#include "data/record_rules.h"
#include "hotel/trends/trend_actions.h"
#include "hotel/trends/trend_card_list.h"
#include "hotel/trends/trend_deep_analysis.h"
#include "hotel/trends/trend_detail.h"
#include "hotel/trends/trend_screen_parts.h"
#include "hotel/trends/trend_views.h"
#include "platform/preferences.h"
#include "ui/barrier_dialog.h"
#include "ui/busy_ring.h"
#include "ui/page_header.h"
#include "ui/switch_button.h"

Q_LOGGING_CATEGORY(lcTrendScreen, "vx.hotel.trends.screen")

namespace tr = vx::hotel::trends;

namespace vx::hotel::trends {

// These texts are more than labels: the chosen one is kept in m_state, saved as a preference and
// handed to the analysis as the method. Changing a text here makes a saved choice unknown, and the
// method selector then opens with nothing selected.
const QStringList &forecastMethodChoices()
{
    static const QStringList methods { QStringLiteral("Simple"), QStringLiteral("Moving Average"),
        QStringLiteral("Exponential Smoothing"), QStringLiteral("ARIMA"),
        QStringLiteral("Neural Network") };
    return methods;
}

} // namespace vx::hotel::trends

namespace {

const QColor TrendScreenOrange = tr::TrendOrange;
const QColor TrendScreenGrey { 0x75, 0x75, 0x75 };

QLabel *trendScreenLabel(
    const QString &text, int px, bool bold, const QColor &colour, QWidget *parent)
{
    return tr::screenLabel(text, px, bold, parent, colour);
}

QPushButton *trendOrangeButton(const QString &text, QWidget *parent)
{
    auto *b = new QPushButton(text, parent);
    b->setCursor(Qt::PointingHandCursor);
    b->setStyleSheet(QStringLiteral(
        "QPushButton { background: #FF9800; color: white; border: none; "
        "border-radius: 8px; padding: 10px 20px; font-weight: bold; font-size: 15px; }"));
    return b;
}

const QString &trendHelpText()
{
    // The gem lies outside the 16-bit range, so it is built from UTF-32 and takes two QChars. It
    // must be declared before the text, whose initialiser uses it.
    static const QString gem = QString::fromUcs4(U"\U0001F48E");
    static const QString text = QStringList {
        gem + QStringLiteral("Simple: Phương pháp đơn giản theo Naïve, dùng cho các sản phẩm mới bán, ít dữ liệu (dự báo 1-4 tuần)"),
        gem + QStringLiteral("MovingAverage: Phương pháp trung bình động, sử dụng cho các sản phẩm biến động mạnh thời gian ngắn (dự báo 1-6 tuần)"),
        gem + QStringLiteral("ExponentialSmoothing: Làm mịn theo hàm mũ phù hợp với các sản phẩm hay có tính lặp lại theo mùa, theo thời gian (dự báo 1-3 tháng)"),
        gem + QStringLiteral("ARIMA: Phương pháp tiêu chuẩn, dự đoán nhiều chiều (dự báo 1-6 tháng"),
        gem + QStringLiteral("NeuralNetwork: Phương pháp thực nghiệm dự đoán sử dụng AI (dự báo 1-12 tháng)"),
        gem + QStringLiteral("Bấm 1 điểm trên thanh thời gian để chọn khoảng dự báo (0-90 ngày), dữ liệu dự báo là 800 đơn hàng gần nhất"),
        QStringLiteral("Các nội dung khác:"),
        QStringLiteral("-Độ co giãn theo giá: mức độ biến động của lượng bán tương quan với giá bán"),
        QStringLiteral("-Điểm xu hướng: -100 (xu hướng giảm) > +100 (xu hướng tăng)"),
        QStringLiteral("-Độ tin cậy dự báo: 0-100%, càng cao càng chính xác"),
        QStringLiteral("-Biểu đồ đường xanh = lượng bán lịch sử"),
        QStringLiteral("-Biểu đồ đường vàng = lượng bán dự kiến"),
        QStringLiteral("-1 điểm trên biểu đồ = ngày dự kiến trong tương lai, số dự báo-số dự báo tối đa-số dự báo tối thiểu"),
    }.join(QLatin1Char('\n'));
    return text;
}

class TrendJumpSliderStyle final : public QProxyStyle {
public:
    int styleHint(StyleHint hint, const QStyleOption *option, const QWidget *widget,
        QStyleHintReturn *returnData) const override
    {
        // The answer to this hint is a set of mouse buttons passed as an int. All other hints go
        // on to the proxied style, so the slider keeps its normal look.
        if (hint == QStyle::SH_Slider_AbsoluteSetButtons)
            return Qt::LeftButton;
        return QProxyStyle::styleHint(hint, option, widget, returnData);
    }
};

// A titled switch with its subtitle.
QCheckBox *trendSwitchRow(QVBoxLayout *col, const QString &title, const QString &subtitle, bool on,
    const QString &name, QWidget *parent)
{
    auto *row = new QHBoxLayout;
    auto *texts = new QVBoxLayout;
    texts->setSpacing(0);
    texts->addWidget(trendScreenLabel(title, 15, false, Qt::black, parent));
    texts->addWidget(trendScreenLabel(subtitle, 12, false, TrendScreenGrey, parent));
    // Stretch 1 gives the texts the spare width and pushes the switch to the right edge.
    row->addLayout(texts, 1);
    auto *box = new vx::ui::SwitchButton({}, parent);
    box->setObjectName(name);
    // The state is set before the box is returned, so a caller that connects to toggled afterwards
    // gets no signal from the building itself.
    box->setChecked(on);
    box->setOnColor(QColor(0xFF, 0x98, 0x00));
    row->addWidget(box);
    col->addLayout(row);
    return box;
}

} // namespace

HSXuHuongScreen::HSXuHuongScreen(QWidget *parent)
    : HSXuHuongScreen(tr::TrendRandom::system(), parent)
{
}

// A null random falls back to the system source. The engine is built from m_random, not from the
// parameter, which has been moved from by then; m_random must therefore stay declared before
// m_engine in the class. The screen and the engine then draw from the same source.
HSXuHuongScreen::HSXuHuongScreen(std::shared_ptr<tr::TrendRandom> random, QWidget *parent)
    : QWidget(parent)
    , m_random(random ? std::move(random) : tr::TrendRandom::system())
    , m_engine(m_random)
{
    setObjectName(QStringLiteral("HSXuHuongScreen"));
    QBoxLayout *column = nullptr;
    m_header = vx::ui::addPageHeader(
        this, QStringLiteral("Dự đoán xu hướng hàng (theo khoảng số ngày lựa chọn)"), &column);
    m_header->setColors(TrendScreenOrange, Qt::white);

    m_deepButton = new QToolButton(m_header);
    m_deepButton->setObjectName(QStringLiteral("deepAnalysisButton"));
    m_deepButton->setText(QStringLiteral("Phân tích sâu"));
    m_deepButton->setIcon(tr::trendIcon(QStringLiteral("analytics"), Qt::white));
    m_deepButton->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    m_deepButton->setStyleSheet(QStringLiteral("color: white; border: none; font-size: 14px;"));
    m_header->addWidget(m_deepButton);
    connect(
        m_deepButton, &QToolButton::clicked, this, [this] { tr::showDeepAnalysisDialog(this); });
    QToolButton *gear = m_header->addAction(
        tr::trendIcon(QStringLiteral("gear"), Qt::white), QStringLiteral("Cài đặt"));
    gear->setObjectName(QStringLiteral("settingsButton"));
    connect(gear, &QToolButton::clicked, this, [this] { showSettingsDialog(); });

    // The body gets its own holder below the header, so redraw() can swap whole views without
    // touching the header or the share button.
    auto *holder = new QWidget(this);
    m_stack = new QStackedLayout(holder);
    column->addWidget(holder, 1);

    // This button floats over the body and belongs to no layout, so placeShareButton() has to
    // position it. The radius of 28 is half its fixed side of 56, which makes it round.
    m_shareButton = new QToolButton(this);
    m_shareButton->setObjectName(QStringLiteral("shareButton"));
    m_shareButton->setIcon(tr::trendIcon(QStringLiteral("share"), Qt::white));
    m_shareButton->setIconSize(QSize(24, 24));
    m_shareButton->setFixedSize(56, 56);
    m_shareButton->setStyleSheet(
        QStringLiteral("background: #FF9800; border-radius: 28px; border: none;"));
    connect(m_shareButton, &QToolButton::clicked, this, [this] { tr::showExportDialog(this); });

    // This has to come last: it ends in redraw(), which uses the stack, the deep analysis button
    // and the share button created above.
    loadPreferences();
}

HSXuHuongScreen::~HSXuHuongScreen() = default;

// A default applies only when the key is absent, so a stored false stays false. With nothing
// stored the screen starts with ARIMA, 30 days, and both switches on.
void HSXuHuongScreen::loadPreferences()
{
    const vx::platform::Preferences &store = vx::prefs::store();
    const auto method = store.getString(QLatin1String(tr::trendpref::Method));
    const auto horizon = store.getInt(QLatin1String(tr::trendpref::Horizon));
    const auto external = store.getBool(QLatin1String(tr::trendpref::External));
    const auto intervals = store.getBool(QLatin1String(tr::trendpref::Intervals));
    m_state.forecastMethod = method.value_or(QStringLiteral("ARIMA"));
    m_state.forecastHorizon = int(horizon.value_or(30));
    m_state.includeExternalFactors = external.value_or(true);
    m_state.showConfidenceIntervals = intervals.value_or(true);
    redraw();
}

// The first exception ends the saving, and keys written before it stay written. The failure is
// logged and not passed on, so a run started next still uses the choices held in m_state.
void HSXuHuongScreen::savePreferences()
{
    try {
        vx::prefs::setString(QLatin1String(tr::trendpref::Method), m_state.forecastMethod);
        // setInt reports failure through its result; throwing turns that into the same logged path
        // as any other error here.
        if (!vx::prefs::store().setInt(
                QLatin1String(tr::trendpref::Horizon), m_state.forecastHorizon))
            throw vx::Error(QStringLiteral("could not write forecastHorizon"));
        vx::prefs::setBool(QLatin1String(tr::trendpref::External), m_state.includeExternalFactors);
        vx::prefs::setBool(
            QLatin1String(tr::trendpref::Intervals), m_state.showConfidenceIntervals);
    } catch (const std::exception &e) {
        qCWarning(lcTrendScreen).noquote()
            << "Error saving preferences: " + QString::fromUtf8(e.what());
    }
}

// Builds a fresh body from m_state and retires the old one; views are not updated in place.
// Whoever changes state that a body shows must call this afterwards. Loading wins over results, so
// a rerun shows the ring even though hasResults is still true from the run before. The redrawn
// signal goes out last, when the new body and the buttons are in place.
void HSXuHuongScreen::redraw()
{
    QWidget *next = m_state.isLoading ? buildLoadingView()
        : m_state.hasResults          ? buildResultsView()
                                      : buildInitialView();
    QWidget *old = m_body;
    m_body = next;
    m_stack->addWidget(next);
    m_stack->setCurrentWidget(next);
    if (old) {
        // The old body may be running the signal that led here (the branch selector).
        m_stack->removeWidget(old);
        // Taking a widget out of a layout leaves it a visible child of its parent, so it is hidden
        // until the event loop deletes it.
        old->hide();
        old->deleteLater();
    }
    m_deepButton->setVisible(m_state.hasResults);
    m_shareButton->setVisible(m_state.hasResults);
    placeShareButton();
    // Raised again after the swap so that the body cannot cover it.
    m_shareButton->raise();
    Q_EMIT redrawn();
}

void HSXuHuongScreen::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    placeShareButton();
}

// Keeps the button 16 pixels from the right and bottom edges. On a screen of 800 by 600 its top
// left corner is at 800 - 56 - 16 = 728 and 600 - 56 - 16 = 528. Needed after every resize, as no
// layout moves it.
void HSXuHuongScreen::placeShareButton()
{
    m_shareButton->move(
        width() - m_shareButton->width() - 16, height() - m_shareButton->height() - 16);
}

QWidget *HSXuHuongScreen::buildInitialView()
{
    // Created without a parent: redraw() adds the view to the stack, which gives it one. The other
    // two bodies work the same way.
    auto *view = new QWidget;
    view->setObjectName(QStringLiteral("trendInitialView"));
    auto *col = new QVBoxLayout(view);
    col->setContentsMargins(32, 32, 32, 32);
    col->setSpacing(16);
    col->addStretch();
    auto *icon = new QLabel(view);
    icon->setPixmap(
        tr::trendIcon(QStringLiteral("trending_up"), TrendScreenOrange, 80).pixmap(80, 80));
    col->addWidget(icon, 0, Qt::AlignHCenter);
    col->addWidget(trendScreenLabel(
                       QStringLiteral("Dự đoán xu hướng hàng"), 24, true, TrendScreenOrange, view),
        0, Qt::AlignHCenter);
    auto *intro = trendScreenLabel(
        QStringLiteral("Tính năng này giúp phân tích và dự báo xu hướng tiêu thụ hàng hóa dựa trên "
                       "dữ liệu lịch sử"),
        15, false, TrendScreenGrey, view);
    intro->setWordWrap(true);
    intro->setAlignment(Qt::AlignCenter);
    col->addWidget(intro);
    auto *explore = trendOrangeButton(QStringLiteral("Khám phá xu hướng"), view);
    explore->setObjectName(QStringLiteral("exploreButton"));
    connect(explore, &QPushButton::clicked, this, [this] { showForecastOptionsDialog(); });
    col->addWidget(explore, 0, Qt::AlignHCenter);
    auto *import = new QPushButton(QStringLiteral("Nhập dữ liệu từ nguồn ngoài"), view);
    import->setObjectName(QStringLiteral("importButton"));
    import->setFlat(true);
    import->setStyleSheet(QStringLiteral("color: #757575; border: none;"));
    connect(import, &QPushButton::clicked, this, [this] { tr::showImportDialog(this); });
    col->addWidget(import, 0, Qt::AlignHCenter);
    col->addStretch();
    return view;
}

QWidget *HSXuHuongScreen::buildLoadingView()
{
    auto *view = new QWidget;
    view->setObjectName(QStringLiteral("trendLoadingView"));
    auto *col = new QVBoxLayout(view);
    col->addStretch();
    auto *ring = new vx::ui::BusyRing(40, view);
    ring->setColor(TrendScreenOrange);
    col->addWidget(ring, 0, Qt::AlignHCenter);
    col->addSpacing(16);
    col->addWidget(
        trendScreenLabel(QStringLiteral("Đang phân tích dữ liệu..."), 16, false, Qt::black, view),
        0, Qt::AlignHCenter);
    col->addWidget(trendScreenLabel(QStringLiteral("Vui lòng đợi trong giây lát"), 13, false,
                       TrendScreenGrey, view),
        0, Qt::AlignHCenter);
    col->addStretch();
    return view;
}

// A branch bar on top and the cards of the selected branch below. Changing the branch calls
// redraw(), which comes back here and builds both again, the selector included.
QWidget *HSXuHuongScreen::buildResultsView()
{
    auto *view = new QWidget;
    view->setObjectName(QStringLiteral("trendResultsView"));
    auto *col = new QVBoxLayout(view);
    col->setContentsMargins(0, 0, 0, 0);
    col->setSpacing(0);

    auto *bar = new QFrame(view);
    bar->setObjectName(QStringLiteral("branchBar"));
    // The rule is tied to the object name, so the grey background does not spread to the label and
    // the selector inside the bar.
    bar->setStyleSheet(QStringLiteral("#branchBar { background: #F5F5F5; }"));
    auto *row = new QHBoxLayout(bar);
    row->setContentsMargins(16, 8, 16, 8);
    row->addWidget(trendScreenLabel(QStringLiteral("Chi nhánh:"), 15, true, Qt::black, bar));
    auto *branches = new QComboBox(bar);
    branches->setObjectName(QStringLiteral("branchSelector"));
    branches->addItems(m_state.branchOptions);
    // A selected branch that is not among the options gives index -1, and the selector then shows
    // no choice.
    branches->setCurrentIndex(int(m_state.branchOptions.indexOf(m_state.selectedBranch)));
    // activated fires only when the user picks an entry. The setCurrentIndex above therefore
    // cannot call selectBranch() and start another redraw while this one is still building.
    connect(branches, &QComboBox::activated, this,
        [this, branches](int index) { selectBranch(branches->itemText(index)); });
    row->addWidget(branches, 1);
    col->addWidget(bar);

    if (m_state.selectedBranch == QString::fromUtf8(tr::AllBranchesChoice)) {
        col->addWidget(buildCardList(m_state.overallResults, true, view), 1);
    } else {
        // value() returns an empty list for an unknown branch without inserting it, so a missing
        // branch and one without records both show the "no data" text.
        const QList<Record> list = m_state.branchResults.value(m_state.selectedBranch);
        if (list.isEmpty()) {
            auto *none = trendScreenLabel(QStringLiteral("Không có dữ liệu cho chi nhánh này"), 15,
                false, TrendScreenGrey, view);
            none->setObjectName(QStringLiteral("noBranchData"));
            none->setAlignment(Qt::AlignCenter);
            col->addWidget(none, 1);
        } else {
            col->addWidget(buildCardList(list, false, view), 1);
        }
    }
    return view;
}

QWidget *HSXuHuongScreen::buildCardList(const QList<Record> &records, bool overall, QWidget *parent)
{
    // The interval setting is passed in when the list is built, so a list already on screen needs
    // a redraw() to follow a change of it.
    auto *list = new tr::TrendCardListView(records, overall, m_state.showConfidenceIntervals, parent);
    connect(list, &tr::TrendCardListView::tapped, this,
        [this](const Record &record) { tr::showProductDetailDialog(this, record); });
    return list;
}

void HSXuHuongScreen::selectBranch(const QString &branch)
{
    m_state.selectedBranch = branch;
    redraw();
}

QWidget *HSXuHuongScreen::buildFutureForecastView(QWidget *parent)
{
    // The date comes from the replaceable clock and the numbers from the screen's own random
    // source, so both can be controlled from outside.
    return tr::buildFutureForecastView(*m_random, vx::Clock::current().now().date(), parent);
}

// Only raises the flag. The loading body stays until a run or a product update clears it.
void HSXuHuongScreen::showLoading()
{
    m_state.isLoading = true;
    redraw();
}

// Does nothing when the screen has no navigator to show the message.
void HSXuHuongScreen::showError(const QString &text)
{
    if (vx::Navigator *nav = vx::Navigator::of(this))
        nav->showSnackBar(text, QColor(0xF4, 0x43, 0x36), 5000);
}

// ---------------------------------------------------------------- run

void HSXuHuongScreen::startRun()
{
    // The task is detached, so the caller does not wait for it and the screen may be destroyed
    // while it is still running.
    vx::detach(performTrendAnalysis());
}

// Works in two stages. The first reads the data, computes the branch and overall lists and shows
// them; the second adds the seasonal, yearly and category figures. The stages have separate error
// handling, so a failure in the second leaves the results of the first on screen.
QCoro::Task<> HSXuHuongScreen::performTrendAnalysis()
{
    QPointer<HSXuHuongScreen> self(this);
    m_state.isLoading = true;
    redraw();
    // Paints the loading body at once instead of waiting for the event loop, so it is seen before
    // the work begins. A hidden screen has nothing to paint.
    if (isVisible())
        repaint();
    // Declared outside the try block because the second stage uses both lists again.
    QList<QVariantMap> lines;
    QList<QVariantMap> products;
    try {
        if (m_state.includeExternalFactors) {
            // This wait happens only with external factors on. The screen can be closed during it,
            // as during the database reads below, hence the check after each one.
            co_await vx::Delay::current().wait(std::chrono::milliseconds(500));
            if (!self)
                co_return;
        }
        auto &db = vx::data::DBHelper::instance();
        const QStringList branches = co_await db.getAllBranches();
        if (!self)
            co_return;
        lines = co_await db.getCompletedOrderItems();
        if (!self)
            co_return;
        products = co_await db.getAllProducts();
        if (!self)
            co_return;
        const QList<QVariantMap> stock = co_await db.getAllStockLevels();
        if (!self)
            co_return;

        // The engine must have the flag before computeTrendRun(), which works through this engine.
        m_engine.setIncludeExternalFactors(m_state.includeExternalFactors);
        tr::TrendRunLists lists = tr::computeTrendRun(m_engine, branches, lines, products, stock,
            { m_state.forecastMethod, m_state.forecastHorizon });

        // The state is replaced only after the whole computation has returned, so an exception
        // before this point leaves the earlier results untouched.
        m_state.branchOptions = std::move(lists.branchOptions);
        m_state.branchResults = std::move(lists.branchResults);
        m_state.overallResults = std::move(lists.overallResults);
        m_state.isLoading = false;
        m_state.hasResults = true;
        redraw();
    } catch (const std::exception &e) {
        // The exception may come out of a wait during which the screen was destroyed, so this
        // check must precede any use of a member.
        if (!self)
            co_return;
        const QString error = QString::fromUtf8(e.what());
        qCWarning(lcTrendScreen).noquote() << "Error in trend analysis: " + error;
        // hasResults is left as it was: a failed first run goes back to the initial body, a failed
        // rerun to the previous results.
        m_state.isLoading = false;
        redraw();
        showError(QStringLiteral("Lỗi khi phân tích xu hướng: ") + error);
        // Without this return the second stage would go on after a failed first one.
        co_return;
    }

    // The deep analysis needs more than 30 order lines: with 30 the run ends here, with 31 it goes
    // on.
    if (lines.size() <= 30)
        co_return;
    try {
        // All three results are held in locals first. If any of these calls throws, the state
        // keeps its former set instead of a mix of new and old.
        tr::SeasonalData seasonal = tr::TrendEngine::_analyzeSeasonalTrends(lines);
        tr::YearOverYearData yoy = tr::TrendEngine::_yearOverYearAnalysis(lines);
        tr::CategoryData categories = tr::TrendEngine::_categoryAnalysis(lines, products);
        m_state.seasonalData = std::move(seasonal);
        m_state.yearOverYearData = std::move(yoy);
        // Copied here and moved on the next line, as both the screen and the engine keep the
        // categories. The order matters: after the move the local holds nothing to rely on.
        m_state.categoryData = categories;
        m_engine.setCategoryData(std::move(categories));
        redraw();
    } catch (const std::exception &e) {
        qCWarning(lcTrendScreen).noquote()
            << "Error in deep analysis: " + QString::fromUtf8(e.what());
    }
}

// Recomputes one product and swaps its record into the list now selected. The record is taken by
// value because the coroutine goes on after its caller has returned, when a reference could
// dangle.
QCoro::Task<> HSXuHuongScreen::updateProductForecast(Record record)
{
    QPointer<HSXuHuongScreen> self(this);
    m_state.isLoading = true;
    redraw();
    try {
        auto &db = vx::data::DBHelper::instance();
        const QList<QVariantMap> all = co_await db.getCompletedOrderItems();
        if (!self)
            co_return;
        QList<QVariantMap> lines;
        // Only this product's lines go into the analysis. Ids are compared in text form, since a
        // database value may not be held as a string.
        for (const QVariantMap &line : all)
            if (vx::data::value::textForm(line.value(QStringLiteral("idHang"))) == record.productId)
                lines.append(line);
        const QList<QVariantMap> products = co_await db.getAllProducts();
        if (!self)
            co_return;
        const QList<QVariantMap> stock = co_await db.getAllStockLevels();
        if (!self)
            co_return;

        // The branch is read after the last wait, and from here on nothing suspends, so the list
        // that is analysed is also the one that is changed.
        const bool overall = m_state.selectedBranch == QString::fromUtf8(tr::AllBranchesChoice);
        // The choice shown in the selector and the key given to the analysis are separate
        // constants, so the "all branches" choice has to be translated.
        const QString branch
            = overall ? QString::fromLatin1(tr::AllBranchesKey) : m_state.selectedBranch;
        m_engine.setIncludeExternalFactors(m_state.includeExternalFactors);
        const QList<Record> fresh = tr::analyzeTrends(m_engine, lines, products, stock, branch,
            { m_state.forecastMethod, m_state.forecastHorizon });
        // No new record: the old one stays in the list, and a message says so.
        if (fresh.isEmpty()) {
            m_state.isLoading = false;
            redraw();
            if (vx::Navigator *nav = vx::Navigator::of(this))
                nav->showSnackBar(QStringLiteral("Không tìm thấy dữ liệu mới cho sản phẩm này"),
                    TrendScreenOrange);
            co_return;
        }
        // Checked first because operator[] below would insert an empty list for an unknown branch.
        if (!overall && !m_state.branchResults.contains(m_state.selectedBranch))
            throw vx::Error(QStringLiteral("no list for branch ") + m_state.selectedBranch);
        QList<Record> &list
            = overall ? m_state.overallResults : m_state.branchResults[m_state.selectedBranch];
        // Replaces the first record with the same product id in place, so the order of the cards
        // does not change. A list without that id stays as it is.
        for (Record &r : list)
            if (r.productId == fresh.first().productId) {
                r = fresh.first();
                break;
            }
        m_state.isLoading = false;
        redraw();
        if (vx::Navigator *nav = vx::Navigator::of(this))
            nav->showSnackBar(
                QStringLiteral("Đã cập nhật dự báo thành công"), QColor(0x4C, 0xAF, 0x50));
    } catch (const std::exception &e) {
        if (!self)
            co_return;
        m_state.isLoading = false;
        redraw();
        showError(QStringLiteral("Lỗi khi cập nhật dự báo: ") + QString::fromUtf8(e.what()));
    }
}

// ---------------------------------------------------------------- dialogs

vx::ui::BarrierDialog *HSXuHuongScreen::showForecastOptionsDialog()
{
    return openOptions(false);
}

vx::ui::BarrierDialog *HSXuHuongScreen::showSettingsDialog()
{
    return openOptions(true);
}

// Builds both dialogs; `settings` selects the names, the texts and whether the help panel is
// shown. The parent is the window and not this screen, so the dialog can outlive the screen, and
// its handlers guard against that.
vx::ui::BarrierDialog *HSXuHuongScreen::openOptions(bool settings)
{
    auto *dialog = new vx::ui::BarrierDialog(window());
    dialog->setObjectName(
        settings ? QStringLiteral("trendSettingsDialog") : QStringLiteral("forecastOptionsDialog"));
    dialog->setWindowTitle(
        settings ? QStringLiteral("Cài đặt") : QStringLiteral("Tùy chọn dự báo"));
    dialog->setMinimumWidth(460);
    // The title must be set before this call, which shows it again as the heading inside the
    // dialog.
    fillSettingsControls(dialog, settings);
    if (vx::Navigator *nav = vx::Navigator::of(this))
        nav->showDialog(dialog);
    else
        dialog->show();
    return dialog;
}

// The controls write each change into m_state at once, while preferences are written only by the
// main button. Handlers hold the screen through a QPointer and use the dialog as their context, so
// they are disconnected when it is destroyed.
void HSXuHuongScreen::fillSettingsControls(vx::ui::BarrierDialog *dialog, bool settings)
{
    auto *col = new QVBoxLayout(dialog);
    col->setSpacing(10);
    col->addWidget(trendScreenLabel(dialog->windowTitle(), 20, true, Qt::black, dialog));
    QPointer<HSXuHuongScreen> self(this);
    // The options dialog shows a change by opening again; the settings dialog in place.
    const auto changed = [self, dialog, settings] {
        if (settings || !self)
            return;
        dialog->close();
        self->showForecastOptionsDialog();
    };

    if (!settings) {
        // The long help scrolls in its own grey panel above the controls.
        auto *panel = new QScrollArea(dialog);
        panel->setObjectName(QStringLiteral("forecastHelpPanel"));
        panel->setWidgetResizable(true);
        panel->setFrameShape(QFrame::NoFrame);
        panel->setFixedHeight(220);
        panel->setStyleSheet(QStringLiteral(
            "QScrollArea, QScrollArea > QWidget > QWidget { background: #F5F5F5; }"));
        auto *help = new QLabel(trendHelpText(), panel);
        help->setObjectName(QStringLiteral("forecastHelp"));
        help->setWordWrap(true);
        help->setContentsMargins(8, 8, 8, 8);
        help->setAlignment(Qt::AlignTop | Qt::AlignLeft);
        QFont f = help->font();
        f.setPixelSize(12);
        help->setFont(f);
        help->setStyleSheet(QStringLiteral("color: #D32F2F; background: #F5F5F5;"));
        panel->setWidget(help);
        col->addWidget(panel);
    }

    col->addWidget(
        trendScreenLabel(QStringLiteral("Phương pháp dự báo:"), 15, true, Qt::black, dialog));
    auto *methods = new QComboBox(dialog);
    methods->setObjectName(QStringLiteral("methodSelector"));
    methods->addItems(tr::forecastMethodChoices());
    methods->setCurrentIndex(int(tr::forecastMethodChoices().indexOf(m_state.forecastMethod)));
    connect(methods, &QComboBox::activated, dialog, [self, methods, changed](int index) {
        if (!self || index < 0)
            return;
        self->m_state.forecastMethod = methods->itemText(index);
        changed();
    });
    col->addWidget(methods);

    const QString horizonTitle = QStringLiteral("Khoảng thời gian dự báo (ngày):");
    // Stays null in the options dialog, where the title carries no number; the slider handler
    // tests for that. In the settings dialog the title includes the days, such as "(ngày): 30",
    // and is rewritten as the slider moves.
    QLabel *horizonText = nullptr;
    if (settings) {
        horizonText = trendScreenLabel(
            horizonTitle + QLatin1Char(' ') + QString::number(m_state.forecastHorizon), 15, true,
            Qt::black, dialog);
        col->addWidget(horizonText);
    } else {
        col->addWidget(trendScreenLabel(horizonTitle, 15, true, Qt::black, dialog));
    }
    auto *sliderRow = new QHBoxLayout;
    auto *slider = new QSlider(Qt::Horizontal, dialog);
    slider->setObjectName(QStringLiteral("horizonSlider"));
    slider->setRange(7, 90);
    slider->setSingleStep(1);
    slider->setPageStep(1);
    // A stored horizon outside the range is brought to the nearest end, for example 120 to 90 or 3
    // to 7. Setting it before the connection below keeps the handler from running while the dialog
    // is being built, which in the options dialog would close and reopen it.
    slider->setValue(qBound(7, m_state.forecastHorizon, 90));
    sliderRow->addWidget(slider, 1);
    auto *value = trendScreenLabel(
        QString::number(m_state.forecastHorizon), 15, true, TrendScreenOrange, dialog);
    value->setObjectName(QStringLiteral("horizonValue"));
    sliderRow->addWidget(value);
    col->addLayout(sliderRow);
    // A press sets the value at the pressed position (no page steps).
    auto *jump = new TrendJumpSliderStyle;
    // setStyle() does not take ownership, so the slider is made the parent and the style is
    // deleted with it.
    jump->setParent(slider);
    slider->setStyle(jump);
    connect(slider, &QSlider::valueChanged, dialog,
        [self, value, horizonText, horizonTitle, changed](int v) {
            if (!self)
                return;
            self->m_state.forecastHorizon = v;
            value->setText(QString::number(v));
            if (horizonText)
                horizonText->setText(horizonTitle + QLatin1Char(' ') + QString::number(v));
            changed();
        });

    QCheckBox *external = trendSwitchRow(col, QStringLiteral("Sử dụng yếu tố bên ngoài"),
        QStringLiteral("Thời tiết, lễ, sự kiện,..."), m_state.includeExternalFactors,
        QStringLiteral("externalSwitch"), dialog);
    connect(external, &QCheckBox::toggled, dialog, [self, changed](bool on) {
        if (!self)
            return;
        self->m_state.includeExternalFactors = on;
        changed();
    });
    QCheckBox *intervals = trendSwitchRow(col, QStringLiteral("Hiển thị khoảng tin cậy"),
        QStringLiteral("Dải giá trị dự báo có thể"), m_state.showConfidenceIntervals,
        QStringLiteral("intervalsSwitch"), dialog);
    connect(intervals, &QCheckBox::toggled, dialog, [self, changed](bool on) {
        if (!self)
            return;
        self->m_state.showConfidenceIntervals = on;
        // The charts read the setting each time they are drawn.
        self->redraw();
        changed();
    });

    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    auto *cancel = new QPushButton(QStringLiteral("Huỷ bỏ"), dialog);
    cancel->setObjectName(QStringLiteral("cancelButton"));
    cancel->setFlat(true);
    connect(cancel, &QPushButton::clicked, dialog, &QDialog::close);
    buttons->addWidget(cancel);
    auto *go = trendOrangeButton(
        settings ? QStringLiteral("Lưu cài đặt") : QStringLiteral("Bắt đầu phân tích"), dialog);
    go->setObjectName(settings ? QStringLiteral("saveButton") : QStringLiteral("startButton"));
    // The dialog closes even if the screen is gone. The preferences are saved before the run
    // starts, and the run reads its choices from m_state.
    connect(go, &QPushButton::clicked, dialog, [self, dialog, settings] {
        dialog->close();
        if (!self)
            return;
        self->savePreferences();
        // The options dialog starts a run every time. The settings dialog does so only when
        // results are already shown, so that they follow the new settings; before a first run it
        // just saves.
        if (!settings || self->m_state.hasResults)
            self->startRun();
    });
    buttons->addWidget(go);
    col->addLayout(buttons);
}
