#pragma once

#include <QWidget>

// The assistant's page of the "VX AI" tab.
class VXAIScreen final : public QWidget {
    Q_OBJECT
public:
    explicit VXAIScreen(QWidget *parent = nullptr);
};
