// "Properties" of the selected layer and the camera settings dialog, "Speed/Duration", "Use Proxy"
// and the colour labels of the composite-shot panel's layer menus.

#include "support/ModalDialogAnswer.h"
#include "support/ShotModelFixture.h"

#include "common/AssetInfo.h"
#include "common/ColorLabel.h"
#include "common/ColorLabelManager.h"
#include "common/CommandProcessor.h"
#include "common/DataType.h"
#include "common/ShortcutsController.h"
#include "common/application/KespDocument.h"
#include "composition/actions/CameraSettingsDialog.h"
#include "composition/actions/CompositionActions.h"
#include "dialogs/SpeedDurationDialog.h"
#include "dialogs/TextSettingsDialog.h"
#include "engines/kivo/DoubleScrubberSpinBox.h"
#include "engines/ledra/assets/ImageAsset.h"
#include "engines/ledra/assets/MediaAsset.h"
#include "engines/ledra/assets/SolidAsset.h"
#include "engines/ledra/layers/CameraLayer.h"
#include "engines/ledra/layers/LightLayer.h"
#include "engines/ledra/layers/Model3DLayer.h"
#include "engines/ledra/layers/TextLayer.h"
#include "prerender/ProxyMediaManager.h"
#include "widgets/AssetPreRenderMenu.h"
#include "widgets/ColorLabelMenu.h"

#include <QAction>
#include <QApplication>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QSpinBox>
#include <QTest>
#include <QToolButton>
#include <QUndoStack>
#include <QWidget>

using namespace kesp::ui;
using namespace kesp::ui::common;
using namespace kesp::ledra;
using Actions = kesp::ui::composition::CompositionActions;
using kesp::ui::composition::CameraSettingsDialog;
using kesp::ui::kivo::DoubleScrubberSpinBox;

namespace {

// Checks the camera settings dialog by itself, then the actions object that opens dialogs for a
// shot's selected layers and applies their results. The dialog tests wrap a detached camera, find
// widgets by object name and work them as a user would. The fixture tests add layers to a shot,
// make the actions, select, trigger or call a slot, and then read the undo stack and the layers.
// Modal dialogs are answered by a callback that runs while the opening call is still blocked. The
// optional menus depend on services the document has when the actions are made, so those are set
// first and removed only after the actions are released.
std::shared_ptr<CameraLayer> Camera(float nearClip, float farClip)
{
    auto camera = CameraLayer::Create(L"Camera 1", 0, 40);
    camera->SetNearClip(nearClip);
    camera->SetFarClip(farClip);
    return camera;
}

// The search is recursive, so it works from the dialog as well as from its inner form. The result
// is null unless one descendant has both this name and this type.
template <class Widget>
Widget* Child(QWidget& dialog, const char* name)
{
    return dialog.findChild<Widget*>(QString::fromLatin1(name));
}

/// The widget that Tab moves to from `widget`: the next in the focus chain that takes Tab focus
/// itself (not through a focus proxy, as a spin box's line edit does).
QWidget* NextTabStop(QWidget* widget)
{
    // The focus chain is a ring, so the walk ends at the latest when it comes back to the start.
    // Getting `widget` itself back means that no other widget in the ring is a tab stop.
    QWidget* next = widget->nextInFocusChain();
    while (next && next != widget && (!(next->focusPolicy() & Qt::TabFocus) || next->focusProxy()))
        next = next->nextInFocusChain();
    return next;
}

// The dialog on its own.

TEST(CameraSettingsDialogTest, FormHoldsTheNamedWidgetsInTabOrder)
{
    auto* dialog = new CameraSettingsDialog(Camera(10.f, 1000.f), nullptr);
    // With this attribute set, closing would delete the dialog. Cleared, the test stays the owner
    // and frees it at the end.
    dialog->setAttribute(Qt::WA_DeleteOnClose, false);
    EXPECT_EQ(dialog->windowTitle(), QStringLiteral("Camera Properties"));
    // The title belongs to the dialog, while the object name, size and background belong to this
    // inner form. The named widgets are looked up below it.
    QWidget* form = dialog->ContentWidget();
    EXPECT_EQ(form->objectName(), QStringLiteral("CameraSettingsDialog"));
    // Equal minimum and maximum sizes fix the form at 360 by 225, so a layout change cannot
    // stretch it unnoticed.
    EXPECT_EQ(form->minimumSize(), QSize(360, 225));
    EXPECT_EQ(form->maximumSize(), QSize(360, 225));
    EXPECT_EQ(form->property("fill-background").toString(), QStringLiteral("panel"));
    struct Row {
        const char* name;
        const char* className;
        const char* text;
    };
    // The third column is compared only for labels and tool buttons. For the other rows just the
    // presence and the class count.
    for (const Row& row : {Row{"labelName", "QLabel", "Name:"}, Row{"lineEditName", "QLineEdit", "Camera 1"},
                           Row{"groupBoxClipping", "QGroupBox", ""}, Row{"labelClipping", "QLabel", "Clipping"},
                           Row{"labelNearClipDistance", "QLabel", "Near Clip Distance:"},
                           Row{"labelFarClipDistance", "QLabel", "Far Clip Distance:"},
                           Row{"doubleSpinBoxNearClipDistance", "kesp::ui::kivo::DoubleScrubberSpinBox", ""},
                           Row{"doubleSpinBoxFarClipDistance", "kesp::ui::kivo::DoubleScrubberSpinBox", ""},
                           Row{"widgetFooter", "QWidget", ""}, Row{"toolButtonCancel", "QToolButton", "Cancel"},
                           Row{"toolButtonOK", "QToolButton", "OK"}}) {
        SCOPED_TRACE(row.name);
        auto* widget = Child<QWidget>(*form, row.name);
        // The assertion leaves the test here, before a missing widget would be dereferenced below.
        ASSERT_NE(widget, nullptr);
        // This is the exact run-time class with its namespace, so a plain double spin box in place
        // of the scrubber fails although it would hold the same values.
        EXPECT_STREQ(widget->metaObject()->className(), row.className);
        if (auto* label = qobject_cast<QLabel*>(widget)) {
            EXPECT_EQ(label->text(), QString::fromLatin1(row.text));
        }
        if (auto* button = qobject_cast<QToolButton*>(widget)) {
            EXPECT_EQ(button->text(), QString::fromLatin1(row.text));
            EXPECT_EQ(button->property("special-style").toString(), QStringLiteral("bloated"));
        }
    }
    auto* nearBox = Child<DoubleScrubberSpinBox>(*form, "doubleSpinBoxNearClipDistance");
    auto* farBox = Child<DoubleScrubberSpinBox>(*form, "doubleSpinBoxFarClipDistance");
    auto* name = Child<QLineEdit>(*form, "lineEditName");
    auto* ok = Child<QToolButton>(*form, "toolButtonOK");
    for (DoubleScrubberSpinBox* box : {nearBox, farBox}) {
        // The lower limit is above zero, so neither clip distance can be entered as 0 or as a
        // negative number.
        EXPECT_DOUBLE_EQ(box->minimum(), 0.1);
        EXPECT_DOUBLE_EQ(box->maximum(), 100000.0);
    }
    // The buddy is the widget that receives the focus when a label's mnemonic is used.
    EXPECT_EQ(Child<QLabel>(*form, "labelNearClipDistance")->buddy(), nearBox);
    EXPECT_EQ(Child<QLabel>(*form, "labelName")->buddy(), name);
    EXPECT_EQ(Child<QLabel>(*form, "labelClipping")->property("heading").toBool(), true);
    EXPECT_EQ(ok->minimumSize(), QSize(80, 30));
    // Wheel focus includes Tab focus, which NextTabStop requires of a stop.
    EXPECT_EQ(name->focusPolicy(), Qt::WheelFocus);
    // The expected order is name, near, far, OK. A widget inserted between two of these that takes
    // Tab focus itself breaks one of the three checks.
    EXPECT_EQ(NextTabStop(name), nearBox);
    EXPECT_EQ(NextTabStop(nearBox), farBox);
    EXPECT_EQ(NextTabStop(farBox), ok);
    // Without a layer the form keeps its own values.
    CameraSettingsDialog blank(nullptr, nullptr);
    // This dialog lives on the stack, so it must never delete itself on close.
    blank.setAttribute(Qt::WA_DeleteOnClose, false);
    EXPECT_EQ(Child<QLineEdit>(blank, "lineEditName")->text(), QStringLiteral("New Camera"));
    // The blank form starts at the two ends of the allowed range, 0.1 and 100000, which is the
    // widest clipping span it can express.
    EXPECT_DOUBLE_EQ(Child<DoubleScrubberSpinBox>(blank, "doubleSpinBoxNearClipDistance")->value(), 0.1);
    EXPECT_DOUBLE_EQ(Child<DoubleScrubberSpinBox>(blank, "doubleSpinBoxFarClipDistance")->value(), 100000.0);
    delete dialog;
}

// Near stays at 10 while far moves. The comparison is strict: far 10 equals near and disables OK,
// 11 enables it, 5 disables it again and 100000 enables it.
TEST(CameraSettingsDialogTest, OkOnlyWhileNearIsBelowFar)
{
    CameraSettingsDialog dialog(Camera(10.f, 1000.f), nullptr);
    dialog.setAttribute(Qt::WA_DeleteOnClose, false);
    auto* nearBox = Child<DoubleScrubberSpinBox>(dialog, "doubleSpinBoxNearClipDistance");
    auto* farBox = Child<DoubleScrubberSpinBox>(dialog, "doubleSpinBoxFarClipDistance");
    auto* ok = Child<QToolButton>(dialog, "toolButtonOK");
    EXPECT_DOUBLE_EQ(nearBox->value(), 10.0);
    EXPECT_DOUBLE_EQ(farBox->value(), 1000.0);
    EXPECT_TRUE(ok->isEnabled());
    struct Step {
        double far;
        bool ok;
    };
    // Each step flips the state left by the one before, starting from enabled, so the button is
    // shown to recover as well as to switch off.
    for (const Step& step : {Step{10.0, false}, Step{11.0, true}, Step{5.0, false}, Step{100000.0, true}}) {
        SCOPED_TRACE(step.far);
        farBox->setValue(step.far);
        EXPECT_EQ(ok->isEnabled(), step.ok);
        // Both boxes carry the same "valid" value although only far was changed, because the rule
        // concerns the pair and not one field.
        EXPECT_EQ(nearBox->property("valid").toBool(), step.ok);
        EXPECT_EQ(farBox->property("valid").toBool(), step.ok);
    }
    EXPECT_TRUE(Child<QToolButton>(dialog, "toolButtonCancel")->isEnabled());
}

// OK emits the finished signal once even when nothing was edited, and Cancel and Escape emit
// nothing. Whether an unchanged answer becomes an undo step is therefore decided by the receiver,
// which the camera test on the shot checks.
TEST(CameraSettingsDialogTest, OnlyConfirmingGivesTheValuesEvenUnchanged)
{
    enum Answer { Ok, CancelButton, Escape, EmptyNameOk };
    struct Row {
        const char* name;
        Answer answer;
        int emitted;
    };
    for (const Row& row : {Row{"ok", Ok, 1}, Row{"cancel", CancelButton, 0}, Row{"escape", Escape, 0},
                           Row{"empty name", EmptyNameOk, 1}}) {
        SCOPED_TRACE(row.name);
        auto* dialog = new CameraSettingsDialog(Camera(10.f, 1000.f), nullptr);
        // The lambda below fills this vector by reference while exec() runs, so it has to outlive
        // that call.
        std::vector<CameraLayerInfo> finished;
        QObject::connect(dialog, &CameraSettingsDialog::SignalFinished,
                         [&](const CameraLayerInfo& info) { finished.push_back(info); });
        auto* name = Child<QLineEdit>(*dialog, "lineEditName");
        // exec() blocks, so the first callback does its work inside the dialog's own event loop.
        // The result tells whether such a dialog appeared at all; without that check a dialog that
        // never opened would look like a cancelled one.
        const bool answered = zdtest::AnswerModalDialog<CameraSettingsDialog>(
            [&](CameraSettingsDialog* shown) {
                // The whole name is selected once the dialog is shown, so typing replaces it at
                // once.
                EXPECT_EQ(name->selectedText(), QStringLiteral("Camera 1"));
                switch (row.answer) {
                case Ok: Child<QToolButton>(*shown, "toolButtonOK")->click(); break;
                case CancelButton: Child<QToolButton>(*shown, "toolButtonCancel")->click(); break;
                case Escape: QTest::keyClick(shown, Qt::Key_Escape); break;
                case EmptyNameOk:
                    name->selectAll();
                    QTest::keyClick(name, Qt::Key_Delete);
                    // Proves that the field really was empty when OK was clicked. The name
                    // expected below then comes from the dialog and not from a key press that had
                    // no effect.
                    EXPECT_EQ(name->text(), QString());
                    Child<QToolButton>(*shown, "toolButtonOK")->click();
                    break;
                }
            },
            [&] { dialog->exec(); });
        EXPECT_TRUE(answered);
        ASSERT_EQ(static_cast<int>(finished.size()), row.emitted);
        if (row.emitted) {
            // Reached only for rows that emit, since front() on the empty vector of a cancelled
            // row would be undefined.
            const CameraLayerInfo& info = finished.front();
            // A camera never loses its name: the last acceptable one comes back.
            EXPECT_EQ(info.name, std::wstring(L"Camera 1"));
            EXPECT_FLOAT_EQ(info.nearClipDistance, 10.f);
            EXPECT_FLOAT_EQ(info.farClipDistance, 1000.f);
        }
    }
}

// "Properties" and the other entries on a shot.

class LayerPropertiesTest : public zdtest::ShotModelFixture {
protected:
    // The actions are not made here. Each test calls MakeActions itself once its layers and
    // services are in place.
    void SetUp() override
    {
        document->SetShortcutsController(ShortcutsController::Create(5000, true));
        BuildShot(0, 40);
    }
    void TearDown() override { actions.reset(); }
    // The panel serves as parent widget. On a second call the new object is made before the old
    // one is released, so a test that wants the old one gone first resets `actions` itself.
    void MakeActions() { actions = Actions::Create(model, &panel, shot->ID()); }
    // count() includes undone steps that can still be redone, while index() is the current
    // position. After one step and its undo, count() is 1 and index() is 0.
    QUndoStack& Stack() { return *document->CommandProcessor().UndoStack(); }
    /// The media asset of the project: `frames` frames at 25 per second, with a picture.
    std::shared_ptr<AssetLayer> MediaLayer(const std::shared_ptr<MediaAsset>& media, int start, int end,
                                           int assetStart = 0)
    {
        auto added = AssetLayer::Create(media->ID(), L"Clip", start, end, true, true);
        added->SetAssetStartFrame(assetStart);
        AddLayer(added);
        return added;
    }
    // With `video` false the asset has sound only, which the proxy test needs. 60 frames at 25 per
    // second last 2.4 seconds.
    std::shared_ptr<MediaAsset> Media(int frames, bool video = true)
    {
        auto media = MediaAsset::Create(L"/nowhere/clip.mp4");
        media->SetMediaInfo(video, true, 320, 240, 25.0, frames);
        // Layers are created from the asset's ID, so the asset has to be in the project's list to
        // be found from a layer.
        project->Assets().All().PushBack(media);
        return media;
    }
    /// The class of the modal dialog that "Properties" opens (rejected at once), or "" for none.
    QString DialogOfProperties()
    {
        // Stays a null string when no dialog opens. QString treats null and empty as equal, so it
        // matches the "" of the table.
        QString opened;
        zdtest::AnswerModalDialog<QDialog>(
            [&](QDialog* dialog) {
                // The callback accepts any QDialog, and the meta-object still gives the derived
                // class, which is what tells the dialogs apart.
                opened = QString::fromLatin1(dialog->metaObject()->className());
                dialog->reject();
            },
            [&] { actions->Action(Actions::EditProperties)->trigger(); });
        return opened;
    }

    QWidget panel;
    std::shared_ptr<Actions> actions;
};

TEST_F(LayerPropertiesTest, PropertiesOpensTheDialogOfTheSelectedKind)
{
    const auto plane = SolidAsset::Create(L"Plane", KespColor(1, 0, 0, 1, false), 100, 100, 1.0);
    project->Assets().All().PushBack(plane);
    const auto planeLayer = AddLayer(AssetLayer::Create(plane->ID(), L"Plane", 0, 40, true, false));
    const auto camera = AddLayer(Camera(1.f, 1000.f));
    const auto text = AddLayer(TextLayer::Create(L"Title", 100.f, 20.f, 0, 40));
    const auto models = AddLayer(Model3DLayer::Create(L"Models", 100, 100, 0, 40));
    const auto light = AddLayer(LightLayer::Create(L"Light", LightType_Point, 0, 40));
    MakeActions();
    struct Row {
        const char* name;
        std::shared_ptr<AbstractLayer> selected;
        const char* dialog;
    };
    // The last two rows expect no dialog: a 3D model layer that holds no models, and a light.
    for (const Row& row : {Row{"plane", planeLayer, "kesp::ui::media::PlaneSettingsDialog"},
                           Row{"camera", camera, "kesp::ui::composition::CameraSettingsDialog"},
                           Row{"text", text, "kesp::ui::common::TextSettingsDialog"},
                           Row{"3D model layer without models", models, ""}, Row{"light", light, ""}}) {
        SCOPED_TRACE(row.name);
        SelectLayers({row.selected});
        EXPECT_EQ(DialogOfProperties(), QString::fromLatin1(row.dialog));
    }
    SelectLayers({});
    EXPECT_EQ(DialogOfProperties(), QString());
    // Every dialog above was rejected, so looking at properties must leave no trace in the undo
    // history.
    EXPECT_EQ(Stack().count(), 0);
}

TEST_F(LayerPropertiesTest, CameraDialogChangesAreOneStepWithOneFieldPerChange)
{
    // The camera starts at the ends of the spin boxes' range, 0.1 and 100000. The cast gives
    // access to FarClip(), which the checks below read.
    const auto camera = std::static_pointer_cast<CameraLayer>(AddLayer(Camera(0.1f, 100000.f)));
    MakeActions();
    SelectLayers({camera});
    // Confirmed unchanged: no step.
    zdtest::AnswerModalDialog<CameraSettingsDialog>(
        [](CameraSettingsDialog* dialog) { Child<QToolButton>(*dialog, "toolButtonOK")->click(); },
        [&] { actions->Action(Actions::EditProperties)->trigger(); });
    // OK delivers the values even when unchanged, so it is the applying side that compares them
    // with the layer and adds nothing.
    EXPECT_EQ(Stack().count(), 0);
    // Far 100000 -> 50000 through the dialog.
    zdtest::AnswerModalDialog<CameraSettingsDialog>(
        [](CameraSettingsDialog* dialog) {
            Child<DoubleScrubberSpinBox>(*dialog, "doubleSpinBoxFarClipDistance")->setValue(50000.0);
            Child<QToolButton>(*dialog, "toolButtonOK")->click();
        },
        [&] { actions->Action(Actions::EditProperties)->trigger(); });
    ASSERT_EQ(Stack().count(), 1);
    EXPECT_EQ(Stack().command(0)->text(), QStringLiteral("Edit Camera Layer"));
    // The step has one child command for each changed field. Only far differs here, so name and
    // near add none.
    EXPECT_EQ(Stack().command(0)->childCount(), 1);
    EXPECT_FLOAT_EQ(camera->FarClip(), 50000.f);
    Stack().undo();
    EXPECT_FLOAT_EQ(camera->FarClip(), 100000.f);

    struct Row {
        const char* name;
        CameraLayerInfo info;
        bool step;
    };
    // These rows call the slot directly, without a dialog. 0.1000001 differs from 0.1 by one part
    // in a million and counts as equal, while 0.2 is a real change.
    for (const Row& row :
         {Row{"near within the fuzz", {L"Camera 1", 0.1000001f, 100000.f}, false},
          Row{"name", {L"Camera 2", 0.1f, 100000.f}, true}, Row{"near", {L"Camera 1", 0.2f, 100000.f}, true}}) {
        SCOPED_TRACE(row.name);
        // The index is compared because the far step above was undone but is still in the stack.
        // Pushing a new step drops it, so count() would go from 1 to 1 and hide the change, while
        // index() goes from 0 to 1.
        const int before = Stack().index();
        actions->SlotApplyCameraSettings(row.info);
        EXPECT_EQ(Stack().index() - before, row.step ? 1 : 0);
        if (row.step)
            Stack().undo();
    }
    EXPECT_EQ(camera->Name(), std::wstring(L"Camera 1"));
}

TEST_F(LayerPropertiesTest, SpeedDurationInputsFollowTheSelection)
{
    // All asset layers share this 60-frame media. Both whole layers are 60 frames long, one merely
    // placed 10 frames later in the shot.
    const auto media = Media(60);
    const auto whole1 = MediaLayer(media, 0, 60);
    const auto whole2 = MediaLayer(media, 10, 70);
    // Starts at media frame 10 and runs for 50 frames, so it ends at the media's last frame, 10 +
    // 50 = 60, without spanning the whole media.
    const auto later = MediaLayer(media, 0, 50, 10);
    const auto shorter = MediaLayer(media, 0, 30);
    const auto text = AddLayer(TextLayer::Create(L"Title", 100.f, 20.f, 0, 60));
    // At double speed the 30 frames of this layer cover 60 media frames.
    shorter->Properties()->SetStaticValue("speed", 2.0);
    MakeActions();
    struct Row {
        const char* name;
        QList<std::shared_ptr<AbstractLayer>> selected;
        Actions::SpeedDurationInputs expected;
    };
    using In = Actions::SpeedDurationInputs;
    //                               single durationOnly spans speed duration maximum
    for (const Row& row : {
             // A zero marks a value on which the selection disagrees: lengths 60 and 50 give
             // duration 0, speeds 1 and 2 give speed 0. The later layer has a maximum of 50, the
             // 60 media frames less the 10 it skips. A text layer in the selection leaves only the
             // duration to edit.
             Row{"one whole layer", {whole1}, In{true, false, true, 1.0, 60, 60}},
             Row{"one later layer", {later}, In{true, false, false, 1.0, 50, 50}},
             Row{"text alone", {text}, In{true, true, false, 0.0, 60, 0}},
             Row{"two whole layers of one media", {whole1, whole2}, In{false, false, true, 1.0, 60, 60}},
             Row{"one of them starting later", {whole1, later}, In{false, false, false, 1.0, 0, 0}},
             Row{"different lengths and speeds", {whole1, shorter}, In{false, false, false, 0.0, 0, 0}},
             Row{"asset with text", {whole1, text}, In{false, true, false, 0.0, 60, 0}},
         }) {
        SCOPED_TRACE(row.name);
        SelectLayers(row.selected);
        const In in = Actions::SpeedDurationInputsOf(*model);
        EXPECT_EQ(in.single, row.expected.single);
        EXPECT_EQ(in.durationOnly, row.expected.durationOnly);
        EXPECT_EQ(in.spansWholeMedia, row.expected.spansWholeMedia);
        EXPECT_EQ(in.duration, row.expected.duration);
        // The walk's first layer gives the speed and maximum of a mixed selection; the set's order
        // is free.
        if (!(row.expected.durationOnly && row.selected.size() > 1)) {
            EXPECT_EQ(in.maximum, row.expected.maximum);
            EXPECT_DOUBLE_EQ(in.speed, row.expected.speed);
        }
    }
}

// Zero carries the same meaning in both directions: the dialog shows it as "Different ...", and
// the apply slot leaves that property of each layer alone.
TEST_F(LayerPropertiesTest, SpeedDurationDialogShowsDifferencesAndAppliesOnlyWhatIsSet)
{
    const auto media = Media(60);
    const auto whole = MediaLayer(media, 0, 60);
    const auto shorter = MediaLayer(media, 0, 30);
    shorter->Properties()->SetStaticValue("speed", 2.0);
    MakeActions();
    QAction* speedDuration = actions->SpeedDurationAction();
    ASSERT_NE(speedDuration, nullptr);
    EXPECT_EQ(speedDuration->text(), QStringLiteral("Speed/Duration"));
    // Command 1119 has no key in the built-in set.
    EXPECT_TRUE(speedDuration->shortcut().isEmpty());
    // A shortcut with widget-and-children context works only through a widget the action was added
    // to, so membership in the panel's list matters as much as the context.
    EXPECT_TRUE(panel.actions().contains(speedDuration));
    EXPECT_EQ(speedDuration->shortcutContext(), Qt::WidgetWithChildrenShortcut);

    SelectLayers({});
    // With nothing selected the trigger opens no dialog, which the helper reports as false.
    EXPECT_FALSE(zdtest::AnswerModalDialog<SpeedDurationDialog>([](SpeedDurationDialog* dialog) { dialog->reject(); },
                                                                [&] { speedDuration->trigger(); }));

    SelectLayers({whole, shorter});
    QString durationText;
    QString speedText;
    EXPECT_TRUE(zdtest::AnswerModalDialog<SpeedDurationDialog>(
        [&](SpeedDurationDialog* dialog) {
            // The base class's text() gives what the box displays, so the wording can be checked
            // where a numeric value would only show a number.
            durationText = dialog->findChild<QAbstractSpinBox*>(QStringLiteral("spinBoxDuration"))->text();
            speedText = dialog->findChild<QAbstractSpinBox*>(QStringLiteral("spinBoxSpeed"))->text();
            dialog->reject();
        },
        [&] { speedDuration->trigger(); }));
    EXPECT_EQ(durationText, QStringLiteral("Different durations"));
    EXPECT_EQ(speedText, QStringLiteral("Different speeds"));

    actions->SlotApplySpeedDuration(0.0, 0);
    EXPECT_EQ(Stack().count(), 0);
    // Speed 0 is left alone and duration 20 is set on both layers in a single step. One undo
    // therefore restores the lengths, and the speed of `whole` stays 1.
    actions->SlotApplySpeedDuration(0.0, 20);
    ASSERT_EQ(Stack().count(), 1);
    EXPECT_EQ(whole->Length(), 20);
    EXPECT_EQ(shorter->Length(), 20);
    EXPECT_DOUBLE_EQ(whole->Speed(), 1.0);
    Stack().undo();
    EXPECT_EQ(whole->Length(), 60);
}

// The menus are decided when the actions are made, so the same getters are read twice, from an
// object made without services and from one made after two were set. The pre-render menu stays
// null both times, as neither of the two services brings it.
TEST_F(LayerPropertiesTest, ServiceMenusExistOnlyWithTheirService)
{
    MakeActions();
    EXPECT_EQ(actions->ProxyMenu(), nullptr);
    EXPECT_EQ(actions->PreRenderMenu(), nullptr);
    EXPECT_EQ(actions->UseProxyAction(), nullptr);
    EXPECT_EQ(actions->LabelMenu(), nullptr);
    actions.reset();

    document->SetProxyMediaManager(
        std::make_shared<proxy::ProxyMediaManager>(document, proxy::ProxyMediaManager::MediaSwitches{}));
    document->SetColorLabelManager(std::make_shared<ColorLabelManager>());
    MakeActions();
    ASSERT_NE(actions->ProxyMenu(), nullptr);
    EXPECT_EQ(actions->PreRenderMenu(), nullptr);
    ASSERT_NE(actions->UseProxyAction(), nullptr);
    ASSERT_NE(actions->LabelMenu(), nullptr);
    QAction* useProxy = actions->UseProxyAction();
    EXPECT_EQ(useProxy->text(), QStringLiteral("Use Proxy"));
    EXPECT_TRUE(useProxy->isCheckable());
    EXPECT_EQ(useProxy->shortcutContext(), Qt::WindowShortcut);
    // Parent and action list are separate: the panel owns this action without listing it, whereas
    // the label actions checked below are in the list.
    EXPECT_EQ(useProxy->parent(), &panel);
    EXPECT_FALSE(panel.actions().contains(useProxy));
    EXPECT_EQ(actions->LabelMenu()->parent(), &panel);
    for (QAction* label : actions->LabelMenu()->actions())
        EXPECT_TRUE(panel.actions().contains(label));
    // The actions go before the managers they were made with are taken from the document.
    actions.reset();
    document->SetProxyMediaManager(nullptr);
    document->SetColorLabelManager(nullptr);
}

TEST_F(LayerPropertiesTest, UseProxyChangesOnlyLayersOfListedVideo)
{
    const auto video = MediaLayer(Media(60), 0, 60);
    // The same length as the video clip but without a picture, so only the missing video can
    // explain why it is left out.
    const auto sound = MediaLayer(Media(60, false), 0, 60);
    const auto image = ImageAsset::Create(L"/nowhere/still.png");
    project->Assets().All().PushBack(image);
    const auto still =
        std::static_pointer_cast<AssetLayer>(AddLayer(AssetLayer::Create(image->ID(), L"Still", 0, 40, true, false)));
    MakeActions();
    SelectLayers({still});
    // A selection without any video layer adds no step at all, not an empty one.
    actions->SetUseProxies(true);
    EXPECT_EQ(Stack().count(), 0);
    SelectLayers({video, sound, still});
    // The mixed selection gives one step that touches only the video layer. The sound and image
    // layers are passed over without stopping the change.
    actions->SetUseProxies(true);
    ASSERT_EQ(Stack().count(), 1);
    EXPECT_EQ(Stack().command(0)->text(), QStringLiteral("Set Layers(s) Use Proxies"));
    EXPECT_TRUE(video->UseProxyMedia());
    EXPECT_FALSE(sound->UseProxyMedia());
    EXPECT_FALSE(still->UseProxyMedia());
    Stack().undo();
    EXPECT_FALSE(video->UseProxyMedia());
}

// A layer stores the position of its label in the manager's list, so Labels()[3] is stored as 3,
// and a label that is not in the list is stored as -1.
TEST_F(LayerPropertiesTest, LabelsAreSetByPlaceAndSelectTheUnlockedLayersShowingThem)
{
    const auto labels = std::make_shared<ColorLabelManager>();
    document->SetColorLabelManager(labels);
    const auto text = AddLayer(TextLayer::Create(L"Title", 100.f, 20.f, 0, 40));
    const auto locked = AddLayer(TextLayer::Create(L"Locked", 100.f, 20.f, 0, 40));
    MakeActions();
    // Index 3 is used throughout, so at least four labels must exist.
    ASSERT_GT(labels->Labels().size(), 3u);
    SelectLayers({layer, text, locked});
    actions->SetLabels(labels->Labels()[3]);
    ASSERT_EQ(Stack().count(), 1);
    EXPECT_EQ(Stack().command(0)->text(), QStringLiteral("Set Layer Label(s)"));
    // The cast gives all the elements one type, without which the braced list could not be
    // deduced.
    for (const auto& each : {std::static_pointer_cast<AbstractLayer>(layer), text, locked})
        EXPECT_EQ(each->Label(), 3);
    // Built with the number 3 as well, yet it is not in the manager's list. Storing -1 for it
    // shows that the place in the list decides and not that number.
    const auto stranger = std::make_shared<ColorLabel>(3, QStringLiteral("Stranger"), QColor(Qt::red));
    SelectLayers({text});
    actions->SetLabels(stranger);
    EXPECT_EQ(text->Label(), -1);
    // Puts label 3 back on the text layer, which the selection check below relies on.
    Stack().undo();
    EXPECT_EQ(text->Label(), 3);

    // The locked layer keeps label 3, so only its lock can keep it out of the selection.
    locked->SetLocked(true);
    SelectLayers({});
    actions->SelectLayersWithLabel(labels->Labels()[3]);
    const auto selected = model->Selection();
    QList<qvtl::QvID> ids;
    // The selection groups IDs by kind of layer, so the groups are joined before they are counted.
    for (auto kind = selected.cbegin(); kind != selected.cend(); ++kind)
        ids += kind.value();
    EXPECT_EQ(ids.size(), 2);
    EXPECT_TRUE(ids.contains(layer->ID()));
    EXPECT_TRUE(ids.contains(text->ID()));
    EXPECT_FALSE(ids.contains(locked->ID()));
    // A label no layer shows clears the selection.
    actions->SelectLayersWithLabel(stranger);
    // Adds up the IDs instead of the groups, so a kind left with an empty list still counts as
    // nothing selected.
    int count = 0;
    for (const auto& kindIds : model->Selection())
        count += kindIds.size();
    EXPECT_EQ(count, 0);
    actions.reset();
    document->SetColorLabelManager(nullptr);
}

} // namespace
