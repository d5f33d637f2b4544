#pragma once

// Pictures from web addresses, kept in a small cache for the run. Only
// http and https addresses are fetched; anything else fails at once.

#include <QCoroTask>
#include <QImage>
#include <QPointer>
#include <QString>
#include <QWidget>

namespace vx::ui {

bool isWebImageAddress(const QString &address);

// The decoded picture; throws vx::Error when the address is not a web
// address, the server does not answer 200 or the bytes are no picture.
QCoro::Task<QImage> loadRemoteImage(QString address);
// The cached picture, or a null image.
QImage cachedRemoteImage(const QString &address);
void clearRemoteImageCache();

// A box showing one remote picture: a busy bar while it loads, a
// broken-picture mark (and an optional text) when it fails.
class RemoteImageView final : public QWidget {
    Q_OBJECT
public:
    enum class Fit { Contain, Cover, Stretch };
    enum class State { Empty, Loading, Loaded, Failed };

    explicit RemoteImageView(QWidget *parent = nullptr);

    void setAddress(const QString &address);
    // Shows a local picture at once (a picked file).
    void setImage(const QImage &image);
    void setFit(Fit fit)
    {
        m_fit = fit;
        update();
    }
    void setFailureText(const QString &text)
    {
        m_failureText = text;
        update();
    }
    void setCornerRadius(int radius)
    {
        m_radius = radius;
        update();
    }
    void setPlaceholderColor(const QColor &color)
    {
        m_placeholder = color;
        update();
    }

    State state() const { return m_state; }
    QString address() const { return m_address; }
    QImage image() const { return m_image; }

Q_SIGNALS:
    void stateChanged(State state);

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QCoro::Task<> load(QString address);
    void setState(State state);

    QString m_address;
    QImage m_image;
    State m_state = State::Empty;
    Fit m_fit = Fit::Contain;
    QString m_failureText;
    int m_radius = 0;
    QColor m_placeholder { 0xEE, 0xEE, 0xEE };
    quint64 m_generation = 0;
};

// Draws `image` into `target` by the fit rule (Cover crops, Stretch distorts).
void drawFitted(
    class QPainter &painter, const QImage &image, const QRectF &target, RemoteImageView::Fit fit);

} // namespace vx::ui
