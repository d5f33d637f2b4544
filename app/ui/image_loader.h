#pragma once

#include <QByteArray>
#include <QCoroTask>
#include <QImage>
#include <QList>
#include <QPair>
#include <QPointer>
#include <QString>
#include <QWidget>
#include <chrono>
#include <functional>

class QLabel;

namespace vx::ui {

// Pictures from addresses that outside data hands us (report photos). Only
// http and https are fetched: a file: or qrc: address from the backend would
// otherwise read local files. Loaded pictures stay in a small in-memory cache
// for the run.
class ImageLoader final {
public:
    using Progress = std::function<void(qint64 received, qint64 total)>;
    using Headers = QList<QPair<QByteArray, QByteArray>>;

    static bool isLoadable(const QString &address);
    // The picture at `address`; throws vx::NetworkError (no answer, time-out,
    // refused scheme), vx::HttpError (status other than 200) or
    // vx::FormatError (not a picture).
    static QCoro::Task<QImage> load(QString address, Progress progress = {});
    // The same with extra request headers; `cached` false neither reads nor
    // fills the cache.
    static QCoro::Task<QImage> load(
        QString address, Progress progress, Headers headers, bool cached);
    // The largest reply accepted (default 20 MB); a larger one fails.
    static void setMaxBytes(qint64 bytes);
    static qint64 maxBytes();
    // The whole request's limit (default 30 s); tests shorten it.
    static void setTimeout(std::chrono::milliseconds timeout);
    static std::chrono::milliseconds timeout();
    static void clearCache();

    ImageLoader() = delete;
};

// Shows one picture by address: a spinning ring while it loads (the share
// received once the total size is known), the picture once loaded, and the
// failure look (a mark and a text on the failure colour) when it cannot be
// loaded. Fit::Contain scales the picture to the width, at most `maxHeight`
// high; Fit::Cover fills a box of the width and `maxHeight`, cropping.
class NetworkImage final : public QWidget {
    Q_OBJECT
public:
    enum class State { Empty, Loading, Loaded, Failed };
    enum class Fit { Contain, Cover };

    explicit NetworkImage(QWidget *parent = nullptr);
    void setFailureText(const QString &text);
    // The failure look reads the failure text followed by the error's own.
    void setFailureTextWithError(bool withError);
    // Text and background of the failure look (default grey text, no fill).
    void setFailureColors(const QColor &text, const QColor &background);
    void setProgressColor(const QColor &color);
    void setMaxHeight(int height) { m_maxHeight = height; }
    void setFit(Fit fit);
    void setSource(const QString &address);
    // With extra request headers, and past the cache when `cached` is false.
    void setSource(const QString &address, const ImageLoader::Headers &headers, bool cached);

    State state() const { return m_state; }
    QString text() const; // what the placeholder shows (progress or failure)
    // Share received, 0..1; below 0 while the total size is unknown.
    double progress() const { return m_progress; }
    QImage image() const { return m_image; }
    QString error() const { return m_error; } // of the last failed load

Q_SIGNALS:
    void finished(bool loaded);

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    QCoro::Task<> fetch(QString address, ImageLoader::Headers headers, bool cached, int generation);
    void showImage();
    // A cropped picture takes the whole box; the placeholder's parts sit centred.
    void setViewFills(bool fills);

    void setLook();
    QString failureLine() const;

    QLabel *m_view;
    QLabel *m_mark;
    QWidget *m_ring;
    QString m_failureText;
    QString m_error;
    bool m_failureWithError = false;
    QColor m_failureTextColor { 0x75, 0x75, 0x75 };
    QColor m_failureBackground;
    QImage m_image;
    State m_state = State::Empty;
    Fit m_fit = Fit::Contain;
    double m_progress = -1;
    int m_maxHeight = 240;
    int m_generation = 0;
};

} // namespace vx::ui
