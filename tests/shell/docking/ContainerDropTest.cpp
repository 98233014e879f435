/*
 * Drives docking by drag and drop without a real mouse: helpers build the payloads and send enter,
 * move and drop events straight to a container or a screen edge. A drag that may be dropped brings
 * up the target's overlay, moving over an arrow selects a zone, and the drop then moves the
 * dragged container. Zones 0 to 3 are the sides, of which 1 is right, 2 is below and 3 is left,
 * and 5 means none. Results are read from Tree, which writes rows as H, columns as V and
 * containers as C with their panel types. Further tests cover the overlay's geometry and painting,
 * and how keyboard focus follows activation.
 */
#include "ScreenFixture.h"

#include "shell/docking/DockingDrag.h"
#include "shell/docking/PanelOverlay.h"
#include "shell/docking/TabBar.h"
#include "shell/docking/TabBarOverlay.h"

#include <QDataStream>
#include <QLineEdit>
#include <QMimeData>
#include <QSignalSpy>

using namespace screentest;

namespace {

// The payload holds just the id, so the receiver has to look the container up by it. The caller
// owns the data and must keep it alive while events point to it.
std::unique_ptr<QMimeData> ContainerDrag(const qvtl::QvID& id)
{
    auto data = std::make_unique<QMimeData>();
    data->setData(DockingDrag::ContainerMimeType(), DockingDrag::WriteContainerPayload(id));
    return data;
}

// The tests vary the source container alone; the other two values stay fixed.
std::unique_ptr<QMimeData> TabDrag(const qvtl::QvID& containerId)
{
    auto data = std::make_unique<QMimeData>();
    data->setData(DockingDrag::TabMimeType(), DockingDrag::WriteTabPayload(containerId, 80, 1));
    return data;
}

// Sends a drag enter at `pos`; whether it was accepted.
bool Enter(QWidget* target, const QMimeData* data, const QPoint& pos)
{
    // Drop events start out ignored, so acceptance here means that the receiving side agreed to
    // the drag.
    QDragEnterEvent event(pos, Qt::MoveAction, data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(target, &event);
    return event.isAccepted();
}

// Needs an accepted Enter before it, because Qt passes moves and drops on to the widget that took
// the drag enter.
bool Move(QWidget* target, const QMimeData* data, const QPoint& pos)
{
    QDragMoveEvent event(pos, Qt::MoveAction, data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(target, &event);
    return event.isAccepted();
}

void Drop(QWidget* target, const QMimeData* data, const QPoint& pos)
{
    QDropEvent event(pos, Qt::MoveAction, data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(target, &event);
}

} // namespace

TEST_F(ScreenTest, ContainerDropOnAZoneMovesTheContainerBesideTheTarget)
{
    Show();
    Container* viewer = ContainerOf(common::PanelTypeViewer);
    Container* media = ContainerOf(common::PanelTypeMedia);
    // The moved container goes with the drop.
    const qvtl::QvID mediaId = media->ID();
    QSignalSpy zones(viewer, &Container::SignalSetOverlayZone);
    QSignalSpy moves(&Hub(), &common::SignalSlotController::SignalMoveContainer);
    const auto data = ContainerDrag(media->ID());

    ASSERT_TRUE(Enter(viewer, data.get(), QPoint(5, 5)));
    EXPECT_TRUE(viewer->Overlay()->isVisible());
    EXPECT_TRUE(viewer->Overlay()->IsShown());
    EXPECT_FALSE(viewer->Overlay()->testAttribute(Qt::WA_TransparentForMouseEvents));
    EXPECT_EQ(viewer->Overlay()->size(), viewer->size());

    // Over the south arrow; the tab bar's strip follows the zone.
    const QPoint south = viewer->Overlay()->ZoneRect(2).center();
    // Returns whether a drop at this point would do something, which is the case over an arrow and
    // not between them.
    EXPECT_TRUE(Move(viewer, data.get(), south));
    EXPECT_EQ(viewer->Zone(), 2);
    EXPECT_EQ(viewer->GetTabBar()->Overlay()->Zone(), 2);
    // Off every arrow: no zone, nothing to drop on.
    EXPECT_FALSE(Move(viewer, data.get(), QPoint(2, 2)));
    EXPECT_EQ(viewer->Zone(), 5);
    EXPECT_EQ(viewer->GetTabBar()->Overlay()->Zone(), 5);
    ASSERT_FALSE(zones.isEmpty());
    EXPECT_EQ(zones.last().at(0).toInt(), 5);

    // The previous move cleared the zone, and a drop without a zone changes nothing, so an arrow
    // has to be selected again first.
    EXPECT_TRUE(Move(viewer, data.get(), viewer->Overlay()->ZoneRect(1).center()));
    Drop(viewer, data.get(), viewer->Overlay()->ZoneRect(1).center());
    Settle();
    EXPECT_FALSE(viewer->Overlay()->isVisible());
    ASSERT_EQ(moves.size(), 1);
    // The signal names the target first, then the zone, then the container that moves.
    EXPECT_EQ(moves.at(0).at(0).value<qvtl::QvID>(), viewer->ID());
    EXPECT_EQ(moves.at(0).at(1).toInt(), 1);
    EXPECT_EQ(moves.at(0).at(2).value<qvtl::QvID>(), mediaId);
    // Media stood to the left of the viewer at the start. Zone 1 puts it directly to the right
    // within the same row, so no new group is made.
    EXPECT_EQ(Tree(), "V[H[C(32,2050,2057)|C(1,128)|C(4,2,2055,1024)]|C(2056)]");
}

TEST_F(ScreenTest, DragsThatMayNotDropShowNoOverlay)
{
    Show();
    Container* start = ContainerOf(common::PanelTypeStart);
    Container* viewer = ContainerOf(common::PanelTypeViewer);
    auto foreign = std::make_unique<QMimeData>();
    foreign->setText("from another program");
    auto garbageTab = std::make_unique<QMimeData>();
    // The size is given explicitly because the data begins with zero bytes, at which a plain C
    // string would end.
    garbageTab->setData(DockingDrag::TabMimeType(), QByteArray("\x00\x00\x00\x10garbage", 11));
    auto garbageContainer = std::make_unique<QMimeData>();
    garbageContainer->setData(DockingDrag::ContainerMimeType(), QByteArray("\xff\xff", 2));
    struct Row {
        const char* name;
        Container* target;
        const QMimeData* data;
        bool accepted;
    };
    // The rows hold raw pointers, so these owners have to outlive the loop.
    const auto ownContainer = ContainerDrag(start->ID());
    const auto onlyTab = TabDrag(start->ID());
    const auto oneOfThree = TabDrag(viewer->ID());
    const auto otherTab = TabDrag(viewer->ID());
    // A tab may be dropped on its own container if other tabs stay behind there: the viewer's
    // container holds three panels and accepts it, the Start container holds one and refuses.
    // Foreign data and payloads that cannot be read are refused as well.
    const Row rows[] = {
        {"a container over itself", start, ownContainer.get(), false},
        {"the only tab over its own container", start, onlyTab.get(), false},
        {"one of three tabs over its own container", viewer, oneOfThree.get(), true},
        {"a tab of another container", start, otherTab.get(), true},
        {"text from another program", start, foreign.get(), false},
        {"a broken tab payload", start, garbageTab.get(), false},
        {"a broken container payload", start, garbageContainer.get(), false},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(Enter(row.target, row.data, QPoint(5, 5)), row.accepted);
        EXPECT_EQ(row.target->Overlay()->isVisible(), row.accepted);
        // Leaving hides the overlay and clears the zone, also for a drag that was refused, so each
        // row starts from the same state.
        QDragLeaveEvent leave;
        QApplication::sendEvent(row.target, &leave);
        EXPECT_FALSE(row.target->Overlay()->isVisible());
        EXPECT_EQ(row.target->Zone(), 5);
        // A drop without a zone changes nothing.
        Drop(row.target, row.data, QPoint(5, 5));
    }
    Settle();
    // Still the starting tree, so none of the seven drops moved anything.
    EXPECT_EQ(Tree(), "V[H[C(1,128)|C(32,2050,2057)|C(4,2,2055,1024)]|C(2056)]");

    // A floating container never shows the overlay.
    screen->UndockPanel(Panel(common::PanelTypeTrimmer)->ID());
    // Looked up after undocking, since the panel now sits in a different container from before.
    Container* floating = ContainerOf(common::PanelTypeTrimmer);
    ASSERT_TRUE(floating->IsUndocked());
    // A docked container would accept this drag, so the refusal comes from the target being
    // afloat.
    const auto other = ContainerDrag(viewer->ID());
    EXPECT_FALSE(Enter(floating, other.get(), QPoint(5, 5)));
    EXPECT_FALSE(floating->Overlay()->isVisible());
    EXPECT_FALSE(floating->acceptDrops());
}

TEST_F(ScreenTest, ContainerDroppedOnAScreenEdge)
{
    Show();
    model->PostPanelChange(model->ID(), WindowSystemModel::FieldShowDropStrips);
    ScreenDropEdgeOverlay* left = screen->EdgeOverlay(3);
    const auto data = ContainerDrag(ContainerOf(common::PanelTypeDazezov)->ID());
    auto foreign = std::make_unique<QMimeData>();
    foreign->setUrls({QUrl::fromLocalFile("/tmp/clip.mov")});
    // A file from outside is refused and must not highlight the strip either.
    EXPECT_FALSE(Enter(left, foreign.get(), QPoint(1, 1)));
    EXPECT_FALSE(left->IsHovered());
    ASSERT_TRUE(Enter(left, data.get(), QPoint(1, 1)));
    EXPECT_TRUE(left->IsHovered());
    // The strip doubles from 5 to 10 pixels while a drag hovers over it and shrinks back after the
    // drop.
    EXPECT_EQ(left->width(), 10);
    QSignalSpy dropped(left, &ScreenDropEdgeOverlay::DroppedContainerOntoScreenEdge);
    Drop(left, data.get(), QPoint(1, 1));
    EXPECT_FALSE(left->IsHovered());
    EXPECT_EQ(left->width(), 5);
    ASSERT_EQ(dropped.size(), 1);
    EXPECT_EQ(dropped.at(0).at(0).toInt(), 3);
    Settle();
    // An edge drop works on the whole screen: the former root column becomes the second item of a
    // new row, and the moved container stands to its left at full height. The old row closes up
    // around the two containers that remain.
    EXPECT_EQ(Tree(), "H[C(4,2,2055,1024)|V[H[C(1,128)|C(32,2050,2057)]|C(2056)]]");
}

TEST_F(ScreenTest, OverlayZonesSitAroundTheCentreAndTheHoveredOneLightsUp)
{
    Show();
    Container* viewer = ContainerOf(common::PanelTypeViewer);
    PanelOverlay* overlay = viewer->Overlay();
    // The zones follow the size from the resize that showing delivers.
    overlay->resize(401, 301);
    overlay->show();
    // The odd size 401 by 301 has an exact middle pixel, so the distances below need no rounding.
    const QPoint centre(200, 150);
    for (int zone = 0; zone < 4; ++zone) {
        const QRect arrow = overlay->ZoneRect(zone);
        ASSERT_FALSE(arrow.isNull());
        const QPoint step = arrow.center() - centre;
        // Each arrow's centre lies one arrow length from the middle: its height for the even zones
        // above and below, its width for the odd zones at the sides.
        EXPECT_EQ(std::abs(step.x()) + std::abs(step.y()), zone % 2 == 0 ? arrow.height() : arrow.width()) << zone;
        EXPECT_EQ(overlay->ZoneAt(QRect(arrow.center(), QSize(1, 1))), zone);
    }
    // Both corners are included, so the strip covers the bottom 11 rows over the full width.
    EXPECT_EQ(overlay->EdgeRect(2), QRect(QPoint(0, 290), QPoint(400, 300)));
    EXPECT_EQ(overlay->ZoneAt(QRect(centre, QSize(1, 1))), 5);

    overlay->SetShown(true);
    overlay->SetZone(2);
    overlay->SetEdgeDropIndicatorBrush(QBrush(QColor(0, 200, 0)));
    const QImage image = overlay->grab().toImage();
    // Three rows up from the bottom of a 301 pixel image is row 298, inside the strip that starts
    // at 290.
    EXPECT_EQ(QColor(image.pixel(image.width() / 2, image.height() - 3)), QColor(0, 200, 0));
    overlay->SetZone(5);
    const QImage none = overlay->grab().toImage();
    // The same pixel without a zone, which shows that the colour came from the selected zone and
    // not from the background.
    EXPECT_NE(QColor(none.pixel(none.width() / 2, none.height() - 3)), QColor(0, 200, 0));
}

TEST_F(ScreenTest, ActivationMovesFocusOnlyFromPanelToPanel)
{
    Show();
    // A child of the window but not of a panel, standing for focus that activation must leave
    // alone.
    auto* outside = new QLineEdit(window.get());
    outside->show();
    // Qt's active window is set here rather than waited for from the X server, whose input focus
    // other test programs on the same display may take at any moment.
    QApplication::setActiveWindow(window.get());
    ASSERT_EQ(QApplication::activeWindow(), window.get());
    outside->setFocus();
    QTRY_VERIFY(outside->hasFocus());
    AbstractPanel* viewer = Panel(common::PanelTypeViewer);
    AbstractPanel* media = Panel(common::PanelTypeMedia);
    // The panel becomes active while the keyboard stays in the line edit, so activation and focus
    // are separate states.
    model->PostPanelChange(viewer->ID(), WindowSystemModel::FieldActivePanel);
    EXPECT_TRUE(viewer->IsActive());
    EXPECT_TRUE(outside->hasFocus());

    media->setFocusPolicy(Qt::StrongFocus);
    viewer->setFocusPolicy(Qt::StrongFocus);
    media->setFocus();
    QTRY_VERIFY(media->hasFocus());
    // The same change as before, but now the focus starts in another panel, and so it moves along
    // to the viewer.
    model->PostPanelChange(viewer->ID(), WindowSystemModel::FieldActivePanel);
    QTRY_VERIFY(viewer->hasFocus());
    EXPECT_FALSE(media->IsActive());
}
