/*
 * Drives the paste dialog with a prepared source and checks what reaches the targets, first
 * between layers of a composite shot and then between clips of the editing sequence. The fixture
 * dresses the source, opens the dialog on a set of targets and accepts it with the Return key; the
 * results are then read from the targets and from the document's undo stack. A paste has to arrive
 * as a single undo step made of copies, and one undo has to take it back. Other tests read the
 * listed rows to see which groups are disabled for targets that cannot take them. The sequence
 * fixture builds on the layer fixture and adds separate visual and audio sources.
 */
#include "dialogs/PasteAttributesDialog.h"

#include "common/CommandProcessor.h"
#include "common/rows/TreeItem.h"
#include "engines/ledra/effects/EffectInstance.h"
#include "engines/ledra/layers/AssetLayer.h"
#include "engines/ledra/layers/CameraLayer.h"
#include "engines/ledra/layers/LightLayer.h"
#include "engines/ledra/masks/Mask.h"
#include "engines/ledra/properties/KeyFrameList.h"
#include "engines/ledra/properties/PropertyManager.h"
#include "engines/ledra/testing/TestPluginManager.h"
#include "sequence/SequenceModel.h"
#include "support/BoxAnswerer.h"
#include "support/SequenceClipsFixture.h"
#include "support/ShotModelFixture.h"

#include <QCheckBox>
#include <QLabel>
#include <QTest>
#include <QToolButton>
#include <QTreeView>
#include <QUndoStack>

using namespace kesp::ui::common;
namespace ledra = kesp::ledra;
using Point3 = qvtl::matl::QvPoint<3, float>;

namespace {

using LayerPtr = std::shared_ptr<ledra::AbstractLayer>;

// Holds a dressed source in layer and a plain target in the same shot. The target starts without
// effects, masks or keyframes, so whatever a test finds there came from the paste.
class PasteAttributesDialogTest : public zdtest::ShotModelFixture {
protected:
    void SetUp() override
    {
        document->SetPluginManager(plugins);
        BuildShot(0, 100, [this] { layer->SetAssetHadVideo(true); });
        auto made = ledra::AssetLayer::Create(qvtl::QvID::Null(), L"Target", 0, 100, true, true);
        made->SetAssetHadVideo(true);
        target = AddLayer(made);
        // The source: a blur, a mask, opacity 50 and a position animated over two keyframes.
        auto blur = ledra::EffectInstance::Create(*plugins, ledra::testkit::TestPluginManager::BlurID);
        blur->SetName(L"Blur");
        blur->SetParentID(layer->ID());
        layer->Dazezov().PushBack(blur);
        layer->Masks().PushBack(ledra::Mask::Create(layer->ID(), L"Mask 1"));
        ledra::PropertyManager& p = *layer->Properties();
        p.SetStaticValue("opacity", 50.0f);
        // Two keyframes with different values, so that a paste which lost a location or a value
        // would show.
        p.KeyFrames("position").Add(ledra::KeyFrame::Create(0, Point3{0, 0, 0}, 0));
        p.KeyFrames("position").Add(ledra::KeyFrame::Create(2000, Point3{100, 50, 0}, 0));
    }
    std::unique_ptr<PasteAttributesDialog> Open(const std::set<LayerPtr>& targets)
    {
        // The objects added straight to the layers reach the model's rows.
        model->Reset();
        auto dialog = std::make_unique<PasteAttributesDialog>(model, layer, targets, nullptr);
        // The unique_ptr owns the dialog; deletion on close would free it a second time. Keeping
        // it alive also lets the tests read its widgets after it was accepted.
        dialog->setAttribute(Qt::WA_DeleteOnClose, false);
        return dialog;
    }
    QUndoStack& Stack() { return *document->CommandProcessor().UndoStack(); }
    // Return goes to the dialog and not to a button, so this relies on the dialog accepting by
    // that key. The last line keeps processing events until the dialog is hidden, because the
    // changes are checked right after this returns.
    static void Accept(PasteAttributesDialog& dialog)
    {
        dialog.show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(&dialog));
        QTest::keyClick(&dialog, Qt::Key_Return);
        QTRY_VERIFY(dialog.isHidden());
    }
    /// "text: enabled checked" per listed row, hidden duplicates included.
    static QStringList States(const PasteAttributesDialog& dialog)
    {
        QStringList states;
        // The first digit is the enabled flag, the second the Qt::CheckState value: "Opacity:12"
        // is enabled and fully checked, "Masks:00" disabled and unchecked.
        for (const auto& row : dialog.Rows())
            states << QStringLiteral("%1:%2%3").arg(row->Label()).arg(row->IsEnabled() ? 1 : 0).arg(row->CheckState());
        return states;
    }

    // Compares the message boxes gathered during the test with the expected ones. That list starts
    // empty, so a test that does not fill it fails on an unexpected box.
    void TearDown() override { EXPECT_EQ(boxes.texts.join('|').toStdString(), expectedBoxes.join('|').toStdString()); }

    zdtest::BoxAnswerer boxes{QMessageBox::Ok};
    QStringList expectedBoxes;
    std::shared_ptr<ledra::testkit::TestPluginManager> plugins = std::make_shared<ledra::testkit::TestPluginManager>();
    LayerPtr target;
};

TEST_F(PasteAttributesDialogTest, PastesEffectsMasksValuesAndKeyFramesInOneStep)
{
    auto dialog = Open({target});
    EXPECT_EQ(dialog->findChild<QLabel*>(QStringLiteral("label"))->text(),
              QStringLiteral("Check the properties and effects to paste to the selection.\n\nDisabled items indicate "
                             "properties and/or effects that cannot be pasted."));
    // Setting up the shot may already have put steps on the stack, so the tests compare with this
    // count and not with zero.
    const int before = Stack().count();
    Accept(*dialog);
    EXPECT_TRUE(dialog->findChild<QCheckBox*>()->parentWidget()->isHidden()) << "the source is not selected";
    // Effect, mask, static value and keyframes together make one step. An assertion, because the
    // undo below would otherwise revert only part of the paste.
    ASSERT_EQ(Stack().count(), before + 1);
    EXPECT_EQ(Stack().text(Stack().count() - 1), QStringLiteral("Paste Attribute(s)"));
    ASSERT_EQ(target->Dazezov().Count(), 1u);
    EXPECT_NE(target->Dazezov().At(0), layer->Dazezov().At(0)) << "a copy";
    EXPECT_EQ(target->Dazezov().At(0)->Name(), L"Blur");
    ASSERT_EQ(target->Masks().Count(), 1u);
    EXPECT_EQ(target->Masks().At(0)->Name(), L"Mask 1");
    // boost::get throws when the stored value has another type, so this also checks that the
    // opacity arrived as a float.
    EXPECT_EQ(boost::get<float>(target->Properties()->StaticValue("opacity")), 50.0f);
    const ledra::KeyFrameList& keys = target->Properties()->KeyFrames("position");
    // Asserted before the keyframe at 2000 is fetched and dereferenced.
    ASSERT_EQ(keys.Count(), 2);
    EXPECT_EQ(keys.Locations(), (std::vector<int>{0, 2000}));
    EXPECT_EQ(boost::get<Point3>(keys.At(2000)->Value()), (Point3{100, 50, 0}));
    EXPECT_EQ(layer->Dazezov().Count(), 1u) << "the source keeps its own";

    // This single undo has to clear all four kinds of pasted data, and the properties have to
    // count as default again, not merely hold the old value.
    Stack().undo();
    EXPECT_TRUE(target->Dazezov().IsEmpty());
    EXPECT_TRUE(target->Masks().IsEmpty());
    EXPECT_TRUE(target->Properties()->IsDefault("opacity"));
    EXPECT_TRUE(target->Properties()->KeyFrames("position").IsEmpty());
}

TEST_F(PasteAttributesDialogTest, PasteToSourceCountsOnlyWhenChecked)
{
    // Both passes use the same layers: the undo at the end puts the source back to one blur and
    // one mask and empties the target, so the second pass starts like the first.
    for (const bool checked : {false, true}) {
        SCOPED_TRACE(checked);
        auto dialog = Open({layer, target});
        auto* box = dialog->findChild<QCheckBox*>(QStringLiteral("checkBoxPasteSource"));
        EXPECT_FALSE(box->parentWidget()->isHidden());
        EXPECT_EQ(box->text(), QStringLiteral("Paste to Source"));
        EXPECT_FALSE(box->isChecked());
        box->setChecked(checked);
        Accept(*dialog);
        // With the box checked the source receives a copy of its own blur next to the original, 1
        // + 1 = 2. Unchecked it stays at 1, while the target gets its copy in both passes.
        EXPECT_EQ(layer->Dazezov().Count(), checked ? 2u : 1u);
        EXPECT_EQ(layer->Masks().Count(), checked ? 2u : 1u);
        EXPECT_EQ(target->Dazezov().Count(), 1u);
        Stack().undo();
    }
}

TEST_F(PasteAttributesDialogTest, LayersWithoutPicturesDisableTheirGroups)
{
    // Gives the behavior group an effect to offer, in contrast to the video group, whose blur
    // cameras and lights cannot take.
    layer->BehaviorDazezov().PushBack(
        ledra::EffectInstance::Create(*plugins, ledra::testkit::TestPluginManager::BlurID));
    const LayerPtr camera = AddLayer(ledra::CameraLayer::Create(L"Camera", 0, 100));
    const LayerPtr light = AddLayer(ledra::LightLayer::Create(L"Light", ledra::LightType_Spot, 0, 100));
    auto dialog = Open({camera, light});
    const QStringList states = States(*dialog);
    // contains() on a string list compares whole entries, so both the label and the two digits
    // have to match.
    EXPECT_TRUE(states.contains(QStringLiteral("Behavior Dazezov:12"))) << states.join(' ').toStdString();
    EXPECT_TRUE(states.contains(QStringLiteral("Video Dazezov:00")));
    EXPECT_TRUE(states.contains(QStringLiteral("[Test Blur] Blur:00")));
    EXPECT_TRUE(states.contains(QStringLiteral("Masks:00")));
    EXPECT_TRUE(states.contains(QStringLiteral("Mask 1:00")));
    EXPECT_TRUE(states.contains(QStringLiteral("Opacity:12"))) << "cameras and lights have transforms";
}

TEST_F(PasteAttributesDialogTest, NothingMadeLeavesNoStepAndNothingCheckedDisablesPaste)
{
    // Only the source is selected and "Paste to Source" stays unchecked: every row is skipped.
    auto dialog = Open({layer});
    const int before = Stack().count();
    // The paste is accepted normally but produces no change, and then no empty step may be pushed
    // that the user would have to undo.
    Accept(*dialog);
    EXPECT_EQ(Stack().count(), before);
    EXPECT_EQ(layer->Dazezov().Count(), 1u);

    auto unchecked = Open({target});
    QAbstractItemModel* shown = unchecked->TreeView()->model();
    // Only the top-level groups are unchecked here; the disabled button then shows that their
    // child rows no longer count as checked either.
    for (int g = 0; g < shown->rowCount(); ++g)
        ASSERT_TRUE(shown->setData(shown->index(g, 0), Qt::Unchecked, Qt::CheckStateRole));
    EXPECT_FALSE(unchecked->ActionButton()->isEnabled());
}

} // namespace

namespace {

/// Two visual and two audio clips of the editing sequence: the first of each kind dressed as a
/// source (visual: a blur, a mask, opacity 50 % and a moving position; audio: level -6 dB), and the
/// document's sequence model.
class PasteAttributesSequenceTest : public PasteAttributesDialogTest {
protected:
    // The base setup comes first: it provides the project the clips are placed in and the plugin
    // manager used to dress them.
    void SetUp() override
    {
        PasteAttributesDialogTest::SetUp();
        clips = std::make_unique<zdtest::SequenceClips>(project);
        visualSource = clips->AddVisual(0, 40);
        visualTarget = clips->AddVisual(50, 90);
        audioSource = clips->AddAudio(0, 40);
        audioTarget = clips->AddAudio(50, 90);
        zdtest::SequenceClips::Dress(visualSource, *plugins);
        audioSource->Properties()->SetStaticValue("audioLevel", -6.0f);
        // Created after the clips are placed and dressed, so OpenOn needs no reset like the one in
        // Open.
        sequenceModel = kesp::ui::sequence::SequenceModel::Create(document);
    }
    // Always passes both sources, one visual and one audio, so the targets alone decide which
    // groups are enabled. The dialog is owned by the caller here too.
    std::unique_ptr<PasteAttributesDialog> OpenOn(const std::set<ledra::SequenceObjectPtr>& targets)
    {
        auto dialog =
            std::make_unique<PasteAttributesDialog>(sequenceModel, visualSource, audioSource, targets, nullptr);
        dialog->setAttribute(Qt::WA_DeleteOnClose, false);
        return dialog;
    }

    std::unique_ptr<zdtest::SequenceClips> clips;
    std::shared_ptr<ledra::AssetVisualObject> visualSource;
    std::shared_ptr<ledra::AssetVisualObject> visualTarget;
    std::shared_ptr<ledra::AssetAudioObject> audioSource;
    std::shared_ptr<ledra::AssetAudioObject> audioTarget;
    std::shared_ptr<kesp::ui::sequence::SequenceModel> sequenceModel;
};

} // namespace

TEST_F(PasteAttributesSequenceTest, EachKindPastesOntoItsOwnClipsInOneStepAndUndoRestores)
{
    auto dialog = OpenOn({visualTarget, audioTarget});
    // The full list is compared, so order counts as well: the visual groups precede the audio
    // ones. "Audio Dazezov" is listed although the audio source was given no effect.
    EXPECT_EQ(States(*dialog),
              (QStringList{"Behavior Dazezov:12", "Video Dazezov:12", "[Test Blur] Blur:12", "Video Transforms:12",
                           "Opacity:12", "Position:12", "Masks:12", "Mask:12", "Audio Dazezov:12",
                           "Audio Properties:12", "Level:12"}));
    EXPECT_TRUE(dialog->findChild<QCheckBox*>(QStringLiteral("checkBoxPasteSource"))->parentWidget()->isHidden())
        << "no source among the targets";
    const int before = Stack().count();
    Accept(*dialog);
    ASSERT_EQ(Stack().count(), before + 1);
    // Steps are indexed from zero, so the former count is the index of the step just pushed.
    EXPECT_EQ(Stack().text(before), QStringLiteral("Paste Attribute(s)"));
    ASSERT_EQ(visualTarget->Dazezov().Count(), 1u);
    EXPECT_NE(visualTarget->Dazezov().At(0), visualSource->Dazezov().At(0)) << "a copy";
    EXPECT_EQ(visualTarget->Masks().Count(), 1u);
    EXPECT_EQ(boost::get<float>(visualTarget->Properties()->StaticValue("opacity")), 50.0f);
    const ledra::KeyFrameList& keys = visualTarget->Properties()->KeyFrames("position");
    ASSERT_EQ(keys.Count(), 2u);
    EXPECT_TRUE(keys.Exists(0) && keys.Exists(800));
    EXPECT_EQ(boost::get<float>(audioTarget->Properties()->StaticValue("audioLevel")), -6.0f);
    EXPECT_TRUE(audioTarget->Dazezov().IsEmpty()) << "the visual clip's blur is not an audio clip's";
    EXPECT_FALSE(audioTarget->Properties()->HasProperty("opacity")) << "an audio clip takes no transform";

    // One undo reverts both clips, which shows that the visual and the audio paste share a single
    // step.
    Stack().undo();
    EXPECT_TRUE(visualTarget->Dazezov().IsEmpty());
    EXPECT_TRUE(visualTarget->Masks().IsEmpty());
    EXPECT_TRUE(visualTarget->Properties()->IsDefault("opacity"));
    EXPECT_TRUE(visualTarget->Properties()->KeyFrames("position").IsEmpty());
    EXPECT_TRUE(audioTarget->Properties()->IsDefault("audioLevel"));
}

TEST_F(PasteAttributesSequenceTest, AudioTargetsOnlyDisableTheVideoGroupsAndASelectedSourceNeedsTheBox)
{
    {
        auto dialog = OpenOn({audioTarget});
        // The same eleven rows as with both kinds of target, but the eight visual ones are
        // disabled and unchecked. Rows that do not apply stay listed instead of being removed.
        EXPECT_EQ(States(*dialog),
                  (QStringList{"Behavior Dazezov:00", "Video Dazezov:00", "[Test Blur] Blur:00", "Video Transforms:00",
                               "Opacity:00", "Position:00", "Masks:00", "Mask:00", "Audio Dazezov:12",
                               "Audio Properties:12", "Level:12"}));
    }
    // The visual source among the targets: pasted onto only with "Paste to Source" checked.
    auto dialog = OpenOn({visualSource, visualTarget});
    EXPECT_FALSE(dialog->findChild<QCheckBox*>(QStringLiteral("checkBoxPasteSource"))->parentWidget()->isHidden());
    // The box is left unchecked, so the visual source is skipped while the other target in the
    // same set still receives its copy.
    Accept(*dialog);
    EXPECT_EQ(visualSource->Dazezov().Count(), 1u) << "unchecked: the source keeps its own";
    EXPECT_EQ(visualTarget->Dazezov().Count(), 1u);
}
