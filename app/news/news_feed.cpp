/*
 * Paints a scrolling feed of news cards, and a list of comments, through Qt's model/view classes
 * without a widget for each row. The view hands posts to its model, and the delegate works out a
 * Layout from a post and its row. Size hints, painting and hit testing share that Layout, so what
 * is drawn and what is pressed agree. Pictures are requested while painting, and a repaint follows
 * when one settles. Video players come from the playerOf callback, asked by post id. Presses leave
 * as the cardPressed signal, except on the seek bar, which moves the player directly.
 */
#include "news/news_feed.h"

#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QScrollBar>
#include <QTextLayout>
#include <QTimer>

#include "core/detach.h"
#include "news/news_section.h"
#include "news/news_store.h"
#include "platform/video.h"
#include "ui/busy_ring.h"
#include "ui/image_loader.h"
#include "ui/video_view.h"

using vx::data::NewsModel;
using vx::platform::MediaPlayer;

namespace vx::news {

namespace {

const QColor FeedBlue(0x19, 0x76, 0xD2);
const QColor FeedOrange(0xFF, 0x98, 0x00);
const QColor FeedDeepOrange(0xE6, 0x4A, 0x19);
const QColor FeedGrey(0x75, 0x75, 0x75);
// Split in halves above and below each card, so neighbouring cards stand 10 px apart.
constexpr int CardGap = 10;
constexpr int InnerLeft = 12, InnerTop = 10, InnerRight = 12, InnerBottom = 6;
constexpr int Spacing = 6;
constexpr int LogoBox = 40;
constexpr int ActionHeight = 30;

// An empty string counts as missing, so a card shows the fallback instead of a blank line.
QString feedTextOr(const std::optional<QString> &value, const char *fallback)
{
    return value && !value->isEmpty() ? *value : QString::fromUtf8(fallback);
}

bool feedPresent(const std::optional<QString> &value) { return value && !value->isEmpty(); }

QFont pixelFont(int pixels, bool bold = false, bool italic = false)
{
    QFont font;
    font.setPixelSize(pixels);
    font.setBold(bold);
    font.setItalic(italic);
    return font;
}

// `text` broken into at most `maxLines` lines of `width`, the last cut with
// an ellipsis when the text goes on.
QStringList wrappedLines(QString text, const QFont &font, int width, int maxLines)
{
    if (text.isEmpty() || width <= 0)
        return {};
    // QTextLayout does not break at a newline character, only at the Unicode line separator.
    text.replace(QLatin1Char('\n'), QChar::LineSeparator);
    QTextLayout layout(text, font);
    QTextOption option;
    // Words are kept whole where possible; one longer than the line, such as a web address, is
    // broken inside.
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    layout.setTextOption(option);
    QStringList lines;
    layout.beginLayout();
    while (lines.size() < maxLines) {
        QTextLine line = layout.createLine();
        // The text ended before maxLines was reached.
        if (!line.isValid())
            break;
        line.setLineWidth(width);
        const int start = line.textStart();
        if (lines.size() == maxLines - 1) {
            // The last line allowed takes all the remaining text, not just what fits, so that
            // elidedText can see that it goes on.
            const QString rest = text.mid(start);
            const QFontMetrics metrics(font);
            QString shown = rest.section(QChar::LineSeparator, 0, 0);
            // The ellipsis is also needed when the line itself fits but another paragraph follows:
            // "a", "b", "c" on three lines with maxLines 2 give "a" and "b…".
            if (shown.size() < rest.size() || metrics.horizontalAdvance(shown) > width)
                shown = metrics.elidedText(shown + (shown.size() < rest.size() ? QStringLiteral("…") : QString()),
                                           Qt::ElideRight, width);
            lines << shown;
            break;
        }
        // The separator that ended the line is dropped, as it would otherwise be drawn as part of
        // the text.
        lines << text.mid(start, line.textLength()).remove(QChar::LineSeparator);
    }
    layout.endLayout();
    return lines;
}

QString likeLabel(const NewsModel &post)
{
    // A missing count is taken as 0, and anything below 1 is shown as 0.
    const qint64 n = post.likeCount.value_or(0);
    return (isHot(post) ? QStringLiteral("🔥  ") : QStringLiteral("★  "))
        + (n < 1 ? QStringLiteral("0 Thích") : QStringLiteral("%1 Thích").arg(n));
}

QString commentLabel(const NewsModel &post)
{
    const qint64 n = post.commentCount.value_or(0);
    return QStringLiteral("💬  ") + (n < 1 ? QStringLiteral("0") : QString::number(n));
}

QString viewLabel() { return QStringLiteral("⋯  Xem"); }

// The key used for playerOf and isPreloaded. Posts without an id share the one key "unknown".
QString videoIdOf(const NewsModel &post) { return post.newsID.value_or(QStringLiteral("unknown")); }

} // namespace

void NewsFeedModel::setPosts(QList<NewsModel> posts)
{
    // Rows count as the same only when the ids agree in number and order: a, b followed by a, b
    // keeps the rows, while b, a resets them.
    bool sameRows = posts.size() == m_posts.size();
    for (qsizetype i = 0; sameRows && i < posts.size(); ++i)
        sameRows = posts[i].newsID == m_posts[i].newsID;
    if (sameRows && !posts.isEmpty()) {
        // The same posts again (a count raised): the rows stay, so does the scroll.
        Q_EMIT layoutAboutToBeChanged();
        // m_rows need not be rebuilt here, because every id still has its row. The layout signals
        // make the view measure the cards again.
        m_posts = std::move(posts);
        Q_EMIT layoutChanged();
        return;
    }
    beginResetModel();
    m_posts = std::move(posts);
    m_rows.clear();
    // When an id occurs twice, the first row keeps it. Posts without an id cannot be found through
    // rowOf.
    for (int i = 0; i < m_posts.size(); ++i)
        if (m_posts[i].newsID && !m_rows.contains(*m_posts[i].newsID))
            m_rows.insert(*m_posts[i].newsID, i);
    endResetModel();
}

// Gives -1 for an unknown id, which callers must check before using it as a row.
int NewsFeedModel::rowOf(const QString &newsId) const { return m_rows.value(newsId, -1); }

// A flat list: a row has no children.
int NewsFeedModel::rowCount(const QModelIndex &parent) const { return parent.isValid() ? 0 : int(m_posts.size()); }

// Serves the title and the id to Qt. The delegate does not paint from here but reads the whole
// post through post().
QVariant NewsFeedModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() >= m_posts.size())
        return {};
    const NewsModel &post = m_posts.at(index.row());
    if (role == Qt::DisplayRole || role == Qt::AccessibleTextRole)
        return post.tieuDe.value_or(QString());
    if (role == Qt::UserRole)
        return post.newsID.value_or(QString());
    return {};
}

QString NewsCardDelegate::likeText(const NewsModel &post) { return likeLabel(post); }
QString NewsCardDelegate::commentText(const NewsModel &post) { return commentLabel(post); }

NewsCardDelegate::NewsCardDelegate(QObject *parent)
    : QStyledItemDelegate(parent), m_author(pixelFont(13, true)), m_date(pixelFont(11)), m_title(pixelFont(15, true)),
      m_summary(pixelFont(13, false, true)), m_body(pixelFont(13)), m_action(pixelFont(13)), m_badge(pixelFont(16)),
      m_packagedLogo(QStringLiteral(":/assets/logo3.png"))
{
}

// Never waits: it gives the picture when it is known, and otherwise a null image while the load
// runs. `failed` tells the two null cases apart, true when no picture will come and false when one
// is on its way.
QImage NewsCardDelegate::picture(const QString &address, bool *failed) const
{
    if (failed)
        *failed = false;
    if (const auto known = m_pictures.constFind(address); known != m_pictures.cend())
        return *known;
    if (m_failed.contains(address) || !vx::ui::ImageLoader::isLoadable(address)) {
        if (failed)
            *failed = true;
        return {};
    }
    // Painting calls this again on each repaint, so an address being loaded must not be requested
    // a second time.
    if (!m_loading.contains(address)) {
        m_loading.insert(address);
        QPointer<const NewsCardDelegate> self(this);
        // The lambda captures nothing and takes its values as parameters, which are copied into
        // the coroutine's frame. Captures would be gone with the temporary lambda once the
        // coroutine had been suspended.
        vx::detach([](QPointer<const NewsCardDelegate> self, QString address) -> QCoro::Task<> {
            QImage image;
            // A load that throws leaves the image null and so ends like an empty result: the
            // address is noted as failed.
            try {
                image = co_await vx::ui::ImageLoader::load(address);
            } catch (...) {
            }
            // The delegate may have been destroyed while the load was running.
            if (!self)
                co_return;
            // The caches are filled from a const method because Qt's paint is const.
            auto *me = const_cast<NewsCardDelegate *>(self.data());
            me->m_loading.remove(address);
            if (image.isNull())
                me->m_failed.insert(address);
            else
                me->m_pictures.insert(address, image);
            // The view repaints its viewport on this signal, and the next paint finds the picture
            // in the cache.
            Q_EMIT me->pictureSettled();
        }(self, address));
    }
    return {};
}

// Walks down the card with y, each part starting where the one before it ended. Only the top and
// the width of `row` matter, since the card's bottom is set at the end from the content. Absent
// parts keep an invalid rectangle, which callers test with isValid().
NewsCardDelegate::Layout NewsCardDelegate::layoutFor(const NewsModel &post, const QRect &row) const
{
    Layout l;
    l.card = row.adjusted(2, CardGap / 2, -8, -CardGap / 2);
    const QRect inner = l.card.adjusted(InnerLeft, InnerTop, -InnerRight, -InnerBottom);
    const int width = inner.width();
    int y = inner.top();
    l.logo = QRect(inner.left(), y, LogoBox, LogoBox);
    const int textLeft = l.logo.right() + 7;
    l.badge = isHot(post) ? QRect(inner.right() - 22, y + 8, 22, 24) : QRect();
    // Author and date give way to the badge when there is one; otherwise they run to the card's
    // inner edge.
    const int textRight = l.badge.isValid() ? l.badge.left() - 4 : inner.right();
    const QFontMetrics authorMetrics(m_author), dateMetrics(m_date);
    l.author = QRect(textLeft, y + 2, textRight - textLeft, authorMetrics.height());
    l.date = QRect(textLeft, l.author.bottom() + 1, textRight - textLeft, dateMetrics.height());
    y += LogoBox + Spacing;

    // Wraps to at most two lines, stores them for painting and moves y on: two lines with a
    // spacing of 20 take 40, and the next part starts 46 lower.
    auto block = [&](const QString &text, const QFont &font, QStringList &lines) {
        lines = wrappedLines(text, font, width, 2);
        const QRect r(inner.left(), y, width, int(lines.size()) * QFontMetrics(font).lineSpacing());
        y += r.height() + Spacing;
        return r;
    };
    l.title = block(feedTextOr(post.tieuDe, "Không có tiêu đề"), m_title, l.titleLines);
    if (isShownSummary(post.tomTat))
        l.summary = block(*post.tomTat, m_summary, l.summaryLines);
    if (feedPresent(post.hinhAnh)) {
        l.media = QRect(inner.left(), y, width, MediaHeight);
        y += MediaHeight + Spacing;
    }
    if (feedPresent(post.baiViet))
        l.body = block(*post.baiViet, m_body, l.bodyLines);

    const QFontMetrics actionMetrics(m_action);
    // The text's width plus 8 px on either side.
    auto button = [&](const QString &text) { return actionMetrics.horizontalAdvance(text) + 16; };
    l.like = QRect(inner.left(), y, button(likeLabel(post)), ActionHeight);
    const int commentWidth = button(commentLabel(post));
    // Centred between the edges whatever the other buttons take: a button of 60 in a width of 300
    // starts 120 from the left.
    l.comment = QRect(inner.left() + (width - commentWidth) / 2, y, commentWidth, ActionHeight);
    const int viewWidth = button(viewLabel());
    // QRect::right() is the last pixel inside, so the + 1 makes the button end exactly on the
    // inner edge.
    l.view = QRect(inner.right() - viewWidth + 1, y, viewWidth, ActionHeight);
    y += ActionHeight;
    l.card.setBottom(y + InnerBottom - 1);
    return l;
}

// Must measure with the width the row is painted in, otherwise the text would wrap differently and
// the card would not fit its row.
QSize NewsCardDelegate::sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const
{
    const auto *model = qobject_cast<const NewsFeedModel *>(index.model());
    if (!model)
        return {};
    const NewsModel &post = model->post(index.row());
    Q_UNUSED(option);
    const int width = std::max(120, m_rowWidth);
    const Layout l = layoutFor(post, QRect(0, 0, width, 100000));
    // bottom() is the last pixel inside: a card ending at 204 gives 205, and the lower half of the
    // gap makes the row 210 high.
    return {width, l.card.bottom() + 1 + CardGap / 2};
}

void NewsCardDelegate::paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const
{
    const auto *model = qobject_cast<const NewsFeedModel *>(index.model());
    if (!model)
        return;
    const NewsModel &post = model->post(index.row());
    const Layout l = layoutFor(post, option.rect);
    const bool hot = isHot(post);
    const QColor accent = NewsSection::authorAccent(post.tacGia);
    QPainter &p = *painter;
    p.save();
    p.setRenderHint(QPainter::Antialiasing);

    p.setPen(QPen(hot ? QColor(0xFF, 0xB7, 0x4D) : QColor(0xE0, 0xE0, 0xE0), 1));
    p.setBrush(Qt::white);
    // Half a pixel inwards, so the 1 px outline falls on whole pixels and stays inside the card.
    p.drawRoundedRect(QRectF(l.card).adjusted(0.5, 0.5, -0.5, -0.5), 10, 10);

    // Logo in its circle, ring in the accent (orange when hot).
    const QRectF circle = QRectF(l.logo).adjusted(3, 3, -3, -3);
    // The packaged logo is shown until the post's own has loaded, and stays when that fails.
    QImage logo = m_packagedLogo;
    if (feedPresent(post.logo)) {
        const QImage loaded = picture(*post.logo);
        if (!loaded.isNull())
            logo = loaded;
    }
    QPainterPath clip;
    clip.addEllipse(circle);
    // The inner save ends the round clip before the ring is drawn, which would otherwise lose its
    // outer half.
    p.save();
    p.setClipPath(clip);
    if (!logo.isNull())
        p.drawImage(circle, logo);
    p.restore();
    const QColor ring = hot ? FeedOrange : accent;
    // An author without an accent colour gets no ring unless the post is hot.
    if (ring.isValid()) {
        p.setPen(QPen(ring, hot ? 2.5 : 2));
        p.setBrush(Qt::NoBrush);
        p.drawEllipse(circle);
    }

    // Shortens each text to its box once more: author and date have not been measured before.
    auto drawLine = [&](const QRect &box, const QString &text, const QFont &font, const QColor &colour) {
        p.setFont(font);
        p.setPen(colour);
        p.drawText(box, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine,
                   QFontMetrics(font).elidedText(text, Qt::ElideRight, box.width()));
    };
    drawLine(l.author, feedTextOr(post.tacGia, "Không có tác giả"), m_author, QColor(0x21, 0x21, 0x21));
    drawLine(l.date, feedTextOr(post.ngay, "Không có ngày"), m_date, FeedGrey);
    if (l.badge.isValid()) {
        p.setFont(m_badge);
        p.drawText(l.badge, Qt::AlignCenter, QStringLiteral("🔥"));
    }
    auto drawLines = [&](const QRect &box, const QStringList &lines, const QFont &font, const QColor &colour) {
        // The same spacing as in layoutFor, so the lines fill exactly the box reserved for them.
        const int spacing = QFontMetrics(font).lineSpacing();
        for (int i = 0; i < lines.size(); ++i)
            drawLine(QRect(box.left(), box.top() + i * spacing, box.width(), spacing), lines[i], font, colour);
    };
    const QColor titleColour = hot ? FeedDeepOrange : (accent.isValid() ? accent : QColor(Qt::black));
    drawLines(l.title, l.titleLines, m_title, titleColour);
    // An absent summary or body has no lines, so nothing is drawn for it. Only the media box needs
    // a test.
    drawLines(l.summary, l.summaryLines, m_summary, QColor(0x61, 0x61, 0x61));
    if (l.media.isValid())
        paintMedia(p, post, l.media);
    drawLines(l.body, l.bodyLines, m_body, QColor(0x42, 0x42, 0x42));

    const QColor actionColour = hot ? FeedDeepOrange : QColor(0x61, 0x61, 0x61);
    p.setFont(m_action);
    p.setPen(actionColour);
    // The boxes were sized from these same label functions, so the texts fit.
    p.drawText(l.like, Qt::AlignCenter, likeLabel(post));
    p.drawText(l.comment, Qt::AlignCenter, commentLabel(post));
    p.drawText(l.view, Qt::AlignCenter, viewLabel());
    p.restore();
}

// Call only for a post whose media box is valid: layoutFor makes one only when hinhAnh is present,
// and the dereferences below rely on that.
void NewsCardDelegate::paintMedia(QPainter &p, const NewsModel &post, const QRect &media) const
{
    if (isVideoUrl(post.hinhAnh)) {
        paintVideo(p, post, media);
        return;
    }
    // Only web pictures are fetched; anything else shows the failure box.
    bool failed = false;
    const QImage image = isWebAddress(*post.hinhAnh) ? picture(*post.hinhAnh, &failed) : QImage();
    if (!isWebAddress(*post.hinhAnh))
        failed = true;
    p.save();
    // Keeps any part of the picture that reaches beyond the box off the card's text.
    p.setClipRect(media);
    if (!image.isNull()) {
        p.setRenderHint(QPainter::SmoothPixmapTransform);
        p.drawImage(vx::ui::VideoView::coverRect(image.size(), media), image);
    } else if (failed) {
        p.fillRect(media, QColor(0xE0, 0xE0, 0xE0));
        p.setPen(FeedGrey);
        p.setFont(pixelFont(28));
        p.drawText(media, Qt::AlignCenter, QStringLiteral("🖼"));
    } else {
        p.fillRect(media, QColor(0xF5, 0xF5, 0xF5));
        vx::ui::paintBusyRing(p, QRectF(media.center().x() - 14, media.center().y() - 14, 28, 28), m_spinAngle,
                              FeedBlue);
        // Tells NewsFeedView::paintEvent that a ring is on show and that its timer has to run.
        m_drewSpinner = true;
    }
    p.restore();
}

void NewsCardDelegate::paintVideo(QPainter &p, const NewsModel &post, const QRect &media) const
{
    const QString id = videoIdOf(post);
    // The callback may be unset and may give null; both lead to the placeholder below.
    MediaPlayer *player = playerOf ? playerOf(id) : nullptr;
    p.save();
    p.setClipRect(media);
    if (player && player->isInitialized()) {
        // Black shows until the player has a first frame.
        p.fillRect(media, Qt::black);
        const QImage frame = player->currentFrame();
        if (!frame.isNull()) {
            p.setRenderHint(QPainter::SmoothPixmapTransform);
            p.drawImage(vx::ui::VideoView::coverRect(frame.size(), media), frame);
        }
        // Without a known duration there is no bar, which also keeps the division below away from
        // zero.
        if (const qint64 duration = player->duration(); duration > 0) {
            const QRect track(media.left(), media.bottom() - vx::ui::VideoProgressBar::TrackHeight + 1, media.width(),
                              vx::ui::VideoProgressBar::TrackHeight);
            // The part of the track for a moment in time: 15000 ms of 60000 on a track 320 wide
            // gives 80 px. Clamping keeps a position past the end inside the track.
            auto upTo = [&](qint64 ms) {
                const double share = std::clamp(double(ms) / double(duration), 0.0, 1.0);
                return QRect(track.left(), track.top(), qRound(share * track.width()), track.height());
            };
            // Painted from the back to the front, so the played part covers the buffered part and
            // both cover the track.
            p.fillRect(track, vx::ui::VideoProgressBar::TrackColour);
            p.fillRect(upTo(player->bufferedEnd()), vx::ui::VideoProgressBar::BufferedColour);
            p.fillRect(upTo(player->position()), vx::ui::VideoProgressBar::PlayedColour);
        }
        if (!player->isPlaying()) {
            // The same 56 px square that partRect gives for CardPart::Play; change the two
            // together.
            const QRectF button(media.center().x() - 28, media.center().y() - 28, 56, 56);
            p.setPen(Qt::NoPen);
            p.setBrush(QColor(0, 0, 0, 140));
            p.drawEllipse(button);
            p.setPen(Qt::white);
            p.setFont(pixelFont(24));
            p.drawText(button, Qt::AlignCenter, QStringLiteral("▶"));
        }
    } else {
        QPainterPath box;
        box.addRoundedRect(QRectF(media), 6, 6);
        p.fillPath(box, QColor(0x26, 0x32, 0x38));
        p.setPen(Qt::white);
        // Without a ready player the box has two forms: a turning ring when the video is being
        // preloaded, otherwise a still sign saying it loads when it comes into view.
        const bool loading = isPreloaded && isPreloaded(id);
        const int middle = media.center().y();
        if (loading) {
            vx::ui::paintBusyRing(p, QRectF(media.center().x() - 12, middle - 26, 24, 24), m_spinAngle, Qt::white);
            m_drewSpinner = true;
        } else {
            p.setFont(pixelFont(28));
            p.drawText(QRect(media.left(), middle - 40, media.width(), 36), Qt::AlignCenter, QStringLiteral("🎬"));
        }
        p.setFont(pixelFont(12));
        p.drawText(QRect(media.left(), middle + 4, media.width(), 20), Qt::AlignCenter,
                   loading ? QStringLiteral("Đang tải video...") : QStringLiteral("Video sẽ tải khi hiển thị"));
    }
    p.restore();
}

NewsFeedView::NewsFeedView(QWidget *parent)
    : QListView(parent), m_model(new NewsFeedModel(this)), m_delegate(new NewsCardDelegate(this)),
      m_spinner(new QTimer(this))
{
    setObjectName(QStringLiteral("newsListView"));
    setModel(m_model);
    setItemDelegate(m_delegate);
    setFrameShape(QFrame::NoFrame);
    setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setSelectionMode(QAbstractItemView::NoSelection);
    setFocusPolicy(Qt::NoFocus);
    // Moves must arrive without a button held, for the pointer shape to change over a card.
    setMouseTracking(true);
    setResizeMode(QListView::Adjust);
    // Rows are laid out in batches: the first cards show before a long feed
    // has been measured to its end.
    setLayoutMode(QListView::Batched);
    setBatchSize(50);
    viewport()->setAutoFillBackground(false);
    setStyleSheet(QStringLiteral("QListView { background: transparent; }"));
    connect(m_delegate, &NewsCardDelegate::pictureSettled, viewport(), qOverload<>(&QWidget::update));
    // The range grows as batches of rows are laid out. For an old place of 900, a maximum of 500
    // is passed over and the first one of at least 900 restores it; -1 means nothing is waiting.
    connect(verticalScrollBar(), &QScrollBar::rangeChanged, this, [this](int, int maximum) {
        if (m_restoreScroll >= 0 && maximum >= m_restoreScroll) {
            verticalScrollBar()->setValue(m_restoreScroll);
            m_restoreScroll = -1;
        }
    });
    m_spinner->setInterval(100);
    // Each tick turns the ring and repaints. The paint then decides whether the timer goes on.
    connect(m_spinner, &QTimer::timeout, this, [this] {
        m_delegate->advanceSpinner();
        viewport()->update();
    });
}

void NewsFeedView::setPosts(QList<NewsModel> posts)
{
    // Read before the model changes, because a reset may move the scroll bar.
    const int scroll = verticalScrollBar()->value();
    m_model->setPosts(std::move(posts));
    // A reset lays the rows out anew, in batches: back to the old place once
    // they reach it.
    if (scroll > 0 && verticalScrollBar()->value() != scroll)
        m_restoreScroll = scroll;
}

// Gives an empty rectangle for a row out of range, a row without a place in the view, or a part
// the card does not have. An empty rectangle contains no point, so partAt can test parts without
// asking whether they exist.
QRect NewsFeedView::partRect(int row, CardPart part) const
{
    if (row < 0 || row >= m_model->rowCount())
        return {};
    const QRect rect = visualRect(m_model->index(row));
    if (!rect.isValid())
        return {};
    const NewsCardDelegate::Layout l = m_delegate->layoutFor(m_model->post(row), rect);
    switch (part) {
    case CardPart::Card:
        return l.card;
    case CardPart::Like:
        return l.like;
    case CardPart::Comment:
        return l.comment;
    case CardPart::View:
        return l.view;
    case CardPart::Media:
        return l.media;
    case CardPart::Play:
        return l.media.isValid() ? QRect(l.media.center().x() - 28, l.media.center().y() - 28, 56, 56) : QRect();
    case CardPart::SeekBar:
        // The area to press has its own height, apart from that of the painted track; both rest on
        // the lower edge of the media box.
        return l.media.isValid() ? QRect(l.media.left(), l.media.bottom() - NewsCardDelegate::SeekBarHeight + 1,
                                         l.media.width(), NewsCardDelegate::SeekBarHeight)
                                 : QRect();
    case CardPart::None:
        break;
    }
    return {};
}

CardPart NewsFeedView::partAt(const QPoint &point, int *rowOut) const
{
    const QModelIndex index = indexAt(point);
    // The row is reported even when the point lies in the gap beside a card and the part is None.
    const int row = index.isValid() ? index.row() : -1;
    if (rowOut)
        *rowOut = row;
    if (row < 0 || !partRect(row, CardPart::Card).contains(point))
        return CardPart::None;
    for (CardPart part : {CardPart::Like, CardPart::Comment, CardPart::View})
        if (partRect(row, part).contains(point))
            return part;
    const NewsModel &post = m_model->post(row);
    // The bar and the play button count only under the conditions in which paintVideo draws them.
    // A press elsewhere on the media, such as on a playing video, counts as the card.
    if (isVideoUrl(post.hinhAnh) && partRect(row, CardPart::Media).contains(point)) {
        MediaPlayer *player = m_delegate->playerOf ? m_delegate->playerOf(videoIdOf(post)) : nullptr;
        if (player && player->isInitialized()) {
            if (player->duration() > 0 && partRect(row, CardPart::SeekBar).contains(point))
                return CardPart::SeekBar;
            if (!player->isPlaying() && partRect(row, CardPart::Play).contains(point))
                return CardPart::Play;
        }
    }
    return CardPart::Card;
}

void NewsFeedView::updatePost(const QString &newsId)
{
    // An id that is not in the feed is ignored. Only this row is repainted; its layout is kept.
    const int row = m_model->rowOf(newsId);
    if (row >= 0)
        viewport()->update(visualRect(m_model->index(row)));
}

void NewsFeedView::seekAlong(int row, int x)
{
    const NewsModel &post = m_model->post(row);
    MediaPlayer *player = m_delegate->playerOf ? m_delegate->playerOf(videoIdOf(post)) : nullptr;
    const QRect bar = partRect(row, CardPart::SeekBar);
    if (!player || player->duration() <= 0 || bar.width() <= 0)
        return;
    // With a bar starting at 20 and 300 wide, x = 95 gives 0.25, which in a video of 60000 ms is
    // 15000. The clamp holds a pointer dragged past either end at the start or the end.
    const double share = std::clamp(double(x - bar.left()) / bar.width(), 0.0, 1.0);
    // The conversion cuts off decimals, so adding 0.5 rounds to the nearest millisecond.
    player->seek(qint64(share * double(player->duration()) + 0.5));
    updatePost(videoIdOf(post));
}

void NewsFeedView::mousePressEvent(QMouseEvent *event)
{
    // Starts from nothing, so a press with another button forgets an earlier one.
    m_pressPart = CardPart::None;
    m_pressRow = -1;
    if (event->button() == Qt::LeftButton) {
        m_pressPart = partAt(event->position().toPoint(), &m_pressRow);
        // The seek bar acts on the press itself; the other parts wait for the release.
        if (m_pressPart == CardPart::SeekBar)
            seekAlong(m_pressRow, event->position().toPoint().x());
    }
    event->accept();
}

void NewsFeedView::mouseMoveEvent(QMouseEvent *event)
{
    const QPoint at = event->position().toPoint();
    // The part is not looked up again during a seek, so the drag goes on when the pointer leaves
    // the narrow bar.
    if (m_pressPart == CardPart::SeekBar && (event->buttons() & Qt::LeftButton)) {
        seekAlong(m_pressRow, at.x());
        return;
    }
    const CardPart part = partAt(at);
    viewport()->setCursor(part == CardPart::None ? Qt::ArrowCursor : Qt::PointingHandCursor);
}

void NewsFeedView::mouseReleaseEvent(QMouseEvent *event)
{
    // Copied and cleared before any return, so no press is left over for the next release.
    const CardPart pressed = m_pressPart;
    const int row = m_pressRow;
    m_pressPart = CardPart::None;
    m_pressRow = -1;
    event->accept();
    if (event->button() != Qt::LeftButton || pressed == CardPart::None || pressed == CardPart::SeekBar)
        return;
    int releasedRow = -1;
    const CardPart released = partAt(event->position().toPoint(), &releasedRow);
    // A press counts where it was both pressed and released.
    if (released != pressed || releasedRow != row)
        return;
    Q_EMIT cardPressed(row, pressed);
}

void NewsFeedView::scrollContentsBy(int dx, int dy)
{
    QListView::scrollContentsBy(dx, dy);
    // Sent after the rows have moved, so listeners asking for partRect get the new places.
    Q_EMIT scrolledOrResized();
}

void NewsFeedView::resizeEvent(QResizeEvent *event)
{
    // Card heights depend on the width through the wrapping, so only a new width calls for
    // measuring again. The delegate must know it before the rows are laid out.
    if (m_delegate->rowWidth() != viewport()->width()) {
        m_delegate->setRowWidth(viewport()->width());
        scheduleDelayedItemsLayout();
    }
    QListView::resizeEvent(event);
    Q_EMIT scrolledOrResized();
}

void NewsFeedView::paintEvent(QPaintEvent *event)
{
    // The flag is cleared before the rows paint and read afterwards. The timer thus starts with
    // the first ring drawn and stops after a paint that drew none.
    m_delegate->forgetSpinner();
    QListView::paintEvent(event);
    if (m_delegate->drewSpinner() && !m_spinner->isActive())
        m_spinner->start();
    else if (!m_delegate->drewSpinner() && m_spinner->isActive())
        m_spinner->stop();
}

namespace {

// The texts as shown, ready made, so painting does no formatting.
struct CommentRow {
    QString user, age, text;
};

// Takes a copy when it is built: ages are worked out once against `now`, and later changes to the
// comments do not reach it.
class CommentModel final : public QAbstractListModel {
public:
    CommentModel(const QList<vx::data::NewsActivityModel> &comments, const QDateTime &now, QObject *parent)
        : QAbstractListModel(parent)
    {
        m_rows.reserve(comments.size());
        // A comment without a user name is shown as "Ẩn danh" (anonymous), and one without text
        // gets an empty string.
        for (const auto &c : comments)
            m_rows.append({feedTextOr(c.nguoiDung, "Ẩn danh"), commentAge(c.ngay, c.gio, now), c.noiDung.value_or(QString())});
    }
    int rowCount(const QModelIndex &parent = {}) const override { return parent.isValid() ? 0 : int(m_rows.size()); }
    QVariant data(const QModelIndex &index, int role) const override
    {
        if (!index.isValid() || index.row() >= m_rows.size())
            return {};
        const CommentRow &r = m_rows.at(index.row());
        switch (role) {
        case Qt::DisplayRole:
            return r.text;
        case Qt::ToolTipRole:
            return {};
        case CommentListView::AgeRole:
            return r.age;
        case Qt::UserRole:
            return r.user;
        default:
            return {};
        }
    }

private:
    QList<CommentRow> m_rows;
};

// Avatar at the left; user (bold) and age (grey, right) on the first line;
// the text wrapped below; "☆ Thích" and "↩ Trả lời" under it.
class CommentDelegate final : public QStyledItemDelegate {
public:
    explicit CommentDelegate(QObject *parent)
        : QStyledItemDelegate(parent), m_user(pixelFont(13, true)), m_age(pixelFont(11)), m_text(pixelFont(13)),
          m_action(pixelFont(13)), m_avatar(QPixmap(QStringLiteral(":/assets/avatar.png"))
                                                .scaled(32, 32, Qt::KeepAspectRatio, Qt::SmoothTransformation))
    {
    }

    // Set by CommentListView::resizeEvent. Wrapping and row height both depend on it, and 320
    // serves until the first resize.
    int width = 320;

    // 42 is the avatar's 32 px and a gap of 10, so a width of 320 leaves 278 for the text. At
    // least 40 is kept, because wrappedLines gives no lines for a width of zero or less.
    QStringList lines(const QString &text) const
    {
        // Every line of the comment: it is shown whole.
        return wrappedLines(text, m_text, std::max(40, width - 42), 100000);
    }
    // Adds up the steps of paint and must change with them: 6 above, the user's line, 2, the text,
    // 4, 24 for the actions, 6 below. A user line of 16 and two text lines of 17 make 92.
    int heightOf(const QString &text) const
    {
        return 6 + QFontMetrics(m_user).height() + 2 + int(lines(text).size()) * QFontMetrics(m_text).lineSpacing()
            + 4 + 24 + 6;
    }
    QSize sizeHint(const QStyleOptionViewItem &, const QModelIndex &index) const override
    {
        return {width, heightOf(index.data(Qt::DisplayRole).toString())};
    }
    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override
    {
        QPainter &p = *painter;
        p.save();
        const QRect r = option.rect;
        p.drawPixmap(r.left(), r.top() + 6, m_avatar);
        const int left = r.left() + 42;
        int y = r.top() + 6;
        const int userHeight = QFontMetrics(m_user).height();
        const QString age = index.data(CommentListView::AgeRole).toString();
        // The age is measured first because the name gets what it leaves, less 8 px between them,
        // and is shortened to fit.
        const int ageWidth = QFontMetrics(m_age).horizontalAdvance(age);
        p.setFont(m_age);
        p.setPen(FeedGrey);
        p.drawText(QRect(r.right() - ageWidth, y, ageWidth + 1, userHeight), Qt::AlignRight | Qt::AlignVCenter, age);
        p.setFont(m_user);
        p.setPen(QColor(0x21, 0x21, 0x21));
        p.drawText(QRect(left, y, r.right() - ageWidth - 8 - left, userHeight), Qt::AlignLeft | Qt::AlignVCenter,
                   QFontMetrics(m_user).elidedText(index.data(Qt::UserRole).toString(), Qt::ElideRight,
                                                   r.right() - ageWidth - 8 - left));
        y += userHeight + 2;
        p.setFont(m_text);
        const int spacing = QFontMetrics(m_text).lineSpacing();
        // Wrapped by the same function that heightOf counts with, so the lines fill the row's
        // height exactly.
        for (const QString &line : lines(index.data(Qt::DisplayRole).toString())) {
            p.drawText(QRect(left, y, r.right() - left, spacing), Qt::AlignLeft | Qt::AlignVCenter, line);
            y += spacing;
        }
        y += 4;
        p.setFont(m_action);
        p.setPen(FeedGrey);
        const QString like = QStringLiteral("☆  Thích"), reply = QStringLiteral("↩  Trả lời");
        const int likeWidth = QFontMetrics(m_action).horizontalAdvance(like) + 16;
        p.drawText(QRect(left, y, likeWidth, 24), Qt::AlignCenter, like);
        p.drawText(QRect(left + likeWidth, y, QFontMetrics(m_action).horizontalAdvance(reply) + 16, 24),
                   Qt::AlignCenter, reply);
        p.restore();
    }

private:
    QFont m_user, m_age, m_text, m_action;
    QPixmap m_avatar;
};

} // namespace

CommentListView::CommentListView(const QList<vx::data::NewsActivityModel> &comments, const QDateTime &now,
                                 QWidget *parent)
    : QListView(parent)
{
    setObjectName(QStringLiteral("commentList"));
    setModel(new CommentModel(comments, now, this));
    setItemDelegate(new CommentDelegate(this));
    setFrameShape(QFrame::NoFrame);
    setSelectionMode(QAbstractItemView::NoSelection);
    setFocusPolicy(Qt::NoFocus);
    // The list is made as tall as all its rows together and has nothing to scroll.
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    setResizeMode(QListView::Adjust);
    setStyleSheet(QStringLiteral("QListView { background: transparent; }"));
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    // A first height, from the delegate's default width; resizeEvent corrects it once the real
    // width is known.
    setFixedHeight(contentHeight());
}

int CommentListView::contentHeight() const
{
    // The cast relies on the constructor having set a CommentDelegate; any other delegate would
    // break this and resizeEvent.
    const auto *delegate = static_cast<const CommentDelegate *>(itemDelegate());
    int height = 0;
    for (int row = 0; row < model()->rowCount(); ++row)
        height += delegate->heightOf(model()->index(row, 0).data(Qt::DisplayRole).toString());
    return height;
}

QSize CommentListView::sizeHint() const { return {320, contentHeight()}; }

void CommentListView::resizeEvent(QResizeEvent *event)
{
    auto *delegate = static_cast<CommentDelegate *>(itemDelegate());
    // Comparing the width also ends the cycle: setFixedHeight brings another resize event, which
    // finds the width unchanged and does nothing more.
    if (delegate->width != viewport()->width()) {
        delegate->width = viewport()->width();
        scheduleDelayedItemsLayout();
        setFixedHeight(contentHeight());
    }
    QListView::resizeEvent(event);
}

} // namespace vx::news
