#pragma once

#include <QCoroTask>
#include <QImage>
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

    static bool isLoadable(const QString &address);
    // The picture at `address`; throws vx::NetworkError (no answer, time-out,
    // refused scheme), vx::HttpError (status other than 200) or
    // vx::FormatError (not a picture).
    static QCoro::Task<QImage> load(QString address, Progress progress = {});
    // The whole request's limit (default 30 s); tests shorten it.
    static void setTimeout(std::chrono::milliseconds timeout);
    static std::chrono::milliseconds timeout();
    static void clearCache();

    ImageLoader() = delete;
};

// Shows one picture by address: the share received while it loads, the
// picture scaled to the width (at most `maxHeight` high) once loaded, and a
// failure text in its place when it cannot be loaded.
class NetworkImage final : public QWidget {
    Q_OBJECT
public:
    enum class State { Empty, Loading, Loaded, Failed };

    explicit NetworkImage(QWidget *parent = nullptr);
    void setFailureText(const QString &text);
    void setMaxHeight(int height) { m_maxHeight = height; }
    void setSource(const QString &address);

    State state() const { return m_state; }
    QString text() const; // what the placeholder shows (progress or failure)
    QImage image() const { return m_image; }

Q_SIGNALS:
    void finished(bool loaded);

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    QCoro::Task<> fetch(QString address, int generation);
    void showImage();

    QLabel *m_view;
    QString m_failureText;
    QImage m_image;
    State m_state = State::Empty;
    int m_maxHeight = 240;
    int m_generation = 0;
};

} // namespace vx::ui
