#include "data/json_list.h"

#include <QVariantList>
#include <algorithm>
#include <array>
#include <charconv>
#include <cfloat>
#include <cmath>
#include <cstring>
#include <simdjson.h>
#include <string>
#include <string_view>
#include <unordered_map>

#include "core/errors.h"
#include "core/json_variant.h"
#include "core/utf8_text.h"

namespace vx::data::json {

namespace od = simdjson::ondemand;

namespace {

struct Target {
    int slot;
    int rank; // 0 exact, 1 lower, 2 upper, 3 capitalised (case-tolerant keys)
};

struct KeyHash {
    using is_transparent = void;
    size_t operator()(std::string_view s) const { return std::hash<std::string_view> {}(s); }
};

using TargetMap = std::unordered_map<std::string, std::vector<Target>, KeyHash, std::equal_to<>>;

// The ignore-case rank: after every spelling the plan names.
constexpr int kAnyCase = 4;
constexpr int kUnset = 127;

// How long a run of elements grows before it is parsed: the parser's buffers
// are sized by it, not by the reply.
constexpr size_t kRunBytes = 1 << 20;

// How deep a field's value sits: inside the list and its object.
constexpr int kFieldDepth = 2;

QString capitalised(const QString &name)
{
    return name.isEmpty() ? name : name.left(1).toUpper() + name.mid(1).toLower();
}

[[noreturn]] void notJson(const char *what)
{
    throw vx::FormatError(QStringLiteral("Dữ liệu tải về không phải JSON hợp lệ."),
        QStringLiteral("not JSON: ") + QLatin1String(what));
}

// A number token as JSON writes it: -?(0|[1-9][0-9]*)(.[0-9]+)?([eE][+-]?[0-9]+)?
bool isJsonNumber(std::string_view t)
{
    size_t i = 0;
    const auto digits = [&] {
        const size_t from = i;
        while (i < t.size() && t[i] >= '0' && t[i] <= '9')
            ++i;
        return i > from;
    };
    if (i < t.size() && t[i] == '-')
        ++i;
    if (i < t.size() && t[i] == '0')
        ++i;
    else if (!digits())
        return false;
    if (i < t.size() && t[i] == '.' && (++i, !digits()))
        return false;
    if (i < t.size() && (t[i] == 'e' || t[i] == 'E')) {
        ++i;
        if (i < t.size() && (t[i] == '+' || t[i] == '-'))
            ++i;
        if (!digits())
            return false;
    }
    return i == t.size();
}

// Whether a number token that no double holds lies below the smallest one
// (rather than past the largest): its first significant digit sits hundreds
// of places after the point.
bool belowEveryDouble(std::string_view t)
{
    const size_t end = t.find_first_of("eE");
    const std::string_view digits = t.substr(0, end);
    long long order = 0; // the place of the first significant digit, 1 = units
    bool significant = false;
    bool fraction = false;
    for (const char c : digits) {
        if (c == '.') {
            fraction = true;
        } else if (c >= '1' && c <= '9' && !significant) {
            significant = true;
            if (fraction)
                break;
            ++order;
        } else if (c >= '0' && c <= '9') {
            if (significant && !fraction)
                ++order;
            else if (!significant && fraction)
                --order;
        }
    }
    if (end != std::string_view::npos) {
        std::string_view e = t.substr(end + 1);
        const bool negative = !e.empty() && e.front() == '-';
        if (!e.empty() && (e.front() == '-' || e.front() == '+'))
            e.remove_prefix(1);
        long long exponent = 0;
        for (const char c : e)
            exponent = std::min(exponent * 10 + (c - '0'), 1000000LL);
        order += negative ? -exponent : exponent;
    }
    return order < 0;
}

// The double nearest to the token, as the tree decoder reads it (a number
// below the smallest double reads as zero, one past the largest fails).
QVariant decimalOf(std::string_view raw)
{
    while (!raw.empty() && (raw.back() == ' ' || raw.back() == '\n' || raw.back() == '\r' || raw.back() == '\t'))
        raw.remove_suffix(1);
    double d = 0;
    if (!isJsonNumber(raw))
        notJson("number");
    const auto res = std::from_chars(raw.data(), raw.data() + raw.size(), d);
    if (res.ec == std::errc::result_out_of_range && belowEveryDouble(raw))
        return raw.front() == '-' ? -0.0 : 0.0;
    if (res.ec != std::errc() || res.ptr != raw.data() + raw.size())
        notJson("number");
    return d;
}

// The significant digits up to which simdjson's double is taken as it is:
// every double's shortest text has at most 17. simdjson rounds correctly up to
// 19, but the packaged version gives 0.0 for one of more than 19 (0.0017 for
// 0.1234567890123456789012).
constexpr int kTrustedDigits = 17;

// Whether `d`, simdjson's reading of the decimal token `raw`, is the double
// the tree decoder reads: few enough significant digits and a normal double
// (below the smallest normal one, and for a zero of a token that is not all
// zeros, the text is read again). Costs a scan of the token's digits.
bool trustedDecimal(std::string_view raw, double d)
{
    int significant = 0;
    for (const char c : raw) {
        if (c >= '1' && c <= '9')
            ++significant;
        else if (c == '0')
            significant += significant > 0;
        else if (c != '.' && c != '-')
            break; // the exponent, or blanks after the token
    }
    if (significant == 0)
        return d == 0 && std::signbit(d) == (raw.front() == '-');
    return significant <= kTrustedDigits && std::fabs(d) >= DBL_MIN && std::isfinite(d);
}

// The number as a value; with `raw` given, a qint64 or a decimal goes there
// instead (and the value is invalid).
QVariant numberOf(od::value &v, RawNumber *raw = nullptr)
{
    const std::string_view token = v.raw_json_token();
    od::number n;
    if (v.get_number().get(n) != simdjson::SUCCESS)
        return decimalOf(token); // whole numbers past 64 bits, as the tree decoder reads them
    double d = 0;
    switch (n.get_number_type()) {
    case od::number_type::signed_integer:
        if (raw) {
            *raw = { RawNumber::Whole, n.get_int64(), 0 };
            return {};
        }
        return qint64(n.get_int64());
    case od::number_type::unsigned_integer:
        return quint64(n.get_uint64());
    case od::number_type::floating_point_number:
        d = n.get_double();
        if (!trustedDecimal(token, d))
            d = decimalOf(token).toDouble();
        break;
    }
    if (raw) {
        *raw = { RawNumber::Decimal, 0, d };
        return {};
    }
    return d;
}

QString textOf(std::string_view s)
{
    return vx::utf8Text(s.data(), qsizetype(s.size()));
}

// A key without its leading U+FEFFs, however many: "\uFEFFuid" and "uid" name
// one key (the later in the object counts), as in the tree decoder.
std::string_view unmarked(std::string_view key)
{
    while (key.starts_with("\xEF\xBB\xBF"))
        key.remove_prefix(3);
    return key;
}

QString keyOf(std::string_view s)
{
    s = unmarked(s);
    return QString::fromUtf8(s.data(), qsizetype(s.size()));
}

// A value read whole, every part checked, also when it is not kept (`keep`
// false: the value of a key no record reads, which must still be JSON).
// Nesting past the limit fails instead of running out of stack.
QVariant valueOf(od::value v, int depth = 0, bool keep = true)
{
    switch (v.type()) {
    case od::json_type::null:
        if (!v.is_null())
            notJson("null");
        return QVariant::fromValue(nullptr);
    case od::json_type::boolean:
        return bool(v.get_bool());
    case od::json_type::number:
        return numberOf(v);
    case od::json_type::string: {
        const std::string_view text = v.get_string();
        return keep ? textOf(text) : QVariant();
    }
    case od::json_type::array: {
        if (depth >= vx::json::kMaxNesting)
            notJson("nested too deep");
        QVariantList list;
        for (auto item : v.get_array()) {
            QVariant element = valueOf(item.value(), depth + 1, keep);
            if (keep)
                list.append(std::move(element));
        }
        return list;
    }
    case od::json_type::object: {
        if (depth >= vx::json::kMaxNesting)
            notJson("nested too deep");
        QVariantMap map;
        for (auto field : v.get_object()) {
            const std::string_view name = field.unescaped_key();
            const QString key = keep ? keyOf(name) : QString();
            QVariant value = valueOf(field.value(), depth + 1, keep);
            if (keep)
                map.insert(key, std::move(value));
        }
        return map;
    }
    }
    notJson("value");
}

QVariant valueOfNumber(const RawNumber &n)
{
    return n.kind == RawNumber::Whole ? QVariant(n.whole) : QVariant(n.decimal);
}

// 2^63 is the first double past qint64.
bool isWhole(double d)
{
    return std::isfinite(d) && d == std::trunc(d) && std::fabs(d) < 9.2233720368547758e18;
}

void wholeIfIntegral(QVariant &v)
{
    if (v.typeId() == QMetaType::Double && isWhole(v.toDouble()))
        v = QVariant::fromValue(qint64(v.toDouble()));
}

void wholeIfIntegral(RawNumber &n)
{
    if (n.kind == RawNumber::Decimal && isWhole(n.decimal))
        n = { RawNumber::Whole, qint64(n.decimal), 0 };
}

bool isBlank(char c) { return c == ' ' || c == '\n' || c == '\r' || c == '\t'; }

// The bytes that open or close a text, an object or an array.
constexpr auto kNesting = [] {
    std::array<bool, 256> on {};
    for (const unsigned char c : { '"', '{', '}', '[', ']' })
        on[c] = true;
    return on;
}();

// The quote that closes the text opened at `open`: the next quote after an
// even number of backslashes (none, or pairs of escaped backslashes).
size_t closingQuote(const char *p, size_t open, size_t n)
{
    size_t from = open + 1;
    for (;;) {
        const void *hit = from < n ? std::memchr(p + from, '"', n - from) : nullptr;
        if (!hit)
            notJson("unterminated text");
        const size_t quote = size_t(static_cast<const char *>(hit) - p);
        size_t slashes = 0;
        while (quote - slashes > open + 1 && p[quote - slashes - 1] == '\\')
            ++slashes;
        if (slashes % 2 == 0)
            return quote;
        from = quote + 1;
    }
}

// A text whose bytes are valid UTF-8 reads back byte for byte from the
// QString made of it. simdjson checks the reply, but an escaped lone
// surrogate can unescape to bytes that are not: those go the QString way
// (which replaces them). Such bytes start with 0xED, rare outside Hangul.
bool keepsBytes(std::string_view s)
{
    return std::memchr(s.data(), 0xED, s.size()) == nullptr || simdjson::validate_utf8(s.data(), s.size());
}

} // namespace

struct KeyPlan::Data {
    std::vector<QString> keys;
    std::vector<bool> wholeDecimal;
    std::vector<bool> rawText;
    std::vector<bool> rawNumber;
    TargetMap targets;
    // Case-tolerant slots that also take any key equal ignoring case.
    std::vector<std::pair<int, QString>> anyCase;

    void addTarget(const QString &spelling, Target t)
    {
        auto &list = targets[spelling.toStdString()];
        for (const Target &have : list)
            if (have.slot == t.slot)
                return; // a spelling equal to an earlier one of the same key
        list.push_back(t);
    }
};

KeyPlan::KeyPlan() : d(std::make_unique<Data>()) {}
KeyPlan::~KeyPlan() = default;
KeyPlan::KeyPlan(KeyPlan &&) noexcept = default;
KeyPlan &KeyPlan::operator=(KeyPlan &&) noexcept = default;

int KeyPlan::add(const QString &key, bool caseTolerant)
{
    if (!caseTolerant) {
        const int have = slotOf(key);
        if (have >= 0)
            return have;
    }
    const int slot = int(d->keys.size());
    d->keys.push_back(key);
    d->wholeDecimal.push_back(false);
    d->rawText.push_back(false);
    d->rawNumber.push_back(false);
    d->addTarget(key, { slot, 0 });
    if (caseTolerant) {
        d->addTarget(key.toLower(), { slot, 1 });
        d->addTarget(key.toUpper(), { slot, 2 });
        d->addTarget(capitalised(key), { slot, 3 });
        if (key.size() > 1)
            d->anyCase.emplace_back(slot, key.toLower());
    }
    return slot;
}

void KeyPlan::readWholeDecimalsAsWhole(const QStringList &keys)
{
    for (const QString &key : keys) {
        const int slot = slotOf(key);
        if (slot >= 0)
            d->wholeDecimal[size_t(slot)] = true;
    }
}

void KeyPlan::keepTextRaw(int slot) { d->rawText[size_t(slot)] = true; }

void KeyPlan::keepNumberRaw(int slot) { d->rawNumber[size_t(slot)] = true; }

int KeyPlan::size() const { return int(d->keys.size()); }

int KeyPlan::slotOf(const QString &key) const
{
    const auto it = d->targets.find(std::string_view(key.toStdString()));
    if (it == d->targets.end())
        return -1;
    for (const Target &t : it->second)
        if (t.rank == 0 && d->keys[size_t(t.slot)] == key)
            return t.slot;
    return -1;
}

QVariant ObjectView::value(const QString &key) const
{
    const int slot = m_plan.slotOf(key);
    return slot < 0 ? QVariant() : value(slot);
}

void ObjectView::makeText(int slot) const
{
    RawText &raw = m_raw[size_t(slot)];
    m_values[size_t(slot)] = textOf(raw.bytes);
    raw.present = false;
}

void ObjectView::makeNumber(int slot) const
{
    RawNumber &n = m_numbers[size_t(slot)];
    m_values[size_t(slot)] = valueOfNumber(n);
    n.kind = RawNumber::None;
}

QVariantMap ObjectView::toMap() const
{
    QVariantMap out;
    for (int i = 0; i < m_plan.size(); ++i)
        if (const QVariant &v = value(i); v.isValid())
            out.insert(m_plan.d->keys[size_t(i)], v);
    return out;
}

class ListWalker {
public:
    ListWalker(const KeyPlan &plan,
        const std::function<void(qsizetype, const ObjectView &)> &visit, const NonObject &nonObject)
        : m_plan(*plan.d)
        , m_visit(visit)
        , m_nonObject(nonObject)
        , m_values(m_plan.keys.size())
        , m_raw(m_plan.keys.size())
        , m_numbers(m_plan.keys.size())
        , m_stored(m_plan.keys.size(), Stored::Nothing)
        , m_ranks(m_plan.keys.size(), kUnset)
        , m_anyCaseKeys(m_plan.keys.size())
        , m_planRef(plan)
    {
    }

    // Parses "[" + run + "]" and visits its objects.
    void readRun(const char *run, size_t size)
    {
        const size_t needed = size + 2 + simdjson::SIMDJSON_PADDING;
        if (m_buffer.size() < needed)
            m_buffer.resize(needed);
        m_buffer[0] = '[';
        std::memcpy(m_buffer.data() + 1, run, size);
        m_buffer[size + 1] = ']';
        std::memset(m_buffer.data() + size + 2, 0, simdjson::SIMDJSON_PADDING);
        const simdjson::padded_string_view text(m_buffer.data(), size + 2, m_buffer.size());
        try {
            od::document doc = m_parser.iterate(text);
            for (auto element : doc.get_array()) {
                od::value v = element.value();
                if (v.type() != od::json_type::object) {
                    if (!m_nonObject)
                        throw vx::FormatError(notAnObjectText(m_index),
                            QStringLiteral("element %1 (from 0) is not a JSON object").arg(m_index));
                    m_nonObject(m_index, valueOf(v, 1));
                    ++m_index;
                    continue;
                }
                readObject(v.get_object());
                ++m_index;
            }
        } catch (const simdjson::simdjson_error &e) {
            notJson(e.what());
        }
    }

    qsizetype count() const { return m_index; }

private:
    const std::vector<Target> *targetsOf(std::string_view key, size_t position)
    {
        if (position < m_lastAt.size()) {
            const auto *hit = m_lastAt[position];
            if (hit && hit->first == key)
                return &hit->second;
        } else {
            m_lastAt.resize(position + 1, nullptr);
        }
        const auto it = m_plan.targets.find(key);
        if (it == m_plan.targets.end()) {
            m_lastAt[position] = nullptr;
            return nullptr;
        }
        m_lastAt[position] = &*it;
        return &it->second;
    }

    void readObject(od::object object)
    {
        forgetObject();
        std::fill(m_ranks.begin(), m_ranks.end(), kUnset);
        size_t position = 0;
        for (auto result : object) {
            od::field field;
            if (const auto error = std::move(result).get(field))
                throw simdjson::simdjson_error(error);
            const std::string_view key = unmarked(field.unescaped_key().value());
            const std::vector<Target> *targets = targetsOf(key, position++);
            if (targets) {
                od::value fieldValue = field.value();
                const od::json_type type = fieldValue.type();
                if (type == od::json_type::string && wantsRaw(m_plan.rawText, *targets)) {
                    keepText(*targets, fieldValue.get_string());
                    continue;
                }
                QVariant v;
                if (type == od::json_type::number && wantsRaw(m_plan.rawNumber, *targets)) {
                    RawNumber n;
                    v = numberOf(fieldValue, &n);
                    if (n.kind != RawNumber::None) {
                        keepNumber(*targets, n);
                        continue;
                    }
                } else {
                    v = valueOf(fieldValue, kFieldDepth);
                }
                for (const Target &t : *targets) {
                    // An equal key later in the object replaces the earlier one.
                    if (t.rank > m_ranks[size_t(t.slot)])
                        continue;
                    m_ranks[size_t(t.slot)] = t.rank;
                    QVariant &slot = m_values[size_t(t.slot)];
                    slot = v;
                    m_stored[size_t(t.slot)] = Stored::Value;
                    m_raw[size_t(t.slot)].present = false;
                    m_numbers[size_t(t.slot)].kind = RawNumber::None;
                    if (m_plan.wholeDecimal[size_t(t.slot)])
                        wholeIfIntegral(slot);
                }
            } else if (m_plan.anyCase.empty() || !readAnyCase(key, field)) {
                valueOf(field.value(), kFieldDepth, false); // unread, but it must be JSON
            }
        }
        const ObjectView view(m_planRef, m_values, m_raw, m_numbers);
        m_visit(m_index, view);
    }

    // What a slot holds since the object began: a slot's value is made
    // invalid again only where one was made (by the walk, or by the view from
    // a text or number kept as read), not every slot for every object.
    enum class Stored : unsigned char { Nothing, Value, Text, Number };

    void forgetObject()
    {
        for (size_t s = 0; s < m_stored.size(); ++s) {
            const Stored stored = m_stored[s];
            if (stored == Stored::Nothing)
                continue;
            if (stored == Stored::Value || (stored == Stored::Text && !m_raw[s].present)
                || (stored == Stored::Number && m_numbers[s].kind == RawNumber::None))
                m_values[s] = QVariant();
            m_raw[s].present = false;
            m_numbers[s].kind = RawNumber::None;
            m_stored[s] = Stored::Nothing;
        }
    }

    // Before a text or number kept as read takes the slot: a value of an
    // equal key earlier in the object no longer counts.
    void dropValue(size_t s)
    {
        if (m_stored[s] == Stored::Value)
            m_values[s] = QVariant();
    }

    static bool wantsRaw(const std::vector<bool> &raw, const std::vector<Target> &targets)
    {
        for (const Target &t : targets)
            if (raw[size_t(t.slot)])
                return true;
        return false;
    }

    // A number for targets of which at least one keeps numbers raw.
    void keepNumber(const std::vector<Target> &targets, const RawNumber &number)
    {
        for (const Target &t : targets) {
            if (t.rank > m_ranks[size_t(t.slot)])
                continue;
            m_ranks[size_t(t.slot)] = t.rank;
            const size_t s = size_t(t.slot);
            RawNumber n = number;
            if (m_plan.wholeDecimal[s])
                wholeIfIntegral(n);
            m_raw[s].present = false;
            if (m_plan.rawNumber[s]) {
                dropValue(s);
                m_numbers[s] = n;
                m_stored[s] = Stored::Number;
            } else {
                m_values[s] = valueOfNumber(n);
                m_numbers[s].kind = RawNumber::None;
                m_stored[s] = Stored::Value;
            }
        }
    }

    // A text for targets of which at least one keeps texts raw.
    void keepText(const std::vector<Target> &targets, std::string_view bytes)
    {
        const bool raw = keepsBytes(bytes);
        QVariant text;
        for (const Target &t : targets) {
            if (t.rank > m_ranks[size_t(t.slot)])
                continue;
            m_ranks[size_t(t.slot)] = t.rank;
            const size_t s = size_t(t.slot);
            m_numbers[s].kind = RawNumber::None;
            if (raw && m_plan.rawText[s]) {
                dropValue(s);
                m_raw[s] = { bytes, true };
                m_stored[s] = Stored::Text;
            } else {
                if (!text.isValid())
                    text = textOf(bytes);
                m_values[s] = text;
                m_raw[s].present = false;
                m_stored[s] = Stored::Value;
            }
        }
    }

    // Whether the value went to a case-tolerant slot (and was read).
    bool readAnyCase(std::string_view rawKey, od::field &field)
    {
        const QString key = keyOf(rawKey);
        const QString lower = key.toLower();
        bool have = false;
        QVariant v;
        for (const auto &[slot, name] : m_plan.anyCase) {
            if (lower != name)
                continue;
            const size_t s = size_t(slot);
            // The first such key in sorted order, as a map walk would find it.
            if (m_ranks[s] < kAnyCase || (m_ranks[s] == kAnyCase && m_anyCaseKeys[s] < key))
                continue;
            if (!have) {
                v = valueOf(field.value(), kFieldDepth);
                have = true;
            }
            m_ranks[s] = kAnyCase;
            m_anyCaseKeys[s] = key;
            m_values[s] = v;
            m_raw[s].present = false;
            m_numbers[s].kind = RawNumber::None;
            m_stored[s] = Stored::Value;
            if (m_plan.wholeDecimal[s])
                wholeIfIntegral(m_values[s]);
        }
        return have;
    }

    const KeyPlan::Data &m_plan;
    const std::function<void(qsizetype, const ObjectView &)> &m_visit;
    const NonObject &m_nonObject;
    std::vector<QVariant> m_values;
    std::vector<RawText> m_raw;
    std::vector<RawNumber> m_numbers;
    std::vector<Stored> m_stored;
    std::vector<int> m_ranks;
    std::vector<QString> m_anyCaseKeys;
    const KeyPlan &m_planRef;
    std::vector<const TargetMap::value_type *> m_lastAt;
    std::vector<char> m_buffer;
    od::parser m_parser;
    qsizetype m_index = 0;
};

qsizetype readObjects(const QByteArray &body, const KeyPlan &plan,
    const std::function<void(qsizetype, const ObjectView &)> &visit,
    const std::function<void(qsizetype)> &everyRun, const NonObject &nonObject)
{
    // The top-level array is cut into runs of whole elements at its own
    // commas; strings and nesting are followed so that no inner comma cuts.
    const char *p = body.constData();
    const size_t n = size_t(body.size());
    size_t i = 0;
    if (n >= 3 && std::memcmp(p, "\xEF\xBB\xBF", 3) == 0)
        i = 3;
    while (i < n && isBlank(p[i]))
        ++i;
    if (i == n)
        notJson("empty");
    if (p[i] != '[')
        throw vx::FormatError(QStringLiteral("Dữ liệu tải về không phải danh sách JSON"));
    ++i;
    ListWalker walker(plan, visit, nonObject);
    size_t runStart = i;
    bool anyComma = false;
    int depth = 0;
    bool closed = false;
    bool sawElement = false;
    for (; i < n; ++i) {
        // Inside an element only texts and nesting matter: the bytes between
        // are passed over in a tight loop.
        if (depth > 0) {
            while (i < n && !kNesting[static_cast<unsigned char>(p[i])])
                ++i;
            if (i == n)
                break;
        }
        const char c = p[i];
        if (c == '"') {
            i = closingQuote(p, i, n);
            sawElement = true;
        } else if (c == '{' || c == '[') {
            ++depth;
            sawElement = true;
        } else if (c == '}' || c == ']') {
            if (depth == 0) {
                if (c != ']')
                    notJson("unbalanced");
                closed = true;
                break;
            }
            --depth;
        } else if (c == ',' && depth == 0) {
            if (!sawElement)
                notJson("empty element");
            sawElement = false;
            // Cut before this comma once the run is long enough.
            if (i - runStart >= kRunBytes) {
                walker.readRun(p + runStart, i - runStart);
                runStart = i + 1;
                if (everyRun)
                    everyRun(walker.count());
            }
            anyComma = true;
        } else if (!isBlank(c)) {
            sawElement = true;
        }
    }
    if (!closed)
        notJson("unterminated list");
    if (anyComma && !sawElement)
        notJson("trailing comma");
    for (size_t j = i + 1; j < n; ++j)
        if (!isBlank(p[j]))
            notJson("text after the list");
    if (i > runStart) {
        walker.readRun(p + runStart, i - runStart);
        if (everyRun)
            everyRun(walker.count());
    }
    return walker.count();
}

namespace {

simdjson::padded_string padded(const QByteArray &body)
{
    return simdjson::padded_string(body.constData(), size_t(body.size()));
}

} // namespace

QVariantList readValues(const QByteArray &body)
{
    if (!opensList(body))
        throw vx::FormatError(QStringLiteral("Dữ liệu tải về không phải danh sách JSON"));
    const simdjson::padded_string text = padded(body);
    od::parser parser;
    QVariantList out;
    try {
        od::document doc = parser.iterate(text);
        for (auto element : doc.get_array())
            out.append(valueOf(element.value(), 1));
    } catch (const simdjson::simdjson_error &e) {
        notJson(e.what());
    }
    return out;
}

std::optional<QByteArray> listMember(const QByteArray &body, const QString &key)
{
    const simdjson::padded_string text = padded(body);
    od::parser parser;
    od::document doc;
    if (parser.iterate(text).get(doc) != simdjson::SUCCESS)
        return std::nullopt;
    od::object object;
    if (doc.get_object().get(object) != simdjson::SUCCESS)
        return std::nullopt;
    // The key as the tree decoder finds it: marks dropped, the last one counts.
    const std::string name = key.toStdString();
    std::optional<QByteArray> found;
    for (auto result : object) {
        od::field field;
        std::string_view fieldKey;
        if (std::move(result).get(field) != simdjson::SUCCESS
            || field.unescaped_key().get(fieldKey) != simdjson::SUCCESS)
            return std::nullopt;
        if (unmarked(fieldKey) != name)
            continue;
        found.reset();
        od::array array;
        std::string_view raw;
        if (field.value().get_array().get(array) == simdjson::SUCCESS
            && array.raw_json().get(raw) == simdjson::SUCCESS)
            found = QByteArray(raw.data(), qsizetype(raw.size()));
    }
    return found;
}

void readObjectsSkipping(const QByteArray &body, const KeyPlan &plan,
    const std::function<void(qsizetype, const ObjectView &)> &visit,
    const std::function<void(qsizetype)> &skipped, const std::function<void(qsizetype)> &everyRun)
{
    readObjects(body, plan, visit, everyRun, [&skipped](qsizetype index, const QVariant &) {
        skipped(index);
    });
}

QString notAnObjectText(qsizetype index)
{
    return QStringLiteral("Phần tử thứ %1 của danh sách tải về không phải một bản ghi").arg(index + 1);
}

bool opensList(const QByteArray &body)
{
    qsizetype i = body.startsWith("\xEF\xBB\xBF") ? 3 : 0;
    while (i < body.size() && isBlank(body[i]))
        ++i;
    return i < body.size() && body[i] == '[';
}

} // namespace vx::data::json
