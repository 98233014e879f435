/*
 * Opens RemoveAttributesDialog on layers of a shot or on clips of a sequence, reads the rows it
 * offers, accepts it with the Return key and then checks the objects and the undo stack. The base
 * fixture supplies two layers and the helpers for opening, reading and accepting; a derived
 * fixture adds a visual and an audio clip and opens the dialog on the sequence model instead.
 * Effects, masks and property values are set straight on the objects and not through commands, so
 * a stack count taken just before accepting isolates the dialog's own step. Box texts are compared
 * with the expected ones at the end of a test.
 */
#include "dialogs/RemoveAttributesDialog.h"

#include "common/CommandProcessor.h"
#include "common/rows/TreeItem.h"
#include "engines/ledra/effects/EffectInstance.h"
#include "engines/ledra/layers/AssetLayer.h"
#include "engines/ledra/masks/Mask.h"
#include "engines/ledra/properties/PropertyManager.h"
#include "engines/ledra/testing/TestPluginManager.h"
#include "sequence/SequenceModel.h"
#include "support/BoxAnswerer.h"
#include "support/SequenceClipsFixture.h"
#include "support/ShotModelFixture.h"

#include <QTest>
#include <QToolButton>
#include <QTreeView>
#include <QUndoStack>

using namespace kesp::ui::common;
namespace ledra = kesp::ledra;

namespace {

class RemoveAttributesDialogTest : public zdtest::ShotModelFixture {
protected:
    void SetUp() override
    {
        document->SetPluginManager(plugins);
        BuildShot(0, 100);
        // The first layer is the inherited `layer`; this one lets a test select two targets at
        // once.
        second = std::static_pointer_cast<ledra::AbstractLayer>(
            AddLayer(ledra::AssetLayer::Create(qvtl::QvID::Null(), L"Second", 0, 100, true, true)));
    }
    // Appends to the layer's own list without a command, so an undo in a test never takes this
    // blur away by itself.
    std::shared_ptr<ledra::EffectInstance> AddBlur(const std::shared_ptr<ledra::AbstractLayer>& to)
    {
        auto effect = ledra::EffectInstance::Create(*plugins, ledra::testkit::TestPluginManager::BlurID);
        effect->SetName(L"Blur");
        effect->SetParentID(to->ID());
        to->Dazezov().PushBack(effect);
        return effect;
    }
    // The set orders its layers by pointer, so their sequence can differ from run to run; expected
    // rows must not depend on which target comes first.
    std::unique_ptr<RemoveAttributesDialog> Open(const std::set<std::shared_ptr<ledra::AbstractLayer>>& targets)
    {
        // The objects added straight to the layers reach the model's rows.
        model->Reset();
        auto dialog = std::make_unique<RemoveAttributesDialog>(model, shot, targets, nullptr);
        // The unique_ptr owns the dialog. With delete-on-close it would be destroyed a second
        // time, and the tests still read it after it has closed.
        dialog->setAttribute(Qt::WA_DeleteOnClose, false);
        return dialog;
    }
    QUndoStack& Stack() { return *document->CommandProcessor().UndoStack(); }
    // Flattens two levels of the view's model, a group's text followed by its rows indented by two
    // spaces, so one list comparison covers texts, nesting and order. A group "Masks" with one row
    // gives "Masks", "  Mask 1".
    static QStringList Shown(const RemoveAttributesDialog& dialog)
    {
        QStringList texts;
        const QAbstractItemModel* shown = dialog.TreeView()->model();
        for (int g = 0; g < shown->rowCount(); ++g) {
            const QModelIndex group = shown->index(g, 0);
            texts << group.data().toString();
            for (int r = 0; r < shown->rowCount(group); ++r)
                texts << QStringLiteral("  ") + shown->index(r, 0, group).data().toString();
        }
        return texts;
    }
    // Needs a dialog whose action button is enabled, since it waits until the dialog has hidden.
    // It returns void because gtest's ASSERT macros demand that; a failed ASSERT leaves this
    // helper but not the calling test.
    static void Accept(RemoveAttributesDialog& dialog)
    {
        dialog.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog));
        QTest::keyClick(&dialog, Qt::Key_Return);
        QTRY_VERIFY(dialog.isHidden());
    }

    // `expectedBoxes` starts empty, so a box that a test did not announce fails it. Joining the
    // texts makes order and count part of the comparison.
    void TearDown() override { EXPECT_EQ(boxes.texts.join('|').toStdString(), expectedBoxes.join('|').toStdString()); }

    zdtest::BoxAnswerer boxes{QMessageBox::Ok};
    QStringList expectedBoxes;
    std::shared_ptr<ledra::testkit::TestPluginManager> plugins = std::make_shared<ledra::testkit::TestPluginManager>();
    std::shared_ptr<ledra::AbstractLayer> second;
};

TEST_F(RemoveAttributesDialogTest, OneStepRemovesTheSameEffectOfBothLayersMasksAndResetsProperties)
{
    AddBlur(layer);
    AddBlur(second);
    auto mask = ledra::Mask::Create(layer->ID(), L"Mask 1");
    layer->Masks().PushBack(mask);
    // Just one of the two targets differs from its default here, which is enough for the dialog to
    // offer the property.
    second->Properties()->SetStaticValue("rotationY", 30.0f);
    auto dialog = Open({layer, second});
    EXPECT_EQ(
        Shown(*dialog),
        (QStringList{"Video Dazezov", "  [Test Blur] Blur", "Masks", "  Mask 1", "Video Transforms", "  Rotation"}))
        << "one row for both blurs; the rotationY row stands for Rotation";
    const int before = Stack().count();
    Accept(*dialog);
    ASSERT_EQ(Stack().count(), before + 1);
    EXPECT_EQ(Stack().text(Stack().count() - 1), QStringLiteral("Remove Attribute(s)"));
    EXPECT_TRUE(layer->Dazezov().IsEmpty());
    EXPECT_TRUE(second->Dazezov().IsEmpty());
    EXPECT_TRUE(layer->Masks().IsEmpty());
    EXPECT_TRUE(second->Properties()->IsDefault("rotationY"));

    // A single undo has to bring back both blurs, the mask and the rotation, which shows that the
    // commands were grouped.
    Stack().undo();
    EXPECT_EQ(layer->Dazezov().Count(), 1u);
    EXPECT_EQ(second->Dazezov().Count(), 1u);
    EXPECT_EQ(layer->Masks().Count(), 1u);
    EXPECT_FALSE(second->Properties()->IsDefault("rotationY"));
}

TEST_F(RemoveAttributesDialogTest, AnUncheckedRowStaysAndAllUncheckedDoesNothing)
{
    AddBlur(layer);
    layer->Properties()->SetStaticValue("opacity", 50.0f);
    {
        auto dialog = Open({layer});
        QAbstractItemModel* shown = dialog->TreeView()->model();
        // The blur is a child of a group, so the search must be recursive. Without a match,
        // value(0) yields an invalid index.
        const QModelIndex blur = shown
                                     ->match(shown->index(0, 0), Qt::DisplayRole, QStringLiteral("[Test Blur] Blur"), 1,
                                             Qt::MatchExactly | Qt::MatchRecursive)
                                     .value(0);
        ASSERT_TRUE(shown->setData(blur, Qt::Unchecked, Qt::CheckStateRole));
        Accept(*dialog);
        EXPECT_EQ(layer->Dazezov().Count(), 1u) << "unchecked: kept";
        EXPECT_TRUE(layer->Properties()->IsDefault("opacity"));
        // Puts opacity back to 50, so the second dialog again has a property row besides the blur.
        Stack().undo();
    }
    auto dialog = Open({layer});
    for (const auto& row : dialog->Rows())
        row->SetCheckState(Qt::Unchecked);
    QAbstractItemModel* shown = dialog->TreeView()->model();
    ASSERT_TRUE(shown->setData(shown->index(0, 0), Qt::Unchecked, Qt::CheckStateRole));
    EXPECT_FALSE(dialog->ActionButton()->isEnabled());
    const int before = Stack().count();
    // Accept() is not usable here: it waits for the dialog to hide, and this one must stay open.
    dialog->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(dialog.get()));
    QTest::keyClick(dialog.get(), Qt::Key_Return);
    // There is no change to poll for, so a fixed wait gives a wrongly triggered close time to
    // happen.
    QTest::qWait(200);
    EXPECT_TRUE(dialog->isVisible()) << "Return clicks a disabled button: nothing";
    EXPECT_EQ(Stack().count(), before);
    EXPECT_EQ(layer->Dazezov().Count(), 1u);
}

TEST_F(RemoveAttributesDialogTest, AnEffectWhoseLayerIsGoneIsSkipped)
{
    const auto effect = AddBlur(second);
    // Opened before the layer is removed, so the dialog has already gathered the blur. `second`
    // keeps the layer object alive for the last check.
    auto dialog = Open({second});
    // The layer leaves the shot while the dialog is open.
    shot->Layers().Remove(second->ID());
    const int before = Stack().count();
    Accept(*dialog);
    EXPECT_EQ(Stack().count(), before) << "nothing was made: no undo step";
    EXPECT_EQ(second->Dazezov().Count(), 1u);
}

TEST_F(RemoveAttributesDialogTest, AFailingCommandKeepsWhatWasDoneAndShowsWhy)
{
    AddBlur(layer);
    auto mask = ledra::Mask::Create(layer->ID(), L"Mask 1");
    layer->Masks().PushBack(mask);
    // The three attributes cover the order of work: effects first, then masks, then properties.
    // With the mask failing, the blur is already gone and opacity is still 50.
    layer->Properties()->SetStaticValue("opacity", 50.0f);
    auto dialog = Open({layer});
    // The mask leaves its layer behind the dialog's back: its removal cannot be built.
    layer->Masks().Remove(mask->ID());
    const int before = Stack().count();
    // Checked in TearDown, which would otherwise report this box as unexpected.
    expectedBoxes << QStringLiteral("Mask was not found in its parent.");
    Accept(*dialog);
    ASSERT_EQ(Stack().count(), before + 1) << "the effect removed before the failure stays one step";
    EXPECT_TRUE(layer->Dazezov().IsEmpty());
    EXPECT_FALSE(layer->Properties()->IsDefault("opacity")) << "nothing after the failure ran";
    Stack().undo();
    EXPECT_EQ(layer->Dazezov().Count(), 1u);
}

} // namespace

namespace {

/// The editing sequence of the fixture's project with a dressed visual clip (a blur, a mask,
/// opacity 50 % and a moving position) and an audio clip (level -6 dB), and the document's
/// sequence model.
class RemoveAttributesSequenceTest : public RemoveAttributesDialogTest {
protected:
    void SetUp() override
    {
        // The inherited setup runs first, and the sequence model is created last, when the clips
        // are already in place. OpenOn, unlike Open, does not reset its model.
        RemoveAttributesDialogTest::SetUp();
        clips = std::make_unique<zdtest::SequenceClips>(project);
        visual = clips->AddVisual(0, 40);
        audio = clips->AddAudio(0, 40);
        // The blur and the mask are kept so that a test can tell, after an undo, whether the very
        // same objects returned.
        blur = zdtest::SequenceClips::Dress(visual, *plugins);
        mask = visual->Masks().At(0);
        audio->Properties()->SetStaticValue("audioLevel", -6.0f);
        sequenceModel = kesp::ui::sequence::SequenceModel::Create(document);
    }
    // Takes clips and the project's sequence where Open takes layers and the shot; ownership of
    // the dialog is the same.
    std::unique_ptr<RemoveAttributesDialog> OpenOn(const std::set<ledra::SequenceObjectPtr>& targets)
    {
        auto dialog = std::make_unique<RemoveAttributesDialog>(sequenceModel, project->Sequence(), targets, nullptr);
        dialog->setAttribute(Qt::WA_DeleteOnClose, false);
        return dialog;
    }
    std::unique_ptr<zdtest::SequenceClips> clips;
    std::shared_ptr<ledra::AssetVisualObject> visual;
    std::shared_ptr<ledra::AssetAudioObject> audio;
    std::shared_ptr<ledra::EffectInstance> blur;
    ledra::MaskPtr mask;
    std::shared_ptr<kesp::ui::sequence::SequenceModel> sequenceModel;
};

} // namespace

TEST_F(RemoveAttributesSequenceTest, OneStepRemovesTheClipsEffectsAndMasksAndResetsTheirPropertiesUndoRestoresAll)
{
    auto dialog = OpenOn({visual, audio});
    EXPECT_EQ(Shown(*dialog),
              (QStringList{"Video Dazezov", "  [Test Blur] Blur", "Masks", "  Mask", "Video Transforms", "  Position",
                           "  Opacity", "Audio Properties", "  Level"}));
    const int before = Stack().count();
    Accept(*dialog);
    ASSERT_EQ(Stack().count(), before + 1);
    // Stack indexes start at zero, so the old count is the index of the new step: with 0 steps
    // before, the text is at 0.
    EXPECT_EQ(Stack().text(before), QStringLiteral("Remove Attribute(s)"));
    EXPECT_EQ(visual->Dazezov().Count(), 0u);
    EXPECT_EQ(visual->Masks().Count(), 0u);
    EXPECT_TRUE(visual->Properties()->IsDefault("opacity"));
    // Position is animated, so resetting it means that its key frames are gone.
    EXPECT_TRUE(visual->Properties()->KeyFrames("position").IsEmpty());
    EXPECT_TRUE(audio->Properties()->IsDefault("audioLevel"));

    Stack().undo();
    ASSERT_EQ(visual->Dazezov().Count(), 1u);
    // Compares pointers: undo must reinsert the original effect, not an equal copy. The mask is
    // checked likewise.
    EXPECT_EQ(visual->Dazezov().At(0), blur);
    ASSERT_EQ(visual->Masks().Count(), 1u);
    EXPECT_EQ(visual->Masks().At(0), mask);
    // boost::get throws if the value holds another type than float. 50 and -6 are exact in a
    // float, so plain equality works.
    EXPECT_EQ(boost::get<float>(visual->Properties()->StaticValue("opacity")), 50.0f);
    EXPECT_EQ(visual->Properties()->KeyFrames("position").Count(), 2u);
    EXPECT_EQ(boost::get<float>(audio->Properties()->StaticValue("audioLevel")), -6.0f);
}

TEST_F(RemoveAttributesSequenceTest, AnAudioOnlySelectionShowsOnlyTheAudioGroups)
{
    auto dialog = OpenOn({audio});
    // Groups without rows are left out altogether, not shown empty.
    EXPECT_EQ(Shown(*dialog), (QStringList{"Audio Properties", "  Level"}));
}
