// The Scopes panel's contents over a real document, project and composite-shot model, with the
// effect runtime's four scope plug-ins (or fewer): layouts, stored scopes, switching on and off.

#include "support/GLTestContext.h"
#include "support/ShotModelFixture.h"

#include "common/FieldChangeMsg.h"
#include "common/InsertMsg.h"
#include "common/ModelObserverAdaptor.h"
#include "common/RemoveMsg.h"
#include "dialogs/ScopesPanelWidget.h"
#include "engines/ledra/effects/EffectInstance.h"
#include "engines/ledra/plugin/PluginUITreeNode.h"
#include "engines/zelk/PluginManager.h"
#include "engines/zelk/ScopeEffects.h"
#include "inspector/editors/OpenGLEditorWidget.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QRegularExpression>
#include <QTest>
#include <QToolButton>

#include <gtest/gtest.h>

#include <array>
#include <memory>
#include <optional>
#include <string>
#include <vector>

using namespace kesp::ui::common;
using kesp::ledra::EffectInstance;
namespace scopes = kesp::zelk::ScopeEffects;

namespace {

// Numbers the scopes from 1 so that tables stay short: 1 waveform, 2 RGB parade, 3 vectorscope, 4
// histogram. P(3) reads ids[2]. The argument must be 1 to 4 and is not checked; the 0 that Shown()
// uses for "none" must not be passed in.
const qvtl::QvID& P(int n)
{
    static const qvtl::QvID ids[4] = {scopes::WaveformID, scopes::RgbParadeID, scopes::VectorscopeID,
                                      scopes::HistogramID};
    return ids[n - 1];
}

/// Every message the model sends, kept by kind.
class Recorder : public ModelObserverAdaptor<CommonModel> {
public:
    // Keeps only messages about scope effects and drops the rest. Ids are appended as they arrive,
    // so comparing a vector also checks the order of the messages.
    void OnMessage(const Message& message) override
    {
        if (const auto* insert = dynamic_cast<const InsertMsg*>(&message); insert && insert->type == TypeScopeEffect)
            inserted.push_back(insert->id);
        if (const auto* remove = dynamic_cast<const RemoveMsg*>(&message); remove && remove->type == TypeScopeEffect)
            removed.push_back(remove->id);
        if (const auto* change = dynamic_cast<const FieldChangeMsg*>(&message);
            change && change->type == TypeScopeEffect) {
            // Checked for each scope change that arrives, so a wrong field or marker fails
            // whichever test happened to cause it.
            EXPECT_EQ(change->field, 3801);
            EXPECT_EQ(change->marker, 1);
            changed.push_back(change->id);
        }
    }
    // Called after the preparation of a test, so that the expectations see just the messages of
    // the action that follows.
    void Clear()
    {
        inserted.clear();
        removed.clear();
        changed.clear();
    }
    std::vector<qvtl::QvID> inserted;
    std::vector<qvtl::QvID> removed;
    std::vector<qvtl::QvID> changed;
};

class ScopesPanelWidgetTest : public zdtest::ShotModelFixture {
protected:
    // Leaves the plug-ins and the panel to the tests, which call Offer() and then Make(), because
    // the set of plug-ins differs between them.
    void SetUp() override { BuildShot(0, 100); }

    /// The document's plug-in manager offers the scopes `offered` (1 to 4), in that order.
    void Offer(std::vector<int> offered)
    {
        plugins = kesp::zelk::PluginManager::Create();
        // The outer loop runs over the requested numbers, so registration follows the caller's
        // order and not that of Create(): {4, 1} would register the histogram first. An empty list
        // still installs a manager, one without scopes.
        for (int n : offered)
            for (const auto& scope : scopes::Create())
                if (scope->ID() == P(n))
                    plugins->AddViewerPlugin(scope);
        document->SetPluginManager(plugins);
    }

    // The recorder is attached before the panel exists, because the constructor may already insert
    // scopes and those messages are checked too. The fixture keeps ownership of the returned
    // pointer. For a second panel, reset `panel` first: the assignment would build the new one
    // while the old one is still open.
    ScopesPanelWidget* Make()
    {
        recorder.SetModel(model);
        panel = std::make_unique<ScopesPanelWidget>(document, model, nullptr);
        return panel.get();
    }

    // Looks the button up by object name; findChild returns null for an unknown name, and the
    // callers use the result directly.
    QToolButton* Button(const char* name) const { return panel->findChild<QToolButton*>(QLatin1String(name)); }
    QCheckBox* PlaybackBox() const
    {
        return panel->findChild<QCheckBox*>(QStringLiteral("checkBoxEnablePlaybackUpdate"));
    }
    QGridLayout* Grid() const { return panel->findChild<QGridLayout*>(QStringLiteral("scopesLayout")); }

    /// The plug-in of each scope, as P numbers (0 for none).
    std::vector<int> Shown() const
    {
        std::vector<int> shown;
        for (ScopeWidget* scope : panel->Scopes()) {
            int n = 0;
            // A scope without a plug-in fails the loop condition at once and keeps 0, so an empty
            // position shows up in the result instead of shortening it.
            for (int i = 1; i <= 4 && scope->Plugin(); ++i)
                if (scope->Plugin()->ID() == P(i))
                    n = i;
            shown.push_back(n);
        }
        return shown;
    }

    /// (row, column, rows spanned) of each scope in the grid.
    std::vector<std::array<int, 3>> Cells() const
    {
        std::vector<std::array<int, 3>> cells;
        for (ScopeWidget* scope : panel->Scopes()) {
            // indexOf() gives -1 for a widget that is not in the grid; the cell then stays {-1,
            // -1, 0}, which the tests use for "not placed".
            const int index = Grid()->indexOf(scope);
            std::array<int, 3> cell{-1, -1, 0};
            int columns = 0;
            // The column span has to be received but is not reported. A result of {0, 1, 2} means
            // row 0, column 1, two rows tall.
            if (index >= 0)
                Grid()->getItemPosition(index, &cell[0], &cell[1], &cell[2], &columns);
            cells.push_back(cell);
        }
        return cells;
    }

    // The stored code is not the number in the button's name: toolButtonLayout2_1 stores 3 and
    // toolButtonLayout2_2 stores 5.
    int StoredLayout() const { return project->Metadata().IntegerValue(project->ID(), 10000); }

    // Ids in the project's own order, ready to be compared with what the recorder collected.
    std::vector<qvtl::QvID> ProjectScopes() const
    {
        std::vector<qvtl::QvID> ids;
        for (const auto& effect : project->ScopeDazezov())
            ids.push_back(effect->ID());
        return ids;
    }

    std::shared_ptr<kesp::zelk::PluginManager> plugins;
    Recorder recorder;
    // Declared after the recorder and therefore destroyed before it: a closing panel removes its
    // scopes, and those messages still need a living recorder.
    std::unique_ptr<ScopesPanelWidget> panel;
};

} // namespace

TEST_F(ScopesPanelWidgetTest, ANewProjectGetsTwoScopesWithPlaybackUpdateOn)
{
    Offer({1, 2, 3, 4});
    Make();
    EXPECT_TRUE(Button("toolButtonLayout2")->isChecked());
    // Waveform on top and vectorscope below, chosen without a click.
    EXPECT_EQ(Shown(), (std::vector<int>{1, 3}));
    EXPECT_EQ(Cells(), (std::vector<std::array<int, 3>>{{0, 0, 1}, {1, 0, 1}}));
    EXPECT_TRUE(PlaybackBox()->isChecked());
    // The layout and the playback flag are already stored by opening the panel, not first by a
    // click.
    EXPECT_EQ(StoredLayout(), 2);
    EXPECT_TRUE(project->Metadata().BooleanValue(project->ID(), 10001));
    // Both scopes were inserted while the panel was being constructed, in the order in which the
    // project holds them.
    EXPECT_EQ(recorder.inserted, ProjectScopes());
    EXPECT_TRUE(recorder.removed.empty());

    // "Playback Update" is stored as it is clicked.
    QTest::mouseClick(PlaybackBox(), Qt::LeftButton);
    EXPECT_FALSE(project->Metadata().BooleanValue(project->ID(), 10001));
}

TEST_F(ScopesPanelWidgetTest, EachLayoutButtonPlacesItsScopesWithItsPreferredPlugins)
{
    struct Row {
        const char* button;
        int code;
        std::vector<std::array<int, 3>> cells;
        std::vector<int> shown;
    };
    // A new project opens in layout 2, so that button comes last; as the first row its click would
    // hit a button already checked and change nothing. Each row starts from the layout the row
    // before it left behind.
    const Row rows[] = {
        {"toolButtonLayout1", 1, {{0, 0, 1}}, {1}},
        {"toolButtonLayout2_1", 3, {{0, 0, 1}, {1, 0, 1}, {0, 1, 2}}, {4, 1, 3}},
        {"toolButtonLayout4", 4, {{0, 0, 1}, {1, 0, 1}, {2, 0, 1}, {3, 0, 1}}, {4, 1, 3, 2}},
        {"toolButtonLayout2_2", 5, {{0, 0, 1}, {0, 1, 1}, {1, 0, 1}, {1, 1, 1}}, {4, 1, 3, 2}},
        {"toolButtonLayout2", 2, {{0, 0, 1}, {1, 0, 1}}, {1, 3}},
    };
    Offer({1, 2, 3, 4});
    Make();
    for (const Row& row : rows) {
        SCOPED_TRACE(row.button);
        QTest::mouseClick(Button(row.button), Qt::LeftButton);
        EXPECT_TRUE(Button(row.button)->isChecked());
        EXPECT_EQ(Cells(), row.cells);
        EXPECT_EQ(Shown(), row.shown);
        EXPECT_EQ(StoredLayout(), row.code);
        // Scopes of the previous layout must not linger: going from four cells to two leaves two
        // effects in the project.
        EXPECT_EQ(ProjectScopes().size(), row.shown.size());
    }
}

TEST_F(ScopesPanelWidgetTest, PreferencesSkipMissingPluginsAndNeverRepeatOne)
{
    struct Row {
        std::vector<int> offered;
        const char* button;
        std::vector<int> shown;
    };
    // With {2, 3} in layout 2, position 1 would like the waveform, which is missing, and gets 3;
    // position 2 may not repeat 3 and falls back to 2. With {1, 4} in layout 4, the first two
    // positions use up both plug-ins and the others stay empty.
    const Row rows[] = {
        {{2, 4}, "toolButtonLayout1", {2}},
        {{3}, "toolButtonLayout1", {3}},
        {{2, 3}, "toolButtonLayout2", {3, 2}},
        // A position without any preferred plug-in left keeps what it had: none.
        {{1}, "toolButtonLayout2", {1, 0}},
        {{1, 4}, "toolButtonLayout4", {4, 1, 0, 0}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.button);
        // The old panel must close while its own document and model are still there. The new
        // document then starts without a stored layout or scopes, so the rows do not influence one
        // another.
        panel.reset();
        document = std::make_shared<KespDocument>();
        BuildShot(0, 100);
        Offer(row.offered);
        Make();
        // From another layout, so that the button's click is a change.
        const bool one = std::string(row.button) == "toolButtonLayout1";
        // Layout 2 is what a new project opens with, so clicking it directly would test nothing.
        // The rows for layout 1 come from 2_2, the others from 1.
        QTest::mouseClick(Button(one ? "toolButtonLayout2_2" : "toolButtonLayout1"), Qt::LeftButton);
        QTest::mouseClick(Button(row.button), Qt::LeftButton);
        EXPECT_EQ(Shown(), row.shown);
    }
}

TEST_F(ScopesPanelWidgetTest, FourToOneDeletesTheOthersAndGivesTheFirstAFreshInstance)
{
    Offer({1, 2, 3, 4});
    Make();
    QTest::mouseClick(Button("toolButtonLayout4"), Qt::LeftButton);
    const std::vector<qvtl::QvID> before = ProjectScopes();
    ASSERT_EQ(before.size(), 4u);
    // Drops the messages of opening the panel and of switching to four scopes.
    recorder.Clear();

    QTest::mouseClick(Button("toolButtonLayout1"), Qt::LeftButton);
    ASSERT_EQ(panel->Scopes().size(), 1);
    EXPECT_EQ(Shown(), std::vector<int>{1});
    // Positions 2 to 4 leave once each, position 1's old instance makes room for a new one.
    EXPECT_EQ(recorder.removed, (std::vector<qvtl::QvID>{before[3], before[2], before[1], before[0]}));
    ASSERT_EQ(recorder.inserted.size(), 1u);
    EXPECT_EQ(ProjectScopes(), recorder.inserted);
    // In layout 4 the first position showed the histogram, while layout 1 prefers the waveform, so
    // the instance is replaced and gets a new id.
    EXPECT_NE(recorder.inserted[0], before[0]);
}

TEST_F(ScopesPanelWidgetTest, ClickingTheCheckedLayoutAgainChangesNothing)
{
    Offer({1, 2, 3, 4});
    Make();
    const std::vector<qvtl::QvID> before = ProjectScopes();
    recorder.Clear();
    QTest::mouseClick(Button("toolButtonLayout2"), Qt::LeftButton);
    // The click must not toggle the button off, which would leave the panel without a checked
    // layout.
    EXPECT_TRUE(Button("toolButtonLayout2")->isChecked());
    EXPECT_EQ(ProjectScopes(), before);
    EXPECT_TRUE(recorder.inserted.empty());
    EXPECT_TRUE(recorder.removed.empty());
}

TEST_F(ScopesPanelWidgetTest, StoredScopesReopenInTheStoredLayout)
{
    struct Row {
        // nullopt means that no code was ever written to the project, which is a different case
        // from an unusable code such as 9 or -1.
        std::optional<int> code;
        // Null when no button may be checked, even though the scopes are then still arranged two
        // by two.
        const char* checked;
        std::vector<std::array<int, 3>> cells;
    };
    const Row rows[] = {
        {std::nullopt, nullptr, {{0, 0, 1}, {0, 1, 1}, {1, 0, 1}, {1, 1, 1}}},
        // A code no layout has reads as none chosen.
        {9, nullptr, {{0, 0, 1}, {0, 1, 1}, {1, 0, 1}, {1, 1, 1}}},
        {-1, nullptr, {{0, 0, 1}, {0, 1, 1}, {1, 0, 1}, {1, 1, 1}}},
        {4, "toolButtonLayout4", {{0, 0, 1}, {1, 0, 1}, {2, 0, 1}, {3, 0, 1}}},
        // More scopes than the layout's cells: the others are not placed.
        {1, "toolButtonLayout1", {{0, 0, 1}, {-1, -1, 0}, {-1, -1, 0}, {-1, -1, 0}}},
    };
    for (const Row& row : rows) {
        // -100 merely labels the row without a code in failure output; it is not stored.
        SCOPED_TRACE(row.code ? *row.code : -100);
        panel.reset();
        document = std::make_shared<KespDocument>();
        BuildShot(0, 100);
        Offer({1, 2, 3, 4});
        std::vector<qvtl::QvID> stored;
        // The order 4, 2, 3, 1 matches no layout's preferred order, so finding it again proves
        // that the stored scopes were kept and not chosen anew. They are put in the project before
        // the panel opens.
        for (int n : {4, 2, 3, 1}) {
            project->ScopeDazezov().push_back(EffectInstance::Create(plugins, plugins->FindPlugin(P(n))));
            stored.push_back(project->ScopeDazezov().back()->ID());
        }
        if (row.code)
            project->Metadata().SetIntegerValue(project->ID(), 10000, *row.code);
        // The opposite of what a new project gets, so an unchecked box can only come from the
        // stored value.
        project->Metadata().SetBooleanValue(project->ID(), 10001, false);
        Make();
        EXPECT_EQ(Shown(), (std::vector<int>{4, 2, 3, 1}));
        EXPECT_EQ(ProjectScopes(), stored);
        EXPECT_EQ(Cells(), row.cells);
        // Goes over all layout buttons, not just the expected one, to catch a second checked
        // button. A null name short-circuits to false before the comparison.
        for (QToolButton* button : panel->findChildren<QToolButton*>(QRegularExpression("^toolButtonLayout")))
            EXPECT_EQ(button->isChecked(), row.checked && button->objectName() == row.checked)
                << button->objectName().toStdString();
        EXPECT_FALSE(PlaybackBox()->isChecked());
        // The panel takes over the existing instances instead of creating replacements.
        EXPECT_TRUE(recorder.inserted.empty());
    }
}

TEST_F(ScopesPanelWidgetTest, SwitchingOffSendsOneChangePerScopeThatWasOn)
{
    Offer({1, 2, 3, 4});
    Make();
    QTest::mouseClick(Button("toolButtonLayout2_2"), Qt::LeftButton);
    // `auto` copies the list, so the effects can still be reached by position later on.
    const auto effects = project->ScopeDazezov();
    // Switched off beforehand, so the panel finds it already off and has to stay silent about it:
    // changes are expected for 0, 2 and 3.
    effects[1]->SetEnabled(false);
    recorder.Clear();

    panel->SetScopeDazezovEnabled(false);
    EXPECT_EQ(recorder.changed, (std::vector<qvtl::QvID>{effects[0]->ID(), effects[2]->ID(), effects[3]->ID()}));
    for (const auto& effect : effects)
        EXPECT_FALSE(effect->Enabled());
    recorder.Clear();
    panel->SetScopeDazezovEnabled(false);
    EXPECT_TRUE(recorder.changed.empty());
    panel->SetScopeDazezovEnabled(true);
    // All four are switched on, including the one that was off before the panel's first call; its
    // earlier state is not remembered.
    EXPECT_EQ(recorder.changed.size(), 4u);
    for (const auto& effect : effects)
        EXPECT_TRUE(effect->Enabled());

    // Without a model nothing is switched.
    recorder.Clear();
    // After detaching, the call has to leave the effects as they were, that is, on.
    panel->Detach();
    panel->SetScopeDazezovEnabled(false);
    EXPECT_TRUE(effects[0]->Enabled());
}

TEST_F(ScopesPanelWidgetTest, WithoutScopePluginsTheButtonsAndBoxAreHidden)
{
    Offer({});
    Make();
    // isHidden() reports an explicit hide. The panel itself is never shown here, so isVisible()
    // would be false in any case and prove nothing.
    EXPECT_TRUE(PlaybackBox()->isHidden());
    for (QToolButton* button : panel->findChildren<QToolButton*>(QRegularExpression("^toolButtonLayout")))
        EXPECT_TRUE(button->isHidden());
    EXPECT_TRUE(panel->Scopes().isEmpty());
    EXPECT_TRUE(project->ScopeDazezov().empty());
}

TEST_F(ScopesPanelWidgetTest, ChoosingAnotherScopeReplacesTheInstanceAndClosingTakesThemAll)
{
    Offer({1, 2, 3, 4});
    Make();
    ScopeWidget* first = panel->Scopes()[0];
    // Holds the replaced instance alive, so that its state can be read after the project has let
    // go of it.
    const auto old = first->EffectInstance();
    QComboBox* box = first->ScopeTypeBox();
    ASSERT_EQ(box->count(), 4);
    EXPECT_EQ(box->itemText(3), QStringLiteral("Histogram"));
    recorder.Clear();
    box->setCurrentIndex(3);
    // The old instance is switched off as well as removed, for the sake of others that may still
    // hold it.
    EXPECT_FALSE(old->Enabled());
    EXPECT_EQ(recorder.removed, std::vector<qvtl::QvID>{old->ID()});
    ASSERT_EQ(recorder.inserted.size(), 1u);
    EXPECT_EQ(Shown(), (std::vector<int>{4, 3}));

    // The same plug-in again: nothing.
    recorder.Clear();
    // QComboBox signals only a changed index, so choosing 3 again directly would do nothing by
    // itself. The detour over -1 makes the choice arrive once more, and -1 must not replace the
    // scope either.
    box->setCurrentIndex(-1);
    box->setCurrentIndex(3);
    EXPECT_TRUE(recorder.inserted.empty());

    panel.reset();
    EXPECT_TRUE(project->ScopeDazezov().empty());
    // The recorder was cleared after the exchange, so these two removals belong to the closing
    // alone, one per scope.
    EXPECT_EQ(recorder.removed.size(), 2u);
}

TEST_F(ScopesPanelWidgetTest, TheCustomControlIsFoundDepthFirst)
{
    using namespace kesp::ledra;
    auto root = std::make_shared<PluginUIRootContainer>(nullptr, L"", L"", 0);
    auto group = std::make_shared<PluginUIGroup>(root, L"Group", L"", 0);
    root->AppendChildNode(group);
    // The nested control comes before the outer one in depth-first order, while a search level by
    // level would meet "outer" first.
    group->AppendChildNode(std::make_shared<PluginUICustomControl>(group, L"", L"inner", 0, 0.0, 1, 1, 1, 1));
    root->AppendChildNode(std::make_shared<PluginUICustomControl>(root, L"", L"outer", 0, 0.0, 1, 1, 1, 1));
    EXPECT_EQ(ScopeWidget::FindCustomControlName(root), "inner");
    // The starting node itself counts, not just its children.
    EXPECT_EQ(ScopeWidget::FindCustomControlName(group->ChildNodes()[0]), "inner");
    // A tree without a custom control gives an empty name, not an error.
    EXPECT_EQ(ScopeWidget::FindCustomControlName(std::make_shared<PluginUIGroup>(nullptr, L"", L"", 0)), "");
    EXPECT_EQ(ScopeWidget::FindCustomControlName(scopes::Create()[0]->UI()), "display");
}

TEST_F(ScopesPanelWidgetTest, TheDisplayDrawsTheScopesCountsOfTheLastFrame)
{
    zdtest::SharedGLContext();
    Offer({4});
    Make();
    QTest::mouseClick(Button("toolButtonLayout1"), Qt::LeftButton);
    ScopeWidget* scope = panel->Scopes()[0];
    ASSERT_EQ(scope->Plugin()->ID(), scopes::HistogramID);
    panel->resize(300, 240);
    panel->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(panel.get()));
    // Pure black lets the pixels without any counts be compared exactly.
    scope->Display()->SetBackgroundColor(QColor(0, 0, 0));

    // Before any frame: only the background.
    QImage picture = scope->Display()->grabFramebuffer();
    ASSERT_FALSE(picture.isNull());
    EXPECT_EQ(picture.pixelColor(picture.width() - 1, picture.height() - 1), QColor(0, 0, 0));

    // A pure red frame: the red bins peak at 255 (the right edge), green and blue at 0 (the left).
    std::vector<std::uint8_t> frame(16 * 8 * 4, 0);
    for (std::size_t i = 0; i < frame.size(); i += 4) {
        frame[i] = 255;
        frame[i + 3] = 255;
    }
    // The counts are computed for the effect instance and the display is not told directly; the
    // next grab has to pick them up.
    scopes::Evaluate(scopes::ScopesOf({scope->EffectInstance()}), frame.data(), 16, 8, 16 * 4);
    picture = scope->Display()->grabFramebuffer();
    // Samples the bottom row, where a bar of any height begins. Right, middle and left stand for
    // the values 255, about 128 and 0.
    const QColor right = picture.pixelColor(picture.width() - 1, picture.height() - 1);
    const QColor middle = picture.pixelColor(picture.width() / 2, picture.height() - 1);
    const QColor left = picture.pixelColor(0, picture.height() - 1);
    EXPECT_GT(right.red(), 40);
    EXPECT_LT(right.green(), right.red());
    // No channel of the frame has a medium value, so the middle keeps the background.
    EXPECT_EQ(middle, QColor(0, 0, 0));
    EXPECT_GT(left.green() + left.blue(), 40);

    // The next frame, pure blue, redraws the same display: the blue bins peak at the right now.
    for (std::size_t i = 0; i < frame.size(); i += 4) {
        frame[i] = 0;
        frame[i + 2] = 255;
    }
    scopes::Evaluate(scopes::ScopesOf({scope->EffectInstance()}), frame.data(), 16, 8, 16 * 4);
    picture = scope->Display()->grabFramebuffer();
    const QColor blueRight = picture.pixelColor(picture.width() - 1, picture.height() - 1);
    EXPECT_GT(blueRight.blue(), 40);
    EXPECT_LT(blueRight.red(), blueRight.blue());
    EXPECT_EQ(picture.pixelColor(picture.width() / 2, picture.height() - 1), QColor(0, 0, 0));
    const QColor blueLeft = picture.pixelColor(0, picture.height() - 1);
    // Red and green are now the channels at 0, so their bars have moved to the left edge.
    EXPECT_GT(blueLeft.red() + blueLeft.green(), 40);
}
