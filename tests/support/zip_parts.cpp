/*
 * Adds each part to an archive held in memory and returns the bytes that closing it produces; a
 * failed step frees what is still owned here and gives an empty array.
 */
#include "support/zip_parts.h"

#include "support/zip_memory.h"

namespace vx::test {

QByteArray zipParts(const QList<std::pair<QString, QByteArray>> &parts, bool compressed)
{
    zip_source_t *out = nullptr;
    zip_t *archive = openArchiveInMemory(&out);
    if (!archive) {
        zip_source_free(out);
        return {};
    }
    for (const auto &[name, data] : parts) {
        // The source borrows the part's bytes and libzip reads them when the archive closes, so
        // `parts` must live until then.
        zip_source_t *part = zip_source_buffer(archive, data.constData(), zip_uint64_t(data.size()), 0);
        const zip_int64_t index
            = part ? zip_file_add(archive, name.toUtf8().constData(), part, ZIP_FL_OVERWRITE) : -1;
        if (index < 0) {
            zip_source_free(part);
            zip_discard(archive);
            zip_source_free(out);
            return {};
        }
        if (!compressed)
            zip_set_file_compression(archive, zip_uint64_t(index), ZIP_CM_STORE, 0);
    }
    return closeArchiveInMemory(archive, out);
}

} // namespace vx::test
