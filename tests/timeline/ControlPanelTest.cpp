// The controls panel beside a composite shot: its form, its stored settings, the object it
// follows (and keeps while pinned), its breadcrumb, its reaction to removals, the scale keys,
// the context menus of its tree and the drag-and-drop delegates it swaps per timeline kind.

#include "support/SequenceClipsFixture.h"
#include "support/ShotModelFixture.h"

#include "common/FieldChangeMsg.h"
#include "common/MimeFormat.h"
#include "common/RemoveMsg.h"
#include "common/SelectionChangedMsg.h"
#include "common/rows/PropertyIndex.h"
#include "common/rows/TreeItem.h"
#include "common/settings/KespUserPref.h"
#include "composition/actions/CompositionActions.h"
#include "composition/dragdrop/TreeDragDelegate.h"
#include "composition/dragdrop/TreeDropDelegate.h"
#include "engines/kivo/ElidedLabel.h"
#include "engines/kivo/MiniSplitter.h"
#include "engines/kivo/SearchLineEdit.h"
#include "engines/ledra/sequence/AudioTrack.h"
#include "engines/ledra/sequence/EditorSequence.h"
#include "engines/ledra/sequence/VideoTrack.h"
#include "inspector/TimelinePropertyTree.h"
#include "sequence/SequenceModel.h"
#include "sequence/tree/SequenceTreeDragDelegate.h"
#include "sequence/tree/SequenceTreeDropDelegate.h"
#include "shell/TimelineControlPanel.h"
#include "timeline/ControlPanelTimelineGraphicsView.h"
#include "timeline/ControlPanelValueGraphGraphicsView.h"
#include "timeline/ScaleControlWidget.h"
#include "timeline/TimebarGraphicsView.h"
#include "timeline/TimelineDurationSpinBox.h"
#include "timeline/TopLevelObject.h"
#include "widgets/ElidedToolButton.h"

#include <QAction>
#include <QApplication>
#include <QElapsedTimer>
#include <QLabel>
#include <QMenu>
#include <QSettings>
#include <QSlider>
#include <QStackedWidget>
#include <QTest>
#include <QTimer>
#include <QToolButton>

#include <functional>
#include <optional>

#include <gtest/gtest.h>

using namespace kesp::ui::common;
using namespace kesp::ledra;

namespace {

/// Every selection message posted on a model.
struct SelectionPosts : CommonModel::Observer {
    using CommonModel::Observer::SetObservedModel;
    // The message is only lent for the duration of the call, so a selection message is copied into
    // posts and can be examined after Notify has returned. Messages of other kinds fail the
    // dynamic_cast and are dropped.
    void OnMessage(const Message& message) override
    {
        if (const auto* selection = dynamic_cast<const SelectionChangedMsg*>(&message))
            posts.push_back(*selection);
    }
    // Copies in order of arrival, so the size also tells how many announcements were made while
    // the observer was attached.
    std::vector<SelectionChangedMsg> posts;
};

// A shot with two layers of different ranges, their rows looked up in advance. The panel itself is
// left to each test, because several of them need stored settings or actions in place before it is
// built or given a model.
class ControlPanel : public zdtest::ShotModelFixture {
protected:
    void SetUp() override
    {
        // A panel restores its splitter and timeline state from this settings group when it is
        // constructed. Clearing the group before each test keeps the state one test has stored
        // from deciding how the next one starts.
        QSettings().remove(QStringLiteral("ControlPanel"));
        BuildShot(0, 100);
        // Frames 10 to 60 lie inside the first layer's 0 to 100 and share neither end with it, so
        // a range check can tell which of the two layers a view is showing.
        second = AddLayer(AssetLayer::Create(qvtl::QvID::Null(), L"Second", 10, 60, true, true));
        // The tests compare the panel's current row with these pointers, so they check for the
        // very same row object and not for one that merely looks alike.
        layerRow = model->ItemForObject(layer->ID());
        secondRow = model->ItemForObject(second->ID());
    }
    // The panel comes back without a model and without being shown; the caller sets the model and
    // selects a layer to make it appear. The caller owns it, and it goes away at the end of the
    // caller's scope, before the fixture's members.
    std::unique_ptr<TimelineControlPanel> MakePanel()
    {
        auto panel = std::make_unique<TimelineControlPanel>(qvtl::QvID::Generate(), nullptr, nullptr);
        panel->resize(1200, 500);
        return panel;
    }
    void Select(const std::shared_ptr<AbstractLayer>& which) { SelectLayers({which}); }

    std::shared_ptr<AbstractLayer> second;
    std::shared_ptr<TreeItem> layerRow;
    std::shared_ptr<TreeItem> secondRow;
};

// QLabel and QAbstractButton have no common base class that offers text(), so each is tried in
// turn. Any other widget gives a null string, which compares equal to an empty one.
QString Text(QWidget* widget)
{
    if (auto* label = qobject_cast<QLabel*>(widget))
        return label->text();
    if (auto* button = qobject_cast<QAbstractButton*>(widget))
        return button->text();
    return {};
}

} // namespace

// Checks the freshly built form against a table, before any model is set. The names matter beyond
// this test, since other tests fetch widgets from the panel by the same object names.
TEST_F(ControlPanel, TheFormHoldsItsWidgetsWithTheirNamesPropertiesAndTexts)
{
    const auto panel = MakePanel();
    EXPECT_EQ(panel->objectName(), QStringLiteral("ControlPanelWidget"));
    EXPECT_EQ(panel->property("fill-background").toString(), QStringLiteral("panel"));
    // A null property, toolTip or text means that the aspect is not checked for that widget, not
    // that it has to be empty. The value is read only when property is set, so the two have to be
    // filled in together.
    struct Row {
        const char* name;
        const char* className;
        const char* property;
        const char* value;
        const char* toolTip;
        const char* text;
    };
    // Property values are compared as text, so a boolean property matches the entry "true" through
    // QVariant's string conversion. A widget added here also goes through the button and focus
    // checks of the loop below.
    const Row rows[] = {
        {"labelBreadcrumb", "kesp::ui::kivo::ElidedLabel", "special-style", "breadcrumb", nullptr, "Breadcrumb"},
        {"splitter", "kesp::ui::kivo::MiniSplitter", nullptr, nullptr, nullptr, nullptr},
        {"widgetTime", "QWidget", "border-bottom", "true", nullptr, nullptr},
        {"labelTimeIcon", "QLabel", "pixmap-path", ":/images/images/clock.png", nullptr, nullptr},
        {"spinBoxCurrentTime", "kesp::ui::common::TimelineDurationSpinBox", "special-style", "timeline-counter",
         nullptr, nullptr},
        {"toolButtonPin", "QToolButton", "special-style", "control-panel-pin", "Lock Selection", "P"},
        {"toolButtonTimeline", "QToolButton", "special-style", "control-panel-toggle", "Display Timeline", "T"},
        {"widgetTreeHeader", "QWidget", "special-style", "composition-layers-header", nullptr, nullptr},
        {"labelSearch", "QLabel", "pixmap-path", ":/images/images/filter.png", nullptr, nullptr},
        {"lineEditSearch", "kesp::ui::kivo::SearchLineEdit", nullptr, nullptr, nullptr, nullptr},
        {"toolButtonLargeEditors", "QToolButton", "icon-image", "file-list-large", "Use Large Editors", nullptr},
        {"toolButtonSmallEditors", "QToolButton", "icon-image", "file-list-small", "Use Small Editors", nullptr},
        {"treeViewProperties", "kesp::ui::common::TimelinePropertyTree", "special-style",
         "composition-layer-properties", nullptr, nullptr},
        {"widgetScale", "kesp::ui::common::ScaleControlWidget", "border-top", "true", nullptr, nullptr},
        {"widgetTopToolBar", "QWidget", "border-top", "true", nullptr, nullptr},
        {"toolButtonKeyFramePrevious", "QToolButton", "icon-image", "key-frame-previous",
         "Select the previous keyframe for the selected property or properties.", "Previous KeyFrame"},
        {"toolButtonKeyFrameToggle", "QToolButton", "icon-image", "key-frame-full",
         "Toggle keyframe(s) for the selected property or properties.", "Toggle KeyFrame(s)"},
        {"toolButtonKeyFrameNext", "QToolButton", "icon-image", "key-frame-next",
         "Select the next keyframe for the selected property or properties.", "Next KeyFrame"},
        {"toolButtonKeyFrameTypeLinear", "QToolButton", "icon-image", "key-frame", nullptr, nullptr},
        {"toolButtonKeyFrameTypeConstant", "QToolButton", "icon-image", "key-frame-hold", nullptr, nullptr},
        {"toolButtonKeyFrameTypeAutoSmooth", "QToolButton", "icon-image", "key-frame-easy-ease", nullptr, nullptr},
        {"toolButtonKeyFrameTypeAutoSmoothIn", "QToolButton", "icon-image", "key-frame-ease-in", nullptr, nullptr},
        {"toolButtonKeyFrameTypeAutoSmoothOut", "QToolButton", "icon-image", "key-frame-ease-out", nullptr, nullptr},
        {"toolButtonKeyFrameTypeManualBezier", "QToolButton", "icon-image", "key-frame-manual-bezier", nullptr,
         nullptr},
        {"toolButtonGraph", "kesp::ui::common::ElidedToolButton", "icon-image", "animation-graph", "Display Graph",
         "Value Graph"},
        {"toolButtonAutoZoom", "QToolButton", "icon-image", "auto-scale", nullptr, nullptr},
        {"graphicsViewTimebar", "kesp::ui::common::ControlPanelTimebarGraphicsView", nullptr, nullptr, nullptr,
         nullptr},
        {"widgetCornerSpacer", "QWidget", "border-left", "true", nullptr, nullptr},
        {"stackedWidgetTimelines", "QStackedWidget", nullptr, nullptr, nullptr, nullptr},
        {"graphicsViewTimeline", "kesp::ui::common::ControlPanelTimelineGraphicsView", "border-top", "true", nullptr,
         nullptr},
        {"graphicsViewValueGraph", "kesp::ui::common::ControlPanelValueGraphGraphicsView", "border-top", "true",
         nullptr, nullptr},
    };
    for (const Row& row : rows) {
        auto* widget = panel->findChild<QWidget*>(QString::fromLatin1(row.name));
        // A missing widget ends the whole test here, because the following lines dereference the
        // pointer. The other checks use EXPECT, so one run reports every mismatch among the
        // widgets that exist.
        ASSERT_NE(widget, nullptr) << row.name;
        // The meta-object names the most derived class that declares itself to Qt. An entry of
        // plain QWidget therefore fails once that widget is replaced by such a subclass.
        EXPECT_STREQ(widget->metaObject()->className(), row.className) << row.name;
        if (row.property) {
            EXPECT_EQ(widget->property(row.property).toString(), QString::fromLatin1(row.value)) << row.name;
        }
        if (row.toolTip) {
            EXPECT_EQ(widget->toolTip(), QString::fromLatin1(row.toolTip)) << row.name;
        }
        if (row.text) {
            EXPECT_EQ(Text(widget), QString::fromLatin1(row.text)) << row.name;
        }
        // The cast also accepts classes derived from QToolButton, which is why toolButtonGraph
        // needs its exception: it alone shows its text beside the icon. An unset icon-only
        // property reads as false, so it satisfies that exception as well.
        if (auto* button = qobject_cast<QToolButton*>(widget)) {
            EXPECT_TRUE(button->property("no-background").toBool()) << row.name;
            EXPECT_EQ(button->property("icon-only").toBool(), std::string(row.name) != "toolButtonGraph") << row.name;
        }
        // Three cases follow: the search field and the tree must take focus by click and by Tab,
        // the remaining buttons and spin boxes must refuse it, and other widgets are not checked.
        // Buttons that took focus would draw the keyboard away from the tree when clicked.
        const bool takesFocus =
            std::string(row.name) == "lineEditSearch" || std::string(row.name) == "treeViewProperties";
        if (takesFocus) {
            EXPECT_EQ(widget->focusPolicy(), Qt::StrongFocus) << row.name;
        } else if (qobject_cast<QAbstractButton*>(widget) || qobject_cast<QAbstractSpinBox*>(widget)) {
            EXPECT_EQ(widget->focusPolicy(), Qt::NoFocus) << row.name;
        }
    }
    EXPECT_EQ(panel->SearchField()->placeholderText(), QStringLiteral("Search in Controls"));
    EXPECT_FALSE(panel->SearchField()->acceptDrops());
    EXPECT_TRUE(panel->SmallEditorsButton()->isChecked());
    EXPECT_FALSE(panel->LargeEditorsButton()->isChecked());
    EXPECT_TRUE(panel->AutoZoomButton()->isChecked());
    EXPECT_EQ(panel->Breadcrumb()->height(), 22);
    EXPECT_EQ(panel->Timebar()->contextMenuPolicy(), Qt::ActionsContextMenu);
    // Focus given to the panel as a whole lands in the property tree.
    EXPECT_EQ(panel->focusProxy(), panel->PropertyTree());
    EXPECT_FALSE(panel->isVisible()) << "no model: hidden";
    EXPECT_EQ(panel->TimelineAction()->property("tracked-action-event-name").toString(),
              QStringLiteral("show controls timeline toggled"));
    EXPECT_TRUE(panel->TimelineAction()->property("track-action").toBool());
    // A tool button takes its text and tool tip from its default action, so the "T" and "Display
    // Timeline" expected in the table and the values checked on the action below are one and the
    // same source.
    EXPECT_EQ(panel->TimelineButton()->defaultAction(), panel->TimelineAction());
    EXPECT_EQ(panel->TimelineAction()->text(), QStringLiteral("T"));
    EXPECT_EQ(panel->TimelineAction()->toolTip(), QStringLiteral("Display Timeline"));
}

// Two panels in succession: the first starts from empty settings and is switched over, the second
// has to come up in the state the first one left behind.
TEST_F(ControlPanel, TheTimelineSideStartsHiddenAndItsStateIsStoredForTheNextStart)
{
    {
        // The inner block destroys this panel before the settings are read below, so whatever it
        // stores up to and including its destruction has been written by then.
        const auto panel = MakePanel();
        panel->SetModel(model);
        Select(layer);
        // No test code calls show() here: selecting a layer is enough to bring the panel up. The
        // visibility checks below depend on it, since isVisible() is false for a child as long as
        // an ancestor is hidden.
        ASSERT_TRUE(panel->isVisible());
        auto* right = panel->findChild<QWidget*>(QStringLiteral("widgetRightSplitter"));
        ASSERT_TRUE(right);
        EXPECT_FALSE(panel->TimelineAction()->isChecked()) << "nothing stored: the timeline starts hidden";
        EXPECT_FALSE(right->isVisible());
        EXPECT_FALSE(panel->ScaleWidget()->isVisible());
        // While the timeline is hidden the tree scrolls with its own bar. Once the timeline is
        // shown that bar is switched off, and the key-frame rows beside it carry the scroll bar
        // for both.
        EXPECT_EQ(panel->PropertyTree()->verticalScrollBarPolicy(), Qt::ScrollBarAsNeeded);
        QTest::mouseClick(panel->TimelineButton(), Qt::LeftButton);
        EXPECT_TRUE(panel->TimelineAction()->isChecked());
        EXPECT_TRUE(right->isVisible());
        EXPECT_TRUE(panel->ScaleWidget()->isVisible());
        EXPECT_EQ(panel->PropertyTree()->verticalScrollBarPolicy(), Qt::ScrollBarAlwaysOff);
    }
    EXPECT_EQ(KespUserPref::Value(QStringLiteral("ControlPanel"), QStringLiteral("TimelineIsVisible")).toBool(), true);
    EXPECT_TRUE(KespUserPref::Contains(QStringLiteral("ControlPanel"), QStringLiteral("SplitterState")));
    const auto next = MakePanel();
    // Checked before a model is set: the stored state is restored by the constructor and does not
    // wait for a shot or a selection.
    EXPECT_TRUE(next->TimelineAction()->isChecked());
    next->SetModel(model);
    Select(layer);
    EXPECT_TRUE(next->findChild<QWidget*>(QStringLiteral("widgetRightSplitter"))->isVisible());
}

// Values of the wrong kind in the settings must count as nothing stored, so the timeline stays
// hidden as on a first start.
TEST_F(ControlPanel, StoredSettingsThatDoNotConvertLeaveTheSplitterAndHideTheTimeline)
{
    const QString group = QStringLiteral("ControlPanel");
    // A bare QVariant::toBool() would not do for reading these: it turns the text "maybe" and the
    // number 2.5 into true, and the timeline would open. The panel has to reject what is not
    // really a boolean.
    for (const QVariant& stored : {QVariant(QStringLiteral("maybe")), QVariant(QVariantList{1, 2}), QVariant(2.5)}) {
        KespUserPref::SetValue(group, QStringLiteral("TimelineIsVisible"), stored);
        KespUserPref::SetValue(group, QStringLiteral("SplitterState"), stored);
        const auto panel = MakePanel();
        const QList<int> sizes = panel->Splitter()->sizes();
        EXPECT_FALSE(panel->TimelineAction()->isChecked()) << stored.toString().toStdString();
        EXPECT_EQ(panel->Splitter()->sizes(), sizes);
    }
    // The counterpart to the rejected values: the type alone does not decide, because the string
    // "true" has to be accepted where the string "maybe" is not.
    KespUserPref::SetValue(group, QStringLiteral("TimelineIsVisible"), QStringLiteral("true"));
    EXPECT_TRUE(MakePanel()->TimelineAction()->isChecked()) << "a settings file keeps a bool as text";
}

TEST_F(ControlPanel, ThePanelShowsOnlyWhileItShowsAnObjectAndFollowsTheSelection)
{
    const auto panel = MakePanel();
    panel->SetModel(model);
    // Even an explicit show() must not bring up a panel that has no object. With a layer selected
    // it appears without another call.
    panel->show();
    EXPECT_FALSE(panel->isVisible()) << "nothing selected, nothing shown";
    EXPECT_FALSE(panel->CurrentRow());

    Select(layer);
    EXPECT_TRUE(panel->isVisible());
    EXPECT_EQ(panel->CurrentRow(), layerRow);
    // The key-frame rows are rooted at the same row as the panel and take over the range of its
    // layer, here frames 0 to 100.
    EXPECT_EQ(panel->KeyFrameRows()->RootItem(), layerRow);
    EXPECT_EQ(panel->KeyFrameRows()->ObjectRange().first, 0);
    EXPECT_EQ(panel->KeyFrameRows()->ObjectRange().last, 100);

    // An empty selection keeps the object; another layer replaces it with its range.
    SelectionChangedMsg none({}, 1000, qvtl::QvID::Null(), 0, 0);
    // The message goes out by hand with an empty selection. Clicking into empty space would
    // otherwise blank the panel in the middle of an edit.
    model->Notify(none);
    EXPECT_EQ(panel->CurrentRow(), layerRow);
    EXPECT_TRUE(panel->isVisible());
    Select(second);
    EXPECT_EQ(panel->CurrentRow(), secondRow);
    // The three views have different classes, and a braced list in a range-for needs a single
    // element type, hence the casts to their common base. All three must agree on the range, or
    // the time bar and the key frames would be drawn against different frames.
    for (AbstractTimelineGpxView* view : {static_cast<AbstractTimelineGpxView*>(panel->Timebar()),
                                          static_cast<AbstractTimelineGpxView*>(panel->KeyFrameRows()),
                                          static_cast<AbstractTimelineGpxView*>(panel->ValueGraph())}) {
        EXPECT_EQ(view->ObjectRange().first, 10);
        EXPECT_EQ(view->ObjectRange().last, 60);
    }

    // A new model starts again hidden, without an object.
    panel->SetModel(nullptr);
    // A null model is a valid argument and puts the panel back into its initial state: hidden, no
    // current row and an empty breadcrumb.
    EXPECT_FALSE(panel->isVisible());
    EXPECT_FALSE(panel->CurrentRow());
    EXPECT_TRUE(panel->Breadcrumb()->text().isEmpty());
}

// Pinning freezes what the panel shows, not what the model has selected. The two drift apart while
// the pin is set, and releasing it must bring them together again.
TEST_F(ControlPanel, APinnedPanelKeepsItsObjectAndUnpinningCatchesUpAndReannouncesTheSelection)
{
    const auto panel = MakePanel();
    panel->SetModel(model);
    Select(layer);
    panel->PinButton()->setChecked(true);
    EXPECT_TRUE(panel->KeyFrameRows()->IsPinned());
    Select(second);
    EXPECT_EQ(panel->CurrentRow(), layerRow) << "pinned: the first layer stays";

    // The observer is attached only after the second layer was selected, so the single post
    // counted below can come from nothing but the unpinning.
    SelectionPosts posts;
    posts.SetObservedModel(model);
    panel->PinButton()->setChecked(false);
    // No new selection is made after unpinning; the panel has to fetch the model's present
    // selection by itself.
    EXPECT_EQ(panel->CurrentRow(), secondRow);
    ASSERT_EQ(posts.posts.size(), 1u);
    const SelectionChangedMsg& post = posts.posts.front();
    // The post repeats the model's complete selection but names no primary object, so its primary
    // ID is null. Modifiers and command are zero, as no click or key lies behind it.
    EXPECT_EQ(post.selection, model->Selection());
    EXPECT_TRUE(post.selection.value(TypeAssetLayer).contains(second->ID()));
    EXPECT_EQ(post.primaryType, 1000);
    EXPECT_TRUE(post.primaryID.IsNull());
    EXPECT_EQ(post.modifiers, 0);
    EXPECT_EQ(post.command, 0);
    EXPECT_TRUE(post.broadcast);
    posts.Detach();
}

// Removal is the one case in which a pin does not hold: a panel pinned to an object that is gone
// would have nothing left to show. Removing any other object must leave object, pin and visibility
// alone.
TEST_F(ControlPanel, RemovingTheShownObjectClearsUnpinsAndHidesAndAnotherRemovalChangesNothing)
{
    const auto panel = MakePanel();
    panel->SetModel(model);
    Select(layer);
    panel->PinButton()->setChecked(true);

    // boost::any finds a value only under the exact type it was stored with. The cast fixes that
    // type as a shared pointer to AbstractLayer, whatever the static type of the variable.
    RemoveMsg other(TypeAssetLayer, second->ID(), boost::any(std::static_pointer_cast<AbstractLayer>(second)));
    model->Notify(other);
    EXPECT_EQ(panel->CurrentRow(), layerRow);
    EXPECT_TRUE(panel->PinButton()->isChecked());
    EXPECT_TRUE(panel->isVisible());

    RemoveMsg shown(TypeAssetLayer, layer->ID(), boost::any(std::static_pointer_cast<AbstractLayer>(layer)));
    model->Notify(shown);
    EXPECT_FALSE(panel->CurrentRow());
    // The pin has to go along with the object, since a panel that stayed pinned would ignore the
    // next selection and remain empty.
    EXPECT_FALSE(panel->PinButton()->isChecked());
    EXPECT_FALSE(panel->isVisible());
}

TEST_F(ControlPanel, TheRemovalOfAShotsModelReleasesThePin)
{
    const auto panel = MakePanel();
    panel->SetModel(model);
    Select(layer);
    panel->PinButton()->setChecked(true);
    // The object in the message is empty, so the panel has nothing but the type and the shot's ID
    // to go by. Reading the object without checking it first would fail here.
    RemoveMsg gone(1803, shot->ID(), boost::any());
    model->Notify(gone);
    EXPECT_FALSE(panel->PinButton()->isChecked());
}

TEST_F(ControlPanel, TheBreadcrumbNamesTheShotTheLayerAndItsLengthInTheTimeFormat)
{
    const auto panel = MakePanel();
    panel->SetModel(model);
    // Under this format the layer's length is given as a plain count of frames: 0 to 100 gives
    // [100].
    model->SetTimeDisplayFormat(1001);
    Select(layer);
    EXPECT_EQ(panel->Breadcrumb()->text(), QStringLiteral("Shot > Layer [100]"));

    // The same 100 frames now read as four seconds, which is 25 frames to the second. The layer is
    // not selected again, so the change of format alone must rewrite the text.
    model->SetTimeDisplayFormat(1000);
    EXPECT_EQ(panel->Breadcrumb()->text(), QStringLiteral("Shot > Layer [00:00:04:00]"));

    // A rename rewrites it at once.
    layer->SetName(L"Renamed");
    FieldChangeMsg rename;
    rename.type = TypeAssetLayer;
    rename.id = layer->ID();
    rename.object = std::static_pointer_cast<AbstractLayer>(layer);
    rename.field = 3000;
    // The layer already has its new name when the message goes out. The order matters, because the
    // panel rewrites the breadcrumb on the message and would otherwise pick up the old name.
    model->Notify(rename);
    EXPECT_EQ(panel->Breadcrumb()->text(), QStringLiteral("Shot > Renamed [00:00:04:00]"));
}

// In a sequence the breadcrumb ends in the kind of the row, audio or video, and clips also get
// their length in front of it. Tracks have no length to show.
TEST_F(ControlPanel, TheSequencesBreadcrumbTellsAudioFromVideoAndGivesClipsTheirLength)
{
    zdtest::SequenceClips clips(project);
    const auto visual = clips.AddVisual(0, 40);
    const auto audio = clips.AddAudio(5, 25);
    project->Sequence()->SetName(L"Edit");
    // The clips and the sequence's name exist before the model is created and reset, so the rows
    // looked up below describe the finished sequence.
    const auto cut = kesp::ui::sequence::SequenceModel::Create(document);
    cut->SetDispatchMode(CommonModel::DispatchBroadcast);
    cut->Reset();
    cut->SetTimeDisplayFormat(1001);
    const auto panel = MakePanel();
    panel->SetModel(cut);
    struct Case {
        int kind;
        qvtl::QvID id;
        QString tail;
    };
    // The lengths are the distance between the two frames, not the end frame: the audio clip from
    // 5 to 25 gives 20, while the visual clip from 0 to 40 cannot tell the two readings apart.
    const Case cases[] = {
        {TypeVisualClip, visual->ID(), QStringLiteral(" [40] (Video)")},
        {TypeAudioClip, audio->ID(), QStringLiteral(" [20] (Audio)")},
        {TypeAudioTrack, project->Sequence()->AudioTracks().at(0)->ID(), QStringLiteral(" (Audio)")},
        {TypeVideoTrack, project->Sequence()->VideoTracks().at(0)->ID(), QStringLiteral(" (Video)")},
    };
    for (const Case& row : cases) {
        SelectionChangedMsg select(row.kind, row.id, qvtl::QvID::Null());
        cut->Notify(select);
        const auto shown = cut->ItemForObject(row.id);
        // Has to hold before the breadcrumb check, which takes the label from this row. Using the
        // row's own label keeps the expectation independent of how the fixture names its clips and
        // tracks.
        ASSERT_TRUE(shown) << row.kind;
        ASSERT_EQ(panel->CurrentRow(), shown) << row.kind;
        EXPECT_TRUE(panel->isVisible());
        EXPECT_EQ(panel->Breadcrumb()->text(), QStringLiteral("Edit > ") + shown->Label() + row.tail) << row.kind;
    }
    // The panel lets go of the sequence's model while that model is still alive.
    panel->SetModel(nullptr);
}

// The look-up reports a failure by throwing, and the panel has to absorb it: a breadcrumb that
// cannot be built becomes empty and must not break the delivery of messages.
TEST_F(ControlPanel, AnOwnerOfUnknownKindLeavesAnEmptyBreadcrumbWhileTheLookUpStillThrows)
{
    EXPECT_THROW(TopLevelObjectOf(model, nullptr), std::runtime_error);
    EXPECT_THROW(TopLevelObjectOf(nullptr, layerRow), std::runtime_error);
    const auto panel = MakePanel();
    panel->SetModel(model);
    Select(layer);
    // Makes sure there is text to lose, or the empty breadcrumb at the end would prove nothing.
    ASSERT_FALSE(panel->Breadcrumb()->text().isEmpty());
    // The layer's row loses its registration: the model no longer knows its owner.
    model->Rows().Remove(layerRow);
    FieldChangeMsg rename;
    rename.type = TypeAssetLayer;
    rename.id = layer->ID();
    rename.object = std::static_pointer_cast<AbstractLayer>(layer);
    rename.field = 3000;
    // The rename makes the panel build its breadcrumb anew, now from a row without registration.
    // An exception escaping here would pass through Notify to whoever changed the name.
    EXPECT_NO_THROW(model->Notify(rename));
    EXPECT_TRUE(panel->Breadcrumb()->text().isEmpty());
}

TEST_F(ControlPanel, TheScaleKeysMoveTheSliderOnlyWhileScalingIsEnabled)
{
    const auto panel = MakePanel();
    QSlider* slider = panel->ScaleWidget()->Slider();
    slider->setValue(50);
    panel->ScaleWidget()->setEnabled(false);
    panel->IncrementScaleAction()->trigger();
    panel->DecrementScaleAction()->trigger();
    EXPECT_EQ(slider->value(), 50);
    // Each trigger moves the slider by 5: from 50 up to 55, then twice down, over 50 to 45.
    panel->ScaleWidget()->setEnabled(true);
    panel->IncrementScaleAction()->trigger();
    EXPECT_EQ(slider->value(), 55);
    panel->DecrementScaleAction()->trigger();
    panel->DecrementScaleAction()->trigger();
    EXPECT_EQ(slider->value(), 45);
    EXPECT_TRUE(panel->actions().contains(panel->IncrementScaleAction()));
    // With this context the shortcut works while the focus is in the panel or in one of its
    // children. The action must also belong to the panel's own actions, as Qt ties the context to
    // the widget an action was added to.
    EXPECT_EQ(panel->IncrementScaleAction()->shortcutContext(), Qt::WidgetWithChildrenShortcut);
}

// The delegates follow the kind of the model, not the selection, so no layer is selected here.
// Swapping a shot for a sequence has to replace both of them.
TEST_F(ControlPanel, EachTimelineKindGetsItsOwnDragAndDropDelegates)
{
    const auto panel = MakePanel();
    panel->SetModel(model);
    EXPECT_NE(dynamic_cast<kesp::ui::composition::TreeDragDelegate*>(panel->DragDelegate()), nullptr);
    EXPECT_NE(dynamic_cast<kesp::ui::composition::TreeDropDelegate*>(panel->DropDelegate()), nullptr);
    ASSERT_NE(panel->TreeDropManager(), nullptr);

    const auto cut = kesp::ui::sequence::SequenceModel::Create(document);
    panel->SetModel(cut);
    EXPECT_NE(dynamic_cast<kesp::ui::sequence::SequenceTreeDragDelegate*>(panel->DragDelegate()), nullptr);
    EXPECT_NE(dynamic_cast<kesp::ui::sequence::SequenceTreeDropDelegate*>(panel->DropDelegate()), nullptr);
    EXPECT_TRUE(panel->InstalledActions().empty()) << "no sequence panel, no actions";
    // The sequence's tree takes effects and masks only, and nothing below its rows.
    DropManager::DropData data;
    // An empty drop carries nothing the sequence's tree could take and must be refused without an
    // error.
    EXPECT_FALSE(panel->DragDelegate()->CanDrop(data));
    EXPECT_EQ(panel->DragDelegate()->AcceptedFormats().size(), 11);
    EXPECT_FALSE(panel->DragDelegate()->AcceptedFormats().contains(MimeFormat::MediaTree()));
}

TEST_F(ControlPanel, TheShotsActionsMoveOntoTheTreeAndTheButtonsAndLeaveWithTheShot)
{
    // Declared first and so destroyed last: the host of the actions outlives the panel that has
    // them installed.
    QWidget host;
    const auto actions = kesp::ui::composition::CompositionActions::Create(model, &host, shot->ID());
    // The panel gets the shot's actions through the model, so they are set before the model is
    // handed over.
    model->SetActions(actions);
    const auto panel = MakePanel();
    panel->SetModel(model);
    // A copy of the list, which is still needed further down to check that every one of these
    // actions has left the tree.
    const std::vector<QAction*> listed = actions->ControlPanelActions();
    EXPECT_EQ(panel->InstalledActions(), listed);
    for (QAction* action : listed)
        EXPECT_TRUE(panel->PropertyTree()->actions().contains(action)) << action->text().toStdString();
    auto* previous = panel->findChild<QToolButton*>(QStringLiteral("toolButtonKeyFramePrevious"));
    auto* linear = panel->findChild<QToolButton*>(QStringLiteral("toolButtonKeyFrameTypeLinear"));
    EXPECT_EQ(previous->defaultAction(), actions->Action(kesp::ui::composition::CompositionActions::PreviousKeyframe));
    EXPECT_EQ(linear->defaultAction(), actions->KeyFrameTypeAction(QStringLiteral("Linear")));
    // The time bar uses Qt::ActionsContextMenu, so the actions added to it are at the same time
    // the entries of its context menu.
    EXPECT_TRUE(panel->Timebar()->actions().contains(
        actions->Action(kesp::ui::composition::CompositionActions::ScrollToPlayhead)));

    const auto cut = kesp::ui::sequence::SequenceModel::Create(document);
    panel->SetModel(cut);
    for (QAction* action : listed)
        EXPECT_FALSE(panel->PropertyTree()->actions().contains(action)) << action->text().toStdString();
    // A button that kept its default action would go on triggering commands of the shot while the
    // panel shows a sequence.
    EXPECT_EQ(previous->defaultAction(), nullptr);
    EXPECT_TRUE(panel->Timebar()->actions().isEmpty());
    // The model belongs to the fixture and outlives this function, while the host of the actions
    // is a local. The model therefore drops them before the host is destroyed.
    model->SetActions(nullptr);
}

namespace {

/// Opens a menu through `open` and reports the titles of the entries of the popup that
/// appeared (closing it), or nothing when none did.
std::optional<QStringList> MenuOpenedBy(const std::function<void()>& open)
{
    // No value means that no popup appeared; an empty list means that one did, but without a
    // visible entry. The tests below tell these two apart.
    std::optional<QStringList> shown;
    QTimer timer;
    timer.setInterval(20);
    // A menu run with exec() blocks inside open() in an event loop of its own. The timer still
    // fires there, so it can read the menu and close it, which lets open() return.
    QObject::connect(&timer, &QTimer::timeout, [&] {
        if (auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget())) {
            QStringList texts;
            for (QAction* action : menu->actions()) {
                if (action->isVisible() && !action->isSeparator())
                    texts.append(action->text());
            }
            shown = texts;
            menu->close();
        }
    });
    // Has to run before open(): if that call blocks, nothing after it is reached until the menu is
    // closed.
    timer.start();
    open();
    // A menu that is not modal would still be open here.
    QElapsedTimer waited;
    waited.start();
    // Skipped when the timer has already caught a menu during open(). Otherwise events are
    // processed for up to 300 ms, about fifteen ticks of the timer, so the answer that no menu
    // appeared costs that full time.
    while (!shown && waited.elapsed() < 300)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    return shown;
}

} // namespace

TEST_F(ControlPanel, ARightClickOnADisabledRowOpensNothingAndBelowTheRowsTheRootsMenu)
{
    QWidget host;
    const auto actions = kesp::ui::composition::CompositionActions::Create(model, &host, shot->ID());
    model->SetActions(actions);
    const auto panel = MakePanel();
    panel->SetModel(model);
    Select(layer);
    panel->show();
    // The test works with positions in the tree, which are meaningful only after the window is on
    // screen and its rows have been laid out.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(panel.get()));
    TimelinePropertyTree* tree = panel->PropertyTree();
    QApplication::processEvents();
    ASSERT_GT(tree->model()->rowCount(), 0);
    // The centre of the first row in viewport coordinates, the same coordinates that indexAt and
    // ShowTreeMenu are given below.
    const QPoint onFirst = tree->visualRect(tree->model()->index(0, 0)).center();

    // Every row of the shown layer disabled, as a locked layer's are.
    const std::function<void(const std::shared_ptr<TreeItem>&, bool)> enable =
        [&](const std::shared_ptr<TreeItem>& item, bool on) {
            // Descends through the whole subtree, so no enabled child is left under a disabled
            // row. It is held in a std::function because a plain lambda cannot call itself by
            // name.
            item->SetEnabled(on, model);
            for (const auto& child : item->Children())
                enable(child, on);
        };
    enable(layerRow, false);
    QApplication::processEvents();
    // Confirms that the point still hits a row and that this row is disabled. Without it, a
    // missing menu could simply mean that the click had gone elsewhere.
    ASSERT_TRUE(tree->indexAt(onFirst).isValid());
    ASSERT_FALSE(tree->indexAt(onFirst).flags() & Qt::ItemIsEnabled);
    const auto disabledMenu = MenuOpenedBy([&] { panel->ShowTreeMenu(onFirst); });
    EXPECT_FALSE(disabledMenu) << "a disabled row opens no menu: "
                               << disabledMenu.value_or(QStringList()).join(", ").toStdString();
    enable(layerRow, true);
    // Collapsing the rows leaves free room beneath them, which the second click needs.
    tree->collapseAll();
    QApplication::processEvents();

    // Two pixels above the lower edge of the viewport. The assertion after it makes sure that no
    // row reaches down that far.
    const QPoint below(10, tree->viewport()->height() - 2);
    ASSERT_FALSE(tree->indexAt(below).isValid());
    const auto rootMenu = MenuOpenedBy([&] { panel->ShowTreeMenu(below); });
    ASSERT_TRUE(rootMenu) << "below the last row: the root's menu";
    EXPECT_FALSE(rootMenu->isEmpty());
    model->SetActions(nullptr);
}
