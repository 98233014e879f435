/*
 * Drives the tracking panel's row model without any widget: reads rows through data, edits them
 * through setData and records which rows each edit announces. The model works in two states, both
 * covered here: with no tracker it holds settings of its own that can still be edited, and after
 * SetTracker its rows reflect that tracker, its layer and its destination. Later tests drop the
 * layer and the tracker, or give a destination ID that names no layer, and check that the rows
 * then read as empty.
 */
#include "editors/TrackingPanelWidgetModel.h"

#include "engines/ledra/tracking/TrackingPoint.h"
#include "tests/support/ShotModelFixture.h"

#include <QSignalSpy>
#include <gtest/gtest.h>

#include <vector>

using namespace kesp::ledra;
using kesp::ui::composition::TrackingPanelWidgetModel;
using Model = TrackingPanelWidgetModel;

namespace {

class TrackingPanelWidgetModelTest : public zdtest::ShotModelFixture {
protected:
    // The tracker is built but not handed to the panel, so a test that does not call SetTracker
    // sees the model without one.
    void SetUp() override
    {
        BuildShot(0, 50);
        tracker = Tracker::Create(layer->ID(), L"Tracker 1", 32.0f, 8.0f);
        layer->Trackers().PushBack(tracker);
    }

    QVariant Row(int row) const { return panel.data(panel.index(row, 0)); }
    /// The rows that `edit` announces, in order.
    std::vector<int> Announced(const std::function<void()>& edit)
    {
        // The spy lives for this call only, so signals from earlier edits are not counted.
        QSignalSpy spy(&panel, &QAbstractItemModel::dataChanged);
        edit();
        std::vector<int> rows;
        for (const auto& call : spy) {
            // Each signal has to cover exactly one row, with top left equal to bottom right, and
            // carry an empty role list, which in Qt means that all roles may have changed. An edit
            // that touches six rows therefore sends six signals.
            EXPECT_EQ(call.at(0).toModelIndex(), call.at(1).toModelIndex());
            EXPECT_TRUE(call.at(2).value<QVector<int>>().isEmpty());
            rows.push_back(call.at(0).toModelIndex().row());
        }
        return rows;
    }
    bool Set(int row, const QVariant& value) { return panel.setData(panel.index(row, 0), value); }

    TrackerPtr tracker;
    Model panel;
};

} // namespace

TEST_F(TrackingPanelWidgetModelTest, NewModelReadsTheInitialRowsAlikeForEveryRole)
{
    EXPECT_EQ(20, panel.rowCount());
    struct Case {
        int row;
        QVariant value;
    };
    const Case cases[] = {
        {Model::RowTypeText, QString("Single Point (Position Only)")},
        {Model::RowMethodText, QString("Optical Flow")},
        {Model::RowPurposeText, QString("Transform")},
        {Model::RowApplyX, true},
        {Model::RowApplyY, true},
        {Model::RowApplyRotation, false},
        {Model::RowApplyScale, false},
        {Model::RowApplyAllowed, false},
        {Model::RowIsTransform, true},
        {Model::RowIsDoublePoints, false},
        {Model::RowIsDoublePointsToo, false},
        {Model::RowHasTrack, false},
        {Model::RowBreadcrumb, QString()},
        {Model::RowHasTracker, false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(c.value, Row(c.row)) << "row " << c.row;
        // The role is ignored: an edit, tooltip or custom role returns the same value as the
        // display role.
        for (int role : {int(Qt::EditRole), int(Qt::ToolTipRole), Qt::UserRole + 5})
            EXPECT_EQ(Row(c.row), panel.data(panel.index(c.row, 0), role)) << "row " << c.row;
    }
    // The enum rows hold the enum types themselves, so they are unpacked by type instead of being
    // compared as plain QVariants in the table above.
    EXPECT_EQ(Tracker::SinglePoint, Row(Model::RowType).value<Tracker::TrackerType>());
    EXPECT_EQ(Tracker::OpticalFlow, Row(Model::RowMethod).value<Tracker::TrackerMethod>());
    EXPECT_EQ(Tracker::Transform, Row(Model::RowPurpose).value<Tracker::TrackerPurpose>());
    EXPECT_EQ(1, panel.CurrentPurpose());
    EXPECT_EQ(nullptr, panel.CurrentTracker());
    // Row 20 is one past the last. Reading it gives an invalid QVariant, and writing it is
    // refused.
    EXPECT_FALSE(panel.data(panel.index(20, 0)).isValid());
    EXPECT_FALSE(panel.setData(panel.index(20, 0), true));
}

TEST_F(TrackingPanelWidgetModelTest, EditsAnnounceTheirRowsInOrder)
{
    auto destination = AddLayer(AssetLayer::Create(qvtl::QvID::Null(), L"Plane", 0, 50, true, false));
    struct Case {
        const char* name;
        std::function<void()> edit;
        std::vector<int> rows;
    };
    // The cases run in order on one panel, so each starts from the state the last one left. Value
    // and text rows come in pairs: setting text row 1 also announces row 0. Rows are announced
    // even if their value stays the same, as rotation and scale (10 and 11) are here. Choosing
    // Stabilize announces the destination row 6 only if there was a destination to clear, so the
    // same edit gives five rows first and then four. Accepting an edit does not imply a signal
    // either, as row 19 shows.
    const std::vector<Case> cases = {
        {"type by text",
         [&] { EXPECT_TRUE(Set(1, QString("Double Points (Position/Scale/Rotation)"))); },
         {0, 1, 10, 11, 14, 15}},
        {"method by text", [&] { EXPECT_TRUE(Set(3, QString("Template Match"))); }, {2, 3}},
        {"destination", [&] { EXPECT_TRUE(Set(6, QVariant::fromValue(LayerPtr(destination)))); }, {6, 12}},
        {"purpose 0 with a destination",
         [&] { EXPECT_TRUE(Set(4, QVariant::fromValue(Tracker::Stabilize))); },
         {4, 5, 6, 12, 13}},
        {"purpose 0 without one",
         [&] { EXPECT_TRUE(Set(4, QVariant::fromValue(Tracker::Stabilize))); },
         {4, 5, 12, 13}},
        {"scale", [&] { EXPECT_TRUE(Set(11, true)); }, {11, 12}},
        {"row 12 refused", [&] { EXPECT_FALSE(Set(12, true)); }, {}},
        {"row 19 accepted", [&] { EXPECT_TRUE(Set(19, false)); }, {}},
        {"row 7 refused", [&] { EXPECT_FALSE(Set(7, QVariant::fromValue(LayerPtr(destination)))); }, {}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(c.rows, Announced(c.edit)) << c.name;
    EXPECT_TRUE(Row(Model::RowIsDoublePoints).toBool());
    EXPECT_TRUE(Row(Model::RowIsDoublePointsToo).toBool());
    EXPECT_EQ(QString("Template Match"), Row(Model::RowMethodText));
    // Choosing Stabilize cleared the destination that the third case had set.
    EXPECT_EQ(nullptr, Row(Model::RowDestinationLayer).value<LayerPtr>());
    // All these edits were taken without a tracker.
    EXPECT_FALSE(Row(Model::RowHasTracker).toBool());

    // Back to a single point: rotation and scale go off.
    EXPECT_TRUE(Set(10, true));
    // Scale is still on from the table above and rotation was just switched on, so both have
    // something to lose.
    EXPECT_TRUE(Set(0, QVariant::fromValue(Tracker::SinglePoint)));
    EXPECT_FALSE(Row(Model::RowApplyRotation).toBool());
    EXPECT_FALSE(Row(Model::RowApplyScale).toBool());
    // A text that no entry has selects 0.
    EXPECT_TRUE(Set(3, QString("No Such Method")));
    // The method was Template Match, so reading Optical Flow proves that the unknown text was
    // taken as entry 0 and not ignored.
    EXPECT_EQ(Tracker::OpticalFlow, Row(Model::RowMethod).value<Tracker::TrackerMethod>());
}

TEST_F(TrackingPanelWidgetModelTest, ApplyIsAllowedByTheTrackersOwnSettings)
{
    auto destination = AddLayer(AssetLayer::Create(qvtl::QvID::Null(), L"Plane", 0, 50, true, false));
    // A reference to the tracker's live key list, which the loop empties and refills for each
    // case.
    auto& positions = tracker->PrimaryTrackingPoint()->Properties()->KeyFrames("featurePosition");
    struct Case {
        bool tracked;
        Tracker::TrackerPurpose purpose;
        unsigned options;
        bool destination;
        bool allowed;
    };
    // Stabilize needs tracked positions and at least one option bit. Transform needs a destination
    // layer as well. The last row shows that rotation alone (bit 4) is enough, without any
    // position bit.
    const Case cases[] = {
        {false, Tracker::Stabilize, 3, false, false}, {true, Tracker::Stabilize, 3, false, true},
        {true, Tracker::Stabilize, 0, false, false},  {true, Tracker::Transform, 3, false, false},
        {true, Tracker::Transform, 3, true, true},    {true, Tracker::Transform, 4, true, true},
    };
    for (const auto& c : cases) {
        positions.Clear();
        if (c.tracked)
            positions.Add(
                KeyFrame::Create(0, PropertyValue(qvtl::matl::QvPoint2_32f{1.0f, 2.0f}), KeyFrame::TemporalLinear));
        tracker->SetPurpose(c.purpose);
        tracker->SetTransformationOptions(c.options);
        tracker->SetDestinationLayerID(c.destination ? destination->ID() : qvtl::QvID::Null());
        // The edits above go straight to the tracker, so the panel is given it again to take in
        // the new settings before its rows are read.
        panel.SetTracker(tracker, model);
        EXPECT_EQ(c.allowed, Row(Model::RowApplyAllowed).toBool())
            << c.tracked << " " << c.purpose << " " << c.options << " " << c.destination;
        EXPECT_EQ(c.tracked, Row(Model::RowHasTrack).toBool());
        EXPECT_EQ(c.purpose, panel.CurrentPurpose());
        EXPECT_EQ(c.destination, Row(Model::RowDestinationLayer).value<LayerPtr>() != nullptr);
    }
    EXPECT_EQ(tracker, panel.CurrentTracker());
    EXPECT_EQ(QString("Shot > Layer > Tracker 1"), Row(Model::RowBreadcrumb));
    EXPECT_TRUE(Row(Model::RowHasTracker).toBool());
    // The last tracker's options were the rotation bit only.
    EXPECT_FALSE(Row(Model::RowApplyX).toBool());
    EXPECT_FALSE(Row(Model::RowApplyY).toBool());
    EXPECT_TRUE(Row(Model::RowApplyRotation).toBool());
    EXPECT_FALSE(Row(Model::RowApplyScale).toBool());
}

TEST_F(TrackingPanelWidgetModelTest, ReleasedLayerEmptiesTheBreadcrumbWhileTheTrackerLives)
{
    panel.SetTracker(tracker, model);
    EXPECT_EQ(layer, Row(Model::RowTrackerLayer).value<LayerPtr>());
    // The layer is freed only when its last owner lets go, so the shot's list, the composition
    // model and the fixture's pointer all give it up. The empty rows that follow show that the
    // panel does not keep the layer alive.
    shot->Layers().Clear();
    model.reset();
    layer.reset();
    EXPECT_EQ(QString(), Row(Model::RowBreadcrumb));
    EXPECT_EQ(nullptr, Row(Model::RowTrackerLayer).value<LayerPtr>());
    EXPECT_TRUE(Row(Model::RowHasTracker).toBool());
    // The fixture held the last strong reference to the tracker. The row turning false shows that
    // the panel does not own it either.
    tracker.reset();
    EXPECT_FALSE(Row(Model::RowHasTracker).toBool());
}

TEST_F(TrackingPanelWidgetModelTest, DestinationNamingNoLayerReadsAsNone)
{
    // A damaged file: the destination names the composite shot, which is no layer.
    for (const qvtl::QvID& id : {shot->ID(), qvtl::QvID::Generate(), layer->ID()}) {
        tracker->SetDestinationLayerID(id);
        panel.SetTracker(tracker, model);
        EXPECT_EQ(id == layer->ID(), Row(Model::RowDestinationLayer).value<LayerPtr>() != nullptr);
    }
}
