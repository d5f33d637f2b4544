#pragma once

#include <QWidget>

// The entry page of the contracts module.
class HDPage final : public QWidget {
    Q_OBJECT
public:
    explicit HDPage(QWidget *parent = nullptr);
};
