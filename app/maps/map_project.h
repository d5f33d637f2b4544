#pragma once

#include <QString>
#include <QWidget>

// The list of site floor maps; `username` is the signed-in user's name or
// the empty text.
class MapProjectScreen final : public QWidget {
    Q_OBJECT
public:
    explicit MapProjectScreen(QString username, QWidget *parent = nullptr);

    QString username() const { return m_username; }

private:
    QString m_username;
};
