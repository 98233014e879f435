// The track headers beside the timelines, in the real panel: the header widgets' form, their
// switches as undo steps (and the envelope toggle as none), renaming, the columns' row order
// and layout, reordering by dragging one header onto another, the track menu, and the track
// options button that sets the row sizes of headers and timelines alike.

#include "sequence/SequenceModelFixture.h"
#include "sequence/SequenceWidgetSupport.h"

#include "support/BoxAnswerer.h"
#include "support/ModalDialogAnswer.h"
#include "support/SentMouse.h"

#include "commands/InsertTrackCmd.h"
#include "commands/RemoveTrackCmd.h"
#include "common/CommandProcessor.h"
#include "common/FieldChangeMsg.h"
#include "common/InsertMsg.h"
#include "composition/dragdrop/DropManager.h"
#include "engines/kivo/ElidedLabel.h"
#include "engines/ledra/sequence/AssetAudioObject.h"
#include "engines/ledra/sequence/AudioTrack.h"
#include "engines/ledra/sequence/EditorSequence.h"
#include "engines/ledra/sequence/VideoTrack.h"
#include "sequence/EditorSequenceWidget.h"
#include "sequence/timeline/SequenceTimelineGpxView.h"
#include "sequence/timeline/SequenceTrackGpxItem.h"
#include "sequence/timeline/headers/AudioTrackListGpxView.h"
#include "sequence/timeline/headers/AudioTrackListWidget.h"
#include "sequence/timeline/headers/TrackOptionsButton.h"
#include "sequence/timeline/headers/VideoTrackListGpxView.h"
#include "sequence/timeline/headers/VideoTrackListWidget.h"

#include <QApplication>
#include <QContextMenuEvent>
#include <QDataStream>
#include <QDrag>
#include <QGraphicsProxyWidget>
#include <QGridLayout>
#include <QInputDialog>
#include <QLabel>
#include <QMenu>
#include <QMessageBox>
#include <QMimeData>
#include <QScrollBar>
#include <QSignalSpy>
#include <QSplitter>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <QUndoStack>

#include <gtest/gtest.h>

#include <functional>

using kesp::ui::sequence::AudioTrackListWidget;
using kesp::ui::sequence::EditorSequenceWidget;
using kesp::ui::sequence::TrackListGpxView;
using kesp::ui::sequence::TrackOptionsButton;
using kesp::ui::sequence::VideoTrackListWidget;
namespace common = kesp::ui::common;
namespace ledra = kesp::ledra;

namespace {

using TrackPtr = std::shared_ptr<ledra::AbstractSequenceTrack>;

// Drives the sequence panel's track header columns with synthetic mouse, menu and drag events and
// checks the outcome in the model, in the header widgets and on the undo stack. The fixture finds
// a track's column, row and header from the track itself, and turns header positions into viewport
// points, since that is where the events are sent. Every test but the one on the bare header forms
// calls Open() first, because the panel does not exist before. Columns lay out their rows with a
// delay, so Settle() has to stand between a change of the rows and the reading of their geometry.
// Header drags pass through a static runner that DeliverDragsTo() replaces and TearDown() clears.
class TrackHeaderTest : public zdtest::SequenceModelFixture {
protected:
    /// Three tracks of each kind ("V1".."V3", "A1".."A3"), a clip on V1 and on A1; the panel
    /// shown at 900 x 800.
    void Open()
    {
        const auto sequence = project->Sequence();
        // Tops up to three instead of adding a fixed number, so tracks the base fixture already
        // made are kept and count towards the three. New ones go to the end, which leaves the
        // indices of the existing ones alone.
        while (sequence->VideoTracks().size() < 3)
            sequence->InsertVideoTrack(sequence->VideoTracks().size(), ledra::VideoTrack::Create(L"Video"));
        while (sequence->AudioTracks().size() < 3)
            sequence->InsertAudioTrack(sequence->AudioTracks().size(), ledra::AudioTrack::Create(L"Audio"));
        // Index i gets the number i + 1, so Video(0) is "V1". The rename and delete tests compare
        // dialog texts with these names.
        for (std::size_t i = 0; i < 3; ++i) {
            Video(i)->SetName(L"V" + std::to_wstring(i + 1));
            Audio(i)->SetName(L"A" + std::to_wstring(i + 1));
        }
        // Only the first track of each kind holds a clip. The delete tests need this: V1 has to
        // raise the question, while A3 and the tracks left above V1 have to count as empty.
        videoClip = Add(Video(0), 10, 30);
        audioClip = Add<ledra::AssetAudioObject>(Audio(0), 10, 30);
        // The tracks and clips are in place before the panel is made, so the first layout already
        // has every row; Settle() waits for that layout before a test measures anything.
        zdtest::ShowSequenceWidget(widget, model, 900);
        Settle();
        Record();
    }
    void TearDown() override
    {
        // The runner is static and would outlive the test, with its pointers to this panel's
        // columns and its reference to a local DragSeen. The panel goes next, while the base
        // fixture's model and project still exist.
        TrackListGpxView::SetDragRunner({});
        widget.reset();
    }

    QUndoStack& Stack() const { return *document->CommandProcessor().UndoStack(); }
    TrackListGpxView* Column(bool video) const
    {
        // The casts give both branches one common type, which the conditional operator needs.
        return video ? static_cast<TrackListGpxView*>(widget->VideoTrackList())
                     : static_cast<TrackListGpxView*>(widget->AudioTrackList());
    }
    TrackListGpxView* ColumnOf(const TrackPtr& track) const
    {
        // Whatever is not a video track counts as audio, so the audio master track is looked up in
        // the audio column as well.
        return Column(std::dynamic_pointer_cast<ledra::VideoTrack>(track) != nullptr);
    }
    QGraphicsProxyWidget* Row(const TrackPtr& track) const
    {
        // The row is a proxy that embeds the header widget in the column's scene. Positions and
        // scene geometry come from here, widget properties and children from Header().
        return static_cast<QGraphicsProxyWidget*>(ColumnOf(track)->RowItem(track));
    }
    // Gives null once a track has lost its row; the delete test relies on that after the removal
    // of V1.
    QWidget* Header(const TrackPtr& track) const { return ColumnOf(track)->HeaderWidget(track); }
    // Looks a child up by object name and type, with QToolButton as the default type. A wrong name
    // or type gives null, and the track must still have a header, as that pointer is used
    // unchecked.
    template <class Child = QToolButton>
    Child* Part(const TrackPtr& track, const char* name) const
    {
        return Header(track)->findChild<Child*>(QString::fromLatin1(name));
    }
    /// A point of a track's header, in its column's viewport.
    QPoint At(const TrackPtr& track, const QPointF& inRow) const
    {
        // Goes from row to scene to viewport coordinates, so the result already includes the
        // scroll position. It holds only until the next layout or scroll, so take it afresh after
        // either.
        return ColumnOf(track)->mapFromScene(Row(track)->mapToScene(inRow));
    }
    QPoint CentreOf(const TrackPtr& track, const char* part) const
    {
        // The part's geometry is relative to the header, and the proxy row uses the same
        // coordinates as the widget it embeds, so the centre can be handed to At() as it is.
        return At(track, QRectF(Part<QWidget>(track, part)->geometry()).center());
    }
    void ClickPart(const TrackPtr& track, const char* part) const
    {
        // The click goes to the viewport and not straight to the button, so it takes the way of a
        // real one: through the view and the proxy to the embedded widget.
        zdtest::SendClick(ColumnOf(track)->viewport(), CentreOf(track, part));
    }
    void DoubleClickName(const TrackPtr& track) const
    {
        QWidget* viewport = ColumnOf(track)->viewport();
        // Qt reports a double click as press, release, double click, release. SendClick() supplies
        // the first two and the two events after it the rest; the point is worked out once so that
        // all four hit the same spot.
        const QPoint at = CentreOf(track, "labelTrackName");
        zdtest::SendClick(viewport, at);
        zdtest::SendMouse(viewport, QEvent::MouseButtonDblClick, at, Qt::LeftButton, Qt::LeftButton);
        zdtest::SendMouse(viewport, QEvent::MouseButtonRelease, at, Qt::LeftButton, Qt::NoButton);
    }
    /// Waits for the columns' deferred layouts.
    void Settle() const
    {
        // Events queued so far are handled first, so that a layout they ask for is already pending
        // when the wait looks. A timeout after two seconds marks the test as failed but lets it
        // run on.
        QCoreApplication::processEvents();
        EXPECT_TRUE(QTest::qWaitFor(
            [&] { return !Column(true)->IsLayoutPending() && !Column(false)->IsLayoutPending(); }, 2000));
    }
    std::shared_ptr<ledra::AudioTrack> Master() const { return project->Sequence()->AudioMasterTrack(); }

    /// Opens the column's menu at `at` (viewport), notes the entries and their enabled state, and
    /// chooses `choice` (none: closes the menu) the way the keyboard does.
    QStringList Menu(TrackListGpxView* column, const QPoint& at, const QString& choice = QString()) const
    {
        QStringList shown;
        // The timer is set before the event goes out, because the menu holds sendEvent() in its
        // own event loop until it closes; the lambda runs inside that loop. If no menu pops up,
        // the returned list stays empty.
        QTimer::singleShot(0, [&] {
            auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
            if (!menu)
                return;
            QAction* chosen = nullptr;
            for (QAction* entry : menu->actions()) {
                // A disabled entry is noted as "Delete Track (off)" and a separator as "-", so a
                // test can compare a whole menu as one joined string.
                shown << (entry->isSeparator() ? QStringLiteral("-")
                                               : entry->text() + (entry->isEnabled() ? "" : " (off)"));
                // Only an enabled entry can be chosen. Asking for a disabled or absent one ends in
                // the branch below, which closes the menu and still returns the entries.
                if (!entry->isSeparator() && entry->isEnabled() && entry->text() == choice)
                    chosen = entry;
            }
            if (!chosen) {
                // Without this the menu would stay open and the call that opened it would not
                // return.
                menu->close();
                return;
            }
            menu->setActiveAction(chosen);
            QTest::keyClick(menu, Qt::Key_Return);
        });
        QContextMenuEvent event(QContextMenuEvent::Mouse, at, column->viewport()->mapToGlobal(at));
        QApplication::sendEvent(column->viewport(), &event);
        return shown;
    }

    std::unique_ptr<EditorSequenceWidget> widget;
    ClipPtr videoClip;
    ClipPtr audioClip;
};

/// What a header drag saw while it ran.
struct DragSeen {
    // Stays false if the runner was never called, which is how the tests tell that no drag started
    // and how PressAndPull() decides about the release.
    bool dragging = false;
    bool selected = false;
    QString format;
    qint32 tag = 0;
    QString idText;
    QList<QPoint> indicators;
    // The target's answer to the move event, not to the drop.
    bool accepted = false;
};

/// Runs header drags by delivering enter, move and drop events to `target`'s viewport at `at`.
void DeliverDragsTo(TrackListGpxView* source, QWidget* targetViewport, const QPoint& at, DragSeen& seen,
                    QWidget* header)
{
    // Pointers and the point are copied, but `seen` is held by reference, so it must live until
    // the drag is over. Setting a runner replaces the one before, so each case of a loop writes to
    // its own DragSeen.
    TrackListGpxView::SetDragRunner([=, &seen](QDrag* drag) {
        seen.dragging = source->IsDragging();
        // The header may be null for callers that don't care about the selected look; the flag
        // then stays false.
        seen.selected = header && header->property("selected").toBool();
        const QMimeData* mime = drag->mimeData();
        seen.format = mime->formats().value(0);
        // The payload is a 32-bit integer followed by a QString. QDataStream has no field names,
        // so the reads must keep the order in which the source view wrote them.
        QDataStream stream(mime->data(seen.format));
        stream >> seen.tag >> seen.idText;
        QDragEnterEvent enter(at, Qt::MoveAction, mime, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(targetViewport, &enter);
        QDragMoveEvent move(at, Qt::MoveAction, mime, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(targetViewport, &move);
        // Noted before the drop, which is sent even after a refused move. A target that declines
        // the move but acts on the drop would therefore still show up as a new step on the undo
        // stack.
        seen.accepted = move.isAccepted();
        QDropEvent drop(at, Qt::MoveAction, mime, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(targetViewport, &drop);
        // Gives the source view what a real QDrag::exec() would: the action carried out, or
        // IgnoreAction if the target declined the drop.
        return drop.isAccepted() ? Qt::MoveAction : Qt::IgnoreAction;
    });
}

/// A left-button press and a move of the start-drag distance at `from` in the viewport; the
/// release follows only when no drag took it, as the window system's drag does.
void PressAndPull(QWidget* viewport, const QPoint& from, const DragSeen& seen)
{
    // The pull is straight down by exactly the platform's threshold, the shortest distance that Qt
    // counts as a drag.
    const QPoint to = from + QPoint(0, QApplication::startDragDistance());
    zdtest::SendMouse(viewport, QEvent::MouseButtonPress, from, Qt::LeftButton, Qt::LeftButton);
    zdtest::SendMouse(viewport, QEvent::MouseMove, to, Qt::NoButton, Qt::LeftButton);
    // The runner is called from within the mouse move above, so `seen` is already filled in here.
    if (!seen.dragging)
        zdtest::SendMouse(viewport, QEvent::MouseButtonRelease, to, Qt::LeftButton, Qt::NoButton);
}

} // namespace

TEST_F(TrackHeaderTest, TheHeaderFormsHoldTheirCellsPropertiesAndPlaceholders)
{
    const auto sequence = project->Sequence();
    // The headers are built on their own, without the panel, so what is checked below is the state
    // their forms start in. The new track at index 0 becomes Audio(0).
    sequence->InsertAudioTrack(0, ledra::AudioTrack::Create(L"Audio"));
    struct Form {
        std::unique_ptr<QWidget> header;
        const char* name;
        int height;
        const char* style;
        const char* placeholder;
        // The QPoint holds a grid cell as (row, column), not as x and y: {1, 1} puts the graph
        // button in the second row, under the mute button at {0, 1}.
        std::vector<std::pair<const char*, QPoint>> cells;
    };
    Form forms[] = {
        {std::make_unique<VideoTrackListWidget>(model, Video(0)),
         "VideoTrackListWidget",
         31,
         "video-track-widget",
         "Video 2 (dummy text)",
         {{"toolButtonLock", {0, 0}}, {"toolButtonVisible", {0, 1}}}},
        {std::make_unique<AudioTrackListWidget>(model, Audio(0), false),
         "AudioTrackListWidget",
         51,
         "audio-track-widget",
         "Audio 2 (dummy text)",
         {{"toolButtonLock", {0, 0}}, {"toolButtonMute", {0, 1}}, {"toolButtonToggleGraph", {1, 1}}}},
    };
    for (Form& form : forms) {
        SCOPED_TRACE(form.name);
        QWidget* header = form.header.get();
        EXPECT_EQ(header->objectName(), form.name);
        EXPECT_EQ(header->size(), QSize(200, form.height));
        // The width is fixed at 200 while the height may run from 0 upwards, because the row size
        // decides it: 24 to 145 pixels in the options button test.
        EXPECT_EQ(header->minimumSize(), QSize(200, 0));
        EXPECT_EQ(header->maximumSize(), QSize(200, QWIDGETSIZE_MAX));
        EXPECT_EQ(header->focusPolicy(), Qt::ClickFocus);
        EXPECT_EQ(header->property("special-style").toString(), form.style);
        auto* grid = header->findChild<QGridLayout*>("gridLayout");
        ASSERT_TRUE(grid);
        EXPECT_EQ(grid->horizontalSpacing(), 3);
        EXPECT_EQ(grid->verticalSpacing(), 0);
        EXPECT_EQ(grid->contentsMargins(), QMargins(0, 0, 6, 0));
        auto* name = header->findChild<kesp::ui::kivo::ElidedLabel*>("labelTrackName");
        ASSERT_TRUE(name);
        EXPECT_EQ(name->text(), form.placeholder);
        EXPECT_EQ(grid->itemAtPosition(0, 2)->widget(), name);
        for (const auto& [buttonName, cell] : form.cells) {
            SCOPED_TRACE(buttonName);
            auto* button = header->findChild<QToolButton*>(buttonName);
            ASSERT_TRUE(button);
            EXPECT_EQ(grid->itemAtPosition(cell.x(), cell.y())->widget(), button);
            // The header takes the focus on a click but its buttons do not, so using a switch
            // leaves no focus on the button.
            EXPECT_EQ(button->focusPolicy(), Qt::NoFocus);
            EXPECT_TRUE(button->isCheckable());
            EXPECT_EQ(button->popupMode(), QToolButton::DelayedPopup);
            EXPECT_EQ(button->toolButtonStyle(), Qt::ToolButtonIconOnly);
            EXPECT_EQ(button->arrowType(), Qt::LeftArrow);
            EXPECT_TRUE(button->property("icon-only").toBool());
            EXPECT_TRUE(button->property("flip-icon").toBool());
        }
    }
    auto* video = forms[0].header.get();
    EXPECT_FALSE(video->findChild<QToolButton*>("toolButtonLock")->isChecked());
    EXPECT_TRUE(video->findChild<QToolButton*>("toolButtonVisible")->isChecked());
    EXPECT_EQ(video->findChild<QToolButton*>("toolButtonVisible")->property("special-style").toString(), "visible");
    auto* audio = forms[1].header.get();
    EXPECT_EQ(audio->contextMenuPolicy(), Qt::CustomContextMenu);
    // This is the form's own start value. In the panel the switch follows the track, which the
    // first assertion of the next test checks.
    EXPECT_TRUE(audio->findChild<QToolButton*>("toolButtonMute")->isChecked());
    auto* graph = audio->findChild<QToolButton*>("toolButtonToggleGraph");
    EXPECT_FALSE(graph->isChecked());
    EXPECT_EQ(graph->property("special-style").toString(), "editorTrackGraph");
    EXPECT_EQ(graph->toolTip(), "Toggle Track/Clip Envelopes");
    // The spacer sits in the row below the graph button, in the same column.
    auto* spacer = static_cast<QGridLayout*>(audio->layout())->itemAtPosition(2, 1)->spacerItem();
    ASSERT_TRUE(spacer);
    EXPECT_EQ(spacer->sizeHint(), QSize(20, 23));
}

TEST_F(TrackHeaderTest, EachSwitchIsOneStepThatUndoFollows)
{
    Open();
    struct Case {
        TrackPtr track;
        const char* button;
        const char* undoText;
        std::function<bool()> state;
    };
    // The closures below copy these pointers, so they go on asking the same track whatever happens
    // to the indices.
    const auto v1 = Video(0);
    const auto a1 = Audio(0);
    const Case cases[] = {
        {v1, "toolButtonVisible", "Set Video Track Visible", [v1] { return v1->IsVisible(); }},
        {a1, "toolButtonMute", "Set Audio Track Muted", [a1] { return a1->IsMuted(); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.button);
        QToolButton* button = Part(c.track, c.button);
        // The start value is read rather than assumed, so one loop body serves both switches
        // whichever way they stand.
        const bool before = c.state();
        ASSERT_EQ(button->isChecked(), before);
        // The index is compared and not the count, since an undone step stays in the count until
        // the next push. With index 4, the click gives 5 and the new step's text is at 4; undo
        // brings the index back to 4 while the count remains 5.
        const int count = Stack().index();
        ClickPart(c.track, c.button);
        ASSERT_EQ(Stack().index(), count + 1);
        EXPECT_EQ(Stack().text(count), c.undoText);
        EXPECT_EQ(c.state(), !before);
        EXPECT_EQ(button->isChecked(), !before);
        Stack().undo();
        EXPECT_EQ(c.state(), before);
        EXPECT_EQ(button->isChecked(), before) << "the field message sets the switch back";

        // A click to the state the track already has pushes nothing.
        const bool changedQuietly = !before;
        // The setters change the track without a message, so the switch keeps its old look. If the
        // track was visible, it is now hidden while the switch is still checked; the click
        // unchecks it, asks for what the track already is, and no step follows.
        if (std::string(c.button) == "toolButtonVisible")
            v1->SetVisible(changedQuietly);
        else
            a1->SetMuted(changedQuietly);
        const int quiet = Stack().index();
        ClickPart(c.track, c.button);
        EXPECT_EQ(button->isChecked(), changedQuietly);
        EXPECT_EQ(Stack().index(), quiet);
    }
}

TEST_F(TrackHeaderTest, LockAlwaysPushesAndClearsTheSelectionFirst)
{
    Open();
    const auto v2 = Video(1);
    // The selected clip lies on V1 while V2 gets locked, so this covers a selection outside the
    // locked track.
    Select({videoClip});
    messages.texts.clear();
    const int count = Stack().count();
    ClickPart(v2, "toolButtonLock");
    ASSERT_EQ(Stack().count(), count + 1);
    EXPECT_EQ(Stack().text(count), "Lock Track(s)");
    EXPECT_TRUE(v2->IsLocked());
    EXPECT_TRUE(Part(v2, "toolButtonLock")->isChecked());
    // The log is copied so that both searches run over the same list and their positions can be
    // compared. "S" stands for a selection message, and "F" is followed by the type and field of a
    // field change.
    const auto seen = messages.texts;
    const auto selection = std::find(seen.begin(), seen.end(), "S");
    const auto lock = std::find(seen.begin(), seen.end(), "F1201:2052");
    ASSERT_NE(selection, seen.end());
    ASSERT_NE(lock, seen.end());
    EXPECT_LT(selection - seen.begin(), lock - seen.begin());
    EXPECT_TRUE(messages.lastSelection.isEmpty() || messages.lastSelection.value(1203).isEmpty());

    ClickPart(v2, "toolButtonLock");
    EXPECT_EQ(Stack().text(count + 1), "Unlock Track(s)");
    EXPECT_FALSE(v2->IsLocked());

    // No early return: a track locked behind the switch's back is locked again as a step.
    v2->SetLocked(true);
    // Unlocking left the switch unchecked, so this click asks to lock a track that is locked
    // already. Visibility and mute push nothing in that position; the lock does.
    ClickPart(v2, "toolButtonLock");
    EXPECT_EQ(Stack().count(), count + 3);
    EXPECT_EQ(Stack().text(count + 2), "Lock Track(s)");
}

TEST_F(TrackHeaderTest, TheEnvelopeToggleSetsTheGraphModeWithoutAStep)
{
    Open();
    const auto a1 = Audio(0);
    const int count = Stack().count();
    const int index = Stack().index();
    ASSERT_EQ(a1->GraphMode(), ledra::AudioTrack::ClipGraphs);
    messages.texts.clear();
    ClickPart(a1, "toolButtonToggleGraph");
    EXPECT_EQ(a1->GraphMode(), ledra::AudioTrack::TrackGraph);
    EXPECT_TRUE(Part(a1, "toolButtonToggleGraph")->isChecked());
    // Exactly one message per toggle: the column and the timeline hear about the new mode even
    // though no command carries it.
    EXPECT_EQ(messages.Only("F1202:2003").size(), 1u);
    ClickPart(a1, "toolButtonToggleGraph");
    EXPECT_EQ(a1->GraphMode(), ledra::AudioTrack::ClipGraphs);
    // Both numbers are needed: a push onto a stack with undone steps can leave the count as it
    // was, and an undo changes only the index.
    EXPECT_EQ(Stack().count(), count);
    EXPECT_EQ(Stack().index(), index);
}

TEST_F(TrackHeaderTest, RenamingTakesTheLabelsTextAndKeepsBlanks)
{
    Open();
    const auto v1 = Video(0);
    const auto a2 = Audio(1);
    struct Case {
        TrackPtr track;
        QString entered;
        std::wstring stored;
        bool pushed;
    };
    // The order matters, because the second case expects the name the first one stored. Blanks
    // around a name are kept, while a name of nothing but blanks is dropped without a step.
    const Case cases[] = {
        {v1, " A ", L" A ", true},
        {v1, "   ", L" A ", false},
        {a2, "Dialogue", L"Dialogue", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.entered.toStdString());
        const bool video = std::dynamic_pointer_cast<ledra::VideoTrack>(c.track) != nullptr;
        const QString before = QString::fromStdWString(c.track->Name());
        const int count = Stack().count();
        QString title;
        QString label;
        QString text;
        // Takes the answer to give and the action that should open the dialog, and tells whether a
        // dialog came up. The values are copied out inside the answer, as the dialog may be gone
        // afterwards.
        const bool answered = zdtest::AnswerModalDialog<QInputDialog>(
            [&](QInputDialog* dialog) {
                title = dialog->windowTitle();
                label = dialog->labelText();
                text = dialog->textValue();
                dialog->setTextValue(c.entered);
                dialog->accept();
            },
            [&] { DoubleClickName(c.track); });
        ASSERT_TRUE(answered);
        EXPECT_EQ(title, video ? "Rename Video Track" : "Rename Audio Track");
        EXPECT_EQ(label, "Track Name: ");
        EXPECT_EQ(text, before);
        EXPECT_EQ(c.track->Name(), c.stored);
        EXPECT_EQ(Stack().count(), count + (c.pushed ? 1 : 0));
        if (c.pushed) {
            EXPECT_EQ(Stack().text(count), "Set Track Name");
            EXPECT_EQ(Part<QLabel>(c.track, "labelTrackName")->text(), QString::fromStdWString(c.stored));
        }
    }

    // A locked track and the master open nothing.
    Video(1)->SetLocked(true);
    // The explicit TrackPtr gives both list elements one type, which the braced list needs. The
    // answer rejects, so a dialog that did open would close and fail the test instead of blocking
    // it.
    for (const TrackPtr& track : {TrackPtr(Video(1)), TrackPtr(Master())}) {
        const bool answered = zdtest::AnswerModalDialog<QInputDialog>([](QInputDialog* dialog) { dialog->reject(); },
                                                                      [&] { DoubleClickName(track); });
        EXPECT_FALSE(answered);
    }
}

TEST_F(TrackHeaderTest, TheMasterHeaderShowsOnlyTheLockAndTheName)
{
    Open();
    QWidget* master = Header(Master());
    ASSERT_TRUE(master);
    // isVisible() is true only if every parent is shown too, so these checks need the panel on
    // screen and not just built.
    EXPECT_TRUE(Part(Master(), "toolButtonLock")->isVisible());
    EXPECT_TRUE(Part<QLabel>(Master(), "labelTrackName")->isVisible());
    for (const char* hidden : {"toolButtonMute", "toolButtonToggleGraph"}) {
        EXPECT_FALSE(Part(Master(), hidden)->isVisible()) << hidden;
        EXPECT_FALSE(Part(Master(), hidden)->isEnabled()) << hidden;
    }
}

TEST_F(TrackHeaderTest, RowsStackInListOrderWithTheMasterAndTheProxyRow)
{
    Open();
    // Video: index 0 at the bottom, rows touching, 48 high at the medium size.
    for (std::size_t i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(Header(Video(i))->height(), 48);
        EXPECT_EQ(Header(Audio(i))->height(), 48);
        if (i > 0) {
            // Scene y grows downwards, so the two columns mirror each other: a higher index lies
            // further up for video and further down for audio.
            EXPECT_DOUBLE_EQ(Row(Video(i))->sceneBoundingRect().bottom(), Row(Video(i - 1))->sceneBoundingRect().top());
            EXPECT_DOUBLE_EQ(Row(Audio(i))->sceneBoundingRect().top(), Row(Audio(i - 1))->sceneBoundingRect().bottom());
        }
    }
    EXPECT_DOUBLE_EQ(Row(Master())->sceneBoundingRect().top(), Row(Audio(2))->sceneBoundingRect().bottom());
    // Three tracks and the master make four; the hidden proxy row is not among them. The list runs
    // by track index and not by position, so its front is V1 although that row is the lowest.
    EXPECT_EQ(Column(false)->HeaderRows().size(), 4u);
    EXPECT_EQ(Column(false)->HeaderRows().back(), Row(Master()));
    EXPECT_EQ(Column(true)->HeaderRows().front(), Row(Video(0)));

    // The proxy row: on top of the video tracks, below the master; no space while hidden.
    for (bool video : {true, false}) {
        SCOPED_TRACE(video);
        TrackListGpxView* column = Column(video);
        column->SetProxyTrackVisible(true);
        Settle();
        const QRectF proxy = column->ProxyTrackRow()->sceneBoundingRect();
        if (video)
            EXPECT_DOUBLE_EQ(proxy.bottom(), Row(Video(2))->sceneBoundingRect().top());
        else
            EXPECT_DOUBLE_EQ(proxy.top(), Row(Master())->sceneBoundingRect().bottom());
        // With the proxy row the video column has 4 rows, 4 x 48 = 192, and the audio column with
        // its master 5, 240. Hidden again they shrink to 144 and 192.
        EXPECT_DOUBLE_EQ(column->ContentItem()->rect().height(), (video ? 4 : 5) * 48.0);
        column->SetProxyTrackVisible(false);
        Settle();
        EXPECT_DOUBLE_EQ(column->ContentItem()->rect().height(), (video ? 3 : 4) * 48.0);
    }

    // Several inserts in one pass wait for one deferred layout.
    const auto sequence = project->Sequence();
    std::vector<TrackPtr> added;
    for (int i = 0; i < 5; ++i) {
        auto track = ledra::VideoTrack::Create(sequence, L"New");
        // Each track goes in at index 0 and pushes the earlier ones up, so the last one added ends
        // as the lowest row.
        common::CommonModel::Push(model, new common::InsertTrackCmd(model, track, sequence, 0));
        added.push_back(track);
    }
    // Has to be asked before Settle(), as no events have run since the pushes. The three old rows
    // and the five new ones then make eight.
    EXPECT_TRUE(Column(true)->IsLayoutPending());
    Settle();
    EXPECT_EQ(Column(true)->HeaderRows().size(), 8u);
    EXPECT_DOUBLE_EQ(Row(added.back())->sceneBoundingRect().bottom(),
                     Column(true)->ContentItem()->sceneBoundingRect().bottom());
}

TEST_F(TrackHeaderTest, DraggingAHeaderOntoAnotherMovesTheTrackThere)
{
    Open();
    struct Case {
        bool video;
        std::size_t from;
        int onto; // -1: the empty part of the column
        bool moved;
        std::size_t to;
        bool topEdge;
    };
    // The dragged track takes the index of the track it is dropped on, and the line shows on that
    // row's far side: V1 onto V3 goes to index 2 with the line on V3's top edge. The empty part
    // means the last place, so V1 moves to index 2 while V3, already there, does not move. A track
    // dropped on itself stays too.
    const Case cases[] = {
        {true, 0, 2, true, 2, true},    {true, 2, 0, true, 0, false},  {false, 0, 2, true, 2, false},
        {false, 2, 0, true, 0, true},   {true, 1, 1, false, 0, false}, {true, 0, -1, true, 2, true},
        {true, 2, -1, false, 0, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << (c.video ? "video " : "audio ") << c.from << " onto " << c.onto);
        // Copies the tracks into a list of the common type, so `before` is a snapshot that the
        // move does not touch.
        const auto tracks = [&] {
            std::vector<TrackPtr> list;
            if (c.video)
                list.assign(project->Sequence()->VideoTracks().begin(), project->Sequence()->VideoTracks().end());
            else
                list.assign(project->Sequence()->AudioTracks().begin(), project->Sequence()->AudioTracks().end());
            return list;
        };
        const auto before = tracks();
        TrackListGpxView* column = Column(c.video);
        const TrackPtr dragged = before[c.from];
        // The empty part: above the video rows (bottom aligned), below the master (top aligned).
        const QPoint target = c.onto >= 0 ? At(before[std::size_t(c.onto)], QPointF(150, 20))
            : c.video                     ? QPoint(150, 5)
                                          : QPoint(150, column->viewport()->height() - 5);
        DragSeen seen;
        DeliverDragsTo(column, column->viewport(), target, seen, Header(dragged));
        // The spy must exist before the pull, since the whole drag runs inside PressAndPull().
        QSignalSpy shown(column, &TrackListGpxView::ShowDropIndicator);
        const int count = Stack().index();
        PressAndPull(column->viewport(), At(dragged, QPointF(150, 20)), seen);

        EXPECT_TRUE(seen.dragging);
        EXPECT_TRUE(seen.selected) << "the dragged header shows selected";
        // The selected look is only for the time of the drag: it was true when the runner read it
        // and must be gone now.
        EXPECT_FALSE(Header(dragged)->property("selected").toBool()) << "and no longer after the drag";
        EXPECT_FALSE(column->IsDragging());
        EXPECT_EQ(seen.format, common::DropManager::Format(c.video ? "sequence-video-track" : "sequence-audio-track"));
        EXPECT_EQ(seen.tag, 11);
        EXPECT_EQ(seen.idText, QString::fromStdString(dragged->ID().ToStdString()));
        if (!c.moved) {
            EXPECT_EQ(shown.count(), 0);
            EXPECT_EQ(Stack().index(), count);
            EXPECT_EQ(tracks(), before);
            continue;
        }
        ASSERT_EQ(shown.count(), 1);
        ASSERT_EQ(Stack().index(), count + 1);
        EXPECT_EQ(Stack().text(count), "Move Track");
        EXPECT_EQ(tracks().at(c.to), dragged);
        // The line stands on the edge of the target row where the track ends up (before the move).
        const TrackPtr onto = before[c.to];
        Settle();
        // The line was placed while the rows still had their old order, so the move is undone and
        // laid out before the row is measured. It also gives the next case the same starting
        // order.
        Stack().undo();
        Settle();
        const QRectF r = Row(onto)->sceneBoundingRect();
        const QPoint edge =
            column->mapToGlobal(column->mapFromScene(c.topEdge ? r.topLeft() : QPointF(r.left(), r.bottom())));
        EXPECT_EQ(shown.at(0).at(0).toPoint(), edge);
        EXPECT_EQ(tracks(), before);
    }
}

TEST_F(TrackHeaderTest, HeaderDragsThatMayNotLandAreRefused)
{
    Open();
    struct Case {
        const char* what;
        TrackPtr dragged;
        TrackListGpxView* target;
        TrackPtr onto;
    };
    const Case cases[] = {
        {"a video header over the audio column", Video(0), Column(false), Audio(1)},
        {"an audio header over the video column", Audio(0), Column(true), Video(1)},
        {"an audio header onto the master", Audio(0), Column(false), Master()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        DragSeen seen;
        // The point is worked out in the column of `onto`, which in each case is the column the
        // events go to.
        DeliverDragsTo(ColumnOf(c.dragged), c.target->viewport(), At(c.onto, QPointF(150, 20)), seen, nullptr);
        QSignalSpy shown(c.target, &TrackListGpxView::ShowDropIndicator);
        const int count = Stack().index();
        PressAndPull(ColumnOf(c.dragged)->viewport(), At(c.dragged, QPointF(150, 20)), seen);
        // The drag itself does start; it is the target that refuses it. The unchanged index below
        // also covers the drop, which is delivered regardless.
        EXPECT_TRUE(seen.dragging);
        EXPECT_FALSE(seen.accepted);
        EXPECT_EQ(shown.count(), 0);
        EXPECT_EQ(Stack().index(), count);
    }

    // The master row starts no drag.
    DragSeen seen;
    // Aimed at A2, where an audio header may land, so that only the master as the source can be
    // the reason for nothing happening.
    DeliverDragsTo(Column(false), Column(false)->viewport(), At(Audio(1), QPointF(150, 20)), seen, nullptr);
    PressAndPull(Column(false)->viewport(), At(Master(), QPointF(150, 20)), seen);
    EXPECT_FALSE(seen.dragging);

    // A drop of the format while no drag of this view runs (another program's) moves nothing.
    auto* mime = new QMimeData;
    QByteArray payload;
    // The same layout a real header drag carries, integer first and then the track's ID. Only the
    // missing drag sets it apart: from a running one, V1 dropped on V3 would move.
    QDataStream(&payload, QIODevice::WriteOnly) << qint32(11) << QString::fromStdString(Video(0)->ID().ToStdString());
    mime->setData(common::DropManager::Format("sequence-video-track"), payload);
    const int count = Stack().count();
    const QPoint at = At(Video(2), QPointF(150, 20));
    QDragEnterEvent enter(at, Qt::MoveAction, mime, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(Column(true)->viewport(), &enter);
    QDropEvent drop(at, Qt::MoveAction, mime, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(Column(true)->viewport(), &drop);
    EXPECT_EQ(Stack().count(), count);
    // The drag events do not take ownership of the data, which normally belongs to a QDrag.
    delete mime;
}

TEST_F(TrackHeaderTest, APressAtTheViewportsCornerStartsADrag)
{
    Open();
    // The audio column is top aligned: its first row covers the viewport's (0, 0).
    TrackListGpxView* column = Column(false);
    // Makes sure of the precondition: were the corner empty, no drag would be due. Qt treats
    // QPoint(0, 0) as a null point, so a press there must not be taken for no press at all.
    ASSERT_TRUE(column->RowItem(Audio(0))->sceneBoundingRect().contains(column->mapToScene(QPoint(0, 0))));
    DragSeen seen;
    // Held before the drag, because Audio(0) is a different track after the move.
    const auto a1 = Audio(0);
    DeliverDragsTo(column, column->viewport(), At(Audio(2), QPointF(150, 20)), seen, nullptr);
    PressAndPull(column->viewport(), QPoint(0, 0), seen);
    EXPECT_TRUE(seen.dragging);
    EXPECT_EQ(project->Sequence()->AudioTracks().at(2), a1) << "moved: A1 is now last";
    EXPECT_EQ(Stack().text(Stack().count() - 1), "Move Track");
}

TEST_F(TrackHeaderTest, TheTrackMenuOffersWhatTheRowAllows)
{
    Open();
    Video(2)->SetLocked(true);
    const QString all = "Insert Track|-|Delete Track|Delete Empty Tracks|-|Rename Track";
    struct Case {
        const char* what;
        bool video;
        // A function and not a point, so that the position is worked out only when its case opens
        // the menu.
        std::function<QPoint()> at;
        QString entries;
    };
    // Delete needs a row that is not the master's; rename also needs the track to be unlocked.
    // Insert and Delete Empty Tracks are offered everywhere, even off the rows.
    const Case cases[] = {
        {"a video track", true, [&] { return At(Video(1), QPointF(150, 20)); }, all},
        {"a locked track", true, [&] { return At(Video(2), QPointF(150, 20)); },
         "Insert Track|-|Delete Track|Delete Empty Tracks|-|Rename Track (off)"},
        {"no row", true, [] { return QPoint(150, 5); },
         "Insert Track|-|Delete Track (off)|Delete Empty Tracks|-|Rename Track (off)"},
        {"the master", false, [&] { return At(Master(), QPointF(150, 20)); },
         "Insert Track|-|Delete Track (off)|Delete Empty Tracks|-|Rename Track (off)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(Menu(Column(c.video), c.at()).join('|'), c.entries);
    }

    // One video track: it cannot be deleted.
    const auto sequence = project->Sequence();
    // Removes from the end, so V1 is the one that stays. Going through commands lets the column
    // learn of each removal and drop its row.
    while (sequence->VideoTracks().size() > 1)
        common::CommonModel::Push(model, new common::RemoveTrackCmd(model, sequence->VideoTracks().back(), sequence));
    Settle();
    EXPECT_EQ(Menu(Column(true), At(Video(0), QPointF(150, 20))).join('|'),
              "Insert Track|-|Delete Track (off)|Delete Empty Tracks|-|Rename Track");
}

TEST_F(TrackHeaderTest, InsertingFromTheMenuPlacesAndNamesTheNewTrack)
{
    Open();
    const auto sequence = project->Sequence();
    const auto v1 = Video(0);
    // Inserting from a row puts the new track right above it, at index 0 + 1 = 1. Its number comes
    // from the count and not from the place: three tracks were there, so it is "Video 4".
    Menu(Column(true), At(v1, QPointF(150, 20)), "Insert Track");
    ASSERT_EQ(sequence->VideoTracks().size(), 4u);
    EXPECT_EQ(sequence->VideoTracks().at(1)->Name(), L"Video 4");
    EXPECT_EQ(Stack().text(Stack().count() - 1), "Insert Track");
    Settle();
    ASSERT_TRUE(Header(sequence->VideoTracks().at(1)));
    EXPECT_EQ(Part<QLabel>(sequence->VideoTracks().at(1), "labelTrackName")->text(), "Video 4");

    for (const auto& [what, at] : std::vector<std::pair<const char*, QPoint>>{
             {"off every row", QPoint(150, Column(false)->viewport()->height() - 5)},
             {"on the master", At(Master(), QPointF(150, 20))}}) {
        SCOPED_TRACE(what);
        // Taken anew on each pass, since the pass before added a track: the names go from "Audio
        // 4" to "Audio 5". In both cases the new track must be the last one, ahead of the master,
        // which is not part of this list.
        const std::size_t n = sequence->AudioTracks().size();
        Menu(Column(false), at, "Insert Track");
        ASSERT_EQ(sequence->AudioTracks().size(), n + 1);
        EXPECT_EQ(sequence->AudioTracks().back()->Name(), L"Audio " + std::to_wstring(n + 1));
        Settle();
    }
}

TEST_F(TrackHeaderTest, DeletingATrackWithClipsAsksFirst)
{
    Open();
    const auto sequence = project->Sequence();
    // Holding the pointer keeps the track usable for a lookup after it has left the sequence.
    const auto v1 = Video(0);
    {
        // Each answerer lives in a block of its own, so its answer and its list of texts belong to
        // one menu call.
        zdtest::BoxAnswerer no(QMessageBox::No);
        const int count = Stack().count();
        Menu(Column(true), At(v1, QPointF(150, 20)), "Delete Track");
        ASSERT_EQ(no.texts.size(), 1);
        // The text names the track and counts its clips; the one clip here is the one Open() put
        // on V1.
        EXPECT_EQ(no.texts.at(0),
                  "The track 'V1' contains 1 clip(s) that will also be deleted.\n\n"
                  "Are you sure you want to continue?");
        EXPECT_EQ(Stack().count(), count);
        EXPECT_EQ(sequence->VideoTracks().size(), 3u);
    }
    {
        zdtest::BoxAnswerer yes(QMessageBox::Yes);
        const int count = Stack().count();
        Menu(Column(true), At(v1, QPointF(150, 20)), "Delete Track");
        EXPECT_EQ(yes.texts.size(), 1);
        ASSERT_EQ(Stack().count(), count + 1);
        EXPECT_EQ(Stack().text(count), "Remove Track(s)");
        EXPECT_EQ(sequence->VideoTracks().size(), 2u);
        Settle();
        EXPECT_FALSE(Header(v1));
    }
    {
        // An empty track goes without a question.
        zdtest::BoxAnswerer any(QMessageBox::No);
        const auto a3 = Audio(2);
        Menu(Column(false), At(a3, QPointF(150, 20)), "Delete Track");
        // Had a question come up, it would have been answered with No, so the texts and the track
        // count would both show it.
        EXPECT_TRUE(any.texts.isEmpty());
        EXPECT_EQ(Stack().text(Stack().count() - 1), "Remove Track(s)");
        EXPECT_EQ(sequence->AudioTracks().size(), 2u);
    }
    Settle();
    // V2 and V3 are left and neither holds a clip, yet one stays: the command does not empty the
    // sequence of video tracks.
    Menu(Column(true), At(Video(0), QPointF(150, 20)), "Delete Empty Tracks");
    EXPECT_EQ(sequence->VideoTracks().size(), 1u);
}

TEST_F(TrackHeaderTest, TheOptionsButtonSetsTheRowSizesOfHeadersAndTimelines)
{
    Open();
    auto* button = widget->findChild<TrackOptionsButton*>("toolButtonTrackOptions");
    ASSERT_TRUE(button);
    const auto sequence = project->Sequence();
    const QStringList sizes = {"Small", "Medium", "Large", "Extra Large"};
    ASSERT_TRUE(button->menu());
    QStringList titles;
    for (QAction* entry : button->menu()->actions())
        titles << entry->text();
    EXPECT_EQ(titles.join('|'), "Video Size|Audio Size|Preview Mode");
    {
        // A button of its own: no marks before the first change of its settings.
        TrackOptionsButton fresh;
        fresh.SetModel(model);
        // The checks in a new button's menus come from change messages and not from SetModel().
        for (QMenu* menu : {fresh.VideoSizeMenu(), fresh.AudioSizeMenu(), fresh.PreviewModeMenu()}) {
            for (QAction* entry : menu->actions())
                EXPECT_FALSE(entry->isChecked()) << "no marks before the first change";
        }
    }

    struct Case {
        bool video;
        int index;
        int code;
        int height;
    };
    // Entry i stands for the code 1000 + i, and the codes give heights of 24, 48, 80 and 145. The
    // panel opens at the medium size and every case picks a size other than the current one, as
    // each expects exactly one message.
    const Case cases[] = {
        {true, 2, 1002, 80}, {true, 0, 1000, 24}, {false, 3, 1003, 145}, {false, 0, 1000, 24}, {false, 1, 1001, 48}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << (c.video ? "video " : "audio ") << c.code);
        messages.texts.clear();
        const int count = Stack().count();
        QMenu* menu = c.video ? button->VideoSizeMenu() : button->AudioSizeMenu();
        ASSERT_EQ(menu->actions().at(c.index)->text(), sizes.at(c.index));
        menu->actions().at(c.index)->trigger();
        EXPECT_EQ(c.video ? sequence->SequenceVideoTrackPreviewSize() : sequence->SequenceAudioTrackPreviewSize(),
                  c.code);
        EXPECT_EQ(Stack().count(), count) << "no undo step";
        // The first line counts all field changes of the sequence and the second only the expected
        // field; together they show that nothing else was changed.
        EXPECT_EQ(messages.Only("F1200:").size(), 1u);
        EXPECT_EQ(messages.Only(c.video ? "F1200:1214" : "F1200:1215").size(), 1u);
        EXPECT_TRUE(menu->actions().at(c.index)->isChecked());
        Settle();
        TrackListGpxView* column = Column(c.video);
        kesp::ui::sequence::SequenceTimelineGpxView* timeline = c.video
            ? static_cast<kesp::ui::sequence::SequenceTimelineGpxView*>(widget->VideoTimeline())
            : widget->AudioTimeline();
        for (std::size_t i = 0; i < 3; ++i) {
            const TrackPtr track = c.video ? TrackPtr(Video(i)) : TrackPtr(Audio(i));
            EXPECT_EQ(Header(track)->height(), c.height);
            EXPECT_DOUBLE_EQ(Row(track)->sceneBoundingRect().height(), c.height);
            // The timeline row in view pixels, as the header row.
            const QRectF rowRect = timeline->TrackRowItem(track->ID())->sceneBoundingRect();
            // An integer QRect counts both its end pixels, so a row from y = 0 to y = 80 reports a
            // height of 81; taking off 1 makes it comparable with the header.
            EXPECT_EQ(timeline->mapFromScene(rowRect).boundingRect().height() - 1, c.height);
        }
        if (!c.video) {
            // A header less than 25 pixels high has no room for the second button row, so at
            // Small, 24, the graph button is hidden, and at 48 or 145 it shows.
            EXPECT_EQ(Part(Audio(0), "toolButtonToggleGraph")->isVisible(), c.height >= 25);
            // Resizing must not lose the end where track 1 lies: audio stays scrolled to the top,
            // video to the bottom.
            EXPECT_EQ(column->verticalScrollBar()->value(), column->verticalScrollBar()->minimum());
        } else {
            EXPECT_EQ(column->verticalScrollBar()->value(), column->verticalScrollBar()->maximum());
        }
    }

    // A change made elsewhere checks the entry; other kinds of message nothing.
    sequence->SetSequenceAudioTrackPreviewSize(1002);
    // The setter above sends no message, so the test builds the one a real change would bring.
    // Type and field match the "F1200:1215" seen in the loop.
    common::FieldChangeMsg change;
    change.type = 1200;
    change.id = sequence->ID();
    change.object = sequence;
    change.field = 1215;
    model->Notify(change);
    EXPECT_TRUE(button->AudioSizeMenu()->actions().at(2)->isChecked());
    // Gives null when no entry is checked, which is a valid state to compare before and after.
    const auto checkedMode = [&] {
        QAction* checked = nullptr;
        for (QAction* entry : button->PreviewModeMenu()->actions())
            checked = entry->isChecked() ? entry : checked;
        return checked;
    };
    QAction* modeBefore = checkedMode();
    sequence->SetSequenceTrackPreviewMode(1002);
    // The mode has already changed in the sequence, but this message is no field change. If the
    // button refreshed itself on any message, the checked entry could move here.
    common::InsertMsg other(1213, boost::any(), qvtl::QvID::Null(), 1213);
    model->Notify(other);
    EXPECT_EQ(checkedMode(), modeBefore);
    Settle();

    // An entry without an integer value stores nothing: the rows could not be laid out after it.
    QAction* large = button->VideoSizeMenu()->actions().at(2);
    // The size is carried in the entry's data and not in its text or position, so text in its
    // place stands for an entry that has no usable size.
    large->setData(QStringLiteral("large"));
    const int before = sequence->SequenceVideoTrackPreviewSize();
    messages.texts.clear();
    large->trigger();
    EXPECT_EQ(sequence->SequenceVideoTrackPreviewSize(), before);
    EXPECT_TRUE(messages.Only("F1200:").empty());
}

TEST_F(TrackHeaderTest, LargeFromTheOptionsButtonsMenuResizesHeaderAndTimelineRows)
{
    Open();
    auto* button = widget->findChild<TrackOptionsButton*>("toolButtonTrackOptions");
    ASSERT_TRUE(button);
    // Walks the menus as the keyboard does: "Video Size", then "Large".
    QStringList path = {"Video Size", "Large"};
    QTimer walker;
    walker.setInterval(10);
    // The open menu keeps its own event loop running, so the walk is done from a timer: every 10
    // ms it looks at the topmost popup and takes at most one step. A tick that finds no menu, or
    // not the wanted entry, does nothing and leaves it to the next.
    QObject::connect(&walker, &QTimer::timeout, [&] {
        auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
        if (!menu || !menu->isVisible() || path.isEmpty())
            return;
        for (QAction* entry : menu->actions()) {
            if (entry->text() != path.front())
                continue;
            if (menu->activeAction() == entry && entry->menu())
                return; // waiting for the sub-menu
            // The step is struck off before the key goes out, because the key can run further
            // events, and a tick among them must not take the same step twice.
            path.pop_front();
            menu->setActiveAction(entry);
            // The right arrow opens the sub-menu of "Video Size"; Return triggers "Large".
            QTest::keyClick(menu, entry->menu() ? Qt::Key_Right : Qt::Key_Return);
            return;
        }
    });
    // Started before the click, as the click may not return until the menu is closed.
    walker.start();
    QTest::mouseClick(button, Qt::LeftButton);
    (void)QTest::qWaitFor([&] { return path.isEmpty() && !QApplication::activePopupWidget(); }, 3000);
    walker.stop();
    // An empty path means both entries were found and used; otherwise the size checks below would
    // say nothing about the menu.
    ASSERT_TRUE(path.isEmpty());
    EXPECT_EQ(project->Sequence()->SequenceVideoTrackPreviewSize(), 1002);
    Settle();
    for (std::size_t i = 0; i < 3; ++i) {
        EXPECT_EQ(Header(Video(i))->height(), 80);
        const QRectF rowRect = widget->VideoTimeline()->TrackRowItem(Video(i)->ID())->sceneBoundingRect();
        EXPECT_EQ(widget->VideoTimeline()->mapFromScene(rowRect).boundingRect().height() - 1, 80);
        EXPECT_DOUBLE_EQ(Row(Video(i))->sceneBoundingRect().height(), 80);
    }
}
