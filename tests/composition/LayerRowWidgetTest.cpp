// The controls of a layer's row in the composite-shot tree, in a real window.

#include "commands/RelinkAssetCmd.h"
#include "common/ColorLabelManager.h"
#include "common/CommandProcessor.h"
#include "common/DataField.h"
#include "common/DataType.h"
#include "common/DataUtilities.h"
#include "common/InsertMsg.h"
#include "common/RelinkFile.h"
#include "common/SelectionChangedMsg.h"
#include "common/application/KespApplication.h"
#include "common/application/KespDocument.h"
#include "common/rows/PropertyIndex.h"
#include "common/rows/TimelinePropertyTreeItemModel.h"
#include "common/rows/TreeItem.h"
#include "composition/CompositionModel.h"
#include "composition/rows/LayerPropertyTreeLayerWidget.h"
#include "composition/rows/RowWidgets.h"
#include "engines/kivo/InLineEdit.h"
#include "engines/kivo/SlideToggleButton.h"
#include "engines/ledra/assets/AbstractMediaBackend.h"
#include "engines/ledra/assets/CompositionAsset.h"
#include "engines/ledra/assets/MediaAsset.h"
#include "engines/ledra/assets/Model3DAnimationAsset.h"
#include "engines/ledra/assets/Model3DAsset.h"
#include "engines/ledra/assets/SolidAsset.h"
#include "engines/ledra/layers/AssetLayer.h"
#include "engines/ledra/layers/CameraLayer.h"
#include "engines/ledra/layers/Effect3DLayer.h"
#include "engines/ledra/layers/GradeLayer.h"
#include "engines/ledra/layers/LightLayer.h"
#include "engines/ledra/layers/Model3DLayer.h"
#include "engines/ledra/layers/PointLayer.h"
#include "engines/ledra/layers/TextLayer.h"
#include "engines/ledra/media/MediaManager.h"
#include "engines/ledra/media/MediaPath.h"
#include "engines/ledra/model3d/Model3DAnimationAssetInstance.h"
#include "engines/ledra/model3d/Model3DAssetInstance.h"
#include "engines/ledra/project/Project.h"
#include "engines/ledra/properties/PropertyManager.h"
#include "engines/pyxa/Pyxa.h"
#include "engines/pyxa/core/EffectGUID.h"
#include "engines/pyxa/effects/EffectTypes.h"
#include "engines/qvmedia/QvMediaBackend.h"
#include "inspector/TimelinePropertyTree.h"
#include "inspector/editors/LayerComboBox.h"
#include "projectio/MediaHandler.h"
#include "support/BoxAnswerer.h"
#include "support/ShotModelFixture.h"
#include "support/TempFolder.h"
#include "widgets/ColorLabelMenu.h"
#include "widgets/ColorLabelToolButton.h"
#include "widgets/DimensionActionGroup.h"
#include "widgets/MenuOnDemandToolButton.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QImage>
#include <QLabel>
#include <QMenu>
#include <QTimer>
#include <QToolButton>
#include <QUndoStack>

#include <gtest/gtest.h>

#include <tuple>
#include <vector>

using namespace kesp::ui::common;
using namespace kesp::ui::composition;
using namespace kesp::ledra;

namespace {

// Fixture for the row widget's tests: each test gets its own document, shot and host window,
// builds row widgets on rows of the model, drives the controls by clicks or by emitting their
// signals, then reads the outcome from the layer, the undo stack and the widget. Row widgets are
// held by the test body, so they go before the host, and a child widget that is destroyed first
// takes itself off its parent's list, which rules out a second deletion.
class LayerRowWidgetTest : public zdtest::ShotModelFixture {
protected:
    void SetUp() override
    {
        // The label buttons' menus and the default label of a kind are compared with this
        // manager's entries, so it has to be in the document before any row is built.
        document->SetColorLabelManager(std::make_shared<ColorLabelManager>());
        BuildShot(0, 100);
        host.resize(600, 100);
        host.show();
        // Qt gives keyboard focus only to widgets in the active window, so the host is made active
        // before any row sits in it.
        QApplication::setActiveWindow(&host);
    }

    // Finds the model's row by the layer's ID and builds a widget on it, so the layer must already
    // be in the shot: call AddLayer first. The widget is a child of a host that is already shown,
    // and such a child stays invisible until show() is called on it. Tests that only read state or
    // click through code leave it that way.
    std::unique_ptr<LayerPropertyTreeLayerWidget> RowOf(const std::shared_ptr<AbstractLayer>& rowLayer)
    {
        return std::make_unique<LayerPropertyTreeLayerWidget>(rowLayer, model, model->Rows().FindByID(rowLayer->ID()),
                                                              &host);
    }

    QWidget host;
};

} // namespace

TEST_F(LayerRowWidgetTest, TogglesCarryTheirStyleAndOnlySomeLayersBlur)
{
    const auto row = RowOf(layer);
    const auto& controls = row->Controls();
    struct Case {
        kesp::ui::kivo::SlideToggleButton* button;
        const char* objectName;
        const char* toolTip;
        const char* style;
        const char* flag;
    };
    // The flag column holds the one boolean property that differs between the toggles: the lock
    // must carry "flip-icon", the eye and the blur toggle "no-background". The remaining
    // properties are the same for all three and are checked with fixed values.
    for (const Case& each :
         {Case{controls.lockButton, "LockButton", "Lock", "item-lock", "flip-icon"},
          Case{controls.visibilityButton, "HiddenButton", "Layer Visibility", "layer-video", "no-background"},
          Case{controls.motionBlurButton, "MotionBlurButton", "Motion Blur", "layer-motion-blur", "no-background"}}) {
        // An assertion and not an expectation, because the checks after it dereference the button.
        ASSERT_TRUE(each.button) << each.objectName;
        EXPECT_EQ(each.button->objectName(), each.objectName);
        EXPECT_EQ(each.button->toolTip(), each.toolTip);
        EXPECT_EQ(each.button->property("special-style").toString(), each.style);
        EXPECT_TRUE(each.button->property("icon-only").toBool());
        EXPECT_TRUE(each.button->property(each.flag).toBool()) << each.objectName;
        EXPECT_TRUE(each.button->isCheckable());
        // Without a focus policy a click on a toggle leaves the keyboard focus where it is, for
        // instance in a name that is being edited.
        EXPECT_EQ(each.button->focusPolicy(), Qt::NoFocus);
    }
    EXPECT_TRUE(controls.motionBlurButton->isEnabled()) << "an asset layer can blur";
    // The camera is the counter-example: its row has the same buttons, but blur and dimension must
    // be present and disabled, not missing.
    const auto camera = AddLayer(CameraLayer::Create(L"Camera", 0, 100));
    const auto cameraRow = RowOf(camera);
    EXPECT_FALSE(cameraRow->Controls().motionBlurButton->isEnabled());
    ASSERT_TRUE(cameraRow->Controls().dimensionButton);
    EXPECT_FALSE(cameraRow->Controls().dimensionButton->isEnabled()) << "a camera has no dimension";

    ASSERT_TRUE(controls.labelButton);
    EXPECT_EQ(controls.labelButton->property("special-style").toString(), "layer-label");

    // A click on the blur toggle is one undo step.
    const int before = document->CommandProcessor().UndoStack()->count();
    // click() flips the checkable button and emits its signals as a real press does, so the change
    // runs through the row's own handler. The count is compared with the one taken just before,
    // which keeps the check independent of earlier steps.
    controls.motionBlurButton->click();
    EXPECT_TRUE(layer->IsMotionBlurEnabled());
    EXPECT_EQ(document->CommandProcessor().UndoStack()->count(), before + 1);
}

TEST_F(LayerRowWidgetTest, DimensionMenuAndParentCombo)
{
    const auto row = RowOf(layer);
    const auto& controls = row->Controls();
    ASSERT_TRUE(controls.dimensionButton);
    EXPECT_EQ(controls.dimensionButton->popupMode(), QToolButton::InstantPopup);
    EXPECT_EQ(controls.dimensionButton->toolTip(), "Layer Dimensions");
    EXPECT_EQ(controls.dimensionButton->property("special-style").toString(), "layer-dimensions");
    // Menu() makes the menu if there is none yet, unlike QToolButton's menu(), which only returns
    // what was set. That is why the entries can be read here without a press.
    const auto actions = controls.dimensionButton->Menu()->actions();
    ASSERT_EQ(actions.size(), 4);
    EXPECT_FALSE(actions[0]->isEnabled()) << "the none entry cannot be chosen";

    ASSERT_TRUE(controls.parentCombo);
    EXPECT_EQ(controls.parentCombo->width(), 115);
    // With the minimum equal to the width, a layout cannot squeeze the combo below 115 when the
    // row gets narrow.
    EXPECT_EQ(controls.parentCombo->minimumWidth(), 115);
    EXPECT_EQ(controls.parentCombo->property("special-style").toString(), "property-combo");
}

TEST_F(LayerRowWidgetTest, AssetLayersShowTheirTypeTag)
{
    zdtest::TempFolder folder;
    const QString picture = folder.Path("picture.png");
    QImage(8, 8, QImage::Format_RGB32).save(picture);
    // No file of this name is put into the folder, so the asset has nothing to open and its tag
    // must say so.
    const auto offline = MediaAsset::Create(folder.Path("missing.mov").toStdWString());
    const auto solid = SolidAsset::Create(L"Solid", KespColor(), 16, 16, 1.0);
    const auto nested = CompositionAsset::Create(L"Nested", shot->Settings());
    // A layer stores only its asset's ID, and the row has to look the asset up to choose a tag, so
    // the assets must be in the project before the rows are made.
    for (const auto& asset : std::vector<AssetPtr>{offline, solid, nested})
        project->Assets().All().PushBack(asset);
    struct Case {
        AssetPtr asset;
        QString tag;
    };
    // The last case has no asset: its layer gets a freshly generated ID that matches nothing in
    // the project, and the suffix must then be empty.
    for (const Case& each :
         {Case{offline, "[Media - Offline]"}, Case{solid, "[Plane]"}, Case{nested, "[Composite]"}, Case{nullptr, ""}}) {
        const auto user = AddLayer(
            AssetLayer::Create(each.asset ? each.asset->ID() : qvtl::QvID::Generate(), L"User", 0, 10, true, true));
        const auto row = RowOf(user);
        EXPECT_EQ(row->NameEdit()->Suffix(), each.tag);
    }
}

TEST_F(LayerRowWidgetTest, AnOfflineClipRelinkedToAPictureIsTaggedMediaAfterTheReloadAnnouncement)
{
    // The editor's own media backend and handler, as the application runs them.
    const auto backend = tso::media::QvMediaBackend::InstallAsDefault();
    // The backend and the handler go in before the clip is adopted and reloaded, so that the
    // reload already runs through them.
    project->SetMediaBackend(backend);
    const auto handler = MediaHandler::Create();
    document->SetMediaHandler(handler);
    zdtest::TempFolder folder;
    const QString picture = folder.Path("picture.png");
    ASSERT_TRUE(QImage(8, 8, QImage::Format_RGB32).save(picture));
    const std::wstring missing = folder.Path("missing.mov").toStdWString();
    const auto clip = MediaAsset::Create(missing);
    project->Assets().All().PushBack(clip);
    project->MediaManager()->Adopt(clip);
    // Reopening tries the missing path, which leaves the clip offline. The first tag check depends
    // on this starting state.
    clip->Reload(MediaAsset::ReloadOption_Reopen);
    const auto user = AddLayer(AssetLayer::Create(clip->ID(), L"Clip", 0, 10, true, true));
    const auto row = RowOf(user);
    row->UpdateAll();
    EXPECT_EQ(row->NameEdit()->Suffix(), "[Media - Offline]");

    RelinkFile entry;
    // The entry describes the clip as it is now, with the missing path. The new path is the
    // command's separate argument, so undo has the old one to go back to.
    entry.asset = clip;
    entry.path = MediaPath::CreateFilePath(missing);
    entry.undoable = true;
    // Pushing a command on an undo stack also runs it, so the clip has already been reopened on
    // the picture when the next line asks for its state.
    CommonModel::Push(model, new RelinkAssetCmd(model, entry, MediaPath::CreateFilePath(picture.toStdWString())));
    EXPECT_FALSE(clip->IsOffline()) << "the relink opens the new file";
    // The media handler announces the reload as field 2501 of the asset.
    row->UpdateField(2501);
    EXPECT_EQ(row->NameEdit()->Suffix(), "[Media]");

    // Undo puts the missing path back and the clip goes offline again. The row is told through the
    // same field as after the relink, so both directions of the tag change take one path.
    document->CommandProcessor().UndoStack()->undo();
    EXPECT_TRUE(clip->IsOffline());
    row->UpdateField(2501);
    EXPECT_EQ(row->NameEdit()->Suffix(), "[Media - Offline]");
    // Pending work is cancelled while the clip, the project and the backend are still there.
    handler->CancelAll();
    // The default backend is global and would outlive this test, so it is reset to keep it out of
    // the tests that run later.
    AbstractMediaBackend::SetDefault(nullptr);
}

TEST_F(LayerRowWidgetTest, AClipWindowPicksItsParentLayerAndKeepsItWhenTheListChanges)
{
    namespace pyxa = kesp::pyxa;
    const auto effect = pyxa::EffectTypes::Create(pyxa::EffectGUID::Particle3DEffect, L"Particles");
    const auto particles = AddLayer(Effect3DLayer::Create(L"Particles", effect, 640, 360, 0, 100));
    // The factory files the clip window as a plain group for now; the row widget takes it all the same.
    const auto clipRow = model->Rows().FindByKey(particles->ID().ToStdString() + "clipWindow");
    ASSERT_TRUE(clipRow);
    // The tree is never shown. It is needed for its LayerListDidChange signal, which in turn
    // drives the widget's UpdateParentLayers.
    TimelinePropertyTree tree;
    tree.SetTimelineModel(model);
    // Owned by the host, so a failed assertion that leaves the test early does not leak it. On the
    // normal way it is deleted by hand at the end.
    auto* widget = new Effect3DClipWindowWidget(model, clipRow, &host);
    QObject::connect(&tree, &TimelinePropertyTree::LayerListDidChange, widget,
                     &ParentLayerRowWidget::UpdateParentLayers);
    LayerComboBox* combo = widget->Combo();
    ASSERT_TRUE(combo);
    EXPECT_EQ(combo->width(), 100);
    QElapsedTimer waited;
    waited.start();
    // The combo is not ready when its constructor returns, so events are pumped in slices of at
    // most 20 ms until it reports itself initialised. After 5000 ms the loop gives up, and the
    // assertion after it turns the timeout into a failure instead of a hang.
    while (!combo->IsInitialized() && waited.elapsed() < 5000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    ASSERT_TRUE(combo->IsInitialized());

    const int before = document->CommandProcessor().UndoStack()->count();
    // Emitting the signal takes the place of a pick in the popup: the widget's handler runs and
    // the combo's own list is left alone.
    emit combo->LayerChanged(layer);
    EXPECT_EQ(document->CommandProcessor().UndoStack()->count(), before + 1) << "one undo step";
    // The choice is stored as an ID in a static property of the effect layer. boost::get throws if
    // the property holds another type, so this checks the stored type as well as the value.
    EXPECT_EQ(boost::get<qvtl::QvID>(particles->Properties()->StaticValue("clipWindowParentLayerID")), layer->ID());
    // Reads the stored ID back into the combo, which the emitted signal alone did not change.
    widget->UpdateAll();
    EXPECT_EQ(combo->Layer(), layer);

    // The rename changes the text of the parent's entry, so a refill that found the old choice
    // again by its text would lose it. The choice has to be kept by layer.
    layer->SetName(L"Renamed");
    emit tree.LayerListDidChange();
    // Gives a refill that is finished from the event loop the chance to run before the combo is
    // read.
    QCoreApplication::processEvents();
    EXPECT_EQ(combo->Layer(), layer) << "the refilled list keeps the parent";
    // Destroying the receiver also drops its connection to the tree and takes it off the host's
    // list of children, so neither reaches it afterwards.
    delete widget;
}

TEST_F(LayerRowWidgetTest, AnAnimationNameIsCommittedOnlyWhenItChanged)
{
    zdtest::TempFolder folder;
    // Neither model file exists on disk. The test needs just the assets' IDs and the animation's
    // name, not loaded geometry.
    const auto robot = Model3DAsset::Create(folder.Path("robot.fbx").toStdWString());
    const auto walk = Model3DAnimationAsset::Create(folder.Path("walk.fbx").toStdWString());
    project->Assets().All().PushBack(robot);
    project->Assets().All().PushBack(walk);
    const auto modelLayer = Model3DLayer::Create(L"Robot", 640, 360, 0, 100);
    const auto instance = Model3DAssetInstance::Create(*robot);
    const auto animation = Model3DAnimationAssetInstance::Create(walk->ID(), L"Walk");
    // The nest is built from the inside out, animation into instance, instance into layer, layer
    // into shot, so it is complete when the layer arrives in the model. The lookup below then
    // finds the animation's own row by the animation's ID.
    instance->AnimationInstances().PushBack(animation);
    modelLayer->Model3DAssetInstances().PushBack(instance);
    AddLayer(modelLayer);
    const auto row = model->Rows().FindByID(animation->ID());
    ASSERT_TRUE(row);

    Model3DAnimationAssetInstanceWidget widget(model, row, &host);
    widget.UpdateAll();
    EXPECT_EQ(widget.NameEdit()->text(), "Walk");
    QUndoStack* stack = document->CommandProcessor().UndoStack();
    const int before = stack->count();
    // The end of an edit is also signalled when the text was left as it was, so the handler has to
    // compare the text with the stored name before it pushes a command.
    emit widget.NameEdit()->editingFinished();
    EXPECT_EQ(stack->count(), before) << "the same name pushes nothing";
    widget.NameEdit()->setText("Run");
    emit widget.NameEdit()->editingFinished();
    EXPECT_EQ(stack->count(), before + 1);
    EXPECT_EQ(animation->Name(), L"Run");
    EXPECT_EQ(row->Label(), "Run") << "the row follows the rename";
    // One undo must bring back the old name, which shows that the rename went through the pushed
    // command and not around it.
    stack->undo();
    EXPECT_EQ(animation->Name(), L"Walk");

    // A row of another kind is refused.
    EXPECT_THROW(Model3DAnimationAssetInstanceWidget(model, model->Rows().FindByID(layer->ID()), nullptr),
                 boost::bad_any_cast);
}

TEST_F(LayerRowWidgetTest, AParentChoiceThatWouldMakeACycleIsRefusedAndTheComboShowsTheStoredParent)
{
    const auto child = AddLayer(AssetLayer::Create(qvtl::QvID::Null(), L"Child", 0, 100, true, true));
    // Set directly on the layer and not by a command, so the undo stack stays untouched. With the
    // child already under the layer, choosing the child as the layer's parent would close the ring
    // layer, child, layer.
    child->SetParentLayerID(layer->ID());
    const auto row = RowOf(layer);
    auto* combo = row->Controls().parentCombo.data();
    ASSERT_TRUE(combo);
    QUndoStack* stack = document->CommandProcessor().UndoStack();
    const int before = stack->count();
    {
        // The refusal opens a modal box that would otherwise wait for a user, so the answerer must
        // exist before the signal is emitted. It also records the texts, which lets the test count
        // the boxes.
        zdtest::BoxAnswerer boxes(QMessageBox::Ok);
        emit combo->LayerChanged(child);
        EXPECT_EQ(boxes.texts.size(), 1) << "the user is told why";
    }
    EXPECT_TRUE(layer->ParentLayerID().IsNull()) << "a layer never becomes its own ancestor";
    EXPECT_EQ(stack->count(), before);

    // An unrelated layer closes no ring, so the same signal now goes through. This shows that the
    // refusal depends on the ancestry and not on the combo.
    const auto other = AddLayer(AssetLayer::Create(qvtl::QvID::Null(), L"Other", 0, 100, true, true));
    emit combo->LayerChanged(other);
    EXPECT_EQ(layer->ParentLayerID(), other->ID());
    EXPECT_EQ(stack->count(), before + 1) << "an allowed parent is one undo step";
}

TEST_F(LayerRowWidgetTest, TheLockToggleLocksTheSelectedLayersWhenItsLayerIsSelectedElseItsLayerAlone)
{
    const auto second = AddLayer(AssetLayer::Create(layer->AssetID(), L"Second", 0, 100, true, true));
    const auto third = AddLayer(AssetLayer::Create(layer->AssetID(), L"Third", 0, 100, true, true));
    const auto row = RowOf(layer);
    const auto thirdRow = RowOf(third);
    QUndoStack* undo = document->CommandProcessor().UndoStack();
    // Selects by sending the model the message a selection change makes. The IDs are filed under
    // the asset layer type, so it suits asset layers only, and the list must not be empty because
    // its first layer's ID is read.
    const auto select = [this](std::initializer_list<std::shared_ptr<AbstractLayer>> layers) {
        QHash<int, QList<qvtl::QvID>> ids;
        for (const auto& each : layers)
            ids[TypeAssetLayer].append(each->ID());
        SelectionChangedMsg selection(ids, TypeAssetLayer, (*layers.begin())->ID(), 0, 0);
        model->Notify(selection);
    };

    // Its layer among the selected: all of them, one step, the selection cleared.
    select({layer, second});
    const int before = undo->count();
    row->Controls().lockButton->click();
    EXPECT_TRUE(layer->IsLocked());
    EXPECT_TRUE(second->IsLocked());
    EXPECT_FALSE(third->IsLocked());
    ASSERT_EQ(undo->count(), before + 1);
    // Undo steps are numbered from zero, so the step pushed when the stack held "before" steps has
    // the index "before": with none on the stack the new one is text(0).
    EXPECT_EQ(undo->text(before), QStringLiteral("Lock Layer(s)"));
    // Locking clears the selection, which is why the layers are selected again before each of the
    // following clicks.
    EXPECT_TRUE(model->SelectionLayers().empty());

    // Its layer not selected: that layer alone.
    select({layer, second});
    // The clicked row's layer is the third, which is not among the selected, so the selection must
    // play no part. Both selected layers are already locked from the first step.
    thirdRow->Controls().lockButton->click();
    EXPECT_TRUE(third->IsLocked());
    EXPECT_EQ(undo->count(), before + 2);
    // Unlocking through a selected row's toggle unlocks the selection; undo restores each state.
    select({layer, second});
    row->Controls().lockButton->click();
    EXPECT_FALSE(layer->IsLocked());
    EXPECT_FALSE(second->IsLocked());
    EXPECT_EQ(undo->text(before + 2), QStringLiteral("Unlock Layer(s)"));
    // Three steps are on the stack by now: lock the pair, lock the third, unlock the pair. Undo
    // takes back the last alone, so all three layers are locked again.
    undo->undo();
    EXPECT_TRUE(layer->IsLocked());
    EXPECT_TRUE(second->IsLocked());
    EXPECT_TRUE(third->IsLocked());
}

TEST_F(LayerRowWidgetTest, EyeAndBlurButtonsAreOneNamedStepEachAndPassOverASoundOnlyLayer)
{
    QUndoStack& stack = *document->CommandProcessor().UndoStack();
    const auto row = RowOf(layer);
    row->Controls().visibilityButton->click();
    EXPECT_FALSE(layer->IsVisible());
    // The counts here are absolute because the stack starts empty: the eye makes step 0 and the
    // blur toggle step 1.
    ASSERT_EQ(stack.count(), 1);
    EXPECT_EQ(stack.text(0), QStringLiteral("Set Layer Visibility"));
    EXPECT_TRUE(row->Controls().visibilityButton->isChecked()) << "on means hidden";
    row->Controls().motionBlurButton->click();
    EXPECT_TRUE(layer->IsMotionBlurEnabled());
    ASSERT_EQ(stack.count(), 2);
    EXPECT_EQ(stack.text(1), QStringLiteral("Set Layer Motion Blur"));
    // Two undos for two clicks: blur goes back first, then visibility.
    stack.undo();
    stack.undo();
    EXPECT_TRUE(layer->IsVisible());
    EXPECT_FALSE(layer->IsMotionBlurEnabled());

    // A layer of sound alone has no picture to hide or blur: nothing changes and the buttons
    // show the state it kept.
    const auto sound = AddLayer(AssetLayer::Create(qvtl::QvID::Null(), L"Sound", 0, 100, false, true));
    const auto soundRow = RowOf(sound);
    // count() includes steps that were undone, so the two from above would still be counted.
    // Clearing makes the zero at the end mean that these clicks pushed nothing.
    stack.clear();
    soundRow->Controls().visibilityButton->click();
    soundRow->Controls().motionBlurButton->click();
    EXPECT_TRUE(sound->IsVisible());
    EXPECT_FALSE(sound->IsMotionBlurEnabled());
    // click() flips a checkable button by itself before any handler decides, so a refusal must set
    // the button back to the layer's state. Without that the eye would show "hidden" on a visible
    // layer.
    EXPECT_FALSE(soundRow->Controls().visibilityButton->isChecked()) << "still shown";
    EXPECT_FALSE(soundRow->Controls().motionBlurButton->isChecked());
    EXPECT_EQ(stack.count(), 0);
}

TEST_F(LayerRowWidgetTest, EffectGroupsOfferTheirCategoriesAndAudioEffectsOnlyWithSound)
{
    const auto withSound = MediaAsset::Create(L"/media/with-sound.mov");
    // The first two flags say whether the media has a picture and whether it has sound. The two
    // clips differ in the second flag only.
    withSound->SetMediaInfo(true, true, 64, 36, 25.0, 100);
    const auto silent = MediaAsset::Create(L"/media/silent.mov");
    silent->SetMediaInfo(true, false, 64, 36, 25.0, 100);
    project->Assets().All().PushBack(withSound);
    project->Assets().All().PushBack(silent);
    const auto soundLayer = AddLayer(AssetLayer::Create(withSound->ID(), L"Sound", 0, 100, true, true));
    // Both layers are created with picture and sound switched on, so what keeps the audio category
    // from this one is its asset's lack of sound and not a setting of the layer.
    const auto silentLayer = AddLayer(AssetLayer::Create(silent->ID(), L"Silent", 0, 100, true, true));
    const auto camera = AddLayer(CameraLayer::Create(L"Camera", 0, 100));

    enum Kind { Dazezov, Geometry, Behaviors };
    // Builds a loose group row that is never put into the model. The owner ID is the link to the
    // layer, and it is set before the widget is made because the widget's categories depend on
    // that layer.
    const auto make = [&](Kind kind,
                          const std::shared_ptr<AbstractLayer>& of) -> std::unique_ptr<LayerEffectGroupRowWidget> {
        // Indexed by Kind, so the order here must follow the enum: the first entry belongs to
        // Dazezov, the second to Geometry, the third to Behaviors.
        const int types[] = {TypeEffectGroup, TypeGeometryGroup, TypeBehaviorsGroup};
        auto row = TreeItem::CreateGroupItem(QStringLiteral("group"), types[kind], 4099);
        row->SetOwnerID(of->ID());
        switch (kind) {
        case Dazezov: return std::make_unique<LayerPropertyTreeEffect2DGroupWidget>(model, row, &host);
        case Geometry: return std::make_unique<LayerPropertyTreeGeometryDazezovGroupWidget>(model, row, &host);
        case Behaviors: return std::make_unique<LayerPropertyTreeBehaviorDazezovGroupWidget>(model, row, &host);
        }
        return nullptr;
    };
    const struct {
        Kind kind;
        std::shared_ptr<AbstractLayer> layer;
        QList<int> categories;
        const char* toolTip;
    } cases[] = {
        {Dazezov, soundLayer, {2, 11, 10, 3}, "Insert 2D Effect"},
        {Dazezov, silentLayer, {2, 11, 10}, "Insert 2D Effect"},
        {Dazezov, camera, {2, 11, 10}, "Insert 2D Effect"},
        {Geometry, soundLayer, {8}, "Insert Geometry Effect"},
        {Behaviors, soundLayer, {9}, "Insert Behavior Effect"},
    };
    for (const auto& each : cases) {
        const auto row = make(each.kind, each.layer);
        const QString name = QString::fromStdWString(each.layer->Name());
        // QList compares element by element, so the order of the categories counts too. Category 3
        // is expected last, and only for the layer whose asset has sound: {2, 11, 10, 3} against
        // {2, 11, 10} for the silent clip and the camera.
        EXPECT_EQ(row->Categories(), each.categories) << name.toStdString() << " " << each.toolTip;
        QToolButton* plus = row->InsertButton();
        ASSERT_TRUE(plus);
        EXPECT_EQ(plus->toolTip(), each.toolTip);
        EXPECT_EQ(plus->property("special-style").toString(), "property-icon-button");
        EXPECT_EQ(plus->property("icon-image").toString(), "new-add-plus");
        EXPECT_TRUE(plus->property("no-background").toBool());
        EXPECT_EQ(plus->focusPolicy(), Qt::NoFocus);
    }

    // Without an effect menu (no plug-ins yet) the "+" does nothing: no selection, no step.
    const auto row = make(Dazezov, silentLayer);
    const int before = document->CommandProcessor().UndoStack()->count();
    row->InsertButton()->click();
    EXPECT_TRUE(model->SelectionLayers().empty());
    EXPECT_EQ(document->CommandProcessor().UndoStack()->count(), before);
}

namespace {

// Finds an entry of the row's dimension menu by its exact text and returns null if the button, the
// menu or the entry is missing. It calls Menu(), so it makes the menu as a side effect, and a row
// whose menu exists can no longer be handed to another layer.
QAction* DimensionEntry(const LayerPropertyTreeLayerWidget& row, const QString& text)
{
    if (!row.Controls().dimensionButton || !row.Controls().dimensionButton->Menu())
        return nullptr;
    for (QAction* action : row.Controls().dimensionButton->Menu()->actions())
        if (action->text() == text)
            return action;
    return nullptr;
}

} // namespace

TEST_F(LayerRowWidgetTest, TheDimensionMenuIsMadeOnTheFirstPressFromTheLayerAsItIsThen)
{
    const auto row = RowOf(layer);
    row->resize(600, 30);
    row->show();
    MenuOnDemandToolButton* button = row->Controls().dimensionButton;
    ASSERT_TRUE(button);
    // Asks QToolButton's menu() on purpose: the button's own Menu() would create the very thing
    // whose absence is checked.
    EXPECT_EQ(button->menu(), nullptr) << "a row that is only shown makes no menu";
    // The layer turns 3D while its row has no menu yet.
    layer->SetDimension(LayerDimensions_3DPlane);
    // The update arrives while there is no menu to refresh. It must neither create one nor get
    // lost, since the entry checked later has to be the 3D one.
    row->UpdateField(FieldLayerDimensions);
    EXPECT_EQ(button->menu(), nullptr);

    QUndoStack* undo = document->CommandProcessor().UndoStack();
    const int before = undo->count();
    QStringList checked;
    bool popped = false;
    // Answers No to any question box, so an unexpected one cannot block the test. The list of
    // texts must be empty at the end.
    zdtest::BoxAnswerer boxes(QMessageBox::No);
    // Pressing a button in instant popup mode opens the menu in its own event loop and does not
    // return until the menu closes. The check is therefore queued beforehand and runs inside that
    // loop. Queued after the press, it would never get its turn.
    QTimer::singleShot(0, [&] {
        // The popup must be the very menu the button now holds, not just any open menu.
        auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
        popped = menu && menu == button->menu();
        if (!menu)
            return;
        QAction* flat = nullptr;
        for (QAction* action : menu->actions()) {
            if (action->isChecked())
                checked << action->text();
            if (action->text() == QStringLiteral("2D"))
                flat = action;
        }
        // The checked entries have been collected by now. Closing ends the menu's event loop so
        // that the press can return, and the action is triggered by hand afterwards. It is still
        // valid then, because closing hides the menu and the button keeps it.
        menu->close();
        if (flat)
            flat->trigger();
    });
    QTest::mousePress(button, Qt::LeftButton);
    QTest::mouseRelease(button, Qt::LeftButton);
    EXPECT_TRUE(popped) << "the first press pops the row's dimension menu up";
    EXPECT_EQ(checked, QStringList({"3D Plane"})) << "the entries show the layer as it is when the menu is made";
    EXPECT_TRUE(boxes.texts.isEmpty()) << boxes.texts.join(", ").toStdString();
    EXPECT_EQ(layer->Dimensions(), LayerDimensions_2D);
    EXPECT_EQ(undo->count(), before + 1);
    // The open menu was made for a 3D layer, so its check mark has to move to the new state, as
    // does the button's property.
    EXPECT_TRUE(DimensionEntry(*row, QStringLiteral("2D"))->isChecked());
    EXPECT_EQ(button->property("dimension").toInt(), int(LayerDimensions_2D));
}

TEST_F(LayerRowWidgetTest, ASwitchOnASelectedLayerActsOnTheSelectionItAppliesToInOneStepElseOnItsLayerAlone)
{
    const auto second = AddLayer(AssetLayer::Create(layer->AssetID(), L"Second", 0, 100, true, true));
    const auto camera = AddLayer(CameraLayer::Create(L"Camera", 0, 100));
    const auto point = AddLayer(PointLayer::Create(L"Point", 0, 100));
    const auto outsider = AddLayer(AssetLayer::Create(layer->AssetID(), L"Outsider", 0, 100, true, true));
    // Each pass looks at all five layers, so a switch that reaches too far fails just as one that
    // misses a layer does.
    const std::vector<std::shared_ptr<AbstractLayer>> all{layer, second, camera, point, outsider};
    const auto row = RowOf(layer);
    const auto outsiderRow = RowOf(outsider);
    QUndoStack* undo = document->CommandProcessor().UndoStack();

    using Changed = std::function<bool(const AbstractLayer&)>;
    using Press = std::function<void(LayerPropertyTreeLayerWidget&)>;
    // These predicates are true for the switched state and false for every layer at the start,
    // which lets the loop use one plain "not changed" check after undo.
    const Changed hidden = [](const AbstractLayer& l) { return !l.IsVisible(); };
    const Changed locked = [](const AbstractLayer& l) { return l.IsLocked(); };
    const Changed blurred = [](const AbstractLayer& l) { return l.IsMotionBlurEnabled(); };
    const Changed plane = [](const AbstractLayer& l) { return l.Dimensions() == LayerDimensions_3DPlane; };
    const Press eye = [](LayerPropertyTreeLayerWidget& r) { r.Controls().visibilityButton->click(); };
    const Press lock = [](LayerPropertyTreeLayerWidget& r) { r.Controls().lockButton->click(); };
    const Press blur = [](LayerPropertyTreeLayerWidget& r) { r.Controls().motionBlurButton->click(); };
    // The dimension is chosen through the menu entry, as the button itself only opens the menu. A
    // failed assertion in here leaves this function only, and the case then fails on its missing
    // step.
    const Press dimension = [](LayerPropertyTreeLayerWidget& r) {
        QAction* entry = DimensionEntry(r, QStringLiteral("3D Plane"));
        ASSERT_TRUE(entry);
        entry->trigger();
    };
    // The last column lists the layers a press must change. Eye and lock reach the four selected
    // ones. Blur and "3D Plane" skip the camera and the point, although a point row's dimension
    // switch is enabled: the scope follows the chosen value, not the button. Presses on the
    // outsider's row change the outsider alone.
    const struct {
        const char* what;
        LayerPropertyTreeLayerWidget* row;
        Press press;
        Changed changed;
        QString step;
        std::set<std::shared_ptr<AbstractLayer>> changes;
    } cases[] = {
        {"visibility", row.get(), eye, hidden, "Set Layer Visibility", {layer, second, camera, point}},
        {"lock", row.get(), lock, locked, "Lock Layer(s)", {layer, second, camera, point}},
        {"motion blur", row.get(), blur, blurred, "Set Layer Motion Blur", {layer, second}},
        {"dimension", row.get(), dimension, plane, "Set Layer Dimension(s)", {layer, second}},
        {"visibility outside", outsiderRow.get(), eye, hidden, "Set Layer Visibility", {outsider}},
        {"lock outside", outsiderRow.get(), lock, locked, "Lock Layer(s)", {outsider}},
        {"motion blur outside", outsiderRow.get(), blur, blurred, "Set Layer Motion Blur", {outsider}},
        {"dimension outside", outsiderRow.get(), dimension, plane, "Set Layer Dimension(s)", {outsider}},
    };
    for (const auto& each : cases) {
        SCOPED_TRACE(each.what);
        // Selected anew for each case, because a press can clear the selection, as the lock does.
        SelectLayers({layer, second, camera, point});
        // index() and not count(), since undone steps stay on the stack. After the first case
        // index is 0 and count 1. The next push drops the undone step, so count stays 1 while
        // index goes from 0 to 1 and shows the new step.
        const int before = undo->index();
        {
            // Going to 3D in a shot without a camera opens a question. The camera added above must
            // keep it away, so the answerer has nothing to record.
            zdtest::BoxAnswerer boxes(QMessageBox::No);
            each.press(*each.row);
            EXPECT_TRUE(boxes.texts.isEmpty()) << "the shot has a camera";
        }
        for (const auto& one : all)
            EXPECT_EQ(each.changed(*one), each.changes.count(one) != 0)
                << QString::fromStdWString(one->Name()).toStdString();
        ASSERT_EQ(undo->index(), before + 1) << "one step";
        EXPECT_EQ(undo->text(before), each.step);
        undo->undo();
        for (const auto& one : all)
            EXPECT_FALSE(each.changed(*one)) << "undone: " << QString::fromStdWString(one->Name()).toStdString();
    }
}

TEST_F(LayerRowWidgetTest, TheRowNumbersAndTagsItsLayerAndEnablesTheSwitchesItsKindTakes)
{
    namespace pyxa = kesp::pyxa;
    const auto sound = MediaAsset::Create(L"/media/sound.wav");
    // Sound and no picture: the row of this clip's layer must have its visibility, blur, dimension
    // and parent switches off.
    sound->SetMediaInfo(false, true, 0, 0, 25.0, 100);
    project->Assets().All().PushBack(sound);
    const auto smoke = pyxa::EffectTypes::Create(pyxa::EffectGUID::Smoke3DEffect, L"Smoke");
    const auto particles = pyxa::EffectTypes::Create(pyxa::EffectGUID::Particle3DEffect, L"Particles");
    // The names are taken from the engine, so the expected tags follow it if an effect is renamed.
    const QString smokeName = QString::fromStdWString(pyxa::Pyxa::Effect3DName(pyxa::EffectGUID::Smoke3DEffect));
    const QString particleName = QString::fromStdWString(pyxa::Pyxa::Effect3DName(pyxa::EffectGUID::Particle3DEffect));
    // With empty names the expected tags would shrink to bare brackets and could match a row that
    // shows no name either.
    ASSERT_FALSE(smokeName.isEmpty());
    ASSERT_FALSE(particleName.isEmpty());

    const auto soundLayer = AssetLayer::Create(sound->ID(), L"Sound", 0, 100, false, true);
    // One line for each kind: the tag, which switches are enabled, and how many dimensions can be
    // chosen. The switches are independent of each other: a point takes a dimension but no blur,
    // and a light takes a parent but neither of those.
    const struct {
        std::shared_ptr<AbstractLayer> layer;
        QString tag;
        bool visibility, motionBlur, dimension, parent;
        int dimensionChoices;
    } cases[] = {
        {soundLayer, "[Media - Offline]", false, false, false, false, 0},
        {Effect3DLayer::Create(L"Smoke", smoke, 64, 36, 0, 100), "[" + smokeName + "] [Deprecated]", true, true, true,
         true, 3},
        {Effect3DLayer::Create(L"Particles", particles, 64, 36, 0, 100), "[" + particleName + "]", true, true, true,
         true, 3},
        {CameraLayer::Create(L"Camera", 0, 100), "[Camera]", true, false, false, true, 0},
        {LightLayer::Create(L"Light", LightType_Point, 0, 100), "[Light]", true, false, false, true, 0},
        {GradeLayer::Create(L"Grade", 64, 36, 0, 100), "[Grade]", true, true, true, true, 2},
        {PointLayer::Create(L"Point", 0, 100), "[Point]", true, false, true, true, 2},
        {TextLayer::Create(L"Text", 64, 36, 0, 100), "[Text]", true, true, true, true, 2},
        {Model3DLayer::Create(L"Model", 64, 36, 0, 100), "[Model]", true, true, true, true, 3},
    };
    // The fixture's layer has number 1, and each added layer takes the next: the first case shows
    // "2." and the ninth "10.".
    int position = 1;
    EXPECT_EQ(RowOf(layer)->NameEdit()->Prefix(), "1.");
    for (const auto& each : cases) {
        AddLayer(each.layer);
        ++position;
        const auto row = RowOf(each.layer);
        const auto& controls = row->Controls();
        SCOPED_TRACE(each.tag.toStdString());
        EXPECT_EQ(row->NameEdit()->Prefix(), QStringLiteral("%1.").arg(position));
        EXPECT_EQ(row->NameEdit()->text(), QString::fromStdWString(each.layer->Name()));
        EXPECT_EQ(row->NameEdit()->Suffix(), each.tag);
        EXPECT_TRUE(controls.lockButton->isEnabled());
        EXPECT_EQ(controls.visibilityButton->isEnabled(), each.visibility);
        EXPECT_EQ(controls.motionBlurButton->isEnabled(), each.motionBlur);
        ASSERT_TRUE(controls.dimensionButton);
        EXPECT_EQ(controls.dimensionButton->isEnabled(), each.dimension);
        ASSERT_TRUE(controls.parentCombo);
        EXPECT_EQ(controls.parentCombo->isEnabled(), each.parent);
        int shown = 0;
        // Counts the entries a user could choose: visible ones whose data is not negative. An
        // action's visibility is its own property, so the menu need not be open. A camera comes to
        // 0, a text layer to 2 and a 3D model to 3.
        for (QAction* action : controls.dimensionButton->Menu()->actions())
            shown += action->isVisible() && action->data().toInt() >= 0 ? 1 : 0;
        EXPECT_EQ(shown, each.dimensionChoices);
    }
}

// One widget handed from layer to layer (each kind, in both orders, a locked and hidden one among
// them) shows each as a widget made for it does: number, name, tag, the switches its kind
// enables and their states, and none of the layer before.
TEST_F(LayerRowWidgetTest, AWidgetHandedToAnotherLayerShowsItAsANewOneWould)
{
    namespace pyxa = kesp::pyxa;
    const auto sound = MediaAsset::Create(L"/media/sound.wav");
    sound->SetMediaInfo(false, true, 0, 0, 25.0, 100);
    project->Assets().All().PushBack(sound);
    const auto smoke = pyxa::EffectTypes::Create(pyxa::EffectGUID::Smoke3DEffect, L"Smoke");
    std::vector<std::shared_ptr<AbstractLayer>> layers{
        layer,
        AddLayer(AssetLayer::Create(sound->ID(), L"Sound", 0, 100, false, true)),
        AddLayer(Effect3DLayer::Create(L"Smoke", smoke, 64, 36, 0, 100)),
        AddLayer(CameraLayer::Create(L"Camera", 0, 100)),
        AddLayer(LightLayer::Create(L"Light", LightType_Point, 0, 100)),
        AddLayer(PointLayer::Create(L"Point", 0, 100)),
        AddLayer(TextLayer::Create(L"Text", 64, 36, 0, 100)),
    };
    // Index 4 is the light and index 2 the smoke effect. Their states differ from their
    // neighbours', so a lock, eye or blur state left over from the layer before shows up in the
    // comparison.
    layers[4]->SetLocked(true);
    layers[4]->SetVisible(false);
    layers[2]->SetMotionBlur(true);
    const auto rowOf = [&](const std::shared_ptr<AbstractLayer>& each) { return model->Rows().FindByID(each->ID()); };
    // Starts on the last layer, so the first hand-over, to the first layer of the list, is already
    // a real change.
    const auto handed = RowOf(layers.back());
    std::vector<std::shared_ptr<AbstractLayer>> order(layers.begin(), layers.end());
    // The list forwards and then backwards gives 14 hand-overs, and each neighbouring pair is
    // passed in both directions. At the turn the last layer is shown twice in a row, which covers
    // handing a widget the layer it already has.
    order.insert(order.end(), layers.rbegin(), layers.rend());
    for (const auto& each : order) {
        SCOPED_TRACE(QString::fromStdWString(each->Name()).toStdString());
        ASSERT_TRUE(handed->CanShowAnotherLayer());
        handed->ShowLayer(each, rowOf(each));
        // A widget newly made for the same layer is the measure, so no expected value has to be
        // spelled out and the test stays right when a kind's look changes.
        const auto fresh = RowOf(each);
        EXPECT_EQ(handed->Layer(), each);
        EXPECT_EQ(handed->Item(), rowOf(each));
        EXPECT_EQ(handed->NameEdit()->Prefix(), fresh->NameEdit()->Prefix());
        EXPECT_EQ(handed->NameEdit()->text(), fresh->NameEdit()->text());
        EXPECT_EQ(handed->NameEdit()->Suffix(), fresh->NameEdit()->Suffix());
        const auto& a = handed->Controls();
        const auto& b = fresh->Controls();
        for (const auto& [mine, theirs, what] :
             {std::tuple<QWidget*, QWidget*, const char*>{a.lockButton, b.lockButton, "lock"},
              {a.visibilityButton, b.visibilityButton, "visibility"},
              {a.motionBlurButton, b.motionBlurButton, "motion blur"},
              {a.dimensionButton, b.dimensionButton, "dimension"},
              {a.parentCombo, b.parentCombo, "parent"}}) {
            ASSERT_TRUE(mine && theirs) << what;
            EXPECT_EQ(mine->isEnabled(), theirs->isEnabled()) << what;
        }
        EXPECT_EQ(a.lockButton->isChecked(), b.lockButton->isChecked());
        EXPECT_EQ(a.visibilityButton->isChecked(), b.visibilityButton->isChecked());
        EXPECT_EQ(a.motionBlurButton->isChecked(), b.motionBlurButton->isChecked());
        EXPECT_EQ(a.dimensionButton->property("dimension"), b.dimensionButton->property("dimension"));
        // Compares the text on display, since both combos have to name the same parent or show the
        // same empty choice.
        EXPECT_EQ(a.parentCombo->currentText(), b.parentCombo->currentText());
    }
    // Once let go, it shows no layer and acts on none.
    handed->ForgetLayer();
    EXPECT_FALSE(handed->Layer());
    EXPECT_FALSE(handed->Item());
    const int steps = document->CommandProcessor().UndoStack()->count();
    // The button can still be clicked, and its handler must cope with having no layer: no step,
    // and nothing done to the layer it showed last.
    handed->Controls().lockButton->click();
    EXPECT_EQ(document->CommandProcessor().UndoStack()->count(), steps);
    // A widget whose name is being edited, or whose dimension menu was made from its layer, is
    // not handed on.
    handed->NameEdit()->SetState(kesp::ui::kivo::InLineEdit::StateEditing);
    EXPECT_FALSE(handed->CanShowAnotherLayer());
    const auto menued = RowOf(layer);
    ASSERT_TRUE(menued->CanShowAnotherLayer());
    // Asking for the menu makes it, from this layer's choices, and that alone changes the answer
    // from true to false.
    ASSERT_TRUE(menued->Controls().dimensionButton->Menu());
    EXPECT_FALSE(menued->CanShowAnotherLayer());
}

TEST_F(LayerRowWidgetTest, ARenameToTheSameNamePushesNothingAndARefusedDimensionShowsTheStoredOne)
{
    const auto row = RowOf(layer);
    QUndoStack* undo = document->CommandProcessor().UndoStack();
    // No text was typed, so the edit ends with the stored name and nothing may be pushed.
    emit row->NameEdit()->editingFinished();
    EXPECT_EQ(undo->count(), 0);
    row->NameEdit()->setText("Renamed");
    emit row->NameEdit()->editingFinished();
    ASSERT_EQ(undo->count(), 1);
    EXPECT_EQ(layer->Name(), L"Renamed");
    undo->undo();
    EXPECT_EQ(layer->Name(), L"Layer");

    // 3D in a shot without a camera asks for one; declined, nothing changes and the menu and the
    // button's property show 2D again.
    QAction* plane = DimensionEntry(*row, QStringLiteral("3D Plane"));
    ASSERT_TRUE(plane);
    {
        // The shot holds no camera here, so choosing a 3D entry asks first. No is the answer that
        // must leave the layer as it is.
        zdtest::BoxAnswerer boxes(QMessageBox::No);
        plane->trigger();
        EXPECT_EQ(boxes.texts.size(), 1);
    }
    EXPECT_EQ(layer->Dimensions(), LayerDimensions_2D);
    // The undone rename is still on the stack, so count() is not conclusive here. An index of 0
    // shows that no step was pushed, as a push would have moved it to 1.
    EXPECT_EQ(undo->index(), 0);
    // Triggering a checkable entry moves the check mark before the question is answered, so the
    // refusal has to put it back on the stored dimension.
    EXPECT_FALSE(plane->isChecked());
    EXPECT_TRUE(DimensionEntry(*row, QStringLiteral("2D"))->isChecked());
    EXPECT_EQ(row->Controls().dimensionButton->property("dimension").toInt(), int(LayerDimensions_2D));
}

TEST_F(LayerRowWidgetTest, LabelsAreSetOnTheScopeAndNoneShowsTheKindsDefault)
{
    const auto second = AddLayer(AssetLayer::Create(layer->AssetID(), L"Second", 0, 100, true, true));
    const auto grade = AddLayer(GradeLayer::Create(L"Grade", 64, 36, 0, 100));
    const auto row = RowOf(layer);
    const auto gradeRow = RowOf(grade);
    auto manager = document->ColorLabelManager();
    ASSERT_TRUE(manager);
    // Entry 3 is used below, so at least four labels are needed.
    ASSERT_GT(manager->Labels().size(), 3u);
    ColorLabelMenu* menu = row->Controls().labelButton->Menu();
    ASSERT_TRUE(menu);
    QUndoStack* undo = document->CommandProcessor().UndoStack();

    SelectLayers({layer, second});
    // A layer stores its label as a position in the manager's list: entry 3 of Labels() becomes
    // the number 3 on both selected layers.
    emit menu->ColorLabelWasChanged(manager->Labels()[3]);
    EXPECT_EQ(layer->Label(), 3);
    EXPECT_EQ(second->Label(), 3);
    EXPECT_EQ(grade->Label(), LabelNumber_None);
    ASSERT_EQ(undo->count(), 1);
    EXPECT_EQ(undo->text(0), "Set Layer Label(s)");
    EXPECT_EQ(row->Controls().shownLabel, manager->Labels()[3]);
    EXPECT_EQ(row->Controls().labelButton->toolTip(), "Label: " + manager->Labels()[3]->Name());

    // "Select matching labels": the shot's layers showing that label, or nothing.
    emit menu->SelectMatchingLabels(manager->Labels()[3]);
    EXPECT_EQ(model->SelectionLayers(), (std::set<std::shared_ptr<AbstractLayer>>{layer, second}));
    // No layer shows label 2, and the old selection must then be emptied and not kept.
    emit menu->SelectMatchingLabels(manager->Labels()[2]);
    EXPECT_TRUE(model->SelectionLayers().empty());

    // "None" on a grade layer outside the selection: -1, and the button shows the grade default.
    SelectLayers({layer, second});
    // A null label means "None". The grade layer is not selected, so the two selected layers keep
    // label 3.
    emit gradeRow->Controls().labelButton->Menu()->ColorLabelWasChanged(nullptr);
    EXPECT_EQ(grade->Label(), LabelNumber_None);
    EXPECT_EQ(layer->Label(), 3) << "outside the selection: that layer alone";
    // The stored number stays "none" while the button shows the default of the grade kind: what is
    // shown is worked out from the kind and is not written to the layer.
    EXPECT_EQ(gradeRow->Controls().shownLabel, manager->DefaultLabel(TypeGradeLayer));
}

TEST_F(LayerRowWidgetTest, ALockedLayersDisabledRowCanStillBeUnlocked)
{
    layer->SetLocked(true);
    const auto row = RowOf(layer);
    EXPECT_TRUE(row->Controls().lockButton->isChecked());
    // Disabling a widget normally disables everything inside it. The lock button has to be an
    // exception, or a locked layer could not be unlocked from its own row. The eye shows the
    // normal case.
    row->setEnabled(false);
    EXPECT_TRUE(row->Controls().lockButton->isEnabled());
    EXPECT_FALSE(row->Controls().visibilityButton->isEnabled());
    // click() does nothing on a disabled button, so the unlocked layer confirms that the button
    // really works and does not merely report itself enabled.
    row->Controls().lockButton->click();
    EXPECT_FALSE(layer->IsLocked());
    EXPECT_FALSE(row->Controls().lockButton->isChecked());
}

TEST_F(LayerRowWidgetTest, ThePublishedIndicatorFollowsTheRowsFlag)
{
    const auto row = RowOf(layer);
    auto* indicator = row->Controls().publishIndicator.data();
    ASSERT_TRUE(indicator);
    EXPECT_EQ(indicator->toolTip(), "Layer is published");
    // isHidden() and not isVisible(), because the row itself is not shown: isVisible() would be
    // false in either case, whereas isHidden() tells whether the indicator itself is hidden.
    EXPECT_TRUE(indicator->isHidden());
    const auto item = row->Item();
    ASSERT_TRUE(item);
    // Only the published bit is added, and the row's other state bits stay as they are. The widget
    // learns of it through the update call that follows.
    item->SetState(item->State() | TreeItem::StatePublished);
    row->UpdateField(TreeItem::FieldPublished);
    EXPECT_FALSE(indicator->isHidden());
    item->SetState(item->State() & ~uint32_t(TreeItem::StatePublished));
    // Showing went through the single field and hiding goes through the full update, so both ways
    // of refreshing the indicator are covered.
    row->UpdateAll();
    EXPECT_TRUE(indicator->isHidden());
}

// The published mark is loaded once and shared: every row, the first and those after it, shows
// the picture of the mark's file at the row's pixel ratio.
TEST_F(LayerRowWidgetTest, EveryRowsPublishedIndicatorShowsTheMarksPicture)
{
    const auto camera = AddLayer(CameraLayer::Create(L"Camera", 0, 100));
    const auto first = RowOf(layer);
    const auto second = RowOf(camera);
    // Loaded at the first row's pixel ratio. Both rows sit in the same host window, so one
    // expected picture serves for the two.
    const QImage expected =
        KespApplication::LoadPixmap(QStringLiteral(":/images/images/publish.png"), first->devicePixelRatioF())
            .toImage();
    // Two null images compare equal, so a picture that failed to load would let the comparison
    // below pass without showing anything.
    ASSERT_FALSE(expected.isNull());
    // The second row is the one that gets the already loaded picture, so it must show the same
    // image as the row that was made first.
    for (const auto* row : {first.get(), second.get()}) {
        const QPixmap shown = row->Controls().publishIndicator->pixmap(Qt::ReturnByValue);
        EXPECT_EQ(shown.toImage(), expected);
        // Comparing images looks at their pixels and not at the pixel ratio, so the ratio is
        // checked separately. With a wrong one the mark would be drawn at the wrong size.
        EXPECT_EQ(shown.devicePixelRatio(), expected.devicePixelRatio());
    }
}
