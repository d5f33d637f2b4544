#pragma once

// The cost items of a contract month: the total of one kind from the local
// table, the backend's generic write, and the one cost-item dialog that seven
// descriptors (materials, periodic work, holiday and overtime work,
// allowances, customer relations, machines, wages) turn into seven dialogs.

#include <QAbstractListModel>
#include <QCoroTask>
#include <QIcon>
#include <QListView>
#include <QStyledItemDelegate>
#include <QList>
#include <QPointer>
#include <QString>
#include <QVariantMap>
#include <functional>
#include <memory>
#include <nlohmann/json.hpp>
#include <optional>
#include <vector>

#include "core/number_entry.h"
#include "ui/barrier_dialog.h"

class QBoxLayout;
class QDialog;
class QLabel;
class QLineEdit;
class QPushButton;
class QVBoxLayout;
class QWidget;

// What the contract editor hands a cost dialog, made anew for each "Sửa".
struct HDChiPhiContext {
    QString costType;
    QString nguoiTao;
    std::optional<QString> hopDongID; // none while the contract was never saved
    QString thang;
    QString tenHopDong;
    QString maKinhDoanh;
    std::function<void(const QString &costKey, qint64 total)> onCostUpdated;
};

namespace vx::contracts {

// A line of a cost table as the dialog holds it: the record's fields under
// their column names (lower camel case), absent ones missing or null.
using CostLine = QVariantMap;

enum class CostInput {
    Text, // trimmed; an empty optional text is saved as ""
    Whole, // digits only, a 64-bit integer
    Decimal, // dot notation; what does not read (1,5, inf, nan) is no value
};

// What the number inputs take as they are typed: digits for the whole ones
// (prices, counts), a decimal with one point for the others.
inline const numentry::Rule WholeCostRule { numentry::Form::Whole, false };
inline const numentry::Rule DecimalCostRule { numentry::Form::Decimal, true };

struct CostFormField {
    QString label;
    QString column;
    CostInput kind = CostInput::Text;
    bool required = false;
    int row = 0;
    // Under the field, from its present text (the machine condition's "80%").
    std::function<QString(const QString &)> help = {};
    // A check of its own beside "Bắt buộc": the message, or empty when it passes.
    std::function<QString(const QString &)> check = {};
};

struct CostAmountField {
    QString label; // "Thành tiền: "
    QString column;
    QString afterColumn; // the input the framed box stands after
};

// The form's present inputs, read as the amounts read them.
class CostFormValues {
public:
    explicit CostFormValues(std::function<QString(const QString &)> text)
        : m_text(std::move(text))
    {
    }
    std::optional<qint64> whole(const QString &column) const;
    std::optional<double> decimal(const QString &column) const;

private:
    std::function<QString(const QString &)> m_text;
};

struct CostRowText {
    QString title;
    QString subtitle;
    qint64 amount = 0;
};

// The local table of one kind, type-erased over its record.
struct CostTableOps {
    std::function<QCoro::Task<QList<CostLine>>(QString hopDongID)> byContract;
    std::function<QCoro::Task<qint64>(CostLine line)> insert;
    std::function<QCoro::Task<qint64>(CostLine line)> update;
    std::function<QCoro::Task<qint64>(QString uid)> remove;
    // The edited line with the set values of `changes` (the record's copyWith).
    std::function<CostLine(const CostLine &edited, const CostLine &changes)> copyWith;
    // The record's column map as the backend gets it ("UID", "HopDongID", …).
    std::function<nlohmann::ordered_json(const CostLine &line)> wireData;
};

// Everything that tells one cost kind's dialog from another.
struct CostDescriptor {
    QString key; // "VatLieu"
    QString table; // "LinkVatTu"
    CostTableOps ops;
    QString title; // then the contract name
    QString addHeading;
    QString editHeading;
    QString listHeading; // then the count and " mục)"
    QString emptyText;
    std::vector<CostFormField> fields;
    std::vector<CostAmountField> amounts;
    // The inputs whose every change recomputes the amounts.
    QStringList watched;
    // The amounts, in the order of `amounts`. A kind without one cannot save
    // (its list, edit and delete still work).
    std::function<std::vector<qint64>(const CostFormValues &)> formula;
    std::function<CostRowText(const CostLine &)> rowText;
};

const CostDescriptor &vatLieuDescriptor();
const CostDescriptor &dinhKyDescriptor();
const CostDescriptor &leTetTCDescriptor();
const CostDescriptor &phuCapDescriptor();
const CostDescriptor &ngoaiGiaoDescriptor();
const CostDescriptor &mayMocDescriptor();
const CostDescriptor &luongDescriptor();

// The machine condition's own check: "Bắt buộc" when blank, "Giá trị từ 0
// đến 1" for what is no number or lies outside 0…1; empty when it passes.
QString machineConditionCheck(const QString &text);

// The backend's payloads, keys in order.
nlohmann::ordered_json costWritePayload(
    const QString &table, const QString &action, nlohmann::ordered_json data);
nlohmann::ordered_json costDeletePayload(const QString &table, const QString &uid);

// A decimal as the lists and the edit form write it (2.0, 0.85, 1e-7).
QString costDecimalText(const QVariant &value);

// Icons of the row buttons, drawn: a pencil, a cross, a bin.
enum class RowIcon { Pencil, Cancel, Bin };
QIcon rowIcon(RowIcon kind, const QColor &colour);

// The dialog's lines as rows: title, subtitle and amount come from the kind's
// row text; the edited line is marked by its uid.
class CostLineModel final : public QAbstractListModel {
    Q_OBJECT
public:
    enum Role {
        TitleRole = Qt::UserRole + 1,
        SubtitleRole,
        AmountRole, // qint64
        EditedRole,
        UidRole,
    };

    CostLineModel(std::function<CostRowText(const QVariantMap &)> rowText, QObject *parent);

    void setLines(QList<QVariantMap> lines);
    // Marks the row of `uid` as edited (empty: none); only the two rows that
    // change are redrawn.
    void setEditingUid(const QString &uid);
    const QVariantMap &lineAt(int row) const { return m_lines[row]; }

    int rowCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;

private:
    int rowOfUid(const QString &uid) const;

    std::function<CostRowText(const QVariantMap &)> m_rowText;
    QList<QVariantMap> m_lines;
    QString m_editingUid;
};

// Paints a row as the dialog draws it (tinted while edited) and turns a
// press on its edit or delete button into a request.
class CostLineDelegate final : public QStyledItemDelegate {
    Q_OBJECT
public:
    explicit CostLineDelegate(QObject *parent);

    static constexpr int RowHeight = 60;
    static constexpr int RowGap = 4;
    static QRect editRect(const QRect &row);
    static QRect deleteRect(const QRect &row);

    void paint(QPainter *painter, const QStyleOptionViewItem &option,
        const QModelIndex &index) const override;
    QSize sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const override;
    bool editorEvent(QEvent *event, QAbstractItemModel *model, const QStyleOptionViewItem &option,
        const QModelIndex &index) override;
    bool helpEvent(QHelpEvent *event, QAbstractItemView *view, const QStyleOptionViewItem &option,
        const QModelIndex &index) override;
    // The painted button's tool tip under `at` in a row, or empty.
    static QString toolTipAt(const QRect &row, const QPoint &at, const QModelIndex &index);

Q_SIGNALS:
    void editRequested(int row);
    void deleteRequested(int row);

private:
    QIcon m_pencil, m_cancel, m_bin;
};

// The cost-item dialog of one kind over the editor: form card, list card,
// "Đóng". A save or delete that has started finishes its local write, its
// send and the total for the editor even when the dialog closes meanwhile;
// only what touches the dialog is skipped.
class CostItemDialog final : public vx::ui::BarrierDialog {
    Q_OBJECT
public:
    CostItemDialog(const CostDescriptor &descriptor, HDChiPhiContext context,
        QWidget *parent = nullptr);
    ~CostItemDialog() override;

    const CostDescriptor &descriptor() const { return m_d; }
    bool isLoading() const { return m_isLoading; }
    bool isEditing() const { return m_isEditing; }
    const QList<CostLine> &records() const { return m_records; }
    std::optional<CostLine> editingRecord() const { return m_editingRecord; }
    qint64 amount(int index) const { return m_amounts.at(size_t(index)); }
    QLineEdit *field(const QString &column) const;
    QListView *listView() const { return m_list; }
    CostLineModel *listModel() const { return m_model; }

    QCoro::Task<> _loadRecords();
    void _calculateThanhTien();
    QCoro::Task<> _saveRecord();
    QCoro::Task<> _deleteRecord(QString uid);
    void _enterEditMode(const CostLine &line);
    void _exitEditMode();
    void _clearForm();
    void _showSuccessMessage(const QString &text);
    void _showErrorMessage(const QString &text);

private:
    struct FieldBox {
        CostFormField spec;
        QLineEdit *edit = nullptr;
        QLabel *message = nullptr;
        QLabel *help = nullptr;
    };

    QWidget *buildForm();
    QWidget *buildList();
    void refreshForm();
    void refreshList();
    void refreshEditedRow();
    void refreshAmounts();
    bool runChecks();
    CostLine lineFromForm() const;
    QString text(const QString &column) const;

    const CostDescriptor &m_d;
    HDChiPhiContext m_ctx;

    bool m_isLoading = true;
    bool m_isEditing = false;
    std::optional<CostLine> m_editingRecord;
    QList<CostLine> m_records;
    std::vector<qint64> m_amounts;

    std::vector<FieldBox> m_fields;
    std::vector<QLabel *> m_amountLabels;
    QLabel *m_heading = nullptr;
    QPushButton *m_cancelEdit = nullptr;
    QPushButton *m_save = nullptr;
    QPushButton *m_clear = nullptr;
    QLabel *m_needsContract = nullptr;
    QLabel *m_listHeading = nullptr;
    QWidget *m_progress = nullptr;
    QLabel *m_empty = nullptr;
    // One row per line; while a save runs it is held, and a delete holds "Lưu".
    QListView *m_list = nullptr;
    CostLineModel *m_model = nullptr;
};

} // namespace vx::contracts

// The cost items' shared operations and the dialogs' openers; never made.
class HDChiPhi final {
public:
    HDChiPhi() = delete;

    // The sum of the kind's amount column over the lines of `hopDongID`
    // (whatever their month); 0 without lines or for an unknown key.
    static QCoro::Task<qint64> _calculateTotalCost(QString hopDongID, QString costKey);
    // POSTs the payload to "/universal" as JSON, without authentication;
    // true only for HTTP 200. Never throws: any failure is false.
    static QCoro::Task<bool> _sendDataToServer(nlohmann::ordered_json payload);
    // A new random version-4 id in lower-case text form, the one generator of
    // every cost dialog.
    static QString _uuid();

    using Dialog = vx::contracts::CostItemDialog;

    // Opens the dialog of ctx.costType over `context` (the editor) and returns
    // at once with it; any other text than the seven keys, compared exactly,
    // opens the "Lỗi" alert instead and returns that.
    static QDialog *editCost(QWidget *context, const HDChiPhiContext &ctx);
    static QDialog *_showErrorDialog(QWidget *context);

    static Dialog *_VatLieuDialog(const HDChiPhiContext &ctx, QWidget *parent = nullptr);
    static Dialog *_DinhKyDialog(const HDChiPhiContext &ctx, QWidget *parent = nullptr);
    static Dialog *_LeTetTCDialog(const HDChiPhiContext &ctx, QWidget *parent = nullptr);
    static Dialog *_PhuCapDialog(const HDChiPhiContext &ctx, QWidget *parent = nullptr);
    static Dialog *_NgoaiGiaoDialog(const HDChiPhiContext &ctx, QWidget *parent = nullptr);
    static Dialog *_MayMocDialog(const HDChiPhiContext &ctx, QWidget *parent = nullptr);
    static Dialog *_LuongDialog(const HDChiPhiContext &ctx, QWidget *parent = nullptr);

    // Each shows its dialog over `context` (the editor) through its
    // navigator, 90% of the window each way; a click outside closes it.
    static Dialog *_showVatLieuDialog(QWidget *context, const HDChiPhiContext &ctx);
    static Dialog *_showDinhKyDialog(QWidget *context, const HDChiPhiContext &ctx);
    static Dialog *_showLeTetTCDialog(QWidget *context, const HDChiPhiContext &ctx);
    static Dialog *_showPhuCapDialog(QWidget *context, const HDChiPhiContext &ctx);
    static Dialog *_showNgoaiGiaoDialog(QWidget *context, const HDChiPhiContext &ctx);
    static Dialog *_showMayMocDialog(QWidget *context, const HDChiPhiContext &ctx);
    static Dialog *_showLuongDialog(QWidget *context, const HDChiPhiContext &ctx);

private:
    static Dialog *showOver(QWidget *context, Dialog *dialog);
};
