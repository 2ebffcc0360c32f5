// The charts window.
#include "ui/graph.h"

#include <QAction>
#include <QChart>
#include <QChartView>
#include <QCheckBox>
#include <QLabel>
#include <QLineSeries>
#include <QMenu>
#include <QTest>
#include <QValueAxis>

#include "controls/spin_edit.h"
#include "end_windows_fixture.h"
#include "support/hang_limit.h"
#include "ui/main_screen.h"
#include "ui/start.h"
#include "ui/windows.h"
#include "windows_check/caption_check.h"

namespace kordalt {
namespace {

// The fixture's three states have territory 10*i+y recorded for each past year y and 100+i as the
// current value: state 2 reads 21, 22, 23, then 102. State 2 is the current one and is played by
// the human, and state 3 is dead.
class GraphTest : public EndWindows {
protected:
    // The chart window is made before the states are filled in. The filter is reset last, once the
    // game state it works from is in place.
    GraphTest() {
        Graph = new TGraph;
        SetUpStates(3, 2);
        Game.CurrentGos = 2;
        Game.mGos[3].Alive = 0;
        Game.Year = 4;
        for (int i = 1; i <= 3; ++i) {
            for (int y = 1; y < Game.Year; ++y)
                Game.YearStats[i][y].Territory = static_cast<uint16_t>(10 * i + y);
            Game.mGos[i].Territory = static_cast<uint16_t>(100 + i);
        }
        Graph->ResetGraphFilter();
    }
    // The base fixture resets the game after this runs, so the window is gone before the state it
    // reads is cleared.
    ~GraphTest() override { delete Graph; }

    // Series are counted from 0 and states from 1, so Points(1) reads Series[0].
    static QList<QPointF> Points(int gos) { return Graph->Series[gos - 1]->points(); }
    // Gives the 1-based state numbers of the series that are visible, across all kSeriesCount
    // series and not only the game's states.
    static std::vector<int> Visible() {
        std::vector<int> shown;
        for (int i = 1; i <= TGraph::kSeriesCount; ++i)
            if (Graph->Series[i - 1]->isVisible()) shown.push_back(i);
        return shown;
    }
    // The titles of the legend, in state order.
    static QStringList LegendNames() {
        // A state with no LegendName<i> label is skipped, so the list holds only the states the
        // legend shows.
        QStringList names;
        for (int i = 1; i <= TGraph::kSeriesCount; ++i)
            if (auto* label = Graph->Legend->findChild<QLabel*>(QStringLiteral("LegendName%1").arg(i)))
                names << label->text();
        return names;
    }
    // The pixels of the chart that differ between two pictures of it.
    static int Differing(const QImage& a, const QImage& b) {
        // Only the area the two images share is compared; pixels outside the smaller size are not
        // counted.
        int count = 0;
        for (int y = 0; y < std::min(a.height(), b.height()); ++y)
            for (int x = 0; x < std::min(a.width(), b.width()); ++x) count += a.pixel(x, y) != b.pixel(x, y);
        return count;
    }
    static QAction* MenuItem(int tag) {
        // Runs the popup handler first, as opening the menu would. Then it searches the actions by
        // the tag in their data, passing over separators.
        Graph->PopupMenuPopup();
        for (QAction* action : Graph->PopupMenu->actions())
            if (!action->isSeparator() && action->data().toInt() == tag) return action;
        ADD_FAILURE() << "no menu item " << tag;
        return nullptr;
    }
    static void ChooseCriterion(int index) {
        // Items of the criterion group are found by the name Item<index>. The click lands 5 pixels
        // from the left edge, halfway down, which is the button's own area. ASSERT_NE leaves only
        // this helper, not the test.
        auto* button =
            Graph->CriterionGroup->findChild<QAbstractButton*>(QStringLiteral("Item%1").arg(index));
        ASSERT_NE(button, nullptr);
        QTest::mouseClick(button, Qt::LeftButton, {}, QPoint(5, button->height() / 2));
    }
};

TEST_F(GraphTest, TerritoryOverTheYearsEndsWithTheCurrentValue) {
    Graph->show();
    // The window must be exposed before the title and chart are read; the bound only turns a hang
    // into a failure.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(Graph, test::kHangLimitMs));
    QCoreApplication::processEvents();
    EXPECT_EQ(Graph->windowTitle(), Text(5000));
    EXPECT_EQ(Graph->CriterionGroup->ItemIndex(), TGraph::kTerritory);
    EXPECT_EQ(Graph->Chart->chart()->title(), Text(5057));
    // Year 1 at x = 0 and 1, years 2 and 3, the current value at x = Year.
    EXPECT_EQ(Points(1), (QList<QPointF>{{0, 11}, {1, 11}, {2, 12}, {3, 13}, {4, 101}}));
    // State 2 follows the same pattern: 21 at x = 0 and 1, then 22 and 23, then its current 102.
    EXPECT_EQ(Points(2), (QList<QPointF>{{0, 21}, {1, 21}, {2, 22}, {3, 23}, {4, 102}}));
    // A destroyed state ends with 0.
    EXPECT_EQ(Points(3), (QList<QPointF>{{0, 31}, {1, 31}, {2, 32}, {3, 33}, {4, 0}}));
    // The dead state 3 stays visible under the reset filter.
    EXPECT_EQ(Visible(), (std::vector<int>{1, 2, 3}));
    EXPECT_EQ(Graph->Series[0]->name(), QString::fromUtf8("Государство1"));
    // The fourth series has no state in this game, so it stays empty.
    EXPECT_EQ(Graph->Series[3]->points().size(), 0);
    EXPECT_EQ(Graph->Series[0]->pen().width(), 3);
    EXPECT_EQ(LegendNames(),
              (QStringList{QString::fromUtf8("Государство1"), QString::fromUtf8("Государство2"),
                           QString::fromUtf8("Государство3")}));
    // The axes reach at least the last year, x = 4, and the largest value, 102.
    EXPECT_GE(Graph->AxisBottom->max(), 4);
    EXPECT_GE(Graph->AxisLeft->max(), 102);
}

// In year 1 there is no recorded year, so no line is drawn, but the series still carry the state
// names.
TEST_F(GraphTest, TheFirstYearsShowTitlesButNoLinesThenThreePoints) {
    Game.Year = 1;
    ActivateWindow(Graph);
    EXPECT_TRUE(Visible().empty());
    EXPECT_EQ(Graph->Series[1]->name(), QString::fromUtf8("Государство2"));
    EXPECT_EQ(Graph->Chart->chart()->title(), Text(5057));

    Game.Year = 2;
    ActivateWindow(Graph);
    // In year 2 the single recorded year fills x = 0 and 1, and the current value sits at x = 2.
    EXPECT_EQ(Points(1), (QList<QPointF>{{0, 11}, {1, 11}, {2, 101}}));
    EXPECT_EQ(Visible(), (std::vector<int>{1, 2, 3}));
}

TEST_F(GraphTest, EveryCriterionReadsItsOwnField) {
    Game.Year = 2;
    TYearStatRec& y1 = Game.YearStats[1][1];
    for (int b = 0; b < 6; ++b) y1.Levels[b] = static_cast<uint8_t>(b + 1);
    y1.Harvest = 70;
    y1.Territory = 80;
    y1.Peasants = 90;
    y1.Soldiers = 100;
    y1.Scientists = 110;
    TGosRec& g = Game.mGos[1];
    for (int b = 0; b < 6; ++b) g.Research[b].Level = 11 + b;
    g.Grain = 17;
    g.Territory = 18;
    g.Peasants = 19;
    g.Soldiers = 20;
    g.Scientists = 21;
    // Each criterion pairs a value recorded for year 1 with a current one. The first six are the
    // research levels. The last is a sum: peasants, soldiers and scientists give 90+100+110 = 300
    // recorded and 19+20+21 = 60 now.
    const struct {
        int recorded, current;
    } expected[TGraph::kCriterionCount] = {{1, 11},  {2, 12},  {3, 13},  {4, 14},   {5, 15},   {6, 16},
                                           {70, 17}, {80, 18}, {90, 19}, {100, 20}, {110, 21}, {300, 60}};
    ActivateWindow(Graph);
    for (int c = 0; c < TGraph::kCriterionCount; ++c) {
        SCOPED_TRACE(c);
        ChooseCriterion(c);
        // Criterion c's title is text 5050+c.
        EXPECT_EQ(Graph->Chart->chart()->title(), Text(5050 + c));
        EXPECT_EQ(Points(1), (QList<QPointF>{{0, double(expected[c].recorded)},
                                             {1, double(expected[c].recorded)},
                                             {2, double(expected[c].current)}}));
    }
}

TEST_F(GraphTest, TheStateFilters) {
    ActivateWindow(Graph);
    Graph->PopupMenuPopup();
    QStringList captions;
    for (QAction* action : Graph->PopupMenu->actions()) captions << action->text();
    // The menu shows one item per state, then a separator with empty text, then the five filters,
    // texts 5062 to 5066.
    EXPECT_EQ(captions, (QStringList{QString::fromUtf8("Государство1"), QString::fromUtf8("Государство2"),
                                     QString::fromUtf8("Государство3"), QString(), Text(5062), Text(5063),
                                     Text(5064), Text(5065), Text(5066)}));

    // Only state 2 has a human player. Under this filter its series is renamed "player (state)".
    MenuItem(TGraph::fHumans)->trigger();
    EXPECT_EQ(Visible(), (std::vector<int>{2}));
    EXPECT_EQ(Graph->Series[1]->name(), QString::fromUtf8("Игрок (Государство2)"));
    EXPECT_EQ(LegendNames(), QStringList{QString::fromUtf8("Игрок (Государство2)")});
    // State items carry the tag state+fStateBase, and their checks follow which series are shown.
    EXPECT_TRUE(MenuItem(2 + TGraph::fStateBase)->isChecked());
    EXPECT_FALSE(MenuItem(1 + TGraph::fStateBase)->isChecked());

    // State 3 is dead, so it drops out. State 2's series takes back the plain state name.
    MenuItem(TGraph::fAlive)->trigger();
    EXPECT_EQ(Visible(), (std::vector<int>{1, 2}));
    EXPECT_EQ(Graph->Series[1]->name(), QString::fromUtf8("Государство2"));

    // A state item toggles its own state, so the dead state 3 can be shown by hand.
    MenuItem(1 + TGraph::fStateBase)->trigger();
    EXPECT_EQ(Visible(), (std::vector<int>{2}));
    MenuItem(3 + TGraph::fStateBase)->trigger();
    EXPECT_EQ(Visible(), (std::vector<int>{2, 3}));

    MenuItem(TGraph::fOwn)->trigger();
    EXPECT_EQ(Visible(), (std::vector<int>{2}));
    // The main game screen's borders of the current state, itself included.
    MainState.GosBorders = {};
    MainState.GosBorders[2] = MainState.GosBorders[3] = 1;
    MenuItem(TGraph::fNeighbours)->trigger();
    EXPECT_EQ(Visible(), (std::vector<int>{2, 3}));
    // The borders are cleared so that later tests do not see them.
    MainState.GosBorders = {};
    MenuItem(TGraph::fAll)->trigger();
    EXPECT_EQ(Visible(), (std::vector<int>{1, 2, 3}));

    // After a reset and a rebuild, all three states show again.
    Graph->ResetGraphFilter();
    Graph->RefreshGraph();
    EXPECT_EQ(Visible(), (std::vector<int>{1, 2, 3}));
}

TEST_F(GraphTest, TheCurrentStateIsDrawnLastOnEveryRebuild) {
    Game.CurrentGos = 1;
    ActivateWindow(Graph);
    for (int rebuild = 0; rebuild < 3; ++rebuild) {
        const QList<QAbstractSeries*> order = Graph->Chart->chart()->series();
        ASSERT_EQ(order.size(), TGraph::kSeriesCount);
        // Drawing order: 3, 2, 1 take the places of 1, 2, 3.
        EXPECT_EQ(order[0], Graph->Series[2]);
        EXPECT_EQ(order[1], Graph->Series[1]);
        EXPECT_EQ(order[2], Graph->Series[0]);
        EXPECT_EQ(order[3], Graph->Series[3]);
        // The order is checked again after each rebuild, so a rebuild must give the same order and
        // not reorder the one before it.
        Graph->RefreshGraph();
    }
}

TEST_F(GraphTest, ThreeDimensionalViewDrawsTheLinesWithDepth) {
    Graph->show();
    ActivateWindow(Graph);
    // The depth is 13 percent by default, and the first-year field stays hidden.
    EXPECT_EQ(Graph->DepthPercentEdit->GetSpinIntValue(), 13);
    EXPECT_FALSE(Graph->FirstYearEdit->isVisibleTo(Graph));
    const QImage flat = Graph->Chart->grab().toImage();
    EXPECT_EQ(Graph->DepthOffset(), 0);

    QTest::mouseClick(Graph->DepthViewBox, Qt::LeftButton);
    EXPECT_TRUE(Graph->View3D);
    const QImage shallow = Graph->Chart->grab().toImage();
    // The offset is half the percent of the chart's width: a 400-pixel chart gives 400*13/200 =
    // 26.
    EXPECT_EQ(Graph->DepthOffset(), Graph->Chart->width() * 13 / 200);
    // The plot makes room for the depth above and to the right.
    EXPECT_LE(Graph->Chart->chart()->plotArea().right(), Graph->Chart->width() - Graph->DepthOffset());

    Graph->DepthPercentEdit->SetValue(40);  // clamped to 1..30
    EXPECT_EQ(Graph->Chart3DPercent, 30);
    const QImage deep = Graph->Chart->grab().toImage();
    // More than 1000 changed pixels shows that each change of depth redrew the lines.
    EXPECT_GT(Differing(flat, shallow), 1000);
    EXPECT_GT(Differing(shallow, deep), 1000);

    QTest::mouseClick(Graph->DepthViewBox, Qt::LeftButton);
    EXPECT_FALSE(Graph->View3D);
    // Turning the depth off again must give back the flat picture exactly.
    EXPECT_EQ(Differing(flat, Graph->Chart->grab().toImage()), 0);
    Graph->hide();
}

TEST_F(GraphTest, CountsStartAtZeroAndEveryYearLabelAndTitleShowsInFull) {
    // All kSeriesCount states take the longer names, one after the other, so that legend and
    // labels are tested at full width.
    SetUpStates(TGraph::kSeriesCount, 2);
    Game.Year = 12;
    for (int i = 1; i <= TGraph::kSeriesCount; ++i) {
        Game.mGos[i].Name.AssignUtf8(i % 2 ? "Тридевятия" : "Крутогорье");
        Game.mGos[i].Soldiers = 0;
    }
    Graph->ResetGraphFilter();
    Graph->show();
    ActivateWindow(Graph);
    ChooseCriterion(9);  // soldiers: none anywhere
    // With every value 0, the axis still starts at 0 and keeps a positive maximum.
    EXPECT_EQ(Graph->AxisLeft->min(), 0);
    EXPECT_GT(Graph->AxisLeft->max(), 0);
    EXPECT_EQ(LegendNames().size(), TGraph::kSeriesCount);
    ChooseCriterion(TGraph::kTerritory);
    EXPECT_EQ(Graph->AxisLeft->min(), 0);
    // Each fault that CheckCaptions reports fails the test.
    for (const std::string& fault : test::CheckCaptions(*Graph)) ADD_FAILURE() << fault;
    Graph->hide();
}

TEST_F(GraphTest, Gallery) {
    Game.Year = 30;
    for (int i = 1; i <= 3; ++i)
        for (int y = 1; y < Game.Year; ++y)
            Game.YearStats[i][y].Territory = static_cast<uint16_t>(100 + 40 * i + (y * (4 - i) * 3) % 70);
    ActivateWindow(Graph);
    SaveToGallery(Graph->grab().toImage(), "graph");
}

}  // namespace
}  // namespace kordalt
