/*
 * Gives form tests a fixed clock, fixed settings, recording fakes for printing and sharing, sample
 * orders and lines, and a way to look inside the PDFs they render. PDF bytes go to poppler(),
 * directly or through pages() and pageCount(), which writes them to check.pdf under root() and
 * runs a command-line tool on that file, so the Poppler tools must be installed. Tests with
 * widgets call showScreen() first, because dialogNamed() reads the navigator it creates. The
 * navigator is deleted before the base fixture is torn down.
 */
#pragma once

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonObject>
#include <QPointer>
#include <QProcess>
#include <QPushButton>
#include <QTemporaryDir>
#include <QWidget>

#include "core/navigator.h"
#include "data/models/hotel_orders_models.h"
#include "platform/channels.h"
#include "platform/printer.h"
#include "platform/registry.h"
#include "support/db_test_support.h"
#include "support/fake_share_sheet.h"
#include "ui/barrier_dialog.h"

namespace vx::test {

// The forms against the test's own database, with a print dialog and a
// share sheet that record what they are handed. "Now" is 2024-05-10 09:41:07.
class FormsTest : public DbTest {
protected:
    void SetUp() override
    {
        DbTest::SetUp();
        // The fixture keeps its own pointers to the objects it registers, so a test can read what
        // the code under test handed to them.
        printer = std::make_shared<platform::FakePrinter>();
        share = std::make_shared<FakeShareSheet>();
        auto &r = platform::Registry::instance();
        r.add(platform::channel::Printing, printer);
        r.add(platform::channel::Share, share);
        useSettings(settings());
        Clock::setCurrent(std::make_shared<FixedClock>(QDateTime(QDate(2024, 5, 10), QTime(9, 41, 7))));
    }
    void TearDown() override
    {
        // The root is cleared before the navigator is deleted so that it never points at a dead
        // object. After closeScreen() the QPointer is already null, and both this step and the
        // delete do nothing.
        if (nav)
            Navigator::setRoot(nullptr);
        delete nav.data();
        // Events still queued after the deletion are handled while the base fixture is still up.
        QCoreApplication::processEvents();
        DbTest::TearDown();
    }

    static QJsonObject settings()
    {
        // The first signature creator is also the nguoiTao that order() sets, so a sample order's
        // creator is in this list. Change the two together.
        return QJsonObject {
            { "backend_url", "http://127.0.0.1:9" },
            { "formCompanyInfo",
              QJsonObject { { "name", "CÔNG TY TNHH VẬT TƯ KHÁCH SẠN MẪU" }, { "address", "12 Đường Số 3, Hà Nội" },
                            { "phone", "024 1111 2222" }, { "fax", "024 3333 4444" }, { "website", "vattu.example.vn" },
                            { "taxCode", "0101234567" }, { "email", "lienhe@vattu.example.vn" } } },
            { "deliveryNoteSignatureCreators", QJsonArray { "nv.kinhdoanh", "kho.hn" } },
            { "deliveryNoteSignatureNames",
              QJsonObject { { "Người giao hàng", "Trần Văn Giao" }, { "Phòng kế toán", "Lê Thị Toán" },
                            { "Thủ kho", "Phạm Văn Kho" } } },
            { "deliveryRequestSignatureNames",
              QJsonObject { { "TP Kế toán", "Nguyễn Kế Toán" }, { "TP Xác nhận", "Đỗ Xác Nhận" } } },
            { "deliveryRequestBranchSignatures", QJsonObject { { "SG", "Võ Miền Nam" } } },
        };
    }

    // A screen in a navigator filling a window `width` wide.
    QWidget *showScreen(int width = 1000)
    {
        auto *screen = new QWidget;
        nav = new Navigator(screen);
        window().setCentralWidget(nav);
        window().resize(width, 700);
        window().show();
        Navigator::setRoot(nav);
        // The wait ends only at the exact width asked for, so layout checks don't run on a window
        // that is still resizing. A timeout fails the test, but the screen is still returned.
        EXPECT_TRUE(waitUntil([&] { return nav->isVisible() && window().width() == width; }));
        return screen;
    }
    // Ends the screen in the middle of a test. The root goes first, as in TearDown(), which then
    // finds nav null.
    void closeScreen()
    {
        Navigator::setRoot(nullptr);
        delete nav.data();
    }
    // Polls until the top route is a BarrierDialog with this object name. Returns null on timeout
    // or when there is no navigator.
    ui::BarrierDialog *dialogNamed(const QString &name)
    {
        ui::BarrierDialog *found = nullptr;
        waitUntil([&] {
            found = nav ? qobject_cast<ui::BarrierDialog *>(nav->widgetOf(nav->topRoute())) : nullptr;
            return found && found->objectName() == name;
        });
        // The name is checked again because after a timeout found can still hold a dialog with
        // another name.
        return found && found->objectName() == name ? found : nullptr;
    }

    // Similar fields get different values, such as the two customer names and the two addresses,
    // so a form that prints the wrong one is noticed. The order's date is one day before the fixed
    // "now" for the same reason.
    static data::DonHangModel order(const QString &number)
    {
        data::DonHangModel o;
        o.soPhieu = number;
        o.nguoiTao = QStringLiteral("nv.kinhdoanh");
        o.ngay = QStringLiteral("2024-05-09");
        o.tenKhachHang = QStringLiteral("Khách sạn Gốc");
        o.tenKhachHang2 = QStringLiteral("Khách sạn Hoa Sen");
        o.sdtKhachHang = QStringLiteral("0243 555 666");
        o.soPO = QStringLiteral("PO-7788");
        o.diaChi = QStringLiteral("5 Phố Huế");
        o.diaChiGiaoHang = QStringLiteral("Kho B, 9 Lý Thường Kiệt");
        o.mst = QStringLiteral("0109998887");
        o.boPhanGiaoDich = QStringLiteral("Buồng phòng");
        o.nguoiNhanHang = QStringLiteral("Chị Mai");
        o.sdtNguoiNhanHang = QStringLiteral("0912 000 111");
        o.tenNguoiGiaoDich = QStringLiteral("Anh Tùng");
        o.sdtNguoiGiaoDich = QStringLiteral("0988 222 333");
        o.tapKH = QStringLiteral("KH Truyền thống");
        o.thoiGianDatHang = QStringLiteral("HN");
        o.thanhToanSauNhanHangXNgay = 40;
        // The amounts are literals that fit together: 1234567 + 98765 = 1333332, and taking off
        // 1000 + 2000 + 3000 + 4000 leaves 1323332 in thucThu. Changing one means working out the
        // others again.
        o.tongTien = 1234567;
        o.vat10 = 98765;
        o.tongCong = 1333332;
        o.hoaHong10 = 1000;
        o.tienGui10 = 2000;
        o.thueTNDN = 3000;
        o.vanChuyen = 4000;
        o.thucThu = 1323332;
        return o;
    }
    // The amount is quantity times 25000 with any fraction cut off, so 1.5 gives 37500. The VAT
    // amount is not worked out from the rate: it stays unset unless passed. The uid and soPhieu
    // are left unset too.
    static data::ChiTietDonModel line(const QString &idHang, const QString &tenHang, double quantity,
                                      std::optional<qint64> rate = 10, std::optional<qint64> vat = {})
    {
        data::ChiTietDonModel l;
        l.idHang = idHang;
        l.tenHang = tenHang;
        l.donViTinh = QStringLiteral("Cái");
        l.soLuongYeuCau = quantity;
        l.donGia = 25000;
        l.thanhTien = qint64(quantity * 25000);
        l.phanTramVAT = rate;
        l.vat = vat;
        return l;
    }
    static QList<data::ChiTietDonModel> manyLines(int count)
    {
        QList<data::ChiTietDonModel> out;
        for (int i = 1; i <= count; ++i)
            out.append(line(QStringLiteral("SP%1 - Hàng số %1").arg(i), QStringLiteral("Hàng số %1").arg(i), i));
        return out;
    }

    // Poppler's view of a PDF: "text" (pdftotext -layout; pages end with \f),
    // "info" (pdfinfo), "fonts" (pdffonts).
    QString poppler(const QString &tool, const QByteArray &pdf, QStringList args = {})
    {
        // Each call overwrites the same file, so after it returns check.pdf holds the PDF looked
        // at last.
        const QString path = QDir(root()).filePath(QStringLiteral("check.pdf"));
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(pdf);
        file.close();
        QProcess p;
        args << path;
        // Without "-" after the input path pdftotext writes a text file instead of standard
        // output, and nothing would be read below.
        if (tool == QLatin1String("pdftotext"))
            args << QStringLiteral("-");
        p.start(tool, args);
        EXPECT_TRUE(p.waitForFinished(60000)) << tool.toStdString();
        const QByteArray out = p.readAllStandardOutput();
        // VX_FORMS_DUMP=folder keeps what poppler saw, for a look by hand.
        if (qEnvironmentVariableIsSet("VX_FORMS_DUMP")) {
            // The counter runs on across the tests of one process, so names don't clash: a first
            // call for pdffonts gives 1-pdffonts.pdf and 1-pdffonts.txt.
            static int n = 0;
            const QString base = qEnvironmentVariable("VX_FORMS_DUMP") + QStringLiteral("/%1-%2").arg(++n).arg(tool);
            QFile::copy(path, base + QStringLiteral(".pdf"));
            QFile txt(base + QStringLiteral(".txt"));
            if (txt.open(QIODevice::WriteOnly))
                txt.write(out);
        }
        return QString::fromUtf8(out);
    }
    QStringList pages(const QByteArray &pdf)
    {
        // The form feed ends a page rather than separating two, so three pages split into four
        // parts and the empty last one is dropped. Just one part is removed, so a blank last page
        // still counts.
        QStringList out = poppler(QStringLiteral("pdftotext"), pdf, { QStringLiteral("-layout") }).split(u'\f');
        if (!out.isEmpty() && out.last().trimmed().isEmpty())
            out.removeLast();
        return out;
    }
    // Cuts the six characters of "Pages:" off the matching line and reads the number after the
    // blanks. Returns -1 when pdfinfo printed no such line.
    int pageCount(const QByteArray &pdf)
    {
        const QString info = poppler(QStringLiteral("pdfinfo"), pdf);
        for (const QString &l : info.split(u'\n'))
            if (l.startsWith(QLatin1String("Pages:")))
                return l.mid(6).trimmed().toInt();
        return -1;
    }
    // A picture for a look by eye: saved in the test's own folder (and kept
    // in VX_FORMS_DUMP when that is set); its path.
    QString keepShot(const QImage &image, const QString &name)
    {
        const QString path = QDir(root()).filePath(name + QStringLiteral(".png"));
        EXPECT_TRUE(image.save(path)) << path.toStdString();
        if (qEnvironmentVariableIsSet("VX_FORMS_DUMP"))
            QFile::copy(path, qEnvironmentVariable("VX_FORMS_DUMP") + u'/' + name + QStringLiteral(".png"));
        return path;
    }
    QString keepShot(QWidget *widget, const QString &name) { return keepShot(widget->grab().toImage(), name); }

    // Blanks run together, so texts of a cell can be found in a layout line.
    static QString squeezed(QString s) { return s.simplified(); }

    std::shared_ptr<platform::FakePrinter> printer;
    std::shared_ptr<FakeShareSheet> share;
    // Becomes null by itself when the navigator is deleted, whether by closeScreen() or by a
    // parent widget.
    QPointer<Navigator> nav;
};

} // namespace vx::test
