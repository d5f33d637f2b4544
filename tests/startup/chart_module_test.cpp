#include <QApplication>
#include <QDir>
#include <QFile>
#include <QGraphicsView>
#include <QImage>
#include <QLabel>
#include <QMainWindow>
#include <QTemporaryDir>
#include <memory>

#include "core/report_figures.h"
#include "platform/linux/linux_facilities.h"
#include "platform/registry.h"
#include "projects/director/director_charts.h"
#include "support/child_run.h"
#include "support/test_env.h"
#include "ui/chart_cards.h"

namespace {

using vx::test::ChildResult;
using vx::test::inChildRun;
using vx::test::runTestInChild;

// Pixels of `colour` in the card's picture.
int pixelsOf(QWidget *card, const QColor &colour)
{
    const QImage image = card->grab().toImage();
    int count = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            count += image.pixelColor(x, y) == colour;
    return count;
}

std::unique_ptr<QWidget> shownBarChart()
{
    std::unique_ptr<QWidget> card(
        vx::director::buildBarChart({ vx::DepartmentPerformance { "Kho A", 9, 4, 0 },
            vx::DepartmentPerformance { "Bệnh viện B", 5, 1, 0 } }));
    card->resize(700, 350);
    card->show();
    QApplication::processEvents();
    return card;
}

class ChartModuleChild : public vx::test::AppTest {
protected:
    void SetUp() override
    {
        if (!inChildRun())
            GTEST_SKIP();
        AppTest::SetUp();
        vx::platform::Registry::instance().clear();
    }
    void TearDown() override
    {
        if (!inChildRun())
            return;
        vx::platform::Registry::instance().clear();
        AppTest::TearDown();
    }
};

// In a fresh process: Qt Charts (and its OpenGL libraries) are not there
// until the first chart is made; that chart draws its bars.
TEST_F(ChartModuleChild, QtChartsLoadsWithTheFirstChart)
{
    QMainWindow window;
    vx::platform::registerLinuxFacilities(&window);
    for (const char *library : { "libQt6Charts", "libQt6OpenGL", "libVxCharts" })
        EXPECT_FALSE(vx::test::isMapped(library)) << library;

    const std::unique_ptr<QWidget> card = shownBarChart();
    EXPECT_TRUE(vx::test::isMapped("libVxCharts"));
    EXPECT_TRUE(vx::test::isMapped("libQt6Charts"));
    auto *chartCard = qobject_cast<vx::ui::ChartCard *>(card.get());
    ASSERT_NE(chartCard, nullptr);
    EXPECT_EQ(chartCard->title(), "Hiệu suất theo bộ phận");
    auto *view = qobject_cast<QGraphicsView *>(chartCard->view());
    ASSERT_NE(view, nullptr) << "a chart view, not the unavailable text";
    EXPECT_EQ(view->objectName(), "projectPerformanceChart");
    // Both series of bars are drawn in their own colours, once they have
    // grown to their height.
    EXPECT_TRUE(vx::test::waitUntil(
        [&] { return pixelsOf(card.get(), vx::director::totalBarColour()) > 500; }));
    EXPECT_GT(pixelsOf(card.get(), vx::director::issuesBarColour()), 100);
    EXPECT_EQ(card->findChild<QLabel *>("chartUnavailable"), nullptr);
}

// Run beside a libApp that has no chart module next to it: the card keeps
// its title and says in its chart's place why there is no chart.
TEST_F(ChartModuleChild, WithoutTheModuleTheChartsPlaceSaysSo)
{
    const std::unique_ptr<QWidget> card = shownBarChart();
    EXPECT_FALSE(vx::test::isMapped("libQt6Charts"));
    auto *chartCard = qobject_cast<vx::ui::BarChartCard *>(card.get());
    ASSERT_NE(chartCard, nullptr);
    EXPECT_EQ(chartCard->title(), "Hiệu suất theo bộ phận");
    EXPECT_EQ(chartCard->model().groups.size(), 2);
    auto *text = card->findChild<QLabel *>("projectPerformanceChart");
    ASSERT_NE(text, nullptr);
    EXPECT_EQ(chartCard->view(), text);
    EXPECT_TRUE(text->isVisible());
    EXPECT_TRUE(
        text->text().startsWith("Không hiển thị được biểu đồ\nkhông mở được mô-đun libVxCharts: "))
        << text->text().toStdString();
    EXPECT_EQ(pixelsOf(card.get(), vx::director::totalBarColour()), 0);
    card->grab().save(QStringLiteral(VX_BINARY_DIR "/chart_unavailable.png"));
}

TEST(ChartModule, LoadsWithTheFirstChartAndItsAbsenceIsShownInTheChartsPlace)
{
    const ChildResult loads
        = runTestInChild(QStringLiteral("ChartModuleChild.QtChartsLoadsWithTheFirstChart"));
    EXPECT_EQ(loads.exitCode, 0) << loads.output.toStdString();

    // The suite's libApp found through a folder without the module: the
    // module is looked for beside the libApp the process loaded.
    QTemporaryDir alone;
    ASSERT_TRUE(alone.isValid());
    ASSERT_TRUE(QFile::link(QStringLiteral(VX_BINARY_DIR "/app/suite/libApp.so"),
        QDir(alone.path()).filePath(QStringLiteral("libApp.so"))));
    QProcessEnvironment env;
    env.insert(QStringLiteral("LD_LIBRARY_PATH"), alone.path());
    const ChildResult missing = runTestInChild(
        QStringLiteral("ChartModuleChild.WithoutTheModuleTheChartsPlaceSaysSo"), env);
    EXPECT_EQ(missing.exitCode, 0) << missing.output.toStdString();
}

} // namespace
