// The workbook writer (libxlsxwriter) and the QR encoder (libqrencode) live
// in modules beside libApp: a process maps neither until its first workbook
// or QR code, and the workbook it writes then is the one written where the
// module was open already. Without the modules the exports fail with their
// own words and the module's reason.
#include <QDir>
#include <QFile>
#include <QMap>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <zip.h>

#include "core/errors.h"
#include "core/qr_matrix.h"
#include "core/xlsx_reader.h"
#include "hotel/forms/form_kit.h"
#include "hotel/orders/order_qr.h"
#include "projects/payroll/payroll_workbooks.h"
#include "support/child_run.h"

using namespace vx::test;

namespace {

constexpr auto Writer = "libxlsxwriter";
constexpr auto WriterModule = "libVxWorkbook";
constexpr auto Encoder = "libqrencode";
constexpr auto EncoderModule = "libVxQrCode";

// A payroll workbook: the styled header, numbers, texts and an empty cell.
void writePayroll(const QString &path)
{
    const QVariantMap row { { "UID", "s1" }, { "GiaiDoan", "2024-05-01T00:00:00.000" },
        { "MaNV", "W1" }, { "BoPhan", "Tòa nhà A" }, { "CongChuanToiDa", 26 },
        { "Tong_Cong", 13.5 }, { "TongLuong", 1500000 }, { "GhiChu", QVariant() } };
    vx::payroll::PayrollWorkbook book;
    book.appendRows("Tòa nhà A", { row }, { { "W1", "Nguyễn Văn A" } });
    book.write(path);
}

// Every part of a workbook but the one that holds its time of writing.
QMap<QString, QByteArray> parts(const QString &path)
{
    QMap<QString, QByteArray> out;
    int error = 0;
    zip_t *archive = zip_open(QFile::encodeName(path).constData(), ZIP_RDONLY, &error);
    if (!archive)
        return out;
    for (zip_int64_t i = 0; i < zip_get_num_entries(archive, 0); ++i) {
        const QString name = QString::fromUtf8(zip_get_name(archive, zip_uint64_t(i), 0));
        zip_stat_t st;
        zip_file_t *file = zip_fopen_index(archive, zip_uint64_t(i), 0);
        if (name == QStringLiteral("docProps/core.xml") || !file
            || zip_stat_index(archive, zip_uint64_t(i), 0, &st) != 0) {
            if (file)
                zip_fclose(file);
            continue;
        }
        QByteArray bytes(qsizetype(st.size), '\0');
        zip_fread(file, bytes.data(), st.size);
        zip_fclose(file);
        out.insert(name, bytes);
    }
    zip_close(archive);
    return out;
}

TEST(WorkbookModules, NeitherLoadsBeforeItsFirstUseAndTheWorkbookIsTheSame)
{
    QTemporaryDir dir;
    const QString childBook = dir.filePath("child.xlsx");
    QProcessEnvironment env;
    env.insert("VX_CHILD_BOOK", childBook);
    const ChildResult child = runTestInChild("WorkbookModulesChild.LoadsEachWithItsFirstUse", env);
    ASSERT_EQ(child.exitCode, 0) << child.output.toStdString();

    const QString here = dir.filePath("here.xlsx");
    writePayroll(here);
    const QMap<QString, QByteArray> written = parts(childBook);
    ASSERT_TRUE(written.contains("xl/styles.xml")) << written.keys().join(' ').toStdString();
    EXPECT_EQ(written, parts(here));
    QFile file(childBook);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const vx::XlsxWorkbook book = vx::XlsxWorkbook::fromBytes(file.readAll());
    ASSERT_EQ(book.sheets.size(), 2); // the empty first sheet, then the project's
    EXPECT_EQ(book.sheets[1].name, "Tòa nhà A");
    EXPECT_EQ(book.sheets[1].cell(0, 1).toString(), "Tên NV");
    EXPECT_EQ(book.sheets[1].cell(1, 1).toString(), "Nguyễn Văn A");
    int cong = 0;
    while (cong < 60 && book.sheets[1].cell(0, cong).toString() != "Công")
        ++cong;
    EXPECT_EQ(book.sheets[1].cell(1, cong), QVariant(13.5));
}

TEST(WorkbookModulesChild, LoadsEachWithItsFirstUse)
{
    if (!inChildRun())
        GTEST_SKIP() << "runs in the child of NeitherLoadsBeforeItsFirstUseAndTheWorkbookIsTheSame";
    for (const char *library : { Writer, WriterModule, Encoder, EncoderModule })
        ASSERT_FALSE(vx::test::isMapped(library)) << library;

    writePayroll(childValue("VX_CHILD_BOOK"));
    EXPECT_TRUE(vx::test::isMapped(WriterModule));
    EXPECT_TRUE(vx::test::isMapped(Writer));
    EXPECT_FALSE(vx::test::isMapped(Encoder));

    QString failure = "unset";
    // Version 1: 21 modules a side.
    EXPECT_EQ(vx::qrMatrix("1312-000045", &failure).width, 21);
    EXPECT_EQ(failure, QString());
    EXPECT_TRUE(vx::test::isMapped(EncoderModule));
    EXPECT_TRUE(vx::test::isMapped(Encoder));
    // Too long for any QR code: no code, and no failure of the module.
    EXPECT_TRUE(vx::qrMatrix(QByteArray(8000, 'x'), &failure).isNull());
    EXPECT_EQ(failure, QString());
}

// libApp found in a folder without the modules beside it (a broken install).
TEST(WorkbookModules, WithoutTheModulesTheExportsFailWithTheirReason)
{
    QTemporaryDir dir;
    const QString libApp = QDir(VX_BINARY_DIR).filePath("app/suite/libApp.so");
    ASSERT_TRUE(QFile::link(libApp, dir.filePath("libApp.so")));
    QProcessEnvironment env;
    env.insert("LD_LIBRARY_PATH", dir.path());
    env.insert("VX_CHILD_BOOK", dir.filePath("book.xlsx"));
    const ChildResult child = runTestInChild("WorkbookModulesChild.FailWithoutTheModules", env);
    EXPECT_EQ(child.exitCode, 0) << child.output.toStdString();
    EXPECT_FALSE(QFile::exists(dir.filePath("book.xlsx")));
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList { "libApp.so" });
}

TEST(WorkbookModulesChild, FailWithoutTheModules)
{
    if (!inChildRun())
        GTEST_SKIP() << "runs in the child of WithoutTheModulesTheExportsFailWithTheirReason";
    try {
        writePayroll(childValue("VX_CHILD_BOOK"));
        ADD_FAILURE() << "written without the module";
    } catch (const vx::Error &e) {
        EXPECT_TRUE(e.message().startsWith(
            "Failed to encode Excel file: không mở được mô-đun libVxWorkbook: "))
            << e.message().toStdString();
    }
    QString failure;
    EXPECT_TRUE(vx::forms::qrImage("1312-000045", 200, &failure).isNull());
    EXPECT_TRUE(failure.startsWith("không mở được mô-đun libVxQrCode: ")) << failure.toStdString();
    try {
        vx::hotel::orderQrLabel("1312-000045");
        ADD_FAILURE() << "a label without its code";
    } catch (const vx::Error &e) {
        EXPECT_EQ(e.message(), "Không tạo được mã QR cho đơn 1312-000045: " + failure);
    }
}

} // namespace
