// The panel's new-layer actions: each makes one layer of its type at the top of the shot as one
// undo step, ending at the shot's frame count and alone selected; their keys come from the
// shortcut set.

#include "support/ShotModelFixture.h"

#include "common/AssetInfo.h"
#include "common/CommandProcessor.h"
#include "common/DataType.h"
#include "common/KespSignals.h"
#include "common/SelectionChangedMsg.h"
#include "common/ShortcutsController.h"
#include "common/application/KespDocument.h"
#include "composition/actions/CompositionActions.h"
#include "composition/tools/CompositionTools.h"
#include "engines/ledra/layers/CameraLayer.h"
#include "engines/ledra/layers/GradeLayer.h"
#include "engines/ledra/layers/LightLayer.h"
#include "engines/ledra/layers/TextLayer.h"

#include <QAction>
#include <QActionGroup>
#include <QSignalSpy>
#include <QUndoStack>
#include <QWidget>

using namespace kesp::ui;
using namespace kesp::ui::common;
using kesp::ledra::LayerType;
namespace Tools = kesp::ui::composition::CompositionTools;

namespace {

// Runs the panel's actions against a fresh fixture shot that holds one layer. The question box is
// replaced by a recorder that answers at once, so a test can see what was asked and no dialog
// blocks the run.
class NewLayerActionsTest : public zdtest::ShotModelFixture {
protected:
    void SetUp() override
    {
        // Installed before the action collection is created, because the actions take their keys
        // from it.
        document->SetShortcutsController(ShortcutsController::Create(5000, true));
        // The tests expect a new layer to end at 100, not at this 40, so a layer made with the
        // wrong end frame shows up.
        BuildShot(0, 40);
        // The question box is a replaceable hook outside the fixture, and this lambda captures the
        // fixture. It stores text and key joined by a bar, and reads the answer when called, so a
        // test can still change the answer after SetUp.
        Tools::QuestionBox = [this](QWidget*, const QString& text, QMessageBox::StandardButtons,
                                    QMessageBox::StandardButton, const QString& key) {
            questions.append(text + QLatin1Char('|') + key);
            return answer;
        };
        actions = composition::CompositionActions::Create(model, &panel, shot->ID());
    }
    void TearDown() override
    {
        // The hook outlives the test, and the lambda in it points to this fixture. Without putting
        // the default back, a later question would call into a destroyed object.
        Tools::QuestionBox = Tools::DefaultQuestionBox;
        // Drops the collection while the panel it was created with still exists.
        actions.reset();
    }

    // Looks the action up by object name, not by its visible text, and gives null when none
    // matches. The tests trigger the result without checking it, so the name must be one the group
    // has.
    QAction* NewLayerAction(const QString& name) const
    {
        for (QAction* action : actions->NewLayerGroup()->actions()) {
            if (action->objectName() == name)
                return action;
        }
        return nullptr;
    }
    // The document's undo stack. Its count is how the tests tell one step from several, or from
    // none.
    QUndoStack& Stack() { return *document->CommandProcessor().UndoStack(); }
    // Sets the selection the way a panel would, by notifying the model with a message. The hash
    // maps an object kind to the identifiers selected of that kind.
    void Select(const QHash<int, QList<qvtl::QvID>>& selection)
    {
        SelectionChangedMsg message(selection, TypeNone, qvtl::QvID::Null(), 0, 0);
        model->Notify(message);
    }
    // Gives an empty list for a kind that is not in the selection, so comparing it with a
    // one-identifier list also fails cleanly when the kind is missing.
    QList<qvtl::QvID> SelectedOf(int kind) const { return model->Selection().value(kind); }
    /// The only selected object is the top layer, of this kind.
    void ExpectTopSelected(int kind) const
    {
        // The size counts kinds, not objects, so it takes the next check as well to prove that a
        // single object is selected. A failed ASSERT leaves only this helper; the calling test
        // goes on.
        ASSERT_EQ(model->Selection().size(), 1);
        EXPECT_EQ(SelectedOf(kind), QList<qvtl::QvID>{shot->Layers().At(0)->ID()});
    }

    QWidget panel;
    std::shared_ptr<composition::CompositionActions> actions;
    QStringList questions;
    // What the recorder returns for a question. A test that wants a refusal sets it before
    // triggering the action.
    int answer = QMessageBox::Yes;
};

TEST_F(NewLayerActionsTest, TheSixActionsCarryTheirTypesCommandsAndKeysInMenuOrder)
{
    struct Row {
        const char* name;
        int type;
        const char* key;
    };
    // The rows follow the menu, not the type numbers. Number 1 is missing among them, and a later
    // test checks that it makes no layer.
    const Row rows[] = {{"Plane", 0, "Ctrl+Alt+A"},  {"Text", 6, "Ctrl+Alt+T"},  {"Grade", 4, "Ctrl+Alt+G"},
                        {"Camera", 2, "Ctrl+Alt+C"}, {"Light", 3, "Ctrl+Alt+L"}, {"Point", 5, "Ctrl+Alt+P"}};
    const QList<QAction*> group = actions->NewLayerGroup()->actions();
    // Must stop the test on a mismatch, since the loop indexes the group up to 5.
    ASSERT_EQ(group.size(), 6);
    for (int i = 0; i < 6; ++i) {
        SCOPED_TRACE(rows[i].name);
        EXPECT_EQ(group[i]->text(), QString::fromLatin1(rows[i].name));
        EXPECT_EQ(group[i]->data().toInt(), rows[i].type);
        EXPECT_EQ(group[i]->shortcut(), QKeySequence(QString::fromLatin1(rows[i].key)));
        // With this context a key works only while the panel or a widget inside it has the focus,
        // and only if the action was added to the panel, which the next check covers.
        EXPECT_EQ(group[i]->shortcutContext(), Qt::WidgetWithChildrenShortcut);
        EXPECT_TRUE(panel.actions().contains(group[i]));
    }
    QAction* slice = actions->Action(composition::CompositionActions::SliceLayers);
    EXPECT_EQ(slice->objectName(), QStringLiteral("sliceSelected"));
    EXPECT_EQ(slice->text(), QStringLiteral("Slice Layer(s)"));
    EXPECT_EQ(slice->shortcut(), QKeySequence(QStringLiteral("Ctrl+Shift+D")));
    EXPECT_EQ(actions->Action(composition::CompositionActions::MakeComposition)->shortcut(),
              QKeySequence(QStringLiteral("Ctrl+M")));
}

TEST_F(NewLayerActionsTest, CameraGradePointAndTextLandOnTopToTheFrameCountAloneSelected)
{
    struct Row {
        const char* action;
        LayerType type;
        const char* name;
    };
    const Row rows[] = {{"Camera", kesp::ledra::LayerType_Camera, "New Camera"},
                        {"Grade", kesp::ledra::LayerType_Grade, "New Grade"},
                        {"Point", kesp::ledra::LayerType_Point, "New Point"},
                        {"Text", kesp::ledra::LayerType_Text, "New Text"}};
    // Counts the expected undo steps over all rows, since the stack is not cleared between them.
    int steps = 0;
    for (const Row& row : rows) {
        SCOPED_TRACE(row.action);
        // Layers from earlier rows stay in the shot, so each row compares with the count just
        // before its own trigger.
        const std::size_t before = shot->Layers().size();
        NewLayerAction(QString::fromLatin1(row.action))->trigger();
        ASSERT_EQ(shot->Layers().size(), before + 1);
        const auto top = shot->Layers().At(0);
        EXPECT_EQ(top->Type(), row.type);
        EXPECT_EQ(QString::fromStdWString(top->Name()), QString::fromLatin1(row.name));
        EXPECT_EQ(top->EndFrame(), 100);
        // The selection kind of a layer is the asset layer kind plus the layer's type number. For
        // Text, type 6, that is TypeAssetLayer + 6.
        ExpectTopSelected(TypeAssetLayer + int(row.type));
        // The counter is raised before the comparison, so the first row expects count 1 and then
        // reads the text at index 0.
        EXPECT_EQ(Stack().count(), ++steps);
        EXPECT_EQ(Stack().text(steps - 1), QStringLiteral("Insert Layer"));
    }
    // None of these four types needs a camera first, so the question box must not have been used.
    EXPECT_TRUE(questions.isEmpty());
    // Each is one step.
    for (int i = 0; i < 4; ++i)
        Stack().undo();
    // The four rows took the shot from one layer to five. Four undos bring back the one only if
    // each insertion was exactly one step.
    EXPECT_EQ(shot->Layers().size(), 1u);
}

TEST_F(NewLayerActionsTest, GradeIsAsWideAsTheShotTimesItsPixelAspectRoundedHalfAway)
{
    struct Row {
        int width;
        double par;
        int expected;
    };
    // 1440 * 1.3333 is 1919.952, which gives 1920. 101 * 0.5 is 50.5, which gives 51, where
    // cutting off or rounding half to even would give 50. The square aspect of 1.0 leaves 720 as
    // it is.
    for (const Row& row : {Row{1440, 1.3333, 1920}, Row{101, 0.5, 51}, Row{720, 1.0, 720}}) {
        SCOPED_TRACE(row.width);
        shot->Settings().SetWidth(row.width);
        // An odd value unlike any of the widths, so a height taken from the width or scaled by the
        // aspect would be noticed.
        shot->Settings().SetHeight(333);
        shot->Settings().SetPixelAspectRatio(kesp::ledra::PAR_Custom);
        shot->Settings().SetCustomPixelAspectRatio(row.par);
        NewLayerAction(QStringLiteral("Grade"))->trigger();
        // Every pass adds another grade above the earlier ones, so index 0 is the one made with
        // this row's settings.
        const auto grade = std::dynamic_pointer_cast<kesp::ledra::GradeLayer>(shot->Layers().At(0));
        ASSERT_TRUE(grade);
        EXPECT_EQ(grade->Width(), row.expected);
        EXPECT_EQ(grade->Height(), 333);
    }
}

TEST_F(NewLayerActionsTest, TextSwitchesTheViewersToTheTextToolAndIsPointTextCentredVertically)
{
    // The spy has to be connected before the trigger, because it only records signals sent after
    // it exists.
    QSignalSpy tool(document->Signals().get(), &KespSignals::SetTextEditToolMode);
    NewLayerAction(QStringLiteral("Text"))->trigger();
    EXPECT_EQ(tool.count(), 1);
    const auto text = std::dynamic_pointer_cast<kesp::ledra::TextLayer>(shot->Layers().At(0));
    ASSERT_TRUE(text);
    EXPECT_EQ(text->Text()->Mode(), kesp::ledra::TextBox::TextMode_Point);
    EXPECT_EQ(text->Text()->VerticalAlignment(), kesp::ledra::TextBox::TextAlignment_Center);
    // Although the text is point text, its layer still takes the full size of the shot. The sizes
    // are floats, hence the casts.
    EXPECT_EQ(text->Width(), float(shot->Settings().Width()));
    EXPECT_EQ(text->Height(), float(shot->Settings().Height()));
}

TEST_F(NewLayerActionsTest, LightInAShotWithoutCameraAsksAndYesAddsCameraAboveInOneStep)
{
    NewLayerAction(QStringLiteral("Light"))->trigger();
    // Stops the test if nothing was asked, since the next check reads the first question.
    ASSERT_EQ(questions.size(), 1);
    EXPECT_EQ(questions[0],
              QStringLiteral("To create this layer you must first add a camera.\n\nDo you want to add a "
                             "camera?|ShowAddCameraDialog"));
    // The layer the fixture began with, the light and the camera that the answer Yes added.
    ASSERT_EQ(shot->Layers().size(), 3u);
    EXPECT_EQ(shot->Layers().At(0)->Type(), kesp::ledra::LayerType_Camera);
    const auto light = std::dynamic_pointer_cast<kesp::ledra::LightLayer>(shot->Layers().At(1));
    ASSERT_TRUE(light);
    EXPECT_EQ(QString::fromStdWString(light->Name()), QStringLiteral("New Light"));
    EXPECT_EQ(light->LightSourceType(), kesp::ledra::LightType_Point);
    EXPECT_EQ(light->EndFrame(), 100);
    // The camera is new as well, but only the light ends up selected. Light is type 3, hence the
    // kind TypeAssetLayer + 3.
    EXPECT_EQ(SelectedOf(TypeAssetLayer + 3), QList<qvtl::QvID>{light->ID()});
    EXPECT_EQ(model->Selection().size(), 1);
    // Camera and light share one step, so a single undo below must remove both and can't leave a
    // camera behind. The step's text is the plural form, unlike that of a single insertion.
    ASSERT_EQ(Stack().count(), 1);
    EXPECT_EQ(Stack().text(0), QStringLiteral("Insert Layer(s)"));
    Stack().undo();
    EXPECT_EQ(shot->Layers().size(), 1u);

    // The shot is 3D now (redo): another light asks nothing and goes on top.
    Stack().redo();
    // The redo brought the camera back, so the light is inserted without a question. The question
    // count stays at 1, and the light lies above the camera instead of below it.
    NewLayerAction(QStringLiteral("Light"))->trigger();
    EXPECT_EQ(questions.size(), 1);
    EXPECT_EQ(shot->Layers().At(0)->Type(), kesp::ledra::LayerType_Light);
    EXPECT_EQ(shot->Layers().size(), 4u);
}

TEST_F(NewLayerActionsTest, LightDeclinedLeavesShotStepsAndSelectionAlone)
{
    // Something is selected first, so the end of the test can tell a selection left alone from one
    // that was cleared.
    Select({{TypeAssetLayer, {layer->ID()}}});
    answer = QMessageBox::Cancel;
    NewLayerAction(QStringLiteral("Light"))->trigger();
    EXPECT_EQ(questions.size(), 1);
    EXPECT_EQ(shot->Layers().size(), 1u);
    EXPECT_EQ(Stack().count(), 0);
    EXPECT_EQ(SelectedOf(TypeAssetLayer), QList<qvtl::QvID>{layer->ID()});
}

TEST_F(NewLayerActionsTest, DataOfNoLayerTypeMakesNothing)
{
    // 1 lies between numbers that do make layers, while 7, -1 and 99 lie outside them. Both kinds
    // of unknown number have to be ignored.
    for (const QVariant& data : {QVariant(1), QVariant(7), QVariant(-1), QVariant(99)}) {
        QAction stray;
        stray.setData(data);
        // Calls the slot directly with an action of the test's own, since no action in the group
        // carries such data.
        actions->SlotNewLayer(&stray);
    }
    EXPECT_EQ(shot->Layers().size(), 1u);
    EXPECT_EQ(Stack().count(), 0);
}

TEST_F(NewLayerActionsTest, APlaneFromItsDialogIsAssetAndLayerInOneStep)
{
    // The project may already own assets, so the test compares with this count and not with a
    // fixed number.
    const std::size_t assets = project->Assets().All().size();
    SolidAssetInfo info;
    info.name = L"Backdrop";
    info.width = 320;
    info.height = 200;
    // Starts where the dialog would have been accepted, with the values it would have filled in.
    actions->InsertPlaneLayer(info);
    ASSERT_EQ(project->Assets().All().size(), assets + 1);
    ASSERT_EQ(shot->Layers().size(), 2u);
    EXPECT_EQ(QString::fromStdWString(shot->Layers().At(0)->Name()), QStringLiteral("Backdrop"));
    EXPECT_EQ(shot->Layers().At(0)->EndFrame(), 100);
    ExpectTopSelected(TypeAssetLayer);
    ASSERT_EQ(Stack().count(), 1);
    EXPECT_EQ(Stack().text(0), QStringLiteral("Insert Layer"));
    // One undo must take away both the layer and its asset. If only the layer went, an unused
    // asset would be left in the project.
    Stack().undo();
    EXPECT_EQ(project->Assets().All().size(), assets);
    EXPECT_EQ(shot->Layers().size(), 1u);
}

TEST_F(NewLayerActionsTest, SliceCutsTheSelectedLayerAtThePlayheadInOneStep)
{
    // The cut is made at this frame, so it has to be set before the trigger.
    model->SetPlayheadFrame(15, false);
    Select({{TypeAssetLayer, {layer->ID()}}});
    actions->Action(composition::CompositionActions::SliceLayers)->trigger();
    ASSERT_EQ(shot->Layers().size(), 2u);
    // The upper layer keeps the part before the cut and the lower one the part after it. Both
    // carry 15 at the cut, as end frame and as start frame, so there is neither a gap nor an
    // overlap between them.
    EXPECT_EQ(shot->Layers().At(0)->EndFrame(), 15);
    EXPECT_EQ(shot->Layers().At(1)->StartFrame(), 15);
    EXPECT_EQ(Stack().count(), 1);
}

} // namespace
