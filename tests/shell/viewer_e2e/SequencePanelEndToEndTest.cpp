// The editing sequence panel in the real main window, driven as a user drives it: a saved
// sequence holds three clips of an FFmpeg-made 25 fps video with sound (frame n reads red n,
// green 3n, blue 128) on the lowest video track, their sound linked below them, and a blue plane
// on the track above the second half of the third clip. The keys of the built-in set and the tool column's buttons
// switch the timeline tool; the zoom slider and Ctrl with the wheel scale the time bar and both
// timelines together; a band drawn from the video timeline into the audio timeline selects the
// clips it covers in both; "Invert" from the header's effect menu lands on the two selected
// video clips as one undo step and the sequence viewer shows their pictures inverted, undo
// brings the pictures back; the time bar's menu makes and clears the timeline cache's marks; the
// track menu inserts a track and a header dragged onto another moves its track there, each one
// undo step the viewer follows. In the Controls panel, "Invert" dragged from the effects browser
// onto the first clip inverts its picture, one undo step; its row unticked there shows the clip's
// own picture again. A window case beside them drops the effect row's payload on another clip's
// row, which the panel's tree never shows beside it.

#include "SequenceVideoFixture.h"
#include "ViewerE2EFixture.h"
#include "WindowSteps.h"

#include "common/application/KespApplication.h"

#include "common/AssetUtilities.h"
#include "common/DataType.h"
#include "common/MimeFormat.h"
#include "common/SelectionChangedMsg.h"
#include "dazezov/PluginActionMenu.h"
#include "engines/ledra/assets/AbstractMediaBackend.h"
#include "engines/ledra/assets/SolidAsset.h"
#include "engines/ledra/effects/EffectInstance.h"
#include "engines/ledra/sequence/AssetAudioObject.h"
#include "engines/ledra/sequence/AssetVisualObject.h"
#include "engines/ledra/sequence/AudioTrack.h"
#include "engines/ledra/sequence/EditorSequence.h"
#include "engines/ledra/sequence/SequenceAssetInstance.h"
#include "engines/ledra/sequence/TextVisualObject.h"
#include "engines/ledra/sequence/Transition.h"
#include "engines/ledra/sequence/VideoTrack.h"
#include "engines/qvmedia/QvMediaBackend.h"
#include "engines/zelk/BuiltInEffects.h"
#include "projectio/MediaHandler.h"
#include "sequence/EditorSequenceWidget.h"
#include "sequence/SequenceActions.h"
#include "sequence/SequenceCommon.h"
#include "sequence/SequenceModel.h"
#include "sequence/timeline/SequenceTimelineGpxView.h"
#include "sequence/timeline/SequenceTrackGpxItem.h"
#include "sequence/timeline/TransitionGpxItem.h"
#include "sequence/timeline/headers/AudioTrackListGpxView.h"
#include "sequence/timeline/headers/TrackListGpxView.h"
#include "sequence/timeline/headers/VideoTrackListGpxView.h"
#include "sequence/tree/SequenceObjectPropertyTreeEffectWidget.h"
#include "shell/SequenceTimelinePanel.h"
#include "shell/TimelineFollowerPanel.h"
#include "shell/WindowHeaderWidget.h"
#include "shell/docking/Tab.h"
#include "support/DragDriver.h"
#include "timeline/ScaleControlWidget.h"
#include "timeline/TimebarGraphicsView.h"
#include "viewer/SequenceViewerPanelWidget.h"
#include "widgets/KespMenuBar.h"
#include "widgets/MenuEventFilter.h"

#include <QCheckBox>
#include <QCursor>
#include <QDrag>
#include <QDragEnterEvent>
#include <QGraphicsProxyWidget>
#include <QMenuBar>
#include <QRubberBand>
#include <QScrollBar>
#include <QSlider>
#include <QSplitter>
#include <QStyle>
#include <QStyleOptionSlider>
#include <QTest>
#include <QToolButton>
#include <QUndoStack>
#include <QWheelEvent>

#include <array>
#include <cmath>
#include <functional>
#include <tuple>
#include <utility>

using namespace kesp::ui;
using namespace kesp::ledra;

namespace {

/// The edition whose layout places the sequence panel in the window, with its shortcut set.
constexpr int kEdition = 6000;

/// One clip of the video with its linked sound: its span in the sequence and its first source
/// frame.
struct Placed {
    int start;
    int end;
    int source;
    qvtl::QvID video = qvtl::QvID::Null();
    qvtl::QvID sound = qvtl::QvID::Null();
};

struct Ids {
    qvtl::QvID sequence = qvtl::QvID::Null();
    qvtl::QvID plane = qvtl::QvID::Null();
    /// 0 .. 20 from source frame 0, 25 .. 45 from 40, 60 .. 80 from 10.
    std::array<Placed, 3> clips{{{0, 20, 0}, {25, 45, 40}, {60, 80, 10}}};
};

/// New video tracks named by their number on top until the sequence has `count`.
void AddVideoTracksUpTo(const std::shared_ptr<EditorSequence>& sequence, std::size_t count)
{
    while (sequence->VideoTracks().size() < count)
        sequence->InsertVideoTrack(
            sequence->VideoTracks().size(),
            VideoTrack::Create(sequence, L"Video " + std::to_wstring(sequence->VideoTracks().size() + 1)));
}

QString WriteProject(zdtest::TempFolder& folder, Ids& ids)
{
    zdtest::ExpectQtMessage noCoreProfile{QStringLiteral("An OpenGL Core Profile was requested")};
    SequenceVideoProject made(MakeSequenceVideo(folder, QStringLiteral("av25.mkv"), true), kEdition);
    const auto& project = made.project;
    const auto& sequence = made.sequence;
    const auto& media = made.media;
    auto plane = SolidAsset::Create(L"Plane", KespColor(0.0f, 0.0f, 1.0f, 1.0f, false), 64, 48, 1.0);
    project->Assets().All().PushBack(plane);
    AddVideoTracksUpTo(sequence, 2);
    const auto& lower = sequence->VideoTracks().at(0);
    const auto& upper = sequence->VideoTracks().at(1);
    const auto& audio = sequence->AudioTracks().at(0);
    for (Placed& placed : ids.clips) {
        auto shown = AssetVisualObject::Create(media);
        shown->SetFrames(placed.start, placed.end);
        shown->AssetInstance()->SetInstanceStart(placed.source);
        lower->InsertObject(shown);
        common::AssetUtilities::AddAssetInstance(project->Assets(), shown->AssetInstance());
        auto heard = AssetAudioObject::Create(media);
        heard->SetFrames(placed.start, placed.end);
        heard->AssetInstance()->SetInstanceStart(placed.source);
        audio->InsertObject(heard);
        common::AssetUtilities::AddAssetInstance(project->Assets(), heard->AssetInstance());
        shown->SetLinkedObjectID(heard->ID());
        heard->SetLinkedObjectID(shown->ID());
        placed.video = shown->ID();
        placed.sound = heard->ID();
    }
    auto cover = AssetVisualObject::Create(plane);
    cover->SetFrames(70, 80);
    upper->InsertObject(cover);
    common::AssetUtilities::AddAssetInstance(project->Assets(), cover->AssetInstance());
    ids.plane = cover->ID();
    ids.sequence = sequence->ID();
    return made.Save(folder, QStringLiteral("panel.zavpx"));
}

/// Source frame n of the video as the viewer shows it, or inverted (each channel 255 - c).
std::array<int, 3> SourceColour(int n, bool inverted)
{
    const std::array<int, 3> c{n % 256, (3 * n) % 256, 128};
    if (!inverted)
        return c;
    return {255 - c[0], 255 - c[1], 255 - c[2]};
}

bool Near(const QColor& colour, const std::array<int, 3>& expected)
{
    return std::abs(colour.red() - expected[0]) <= 3 && std::abs(colour.green() - expected[1]) <= 3
        && std::abs(colour.blue() - expected[2]) <= 3;
}

/// The path of menu texts that leads from `menu` to the entry `text`; empty when none.
QStringList PathTo(QMenu* menu, const QString& text)
{
    for (QAction* action : menu->actions()) {
        if (QMenu* sub = action->menu()) {
            const QStringList below = PathTo(sub, text);
            if (!below.isEmpty())
                return QStringList{action->text()} + below;
        } else if (action->text() == text) {
            return {text};
        }
    }
    return {};
}

/// The window with the project open, the sequence in the viewer and the editor panel in front.
class SequencePanelEndToEnd : public ::testing::Test {
protected:
    void SetUp() override
    {
        path = WriteProject(folder, ids);
        AbstractMediaBackend::SetDefault(std::make_shared<tso::media::QvMediaBackend>());
    }
    void TearDown() override
    {
        editor.reset();
        AbstractMediaBackend::SetDefault(nullptr);
    }

    /// Opens the project; with `timelineCache` the render cache keeps frames in the test's folder.
    void Open(bool timelineCache = false)
    {
        editor = std::make_unique<Editor>(false, kEdition);
        editor->document->SetMediaHandler(common::MediaHandler::Create());
        plugins = StartEffectRuntime(*editor, callbacks);
        if (timelineCache)
            cache = std::make_unique<TestTimelineCache>(*editor);
        ASSERT_TRUE(OpenProjectFromTheFileMenu(*editor, path)) << "File > Open... and its dialog";
        QTRY_VERIFY_WITH_TIMEOUT(editor->Project() && editor->window->ExistingDazezovScreen()
                                     && editor->Project()->Sequence()
                                     && editor->Project()->Sequence()->ID() == ids.sequence,
                                 20000);
        screen = editor->window->ExistingDazezovScreen();
        ASSERT_TRUE(screen);
        QApplication::setActiveWindow(editor->window.get());
        panel = dynamic_cast<SequenceTimelinePanel*>(screen->PanelManager().Panel(common::PanelTypeEditor));
        ASSERT_TRUE(panel && panel->Content());
        content = panel->Content();
        model =
            std::dynamic_pointer_cast<sequence::SequenceModel>(screen->PanelManager().Model(common::PanelTypeEditor));
        ASSERT_TRUE(model && model->Actions());
        ASSERT_TRUE(WaitForLoadedMedia(*editor));
        view = ShowSequenceInViewer(*editor, screen, ids.sequence);
        ASSERT_TRUE(view);
        // The editor panel made active, its tab in front, by a click on the tab.
        Tab* editorTab = nullptr;
        for (Tab* tab : editor->window->findChildren<Tab*>())
            if (tab->Panel() == panel)
                editorTab = tab;
        ASSERT_TRUE(editorTab);
        QTest::mouseClick(editorTab, Qt::LeftButton);
        ASSERT_TRUE(QTest::qWaitFor([&] { return panel->IsActive() && panel->IsCurrent(); }, 5000))
            << "the tab's click makes the editor panel the active one";
        video = content->VideoTimeline();
        audio = content->AudioTimeline();
        ASSERT_TRUE(video && audio);
        ASSERT_TRUE(QTest::qWaitFor(
            [&] {
                return video->isVisible() && video->viewport()->width() > 300 && audio->viewport()->height() > 40
                    && video->viewport()->height() > 40;
            },
            10000));
        edited = editor->Project()->Sequence();
        window = editor->window->windowHandle();
    }

    /// A point of the video or audio timeline's viewport at the middle of `frame` on `track`'s row.
    QPoint OnRow(sequence::SequenceTimelineGpxView* timeline, const qvtl::QvID& track, double frame) const
    {
        sequence::SequenceTrackGpxItem* row = timeline->TrackRowItem(track);
        EXPECT_TRUE(row);
        if (!row)
            return QPoint();
        const int y = timeline->mapFromScene(row->sceneBoundingRect().center()).y();
        return QPoint(int(std::lround(timeline->ViewXOfFrame(frame))), y);
    }
    /// A left click on empty space of the video timeline: the panel takes the keyboard.
    void ClickEmptyTimeline()
    {
        const QPoint at = OnRow(video, edited->VideoTracks().at(0)->ID(), 52.5);
        QApplication::setActiveWindow(editor->window.get());
        QTest::mouseClick(window, Qt::LeftButton, Qt::NoModifier, video->viewport()->mapTo(editor->window.get(), at));
        QTRY_VERIFY2_WITH_TIMEOUT(QApplication::focusWidget() == content,
                                  QApplication::focusWidget()
                                      ? qPrintable(QApplication::focusWidget()->objectName() + " "
                                                   + QApplication::focusWidget()->metaObject()->className())
                                      : "none",
                                  10000);
    }
    /// The colour the viewer shows at `frame`, read beside the centre (a selected clip's anchor
    /// mark sits on the centre), once it is `expected`; false with a message when it does not come.
    bool Shows(int frame, const std::array<int, 3>& expected, const char* what)
    {
        if (!MovePlayheadTo(*editor, view, *model, frame)) {
            ADD_FAILURE() << what << ": the viewer's keys did not bring the playhead to " << frame;
            return false;
        }
        const auto probe = [&] {
            return view->grabFramebuffer().pixelColor(view->width() / 2 + 12, view->height() / 2 + 9);
        };
        const bool shown = QTest::qWaitFor([&] { return Near(probe(), expected); }, 60000);
        const QColor c = probe();
        EXPECT_TRUE(shown) << what << ": frame " << frame << " reads " << c.red() << "," << c.green() << "," << c.blue()
                           << ", expected " << expected[0] << "," << expected[1] << "," << expected[2];
        return shown;
    }
    bool ShowsSource(int frame, int clip, bool inverted, const char* what)
    {
        const Placed& placed = ids.clips[std::size_t(clip)];
        return Shows(frame, SourceColour(placed.source + frame - placed.start, inverted), what);
    }
    QUndoStack& Stack() const { return *editor->Undo(); }

    zdtest::TempFolder folder;
    Ids ids;
    QString path;
    common::PluginHost::UICallbacks callbacks;
    std::unique_ptr<Editor> editor;
    std::unique_ptr<TestTimelineCache> cache;
    std::shared_ptr<kesp::zelk::PluginManager> plugins;
    DazezovScreen* screen = nullptr;
    SequenceTimelinePanel* panel = nullptr;
    sequence::EditorSequenceWidget* content = nullptr;
    std::shared_ptr<sequence::SequenceModel> model;
    viewer::OpenGLView* view = nullptr;
    sequence::VideoTimelineGpxView* video = nullptr;
    sequence::AudioTimelineGpxView* audio = nullptr;
    std::shared_ptr<EditorSequence> edited;
    QWindow* window = nullptr;
};

} // namespace

TEST_F(SequencePanelEndToEnd, TheSetsKeysAndTheToolButtonsSwitchTheTimelineTool)
{
    ASSERT_NO_FATAL_FAILURE(Open());
    ClickEmptyTimeline();
    using namespace sequence::SequenceCommon;
    struct Key {
        Qt::Key key;
        Qt::KeyboardModifiers modifiers;
        int tool;
        const char* button;
    };
    // The edition's built-in set; the slide tool is reached with Shift+U and rate stretch with S.
    const Key keys[] = {
        {Qt::Key_Y, Qt::NoModifier, SlipTool, "toolButtonSlip"},
        {Qt::Key_R, Qt::NoModifier, RippleEditTool, "toolButtonRipple"},
        {Qt::Key_E, Qt::NoModifier, RollEditTool, "toolButtonRoll"},
        {Qt::Key_S, Qt::NoModifier, RateStretchTool, "toolButtonStretch"},
        {Qt::Key_C, Qt::NoModifier, SliceTool, "toolButtonSlice"},
        {Qt::Key_H, Qt::NoModifier, DragTool, "toolButtonHand"},
        {Qt::Key_U, Qt::ShiftModifier, SlideTool, "toolButtonSlide"},
        {Qt::Key_A, Qt::NoModifier, TrackSelectTool, "toolButtonTrackSelect"},
        {Qt::Key_A, Qt::ShiftModifier, TrackSelectBackTool, "toolButtonTrackSelect"},
        {Qt::Key_V, Qt::NoModifier, SelectionTool, "toolButtonPointer"},
    };
    QToolButton* trackSelect = content->Button(QStringLiteral("toolButtonTrackSelect"));
    ASSERT_TRUE(trackSelect);
    for (const Key& k : keys) {
        SCOPED_TRACE(k.button);
        QTest::keyClick(window, k.key, k.modifiers);
        QTRY_COMPARE_WITH_TIMEOUT(model->TimelineTool(), k.tool, 5000);
        QToolButton* button = content->Button(QString::fromLatin1(k.button));
        ASSERT_TRUE(button);
        EXPECT_TRUE(button->isChecked());
        EXPECT_EQ(button->defaultAction(), model->Actions()->ToolAction(k.tool));
        if (k.tool == TrackSelectTool || k.tool == TrackSelectBackTool) {
            EXPECT_EQ(trackSelect->property("icon-image").toString(),
                      k.tool == TrackSelectTool ? QStringLiteral("track-select-forward-menu")
                                                : QStringLiteral("track-select-backward-menu"));
        }
    }
    EXPECT_EQ(trackSelect->toolTip(),
              model->Actions()->ToolAction(TrackSelectBackTool)->toolTip() + "\nClick-hold for reverse option.");

    // The buttons, clicked: each makes its tool current and unchecks the one before; the
    // track-select button keeps the direction chosen last.
    const std::pair<const char*, int> buttons[] = {
        {"toolButtonHand", DragTool},           {"toolButtonSlice", SliceTool},
        {"toolButtonSlip", SlipTool},           {"toolButtonSlide", SlideTool},
        {"toolButtonRipple", RippleEditTool},   {"toolButtonRoll", RollEditTool},
        {"toolButtonStretch", RateStretchTool}, {"toolButtonTrackSelect", TrackSelectBackTool},
        {"toolButtonPointer", SelectionTool},
    };
    QToolButton* previous = content->Button(QStringLiteral("toolButtonPointer"));
    for (const auto& [name, tool] : buttons) {
        SCOPED_TRACE(name);
        QToolButton* button = content->Button(QString::fromLatin1(name));
        ASSERT_TRUE(button);
        QTest::mouseClick(button, Qt::LeftButton);
        QTRY_COMPARE_WITH_TIMEOUT(model->TimelineTool(), tool, 5000);
        EXPECT_TRUE(button->isChecked());
        EXPECT_FALSE(previous->isChecked());
        previous = button;
    }
}

TEST_F(SequencePanelEndToEnd, TheSliderAndCtrlWheelScaleTheTimeBarAndBothTimelinesTogether)
{
    ASSERT_NO_FATAL_FAILURE(Open());
    common::ScaleControlWidget* scale = content->ScaleControl();
    common::TimebarGraphicsView* timebar = content->Timebar();
    QSlider* slider = scale->Slider();
    ASSERT_TRUE(scale->isEnabled());
    const auto together = [&](const char* what) {
        SCOPED_TRACE(what);
        const double power = slider->value() / 100.0;
        EXPECT_DOUBLE_EQ(edited->TimelineZoom(), power);
        for (common::AbstractTimelineGpxView* v : std::initializer_list<common::AbstractTimelineGpxView*>{
                 timebar, static_cast<common::AbstractTimelineGpxView*>(video),
                 static_cast<common::AbstractTimelineGpxView*>(audio)})
            EXPECT_DOUBLE_EQ(v->ScalePower(), power);
        // Frame 40 lies as far from frame 0 in each; the time bar's viewport is narrower by the
        // filler above the video scroll bar.
        const double span = video->ViewXOfFrame(40) - video->ViewXOfFrame(0);
        EXPECT_DOUBLE_EQ(audio->ViewXOfFrame(40) - audio->ViewXOfFrame(0), span);
        EXPECT_NEAR(timebar->ViewXOfFrame(40) - timebar->ViewXOfFrame(0), span, 0.01 * span + 1);
        return span;
    };
    const double before = together("as opened");

    // The slider's handle dragged to the right: wider frames.
    QStyleOptionSlider option;
    option.initFrom(slider);
    option.orientation = slider->orientation();
    option.minimum = slider->minimum();
    option.maximum = slider->maximum();
    option.sliderPosition = slider->value();
    option.sliderValue = slider->value();
    const QRect handle = slider->style()->subControlRect(QStyle::CC_Slider, &option, QStyle::SC_SliderHandle, slider);
    const int value = slider->value();
    const int room = slider->width() - handle.right() - 2;
    ASSERT_GT(room, 10) << "the handle must be able to move right";
    ASSERT_NO_FATAL_FAILURE(WindowDrag(slider, handle.center(), handle.center() + QPoint(room / 2, 0)));
    ASSERT_GT(slider->value(), value);
    const double dragged = together("after the slider drag");
    EXPECT_GT(dragged, before);

    // Ctrl with the wheel over the video timeline: one step up, the same for all three.
    // The wheel as the window system delivers it to the widget under the pointer.
    const auto wheel = [&](QWidget* over, int delta) {
        const QPoint local = over->rect().center();
        QWheelEvent event(QPointF(local), QPointF(over->mapToGlobal(local)), QPoint(), QPoint(0, delta), Qt::NoButton,
                          Qt::ControlModifier, Qt::NoScrollPhase, false);
        QApplication::sendEvent(over, &event);
    };
    const int atSlider = slider->value();
    wheel(video->viewport(), 120);
    QTRY_COMPARE_WITH_TIMEOUT(slider->value(), std::min(atSlider + 5, slider->maximum()), 5000);
    together("after Ctrl+wheel up over the video timeline");
    wheel(audio->viewport(), -120);
    QTRY_COMPARE_WITH_TIMEOUT(slider->value(), atSlider, 5000);
    const double back = together("after Ctrl+wheel down over the audio timeline");
    EXPECT_DOUBLE_EQ(back, dragged);
    // Over the track headers it does not zoom.
    wheel(content->VideoTrackList()->viewport(), 120);
    wheel(content->AudioTrackList()->viewport(), 120);
    EXPECT_EQ(slider->value(), atSlider);
}

TEST_F(SequencePanelEndToEnd, ABandOverBothTimelinesSelectsItsClipsAndInvertLandsOnTheTwoVideoClipsAsOneStep)
{
    ASSERT_NO_FATAL_FAILURE(Open());
    ASSERT_TRUE(ShowsSource(10, 0, false, "as saved, first clip"));
    ASSERT_TRUE(ShowsSource(30, 1, false, "as saved, second clip"));
    ASSERT_TRUE(ShowsSource(65, 2, false, "as saved, third clip"));
    // A click on empty space gives the panel the keyboard; the menu bar's effect entries ask it.
    ClickEmptyTimeline();
    const qvtl::QvID lowerTrack = edited->VideoTracks().at(0)->ID();
    const qvtl::QvID soundTrack = edited->AudioTracks().at(0)->ID();

    // From empty space of the video track after the second clip down into the audio timeline at
    // frame 10: the first two clips and their sound, not the third.
    const QPoint from = OnRow(video, lowerTrack, 52.5);
    const QPoint toInAudio = OnRow(audio, soundTrack, 10.0);
    ASSERT_TRUE(video->viewport()->rect().contains(from));
    ASSERT_TRUE(audio->viewport()->rect().contains(toInAudio));
    QRubberBand* band = content->BandOverlay()->findChild<QRubberBand*>();
    ASSERT_TRUE(band);
    QWidget* pressed = video->viewport();
    // The pointer itself carries the band: its edge scrolling reads where the pointer is. The
    // button is held down at the window system, so that each move of the pointer comes with it.
    // The click that gave the panel the keys was at the very point pressed, and a move of the
    // pointer that ends where the last input was is no move to this program: the pointer comes
    // from a pixel beside it.
    ASSERT_TRUE(zdtest::MovePointerTo(pressed->mapToGlobal(from + QPoint(0, 1)))) << "the pointer beside the press";
    ASSERT_TRUE(zdtest::MovePointerTo(pressed->mapToGlobal(from))) << "the pointer onto the press";
    ASSERT_TRUE(ReachesThePoint(pressed, from)) << "the press reaches the video timeline";
    {
        zdtest::HeldButton held;
        ASSERT_TRUE(held.Held()) << "the window took the press (xdotool is needed)";
        EXPECT_TRUE(band->isVisible());
        const QPoint end = audio->viewport()->mapToGlobal(toInAudio);
        const QPoint start = pressed->mapToGlobal(from);
        for (int step = 1; step <= 4; ++step)
            ASSERT_TRUE(zdtest::MovePointerTo(start + (end - start) * step / 4)) << "the window took move " << step;
        ASSERT_TRUE(held.Release()) << "the window took the release";
    }
    EXPECT_FALSE(band->isVisible());
    const QList<qvtl::QvID> videos = model->Selection().value(common::TypeVisualClip);
    const QList<qvtl::QvID> sounds = model->Selection().value(common::TypeAudioClip);
    EXPECT_EQ(videos.size(), 2);
    EXPECT_EQ(sounds.size(), 2);
    for (int i = 0; i < 2; ++i) {
        EXPECT_TRUE(videos.contains(ids.clips[std::size_t(i)].video)) << i;
        EXPECT_TRUE(sounds.contains(ids.clips[std::size_t(i)].sound)) << i;
    }

    // "Invert" from the header's effect menu, opened on the menu bar while the panel has the
    // keyboard.
    QTRY_VERIFY_WITH_TIMEOUT(QApplication::focusWidget() == content, 10000);
    QMenu* effects = editor->window->Header()->menuDazezov;
    QStringList pathToInvert = PathTo(effects, QStringLiteral("Invert"));
    ASSERT_FALSE(pathToInvert.isEmpty()) << "the effect runtime's menu lists Invert";
    QMenuBar* bar = editor->window->Header()->menuBar;
    ASSERT_TRUE(bar && bar->isVisible());
    const int base = Stack().count();
    ASSERT_TRUE(PickFromMenus(
        [&] {
            QTest::mouseClick(bar, Qt::LeftButton, Qt::NoModifier, bar->actionGeometry(effects->menuAction()).center());
        },
        pathToInvert));
    QTRY_COMPARE_WITH_TIMEOUT(Stack().count(), base + 1, 15000);
    EXPECT_EQ(Stack().text(base), QStringLiteral("Insert Effect(s)"));
    for (int i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        const auto clip = edited->FindObjectByID(ids.clips[std::size_t(i)].video);
        ASSERT_TRUE(clip);
        ASSERT_EQ(clip->Dazezov().size(), i < 2 ? 1u : 0u);
        if (i < 2) {
            EXPECT_EQ(clip->Dazezov().At(0)->PluginID(), kesp::zelk::BuiltInEffects::InvertID);
        }
        const auto sound = edited->FindObjectByID(ids.clips[std::size_t(i)].sound);
        ASSERT_TRUE(sound);
        EXPECT_EQ(sound->Dazezov().size(), 0u) << "a picture effect does not go on sound";
    }
    ASSERT_TRUE(ShowsSource(10, 0, true, "first clip inverted"));
    ASSERT_TRUE(ShowsSource(30, 1, true, "second clip inverted"));
    EXPECT_TRUE(ShowsSource(65, 2, false, "the third clip, outside the band, as it was"));

    // One undo takes both off: the pictures as they were.
    ASSERT_TRUE(editor->UndoFromMenu()) << "Edit > Undo";
    EXPECT_EQ(edited->FindObjectByID(ids.clips[0].video)->Dazezov().size(), 0u);
    EXPECT_EQ(edited->FindObjectByID(ids.clips[1].video)->Dazezov().size(), 0u);
    ASSERT_TRUE(ShowsSource(10, 0, false, "first clip undone"));
    ASSERT_TRUE(ShowsSource(30, 1, false, "second clip undone"));
    EXPECT_EQ(Stack().count(), base + 1);
    EXPECT_EQ(Stack().index(), base);
}

TEST_F(SequencePanelEndToEnd, TheTimeBarsMenuMakesTheCacheMarksAndClearTimelineCacheEmptiesThem)
{
    ASSERT_NO_FATAL_FAILURE(Open(true));
    ASSERT_TRUE(cache->Made());
    common::TimebarGraphicsView* timebar = content->Timebar();
    ASSERT_TRUE(timebar->CachedFrames().IsEmpty());
    QWidget* bar = timebar->viewport();
    const QPoint at(bar->width() / 3, bar->height() / 2);
    // The cache is made at once for a sequence this short; its marks come as the frames land.
    ASSERT_TRUE(PickFromContextMenu(bar, at, {QStringLiteral("Create Timeline Cache")}));
    QTRY_VERIFY_WITH_TIMEOUT(!timebar->CachedFrames().IsEmpty(), 60000);
    ASSERT_TRUE(PickFromContextMenu(bar, at, {QStringLiteral("Clear Timeline Cache")}));
    QTRY_VERIFY_WITH_TIMEOUT(timebar->CachedFrames().IsEmpty(), 15000);
    // A later look-up finds nothing in the cache either.
    content->RefreshCacheFrames();
    EXPECT_TRUE(timebar->CachedFrames().IsEmpty());
}

TEST_F(SequencePanelEndToEnd, TheTrackMenuInsertsATrackAndAHeaderDraggedOntoAnotherMovesItsTrackEachOneStep)
{
    ASSERT_NO_FATAL_FAILURE(Open());
    sequence::VideoTrackListGpxView* headers = content->VideoTrackList();
    const auto lower = edited->VideoTracks().at(0);
    const auto upper = edited->VideoTracks().at(1);
    // Frame 75: the plane on the upper track covers the third clip.
    const std::array<int, 3> blue{0, 0, 255};
    ASSERT_TRUE(Shows(75, blue, "as saved"));
    const auto headerPoint = [&](const std::shared_ptr<AbstractSequenceTrack>& track) {
        QGraphicsItem* row = headers->RowItem(track);
        EXPECT_TRUE(row);
        return row ? headers->mapFromScene(row->mapToScene(QPointF(150, row->boundingRect().height() / 2))) : QPoint();
    };
    const auto settle = [&] {
        QCoreApplication::processEvents();
        EXPECT_TRUE(QTest::qWaitFor([&] { return !headers->IsLayoutPending(); }, 5000));
    };
    const int base = Stack().count();
    // Edit > Undo from the menu bar.

    // "Insert Track" from the upper header's menu: a new track above it.
    ASSERT_TRUE(PickFromContextMenu(headers->viewport(), headerPoint(upper), {QStringLiteral("Insert Track")}));
    ASSERT_EQ(Stack().count(), base + 1);
    EXPECT_EQ(Stack().text(base), QStringLiteral("Insert Track"));
    ASSERT_EQ(edited->VideoTracks().size(), 3u);
    const auto inserted = edited->VideoTracks().at(2);
    EXPECT_EQ(inserted->Name(), L"Video 3");
    settle();
    EXPECT_TRUE(headers->HeaderWidget(inserted));
    EXPECT_TRUE(Shows(75, blue, "an empty track changes nothing"));
    ASSERT_TRUE(editor->UndoFromMenu()) << "Edit > Undo";
    settle();
    ASSERT_EQ(edited->VideoTracks().size(), 2u);
    EXPECT_FALSE(headers->HeaderWidget(inserted));

    // The lower header dragged onto the upper one: the video's track goes on top and the third
    // clip shows over the plane. The column shows about one header; the wheel over it scrolls
    // it up until both show in part, and the drag goes from the middle of what shows of one to
    // the middle of what shows of the other.
    QWidget* column = headers->viewport();
    const auto shownPart = [&](const std::shared_ptr<AbstractSequenceTrack>& track) {
        QGraphicsItem* row = headers->RowItem(track);
        return row ? headers->mapFromScene(row->sceneBoundingRect()).boundingRect() & column->rect() : QRect();
    };
    for (int turn = 0; turn < 4 && (shownPart(upper).height() < 10 || shownPart(lower).height() < 10); ++turn) {
        const QPoint local = column->rect().center();
        QWheelEvent event(QPointF(local), QPointF(column->mapToGlobal(local)), QPoint(), QPoint(0, 60), Qt::NoButton,
                          Qt::NoModifier, Qt::NoScrollPhase, false);
        QApplication::sendEvent(column, &event);
        settle();
    }
    ASSERT_GE(shownPart(upper).height(), 10) << "the wheel brings the upper header into the column";
    ASSERT_GE(shownPart(lower).height(), 10) << "and leaves part of the lower one";
    const QPoint from(150, shownPart(lower).center().y());
    const QPoint onto(150, shownPart(upper).center().y());
    // The drop line over the video area shows while the header is over a row it may go to.
    const auto dropLineShown = [&] {
        for (QWidget* line : content->findChildren<QWidget*>())
            if (line->property("special-style").toString() == QStringLiteral("drop-indicator") && line->isVisible())
                return true;
        return false;
    };
    // The lower header pressed, moved past the drag distance and carried onto the upper one by
    // the real pointer, the button let go there: the column's own drag through the window
    // system. While it runs, a poll notes the drag and the drop line.
    bool dragging = false;
    bool lineSeen = false;
    QTimer watch;
    watch.setInterval(10);
    QObject::connect(&watch, &QTimer::timeout, [&] {
        dragging = dragging || headers->IsDragging();
        lineSeen = lineSeen || dropLineShown();
    });
    watch.start();
    QWindow* columnWindow = column->window()->windowHandle();
    const auto inWindow = [&](const QPoint& at) { return columnWindow->mapFromGlobal(column->mapToGlobal(at)); };
    // The pointer's move taken before the press, the drag steered only once pressed: a move the X
    // server reports after the press comes with no button.
    ASSERT_TRUE(zdtest::MovePointerTo(column->mapToGlobal(from)));
    {
        QTest::mousePress(columnWindow, Qt::LeftButton, Qt::NoModifier, inWindow(from));
        zdtest::DragSteer steer(column, onto);
        steer.Start();
        for (int step = 1; step <= 3; ++step)
            QTest::mouseMove(columnWindow, inWindow(from - QPoint(0, step * (QApplication::startDragDistance() + 2))));
        ASSERT_TRUE(QTest::qWaitFor([&] { return !headers->IsDragging() && Stack().index() > base; }, 20000))
            << "the header's drag ended with a drop";
    }
    watch.stop();
    EXPECT_TRUE(dragging);
    EXPECT_FALSE(headers->IsDragging());
    EXPECT_TRUE(lineSeen) << "the drop line showed during the drag";
    EXPECT_FALSE(dropLineShown()) << "and is gone after the drop";
    ASSERT_EQ(Stack().count(), base + 1) << "one step for the move";
    EXPECT_EQ(Stack().text(base), QStringLiteral("Move Track"));
    ASSERT_EQ(edited->VideoTracks().at(1), lower);
    ASSERT_TRUE(ShowsSource(75, 2, false, "the video's track on top"));
    settle();
    const std::vector<QGraphicsProxyWidget*> rows = headers->HeaderRows();
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(rows[1], headers->RowItem(lower)) << "the headers follow the tracks' order";

    ASSERT_TRUE(editor->UndoFromMenu()) << "Edit > Undo";
    ASSERT_EQ(edited->VideoTracks().at(0), lower);
    EXPECT_TRUE(Shows(75, blue, "the move undone"));
}

/// The Controls panel's steps: the panel brought forward by its tab, a clip's rows shown by a
/// click on the clip, Invert dragged from the effects browser onto the first clip, and the
/// effect's row unticked.
class SequenceControlsEndToEnd : public SequencePanelEndToEnd {
protected:
    /// A click on the Controls panel's tab brings it to the front and makes it the active panel:
    /// it follows the sequence.
    void FrontControls()
    {
        ASSERT_TRUE(ClickPanelsTab(controls)) << "the Controls panel's tab";
        QTRY_VERIFY_WITH_TIMEOUT(controls->IsActive(), 5000);
    }
    /// A click on the clip at `frame` in the video timeline: the Controls panel shows its rows.
    void ShowClip(int clip, double frame)
    {
        const QPoint at = OnRow(video, edited->VideoTracks().at(0)->ID(), frame);
        QApplication::setActiveWindow(editor->window.get());
        QTest::mouseClick(window, Qt::LeftButton, Qt::NoModifier, video->viewport()->mapTo(editor->window.get(), at));
        const auto row = model->Rows().FindByID(ids.clips[std::size_t(clip)].video);
        QTRY_VERIFY_WITH_TIMEOUT(
            (tree = controls->findChild<common::TimelinePropertyTree*>(QStringLiteral("treeViewProperties")))
                && tree->RootItem() == row && tree->isVisible() && tree->viewport()->height() > 100,
            10000);
    }
    /// The Controls tree's index of the row of `id`.
    QModelIndex RowIndex(const qvtl::QvID& id) const
    {
        return tree->FilterProxyModel()->mapFromSource(
            model->PropertyTreeModel().IndexFromItem(model->Rows().FindByID(id)));
    }
    /// Opens the project and drags "Invert" from the effects browser onto the first clip in the
    /// video timeline (the browser shares its place in the layout with the Controls panel, so the
    /// clip's row is out of sight while the browser is in front): one step, the first clip's
    /// picture inverted, the second's as it is.
    void InvertTheFirstClip()
    {
        ASSERT_NO_FATAL_FAILURE(Open());
        controls = qobject_cast<TimelineFollowerPanel*>(screen->PanelManager().Panel(common::PanelTypeControls));
        ASSERT_TRUE(controls) << "the edition's layout holds the Controls panel";
        ASSERT_NO_FATAL_FAILURE(FrontControls());
        ASSERT_TRUE(ShowsSource(10, 0, false, "first clip as it is"));
        base = Stack().count();
        const BrowserEntry invertEntry = FindInBrowser(screen, QStringLiteral("Invert"));
        ASSERT_TRUE(invertEntry.entry.isValid());
        QuickBrowserDrag(invertEntry.list, invertEntry.entry, video->viewport(),
                         OnRow(video, edited->VideoTracks().at(0)->ID(), 10.0));
        ASSERT_NO_FATAL_FAILURE(FrontControls());
        first = edited->FindObjectByID(ids.clips[0].video);
        second = edited->FindObjectByID(ids.clips[1].video);
        ASSERT_TRUE(first && second);
        ASSERT_EQ(first->Dazezov().size(), 1u);
        invert = first->Dazezov().At(0);
        EXPECT_EQ(invert->PluginID(), kesp::zelk::BuiltInEffects::InvertID);
        ASSERT_EQ(Stack().count(), base + 1);
        EXPECT_EQ(Stack().text(base), QStringLiteral("Insert Effect(s)"));
        ASSERT_TRUE(ShowsSource(10, 0, true, "first clip inverted"));
        ASSERT_TRUE(ShowsSource(30, 1, false, "second clip as it is"));
    }
    /// Unticks the effect in the rows of the clip at `frame`: the effects' group opened by its
    /// arrow (closed first when the panel shows it open), as a user does to bring up its rows'
    /// controls, and the row's tick box clicked.
    void UntickTheEffect(int clip, double frame)
    {
        ASSERT_NO_FATAL_FAILURE(ShowClip(clip, frame));
        ASSERT_TRUE(RowIndex(invert->ID()).isValid());
        const QModelIndex group = RowIndex(invert->ID()).parent();
        const auto clickArrow = [&](bool open) {
            const QRect cell = tree->visualRect(group);
            ASSERT_TRUE(tree->viewport()->rect().contains(cell.center())) << "the effects' group is out of view";
            QTest::mouseClick(tree->viewport(), Qt::LeftButton, Qt::NoModifier,
                              QPoint(cell.left() - tree->indentation() / 2, cell.center().y()));
            QTRY_COMPARE_WITH_TIMEOUT(tree->isExpanded(group), open, 5000);
        };
        ASSERT_TRUE(ScrollRowIntoView(tree, group)) << "the effects' group in sight";
        if (tree->isExpanded(group)) {
            ASSERT_NO_FATAL_FAILURE(clickArrow(false));
        }
        ASSERT_NO_FATAL_FAILURE(clickArrow(true));
        ASSERT_TRUE(ScrollRowIntoView(tree, RowIndex(invert->ID()))) << "the effect's row in sight";
        sequence::SequenceObjectPropertyTreeEffectWidget* effectRow = nullptr;
        QTRY_VERIFY_WITH_TIMEOUT(
            [&] {
                for (auto* row : controls->findChildren<sequence::SequenceObjectPropertyTreeEffectWidget*>())
                    if (row->isVisible() && row->Effect() == invert)
                        effectRow = row;
                return effectRow != nullptr;
            }(),
            10000);
        ASSERT_TRUE(effectRow->EnableBox()->isChecked());
        QTest::mouseClick(effectRow->EnableBox(), Qt::LeftButton, {}, QPoint(4, effectRow->EnableBox()->height() / 2));
        EXPECT_FALSE(invert->Enabled());
    }

    TimelineFollowerPanel* controls = nullptr;
    common::TimelinePropertyTree* tree = nullptr;
    int base = 0;
    SequenceObjectPtr first, second;
    std::shared_ptr<kesp::ledra::EffectInstance> invert;
};

TEST_F(SequenceControlsEndToEnd, InvertDraggedOntoAClipInvertsItsPictureAndUntickedInItsRowShowsItAgain)
{
    ASSERT_NO_FATAL_FAILURE(InvertTheFirstClip());
    // Unticked in the first clip's rows: one step, the clip's own picture; undone, inverted again.
    ASSERT_NO_FATAL_FAILURE(UntickTheEffect(0, 10.0));
    ASSERT_EQ(Stack().count(), base + 2);
    EXPECT_EQ(Stack().text(base + 1), QStringLiteral("Set Effect(s) Enabled"));
    ASSERT_TRUE(ShowsSource(10, 0, false, "first clip with the effect unticked"));
    EXPECT_TRUE(ShowsSource(30, 1, false, "second clip still as it is"));
    ASSERT_TRUE(editor->UndoFromMenu()) << "Edit > Undo";
    EXPECT_TRUE(invert->Enabled());
    ASSERT_TRUE(ShowsSource(10, 0, true, "first clip inverted again"));

    // One more undo: the effect off the first clip, and its own picture back.
    ASSERT_TRUE(editor->UndoFromMenu()) << "Edit > Undo";
    EXPECT_EQ(first->Dazezov().size(), 0u);
    ASSERT_TRUE(ShowsSource(10, 0, false, "first clip as it was"));
    EXPECT_TRUE(ShowsSource(30, 1, false, "second clip as it was"));
}

namespace {

/// The clips of the mixed sequence.
struct MixedIds {
    qvtl::QvID lower = qvtl::QvID::Null();
    qvtl::QvID upper = qvtl::QvID::Null();
    qvtl::QvID text = qvtl::QvID::Null();
    qvtl::QvID shown = qvtl::QvID::Null();
    qvtl::QvID heard = qvtl::QvID::Null();
    qvtl::QvID plane = qvtl::QvID::Null();
    qvtl::QvID cross = qvtl::QvID::Null();
};

/// V1 holds a text clip 0 .. 20 and the video's clip 20 .. 50 joined by a 10 frame cross dissolve
/// across the cut, the video's sound linked on A1 over the same frames; V2 a half-transparent red
/// plane 30 .. 60. The tracks show no pictures, so each bar shows its own colours.
QString WriteMixedProject(zdtest::TempFolder& folder, Ids& ids, MixedIds& mixed)
{
    zdtest::ExpectQtMessage noCoreProfile{QStringLiteral("An OpenGL Core Profile was requested")};
    SequenceVideoProject made(MakeSequenceVideo(folder, QStringLiteral("mixed25.mkv"), true), kEdition);
    const auto& project = made.project;
    const auto& sequence = made.sequence;
    sequence->SetSequenceTrackPreviewMode(EditorSequence::PreviewMode_None);
    auto red = SolidAsset::Create(L"Half red", KespColor(1.0f, 0.0f, 0.0f, 0.5f, false), 64, 48, 1.0);
    project->Assets().All().PushBack(red);
    AddVideoTracksUpTo(sequence, 2);
    const auto& lower = sequence->VideoTracks().at(0);
    const auto& upper = sequence->VideoTracks().at(1);
    const auto& audio = sequence->AudioTracks().at(0);
    auto text = TextVisualObject::Create();
    text->SetFrames(0, 20);
    lower->InsertObject(text);
    auto shown = AssetVisualObject::Create(made.media);
    shown->SetFrames(20, 50);
    lower->InsertObject(shown);
    common::AssetUtilities::AddAssetInstance(project->Assets(), shown->AssetInstance());
    auto heard = AssetAudioObject::Create(made.media);
    heard->SetFrames(20, 50);
    audio->InsertObject(heard);
    common::AssetUtilities::AddAssetInstance(project->Assets(), heard->AssetInstance());
    shown->SetLinkedObjectID(heard->ID());
    heard->SetLinkedObjectID(shown->ID());
    auto cross = Transition::Create(kesp::zelk::BuiltInEffects::CrossDissolveID, 2, 10, -5);
    lower->AddTransition(cross, text, shown);
    auto cover = AssetVisualObject::Create(red);
    cover->SetFrames(30, 60);
    upper->InsertObject(cover);
    common::AssetUtilities::AddAssetInstance(project->Assets(), cover->AssetInstance());
    mixed = {lower->ID(), upper->ID(), text->ID(), shown->ID(), heard->ID(), cover->ID(), cross->ID()};
    ids.sequence = sequence->ID();
    return made.Save(folder, QStringLiteral("mixed.zavpx"));
}

bool NearRgb(QRgb pixel, const QColor& expected, int tolerance = 3)
{
    return std::abs(qRed(pixel) - expected.red()) <= tolerance
        && std::abs(qGreen(pixel) - expected.green()) <= tolerance
        && std::abs(qBlue(pixel) - expected.blue()) <= tolerance;
}

/// `colour` at `alpha` over `under`, rounded as the raster painter blends.
QColor Over(const QColor& colour, double alpha, const QColor& under)
{
    const auto mix = [alpha](int c, int u) { return int(std::lround(c * alpha + u * (1.0 - alpha))); };
    return QColor(mix(colour.red(), under.red()), mix(colour.green(), under.green()), mix(colour.blue(), under.blue()));
}

class SequenceTimelinesEndToEnd : public SequencePanelEndToEnd {
protected:
    void SetUp() override
    {
        path = WriteMixedProject(folder, ids, mixed);
        AbstractMediaBackend::SetDefault(std::make_shared<tso::media::QvMediaBackend>());
        // As the application starts: the style sheet gives the bars their colours.
        qApp->setStyleSheet(common::KespApplication::StyleSheet(QString(), false));
    }
    void TearDown() override
    {
        SequencePanelEndToEnd::TearDown();
        qApp->setStyleSheet(QString());
    }
    /// A clip's bar in its timeline's viewport.
    static QRect Bar(sequence::SequenceTimelineGpxView* timeline, const qvtl::QvID& clip)
    {
        return timeline->mapFromScene(timeline->ClipSceneRect(clip)).boundingRect();
    }
    static QImage Shown(sequence::SequenceTimelineGpxView* timeline) { return timeline->viewport()->grab().toImage(); }
    MixedIds mixed;
};

} // namespace

// The mixed sequence in the real window's timelines: each bar where its frames put it, in the
// style sheet's colours, the plane's half-transparent colour over the squares and the dissolve's
// box across the cut with its mark and its plug-in's name; the video clip's end edge dragged ten
// frames left is one "Resize Clip" step the bar follows and undo takes back; V1 locked from its
// header hatches its row and its clips.
TEST_F(SequenceTimelinesEndToEnd, TheBarsStandAtTheirFramesAnEdgeDragIsOneResizeAndALockedTrackIsHatched)
{
    Open();
    // Room for both video rows: the splitter's handle between the timelines dragged down until
    // the video side takes 8 parts of 11 of the height.
    const QList<int> sides = content->Splitter()->sizes();
    ASSERT_GE(sides.size(), 2);
    ASSERT_NO_FATAL_FAILURE(DragSplitterHandle(content->Splitter(), 1, (sides[0] + sides[1]) * 8 / 11 - sides[0]));
    ASSERT_TRUE(
        QTest::qWaitFor([&] { return video->viewport()->height() >= 180 && audio->viewport()->height() > 60; }, 10000))
        << video->viewport()->height();
    ASSERT_TRUE(ScrollSceneRectIntoView(video, video->ClipSceneRect(mixed.plane) | video->ClipSceneRect(mixed.text)))
        << "both clips in view";
    QTest::qWait(50);
    const QColor body(43, 63, 97);
    const QColor sound(0, 66, 52);
    ASSERT_EQ(video->VideoObjectItemBrush().color(), body) << "the window's style sheet";
    ASSERT_EQ(video->AudioObjectItemBrush().color(), sound);
    const double perFrame = video->ViewXOfFrame(1) - video->ViewXOfFrame(0);
    ASSERT_GE(perFrame, 6.0) << "frames must be told apart";
    // V2 stands above V1; each bar spans its frames on its track's row.
    auto* lowerRow = video->TrackRowItem(mixed.lower);
    auto* upperRow = video->TrackRowItem(mixed.upper);
    ASSERT_TRUE(lowerRow && upperRow);
    EXPECT_LE(upperRow->sceneBoundingRect().bottom(), lowerRow->sceneBoundingRect().top() + 1);
    struct Placed {
        const char* name;
        sequence::SequenceTimelineGpxView* timeline;
        qvtl::QvID clip;
        int start;
        int end;
    };
    const Placed placed[] = {{"text", video, mixed.text, 0, 20},
                             {"video", video, mixed.shown, 20, 50},
                             {"sound", audio, mixed.heard, 20, 50},
                             {"plane", video, mixed.plane, 30, 60}};
    for (const Placed& p : placed) {
        SCOPED_TRACE(p.name);
        const QRect bar = Bar(p.timeline, p.clip);
        EXPECT_NEAR(bar.left(), p.timeline->ViewXOfFrame(p.start), 1.5);
        EXPECT_NEAR(bar.right() + 1, p.timeline->ViewXOfFrame(p.end), 1.5);
    }
    const QRect textBar = Bar(video, mixed.text);
    const QRect videoBar = Bar(video, mixed.shown);
    const QRect soundBar = Bar(audio, mixed.heard);
    const QRect planeBar = Bar(video, mixed.plane);
    ASSERT_GE(planeBar.height(), 40) << "rows tall enough for the plane's colour";
    QImage image = Shown(video);
    // The title row right of the names: the video colour on V1's two clips and the plane; the
    // sound colour on A1.
    EXPECT_TRUE(NearRgb(image.pixel(int(video->ViewXOfFrame(13)), textBar.top() + 4), body));
    EXPECT_TRUE(NearRgb(image.pixel(int(video->ViewXOfFrame(48)), videoBar.top() + 4), body));
    EXPECT_TRUE(NearRgb(image.pixel(int(video->ViewXOfFrame(58)), planeBar.top() + 4), body));
    EXPECT_TRUE(NearRgb(Shown(audio).pixel(int(audio->ViewXOfFrame(48)), soundBar.top() + 4), sound, 4));
    // Below the plane's title row its red at half strength over the squares (grey 204 and 153).
    const QColor overLight = Over(QColor(255, 0, 0), 0.5, QColor(204, 204, 204));
    const QColor overDark = Over(QColor(255, 0, 0), 0.5, QColor(153, 153, 153));
    int light = 0;
    int dark = 0;
    int other = 0;
    for (int x = planeBar.left() + 4; x < planeBar.right() - 4; ++x) {
        for (int y = planeBar.top() + 26; y < planeBar.bottom() - 3; ++y) {
            const QRgb pixel = image.pixel(x, y);
            const bool l = NearRgb(pixel, overLight, 4);
            const bool d = NearRgb(pixel, overDark, 4);
            light += l ? 1 : 0;
            dark += d ? 1 : 0;
            other += !l && !d ? 1 : 0;
        }
    }
    EXPECT_EQ(other, 0);
    EXPECT_GT(light, 20);
    EXPECT_GT(dark, 20);

    // The dissolve: a box of 10 frames across the cut at 20, the top 24 pixels of V1's row,
    // black at 64 over the bars, edged (22, 22, 22), with its mark and its plug-in's name.
    sequence::TransitionGpxItem* cross = video->TransitionItem(mixed.cross);
    ASSERT_TRUE(cross);
    EXPECT_EQ(cross->Title(), "Cross Dissolve");
    const QRectF exact = video->viewportTransform().mapRect(cross->sceneBoundingRect());
    EXPECT_NEAR(exact.left(), video->ViewXOfFrame(15), 0.5);
    EXPECT_NEAR(exact.right(), video->ViewXOfFrame(25), 0.5);
    EXPECT_NEAR(exact.top(), video->viewportTransform().map(lowerRow->sceneBoundingRect().topLeft()).y(), 0.5);
    EXPECT_DOUBLE_EQ(exact.height(), 24.0);
    // The edge lies in the pixels its rectangle's corners fall in.
    const QRect box(QPoint(int(std::floor(exact.left())), int(std::floor(exact.top()))),
                    QPoint(int(std::floor(exact.right())), int(std::floor(exact.bottom()))));
    const QColor under = Over(QColor(0, 0, 0), 64.0 / 255.0, body);
    EXPECT_TRUE(NearRgb(image.pixel(box.right() - 3, box.top() + 3), under))
        << std::hex << image.pixel(box.right() - 3, box.top() + 3);
    EXPECT_TRUE(NearRgb(image.pixel(box.left(), box.top() + 12), QColor(22, 22, 22), 3));
    const QImage mark(QStringLiteral(":/images/images/file-transition.png"));
    ASSERT_FALSE(mark.isNull());
    int markPixels = 0;
    int markShown = 0;
    // Its logical size, left in the box's text room (5 pixels in), centred on the box's middle.
    const int markLeft = int(std::lround(exact.left() + 5));
    const int markTop = int(std::trunc(exact.top() + 12)) - mark.height() / 2;
    for (int y = 0; y < mark.height(); ++y) {
        for (int x = 0; x < mark.width(); ++x) {
            const QRgb p = mark.pixel(x, y);
            if (qAlpha(p) != 255)
                continue;
            ++markPixels;
            markShown += NearRgb(image.pixel(markLeft + x, markTop + y), QColor(p), 2) ? 1 : 0;
        }
    }
    EXPECT_EQ(markShown, markPixels);
    int named = 0;
    for (int x = markLeft + mark.width() + 10; x < box.right() - 5; ++x)
        for (int y = box.top() + 2; y < box.bottom() - 2; ++y)
            named += std::abs(qGreen(image.pixel(x, y)) - under.green()) > 30 ? 1 : 0;
    EXPECT_GT(named, 20) << "the name is drawn after the mark";

    // The video clip clicked, then its free end edge dragged ten frames left with the mouse.
    QApplication::setActiveWindow(editor->window.get());
    const int steps = Stack().index();
    const int y = videoBar.center().y();
    QTest::mouseClick(video->viewport(), Qt::LeftButton, Qt::NoModifier, QPoint(int(video->ViewXOfFrame(35)), y));
    QTRY_VERIFY(model->Selection().value(common::TypeVisualClip).contains(mixed.shown));
    QTest::qWait(50);
    const QPoint from(int(std::lround(video->ViewXOfFrame(50))) - 2, y);
    ASSERT_NO_FATAL_FAILURE(WindowDrag(video->viewport(), from, from - QPoint(int(std::lround(10 * perFrame)), 0)));
    ASSERT_EQ(Stack().index(), steps + 1) << "one undo step";
    EXPECT_TRUE(Stack().text(steps).startsWith("Resize Clip")) << Stack().text(steps).toStdString();
    const auto clip = edited->FindSequenceObjectByID(mixed.shown);
    ASSERT_TRUE(clip);
    EXPECT_EQ(clip->EndFrame(), 40);
    // Unselected by a click on empty space of the timeline, the bar shows its own colour up to its
    // new end only.
    const auto unselect = [&] {
        ClickEmptyTimeline();
        QTRY_VERIFY_WITH_TIMEOUT(model->Selection().value(common::TypeVisualClip).isEmpty(), 5000);
    };
    ASSERT_NO_FATAL_FAILURE(unselect());
    QTRY_VERIFY(std::abs(Bar(video, mixed.shown).right() + 1 - video->ViewXOfFrame(40)) <= 1.5);
    QTRY_VERIFY(NearRgb(Shown(video).pixel(int(video->ViewXOfFrame(38)), videoBar.top() + 4), body)
                && !NearRgb(Shown(video).pixel(int(video->ViewXOfFrame(45)), videoBar.top() + 4), body));
    ASSERT_TRUE(editor->UndoFromMenu()) << "Edit > Undo";
    EXPECT_EQ(clip->EndFrame(), 50);
    ASSERT_NO_FATAL_FAILURE(unselect());
    QTRY_VERIFY(std::abs(Bar(video, mixed.shown).right() + 1 - video->ViewXOfFrame(50)) <= 1.5);
    QTRY_VERIFY(NearRgb(Shown(video).pixel(int(video->ViewXOfFrame(48)), videoBar.top() + 4), body));

    // V1 locked from its header: its row and both clips hatched, V2's plane not.
    auto* headers = static_cast<sequence::TrackListGpxView*>(content->VideoTrackList());
    const auto lowerTrack = edited->VideoTracks().at(0);
    QWidget* header = headers->HeaderWidget(lowerTrack);
    ASSERT_TRUE(header);
    auto* lock = header->findChild<QToolButton*>(QStringLiteral("toolButtonLock"));
    ASSERT_TRUE(lock);
    const QPoint at =
        headers->mapFromScene(headers->RowItem(lowerTrack)->mapToScene(QRectF(lock->geometry()).center()));
    QTest::mouseClick(headers->viewport(), Qt::LeftButton, Qt::NoModifier, at);
    ASSERT_EQ(Stack().index(), steps + 1);
    EXPECT_EQ(Stack().text(steps), "Lock Track(s)");
    EXPECT_TRUE(lowerTrack->IsLocked());
    EXPECT_FALSE(video->TrackRowItem(mixed.lower)->isEnabled());
    EXPECT_FALSE(video->ClipItem(mixed.shown)->isEnabled());
    EXPECT_FALSE(video->ClipItem(mixed.text)->isEnabled());
    // White at 128 over the bar along the back-diagonal lines, the bar's own colour between them.
    const auto blend = [](int c) { return c + ((255 - c) * 128 + 127) / 255; };
    const QColor hatch(blend(body.red()), blend(body.green()), blend(body.blue()));
    const auto hatchedIn = [&](const QImage& shown, const QRect& bar, int fromFrame, int toFrame) {
        int lines = 0;
        int plain = 0;
        for (int x = int(video->ViewXOfFrame(fromFrame)); x < int(video->ViewXOfFrame(toFrame)); ++x)
            for (int yy = bar.top() + 4; yy < bar.top() + 12; ++yy) {
                lines += NearRgb(shown.pixel(x, yy), hatch, 8) ? 1 : 0;
                plain += NearRgb(shown.pixel(x, yy), body) ? 1 : 0;
            }
        return std::make_pair(lines, plain);
    };
    QTest::qWait(50);
    image = Shown(video);
    for (const auto& [name, bar, a, b] :
         {std::make_tuple("text", textBar, 10, 14), std::make_tuple("video", videoBar, 44, 49)}) {
        SCOPED_TRACE(name);
        const auto [lines, plain] = hatchedIn(image, bar, a, b);
        EXPECT_GT(lines, 8) << "hatch lines cross the locked clip";
        EXPECT_GT(plain, lines) << "between the lines the bar keeps its colour";
    }
    EXPECT_EQ(hatchedIn(image, planeBar, 55, 59).first, 0) << "V2 is not locked";
    ASSERT_TRUE(editor->UndoFromMenu()) << "Edit > Undo";
    EXPECT_FALSE(lowerTrack->IsLocked());
    EXPECT_TRUE(video->ClipItem(mixed.shown)->isEnabled());
}

TEST_F(SequencePanelEndToEnd, AnEdgeDragOfAClipCarryingAnEffectIsOneResizeAndTheViewerKeepsItsEffect)
{
    ASSERT_NO_FATAL_FAILURE(Open());
    ASSERT_TRUE(ShowsSource(10, 0, false, "as saved, first clip"));
    const qvtl::QvID lowerTrack = edited->VideoTracks().at(0)->ID();
    // A clip carrying an effect, its edge dragged in the window: one resize, the effect kept and
    // drawn. The first clip clicked: selected, and the panel takes the keyboard.
    QApplication::setActiveWindow(editor->window.get());
    const QPoint onClip = OnRow(video, lowerTrack, 10.5);
    QTest::mouseClick(window, Qt::LeftButton, Qt::NoModifier, video->viewport()->mapTo(editor->window.get(), onClip));
    QTRY_VERIFY_WITH_TIMEOUT(model->Selection().value(common::TypeVisualClip) == QList<qvtl::QvID>{ids.clips[0].video},
                             10000);
    QTRY_VERIFY_WITH_TIMEOUT(QApplication::focusWidget() == content, 10000);
    // "Invert" from the header's effect menu.
    QMenu* effects = editor->window->Header()->menuDazezov;
    const QStringList pathToInvert = PathTo(effects, QStringLiteral("Invert"));
    ASSERT_FALSE(pathToInvert.isEmpty()) << "the effect runtime's menu lists Invert";
    QMenuBar* bar = editor->window->Header()->menuBar;
    ASSERT_TRUE(bar && bar->isVisible());
    const int base = Stack().count();
    ASSERT_TRUE(PickFromMenus(
        [&] {
            QTest::mouseClick(bar, Qt::LeftButton, Qt::NoModifier, bar->actionGeometry(effects->menuAction()).center());
        },
        pathToInvert));
    QTRY_COMPARE_WITH_TIMEOUT(Stack().count(), base + 1, 15000);
    const auto clip = edited->FindSequenceObjectByID(ids.clips[0].video);
    ASSERT_TRUE(clip);
    ASSERT_EQ(clip->Dazezov().size(), 1u);
    ASSERT_TRUE(ShowsSource(10, 0, true, "first clip inverted"));

    // The new effect is what is selected now: the clip clicked again (no double click), then its
    // end edge, just inside it, dragged five frames left: pressed, moved in steps and let go.
    QTest::qWait(QApplication::doubleClickInterval() + 50);
    QTest::mouseClick(window, Qt::LeftButton, Qt::NoModifier, video->viewport()->mapTo(editor->window.get(), onClip));
    QTRY_VERIFY_WITH_TIMEOUT(model->Selection().value(common::TypeVisualClip) == QList<qvtl::QvID>{ids.clips[0].video},
                             10000);
    QWidget* port = video->viewport();
    const QPoint from(int(std::lround(video->ViewXOfFrame(20))) - 3, onClip.y());
    const QPoint to(int(std::lround(video->ViewXOfFrame(15))) - 3, onClip.y());
    ASSERT_NO_FATAL_FAILURE(WindowDrag(port, from, to));
    ASSERT_EQ(Stack().index(), base + 2) << "one undo step";
    EXPECT_TRUE(Stack().text(base + 1).startsWith("Resize Clip")) << Stack().text(base + 1).toStdString();
    EXPECT_EQ(clip->EndFrame(), 15);
    ASSERT_EQ(clip->Dazezov().size(), 1u);
    EXPECT_TRUE(ShowsSource(10, 0, true, "the shortened clip still inverted"));
    ASSERT_TRUE(ShowsSource(65, 2, false, "the third clip as it was")) << "the viewer still renders after the drag";

    // Edit > Undo from the menu bar: the clip's end back, still inverted.
    auto* header = editor->window->Header();
    ASSERT_TRUE(PickFromMenus(
        [&] {
            QTest::mouseClick(bar, Qt::LeftButton, Qt::NoModifier,
                              bar->actionGeometry(header->menuEdit->menuAction()).center());
        },
        {header->actionUndo->text()}))
        << "Edit > Undo";
    EXPECT_EQ(Stack().index(), base + 1);
    EXPECT_EQ(clip->EndFrame(), 20);
    ASSERT_EQ(clip->Dazezov().size(), 1u);
    EXPECT_TRUE(ShowsSource(18, 0, true, "the clip's frames back, inverted"));
}
