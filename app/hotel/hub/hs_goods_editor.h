#pragma once

#include <optional>

#include "hotel/hub/hs_goods.h"
#include "ui/barrier_dialog.h"

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QVBoxLayout;

namespace vx::hotel {

// The add/edit form of one product. Confirming checks the required fields,
// hands the new record to `confirmed` and closes; the save runs elsewhere.
class GoodsEditorDialog final : public ui::BarrierDialog {
    Q_OBJECT
public:
    GoodsEditorDialog(std::optional<data::DSHangModel> record, const GoodsOptions &options, QWidget *parent = nullptr);

    bool isAdding() const { return !m_record.has_value(); }
    const std::optional<data::DSHangModel> &original() const { return m_record; }

    QLineEdit *uidField() const { return m_uid; }
    QLineEdit *codeField() const { return m_code; }
    QLineEdit *skuField() const { return m_sku; }
    QLineEdit *nameField() const { return m_name; }
    QComboBox *categoryBox() const { return m_category; }
    QLineEdit *materialField() const { return m_material; }
    QLineEdit *colourField() const { return m_colour; }
    QComboBox *brandBox() const { return m_brand; }
    QComboBox *supplierBox() const { return m_supplier; }
    QComboBox *unitBox() const { return m_unit; }
    QLineEdit *originField() const { return m_origin; }
    QCheckBox *termBox() const { return m_term; }
    QCheckBox *consumableBox() const { return m_consumable; }

    // The confirm button's action: false (with the message shown) when a
    // check fails.
    bool confirm();
    // The record the form holds now.
    data::DSHangModel formRecord() const;
    // The first failing check's message; empty when all pass.
    QString validationMessage() const;

Q_SIGNALS:
    void confirmed(const vx::data::DSHangModel &record);

private:
    bool m_confirmed = false;
    void updateUid();
    QComboBox *addChoice(class QVBoxLayout *form, const QString &label, const QString &hint, QStringList options,
        const QString &fallback, const std::optional<QString> &value, const QString &error, const QString &name);

    std::optional<data::DSHangModel> m_record;
    QLineEdit *m_uid;
    QLineEdit *m_code;
    QLineEdit *m_sku;
    QLineEdit *m_name;
    QComboBox *m_category = nullptr;
    QLineEdit *m_material;
    QLineEdit *m_colour;
    QComboBox *m_brand = nullptr;
    QComboBox *m_supplier = nullptr;
    QComboBox *m_unit = nullptr;
    QLineEdit *m_origin;
    QCheckBox *m_term;
    QCheckBox *m_consumable;
};

} // namespace vx::hotel
