// Layer-bar drag edits through the shot's model: every step changes the selected layers at once,
// the end of the drag is one undo step named after the edit, and the limits keep bars inside the
// shot and their media.

#include "support/FixedMediaBackend.h"
#include "support/ShotModelFixture.h"

#include "common/CommandProcessor.h"
#include "common/DataUtilities.h"
#include "common/KeyFrameTimeShifter.h"
#include "common/SelectionChangedMsg.h"
#include "composition/layertimeline/LayerManager.h"
#include "engines/ledra/assets/MediaAsset.h"
#include "engines/ledra/layers/CameraLayer.h"
#include "engines/ledra/layers/TextLayer.h"
#include "engines/ledra/properties/KeyFrame.h"
#include "engines/ledra/properties/KeyFrameList.h"
#include "engines/ledra/properties/PropertyManager.h"

#include <QUndoStack>

#include <gtest/gtest.h>

using namespace kesp::ui::common;
using namespace kesp::ui::composition;
using namespace kesp::ledra;

namespace {

using LayerPtr = std::shared_ptr<AbstractLayer>;

// Each test starts from a newly built shot and one 300-frame media at 25 frames per second, adds
// its own layers and edits them through the model's LayerManager. Bars, in frames and key times
// are read straight from the layers, undo steps from the document's stack.
class LayerManagerTest : public zdtest::ShotModelFixture {
protected:
    void SetUp() override
    {
        BuildShot(0, 10);
        media = zdtest::OnlineMedia(L"/media/clip.mov", 300, 25.0);
        // Media() gives its layer nothing but the asset's ID, so the asset has to be in the
        // project's list to be found.
        project->Assets().All().PushBack(media);
    }

    LayerPtr Text(int start, int end) { return AddLayer(TextLayer::Create(L"Text", 100, 100, start, end)); }
    // Returns the AssetLayer type because the trim test reads InstanceStart, and sets the in frame
    // before the layer joins the shot.
    std::shared_ptr<AssetLayer> Media(int start, int end, int in)
    {
        auto added = AssetLayer::Create(media->ID(), L"Clip", start, end, true, true);
        added->SetInstanceStart(in);
        AddLayer(added);
        return added;
    }
    // BeginEdit is told only the grabbed layer; the rest of the selection reaches the manager
    // through this message. IDs are grouped by layer data type, so a text layer and an asset layer
    // selected together go under their own keys.
    void Select(const std::vector<LayerPtr>& layers)
    {
        QHash<int, QList<qvtl::QvID>> selection;
        for (const LayerPtr& selected : layers)
            selection[DataUtilities::LayerDataType(selected->Type())].push_back(selected->ID());
        SelectionChangedMsg message(selection, TypeNone, qvtl::QvID::Null(), 0, 0);
        model->Notify(message);
    }
    // The time counts in milliseconds from the layer's start, not the shot's. On a layer starting
    // at frame 20, a key at 1000 ms sits at shot time 1800 ms.
    KeyFramePtr Key(const LayerPtr& owner, const char* property, int ms)
    {
        auto key = KeyFrame::Create(ms, PropertyValue(1.0f), KeyFrame::TemporalLinear);
        owner->Properties()->KeyFrames(property).Add(key);
        return key;
    }
    /// A drag of the grabbed layer: begin, the steps (start, end), finish.
    void Drag(const LayerPtr& grabbed, int mode, const std::vector<std::pair<int, int>>& steps)
    {
        // Each step names the start and end wanted for the grabbed layer, not a distance
        // travelled. The other selected layers follow from how far that one moves.
        Manager().BeginEdit(grabbed, mode);
        for (const auto& [start, end] : steps)
            Manager().UpdateEdit(start, end);
        Manager().FinishEdit();
    }
    LayerManager& Manager() { return model->LayerEdits(); }
    QUndoStack& Stack() { return *document->CommandProcessor().UndoStack(); }

    std::shared_ptr<MediaAsset> media;
};

// Keeps the order of the given layers, so one vector comparison checks every bar at once.
std::vector<int> Starts(const std::vector<LayerPtr>& layers)
{
    std::vector<int> starts;
    for (const auto& layer : layers)
        starts.push_back(layer->StartFrame());
    return starts;
}

std::vector<int> Ends(const std::vector<LayerPtr>& layers)
{
    std::vector<int> ends;
    for (const auto& layer : layers)
        ends.push_back(layer->EndFrame());
    return ends;
}

} // namespace

TEST_F(LayerManagerTest, EveryModeMovesTheSelectionLiveAndIsOneNamedUndoStep)
{
    // start and end are the target of the grabbed bar; starts and ends are what all three bars
    // must have afterwards. In the first row the grabbed start goes from 20 to 25, so the same 5
    // frames take 10 to 15 and 35 to 40.
    struct Row {
        int mode;
        int start;
        int end;
        std::vector<int> starts;
        std::vector<int> ends;
        const char* text;
    };
    // Starts 10, 20, 35, ends 50, 60, 70; the middle one is grabbed.
    const Row rows[] = {
        {LayerEditResizeStart, 25, 60, {15, 25, 40}, {50, 60, 70}, "Resize Layer Start(s)"},
        {LayerEditResizeEnd, 20, 55, {10, 20, 35}, {45, 55, 65}, "Resize Layer End(s)"},
        {LayerEditMove, 27, 67, {17, 27, 42}, {57, 67, 77}, "Move Layer(s)"},
        {LayerEditRateStretchStart, 15, 60, {5, 15, 30}, {50, 60, 70}, "Rate Stretch Layer Start(s)"},
        {LayerEditRateStretchEnd, 20, 62, {10, 20, 35}, {52, 62, 72}, "Rate Stretch Layer End(s)"},
    };
    const std::vector<LayerPtr> layers{Text(10, 50), Text(20, 60), Text(35, 70)};
    Select(layers);
    for (const Row& row : rows) {
        Manager().BeginEdit(layers[1], row.mode);
        EXPECT_EQ(Manager().EditMode(), row.mode);
        // Overshoots by 2 frames before settling, which shows that steps don't add up. In the move
        // row the grabbed bar is 9, then 7 frames from where it began: the first bar must end at
        // 17, where adding both distances would give 26.
        Manager().UpdateEdit(row.start + 2, row.end + 2);
        Manager().UpdateEdit(row.start, row.end);
        EXPECT_EQ(Starts(layers), row.starts) << row.text;
        EXPECT_EQ(Ends(layers), row.ends) << row.text;
        EXPECT_EQ(Stack().count(), 0) << "live steps push nothing";
        Manager().FinishEdit();
        EXPECT_EQ(Manager().EditMode(), LayerEditNone);
        ASSERT_EQ(Stack().count(), 1) << row.text;
        EXPECT_EQ(Stack().text(0), QString::fromLatin1(row.text));
        EXPECT_EQ(Starts(layers), row.starts) << "the commit changes nothing " << row.text;
        // Undo has to lead back to the positions before the drag, not to the overshooting step.
        Stack().undo();
        EXPECT_EQ(Starts(layers), (std::vector<int>{10, 20, 35})) << row.text;
        EXPECT_EQ(Ends(layers), (std::vector<int>{50, 60, 70})) << row.text;
        // An undone command stays on the stack for redo and is still counted, so without this the
        // next row would fail its check for 0 steps.
        Stack().clear();
    }
}

TEST_F(LayerManagerTest, TrimmingAMediaStartMovesItsInFrameAndKeepsKeysInShotTime)
{
    const auto clip = Media(20, 80, 0);
    const auto text = Text(20, 80);
    const KeyFramePtr clipKey = Key(clip, "opacity", 1000);
    const KeyFramePtr textKey = Key(text, "opacity", 1000);
    Select({clip, text});
    Manager().BeginEdit(clip, LayerEditResizeStart);
    Manager().UpdateEdit(26, 80);
    // This step is 12 frames from the start of the drag, 6 of which the step before has already
    // applied. The in frame must become 12, not 6 + 12 = 18.
    Manager().UpdateEdit(32, 80);
    // 12 frames at 25 per second are 480 ms: each key stays at shot time 20 * 40 + 1000 ms.
    EXPECT_EQ(clip->InstanceStart(), 12);
    EXPECT_EQ(clipKey->Time(), 520);
    EXPECT_EQ(textKey->Time(), 520) << "a text layer's keys shift too";
    EXPECT_EQ(text->StartFrame(), 32);
    Manager().FinishEdit();
    ASSERT_EQ(Stack().count(), 1);
    EXPECT_EQ(Stack().text(0), QStringLiteral("Resize Layer Start(s)"));
    // Finishing only records what the live steps did. If it trimmed once more, the in frame would
    // be 24 and the key would be at 40 ms.
    EXPECT_EQ(clip->InstanceStart(), 12);
    EXPECT_EQ(clipKey->Time(), 520);
    // A single undo takes back the bar, the in frame and the keys of both layers.
    Stack().undo();
    EXPECT_EQ(clip->StartFrame(), 20);
    EXPECT_EQ(clip->InstanceStart(), 0);
    EXPECT_EQ(clipKey->Time(), 1000);
    EXPECT_EQ(textKey->Time(), 1000);
    Stack().redo();
    EXPECT_EQ(clip->InstanceStart(), 12);
    EXPECT_EQ(textKey->Time(), 520);
}

TEST_F(LayerManagerTest, RateStretchSetsTheSpeedOrRetimesTheKeys)
{
    struct Row {
        // The clip starts at 0, so the new end is also its new length, and the speed is the old
        // length over the new one: 100 / 50 = 2, 100 / 200 = 0.5.
        int newEnd;
        double speed;
    };
    const auto clip = Media(0, 100, 0);
    // The asset layer's playback speed.
    if (!clip->Properties()->HasProperty("speed"))
        clip->Properties()->CreateProperty("speed", PropertyValue(1.0));
    Select({clip});
    for (const Row& row : {Row{50, 2.0}, Row{200, 0.5}}) {
        // An end of 200 lies past the 100-frame shot, and the expected speed of 0.5 needs that
        // target taken as given. The limits are a separate question, asked through
        // LayerEditLimits.
        Drag(clip, LayerEditRateStretchEnd, {{0, row.newEnd}});
        // boost::get throws when the value holds another type, so the edit has to leave the speed
        // a double.
        EXPECT_DOUBLE_EQ(boost::get<double>(clip->Properties()->StaticValue("speed")), row.speed) << row.newEnd;
        ASSERT_EQ(Stack().count(), 1);
        EXPECT_EQ(Stack().text(0), QStringLiteral("Rate Stretch Layer End(s)"));
        Stack().undo();
        EXPECT_DOUBLE_EQ(boost::get<double>(clip->Properties()->StaticValue("speed")), 1.0);
        EXPECT_EQ(clip->EndFrame(), 100);
        Stack().clear();
    }

    // A camera has no media to play faster or slower, so the stretch scales its key times with its
    // length: 1000 * 150 / 100 = 1500 ms.
    const LayerPtr camera = AddLayer(CameraLayer::Create(L"Camera", 0, 100));
    const KeyFramePtr key = Key(camera, "zoom", 1000);
    Select({camera});
    Drag(camera, LayerEditRateStretchEnd, {{0, 150}});
    EXPECT_EQ(key->Time(), 1500);
    Stack().undo();
    EXPECT_EQ(key->Time(), 1000);
    EXPECT_EQ(camera->EndFrame(), 100);
}

TEST_F(LayerManagerTest, LimitsKeepBarsInsideTheShotAndTheirMedia)
{
    // The shot is 100 frames long.
    struct Row {
        const char* name;
        int start, end, in;
        bool isMedia;
        int mode;
        // Distances in frames from the present position, not frame numbers.
        int earlier, later;
    };
    // At least one frame of a bar must remain, and remain inside the shot. Moving 10 to 50 by 49
    // earlier leaves its end at 1, by 89 later its start at 99; a trim of its 40 frames stops
    // after 39. Media from in frame 240 shows 240 to 280 of 300, so its end has 20 frames left,
    // fewer than the 50 up to the shot's end.
    const Row rows[] = {
        {"move", 10, 50, 0, false, LayerEditMove, 49, 89},
        {"start", 10, 50, 0, false, LayerEditResizeStart, 10, 39},
        {"start before the shot's end", 10, 150, 0, false, LayerEditResizeStart, 10, 89},
        {"end", 10, 50, 0, false, LayerEditResizeEnd, 39, 50},
        {"stretch start", 10, 50, 0, false, LayerEditRateStretchStart, 10, 39},
        {"stretch end", 10, 50, 0, false, LayerEditRateStretchEnd, 39, 50},
        {"media start stops at its first frame", 10, 50, 4, true, LayerEditResizeStart, 4, 39},
        {"media end stops at its last frame", 10, 50, 240, true, LayerEditResizeEnd, 39, 20},
        {"media shown past its end", 10, 50, 300, true, LayerEditResizeEnd, 0, 0},
        {"stretch ignores the media", 10, 50, 290, true, LayerEditRateStretchEnd, 39, 50},
    };
    for (const Row& row : rows) {
        LayerPtr added;
        if (row.isMedia)
            added = Media(row.start, row.end, row.in);
        else
            added = Text(row.start, row.end);
        // The limits are worked out for the layers passed in, so no selection or drag is needed
        // and layers added by earlier rows don't count.
        const LayerEditRange range = LayerEditLimits(*model, {added}, row.mode);
        EXPECT_EQ(range.maxEarlier, row.earlier) << row.name;
        EXPECT_EQ(range.maxLater, row.later) << row.name;
    }
    // With no layers there is nothing to bound the range, and the answer must be no room at all
    // rather than an unlimited one.
    const LayerEditRange none = LayerEditLimits(*model, {}, LayerEditMove);
    EXPECT_EQ(none.maxEarlier, 0);
    EXPECT_EQ(none.maxLater, 0);
    // One layer that allows nothing holds back the whole selection.
    const LayerEditRange both = LayerEditLimits(*model, {Text(10, 50), Media(10, 50, 300)}, LayerEditResizeStart);
    // The text layer alone would allow 10 earlier and 39 later, as in the "start" row above.
    EXPECT_EQ(both.maxEarlier, 0);
    EXPECT_EQ(both.maxLater, 0);
}

TEST_F(LayerManagerTest, ModeNoneAndCancelledDragsLeaveNoStep)
{
    const LayerPtr text = Text(10, 50);
    // A layer listed twice in the selection is recorded once.
    QHash<int, QList<qvtl::QvID>> twice;
    twice[DataUtilities::LayerDataType(text->Type())] = {text->ID(), text->ID()};
    SelectionChangedMsg message(twice, TypeNone, qvtl::QvID::Null(), 0, 0);
    model->Notify(message);

    std::vector<std::set<LayerPtr>> finished;
    // The connection has no receiver object, so Qt calls the lambda directly and the list is
    // filled by the time Drag returns.
    QObject::connect(&Manager(), &LayerManager::FinishedEditing,
                     [&finished](const std::set<LayerPtr>& layers) { finished.push_back(layers); });
    // Without a mode the step to 20 is ignored and nothing is pushed, yet finishing still reports
    // the selected layers once.
    Drag(text, LayerEditNone, {{20, 60}});
    EXPECT_EQ(Stack().count(), 0);
    ASSERT_EQ(finished.size(), 1u);
    EXPECT_EQ(finished[0], (std::set<LayerPtr>{text}));
    EXPECT_EQ(text->StartFrame(), 10);

    // A trim that comes back to where it began: mode 1000 again and no recorded key times.
    const KeyFramePtr key = Key(text, "opacity", 400);
    Manager().BeginEdit(text, LayerEditResizeStart);
    // Five frames are 200 ms, so the key goes from 400 to 200 ms here and back to 400 with the
    // next step.
    Manager().UpdateEdit(15, 50);
    Manager().UpdateEdit(10, 50);
    // Shows that the drag did record key times; otherwise finding none after the cancel would
    // prove nothing.
    EXPECT_FALSE(model->TimeShifter().StartTimes().empty());
    Manager().CancelEdit();
    EXPECT_EQ(Manager().EditMode(), LayerEditNone);
    EXPECT_TRUE(model->TimeShifter().StartTimes().empty());
    EXPECT_EQ(key->Time(), 400);
    EXPECT_EQ(Stack().count(), 0);
}
