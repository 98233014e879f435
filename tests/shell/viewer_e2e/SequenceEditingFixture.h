// The saved editing sequence of the main-window editing tests and what drives it there: two clips
// of the FFmpeg-made video on one video track, the window's sequence panel made the one that takes
// the keys, the playhead moved by a click on the panel's time ruler, and the sequence viewer's
// picture read beside its centre; the window that opens it and drives its timeline by clicks,
// keys and drags.

#pragma once

#include "SequenceVideoFixture.h"
#include "ViewerE2EFixture.h"

#include "media/MediaEndToEnd.h"

#include "common/AssetUtilities.h"
#include "common/MimeFormat.h"
#include "engines/ledra/assets/AbstractMediaBackend.h"
#include "engines/ledra/assets/AssetType.h"
#include "engines/ledra/effects/BuiltIn2DPluginQvID.h"
#include "engines/ledra/sequence/AssetAudioObject.h"
#include "engines/ledra/sequence/AssetVisualObject.h"
#include "engines/ledra/sequence/AudioTrack.h"
#include "engines/ledra/sequence/EditorSequence.h"
#include "engines/ledra/sequence/SequenceAssetInstance.h"
#include "engines/ledra/sequence/Transition.h"
#include "engines/ledra/sequence/VideoTrack.h"
#include "engines/qvmedia/QvMediaBackend.h"
#include "engines/zelk/BuiltInEffects.h"
#include "projectio/MediaHandler.h"
#include "sequence/EditorSequenceWidget.h"
#include "sequence/SequenceActions.h"
#include "sequence/SequenceModel.h"
#include "sequence/timeline/SequenceTimelineGpxView.h"
#include "sequence/timeline/SequenceTrackGpxItem.h"
#include "shell/SequenceTimelinePanel.h"
#include "shell/docking/Tab.h"
#include "timeline/TimebarGraphicsView.h"
#include "timeline/TimebarItems.h"

#include "support/SentMouse.h"

#include <QAction>
#include <QApplication>
#include <QMimeData>
#include <QScrollBar>
#include <QStyle>
#include <QStyleOptionSlider>
#include <QTest>
#include <QUndoStack>
#include <QWindow>

#include <algorithm>
#include <cmath>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace {

using namespace kesp::ui;
using namespace kesp::ledra;

/// The edition whose layout places the sequence panel in the window, with its shortcut set.
constexpr int kEdition = 6000;

struct Ids {
    qvtl::QvID sequence = qvtl::QvID::Null();
    qvtl::QvID first = qvtl::QvID::Null();
    qvtl::QvID second = qvtl::QvID::Null();
    qvtl::QvID dissolve = qvtl::QvID::Null();
    qvtl::QvID sound = qvtl::QvID::Null();
    qvtl::QvID media = qvtl::QvID::Null();
};

/// First clip 0 .. 20 from source frame 0; second clip 30 .. 60 from source frame 40, or, with
/// `dissolve`, 20 .. 50 with a cross dissolve of 10 frames centred on the cut (15 .. 25). With
/// `sound` the video has a tone and the first clip's sound lies linked to it on the first audio
/// track. With `upperTrack` an empty second video track lies above them.
inline QString WriteProject(zdtest::TempFolder& folder, Ids& ids, bool dissolve = false, bool sound = false,
                            bool upperTrack = false)
{
    zdtest::ExpectQtMessage noCoreProfile{QStringLiteral("An OpenGL Core Profile was requested")};
    SequenceVideoProject made(MakeSequenceVideo(folder, QStringLiteral("edit25.mkv"), sound), kEdition);
    const auto& project = made.project;
    const auto& sequence = made.sequence;
    const auto& media = made.media;
    while (upperTrack && sequence->VideoTracks().size() < 2)
        sequence->InsertVideoTrack(sequence->VideoTracks().size(), VideoTrack::Create(L"V2"));
    const auto& track = sequence->VideoTracks().at(0);
    const auto place = [&](int start, int end, int instanceStart) {
        auto clip = AssetVisualObject::Create(media);
        clip->SetFrames(start, end);
        clip->AssetInstance()->SetInstanceStart(instanceStart);
        track->InsertObject(clip);
        common::AssetUtilities::AddAssetInstance(project->Assets(), clip->AssetInstance());
        return clip->ID();
    };
    ids.first = place(0, 20, 0);
    ids.second = dissolve ? place(20, 50, 40) : place(30, 60, 40);
    if (dissolve) {
        auto cross =
            Transition::Create(BuiltIn2DPluginQvID::CrossDissolvePluginID, Transition::VideoTransition, 10, -5);
        track->AddTransition(cross, sequence->FindObjectByID(ids.first), sequence->FindObjectByID(ids.second));
        ids.dissolve = cross->ID();
    }
    if (sound) {
        auto tone = AssetAudioObject::Create(media);
        tone->SetFrames(0, 20);
        tone->AssetInstance()->SetInstanceStart(0);
        sequence->AudioTracks().at(0)->InsertObject(tone);
        common::AssetUtilities::AddAssetInstance(project->Assets(), tone->AssetInstance());
        const auto first = sequence->FindObjectByID(ids.first);
        first->SetLinkedObjectID(tone->ID());
        tone->SetLinkedObjectID(first->ID());
        ids.sound = tone->ID();
    }
    ids.media = media->ID();
    ids.sequence = sequence->ID();
    return made.Save(folder, QStringLiteral("editing.zavpx"));
}

/// The colour of source frame n of the video; -1 stands for no clip (no blue in the picture).
inline bool Shows(const QColor& colour, int source)
{
    if (source < 0)
        return colour.blue() < 40;
    return std::abs(colour.red() - source % 256) <= 3 && std::abs(colour.green() - (3 * source) % 256) <= 3
        && std::abs(colour.blue() - 128) <= 3;
}

/// The clips of the track as (start, end) pairs.
inline std::vector<std::pair<int, int>> Spans(const std::shared_ptr<VideoTrack>& track)
{
    std::vector<std::pair<int, int>> spans;
    for (const auto& clip : track->Objects())
        spans.emplace_back(int(clip->StartFrame()), int(clip->EndFrame()));
    return spans;
}

using Spanned = std::vector<std::pair<int, int>>;

/// The loaded project's screen, sequence panel and sequence model in the window.
struct EditorPanel {
    DazezovScreen* screen = nullptr;
    SequenceTimelinePanel* panel = nullptr;
    std::shared_ptr<sequence::SequenceModel> model;
};

/// Finds the screen, the sequence panel and its model of the project loaded in the editor; fails
/// when the window lacks the screen, the sequence panel with its content or the panel's model.
inline void FindOpenedPanel(Editor& editor, EditorPanel& out)
{
    // The screen is made as the opened project's layout is shown.
    (void)QTest::qWaitFor([&] { return (out.screen = editor.window->ExistingDazezovScreen()) != nullptr; }, 10000);
    ASSERT_TRUE(out.screen);
    QApplication::setActiveWindow(editor.window.get());
    out.panel = dynamic_cast<SequenceTimelinePanel*>(out.screen->PanelManager().Panel(common::PanelTypeEditor));
    ASSERT_TRUE(out.panel && out.panel->Content());
    out.model =
        std::dynamic_pointer_cast<sequence::SequenceModel>(out.screen->PanelManager().Model(common::PanelTypeEditor));
    ASSERT_TRUE(out.model);
}

/// Loads the project into the editor with its render services and media handler, and finds what
/// FindOpenedPanel finds.
inline void LoadIntoEditor(Editor& editor, const QString& path, EditorPanel& out)
{
    editor.document->SetMediaHandler(common::MediaHandler::Create());
    ASSERT_TRUE(OpenSavedProject(editor, path));
    FindOpenedPanel(editor, out);
}

/// An editor made for the edition with the sequence panel, with FFmpeg's media backend as the
/// default one while it lives, and what LoadIntoEditor finds in it.
struct PanelSession {
    const std::shared_ptr<tso::media::QvMediaBackend> backend = [] {
        auto made = std::make_shared<tso::media::QvMediaBackend>();
        AbstractMediaBackend::SetDefault(made);
        return made;
    }();
    const std::shared_ptr<void> restore{nullptr, [](void*) { AbstractMediaBackend::SetDefault(nullptr); }};
    // Mesa's software renderer offers no core profile to the panel of this layout that asks.
    zdtest::ExpectQtMessage noCoreProfile{QStringLiteral("An OpenGL Core Profile was requested")};
    // Before the editor, so that it outlives the effect runtime that calls it.
    common::PluginHost::UICallbacks callbacks;
    Editor editor{false, kEdition};
    EditorPanel opened;
    std::shared_ptr<kesp::zelk::PluginManager> plugins;

    /// As LoadIntoEditor, with the effect runtime made first as the editor's start-up makes it, so
    /// that the effects browser lists the program's own effects.
    void LoadWithEffects(const QString& path)
    {
        editor.document->SetMediaHandler(common::MediaHandler::Create());
        plugins = StartEffectRuntime(editor, callbacks);
        QTRY_VERIFY_WITH_TIMEOUT(plugins->HasFinishedLoading(), 30000);
        ASSERT_TRUE(editor.OpenProjectFromMenu(path)) << "File > Open... and its dialog";
        FindOpenedPanel(editor, opened);
    }
};

/// Brings the sequence panel's tab to the front, as a click on it does, and gives its video
/// timeline once that shows; null without the tab.
inline sequence::VideoTimelineGpxView* FrontTimeline(Editor& editor, SequenceTimelinePanel* panel)
{
    Tab* editorTab = nullptr;
    for (Tab* tab : editor.window->findChildren<Tab*>())
        if (tab->Panel() == panel)
            editorTab = tab;
    if (!editorTab)
        return nullptr;
    QTest::mouseClick(editorTab, Qt::LeftButton);
    sequence::VideoTimelineGpxView* timeline = panel->Content()->VideoTimeline();
    if (timeline
        && !QTest::qWaitFor([&] { return timeline->isVisible() && timeline->viewport()->width() > 200; }, 10000))
        return nullptr;
    return timeline;
}

/// A key typed into the sequence panel as a user does: a click on a bare spot of the panel's
/// track column heading, which changes nothing in the sequence, gives the panel the keys, and the
/// key goes to the widget that took them. `timeline` is the panel's timeline the key is meant for.
inline void PressPanelKey(Editor& editor, QWidget* timeline, QWidget* content, int keyCode,
                          Qt::KeyboardModifiers modifiers)
{
    ASSERT_TRUE(content->isAncestorOf(timeline));
    QApplication::setActiveWindow(editor.window.get());
    QWidget* keys = ClickBareSpotForKeys(content->findChild<QWidget*>(QStringLiteral("widgetTrackHeader")), content);
    ASSERT_TRUE(keys) << "a click on the track column's heading gives the sequence panel the keys";
    QTest::keyClick(keys, Qt::Key(keyCode), modifiers);
    QCoreApplication::processEvents();
}

/// The colour beside the centre of the view's picture: a selected clip's anchor mark sits on the
/// centre itself.
inline QColor BesideCentre(viewer::OpenGLView* view)
{
    return view->grabFramebuffer().pixelColor(view->width() / 2 + 12, view->height() / 2 + 9);
}

/// Moves the playhead to `frame` by the viewer's keys and waits until the viewer's colour beside
/// its centre is one `expected` takes; false, with the colour it read, when the playhead does not
/// come there or that colour not within a minute.
inline bool ViewerShowsAt(sequence::SequenceModel& model, viewer::OpenGLView* view, int frame,
                          const std::function<bool(const QColor&)>& expected, const std::string& what)
{
    if (!MovePlayheadTo(view, model, frame)) {
        ADD_FAILURE() << what << ": the viewer's keys did not bring the playhead to frame " << frame
                      << "; it stands at " << model.PlayheadFrame();
        return false;
    }
    const bool shown = QTest::qWaitFor([&] { return expected(BesideCentre(view)); }, 60000);
    const QColor c = BesideCentre(view);
    EXPECT_TRUE(shown) << what << ": frame " << frame << " reads " << c.red() << "," << c.green() << "," << c.blue();
    return shown;
}

/// The same for source frame `source` of the video (-1: no clip).
inline bool ShowsSourceAt(sequence::SequenceModel& model, viewer::OpenGLView* view, int frame, int source,
                          const std::string& what)
{
    return ViewerShowsAt(
        model, view, frame, [source](const QColor& c) { return Shows(c, source); },
        what + " (source frame " + std::to_string(source) + " expected)");
}

/// Clicks the sequence panel's time ruler where `frame` stands; false when the ruler does not
/// show it or the playhead did not come there. Where the playhead's handle covers that place, the
/// far end of the ruler's shown part is clicked first, as a user clicks clear of the handle he would otherwise
/// take hold of.
inline bool ClickTimeRulerAt(common::TimebarGraphicsView* ruler, sequence::SequenceModel& model, int frame, int frames)
{
    const auto place = [ruler](int f) {
        return QPoint(static_cast<int>(std::lround(ruler->ViewXOfFrame(f))), ruler->viewport()->height() / 2);
    };
    const auto click = [&](int f) {
        const QPoint at = place(f);
        if (!ruler->viewport()->rect().contains(at))
            return false;
        // Apart from the last click by more than a double click's time.
        QTest::qWait(QApplication::doubleClickInterval() + 50);
        QTest::mouseClick(ruler->viewport(), Qt::LeftButton, Qt::NoModifier, at);
        return QTest::qWaitFor([&] { return model.PlayheadFrame() == f; }, 5000);
    };
    const auto covered = [&] {
        const QGraphicsItem* handle = ruler->PlayheadHandle();
        return handle && ruler->itemAt(place(frame)) == handle;
    };
    const int first = ruler->FrameAtViewX(0) + 1;
    const int last = std::min(frames - 1, ruler->FrameAtViewX(ruler->viewport()->width()) - 1);
    if (covered() && !click(frame - first < last - frame ? last : first))
        return false;
    return click(frame);
}

/// Brings the bin forward by a click on its tab and waits until it shows the row of `asset`; the
/// bin's tree, or null when either does not come.
inline media::MediaTreeWidget* BinRowInSight(Editor& editor, DazezovScreen* screen, const qvtl::QvID& asset)
{
    if (!ShowPanelByItsTab(screen->PanelManager().Panel(common::PanelTypeMedia)))
        return nullptr;
    media::MediaPanelWidget* content = zdtest::MediaContent(editor);
    media::MediaTreeWidget* tree = content ? content->Tree() : nullptr;
    const bool shown = tree
        && QTest::qWaitFor(
                           [&] {
                               QWidget* row = tree->RowWidget(asset);
                               return row && row->isVisible();
                           },
                           20000);
    return shown ? tree : nullptr;
}

/// Makes the sequence panel the active, current panel, so that it takes the keys, by a click on
/// its tab, which brings it to the front; its video timeline as FrontTimeline gives it, once the
/// panel is the active one.
inline sequence::VideoTimelineGpxView* ActivatePanel(Editor& editor, SequenceTimelinePanel* panel)
{
    sequence::VideoTimelineGpxView* timeline = FrontTimeline(editor, panel);
    return timeline && QTest::qWaitFor([panel] { return panel->IsActive() && panel->IsCurrent(); }, 5000) ? timeline
                                                                                                          : nullptr;
}

/// "Invert" dragged from the effects browser (found by its search field) onto `at` in `viewport`
/// and let go there; false, with a failure added, when that place is out of sight or the browser
/// does not show the effect.
inline bool DropInvertAt(DazezovScreen* screen, QWidget* viewport, const QPoint& at)
{
    if (!viewport->isVisible() || !viewport->rect().contains(at)) {
        ADD_FAILURE() << "the drop's place " << at.x() << "," << at.y() << " is out of sight";
        return false;
    }
    const BrowserEntry invert = FindInBrowser(screen, QStringLiteral("Invert"));
    if (!invert.entry.isValid())
        return false;
    QuickBrowserDrag(invert.list, invert.entry, viewport, at);
    return true;
}

/// The project of WriteProject open in the window's sequence panel, which takes the keys, with
/// the sequence in the viewer; clicks and right clicks go to the window at a frame of a track's
/// row, as the window system delivers them, and drags to the video timeline's viewport.
struct ClipEditWindow {
    zdtest::TempFolder folder;
    Ids ids;
    // Made once the project is written: the writing editor has gone by then.
    std::unique_ptr<PanelSession> made;
    PanelSession* session = nullptr;
    std::shared_ptr<sequence::SequenceModel> model;
    viewer::OpenGLView* view = nullptr;
    sequence::VideoTimelineGpxView* timeline = nullptr;

    /// False, with a failure added, when a step of the opening fails. With `effects` the effect
    /// runtime is made first, as the editor's start-up makes it; with `sound` the first clip's
    /// sound lies linked to it (WriteProject).
    bool Open(bool effects = false, bool sound = false)
    {
        const QString path = WriteProject(folder, ids, false, sound);
        made = std::make_unique<PanelSession>();
        session = made.get();
        Editor& editor = session->editor;
        if (effects)
            session->LoadWithEffects(path);
        else
            LoadIntoEditor(editor, path, session->opened);
        if (!session->opened.panel || !session->opened.model)
            return false;
        model = session->opened.model;
        EXPECT_TRUE(WaitForLoadedMedia(editor)) << "the project's media loads once it is open";
        view = ShowSequenceInViewer(editor, session->opened.screen, ids.sequence);
        EXPECT_TRUE(view) << "the viewer shows the sequence";
        timeline = view ? ActivatePanel(editor, session->opened.panel) : nullptr;
        EXPECT_TRUE(timeline) << "the sequence panel is in front";
        if (!timeline)
            return false;
        const bool scrolled = ScrollTimelinesToStart(session->opened.panel->Content());
        EXPECT_TRUE(scrolled) << "the timelines scrolled to the start";
        return scrolled;
    }

    QUndoStack& Stack() { return *session->editor.Undo(); }
    std::shared_ptr<EditorSequence> Sequence() const { return model->Sequence(); }

    /// The timeline's viewport position of the frame boundary `frame` (a fraction in a frame) in
    /// the row of the video track `track`.
    QPoint InViewportAt(int track, double frame) const
    {
        sequence::SequenceTrackGpxItem* row = timeline->TrackRowItem(Sequence()->VideoTracks().at(track)->ID());
        EXPECT_TRUE(row) << "video track " << track << " has a row";
        if (!row)
            return {};
        const int y = timeline->mapFromScene(row->sceneBoundingRect().center()).y();
        return QPoint(int(std::lround(timeline->ViewXOfFrame(frame))), y);
    }

    /// The timeline's viewport position of `frame` in the row of the video track `track`.
    QPoint InViewport(int track, int frame) const { return InViewportAt(track, frame + 0.5); }

    /// The window position of `frame` in the row of the video track `track`.
    QPoint At(int track, int frame) const
    {
        return timeline->viewport()->mapTo(session->editor.window.get(), InViewport(track, frame));
    }

    /// Clicks the row of the video track `track` at the frame boundary `frame` (a fraction in a
    /// frame), with `modifiers` held.
    void ClickInRow(int track, double frame, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
    {
        const QPoint at = timeline->viewport()->mapTo(session->editor.window.get(), InViewportAt(track, frame));
        QTest::mouseClick(session->editor.window->windowHandle(), Qt::LeftButton, modifiers, at);
        QCoreApplication::processEvents();
    }

    /// Clicks `frame` in the row of the video track `track`, with `modifiers` held.
    void Click(int track, int frame, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
    {
        ClickInRow(track, frame + 0.5, modifiers);
    }

    /// Right-clicks the clip and picks `path` from its menu with the keyboard.
    bool Pick(int track, int frame, const QStringList& path)
    {
        QWindow* window = session->editor.window->windowHandle();
        const QPoint at = At(track, frame);
        return PickFromMenus([window, at] { QTest::mouseClick(window, Qt::RightButton, Qt::NoModifier, at); }, path);
    }

    /// Drags with the mouse in the row of the video track `track`, with the tool the panel holds:
    /// pressed `inside` pixels right of the frame boundary `frame` (left when negative), moved in
    /// steps by `frames` frames and let go.
    void DragInRow(int track, double frame, int inside, int frames)
    {
        QWidget* viewport = timeline->viewport();
        const QPoint from = InViewportAt(track, frame) + QPoint(inside, 0);
        const QPoint to = from + InViewportAt(track, frame + frames) - InViewportAt(track, frame);
        ASSERT_TRUE(UnderThePoint(viewport, from)) << "the dragged row lies open to the mouse";
        UserMouse(viewport, QTest::MousePress, from);
        for (int i = 1; i <= 4; ++i)
            UserMouse(viewport, QTest::MouseMove, from + (to - from) * i / 4);
        UserMouse(viewport, QTest::MouseRelease, to);
        QCoreApplication::processEvents();
    }

    void Key(int keyCode, Qt::KeyboardModifiers modifiers)
    {
        PressPanelKey(session->editor, timeline, session->opened.panel->Content(), keyCode, modifiers);
    }

    /// Turns snapping off by its key, Shift+S, so that a drag lands on the frame the mouse
    /// reaches; whether it is off.
    bool SnappingOff()
    {
        QAction* snapping = model->Actions() ? model->Actions()->SnappingAction() : nullptr;
        if (snapping && snapping->isChecked())
            Key(Qt::Key_S, Qt::ShiftModifier);
        return snapping && !snapping->isChecked();
    }

    /// Moves the playhead to `frame` by the viewer's keys; whether it came there.
    bool MovePlayhead(int frame) { return MovePlayheadTo(view, *model, frame); }

    /// Waits until the viewer at `frame` shows what `expected` takes, beside its centre.
    bool ShowsAt(int frame, const std::function<bool(const QColor&)>& expected, const std::string& what)
    {
        return ViewerShowsAt(*model, view, frame, expected, what);
    }

    std::size_t Planes() const { return model->Project()->Assets().GetByType(AssetType_Solid).size(); }
};

} // namespace
