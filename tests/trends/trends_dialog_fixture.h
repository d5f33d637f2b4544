/*
 * Writes order lines and products straight into the database and lets the real screen analyse
 * them. Lines therefore have to be inserted before performTrendAnalysis runs, an order
 * openScreenWithResults keeps; openScreen alone shows the screen without an analysis. Dialogs are
 * found by object name among the window's children, with shownDialog polling visibleDialog until
 * one appears or the wait ends.
 */
#pragma once
// Shared by the tests of the trend screen's dialogs: a few completed order
// lines, the screen on a page, and finding the dialog it opened.

#include <QLabel>
#include <QTest>

#include "hotel/trends/hs_xuhuong.h"
#include "trends_screen_fixture.h"
#include "ui/barrier_dialog.h"

namespace vx::test::trends {

class TrendDialogTest : public TrendScreenTest {
protected:
    void addCompletedLine(
        const QString &uid, const QString &product, double qty, const QString &when)
    {
        sql(QStringLiteral(
                "INSERT INTO chitietdon (uid, idHang, soLuongYeuCau, chiNhanh, updateTime, duyet) "
                "VALUES (?, ?, ?, 'CN1', ?, 'Hoàn thành')"),
            { uid, product, qty, when });
    }
    void addCatalogueItem(const QString &uid, const QString &name, const QString &category)
    {
        sql(QStringLiteral("INSERT INTO dshang (uid, TenSanPham, PhanLoai1) VALUES (?, ?, ?)"),
            { uid, name, category });
    }
    // Two products, five months of lines each.
    void fillLines()
    {
        // These names contain a comma and quotation marks, which a CSV field can hold only when
        // quoted.
        addCatalogueItem("P1", "Khăn tắm, loại lớn", "Đồ vải");
        addCatalogueItem("P2", "Xà phòng \"Hoa\"", "Vệ sinh");
        for (int m = 1; m <= 5; ++m) {
            // Gives 2024-01-10 to 2024-05-10. The zero is fixed, so the pattern suits months 1 to
            // 9. P1 rises from 10 to 50 and P2 from 4 to 8.
            const QString when = QStringLiteral("2024-0%1-10").arg(m);
            addCompletedLine(QStringLiteral("A%1").arg(m), "P1", 10 * m, when);
            addCompletedLine(QStringLiteral("B%1").arg(m), "P2", 3 + m, when);
        }
    }
    HSXuHuongScreen *openScreen()
    {
        prefs().setBool(QStringLiteral("includeExternalFactors"), false);
        auto *screen = new HSXuHuongScreen(random);
        showPage(screen);
        return screen;
    }
    HSXuHuongScreen *openScreenWithResults()
    {
        fillLines();
        HSXuHuongScreen *screen = openScreen();
        run(screen->performTrendAnalysis());
        EXPECT_TRUE(screen->state().hasResults);
        return screen;
    }
    // The visible dialog of that name, waited for.
    ui::BarrierDialog *shownDialog(const QString &name)
    {
        // Stays null when the wait runs out, so callers must check the result before using it.
        ui::BarrierDialog *found = nullptr;
        waitUntil([&] {
            found = visibleDialog(name);
            return found != nullptr;
        });
        return found;
    }
    ui::BarrierDialog *visibleDialog(const QString &name)
    {
        // A closed dialog can remain a child of the window, so hidden ones of the same name are
        // passed over.
        for (auto *d : window().findChildren<ui::BarrierDialog *>(name))
            if (d->isVisible())
                return d;
        return nullptr;
    }
    static QStringList labelTexts(const QWidget *in, const QString &name = QString())
    {
        QStringList out;
        for (const QLabel *l : in->findChildren<QLabel *>(name))
            out << l->text();
        return out;
    }
    static void click(QWidget *w)
    {
        // A null widget fails the test but ends only this helper; the caller carries on.
        ASSERT_NE(w, nullptr);
        QTest::mouseClick(w, Qt::LeftButton, {}, w->rect().center());
    }
};

} // namespace vx::test::trends
