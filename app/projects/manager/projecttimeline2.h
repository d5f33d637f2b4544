#pragma once

#include <QString>
#include <QWidget>

// The report photos of the local task history, one after another; `username`
// (lower case) is whose history it downloads.
class ImageSlideshow final : public QWidget {
    Q_OBJECT
public:
    explicit ImageSlideshow(QString username, QWidget *parent = nullptr);
    QString username() const { return m_username; }

private:
    QString m_username;
};
