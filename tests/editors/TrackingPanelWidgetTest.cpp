/*
 * Runs the real tracking panel against a shot with a moving square and checks both directions:
 * widget input has to reach the tracker and the undo stack, and changes made elsewhere have to
 * reach the widgets. Tests select a tracker by sending the model a selection message, then click
 * buttons or pick combo entries. Tracking runs finish through the event loop, so those tests start
 * a run and wait until the button icon and the keys show that it has ended. Others cover refused
 * runs, a run that fails midway, and the layer list.
 */
#include "editors/TrackingPanelWidget.h"

#include "commands/RemoveLayerCmd.h"
#include "commands/SetFieldCmd.h"
#include "common/CommandProcessor.h"
#include "common/FieldChangeMsg.h"
#include "common/ModelManager.h"
#include "common/ModelObserverAdaptor.h"
#include "common/SelectionChangedMsg.h"
#include "common/SignalSlotController.h"
#include "common/application/KespDocument.h"
#include "composition/CompositionModel.h"
#include "engines/ledra/layers/CameraLayer.h"
#include "engines/ledra/layers/GradeLayer.h"
#include "engines/ledra/layers/LightLayer.h"
#include "engines/ledra/layers/PointLayer.h"
#include "engines/ledra/layers/TextLayer.h"
#include "engines/ledra/tracking/TrackingPoint.h"
#include "inspector/editors/LayerComboBox.h"
#include "support/NewModelManager.h"
#include "tests/support/BoxAnswerer.h"
#include "tests/support/MovingSquareShot.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QElapsedTimer>
#include <QGroupBox>
#include <QLabel>
#include <QTest>
#include <QToolButton>
#include <QUndoStack>
#include <gtest/gtest.h>

using namespace kesp::ledra;
using kesp::ui::common::SelectionChangedMsg;
using kesp::ui::composition::CompositionModel;
using kesp::ui::composition::TrackingPanelWidget;
using zdtest::MovingSquareShot;
using Point2 = qvtl::matl::QvPoint2_32f;

namespace {

// The kinds are the keys of the selection hash and, together with the field numbers, tell
// SetFieldCmd what to change. They have to agree with the numbers the panel and the commands use.
constexpr int kTrackerType = 2400;
constexpr int kTrackingPointType = 2401;
constexpr int kAssetLayerType = 1500;
constexpr int kLayerNameField = 3000;
constexpr int kTrackerPurposeField = 7003;

/// The field changes the model's other observers are told.
class FieldLog : public kesp::ui::common::ModelObserverAdaptor<kesp::ui::common::CommonModel> {
public:
    void OnMessage(const kesp::ui::common::Message& message) override
    {
        // The cast below is unchecked and is valid only for this message type, so the type is
        // tested first.
        if (message.Type() == kesp::ui::common::MsgFieldChange)
            fields.push_back(static_cast<const kesp::ui::common::FieldChangeMsg&>(message).field);
    }
    std::vector<int> fields;
};

class TrackingPanelWidgetTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        scene.tracker->SetMethod(Tracker::TemplateMatch);
        // A second tracker on the same layer, needed for the selections that span two trackers.
        second = Tracker::Create(scene.layer->ID(), L"Tracker 2", 32.0f, 8.0f);
        scene.layer->Trackers().PushBack(second);
        plane = AssetLayer::Create(qvtl::QvID::Null(), L"Plane", 0, 40, true, false);
        // The parent link and the shot's layer list are set separately, and a layer added by hand
        // needs both.
        plane->SetParentComposition(scene.shot->ID(), std::static_pointer_cast<LayerContainer>(scene.shot));
        scene.shot->Layers().PushBack(plane);
        // The project goes into the document before the model is created on it, and the panel gets
        // the model last, when shot, trackers and plane are all in place.
        document->SetProject(scene.project);
        model = CompositionModel::Create(document, scene.shot);
        model->SetDispatchMode(kesp::ui::common::CommonModel::DispatchBroadcast);
        model->Reset();
        panel.SetModel(model);
        panel.show();
    }
    // Detaches the panel from the model while both are still alive.
    void TearDown() override { panel.SetModel(nullptr); }

    // Stands in for a selection made in another panel. The hash maps a kind to the selected IDs
    // and describes the whole selection, so an empty hash deselects everything.
    void Select(const QHash<int, QList<qvtl::QvID>>& selection)
    {
        SelectionChangedMsg message(selection, 1000, qvtl::QvID::Null(), 0, 2);
        model->Notify(message);
    }
    // Finds a widget by type and object name. findChild returns null where nothing matches, so the
    // names used in the tests have to be those the panel gives its children.
    template <class W>
    W* Child(const char* name)
    {
        return panel.findChild<W*>(QString::fromLatin1(name));
    }
    /// Picks the entry as the user does.
    static void Choose(QComboBox* box, const QString& text)
    {
        // The text has to be among the entries. The assertion below leaves only this function, not
        // the calling test, but it records the failure.
        const int index = box->findText(text);
        ASSERT_GE(index, 0) << text.toStdString();
        box->setCurrentIndex(index);
        // Qt sends activated only for a user's choice, not for setCurrentIndex, so it is emitted
        // by hand.
        emit box->activated(index);
    }
    // Keeps the event loop turning until the condition holds or 60 seconds have passed. Sleeping
    // instead would hold up the queued signals and timers that the condition depends on. The last
    // call to done gives the result, so a timeout returns false.
    bool WaitUntil(const std::function<bool()>& done)
    {
        QElapsedTimer timer;
        timer.start();
        while (!done() && timer.elapsed() < 60000)
            QApplication::processEvents(QEventLoop::AllEvents, 20);
        return done();
    }

    /// Sets a field as another panel does, as an undo step.
    void PushField(int kind, const boost::any& object, int field, const boost::any& value)
    {
        // boost::any matches exact types only, so callers wrap the arguments in the type the
        // command expects: LayerPtr instead of a pointer to the derived layer, std::wstring
        // instead of a literal.
        kesp::ui::common::CommonModel::Push(
            model, new kesp::ui::common::SetFieldCmd(model, kind, object, field, value, boost::any(), nullptr));
    }
    QUndoStack& Undo() const { return *document->CommandProcessor().UndoStack(); }

    MovingSquareShot scene;
    TrackerPtr second;
    std::shared_ptr<AssetLayer> plane;
    std::shared_ptr<kesp::ui::common::KespDocument> document = std::make_shared<kesp::ui::common::KespDocument>();
    std::shared_ptr<CompositionModel> model;
    // Declared last and so destroyed first, before the model, the document and the scene it shows.
    TrackingPanelWidget panel{nullptr};
};

} // namespace

TEST_F(TrackingPanelWidgetTest, ShowsExactlyOneSelectedTracker)
{
    // SetUp called show, yet without a selected tracker the panel stays hidden.
    EXPECT_FALSE(panel.isVisible());
    struct Case {
        const char* name;
        QHash<int, QList<qvtl::QvID>> selection;
        bool shown;
    };
    const auto primary = scene.tracker->PrimaryTrackingPoint()->ID();
    const auto secondary = scene.tracker->SecondaryTrackingPoint()->ID();
    // What counts is the number of trackers the selection leads to, not the number of selected
    // items. Two points of one tracker still mean one tracker, while points of two trackers hide
    // the panel.
    const Case cases[] = {
        {"a tracker", {{kTrackerType, {scene.tracker->ID()}}}, true},
        {"two trackers", {{kTrackerType, {scene.tracker->ID(), second->ID()}}}, false},
        {"a tracking point", {{kTrackingPointType, {primary}}}, true},
        {"two points of one tracker", {{kTrackingPointType, {primary, secondary}}}, true},
        {"points of two trackers", {{kTrackingPointType, {primary, second->PrimaryTrackingPoint()->ID()}}}, false},
        {"nothing", {}, false},
    };
    for (const auto& c : cases) {
        Select(c.selection);
        EXPECT_EQ(c.shown, panel.isVisible()) << c.name;
    }
    Select({{kTrackerType, {scene.tracker->ID()}}});
    // The breadcrumb joins the names of the shot, the tracked layer and the tracker.
    EXPECT_EQ(QString("Shot > Square > Tracker 1"), Child<QLabel>("labelBreadcrumb")->text());
    // Nothing tracked yet: step 2 is off.
    EXPECT_FALSE(Child<QGroupBox>("groupBoxStep2")->isEnabled());
}

TEST_F(TrackingPanelWidgetTest, SettingsAreWrittenIntoTheTracker)
{
    // The tracker is filled in before it is selected, so the panel has to read these settings and
    // not start from its own.
    scene.tracker->SetType(Tracker::DoublePoints);
    scene.tracker->SetTransformationOptions(15);
    scene.tracker->SetDestinationLayerID(plane->ID());
    scene.tracker->SetPurpose(Tracker::Transform);
    // Step 2 opens once there are tracked positions.
    scene.tracker->PrimaryTrackingPoint()
        ->Properties()
        ->KeyFrames("featurePosition")
        .Add(KeyFrame::Create(0, PropertyValue(MovingSquareShot::Centre(0)), KeyFrame::TemporalLinear));
    Select({{kTrackerType, {scene.tracker->ID()}}});
    auto* rotation = Child<QCheckBox>("checkBoxRotation");
    auto* scale = Child<QCheckBox>("checkBoxScale");
    // A Qt widget counts as enabled only if its parents are, so this needs both step 2 open and
    // the double points type.
    EXPECT_TRUE(rotation->isEnabled());
    EXPECT_TRUE(rotation->isChecked());
    Choose(Child<QComboBox>("comboBoxType"), "Single Point (Position Only)");
    EXPECT_EQ(Tracker::SinglePoint, scene.tracker->Type());
    EXPECT_FALSE(rotation->isEnabled());
    EXPECT_FALSE(rotation->isChecked());
    EXPECT_FALSE(scale->isChecked());
    // Going to a single point clears the rotation and scale bits in the tracker, not just in the
    // check boxes: 15 loses 4 and 8, and the position bits 1 and 2 remain.
    EXPECT_EQ(3u, scene.tracker->TransformationOptions());

    auto* layers = Child<kesp::ui::common::LayerComboBox>("comboBoxLayer");
    EXPECT_TRUE(layers->isEnabled());
    EXPECT_EQ(plane, layers->Layer());
    Choose(Child<QComboBox>("comboBoxPurpose"), "Stabilize");
    EXPECT_EQ(Tracker::Stabilize, scene.tracker->Purpose());
    // Stabilize writes to the tracked layer itself, so the destination is cleared in the tracker
    // and the layer box goes empty and disabled.
    EXPECT_TRUE(scene.tracker->DestinationLayerID().IsNull());
    EXPECT_FALSE(layers->isEnabled());
    EXPECT_EQ(nullptr, layers->Layer());

    Choose(Child<QComboBox>("comboBoxMethod"), "Optical Flow");
    EXPECT_EQ(Tracker::OpticalFlow, scene.tracker->Method());
    // The box was checked, so the click takes the y bit away: 3 becomes 1.
    Child<QCheckBox>("checkBoxYPosition")->click();
    EXPECT_EQ(1u, scene.tracker->TransformationOptions());
}

TEST_F(TrackingPanelWidgetTest, TrackForwardThenApplyTransformFollowsTheSquare)
{
    scene.tracker->SetPurpose(Tracker::Transform);
    scene.tracker->SetDestinationLayerID(plane->ID());
    Select({{kTrackerType, {scene.tracker->ID()}}});
    auto* play = Child<QToolButton>("toolButtonPlay");
    EXPECT_EQ(QString("Track forward"), play->toolTip());
    play->click();
    // Read straight after the click, before any event is processed: the icon changes as part of
    // the click, not when the first frame is done.
    EXPECT_EQ(QString("pause"), play->property("icon-image").toString());
    // A reference to the live list, so it can be counted after the run without being fetched
    // again.
    const auto& positions = scene.tracker->PrimaryTrackingPoint()->Properties()->KeyFrames("featurePosition");
    ASSERT_TRUE(WaitUntil([&] { return play->property("icon-image").toString() == "play"; }));
    // The start frame gets no key of its own; the run adds one for each frame from 1 to the last.
    ASSERT_EQ(MovingSquareShot::kFrames - 1, positions.Count());
    EXPECT_TRUE(Child<QGroupBox>("groupBoxStep2")->isEnabled());
    auto* apply = Child<QToolButton>("toolButtonApply");
    EXPECT_TRUE(apply->isEnabled());
    QUndoStack& undo = *document->CommandProcessor().UndoStack();
    // Counted after the run, so that the difference is the apply alone.
    const int before = undo.count();
    // A real click: its release also ends the run's edit, so the apply is an undo step of its own.
    QTest::mouseClick(apply, Qt::LeftButton);
    EXPECT_EQ(before + 1, undo.count());
    // The plane's position follows the square's centre: the video fills the shot, unmoved.
    const auto& keys = plane->Properties()->KeyFrames("position");
    ASSERT_EQ(MovingSquareShot::kFrames - 1, keys.Count());
    // Starts at 1, the first tracked frame, and samples every seventh from there.
    for (int n = 1; n < MovingSquareShot::kFrames; n += 7) {
        // Keys lie at times relative to the layer, so the frame number is converted before the
        // value is read.
        const auto p = boost::get<qvtl::matl::QvPoint<3, float>>(plane->Properties()->ValueAtTime(
            "position", false, scene.layer->GlobalFrameToRelativeTime(n, scene.project->Assets())));
        EXPECT_NEAR(MovingSquareShot::Centre(n).x, p.x, 1.0f) << n;
        EXPECT_NEAR(MovingSquareShot::Centre(n).y, p.y, 1.0f) << n;
    }
    // One undo takes away every position key, since the whole apply is a single step.
    undo.undo();
    EXPECT_TRUE(plane->Properties()->KeyFrames("position").IsEmpty());
}

TEST_F(TrackingPanelWidgetTest, RefusedTracksSayWhy)
{
    Select({{kTrackerType, {scene.tracker->ID()}}});
    struct Case {
        const char* name;
        std::function<void()> setUp;
        const char* button;
        QString text;
    };
    // The cases build on each other, so their order matters. The second gives the first point a
    // usable size again, so that only the second point can be refused. The third hides that point,
    // which takes its tiny feature out of play. The fourth moves the playhead off frame 0, so the
    // direction is no longer a reason to refuse.
    const Case cases[] = {
        {"tiny feature",
         [&] {
             scene.tracker->PrimaryTrackingPoint()->Properties()->SetStaticValue("featureDimensions",
                                                                                 PropertyValue(Point2{2.0f, 1.0f}));
         },
         "toolButtonPlay", "Tracking could not start because the feature area is too small."},
        {"a visible second point with a tiny feature",
         [&] {
             scene.tracker->PrimaryTrackingPoint()->Properties()->SetStaticValue("featureDimensions",
                                                                                 PropertyValue(Point2{64.0f, 64.0f}));
             const auto& secondary = scene.tracker->SecondaryTrackingPoint();
             secondary->SetVisible(true);
             secondary->Properties()->SetStaticValue("featureDimensions", PropertyValue(Point2{2.0f, 1.0f}));
         },
         "toolButtonNextFrame", "Tracking could not start because the feature area is too small."},
        {"back from the first frame",
         [&] {
             scene.tracker->SecondaryTrackingPoint()->SetVisible(false);
             // A backward run from frame 0 has no earlier frame to go to.
             model->SetPlayheadFrame(0, false);
         },
         "toolButtonPlayBackwards",
         "Tracking could not be started because The direction is invalid for the start frame."},
        {"an offline video",
         [&] {
             model->SetPlayheadFrame(5, false);
             // The layer still names its asset here, but the asset has no media. That gives a
             // different message from the last case, where the layer names no asset at all.
             scene.asset->Open(nullptr);
         },
         "toolButtonPlay", "Tracking could not be started because There is no video to track."},
        {"a layer that shows no media", [&] { scene.layer->SetAssetID(qvtl::QvID::Null()); }, "toolButtonPlay",
         "Tracking could not start because the layer has no video."},
    };
    for (const auto& c : cases) {
        c.setUp();
        // Made anew for each case and before the click, so that its texts hold this case's message
        // only.
        zdtest::BoxAnswerer boxes(QMessageBox::Ok);
        Child<QToolButton>(c.button)->click();
        ASSERT_EQ(1, boxes.texts.size()) << c.name;
        EXPECT_EQ(c.text, boxes.texts.front()) << c.name;
        // A refused run leaves no key behind, which also means that each case starts with an
        // untracked point.
        EXPECT_TRUE(scene.tracker->PrimaryTrackingPoint()->Properties()->KeyFrames("featurePosition").IsEmpty());
    }
}

TEST_F(TrackingPanelWidgetTest, TheLayerListHoldsAssetGradePointAndTextLayersAfterNone)
{
    // One layer of each further kind. The camera and the light are here to be left out of the
    // list.
    const std::vector<LayerPtr> others{
        CameraLayer::Create(L"Camera", 0, 40),         LightLayer::Create(L"Light", LightType_Point, 0, 40),
        GradeLayer::Create(L"Grade", 320, 240, 0, 40), PointLayer::Create(L"Point", 0, 40),
        TextLayer::Create(L"Title", 100, 50, 0, 40),
    };
    for (const LayerPtr& layer : others) {
        layer->SetParentComposition(scene.shot->ID(), std::static_pointer_cast<LayerContainer>(scene.shot));
        scene.shot->Layers().PushBack(layer);
    }
    // The layers were pushed straight into the shot, past the model, so the model is reset before
    // the panel builds its list.
    model->Reset();
    scene.tracker->SetPurpose(Tracker::Transform);
    Select({{kTrackerType, {scene.tracker->ID()}}});
    auto* box = Child<QComboBox>("comboBoxLayer");
    // The box takes its list once it has started.
    ASSERT_TRUE(WaitUntil([box] { return box->count() > 0; }));
    // Reads the box anew at each call, so the same lambda serves before and after the purpose
    // changes.
    const auto listed = [&] {
        QStringList texts;
        for (int i = 0; i < box->count(); ++i)
            texts << box->itemText(i);
        return texts;
    };
    // The list numbers every layer of the shot (1 the tracked "Square", 2 the plane); Transform
    // leaves out the tracker's own layer, Stabilize lists it.
    EXPECT_EQ((QStringList{"None", "2. Plane", "5. Grade", "6. Point", "7. Title"}), listed());
    // The numbers 3 and 4 are missing from both lists because they belong to the camera and the
    // light. An entry keeps its number in the shot and is not counted within the list. The new
    // purpose refilters the list at once, with no wait.
    Choose(Child<QComboBox>("comboBoxPurpose"), "Stabilize");
    EXPECT_EQ((QStringList{"None", "1. Square", "2. Plane", "5. Grade", "6. Point", "7. Title"}), listed());
}

TEST_F(TrackingPanelWidgetTest, RenamesRemovalsAndUndoneChangesElsewhereReachThePanel)
{
    scene.tracker->SetPurpose(Tracker::Transform);
    scene.tracker->SetDestinationLayerID(plane->ID());
    // A tracked position opens step 2.
    scene.tracker->PrimaryTrackingPoint()
        ->Properties()
        ->KeyFrames("featurePosition")
        .Add(KeyFrame::Create(0, PropertyValue(MovingSquareShot::Centre(0)), KeyFrame::TemporalLinear));
    Select({{kTrackerType, {scene.tracker->ID()}}});
    auto* layers = Child<kesp::ui::common::LayerComboBox>("comboBoxLayer");
    auto* purpose = Child<QComboBox>("comboBoxPurpose");
    // The box fills its list through the event loop, so the renames below wait until the
    // destination shows in it.
    ASSERT_TRUE(WaitUntil([layers] { return layers->currentText() == "2. Plane"; }));

    // Renames the tracked layer, whose name is the middle part of the breadcrumb. The next push
    // renames the destination, whose name shows in the layer box behind its number.
    PushField(kAssetLayerType, LayerPtr(scene.layer), kLayerNameField, std::wstring(L"Footage"));
    EXPECT_EQ(QString("Shot > Footage > Tracker 1"), Child<QLabel>("labelBreadcrumb")->text());
    PushField(kAssetLayerType, LayerPtr(plane), kLayerNameField, std::wstring(L"Card"));
    EXPECT_EQ(QString("2. Card"), layers->currentText());

    // A purpose set and undone elsewhere shows in the panel, which tells nobody again.
    FieldLog log;
    // Attached after the renames, so the log holds nothing but the purpose changes.
    log.SetModel(model);
    PushField(kTrackerType, scene.tracker, kTrackerPurposeField, Tracker::Stabilize);
    EXPECT_EQ(QString("Stabilize"), purpose->currentText());
    // The layer box follows the purpose even though the change did not come from this panel.
    EXPECT_FALSE(layers->isEnabled());
    Undo().undo();
    EXPECT_EQ(Tracker::Transform, scene.tracker->Purpose());
    EXPECT_EQ(QString("Transform"), purpose->currentText());
    EXPECT_TRUE(layers->isEnabled());
    // The undo has to bring back the destination in the box as well as the purpose.
    EXPECT_EQ(plane, layers->Layer());
    // One message for the push and one for its undo. A third would mean that the panel had
    // answered a change it was told of by writing the field again.
    EXPECT_EQ((std::vector<int>{kTrackerPurposeField, kTrackerPurposeField}), log.fields);

    // The destination deleted: the list reads "None" and the tracker names no layer.
    document->SetModelManager(zdtest::NewModelManager(document));
    kesp::ui::common::CommonModel::Push(model,
                                        new kesp::ui::common::RemoveLayerCmd(model, plane, scene.shot, {}, nullptr));
    EXPECT_EQ(QString("None"), layers->currentText());
    // The removal clears the ID in the tracker and not just the text in the box, so no reference
    // to a deleted layer stays behind.
    EXPECT_TRUE(scene.tracker->DestinationLayerID().IsNull());
    // The purpose is Transform again after the undo, and a transform without a destination cannot
    // be applied.
    EXPECT_FALSE(Child<QToolButton>("toolButtonApply")->isEnabled());
}

TEST_F(TrackingPanelWidgetTest, AFrameFailingMidRunSaysSoAndKeepsWhatWasTracked)
{
    // Replaces the scene's video with one whose frame 10 fails, before the tracker is selected and
    // the run starts.
    scene.asset->Open(std::make_shared<zdtest::FailingFramesMedia>(10));
    Select({{kTrackerType, {scene.tracker->ID()}}});
    zdtest::BoxAnswerer boxes(QMessageBox::Ok);
    auto* play = Child<QToolButton>("toolButtonPlay");
    play->click();
    // Waits for the icon and the message together, so the checks below do not depend on which of
    // the two comes first.
    ASSERT_TRUE(WaitUntil([&] { return play->property("icon-image").toString() == "play" && !boxes.texts.isEmpty(); }));
    // Comparing the whole list also proves that the failure is reported once and not for each
    // remaining frame.
    EXPECT_EQ(QStringList{"There was a problem tracking the layer."}, boxes.texts);
    // Frames 1 to 9 were read and tracked before frame 10 failed.
    const auto& positions = scene.tracker->PrimaryTrackingPoint()->Properties()->KeyFrames("featurePosition");
    EXPECT_EQ(9, positions.Count());
    // Nine tracked positions are enough to open step 2, so a run that failed midway can still be
    // applied.
    EXPECT_TRUE(Child<QGroupBox>("groupBoxStep2")->isEnabled());
}

TEST_F(TrackingPanelWidgetTest, TrackingBackShowsPauseOnlyForTheContinuousRunAndBothRaiseTheLayerPanel)
{
    using kesp::ui::common::SignalSlotController;
    // The panel asks for another panel through the document's controller, so the document gets one
    // whose signal the test can listen to.
    document->SetSignalSlotController(std::make_shared<SignalSlotController>());
    std::vector<kesp::ui::common::PanelType> raised;
    QObject::connect(document->SignalSlotController().get(), &SignalSlotController::SignalSetCurrentPanel,
                     [&raised](kesp::ui::common::PanelType type) { raised.push_back(type); });
    scene.tracker->SetMethod(Tracker::TemplateMatch);
    Select({{kTrackerType, {scene.tracker->ID()}}});
    auto* backwards = Child<QToolButton>("toolButtonPlayBackwards");
    auto* previous = Child<QToolButton>("toolButtonPreviousFrame");
    const auto& point = scene.tracker->PrimaryTrackingPoint();
    struct Case {
        const char* button;
        const char* backIconWhileRunning;
        int tracked;
    };
    // From frame 20: one frame back, or every frame down to the first.
    const Case cases[] = {{"toolButtonPreviousFrame", "play-backwards", 1}, {"toolButtonPlayBackwards", "pause", 20}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.button);
        // Keys left by the first case would upset both the count and the start position of the
        // second, so positions and offsets are emptied.
        point->Properties()->KeyFrames("featurePosition").Clear();
        point->Properties()->KeyFrames("featureOffset").Clear();
        // With no keys, the static value is where the run starts, so it is put on the square's
        // centre at frame 20.
        point->Properties()->SetStaticValue("featurePosition", PropertyValue(MovingSquareShot::Centre(20)));
        model->SetPlayheadFrame(20, false);
        // Emptied after the playhead has moved, so that only what the click raises is recorded.
        raised.clear();
        Child<QToolButton>(c.button)->click();
        EXPECT_EQ(QString(c.backIconWhileRunning), backwards->property("icon-image").toString());
        EXPECT_EQ(QString("frame-previous"), previous->property("icon-image").toString());
        const auto& keys = point->Properties()->KeyFrames("featurePosition");
        // The icon alone cannot show the end of the single step, since it never left
        // "play-backwards". The key count is what tells there, and for the continuous run both
        // have to hold.
        ASSERT_TRUE(WaitUntil([&] {
            return keys.Count() == c.tracked && backwards->property("icon-image").toString() == "play-backwards";
        }));
        // The layer panel is raised exactly once per click, not once per frame.
        EXPECT_EQ(std::vector<kesp::ui::common::PanelType>{kesp::ui::common::PanelTypeLayer}, raised);
        // The last frame reached is 19 for the single step and 0 for the full run. Errors add up
        // along the way, so the last frame is the strictest place to compare with the square.
        const int last = 20 - c.tracked;
        const auto p = boost::get<Point2>(point->Properties()->ValueAtTime(
            "featurePosition", false, scene.layer->GlobalFrameToRelativeTime(last, scene.project->Assets())));
        EXPECT_NEAR(MovingSquareShot::Centre(last).x, p.x, 1.0f);
        EXPECT_NEAR(MovingSquareShot::Centre(last).y, p.y, 1.0f);
    }
}
