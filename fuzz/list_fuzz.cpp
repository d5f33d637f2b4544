// The streaming list reader (every download into a table) against the tree
// decoder (every other reply), given the same bytes. Each ends in values or
// vx::FormatError, never a crash, a sanitizer report or another exception;
// a list of objects that the tree decoder reads, the streaming reader reads
// to the same values, planned keys and case-tolerant keys alike; and what the
// streaming reader reads, the tree decoder reads too.
//
// One input in eight is read a second time with a megabyte of blanks let in
// at a place of its own: past the length at which the streaming reader cuts
// a list into runs, so the cut falls among whatever the input holds there.
#include <QByteArray>
#include <QString>
#include <cstdint>

#include "core/errors.h"
#include "core/json_variant.h"
#include "core/utf8_text.h"
#include "data/json_list.h"
#include "data/record.h"
#include "fuzz_support.h"

namespace json = vx::data::json;
using vx::fuzz::broken;
using vx::fuzz::sameValue;

namespace {

struct Planned {
    QString key;
    bool caseTolerant = false;
    bool raw = false;
};

const Planned kPlanned[] = {
    { QStringLiteral("v") },
    { QStringLiteral("UID") },
    { QStringLiteral("t"), false, true },
    { QStringLiteral("TenNV"), true },
    { QStringLiteral("maBP"), true, true },
};

struct Plan {
    json::KeyPlan keys;
    std::vector<int> slots;
    Plan()
    {
        for (const Planned &p : kPlanned) {
            slots.push_back(keys.add(p.key, p.caseTolerant));
            if (p.raw)
                keys.keepTextRaw(slots.back());
        }
    }
};

// Past the streaming reader's runs of a megabyte.
constexpr qsizetype kPastOneRun = (1 << 20) + 1;

void check(const QByteArray &body)
{
    static const Plan plan;

    std::optional<QVariant> tree;
    try {
        tree = vx::json::decode(body);
    } catch (const vx::FormatError &) {
    }

    QList<QVariantList> streamed; // per object, the value of each planned key
    bool streamOk = true;
    qsizetype runCount = 0;
    qsizetype counted = 0;
    try {
        counted = json::readObjects(
            body, plan.keys,
            [&](qsizetype, const json::ObjectView &object) {
                QVariantList values;
                for (const int slot : plan.slots) {
                    const json::RawText &raw = object.rawText(slot);
                    if (raw.present) {
                        // The raw bytes are the text value() makes of them.
                        const QString text
                            = vx::utf8Text(raw.bytes.data(), qsizetype(raw.bytes.size()));
                        if (object.value(slot).toString() != text)
                            broken("raw text differs from its value");
                    }
                    values << object.value(slot);
                }
                (void)object.toMap();
                streamed << values;
            },
            [&](qsizetype n) {
                if (n < runCount || n != streamed.size())
                    broken("a run reports another count than the objects read");
                runCount = n;
            });
    } catch (const vx::FormatError &) {
        streamOk = false;
    }
    if (streamOk && (counted != streamed.size() || runCount != counted))
        broken("the list's count is not the number of objects read");

    // The other entries of the reader: values or FormatError.
    try {
        (void)json::readValues(body);
    } catch (const vx::FormatError &) {
    }
    if (const auto member = json::listMember(body, QStringLiteral("data"))) {
        try {
            json::readObjectsSkipping(
                *member, plan.keys, [](qsizetype, const json::ObjectView &) {}, [](qsizetype) {});
        } catch (const vx::FormatError &) {
        }
    }

    bool treeListOfObjects = tree && tree->typeId() == QMetaType::QVariantList;
    if (treeListOfObjects)
        for (const QVariant &element : tree->toList())
            treeListOfObjects = treeListOfObjects && element.typeId() == QMetaType::QVariantMap;

    if (treeListOfObjects) {
        if (!streamOk)
            broken("the tree decoder reads a list of objects that the streaming reader fails");
        const QVariantList list = tree->toList();
        if (list.size() != streamed.size())
            broken("the readers count different objects");
        for (qsizetype i = 0; i < list.size(); ++i) {
            const QVariantMap map = list[i].toMap();
            for (size_t k = 0; k < std::size(kPlanned); ++k) {
                const Planned &p = kPlanned[k];
                const QVariant want
                    = p.caseTolerant ? vx::data::lookupCaseTolerant(map, p.key) : map.value(p.key);
                if (!sameValue(streamed[i][qsizetype(k)], want))
                    broken("the readers give different values");
            }
        }
    } else if (streamOk) {
        broken("the streaming reader reads what the tree decoder refuses");
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray body = QByteArray(reinterpret_cast<const char *>(data), qsizetype(size));
    check(body);
    // FNV-1a: the same input always takes the same way.
    quint32 hash = 2166136261u;
    for (const char c : body)
        hash = (hash ^ quint8(c)) * 16777619u;
    if (hash % 8 == 0) {
        QByteArray padded = body;
        padded.insert(qsizetype((hash >> 3) % quint32(body.size() + 1)),
            QByteArray(kPastOneRun + qsizetype((hash >> 16) % 64), ' '));
        check(padded);
    }
    return 0;
}
