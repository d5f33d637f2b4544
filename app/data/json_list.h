#pragma once

// The streaming reader of the backend's lists: a JSON array of objects read
// once, front to back, each object handed over as a view of the values its
// record asks for. There is no value tree and no map per object: the keys a
// record reads are planned once (KeyPlan), and each object fills one value per
// planned key.
//
// A value reads as the rules (data/record_rules.h) expect it, the same as
// vx::json::decode gives it: null -> a null QVariant, whole numbers qint64
// (quint64 beyond it), decimals double with their decimal kind kept (26.0 is
// a decimal, not 26), texts QString, nested arrays and objects QVariantList
// and QVariantMap. A key the object lacks gives an invalid QVariant, as
// QVariantMap::value does. Leading U+FEFFs are no part of a key: a key written
// twice, with them or without, is one key, and the later value counts.
//
// The array is parsed in runs of whole elements, so the parser's memory stays
// small whatever the reply's size.

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVariantMap>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string_view>
#include <vector>

namespace vx::data::json {

class KeyPlan {
public:
    KeyPlan();
    ~KeyPlan();
    KeyPlan(KeyPlan &&) noexcept;
    KeyPlan &operator=(KeyPlan &&) noexcept;

    // The slot of `key` (added when new). A case-tolerant key finds its value
    // the way lookupCaseTolerant does (data/record.h): the key as written,
    // lower case, upper case, capitalised, then the first key (in sorted
    // order) equal to it ignoring case.
    int add(const QString &key, bool caseTolerant = false);
    // For these keys a decimal without a fraction reads as the whole number
    // (1500000.0 -> 1500000): lists whose whole figures came back from our own
    // uploads as decimals.
    void readWholeDecimalsAsWhole(const QStringList &keys);
    int size() const;
    // The slot of an exact key already added, or -1.
    int slotOf(const QString &key) const;
    // A text at this slot is kept as its UTF-8 bytes (ObjectView::rawText)
    // and made a QString only when value() asks for it: for rows that store
    // the text unchanged.
    void keepTextRaw(int slot);
    // A number at this slot is kept as read (ObjectView::rawNumber) and made
    // a QVariant only when value() asks for it: for rows that store numbers
    // as they are.
    void keepNumberRaw(int slot);

private:
    friend class ListWalker;
    friend class ObjectView;
    struct Data;
    std::unique_ptr<Data> d;
};

// A text kept as the reply's (unescaped) UTF-8 bytes; they live until the
// visit of its object returns.
struct RawText {
    std::string_view bytes;
    bool present = false;
};

// A number kept as read: a whole number that a qint64 holds, or a decimal
// (as value() would give it); `kind` None when the slot holds none.
struct RawNumber {
    enum Kind : unsigned char { None, Whole, Decimal };
    Kind kind = None;
    qint64 whole = 0;
    double decimal = 0;
};

// One object of the list: the value of each planned key.
class ObjectView {
public:
    ObjectView(const KeyPlan &plan, std::span<QVariant> values, std::span<RawText> raw,
        std::span<RawNumber> numbers)
        : m_plan(plan)
        , m_values(values)
        , m_raw(raw)
        , m_numbers(numbers)
    {
    }
    const QVariant &value(int slot) const
    {
        if (m_raw[size_t(slot)].present)
            makeText(slot);
        else if (m_numbers[size_t(slot)].kind != RawNumber::None)
            makeNumber(slot);
        return m_values[size_t(slot)];
    }
    // The bytes of a text at a slot the plan keeps raw, when the object holds
    // a text there (and value() has not been asked for it).
    const RawText &rawText(int slot) const { return m_raw[size_t(slot)]; }
    // The number at a slot the plan keeps raw, when the object holds one
    // there (and value() has not been asked for it).
    const RawNumber &rawNumber(int slot) const { return m_numbers[size_t(slot)]; }
    // The value of a planned key by name (an invalid QVariant when not planned).
    QVariant value(const QString &key) const;
    // The planned keys that the object holds, as a map (for the few readers
    // that take one).
    QVariantMap toMap() const;

private:
    void makeText(int slot) const;
    void makeNumber(int slot) const;
    const KeyPlan &m_plan;
    std::span<QVariant> m_values;
    std::span<RawText> m_raw;
    std::span<RawNumber> m_numbers;
};

// What a list does with an element that is not an object, when it does not
// simply fail: hears of it (its index and value) and may throw itself.
using NonObject = std::function<void(qsizetype, const QVariant &)>;

// Reads `body` as a JSON array of objects, calling `visit(index, object)` for
// each in order, and gives the number of elements the array held. A body that
// is not JSON, or not an array, or an element that is not an object, throws
// vx::FormatError (before later elements are read); with `nonObject` given,
// such an element goes to it instead and the walk goes on. What `visit` or
// `nonObject` throws passes through. `everyRun`, when given, is called after
// each run of parsed elements with the number read so far.
qsizetype readObjects(const QByteArray &body, const KeyPlan &plan,
    const std::function<void(qsizetype, const ObjectView &)> &visit,
    const std::function<void(qsizetype)> &everyRun = {}, const NonObject &nonObject = {});

// Every element of a JSON array as its value (the kinds above): for the short
// lists of names that feed no table. Not JSON or not an array throws
// vx::FormatError.
QVariantList readValues(const QByteArray &body);

// The text of the array under `key` when `body` is a JSON object holding one
// there (replies that wrap their list: {"data": [...]}); nullopt otherwise,
// including a body that is not JSON. The key is found as in readObjects: the
// last of its spellings with and without leading U+FEFFs counts.
std::optional<QByteArray> listMember(const QByteArray &body, const QString &key);

// As readObjects, but an element that is not an object is left out: it is
// told to `skipped(index)` and the list goes on (for steps that log and skip
// a bad element). Indexes count every element of the array.
void readObjectsSkipping(const QByteArray &body, const KeyPlan &plan,
    const std::function<void(qsizetype, const ObjectView &)> &visit,
    const std::function<void(qsizetype)> &skipped,
    const std::function<void(qsizetype)> &everyRun = {});

// The user's text for the element at `index` (counted from 0) of a
// downloaded list that is not an object; people count from 1.
QString notAnObjectText(qsizetype index);

// Whether the body opens a JSON array (after blanks): for steps that name a
// reply that is no list in their own words before reading it.
bool opensList(const QByteArray &body);

} // namespace vx::data::json
