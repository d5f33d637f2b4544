#include "support/zip_parts.h"

#include <zip.h>

namespace vx::test {

QByteArray zipParts(const QList<std::pair<QString, QByteArray>> &parts, bool compressed)
{
    zip_error_t error;
    zip_error_init(&error);
    zip_source_t *out = zip_source_buffer_create(nullptr, 0, 0, &error);
    zip_error_fini(&error);
    if (!out)
        return {};
    QByteArray bytes;
    if (zip_t *archive = zip_open_from_source(out, ZIP_TRUNCATE, nullptr)) {
        zip_source_keep(out); // the archive's reference ends with it, ours stays for the bytes
        bool added = true;
        for (const auto &[name, data] : parts) {
            zip_source_t *part
                = zip_source_buffer(archive, data.constData(), zip_uint64_t(data.size()), 0);
            const zip_int64_t index
                = part ? zip_file_add(archive, name.toUtf8().constData(), part, ZIP_FL_OVERWRITE) : -1;
            if (index < 0) {
                zip_source_free(part);
                added = false;
            } else if (!compressed) {
                zip_set_file_compression(archive, zip_uint64_t(index), ZIP_CM_STORE, 0);
            }
        }
        if (!added || zip_close(archive) < 0) {
            zip_discard(archive);
        } else if (zip_source_open(out) == 0) {
            zip_stat_t st;
            zip_stat_init(&st);
            if (zip_source_stat(out, &st) == 0 && (st.valid & ZIP_STAT_SIZE)) {
                bytes.resize(qsizetype(st.size));
                if (zip_source_read(out, bytes.data(), st.size) != zip_int64_t(st.size))
                    bytes.clear();
            }
            zip_source_close(out);
        }
    }
    zip_source_free(out);
    return bytes;
}

} // namespace vx::test
