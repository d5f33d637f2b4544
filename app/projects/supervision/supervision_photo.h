#pragma once

#include <QCoroTask>
#include <QHash>
#include <QImage>
#include <QObject>
#include <QString>
#include <QWidget>

class QPainter;
class QTimer;

// A report or site photo 200 pixels high across its width, cropped to fill:
// the received share while it loads, a grey box with an error mark when it
// cannot be loaded (only http and https addresses are fetched), a grey box
// with `emptyText` when there is no address.
class SupervisionPhoto final : public QWidget {
    Q_OBJECT
public:
    enum class State { Empty, Loading, Loaded, Failed };

    explicit SupervisionPhoto(QWidget *parent = nullptr);
    void setCornerRadius(int radius) { m_radius = radius; }
    void setEmptyText(const QString &text) { m_emptyText = text; }
    void setAddress(const QString &address);

    State state() const { return m_state; }
    // -1 while the total is unknown, else 0..1.
    double fraction() const { return m_fraction; }

    // The photo's look in `rect` for a state; `spin` turns the ring while
    // the size is unknown.
    static void paintState(QPainter &p, const QRectF &rect, State state, const QImage &image,
        double fraction, int spin, int radius, const QString &emptyText);

Q_SIGNALS:
    void stateChanged(SupervisionPhoto::State state);

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QCoro::Task<> fetch(QString address, int generation);
    void setState(State state);

    QImage m_image;
    State m_state = State::Empty;
    QString m_emptyText;
    double m_fraction = -1;
    int m_radius = 0;
    int m_generation = 0;
    int m_spin = 0;
};

namespace vx::supervision {

// The same photos drawn by a painted list: a picture is fetched when it is
// first drawn and kept for the list's life, so rows never drawn fetch
// nothing. `view` is repainted as pictures arrive.
class PaintedPhotos final : public QObject {
    Q_OBJECT
public:
    explicit PaintedPhotos(QWidget *view);

    void paint(QPainter &p, const QString &address, const QRectF &rect, int radius,
        const QString &emptyText);
    // Empty for an address never drawn (or none).
    SupervisionPhoto::State state(const QString &address) const;
    // How many addresses were asked for.
    int fetches() const { return m_fetches; }

private:
    struct Picture {
        SupervisionPhoto::State state = SupervisionPhoto::State::Loading;
        double fraction = -1;
        QImage image;
    };
    QCoro::Task<> fetch(QString address);

    QWidget *m_view;
    QHash<QString, Picture> m_pictures;
    QTimer *m_spin;
    int m_angle = 0;
    int m_fetches = 0;
};

} // namespace vx::supervision
