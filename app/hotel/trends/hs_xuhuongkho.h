#pragma once

// The warehouse dashboard "Xu hướng Kho": a month's receipts and issues by
// day, the current stock, and the batches expiring soon or not issued for a
// long time, filtered by month, warehouse and product.

#include <QCoroTask>
#include <QWidget>

#include "hotel/trends/kho_dashboard.h"

class QComboBox;
class QStackedWidget;
class QToolButton;
class QVBoxLayout;

namespace vx::hotel::trends {

struct KhoScreenState {
    bool isLoading = true;
    QStringList availableMonths;
    KhoFilters filters;
    KhoInputs data;
    QList<KhoModel> khoOptions;
    QList<DSHangModel> productOptions;
    KhoFigures figures;
};

} // namespace vx::hotel::trends

class HSXuHuongKHOScreen final : public QWidget {
    Q_OBJECT
public:
    using State = vx::hotel::trends::KhoScreenState;

    explicit HSXuHuongKHOScreen(QWidget *parent = nullptr);
    ~HSXuHuongKHOScreen() override;

    const State &state() const { return m_state; }

    // Reads the four tables and recomputes; the refresh action runs it too.
    QCoro::Task<> loadInitialData();
    // The filters: each recomputes on the lists in memory.
    void chooseMonth(const QString &month);
    void chooseKho(const std::optional<QString> &khoHangID);
    void chooseProduct(const std::optional<QString> &uid);

    QToolButton *refreshButton() const { return m_refresh; }
    // The scrolling body with its six cards (rebuilt at every redraw).
    QWidget *content() const { return m_content; }

Q_SIGNALS:
    void redrawn();

private:
    void processWarehouseData();
    void redraw();
    void buildContent();
    void notify(const QString &text);

    State m_state;
    QToolButton *m_refresh = nullptr;
    QStackedWidget *m_stack = nullptr;
    QWidget *m_content = nullptr;
};
