#pragma once

#include <QWidget>

// The company news panel beside the launcher.
class NewsSection final : public QWidget {
    Q_OBJECT
public:
    explicit NewsSection(QWidget *parent = nullptr);
};
