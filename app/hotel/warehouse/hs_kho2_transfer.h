#pragma once

// Moving a batch of the warehouse onto a shelf of the map: the list of
// batches that may move there, searchable, and the confirmation.

#include <QDialog>
#include <QPointer>
#include <QWidget>
#include <functional>

#include "hotel/warehouse/hs_kho2.h"

class QLabel;
class QLineEdit;
class QPushButton;
class QStackedWidget;
class QVBoxLayout;

namespace vx::warehouse {

// A line of text with its matching runs drawn bold on gold; the runs are
// drawn as plain text, whatever characters they hold.
class HighlightedText final : public QWidget {
    Q_OBJECT
public:
    HighlightedText(const QString &text, const QString &query, const QFont &base, const QColor &colour,
        QWidget *parent = nullptr);
    const QList<TextRun> &runs() const { return m_runs; }
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QList<TextRun> m_runs;
    QFont m_base;
    QColor m_colour;
};

class SearchableBatchList final : public QWidget {
    Q_OBJECT
public:
    using Confirm = std::function<void(const vx::data::LoHangModel &)>;
    SearchableBatchList(QList<vx::data::LoHangModel> batches, Locations targets, Confirm confirm,
        QWidget *parent = nullptr);
    QLineEdit *searchField() const { return m_search; }
    QString searchText() const { return m_query; }
    void setSearchText(const QString &text);
    // The batches shown under the current search.
    QList<vx::data::LoHangModel> shown() const;
    QLabel *countLabel() const { return m_count; }

private:
    void rebuild();

    QList<vx::data::LoHangModel> m_batches;
    Locations m_targets;
    Confirm m_confirm;
    QString m_query;
    QLineEdit *m_search;
    QLabel *m_count;
    QPushButton *m_clearFilter;
    QWidget *m_list;
    QVBoxLayout *m_listLayout;
};

class BatchTransferDialog final : public QDialog {
    Q_OBJECT
public:
    BatchTransferDialog(HSKho2Screen *screen, QString shelf, Locations targets, QWidget *parent);
    SearchableBatchList *list() const { return m_list; }
    // Opens the confirmation for the batch, or says that there is no target.
    QDialog *showConfirmation(const vx::data::LoHangModel &batch);

private:
    QCoro::Task<> load();

    QPointer<HSKho2Screen> m_screen;
    QString m_shelf;
    Locations m_targets;
    QStackedWidget *m_body;
    SearchableBatchList *m_list = nullptr;
};

// "Kệ A - 2", or "Chung" when the target has no shelf level.
QString transferTargetText(const Location &target);

} // namespace vx::warehouse
