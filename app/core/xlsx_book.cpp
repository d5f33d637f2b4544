#include "core/xlsx_book.h"

#include <QFile>

#include "core/errors.h"
#include "platform/linux/facility_module.h"

namespace vx::xlsx {

std::unique_ptr<Book> openBook(const QString &localPath, const QString &shownPath)
{
    // Looked up once: the module stays for the rest of the run.
    static const platform::ModuleEntry entry
        = platform::moduleEntry(QStringLiteral("libVxWorkbook"), "vx_open_workbook");
    if (!entry.address)
        throw Error(entry.failure);
    auto open = reinterpret_cast<OpenBook>(entry.address);
    std::unique_ptr<Book> book(open(QFile::encodeName(localPath).constData()));
    if (!book)
        throw Error(QStringLiteral("Không tạo được bảng tính ") + shownPath);
    return book;
}

} // namespace vx::xlsx
