#pragma once

// The lines of one uniform order as painted rows of one model: in the order's
// table, the employee, then shirt, trousers, shoes and other in share-weighted
// columns, and in a draft a bin at the right; in the approvers' details, a
// card per line. An order of thousands of lines makes no widget per line.

#include <QAbstractListModel>
#include <QList>
#include <QListView>
#include <vector>

#include "data/models/orders_models.h"
#include "projects/planning/tap_gate.h"

namespace vx::uniforms {

// Column shares of the line rows and of the headings above them.
inline constexpr int EmployeeShare = 3;
inline constexpr int GarmentShare = 2;
inline constexpr int BinWidth = 40;

class UniformLinesModel final : public QAbstractListModel {
    Q_OBJECT
public:
    using QAbstractListModel::QAbstractListModel;
    void setLines(QList<ChiTietDPModel> lines);
    const QList<ChiTietDPModel> &lines() const { return m_lines; }
    int rowCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;

    // Heights measured at `width`; a new width or new lines measure again.
    int cachedHeight(int row, int width) const;
    void storeHeight(int row, int width, int height) const;

private:
    QList<ChiTietDPModel> m_lines;
    mutable std::vector<int> m_heights;
    mutable int m_measuredWidth = -1;
};

class UniformLinesView final : public QListView {
    Q_OBJECT
public:
    enum class Look { Table, Cards };
    explicit UniformLinesView(bool withBins, QWidget *parent = nullptr);
    // Cards have no bins.
    UniformLinesView(Look look, QWidget *parent);
    Look look() const { return m_look; }
    void setLines(QList<ChiTietDPModel> lines);
    const QList<ChiTietDPModel> &lines() const { return m_model->lines(); }
    bool hasBins() const { return m_withBins; }
    // One delete at a time: the bins answer only while enabled.
    void setBinsEnabled(bool on);
    bool binsEnabled() const { return m_binsEnabled; }

    // Where a row's bin and the row itself are drawn, in the viewport.
    QRect binRect(int row) const;
    QRect rowRect(int row) const;
    // A row's cell texts in drawing order: name, code, then for each garment
    // its kind and "Size: …", or "-" without a kind.
    static QStringList cellTexts(const ChiTietDPModel &line);
    // A card's texts in drawing order: name, "Mã NV: …", then "Áo: kind -
    // Size …" for each garment with a kind, and "Ghi chú: …".
    static QStringList cardTexts(const ChiTietDPModel &line);

Q_SIGNALS:
    void lineTapped(int row);
    void binTapped(int row);

protected:
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    bool viewportEvent(QEvent *event) override;

private:
    UniformLinesView(Look look, bool withBins, QWidget *parent);
    // 1 on a row's bin, 0 elsewhere; `row` -1 off the rows.
    int areaAt(const QPoint &at, int *row) const;

    UniformLinesModel *m_model;
    Look m_look;
    bool m_withBins;
    bool m_binsEnabled = true;
    vx::planning::TapGate m_taps;
};

} // namespace vx::uniforms
