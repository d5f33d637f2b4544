#pragma once

#include <QCoroTask>
#include <QImage>
#include <QString>
#include <QWidget>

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
