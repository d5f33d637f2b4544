#pragma once

#include <QCoroTask>
#include <QHash>
#include <QPointer>
#include <QVariantMap>
#include <QWidget>
#include <nlohmann/json.hpp>
#include <optional>

#include "contracts/hd_moi.h"
#include "data/models/contracts_models.h"

class QComboBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QToolButton;

namespace vx::ui {
class PageHeader;
}

// The contract editor's page: one new monthly contract, or an existing one,
// sent to the backend and never written locally (the next contracts download
// brings it). It reads its route arguments once, at construction: "contract"
// (the record, used only with "isEdit"), "isEdit", "username", "userRole",
// "currentPeriod", "nextPeriod" ("selectedPeriod" is accepted and not used).
// Without an argument map it shows an empty new contract that cannot be
// saved (no month). It closes with the result true after a successful save.
class HDMoiScreen final : public QWidget {
    Q_OBJECT
public:
    explicit HDMoiScreen(
        std::optional<QVariantMap> arguments = std::nullopt, QWidget *parent = nullptr);
    ~HDMoiScreen() override;

    const QVariantMap &arguments() const { return m_arguments; }
    bool argumentsRead() const { return m_argumentsRead; }
    bool isEdit() const { return m_isEdit; }
    // Fixed by the arguments: see vx::contracts::_canEditThang.
    bool _canEditThang() const { return m_canEdit; }
    bool isSaving() const { return m_saving; }
    bool isFetchingCode() const { return m_fetchingCode; }
    QString selectedMonth() const { return m_selectedMonth; }
    // The region, status, kind or net region chosen ("vungMien", "trangThai",
    // "loaiHinh", "netVung").
    QString selection(const QString &column) const { return m_selections.value(column); }
    const vx::contracts::HDMoiFigures &figures() const { return *m_figures; }

    // The form's inputs by column: a one-line field, a multi-line one, a
    // selection ("thang" for the month of a new contract).
    QLineEdit *lineField(const QString &column) const;
    QPlainTextEdit *areaField(const QString &column) const;
    QComboBox *selectionBox(const QString &column) const;
    QString fieldText(const QString &column) const;

    vx::contracts::HDMoiEntries entries() const;
    nlohmann::ordered_json _prepareContractData() const;
    qint64 _getUpdatedCostValue(const QString &costKey) const;

    QCoro::Task<> _saveContract();
    QCoro::Task<> _fetchMaKinhDoanh();
    QCoro::Task<> _selectStartDate();
    QCoro::Task<> _selectEndDate();
    void _editCostType(const QString &costKey);
    void _onCostUpdated(const QString &costKey, qint64 total);
    // Runs every field's check and shows its message; true when all pass.
    bool validateForm();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void readArguments(const QVariantMap &arguments);
    void fillFromContract();
    void buildPage();
    QWidget *buildBasicInfoCard();
    QWidget *buildWorkerInfoCard();
    QWidget *buildRevenueInfoCard();
    QWidget *buildContractPeriodCard();
    QWidget *buildCostsCalculationsCard();
    QWidget *buildAdditionalInfoCard();
    QWidget *buildWorkerShiftsCard();

    QWidget *textCell(const QString &label, const char *column, int lines = 1,
        const QString &suffix = {}, const QString &hint = {});
    QWidget *selectionCell(const QString &label, const char *column, const QStringList &fixed);
    QWidget *dateCell(const QString &label, const char *column);
    QWidget *figureRow(const QString &label, const char *key, QWidget *parent);
    void setFieldText(const QString &column, const QString &text);
    void refillSelection(const QString &column);
    void recompute();
    void refreshFigures();
    void refreshCosts();
    void refreshSaveState();
    void refreshFetchState();
    void filterTaxCode(const QString &typed);
    void guardNumber(const QString &column, const vx::numentry::Rule &rule);
    vx::contracts::HDMoiInputs inputs() const;
    QCoro::Task<> selectDate(bool start);

    // Arguments.
    QVariantMap m_arguments;
    bool m_argumentsRead = false;
    std::optional<LinkHopDongModel> m_contract;
    bool m_isEdit = false;
    QString m_username;
    QString m_userRole;
    QString m_currentPeriod;
    QString m_nextPeriod;
    bool m_canEdit = true;

    // State.
    std::optional<QDate> m_startDate;
    std::optional<QDate> m_endDate;
    QString m_selectedMonth;
    QHash<QString, QString> m_selections;
    QHash<QString, QStringList> m_fixedChoices;
    bool m_saving = false;
    bool m_fetchingCode = false;
    // Set while the form is filled from the record: its own changes recompute nothing.
    bool m_filling = false;
    vx::contracts::HDMoiFigures *m_figures;

    // Widgets.
    vx::ui::PageHeader *m_header = nullptr;
    QToolButton *m_saveButton = nullptr;
    QWidget *m_savingRing = nullptr;
    QLabel *m_lock = nullptr;
    QToolButton *m_fetchButton = nullptr;
    QWidget *m_fetchRing = nullptr;
    QComboBox *m_monthBox = nullptr;
    QLabel *m_workersLine = nullptr;
    QHash<QString, QWidget *> m_fields;
    QHash<QString, QComboBox *> m_selectBoxes;
    QHash<QString, QLabel *> m_messages;
    QHash<QString, QLabel *> m_figureLabels;
    QHash<QString, QLabel *> m_costLabels;
    QHash<QString, QToolButton *> m_dateButtons;
};
