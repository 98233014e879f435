// The layer option groups over selections of a sample project's composite shot and sequence.

#include "SampleSelection.h"

#include "engines/ledra/sequence/AssetVisualObject.h"
#include "engines/ledra/sequence/EditorSequence.h"
#include "engines/ledra/sequence/GradeVisualObject.h"
#include "engines/ledra/sequence/TextVisualObject.h"
#include "engines/ledra/sequence/VideoTrack.h"
#include "sequence/SequenceModel.h"
#include "widgets/BlendModeActionGroup.h"
#include "widgets/DimensionActionGroup.h"
#include "widgets/LightTypeActionGroup.h"
#include "widgets/ObjectOptionsActionGroup.h"

#include <QAction>
#include <gtest/gtest.h>

#include <vector>

using namespace kesp::ui::common;
namespace ledra = kesp::ledra;

namespace {

// The data of the checked visible entry; -1 when only the hidden none entry is checked.
int CheckedValue(const QActionGroup& group)
{
    // Null when the group has no checked action; the next line turns that into -1 as well.
    const QAction* checked = group.checkedAction();
    // 0 is a real value, such as Normal, so it cannot stand for "nothing chosen".
    return checked && checked->isVisible() ? checked->data().toInt() : -1;
}

// Compares the exact text and returns the first match, or null. The callers trigger the result
// without a check, so a renamed entry must be renamed in these tests too.
QAction* Entry(const QActionGroup& group, const QString& text)
{
    for (QAction* action : group.actions()) {
        if (action->text() == text)
            return action;
    }
    return nullptr;
}

} // namespace

TEST(DimensionGroup, ShowsWhatTheSelectedLayersCanTake)
{
    zdtest::SampleSelection sample;
    // Gives the model layer a value other than 0, which the other listed layers show. Selected
    // alone it yields 1; together with the text layer there is no common value, so the none entry
    // is checked.
    sample.Layer("model")->SetDimension(ledra::LayerDimensions_3DPlane);
    DimensionActionGroup group(nullptr);
    // The rows below address the entries by position: 0 is the none entry, then flat, plane and
    // unrolled.
    ASSERT_EQ(group.actions().size(), 4);
    EXPECT_EQ(group.actions().front()->text(), "<None>");

    struct Row {
        std::vector<const char*> selection;
        bool flat, plane, unrolled;
        int checked; // data of the checked entry, visible or not; -1 the none entry
        bool applies;
    };
    // One sample and one group serve all rows, so each Update must also clear what the row before
    // left. An entry is offered as soon as one selected layer can take it: text, grade and point
    // lack the unrolled entry, but model with text has it. The common value is separate from that
    // and needs all of the layers that take part to agree.
    const Row rows[] = {
        {{}, false, false, false, -1, false},
        {{"camera", "spot"}, false, false, false, -1, false},
        {{"media"}, true, true, false, 0, true},
        {{"nested"}, true, true, true, 0, true},
        // An asset layer without video offers nothing but still takes part in the common value.
        {{"silent"}, false, false, false, 0, false},
        {{"text", "grade", "point"}, true, true, false, 0, true},
        {{"model", "text"}, true, true, true, -1, true},
        {{"model"}, true, true, true, 1, true},
        {{"unknown"}, false, false, false, -1, false},
    };
    for (const Row& row : rows) {
        const std::vector<const char*>& names = row.selection;
        sample.Select(names);
        const bool applies = group.Update(sample.model);
        const QList<QAction*> actions = group.actions();
        // Only the first name labels a failure, so the two rows that start with "model" look alike
        // in the output.
        const std::string what = names.empty() ? "empty" : names.front();
        EXPECT_EQ(applies, row.applies) << what;
        EXPECT_EQ(actions[1]->isVisible(), row.flat) << what;
        EXPECT_EQ(actions[2]->isVisible(), row.plane) << what;
        EXPECT_EQ(actions[3]->isVisible(), row.unrolled) << what;
        // Reads the data directly because CheckedValue returns -1 for a hidden entry. For "silent"
        // the checked entry is hidden, yet its value 0 has to be seen.
        EXPECT_EQ(group.checkedAction()->data().toInt(), row.checked) << what;
        EXPECT_FALSE(actions[0]->isVisible());
    }
}

TEST(DimensionGroup, ChoosingAnEntryEmitsItsValue)
{
    zdtest::SampleSelection sample;
    DimensionActionGroup group(nullptr);
    // The nested layer offers all three dimensions, so both entries triggered below are visible.
    sample.Select({"nested"});
    group.Update(sample.model);
    std::vector<int> emitted;
    QObject::connect(&group, &DimensionActionGroup::SignalDimensionsChanged,
                     [&](ledra::LayerDimensions value) { emitted.push_back(value); });
    Entry(group, "3D Plane")->trigger();
    Entry(group, "3D Unrolled")->trigger();
    EXPECT_EQ(emitted, (std::vector<int>{1, 2}));
    // A stale check never survives an update.
    group.Update(sample.model);
    // Choosing an entry only emits a signal, and nothing here writes the value to the layer. The
    // layer is still at 0, so the update moves the check back from 3D Unrolled.
    EXPECT_EQ(CheckedValue(group), 0);
}

TEST(BlendModeGroup, ListsNormalFirstThenAlphabetically)
{
    BlendModeActionGroup group;
    QStringList texts;
    QList<int> values;
    for (QAction* action : group.actions()) {
        texts << action->text();
        values << action->data().toInt();
        EXPECT_TRUE(action->isCheckable());
    }
    EXPECT_EQ(texts, QStringList({"<None>", "Normal",     "Add",        "Color",    "Color Burn", "Color Dodge",
                                  "Darken", "Difference", "Dissolve",   "Divide",   "Exclusion",  "Hard Light",
                                  "Hue",    "Lighten",    "Luminosity", "Multiply", "Overlay",    "Saturation",
                                  "Screen", "Soft Light", "Subtract"}));
    // Pairs with the texts by index: Add is 2, Color is 18, Subtract is 13. The list order differs
    // from the numeric values, so the mode must be read from an entry's data and not from its
    // position.
    EXPECT_EQ(values, QList<int>({-1, 0, 2, 18, 12, 5, 11, 14, 1, 10, 15, 8, 16, 3, 19, 9, 6, 17, 4, 7, 13}));
    EXPECT_TRUE(group.isExclusive());
    EXPECT_TRUE(group.actions().front()->isChecked());
    // The none entry starts out checked but disabled, so it can show that nothing is chosen
    // without being chosen itself.
    EXPECT_FALSE(group.actions().front()->isEnabled());
}

TEST(BlendModeGroup, CommonModeOfTheSelectedLayers)
{
    zdtest::SampleSelection sample;
    // These settings feed the rows: Screen against Normal gives a mixed selection, two Multiply
    // layers agree, and the dimensions decide whether nested and model take part at all.
    sample.Layer("text")->SetBlendMode(ledra::Blend_Screen);
    sample.Layer("silent")->SetBlendMode(ledra::Blend_Multiply);
    sample.Layer("grade")->SetBlendMode(ledra::Blend_Multiply);
    sample.Layer("nested")->SetDimension(ledra::LayerDimensions_3DUnrolled);
    sample.Layer("model")->SetDimension(ledra::LayerDimensions_2D);
    BlendModeActionGroup group;
    struct Row {
        std::vector<const char*> selection;
        bool applies;
        int checked;
    };
    // The return value and the check are separate results. A mixed selection applies but has no
    // common mode, so it gives true and -1. The silent layer alone gives false and still shows
    // Multiply. The nested layer, set to unrolled, yields neither, while the model layer set to 2D
    // counts as Normal.
    const Row rows[] = {
        {{}, false, -1},
        {{"camera", "spot"}, false, -1},
        {{"media", "text", "text2"}, true, -1}, // Normal, Screen, Normal
        {{"silent", "grade"}, true, ledra::Blend_Multiply},
        {{"silent"}, false, ledra::Blend_Multiply},
        {{"nested"}, false, -1},
        {{"point"}, false, -1},
        {{"model"}, true, ledra::Blend_Normal},
        {{"unknown"}, false, -1},
    };
    for (const Row& row : rows) {
        const auto& n = row.selection;
        sample.Select(n);
        const std::string what = n.empty() ? "empty" : n.front();
        EXPECT_EQ(group.Update(sample.model), row.applies) << what;
        EXPECT_EQ(CheckedValue(group), row.checked) << what;
    }
    std::vector<int> emitted;
    QObject::connect(&group, &BlendModeActionGroup::SignalBlendModeChanged,
                     [&](ledra::Blend value) { emitted.push_back(value); });
    // The last row did not apply, and the entry still emits when triggered. A caller that wants to
    // block the choice must use the result of Update.
    Entry(group, "Screen")->trigger();
    EXPECT_EQ(emitted, std::vector<int>{4});
}

TEST(LightTypeGroup, CommonTypeOfTheSelectedLights)
{
    zdtest::SampleSelection sample;
    LightTypeActionGroup group;
    struct Row {
        std::vector<const char*> selection;
        bool applies;
        int checked;
    };
    // Spot and sun are both lights but of different types, so the group applies with nothing
    // checked. Text is no light, so it does not apply.
    const Row rows[] = {
        {{}, false, -1},
        {{"spot", "sun"}, true, -1},
        {{"sun"}, true, ledra::LightType_Directional},
        {{"text"}, false, -1},
    };
    for (const Row& row : rows) {
        const auto& n = row.selection;
        sample.Select(n);
        const std::string what = n.empty() ? "empty" : n.front();
        EXPECT_EQ(group.Update(sample.model), row.applies) << what;
        EXPECT_EQ(CheckedValue(group), row.checked) << what;
    }
    std::vector<int> emitted;
    QObject::connect(&group, &LightTypeActionGroup::SignalLightTypeChanged,
                     [&](ledra::LightType value) { emitted.push_back(value); });
    Entry(group, "Directional")->trigger();
    EXPECT_EQ(emitted, std::vector<int>{4});
}

namespace {

// The sample project's editing sequence with three visual clips and its model.
class SequenceSelection : public ::testing::Test {
protected:
    // Puts three clips on the first video track and only then creates and resets the model, so the
    // clips are already in the sequence when Reset runs.
    void SetUp() override
    {
        auto track = sample.project->Sequence()->VideoTracks().front();
        clips = {ledra::AssetVisualObject::Create(sample.media), ledra::TextVisualObject::Create(),
                 ledra::GradeVisualObject::Create(1920, 1080)};
        int start = 0;
        for (const auto& clip : clips) {
            // Gives the clips frames 0 to 20, 30 to 50 and 60 to 80, so they never overlap on the
            // track.
            clip->SetFrames(start, start + 20);
            start += 30;
            track->Objects().Insert(clip);
        }
        model = kesp::ui::sequence::SequenceModel::Create(sample.document);
        model->SetDispatchMode(CommonModel::DispatchLocal);
        model->Reset();
    }

    // Selects by message, as the model is told of a selection, and leaves the call to Update to
    // the test. With no indexes and no unknown clip the hash stays empty, without even a key for
    // visual clips. The optional extra identifier is freshly generated and belongs to no clip.
    void SelectClips(const std::vector<std::size_t>& indexes, bool withUnknown = false)
    {
        QHash<int, QList<qvtl::QvID>> selection;
        for (const std::size_t i : indexes)
            selection[TypeVisualClip].append(clips[i]->ID());
        if (withUnknown)
            selection[TypeVisualClip].append(qvtl::QvID::Generate());
        SelectionChangedMsg message(selection, 1000, qvtl::QvID::Null(), 0, 2);
        model->Notify(message);
    }

    // The cast is unchecked. It holds because SetUp creates visual objects only, and the index
    // must be 0, 1 or 2.
    ledra::VisualObject& Clip(std::size_t i) { return static_cast<ledra::VisualObject&>(*clips[i]); }

    // Declared first and therefore destroyed last, after the model and the clips built from its
    // project.
    zdtest::SampleSelection sample;
    std::vector<ledra::SequenceObjectPtr> clips;
    std::shared_ptr<kesp::ui::sequence::SequenceModel> model;
};

} // namespace

TEST_F(SequenceSelection, MotionBlurIsCheckedOnlyWhenEveryClipHasIt)
{
    ObjectOptionsActionGroup group;
    ASSERT_EQ(group.actions().size(), 1);
    QAction* motionBlur = group.actions().front();
    EXPECT_EQ(motionBlur->text(), "Motion Blur");
    EXPECT_TRUE(motionBlur->isVisible());
    EXPECT_FALSE(motionBlur->isChecked());
    // In an exclusive group a click could not uncheck the only entry, so the toggling at the end
    // needs this.
    EXPECT_FALSE(group.isExclusive());

    struct Row {
        // The flag at index i is set on clip i, and that clip is selected, so the length is also
        // the number of selected clips and may not exceed three.
        std::vector<bool> blur;
        bool unknown;
        bool applies;
        bool checked;
    };
    // One clip without blur is enough to uncheck the entry. An unknown identifier is skipped and
    // does not count as a clip without blur: beside one blurred clip the entry stays checked,
    // while alone it leaves nothing to apply to.
    const Row rows[] = {
        {{}, false, false, false},  {{true, false, true}, false, true, false}, {{true, true, true}, false, true, true},
        {{}, true, false, false}, // only an identifier nobody knows
        {{true}, true, true, true},
    };
    for (const Row& row : rows) {
        std::vector<std::size_t> indexes;
        for (std::size_t i = 0; i < row.blur.size(); ++i) {
            Clip(i).SetMotionBlurEnabled(row.blur[i]);
            indexes.push_back(i);
        }
        SelectClips(indexes, row.unknown);
        EXPECT_EQ(group.Update(model), row.applies);
        // The entry stays visible even for rows that do not apply, unlike the dimension entries.
        EXPECT_TRUE(motionBlur->isVisible());
        EXPECT_EQ(motionBlur->isChecked(), row.checked);
    }

    std::vector<bool> emitted;
    QObject::connect(&group, &ObjectOptionsActionGroup::SignalSetMotionBlur, [&](bool on) { emitted.push_back(on); });
    // Relies on the last row leaving the entry checked. A different last row could swap the two
    // emitted values.
    motionBlur->trigger(); // checked -> unchecked
    motionBlur->trigger();
    EXPECT_EQ(emitted, (std::vector<bool>{false, true}));
}

TEST_F(SequenceSelection, BlendModeOfTheSelectedClips)
{
    BlendModeActionGroup group;
    Clip(0).SetBlendMode(ledra::Blend_Overlay);
    Clip(1).SetBlendMode(ledra::Blend_Overlay);
    Clip(2).SetBlendMode(ledra::Blend_Add);
    SelectClips({0, 1});
    EXPECT_TRUE(group.Update(model));
    EXPECT_EQ(CheckedValue(group), ledra::Blend_Overlay);
    SelectClips({0, 1, 2});
    EXPECT_TRUE(group.Update(model));
    EXPECT_EQ(CheckedValue(group), -1);
    SelectClips({});
    EXPECT_FALSE(group.Update(model));
    // A model that is neither a composite shot nor the sequence changes nothing.
    SelectClips({0});
    // Puts the check on Overlay first, so that a check left alone can be told from one that was
    // cleared to -1.
    group.Update(model);
    EXPECT_FALSE(group.Update(nullptr));
    EXPECT_EQ(CheckedValue(group), ledra::Blend_Overlay);
}
