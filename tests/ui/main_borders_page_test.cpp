// The borders page: Kordalt orders through the popup menu, the front slider,
// the recall of soldiers and the state grid's row order.
#include <QAction>
#include <QLabel>
#include <QMenu>

#include "controls/draw_grid.h"
#include "controls/ex_label.h"
#include "game/language_file.h"
#include "game/player_actions.h"
#include "game/squares.h"
#include "main_screen_fixture.h"
#include "windows_check/text_recorder.h"

namespace kordalt::test {
namespace {

// Fixture giving the player's state three Kordalts in slots 1, 21 and 41, with all 500 soldiers in
// reserve, then activating the main screen and opening page 3. `neighbours` holds the states that
// border state 1, in ascending order; many tests use neighbours[0] as the attack target, so SetUp
// asserts that the list is not empty.
class BordersPage : public MainScreenTest {
protected:
    void SetUp() override {
        // State 1 is skipped, and states are scanned from 2 upward, so `neighbours` comes out
        // sorted. StateGridRowsAndKordaltTexts relies on that order.
        for (int j = 2; j <= Game.GosCount; ++j)
            if (Map->AreNeighbours(1, static_cast<uint8_t>(j))) neighbours.push_back(j);
        ASSERT_FALSE(neighbours.empty());
        // The grid lists Kordalts in slot order, so grid rows 1, 2 and 3 are slots 1, 21 and 41.
        // Every Order(row, ...) below depends on this mapping.
        for (int slot : {1, 21, 41}) Hire(slot);
        // The army starts entirely in reserve, so an attack that takes the whole reserve puts
        // exactly 500 on the front.
        Gos().Soldiers = Gos().Reserve = 500;
        // Activation comes after hiring so that the grid and KordaltRows are built from the three
        // hired slots.
        screen->FormActivate();
        OpenPage(3);
    }
    // Makes `slot` an idle Kordalt of state 1: at rest with no front, full condition, mastery 10.
    // KordaltCount is raised by hand here, so any test that removes Kordalts must lower it too.
    void Hire(int slot) {
        TKordaltRec& k = Game.mKordalt[slot];
        k.Owner = 1;
        k.Front = 0;
        k.Order = kOrderRest;
        // With condition 100, a Kordalt that is released from a front is later set to train, as
        // the second attack in AttackPutsTheWholeReserveOnTheFront expects.
        k.Condition = 100;
        k.Mastery = 10;
        ++Gos().KordaltCount;
    }
    TExDrawGrid* Grid() { return Find<TExDrawGrid>("dgrKordalts"); }
    void Select(int row) { Grid()->SetRow(row); }
    // The popup handler runs before the actions are read, because it fills the menu for the
    // currently selected row. With no Kordalts it leaves the menu empty.
    QList<QAction*> MenuItems() {
        QMenu* menu = Find<QMenu>("mnuKordaltOrder");
        screen->mnuKordaltOrderPopup();
        return menu->actions();
    }
    // Chooses the item with `tag` for the Kordalt of `row`.
    void Order(int row, int tag) {
        Select(row);
        // Separators are skipped because they carry no tag. The first item whose data equals `tag`
        // is triggered. If none matches, ADD_FAILURE records the miss and lets the test go on.
        for (QAction* item : MenuItems())
            if (!item->isSeparator() && item->data().toInt() == tag) {
                item->trigger();
                return;
            }
        ADD_FAILURE() << "no item with tag " << tag;
    }
    // Filled in SetUp and only read afterwards.
    std::vector<int> neighbours;
};

TEST_F(BordersPage, OrdersMenuListsRestTrainFortifyTheNeighboursAndDismiss) {
    EXPECT_EQ(screen->KordaltRows, (std::vector<int>{1, 21, 41}));
    EXPECT_EQ(Grid()->RowCount(), 4);
    Select(1);
    const QList<QAction*> items = MenuItems();
    // Menu layout: rest, train, fortify, a separator, one attack per neighbour, a separator, then
    // dismiss. For example, three neighbours give 4 + 3 + 2 = 9 items.
    ASSERT_EQ(items.size(), 4 + static_cast<int>(neighbours.size()) + 2);
    EXPECT_EQ(items[0]->text(), "Отдых");
    EXPECT_EQ(items[0]->data().toInt(), 1);
    EXPECT_EQ(Find<QMenu>("mnuKordaltOrder")->defaultAction(), items[0]) << "he rests";
    EXPECT_EQ(items[2]->data().toInt(), 3);
    EXPECT_TRUE(items[3]->isSeparator());
    for (size_t i = 0; i < neighbours.size(); ++i) {
        QAction* attack = items[4 + static_cast<int>(i)];
        // An attack's tag is the target state's number plus 5. Because neighbours start at state
        // 2, attack tags start at 7 and never collide with the fixed tags 1 to 4.
        EXPECT_EQ(attack->data().toInt(), neighbours[i] + 5);
        EXPECT_EQ(attack->text(), "Атака на " + Qs(Game.mGos[neighbours[i]].Name.Str()));
    }
    EXPECT_TRUE(items[items.size() - 2]->isSeparator());
    EXPECT_EQ(items.back()->data().toInt(), 4);
}

TEST_F(BordersPage, AttackPutsTheWholeReserveOnTheFrontAndTheSliderMovesIt) {
    const int j = neighbours[0];
    Order(1, j + 5);
    const TKordaltRec& k = Game.mKordalt[1];
    EXPECT_EQ(k.Order, kOrderAttack);
    EXPECT_EQ(k.Front, j);
    EXPECT_EQ(Gos().Fronts[j].Kordalt, 1);
    // The attack moves the whole reserve of 500 onto the front. The reserve label ExLabel5 then
    // reads 0.
    EXPECT_EQ(FrontSoldiers(1, static_cast<uint8_t>(j)), 500);
    EXPECT_EQ(Gos().Reserve, 0);
    EXPECT_EQ(Find<TExLabel>("ExLabel5")->Caption(), "0");
    QSlider* slider = Find<QSlider>("TrackBar1");
    EXPECT_FALSE(slider->isHidden());
    // The slider's maximum is front plus reserve, here 500 + 0.
    EXPECT_EQ(slider->maximum(), 500);
    // Setting 200 sends the other 300 back to the reserve, so 200 + 300 still makes 500.
    slider->setValue(200);
    EXPECT_EQ(FrontSoldiers(1, static_cast<uint8_t>(j)), 200);
    EXPECT_EQ(Gos().Reserve, 300);
    EXPECT_EQ(Text("Label1"), "200");
    EXPECT_EQ(KordaltTroops(1), 200);
    // A second Kordalt takes the front; the first one trains (condition 100).
    Order(2, j + 5);
    EXPECT_EQ(Game.mKordalt[21].Front, j);
    EXPECT_EQ(Gos().Fronts[j].Kordalt, 21);
    EXPECT_EQ(Game.mKordalt[1].Front, 0);
    EXPECT_EQ(Game.mKordalt[1].Order, kOrderTrain);
    // The new attacker again takes the whole reserve: 300 joins the 200 already there, putting 500
    // on the front. The army total stays at 500.
    EXPECT_EQ(FrontSoldiers(1, static_cast<uint8_t>(j)), 500);
    EXPECT_EQ(Gos().Soldiers, 500);
}

TEST_F(BordersPage, ASecondFortifierReleasesTheFirst) {
    // Tag 3 fortifies, which puts the Kordalt on the home front, Fronts[1].
    Order(1, 3);
    EXPECT_EQ(Game.mKordalt[1].Order, kOrderFortify);
    EXPECT_EQ(Gos().Fronts[1].Kordalt, 1);
    EXPECT_EQ(KordaltTroops(1), 500) << "the home front's defenders are the reserve";
    Game.mKordalt[1].Condition = 50;
    Game.mKordalt[1].Mastery = 90;
    Order(2, 3);
    EXPECT_EQ(Game.mKordalt[21].Order, kOrderFortify);
    EXPECT_EQ(Gos().Fronts[1].Kordalt, 21);
    EXPECT_EQ(Game.mKordalt[1].Order, kOrderRest);
    EXPECT_EQ(Game.mKordalt[1].Front, 0);
    // Without an attacker selected, the front slider stays hidden.
    EXPECT_TRUE(Find<QSlider>("TrackBar1")->isHidden());
}

// Rest, training, the home front or another front: the attacker leaves his
// front, and the front slider shows only for a new attack.
TEST_F(BordersPage, AnAttackerGivenAnotherOrderLeavesHisFront) {
    const int j = neighbours[0];
    // With a single neighbour, `other` is 0, so its attack tag becomes 5, and that case is skipped
    // below.
    const int other = neighbours.size() > 1 ? neighbours[1] : 0;
    for (int tag : {1, 2, 3, other + 5}) {
        if (tag == 5) continue;  // a single neighbour
        SCOPED_TRACE(tag);
        // Each round first re-issues the attack so that the slider is visible before the next
        // order is given.
        Order(1, j + 5);
        ASSERT_FALSE(Find<QSlider>("TrackBar1")->isHidden());
        Order(1, tag);
        EXPECT_EQ(Gos().Fronts[j].Kordalt, 0);
        // The slider stays visible only when the new order is another attack.
        EXPECT_EQ(Find<QSlider>("TrackBar1")->isHidden(), tag != other + 5);
    }
}

TEST_F(BordersPage, ActivationRecallsSoldiersOfFrontsWithoutAnAttacker) {
    const int j = neighbours[0];
    Order(1, j + 5);
    // This leaves 300 on the front and 200 in reserve.
    Find<QSlider>("TrackBar1")->setValue(300);
    // Soldiers are placed on a front that has no attacker. With a single neighbour this is the
    // home front. The reserve drops to 150.
    const int other = neighbours.size() > 1 ? neighbours[1] : 1;
    Gos().Fronts[other].Soldiers[2] = 50;
    Gos().Reserve -= 50;
    // Activation returns the 50 from the front without an attacker, so the reserve goes from 150
    // to 200. The attacked front keeps its 300.
    screen->FormActivate();
    EXPECT_EQ(FrontSoldiers(1, static_cast<uint8_t>(j)), 300);
    EXPECT_EQ(FrontSoldiers(1, static_cast<uint8_t>(other)), 0);
    EXPECT_EQ(Gos().Reserve, 200);
    // This button sets every Kordalt to rest and frees the attacked front, so all 500 soldiers are
    // back in reserve.
    Click("SpeedButton6");
    for (int slot : {1, 21, 41}) EXPECT_EQ(Game.mKordalt[slot].Order, kOrderRest);
    EXPECT_EQ(Gos().Fronts[j].Kordalt, 0);
    EXPECT_EQ(Gos().Reserve, 500);
}

TEST_F(BordersPage, DismissAsksAndReturnsTheKordaltToThePool) {
    // `answer` is what the fixture's message box hook returns. `boxes` records every box shown.
    answer = TMsgButton::No;
    // Row 3 is slot 41. Tag 4 is dismiss, which asks for confirmation first.
    Order(3, 4);
    ASSERT_EQ(boxes.size(), 1);
    EXPECT_EQ(Game.mKordalt[41].Owner, 1);
    answer = TMsgButton::Yes;
    Order(3, 4);
    EXPECT_EQ(Game.mKordalt[41].Owner, 0);
    // Dismissal frees the slot and lowers the count from 3 to 2. Row 3 leaves the grid.
    EXPECT_EQ(Gos().KordaltCount, 2);
    EXPECT_EQ(screen->KordaltRows, (std::vector<int>{1, 21}));
}

TEST_F(BordersPage, DismissAnsweredNoKeepsTheKordaltOnHisFront) {
    const int j = neighbours[0];
    Order(1, j + 5);
    Find<QSlider>("TrackBar1")->setValue(300);
    // Row 2, which is slot 21, fortifies the home front while slot 1 holds front j with 300
    // soldiers.
    Order(2, 3);
    answer = TMsgButton::No;
    // Each dismiss asks once, so two refusals give two boxes and change nothing.
    for (int row : {1, 2}) Order(row, 4);
    ASSERT_EQ(boxes.size(), 2);
    EXPECT_EQ(Game.mKordalt[1].Order, kOrderAttack);
    EXPECT_EQ(Game.mKordalt[1].Front, j);
    EXPECT_EQ(Gos().Fronts[j].Kordalt, 1);
    EXPECT_EQ(FrontSoldiers(1, static_cast<uint8_t>(j)), 300) << "his soldiers stay with him";
    EXPECT_EQ(Gos().Reserve, 200);
    EXPECT_EQ(Game.mKordalt[21].Order, kOrderFortify);
    EXPECT_EQ(Gos().Fronts[1].Kordalt, 21) << "the home front keeps its defender";

    answer = TMsgButton::Yes;
    Order(1, 4);
    EXPECT_EQ(Game.mKordalt[1].Owner, 0);
    EXPECT_EQ(Gos().Fronts[j].Kordalt, 0);
    EXPECT_EQ(FrontSoldiers(1, static_cast<uint8_t>(j)), 0);
    // The dismissed attacker's 300 soldiers return: 200 + 300 = 500 in reserve.
    EXPECT_EQ(Gos().Reserve, 500);
}

// The grid shows the header and four Kordalts; a fifth brings the scroll bar.
// Scrolled anywhere, no row is cut by the grid's bottom and every column
// lies beside the scroll bar.
TEST_F(BordersPage, TheKordaltGridShowsWholeRowsAndScrollsBeyondFour) {
    TExDrawGrid* grid = Grid();
    // Hiring slots 61 and 81 one at a time checks the grid with four and then five Kordalts.
    // Activation rebuilds the rows each time.
    for (int slot : {61, 81}) {
        Hire(slot);
        screen->FormActivate();
        const size_t kordalts = screen->KordaltRows.size();
        SCOPED_TRACE(kordalts);
        // The vertical scroll bar is always on only when there are more than four Kordalts.
        EXPECT_EQ(grid->verticalScrollBarPolicy() == Qt::ScrollBarAlwaysOn, kordalts > 4);
        int width = 0;
        // The columns' widths plus one grid line each must fit in the viewport, with one extra
        // grid line of slack.
        for (int c = 0; c < grid->ColCount(); ++c) width += grid->ColWidths(c) + grid->GridLineWidth();
        EXPECT_LE(width, grid->viewport()->width() + grid->GridLineWidth());
        // Each top row is tried. Rows scrolled out of view give an empty cell rectangle and are
        // skipped; every other row must end above the viewport's bottom.
        for (int top = 1; top < grid->RowCount(); ++top) {
            grid->SetTopRow(top);
            for (int row = 0; row < grid->RowCount(); ++row) {
                const TRect cell = grid->CellRect(0, row);
                if (!cell.IsEmpty()) {
                    EXPECT_LE(cell.bottom, grid->viewport()->height()) << "row " << row;
                }
            }
        }
        // Once scrolled, the last Kordalt's row must be reachable.
        EXPECT_FALSE(grid->CellRect(0, grid->RowCount() - 1).IsEmpty()) << "the last Kordalt is out of reach";
    }
}

TEST_F(BordersPage, NoKordaltGivesABlankRowAndAnEmptyMenu) {
    // Freeing every slot also needs KordaltCount set to 0, because Hire raised it by hand.
    for (int slot : {1, 21, 41}) Game.mKordalt[slot].Owner = 0;
    Gos().KordaltCount = 0;
    screen->FormActivate();
    // The header plus one blank row.
    EXPECT_EQ(Grid()->RowCount(), 2);
    EXPECT_TRUE(MenuItems().isEmpty());
    EXPECT_TRUE(Find<QSlider>("TrackBar1")->isHidden());
}

TEST_F(BordersPage, StateGridRowsAndKordaltTexts) {
    // The own state comes first, then its neighbours in the order SetUp found them.
    const std::vector<int> rows = screen->CountryRows();
    ASSERT_EQ(static_cast<int>(rows.size()), Game.GosCount);
    EXPECT_EQ(rows[0], 1);
    for (size_t i = 0; i < neighbours.size(); ++i) EXPECT_EQ(rows[i + 1], neighbours[i]);
    EXPECT_EQ(Find<TExDrawGrid>("dgrCountries")->RowCount(), Game.GosCount);
    EXPECT_EQ(Qs(KordaltOrderText(1)), "Отдых");
    Order(1, neighbours[0] + 5);
    EXPECT_EQ(Qs(KordaltOrderText(1)), "Атака на " + Qs(Game.mGos[neighbours[0]].Name.Str()));
}

// The views take the settings file's texts; the names item keeps its own.
TEST_F(BordersPage, MiniMapMenuNamesItsViewsAndTheNamesSwitch) {
    // Two view items and, third, the names switch, which starts ticked.
    const QList<QAction*> items = Find<QMenu>("mnuMap")->actions();
    ASSERT_EQ(items.size(), 3);
    const char* texts[3] = {"Обычная", "Весь мир", "Названия"};
    for (int i = 0; i < 3; ++i) EXPECT_EQ(items[i]->text(), QString::fromUtf8(texts[i])) << i;
    EXPECT_TRUE(items[2]->isChecked());
}

// The whole world is the training game's. A "Весь мир" tick of a training game
// shows every state's ground and counts; a later normal, expert or Internet
// game of the same program run shows the known world only, hides the item and
// writes "..." for the counts of the states the player does not border. The
// tick stays the player's wish for his next training game.
TEST_F(BordersPage, TheWholeWorldIsShownInATrainingGameOnly) {
    // The view of a state that does not border every other.
    const auto strangersOf = [](int gos) {
        // Counts the states that are neither `gos` nor a neighbour of it.
        int count = 0;
        for (int j = 1; j <= Game.GosCount; ++j)
            if (j != gos && !Map->AreNeighbours(static_cast<uint8_t>(gos), static_cast<uint8_t>(j))) ++count;
        return count;
    };
    // Takes the first state with at least one stranger. The loop stops at GosCount, and the ASSERT
    // below catches a map where every state borders all the others.
    int gos = 1;
    while (gos < Game.GosCount && strangersOf(gos) == 0) ++gos;
    const int strangers = strangersOf(gos);
    ASSERT_GT(strangers, 0);
    // The grid and map are viewed from this state.
    Game.CurrentGos = static_cast<uint8_t>(gos);
    TExDrawGrid* countries = Find<TExDrawGrid>("dgrCountries");
    // Counts the "..." text runs that the recorder saw drawn in the country grid's viewport.
    const auto ellipses = [&] {
        int count = 0;
        for (const TTextRun& run : RecordWindow(*screen).texts)
            if (run.widget == countries->viewport() && run.text == "...") ++count;
        return count;
    };
    // The hatched grey ground of the squares a view does not show.
    const auto fog = [&] {
        // Scans every pixel of the map picture for the fog colour.
        const QImage map = Find<QLabel>("Image6")->pixmap().toImage();
        for (int y = 0; y < map.height(); ++y)
            for (int x = 0; x < map.width(); ++x)
                if (FromQColor(map.pixelColor(x, y)) == 0xD3D3D3) return true;
        return false;
    };
    // Switches the game's level and Internet flag, then re-activates the screen and reopens page
    // 3, as a new game would.
    const auto play = [&](uint8_t level, bool internet) {
        Game.DifficultyLevel = level;
        PlayMode.IsInternetGame = internet;
        screen->FormActivate();
        OpenPage(3);
    };
    // N2 is the whole-world view item.
    QAction* world = Find<QAction>("N2");
    play(0, false);
    // Each state the player does not border shows "..." twice, so three strangers give 6.
    EXPECT_EQ(ellipses(), 2 * strangers);
    EXPECT_TRUE(fog());
    ASSERT_TRUE(world->isVisible());
    // The tick is made in a training game. The cases below check where it takes effect.
    world->trigger();
    ASSERT_TRUE(world->isChecked());
    struct Case {
        const char* game;
        uint8_t level;
        bool internet, whole;
    };
    // The whole world shows only at level 0 outside the Internet. The last case checks that the
    // tick survives the games in between.
    const Case cases[] = {{"training", 0, false, true},
                          {"normal", 1, false, false},
                          {"expert", 2, false, false},
                          {"Internet at training level", 0, true, false},
                          {"training again", 0, false, true}};
    // The world view alone, then with the plain view ticked too.
    for (const char* view : {"whole world", "whole world, plain"}) {
        for (const Case& c : cases) {
            play(c.level, c.internet);
            EXPECT_EQ(world->isVisible(), c.whole) << c.game << ", " << view;
            EXPECT_EQ(ellipses(), c.whole ? 0 : 2 * strangers) << c.game << ", " << view;
            EXPECT_EQ(fog(), !c.whole) << c.game << ", " << view;
        }
        // N1 is ticked for the second pass. The results must not change.
        Find<QAction>("N1")->trigger();
    }
}

TEST_F(BordersPage, TheFrontControlsLieInsideThePageBesideTheOthers) {
    Order(1, neighbours[0] + 5);
    QWidget* page = screen->TabSheetBorders;
    QWidget* front = Find("FrontPanel");
    ASSERT_TRUE(front->isVisibleTo(page));
    // Controls must keep 2 pixels clear of the page's edges.
    const QRect inside = page->rect().adjusted(2, 2, -2, -2);
    QList<QWidget*> controls;
    for (QWidget* w : page->findChildren<QWidget*>(Qt::FindDirectChildrenOnly))
        if (w->isVisibleTo(page) && w->objectName() != "Image4") controls << w;  // not the background
    for (QWidget* w : controls) {
        const std::string name = w->objectName().toStdString();
        EXPECT_TRUE(inside.contains(w->geometry())) << name << " reaches the page's edge";
        for (QWidget* other : controls)
            if (other != w) {
                // Each pair is checked twice, once from each side, so a failure names both
                // widgets.
                EXPECT_FALSE(w->geometry().intersects(other->geometry()))
                    << name << " overlaps " << other->objectName().toStdString();
            }
    }
    // A child's geometry is in its parent's coordinates, so these controls are compared with the
    // front panel's contents rectangle.
    for (const char* name : {"Label49", "TrackBar1", "Label1", "Label_km"})
        EXPECT_TRUE(front->contentsRect().contains(Find(name)->geometry())) << name;
}

// The shipped settings file names the states with texts 1111 to 1130 and the
// Kordalts with texts 1100 to 1110 followed by a number up to 19.
TEST_F(BordersPage, OrdersAndNamesOfTheShippedTextsFitTheirColumns) {
    TExDrawGrid* grid = Grid();
    const QFontMetrics metrics(grid->font());
    const auto fits = [&](int col, const QString& text) {
        // Text fits a column only if it leaves a 4-pixel margin.
        return metrics.horizontalAdvance(text) + 4 <= grid->ColWidths(col);
    };
    for (int c = 0; c < 8; ++c)
        EXPECT_TRUE(fits(c, Qs(KordaltTexts.KordaltColumnTitles[static_cast<size_t>(c)]))) << c;
    const int j = neighbours[0];
    // Front j's name is saved here and restored after the loop, so later steps see the map's own
    // name.
    const std::string ownName = Game.mGos[j].Name.Str();
    Order(1, j + 5);
    // Each shipped state name in turn becomes the target's name. The resulting attack text must
    // fit column 6.
    for (int i = 0; i < kStateNames.Count; ++i) {
        Game.mGos[j].Name.Assign(LangText(kStateNames[i]));
        EXPECT_TRUE(fits(6, Qs(KordaltOrderText(1)))) << Qs(KordaltOrderText(1)).toStdString();
    }
    Game.mGos[j].Name.Assign(ownName);
    for (int order : {kOrderFortify, kOrderRest, kOrderTrain}) {
        // Slot 41's order is set directly, so each non-attack text is tried in column 6 without
        // the menu.
        Game.mKordalt[41].Order = static_cast<uint8_t>(order);
        EXPECT_TRUE(fits(6, Qs(KordaltOrderText(41)))) << order;
    }
    for (int i = 0; i < kKordaltBaseNames.Count; ++i) {
        // The suffix 19 is the longest number the names receive, as the comment above says.
        const QString name = Qs(LangText(kKordaltBaseNames[i])) + "19";
        EXPECT_TRUE(fits(0, name)) << name.toStdString();
    }
}

TEST(BordersRules, AutoRestOrTrain) {
    struct Case {
        uint8_t condition, mastery, order;
    };
    // The condition boundary is pinned: (80, 70) rests and (81, 69) trains, while (79, 71) still
    // rests despite its higher mastery.
    const Case cases[] = {{79, 71, kOrderRest}, {81, 69, kOrderTrain},  {100, 70, kOrderTrain},
                          {80, 70, kOrderRest}, {100, 90, kOrderTrain}, {50, 50, kOrderRest}};
    for (const Case& c : cases) {
        Game.mKordalt[5].Condition = c.condition;
        Game.mKordalt[5].Mastery = c.mastery;
        AutoRestOrTrain(5);
        EXPECT_EQ(Game.mKordalt[5].Order, c.order) << int{c.condition} << " " << int{c.mastery};
    }
}

TEST(BordersRules, AttitudeIconsAndMapModes) {
    // Each icon covers a band of 20, from 100–80 for icon 0 down to 19–0 for icon 4. Values above
    // 100 also give icon 4.
    const std::pair<int, int> icons[] = {{100, 0}, {80, 0}, {79, 1}, {60, 1}, {59, 2},  {40, 2},
                                         {39, 3},  {20, 3}, {19, 4}, {0, 4},  {101, 4}, {255, 4}};
    for (const auto& [attitude, icon] : icons) EXPECT_EQ(AttitudeIcon(attitude), icon) << attitude;
    // All four combinations of the two menu flags are checked, and each gives a different mode.
    EXPECT_EQ(MapModeFromMenu(true, false), 1);
    EXPECT_EQ(MapModeFromMenu(true, true), 4);
    EXPECT_EQ(MapModeFromMenu(false, true), 3);
    EXPECT_EQ(MapModeFromMenu(false, false), 2);
}

}  // namespace
}  // namespace kordalt::test
