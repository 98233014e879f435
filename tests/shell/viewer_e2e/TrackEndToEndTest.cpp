// Point tracking in the real main window, end to end: a saved shot whose asset layer shows a
// video of a textured square moving (4, 2) pixels a frame opens in its panel; with the Track
// panel brought forward by its tab and the layer's tracker selected by a click on its row, a click
// on the Track panel's "Track forward" button follows the square to the layer's last frame, by
// either method; a key press during a run over a long, large video stops it and keeps what was
// written; the track applied to a plane moves the plane with the square (the video hidden by its
// row's switch), and the stabilized layer holds the square in place in the viewer's read-back;
// undo takes each apply back.

#include "ViewerE2EFixture.h"
#include "WindowSteps.h"

#include "common/rows/TimelinePropertyTreeItemModel.h"
#include "common/rows/TreeItem.h"
#include "composition/rows/LayerPropertyTreeLayerWidget.h"
#include "editors/TrackingPanelWidget.h"
#include "engines/ledra/assets/MediaAsset.h"
#include "engines/ledra/properties/KeyFrameList.h"
#include "engines/ledra/tracking/Tracker.h"
#include "engines/ledra/tracking/TrackingPoint.h"
#include "engines/qvmedia/QvMediaBackend.h"
#include "inspector/PropertyTreeFilterProxyModel.h"
#include "inspector/TimelinePropertyTree.h"
#include "inspector/editors/LayerComboBox.h"
#include "shell/TimelineFollowerPanel.h"
#include "widgets/ThemeIcons.h"

#include "media/MediaEndToEnd.h"
#include "support/BoxAnswerer.h"
#include "support/ComboBoxPick.h"
#include "support/MovingSquareShot.h"
#include "support/TempFolder.h"

#include <QComboBox>
#include <QElapsedTimer>
#include <QToolButton>
#include <QUndoStack>

#include <cmath>

using namespace kesp::ui;
using namespace kesp::ledra;
using Point2 = qvtl::matl::QvPoint2_32f;
using Point3 = qvtl::matl::QvPoint<3, float>;

namespace {

constexpr int kTrackerType = 2400;

/// The video of the square moving (4, 2) pixels a frame, its centre at (64 + 4n, 84 + 2n) from
/// the top left corner at frame n, and the 25 fps shot of its size and length that holds it.
struct Clip {
    int frames;
    int width;
    int height;
    /// The square's centre at video frame n in the layer's space (origin at the frame's centre, y
    /// up).
    QPointF SquareAt(int n) const { return QPointF(64.0 + 4.0 * n - width / 2.0, height / 2.0 - (84.0 + 2.0 * n)); }
};

/// The clip most cases track: short and small, so that a run ends soon.
constexpr Clip kClip{40, 320, 240};
constexpr int kFrames = kClip.frames;
QPointF SquareAt(int n) { return kClip.SquareAt(n); }

/// A clip whose run lasts many seconds with the media library as the editor has it (each frame
/// read, turned grey and searched at full size), so that a key pressed once a few frames are
/// tracked lands in the middle of it; the square stays in the picture to its last frame.
constexpr Clip kLongClip{440, 1920, 1080};

struct TrackIds {
    qvtl::QvID shot = qvtl::QvID::Null();
    qvtl::QvID layer = qvtl::QvID::Null();
    qvtl::QvID plane = qvtl::QvID::Null();
    qvtl::QvID tracker = qvtl::QvID::Null();
};

/// Makes the clip's video with the encoder and saves a shot of its size and length holding it on
/// an asset layer (with a tracker whose 64 x 64 feature sits on the square at frame 0) and, below
/// it, the red plane.
QString WriteTrackProject(zdtest::TempFolder& folder, const Clip& clip, TrackIds& ids)
{
    const QString video = folder.Path("square.mp4");
    const QString failure = zdtest::WriteMovingSquareVideo(video, clip.frames, clip.width, clip.height);
    EXPECT_TRUE(failure.isEmpty()) << failure.toStdString();

    Editor editor;
    EXPECT_TRUE(editor.NewProjectFromMenu()) << "File > New...";
    AudioVideoSettings settings;
    settings.SetFrameRate(25.0);
    settings.SetFrameCount(clip.frames);
    settings.SetWidth(clip.width);
    settings.SetHeight(clip.height);
    const auto [shot, plane] = editor.AddRedPlaneShot(settings);
    auto asset = MediaAsset::Create(video.toStdWString());
    asset->Open(std::make_shared<tso::media::QvMediaBackend>());
    editor.Project()->Assets().All().PushBack(asset);
    auto layer = AssetLayer::Create(asset->ID(), L"Square", 0, clip.frames, true, false);
    layer->SetParentComposition(shot->ID(), std::static_pointer_cast<LayerContainer>(shot));
    shot->Layers().Insert(0, layer);
    auto tracker = Tracker::Create(layer->ID(), L"Tracker 1", 64.0f, 16.0f);
    const QPointF start = clip.SquareAt(0);
    tracker->PrimaryTrackingPoint()->Properties()->SetStaticValue(
        "featurePosition", PropertyValue(Point2{static_cast<float>(start.x()), static_cast<float>(start.y())}));
    layer->Trackers().PushBack(tracker);
    ids.shot = shot->ID();
    ids.layer = layer->ID();
    ids.plane = plane->ID();
    ids.tracker = tracker->ID();
    const QString path = folder.Path("track.zavpx");
    EXPECT_TRUE(editor.window->SaveProjectToFile(path));
    return path;
}

bool WaitUntil(const std::function<bool()>& done, int ms = 60000)
{
    QElapsedTimer timer;
    timer.start();
    while (!done() && timer.elapsed() < ms)
        QApplication::processEvents(QEventLoop::AllEvents, 20);
    return done();
}

/// The main window with the saved project open, its shot in the viewer, the Track panel in front
/// and the layer's tracker selected.
struct TrackingWindow {
    TrackingWindow(const QString& path, const TrackIds& ids)
    {
        screen = OpenFixtureShot(editor, path, ids.shot);
        if (!screen)
            return;
        shown = ShowShotInViewer(editor, screen, ids.shot);
        if (!shown.model)
            return;
        layer = std::dynamic_pointer_cast<AssetLayer>(shown.model->Composition()->Layers().GetByID(ids.layer));
        asset = std::dynamic_pointer_cast<MediaAsset>(shown.model->Project()->Assets().GetByID(layer->AssetID()));
        if (!asset || !WaitUntil([this] { return asset->IsMediaLoaded(); }, 20000))
            return;
        plane = shown.model->Composition()->Layers().GetByID(ids.plane);
        if (!layer || !plane || layer->Trackers().Count() != 1)
            return;
        tracker = *layer->Trackers().begin();
        tree = TreeOf(screen, ids.shot);
        auto* trackPanel = dynamic_cast<TimelineFollowerPanel*>(screen->PanelManager().Panel(common::PanelTypeTrack));
        if (!tree || !trackPanel)
            return;
        // The Track panel brought forward by a click on its tab.
        if (!ShowPanelByItsTab(trackPanel))
            return;
        panel = qobject_cast<composition::TrackingPanelWidget*>(trackPanel->Content());
        if (!panel)
            return;
        ClickTrackerRow();
    }
    bool Ready() const
    {
        return panel && tracker && Selected() == QList<qvtl::QvID>{tracker->ID()}
        && WaitUntil([this] { return panel->isVisible(); }, 10000);
    }
    /// The trackers selected in the shot.
    QList<qvtl::QvID> Selected() const { return shown.model->Selection().value(kTrackerType); }
    /// Clicks the tracker's row in the shot panel's tree, the rows above it opened by their
    /// arrows, as the user selects it; whether it is the selection then.
    bool ClickTrackerRow()
    {
        QApplication::setActiveWindow(editor.window.get());
        const auto item = shown.model->Rows().FindByID(tracker->ID());
        if (!item)
            return false;
        const QModelIndex source = shown.model->PropertyTreeModel().IndexFromItem(item);
        const QModelIndex row = tree->FilterProxyModel()->mapFromSource(source.sibling(source.row(), 0));
        if (!row.isValid())
            return false;
        OpenRowsAbove(tree, row);
        ClickRow(tree, shown.model, tracker->ID());
        return WaitUntil([this] { return Selected() == QList<qvtl::QvID>{tracker->ID()}; }, 5000);
    }
    /// Clicks the tree's empty space below its rows, which clears the selection; whether nothing
    /// is selected then.
    bool ClickBelowTheRows()
    {
        ClickBelowRows(editor, tree);
        return WaitUntil([this] { return SelectedNone(); }, 5000);
    }
    bool SelectedNone() const
    {
        for (const auto& ids : shown.model->Selection())
            if (!ids.isEmpty())
                return false;
        return true;
    }
    /// Clicks the visibility switch of the layer's row; whether the layer is `visible` then.
    bool ClickLayerVisibility(bool visible)
    {
        QWidget* shotPanel = screen->PanelManager().PanelByID(shown.model->Composition()->ID());
        composition::LayerPropertyTreeLayerWidget* row = shotPanel ? LayerRowOf(shotPanel, layer->ID()) : nullptr;
        auto* button = row ? row->findChild<QToolButton*>(QStringLiteral("HiddenButton")) : nullptr;
        if (!button || !button->isVisible())
            return false;
        QTest::mouseClick(button, Qt::LeftButton, Qt::NoModifier, button->rect().center());
        return WaitUntil([&] { return layer->IsVisible() == visible; }, 5000);
    }
    template <class W>
    W* Child(const char* name) const
    {
        return panel->findChild<W*>(QString::fromLatin1(name));
    }
    const KeyFrameList& Positions() const
    {
        return tracker->PrimaryTrackingPoint()->Properties()->KeyFrames("featurePosition");
    }
    /// Clicks "Track forward" as the user does and waits for the run's end.
    bool TrackForward()
    {
        auto* play = Child<QToolButton>("toolButtonPlay");
        QTest::mouseClick(play, Qt::LeftButton);
        return WaitUntil([play] { return play->property("icon-image").toString() == "play"; });
    }
    /// Opens the panel's combo box with a click and clicks the entry in its list.
    void Choose(const char* box, const QString& text) const
    {
        ASSERT_TRUE(zdtest::PickFromComboBox(Child<QComboBox>(box), text)) << box << ": " << text.toStdString();
    }
    /// The tracked feature position at shot frame n.
    Point2 TrackedAt(int n) const
    {
        return boost::get<Point2>(
            tracker->PrimaryTrackingPoint()->Properties()->ValueAtTime("featurePosition", false, LayerTime(n)));
    }
    int LayerTime(int frame) const { return layer->GlobalFrameToRelativeTime(frame, shown.model->Project()->Assets()); }

    Editor editor;
    // The media services as the editor's start gives them.
    zdtest::MediaServices services{editor};
    // The machine has no sound server.
    zdtest::ExpectQtMessage noServer{QStringLiteral("PulseAudioService")};
    std::shared_ptr<MediaAsset> asset;
    DazezovScreen* screen = nullptr;
    ShownShot shown;
    std::shared_ptr<AssetLayer> layer;
    LayerPtr plane;
    TrackerPtr tracker;
    composition::TrackingPanelWidget* panel = nullptr;
    common::TimelinePropertyTree* tree = nullptr;
};

/// The saved project each case opens in a window of its own.
class TrackEndToEnd : public ::testing::Test {
protected:
    /// Saves the project of `clip` in the case's folder; its path.
    QString Write(const Clip& clip) { return WriteTrackProject(folder, clip, ids); }

    zdtest::TempFolder folder;
    TrackIds ids;
};

} // namespace

TEST_F(TrackEndToEnd, TrackForwardFollowsTheSquareByEitherMethod)
{
    struct Case {
        const char* method;
        Tracker::TrackerMethod expected;
    };
    const Case cases[] = {{"Optical Flow", Tracker::OpticalFlow}, {"Template Match", Tracker::TemplateMatch}};
    const QString path = Write(kClip);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.method);
        TrackingWindow window(path, ids);
        ASSERT_TRUE(window.Ready());
        window.Choose("comboBoxMethod", c.method);
        ASSERT_EQ(c.expected, window.tracker->Method());

        zdtest::BoxAnswerer boxes(QMessageBox::Ok);
        ASSERT_TRUE(window.TrackForward());
        EXPECT_TRUE(boxes.texts.isEmpty()) << boxes.texts.join("; ").toStdString();
        ASSERT_EQ(kFrames - 1, window.Positions().Count());
        for (int n = 1; n < kFrames; ++n) {
            const Point2 p = window.TrackedAt(n);
            EXPECT_NEAR(SquareAt(n).x(), p.x, 1.0) << n;
            EXPECT_NEAR(SquareAt(n).y(), p.y, 1.0) << n;
        }
        // The playhead followed the run to its last frame.
        EXPECT_EQ(kFrames - 1, window.shown.model->PlayheadFrame());
    }
}

TEST_F(TrackEndToEnd, AKeyPressStopsARunAndKeepsWhatWasWritten)
{
    // The run over the long clip is still going when the key lands.
    const Clip& clip = kLongClip;
    TrackingWindow window(Write(clip), ids);
    ASSERT_TRUE(window.Ready());
    // The track controls show their pictures through the window's style sheet, "pause" on the
    // running button.
    for (const char* name : {"frame-previous", "play-backwards", "play", "frame-next", "pause"})
        EXPECT_TRUE(common::ThemeIcons::HasBuiltInPicture(name)) << name;
    auto* play = window.Child<QToolButton>("toolButtonPlay");
    const QImage idle = play->grab().toImage();
    QTest::mouseClick(play, Qt::LeftButton);
    ASSERT_TRUE(WaitUntil([&] { return window.Positions().Count() >= 4; }));
    EXPECT_EQ(QString("pause"), play->property("icon-image").toString());
    const QImage running = play->grab().toImage();
    EXPECT_NE(idle, running);
    // Escape typed into the window, as the keyboard delivers it to whatever has the keys there.
    QTest::keyClick(window.editor.window->windowHandle(), Qt::Key_Escape);
    ASSERT_TRUE(WaitUntil([play] { return play->property("icon-image").toString() == "play"; }));
    const int kept = window.Positions().Count();
    EXPECT_GE(kept, 4);
    EXPECT_LT(kept, clip.frames - 1);
    QTest::qWait(300);
    EXPECT_EQ(kept, window.Positions().Count());
    for (int n = 1; n <= kept; ++n) {
        const Point2 p = window.TrackedAt(n);
        EXPECT_NEAR(clip.SquareAt(n).x(), p.x, 1.0) << n;
        EXPECT_NEAR(clip.SquareAt(n).y(), p.y, 1.0) << n;
    }
}

namespace {

/// The shot's frame in a view picture: the bounds of its dark grey ground, a little inside, clear of
/// the frame's corner handles.
QRect ShotFrame(const QImage& image)
{
    QRect ground;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) {
            const QColor c = image.pixelColor(x, y);
            if (std::abs(c.red() - 0x30) <= 3 && std::abs(c.green() - 0x30) <= 3 && std::abs(c.blue() - 0x30) <= 3)
                ground |= QRect(x, y, 1, 1);
        }
    return ground.adjusted(6, 6, -6, -6);
}

/// The top left corner of the square within the shot's frame of a view picture: the bounds of
/// its bright colours but red (the ground is dark grey, the shot's background black, the plane
/// the video uncovers red).
QPoint SquareCorner(const QImage& image, const QRect& frame)
{
    QRect ink;
    for (int y = frame.top(); y <= frame.bottom(); ++y)
        for (int x = frame.left(); x <= frame.right(); ++x) {
            const QColor c = image.pixelColor(x, y);
            const bool red = c.red() > 150 && c.green() < 90 && c.blue() < 90;
            if (qMax(qMax(c.red(), c.green()), c.blue()) > 150 && !red)
                ink |= QRect(x, y, 1, 1);
        }
    return ink.topLeft();
}

/// The view's picture once it holds still for a while.
QImage SettledPicture(viewer::OpenGLView* view)
{
    QImage now = view->grabFramebuffer();
    for (int tries = 0; tries < 50; ++tries) {
        QTest::qWait(200);
        const QImage later = view->grabFramebuffer();
        if (later == now)
            break;
        now = later;
    }
    return now;
}

/// The view's picture once it shows a new frame: it differs from `before` and holds still.
QImage NextPicture(viewer::OpenGLView* view, const QImage& before)
{
    WaitUntil([&] { return view->grabFramebuffer() != before; }, 20000);
    return SettledPicture(view);
}

} // namespace

TEST_F(TrackEndToEnd, ApplyTransformMovesThePlaneAndStabilizeHoldsTheSquare)
{
    TrackingWindow window(Write(kClip), ids);
    ASSERT_TRUE(window.Ready());
    window.Choose("comboBoxMethod", "Template Match");
    ASSERT_TRUE(window.TrackForward());
    ASSERT_EQ(kFrames - 1, window.Positions().Count());
    QUndoStack* undo = window.editor.Undo();
    auto* apply = window.Child<QToolButton>("toolButtonApply");
    viewer::OpenGLView* view = window.shown.view;
    ASSERT_TRUE(view);
    const auto show = [&](int frame) {
        const QImage last = SettledPicture(view);
        EXPECT_TRUE(MovePlayheadTo(window.editor, view, *window.shown.model, frame))
            << "the viewer's keys move the playhead to " << frame;
        return NextPicture(view, last);
    };
    // The viewer shows the square moving with the video; with nothing selected (a click below
    // the rows) it draws no controls over the picture.
    ASSERT_TRUE(window.ClickBelowTheRows()) << "a click below the rows selects nothing";
    QImage picture = show(1);
    const QRect frame = ShotFrame(picture);
    ASSERT_GT(frame.width(), 100);
    const QPoint first = SquareCorner(picture, frame);
    picture = show(kFrames - 1);
    const QPoint last = SquareCorner(picture, frame);
    // View pixels a shot pixel covers, from the square's travel of 4 shot pixels a frame.
    const double scale = (last.x() - first.x()) / (4.0 * (kFrames - 2));
    ASSERT_GT(scale, 0.2);
    EXPECT_NEAR(2.0 * (kFrames - 2) * scale, last.y() - first.y(), 2.0 * scale + 1.0);
    // The view pixel of a shot point (origin at the shot's centre, y up).
    const QPointF centre = QRectF(frame.adjusted(-6, -6, 6, 6)).center();
    const auto toView = [&](const QPointF& p) { return centre + QPointF(p.x(), -p.y()) * scale; };

    // Transform: the plane's position follows the square's centre in the shot, whose frame the
    // unmoved video fills; with the video hidden the viewer shows the plane centred on where the
    // square is.
    ASSERT_TRUE(window.ClickTrackerRow()) << "the tracker's row clicked";
    ASSERT_TRUE(WaitUntil([&] { return window.panel->isVisible(); }, 10000));
    window.Choose("comboBoxPurpose", "Transform");
    window.Choose("comboBoxLayer", "2. Plane");
    ASSERT_EQ(ids.plane, window.tracker->DestinationLayerID());
    ASSERT_TRUE(apply->isEnabled());
    // The video hidden by its row's visibility switch.
    ASSERT_TRUE(window.ClickLayerVisibility(false)) << "the video layer's visibility switch";
    ASSERT_TRUE(apply->isEnabled());
    int before = undo->index();
    QTest::mouseClick(apply, Qt::LeftButton);
    EXPECT_EQ(before + 1, undo->index());
    const auto& positions = window.plane->Properties()->KeyFrames("position");
    EXPECT_EQ(kFrames - 1, positions.Count());
    for (int n = 1; n < kFrames; ++n) {
        const auto p = boost::get<Point3>(window.plane->Properties()->ValueAtTime(
            "position", false, window.plane->GlobalFrameToRelativeTime(n, window.shown.model->Project()->Assets())));
        EXPECT_NEAR(SquareAt(n).x(), p.x, 1.0) << n;
        EXPECT_NEAR(SquareAt(n).y(), p.y, 1.0) << n;
    }
    ASSERT_TRUE(window.ClickBelowTheRows()) << "a click below the rows selects nothing";
    // Frames at which the 200 x 100 plane lies inside the shot.
    for (int n : {12, 20, 30}) {
        picture = show(n);
        const QRect red = ColourInk(picture, frame.adjusted(-6, -6, 6, 6),
                                    [](const QColor& c) { return c.red() > 150 && c.green() < 90 && c.blue() < 90; });
        ASSERT_FALSE(red.isEmpty()) << n;
        const QPointF expected = toView(SquareAt(n));
        EXPECT_NEAR(expected.x(), QRectF(red).center().x(), scale + 1.0) << n;
        EXPECT_NEAR(expected.y(), QRectF(red).center().y(), scale + 1.0) << n;
    }
    // Undo takes the apply back, a second undo shows the video again.
    ASSERT_TRUE(window.editor.UndoFromMenu()) << "Edit > Undo";
    EXPECT_TRUE(positions.IsEmpty());
    EXPECT_FALSE(window.layer->IsVisible());
    ASSERT_TRUE(window.editor.UndoFromMenu()) << "Edit > Undo";
    EXPECT_TRUE(window.layer->IsVisible());

    // Stabilize: the layer's anchor point follows the square, which then stays in place.
    ASSERT_TRUE(window.ClickTrackerRow()) << "the tracker's row clicked";
    ASSERT_TRUE(WaitUntil([&] { return window.panel->isVisible(); }, 10000));
    window.Choose("comboBoxPurpose", "Stabilize");
    ASSERT_TRUE(apply->isEnabled());
    before = undo->index();
    QTest::mouseClick(apply, Qt::LeftButton);
    EXPECT_EQ(before + 1, undo->index());
    const auto& anchors = window.layer->Properties()->KeyFrames("anchorPoint");
    EXPECT_EQ(kFrames - 1, anchors.Count());
    ASSERT_TRUE(window.ClickBelowTheRows()) << "a click below the rows selects nothing";
    picture = show(10);
    const QPoint held = SquareCorner(picture, frame);
    for (int n : {1, 20, 30, kFrames - 1}) {
        picture = show(n);
        const QPoint at = SquareCorner(picture, frame);
        EXPECT_NEAR(held.x(), at.x(), scale + 1.0) << n;
        EXPECT_NEAR(held.y(), at.y(), scale + 1.0) << n;
    }
    ASSERT_TRUE(window.editor.UndoFromMenu()) << "Edit > Undo";
    EXPECT_TRUE(anchors.IsEmpty());
}
