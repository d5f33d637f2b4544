#pragma once

// The customer's contact persons as painted cards: the editor's drafts (with
// their painted edit and delete buttons) and the detail dialog's stored
// contacts (with the painted phone link). One model and one delegate each.

#include <QAbstractListModel>
#include <QStyledItemDelegate>

#include "data/models/customers_models.h"
#include "hotel/hub/hs_customer_editor.h"

namespace vx::hotel {

class CardView;

enum ContactCardRole {
    ContactTitleRole = Qt::UserRole + 1, // the job title, or empty
    ContactReachRole, // phone and e-mail joined by " • ", or empty
    ContactRowsRole, // the detail rows, each label followed by its value
    ContactPhoneRole, // the phone a tap on the card's phone calls, or empty
};

// ---------------------------------------------------------------- drafts

class ContactDraftModel final : public QAbstractListModel {
    Q_OBJECT
public:
    using QAbstractListModel::QAbstractListModel;
    void setDrafts(QList<KhachHangContactDraft> drafts);
    const KhachHangContactDraft &draft(int row) const { return m_drafts.at(row); }

    int rowCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;

private:
    QList<KhachHangContactDraft> m_drafts;
};

// A draft's card: the name in bold, the job title, the phone and e-mail
// line, and at its right end the edit and the red delete button.
class ContactDraftDelegate final : public QStyledItemDelegate {
    Q_OBJECT
public:
    enum Area { EditArea, DeleteArea };
    using QStyledItemDelegate::QStyledItemDelegate;
    static QList<QRect> areas(const QRect &cell);

    void paint(QPainter *painter, const QStyleOptionViewItem &option,
        const QModelIndex &index) const override;
    QSize sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const override;
};

// ---------------------------------------------------------------- stored

// A stored contact's detail rows in their order, each only when its value is
// not empty, and none at all when sex, phone, e-mail and source are empty.
struct ContactDetailRow {
    QString label, value;
    bool phone = false;
};
QList<ContactDetailRow> contactDetailRows(const data::KhachHangContactModel &contact);

class StoredContactModel final : public QAbstractListModel {
    Q_OBJECT
public:
    using QAbstractListModel::QAbstractListModel;
    void setContacts(QList<data::KhachHangContactModel> contacts);
    const data::KhachHangContactModel &contact(int row) const { return m_contacts.at(row); }

    int rowCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;

private:
    QList<data::KhachHangContactModel> m_contacts;
};

// A stored contact's card: the avatar letter, the name, the job title and
// the detail rows, the phone blue and underlined.
class StoredContactDelegate final : public QStyledItemDelegate {
    Q_OBJECT
public:
    enum Area { PhoneArea };
    using QStyledItemDelegate::QStyledItemDelegate;
    static QList<QRect> areas(
        const data::KhachHangContactModel &contact, const QRect &cell, const QFont &base);

    void paint(QPainter *painter, const QStyleOptionViewItem &option,
        const QModelIndex &index) const override;
    QSize sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const override;
};

} // namespace vx::hotel
