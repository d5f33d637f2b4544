#pragma once

// A zip archive written into memory with libzip: opened over a buffer source,
// closed into the bytes it holds. Header only, for the benches too.

#include <QByteArray>
#include <zip.h>

namespace vx::test {

inline zip_t *openArchiveInMemory(zip_source_t **out)
{
    *out = zip_source_buffer_create(nullptr, 0, 0, nullptr);
    zip_t *archive = *out ? zip_open_from_source(*out, ZIP_TRUNCATE, nullptr) : nullptr;
    if (archive)
        zip_source_keep(*out);
    return archive;
}

// Closes `archive`, written into `out`, and gives the archive's bytes.
inline QByteArray closeArchiveInMemory(zip_t *archive, zip_source_t *out)
{
    QByteArray bytes;
    if (zip_close(archive) < 0) {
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
    zip_source_free(out);
    return bytes;
}

} // namespace vx::test
