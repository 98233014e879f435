// The sequence-object and mask combo boxes: rows, filters, the missing-clip label, user choices
// and what the closed combos show.

#include "common/rows/EditorDescriptors.h"
#include "engines/ledra/assets/CompositionAsset.h"
#include "engines/ledra/core/TimeCode.h"
#include "engines/ledra/layers/AssetLayer.h"
#include "engines/ledra/layers/CameraLayer.h"
#include "engines/ledra/layers/LightLayer.h"
#include "engines/ledra/layers/PointLayer.h"
#include "engines/ledra/masks/Mask.h"
#include "engines/ledra/plugin/PluginUITreeNode.h"
#include "engines/ledra/sequence/AssetAudioObject.h"
#include "engines/ledra/sequence/AssetVisualObject.h"
#include "engines/ledra/sequence/AudioTrack.h"
#include "engines/ledra/sequence/EditorSequence.h"
#include "engines/ledra/sequence/GradeVisualObject.h"
#include "engines/ledra/sequence/VideoTrack.h"
#include "inspector/editors/MaskComboBox.h"
#include "inspector/editors/SequenceObjectComboBox.h"
#include "tests/inspector/ComboTestSupport.h"

#include <QFont>
#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

#include <memory>

using namespace kesp;
using kesp::ui::common::MaskComboBox;
using kesp::ui::common::MaskListEditor;
using kesp::ui::common::SequenceObjectComboBox;
using kesp::ui::common::SequenceObjectListEditor;
using kesp::ui::common::SequenceObjectModel;

namespace {

/// Two video tracks (V1 at list position 0, V2 at 1) and an audio track.
struct Edit {
    // Each test gets its own sequence, so clips added in one can't show up in another. The rate of
    // 25 is set before the sequence is created, and the tooltip check relies on it to turn frames
    // into time codes.
    Edit()
    {
        ledra::AudioVideoSettings settings;
        settings.SetFrameRate(25.0);
        sequence = ledra::EditorSequence::Create(L"Edit", settings);
        v1 = ledra::VideoTrack::Create(L"V1");
        v2 = ledra::VideoTrack::Create(L"V2");
        a1 = ledra::AudioTrack::Create(L"A1");
        sequence->InsertVideoTrack(0, v1);
        sequence->InsertVideoTrack(1, v2);
        sequence->InsertAudioTrack(0, a1);
    }
    // Names the clip and sets its frames before it goes into the track, so the track receives a
    // finished clip. The concrete type is kept in the return value, which lets callers reach
    // members such as Masks() without a cast.
    template <typename ClipT>
    std::shared_ptr<ClipT> Put(const std::shared_ptr<ledra::AbstractSequenceTrack>& track,
                               const std::shared_ptr<ClipT>& clip, const std::wstring& name, int start, int end)
    {
        clip->SetName(name);
        clip->SetFrames(start, end);
        track->InsertObject(clip);
        return clip;
    }
    std::shared_ptr<ledra::AssetVisualObject> Visual(const std::shared_ptr<ledra::AbstractSequenceTrack>& track,
                                                     const std::wstring& name, int start, int end)
    {
        return Put(track, ledra::AssetVisualObject::CreateEmpty(), name, start, end);
    }
    // SetFrames in Put gives the clip its final range, whatever Create was called with.
    std::shared_ptr<ledra::GradeVisualObject> Grade(const std::shared_ptr<ledra::AbstractSequenceTrack>& track,
                                                    const std::wstring& name, int start, int end)
    {
        return Put(track, ledra::GradeVisualObject::Create(10, 10), name, start, end);
    }

    std::shared_ptr<ledra::EditorSequence> sequence;
    std::shared_ptr<ledra::VideoTrack> v1;
    std::shared_ptr<ledra::VideoTrack> v2;
    std::shared_ptr<ledra::AudioTrack> a1;
};

// The filter most tests use. It passes asset clips and grade clips alike, but neither track
// headers nor sounds.
SequenceObjectListEditor VisualClips()
{
    return SequenceObjectListEditor(SequenceObjectListEditor::VisualClips{{0, 1, 2}});
}

/// The rows the proxy shows.
QStringList Shown(const QComboBox& combo) { return zdtest::RowTexts(combo); }

} // namespace

// Looks first at the bare model, which lists everything in range, and then at the combo, whose
// filter takes rows away.
TEST(SequenceObjectComboBox, RowsAreTheClipsInTheOwnersRangeVideoTracksLastToFirstThenAudio)
{
    Edit edit;
    // The owner's range of 100 to 200 decides what is listed. "Before" ends at 100, exactly where
    // the owner starts, and is left out, so merely touching does not count. "Overlap" runs from
    // 150 to 250 and is in, so a partial overlap is enough.
    auto owner = edit.Visual(edit.v1, L"Owner", 100, 200);
    edit.Visual(edit.v1, L"Before", 0, 100);
    edit.Visual(edit.v1, L"Overlap", 150, 250);
    edit.Visual(edit.v2, L"Top", 120, 130);
    auto sound = edit.Put(edit.a1, ledra::AssetAudioObject::CreateEmpty(), L"Sound", 100, 200);
    (void)sound;
    SequenceObjectModel model{QFont()};
    model.SetSequence(edit.sequence, owner->StartFrame(), owner->EndFrame());
    QStringList rows;
    for (int r = 0; r < model.rowCount(); ++r)
        rows << model.index(r).data().toString();
    // V2 sits at list position 1 and comes before V1 at 0, so the upper track is listed first.
    // Each header is followed by its own clips, and the owner is still among them because the
    // model does not filter.
    EXPECT_EQ(rows, (QStringList{"None", "V2", "V2 - Top", "V1", "V1 - Owner", "V1 - Overlap", "A1", "A1 - Sound"}));
    // Only the first of these two rows carries a font; a track row returns an invalid value and
    // leaves the font to the view.
    EXPECT_TRUE(model.index(0).data(Qt::FontRole).value<QFont>().bold());
    EXPECT_FALSE(model.index(1).data(Qt::FontRole).isValid());
    // A header row carries the id of its track, as a clip row does for its clip, and the null id
    // stands for "None". That is what lets the same model serve for picking tracks.
    EXPECT_EQ(model.index(1).data(SequenceObjectModel::IDRole).value<qvtl::QvID>(), edit.v2->ID());
    EXPECT_EQ(model.index(0).data(SequenceObjectModel::IDRole).value<qvtl::QvID>(), qvtl::QvID::Null());
    EXPECT_EQ(model.index(1).data(Qt::ToolTipRole).toString(), QString());
    // At 25 frames a second, frame 120 is 4 seconds and 20 frames, and 130 is 5 seconds and 5
    // frames. The expected text is built with TimeCode itself, so the test does not depend on how
    // it formats them.
    const QString expected = QStringLiteral("[%1 - %2] Top")
                                 .arg(QString::fromStdString(ledra::TimeCode::FromFrame(120, 25.0).ToString()),
                                      QString::fromStdString(ledra::TimeCode::FromFrame(130, 25.0).ToString()));
    EXPECT_EQ(model.index(2).data(Qt::ToolTipRole).toString(), expected);

    // With the default filter only visual clips show: no headers, no sound, not the owner.
    SequenceObjectComboBox combo;
    combo.SetFilter(VisualClips());
    combo.Populate(edit.sequence, owner);
    EXPECT_EQ(Shown(combo), (QStringList{"None", "V2 - Top", "V1 - Overlap"}));
}

// The clips are the same in each case; only the filter and the owner's track change. "None" passes
// each filter, so the user can always clear the choice.
TEST(SequenceObjectComboBox, FiltersOfTheDescriptor)
{
    struct Case {
        const char* name;
        SequenceObjectListEditor filter;
        bool ownerOnTop;
        QStringList rows;
    };
    // With option 1 a grade clip above the owner's track is dropped. An owner on V1 loses "Top
    // grade" on V2 but keeps "Same grade" on its own track; an owner on V2 has nothing above it
    // and sees both. Ordinary clips are not affected.
    SequenceObjectListEditor gradeRule = VisualClips();
    gradeRule.options = 1;
    // In the track case V1 is missing although it is a video track like V2: it holds the owner,
    // and the owner's own track is not offered.
    const std::vector<Case> cases{
        {"visual clips", VisualClips(), false, {"None", "V2 - Top grade", "V1 - Same grade", "V1 - Clip"}},
        {"grade clips only on the owner's track or below", gradeRule, false, {"None", "V1 - Same grade", "V1 - Clip"}},
        {"the grade rule on the top track",
         gradeRule,
         true,
         {"None", "V2 - Top grade", "V1 - Same grade", "V1 - Clip"}},
        {"tracks", SequenceObjectListEditor(SequenceObjectListEditor::Tracks{{0, 1}}), false, {"None", "V2", "A1"}},
        {"audio clips",
         SequenceObjectListEditor(SequenceObjectListEditor::AudioClips{{0}}),
         false,
         {"None", "A1 - Sound"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Edit edit;
        // The owner spans 0 to 100 and so covers all the other clips. A row that is missing was
        // therefore removed by the filter, not by the range.
        auto owner = edit.Visual(c.ownerOnTop ? edit.v2 : edit.v1, L"Owner", 0, 100);
        edit.Grade(edit.v2, L"Top grade", 10, 20);
        edit.Grade(edit.v1, L"Same grade", 20, 30);
        edit.Visual(edit.v1, L"Clip", 30, 40);
        edit.Put(edit.a1, ledra::AssetAudioObject::CreateEmpty(), L"Sound", 0, 50);
        SequenceObjectComboBox combo;
        combo.SetFilter(c.filter);
        combo.Populate(edit.sequence, owner);
        EXPECT_EQ(Shown(combo), c.rows);
    }
}

// Setting the id from code must stay silent, while a user's choice emits exactly once. Otherwise
// refreshing an inspector would write values back.
TEST(SequenceObjectComboBox, ChoicesEmitOnceAndAnUnlistedClipShowsItsTrackAndName)
{
    Edit edit;
    auto owner = edit.Visual(edit.v1, L"Owner", 0, 100);
    auto other = edit.Visual(edit.v2, L"Other", 10, 20);
    // Lies in the same sequence but outside the owner's 0 to 100, so it gets no row.
    auto far = edit.Visual(edit.v2, L"Far", 500, 600);
    SequenceObjectComboBox combo;
    combo.resize(200, 23);
    combo.SetFilter(VisualClips());
    combo.Populate(edit.sequence, owner);
    zdtest::PlaceAwayFromPointer(combo);
    combo.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&combo));
    QSignalSpy changed(&combo, &SequenceObjectComboBox::SequenceObjectChanged);

    // The setter and the property are two ways to the same value: the null id set through the
    // property moves the combo back to row 0. Refresh then has to find the chosen clip again in
    // the rebuilt rows, and none of these steps may emit.
    combo.SetSequenceObjectID(other->ID());
    combo.setProperty("sequenceObjectID", QVariant::fromValue(qvtl::QvID::Null()));
    EXPECT_EQ(combo.currentIndex(), 0);
    combo.SetSequenceObjectID(other->ID());
    combo.Refresh();
    EXPECT_EQ(combo.currentText(), "V2 - Other");
    EXPECT_EQ(changed.count(), 0);

    zdtest::ChooseRow(combo, 0);
    ASSERT_EQ(changed.count(), 1);
    EXPECT_EQ(changed.at(0).at(0).value<qvtl::QvID>(), qvtl::QvID::Null());
    zdtest::ChooseRow(combo, 1);
    ASSERT_EQ(changed.count(), 2);
    EXPECT_EQ(changed.at(1).at(0).value<qvtl::QvID>(), other->ID());
    // A user's choice is also stored in the property, so reading it after the signal gives the
    // same id.
    EXPECT_EQ(combo.property("sequenceObjectID").value<qvtl::QvID>(), other->ID());

    // No row matches, so the index is -1, yet the clip can still be found in the sequence. The
    // closed combo shows its track and name instead of going blank.
    combo.SetSequenceObjectID(far->ID());
    EXPECT_EQ(combo.currentIndex(), -1);
    EXPECT_EQ(combo.ShownText(), "V2 - Far");
    // The text alone could be right while the painting is not, so the drawn combo is compared with
    // a plain one showing the same text.
    EXPECT_EQ(combo.grab().toImage(), zdtest::PlainComboShowing(combo, "V2 - Far"));
    // A fresh id belongs to no clip in the sequence, so there is no name to show. The count stays
    // at 2: a choice that can't be resolved is displayed as such but not reported as a change.
    combo.SetSequenceObjectID(qvtl::QvID::Generate());
    EXPECT_EQ(combo.ShownText(), "<INVALID>");
    EXPECT_EQ(changed.count(), 2);
    EXPECT_EQ(combo.grab().toImage(), zdtest::PlainComboShowing(combo, "<INVALID>"));
}

TEST(SequenceObjectComboBox, PopulateWithAnotherOwnerKeepsTheRowNumberAndNoSequenceLeavesNone)
{
    Edit edit;
    // The two owners share V1 and meet at frame 100, so neither is in the other's range. Each sees
    // just one clip of V2: "Early" for the first and "Late" for the second.
    auto owner = edit.Visual(edit.v1, L"Owner", 0, 100);
    auto second = edit.Visual(edit.v1, L"Second", 100, 200);
    edit.Visual(edit.v2, L"Early", 0, 50);
    edit.Visual(edit.v2, L"Late", 150, 200);
    SequenceObjectComboBox combo;
    combo.SetFilter(VisualClips());
    combo.Populate(edit.sequence, owner);
    EXPECT_EQ(Shown(combo), (QStringList{"None", "V2 - Early"}));
    combo.setCurrentIndex(1);
    // Repopulating keeps the row number and not the clip: row 1 was "Early" and is now "Late". A
    // caller that needs a certain clip has to set its id again afterwards.
    combo.Populate(edit.sequence, second);
    EXPECT_EQ(Shown(combo), (QStringList{"None", "V2 - Late"}));
    EXPECT_EQ(combo.currentIndex(), 1);

    // Without Populate there is still a "None" row. An id can't be looked up without a sequence,
    // so even a clip that exists in the other combo's sequence shows as invalid.
    SequenceObjectComboBox empty;
    EXPECT_EQ(Shown(empty), QStringList{"None"});
    empty.SetSequenceObjectID(owner->ID());
    EXPECT_EQ(empty.ShownText(), "<INVALID>");
}

namespace {

// A composition with one layer that has two masks. The member initialisers below run before the
// constructor body, so both objects exist when the body links them.
struct MaskedLayer {
    MaskedLayer()
    {
        // The link is made in both directions: the layer learns its parent, and the composition
        // gets the layer in its list.
        layer->SetParentComposition(composition->ID(), composition);
        composition->Layers().PushBack(layer);
        for (const wchar_t* name : {L"Circle", L"Square"})
            layer->Masks().PushBack(ledra::Mask::Create(layer->ID(), name));
    }
    std::shared_ptr<ledra::CompositionAsset> composition =
        ledra::CompositionAsset::Create(L"Shot", ledra::AudioVideoSettings());
    std::shared_ptr<ledra::AssetLayer> layer =
        ledra::AssetLayer::Create(qvtl::QvID::Generate(), L"Layer", 0, 100, true, false);
};

} // namespace

TEST(MaskComboBox, SpecialRowsThenMasksNumberedFromOne)
{
    // "Text Outlines" comes before "All Masks" when both are wanted. Only a special row in first
    // place is bold: with both present "All Masks" is plain, and with neither no row is bold. The
    // mask numbers ignore the special rows, so "1. Circle" is row 2 in the first case and row 0 in
    // the last.
    struct Case {
        bool allMasks;
        bool textOutlines;
        QStringList rows;
        std::vector<bool> bold;
    };
    for (const Case& c :
         {Case{true, true, {"Text Outlines", "All Masks", "1. Circle", "2. Square"}, {true, false, false, false}},
          Case{true, false, {"All Masks", "1. Circle", "2. Square"}, {true, false, false}},
          Case{false, true, {"Text Outlines", "1. Circle", "2. Square"}, {true, false, false}},
          Case{false, false, {"1. Circle", "2. Square"}, {false, false}}}) {
        SCOPED_TRACE(c.rows.join(",").toStdString());
        MaskedLayer shot;
        MaskComboBox combo;
        combo.SetSpecialRows(MaskListEditor{c.allMasks, c.textOutlines});
        combo.Populate(shot.composition, shot.layer);
        EXPECT_EQ(zdtest::RowTexts(combo), c.rows);
        // A row without a font of its own yields a default font here, so plain rows need not
        // supply one.
        for (int row = 0; row < combo.count(); ++row)
            EXPECT_EQ(combo.itemData(row, Qt::FontRole).value<QFont>().bold(), c.bold[std::size_t(row)]) << row;
        // The outlines row carries a reserved id instead of a mask's id, which keeps it distinct
        // from both the masks and the null id of "All Masks".
        if (c.textOutlines) {
            EXPECT_EQ(combo.itemData(0, Qt::UserRole).value<qvtl::QvID>(),
                      ledra::PluginUIMaskPicker::TextPathsPickedID());
        }
    }
}

TEST(MaskComboBox, CameraLightAndPointLayersListNoMasksAndNoLayerLeavesTheComboEmpty)
{
    auto composition = ledra::CompositionAsset::Create(L"Shot", ledra::AudioVideoSettings());
    const std::vector<ledra::LayerPtr> layers{ledra::CameraLayer::Create(L"Camera", 0, 10),
                                              ledra::LightLayer::Create(L"Light", ledra::LightType_Point, 0, 10),
                                              ledra::PointLayer::Create(L"Point", 0, 10)};
    for (const ledra::LayerPtr& layer : layers) {
        // Each layer really gets a mask, so its absence from the list comes from the kind of layer
        // and not from an empty mask list. The special row is still offered.
        layer->Masks().PushBack(ledra::Mask::Create(layer->ID(), L"Stray"));
        MaskComboBox combo;
        combo.SetSpecialRows(MaskListEditor{true, false});
        combo.Populate(composition, layer);
        EXPECT_EQ(zdtest::RowTexts(combo), QStringList{"All Masks"});
    }
    MaskComboBox combo;
    // With no layer and no special rows requested the combo has no rows at all. It then shows
    // "<EMPTY>", as opposed to "<INVALID>", which means that an id is chosen but has no row.
    combo.Populate(composition, ledra::LayerPtr());
    EXPECT_EQ(combo.count(), 0);
    EXPECT_EQ(combo.ShownText(), "<EMPTY>");
}

// Follows the same rule as the sequence combo: selecting by id and refreshing are silent, and each
// user choice emits once.
TEST(MaskComboBox, ChoicesEmitOnceAndADeletedChosenMaskLeavesNoRow)
{
    MaskedLayer shot;
    MaskComboBox combo;
    combo.resize(200, 23);
    combo.SetSpecialRows(MaskListEditor{true, false});
    combo.Populate(shot.composition, shot.layer);
    zdtest::PlaceAwayFromPointer(combo);
    combo.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&combo));
    QSignalSpy changed(&combo, &MaskComboBox::MaskChanged);
    // Taken while the mask still exists, because the id is needed again after the removal. With
    // "All Masks" in row 0 this second mask is row 2.
    const qvtl::QvID square = shot.layer->Masks()[1]->ID();
    combo.SelectMaskID(square);
    EXPECT_EQ(combo.currentText(), "2. Square");
    combo.Refresh();
    EXPECT_EQ(combo.currentText(), "2. Square");
    EXPECT_EQ(changed.count(), 0);

    // Choosing "All Masks" reports the null id, so receivers see no particular mask.
    zdtest::ChooseRow(combo, 0);
    ASSERT_EQ(changed.count(), 1);
    EXPECT_EQ(changed.at(0).at(0).value<qvtl::QvID>(), qvtl::QvID::Null());
    zdtest::ChooseRow(combo, 2);
    ASSERT_EQ(changed.count(), 2);
    EXPECT_EQ(changed.at(1).at(0).value<qvtl::QvID>(), square);

    // The combo notices the removal at the next Refresh. It does not fall back to "All Masks",
    // which would silently change the meaning of the setting; it keeps no current row, shows
    // "<INVALID>" and emits nothing.
    shot.layer->Masks().Remove(square);
    combo.Refresh();
    EXPECT_EQ(combo.currentIndex(), -1);
    EXPECT_EQ(combo.ShownText(), "<INVALID>");
    EXPECT_EQ(changed.count(), 2);
    EXPECT_EQ(combo.grab().toImage(), zdtest::PlainComboShowing(combo, "<INVALID>"));
}

// Populate also takes a sequence and a clip in place of a composition and a layer. SetSpecialRows
// is not called, and the single row shows that a new combo starts without special rows.
TEST(MaskComboBox, AVisualClipListsItsMasks)
{
    Edit edit;
    auto clip = edit.Visual(edit.v1, L"Clip", 0, 10);
    clip->Masks().PushBack(ledra::Mask::Create(clip->ID(), L"Oval"));
    MaskComboBox combo;
    combo.Populate(edit.sequence, clip);
    EXPECT_EQ(zdtest::RowTexts(combo), QStringList{"1. Oval"});
}
