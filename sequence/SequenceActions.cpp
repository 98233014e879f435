/*
 * Builds the sequence panel's actions and menus, keeps their enabled, visible and checked states
 * in step with the model, and runs the commands behind them. The constructor creates and wires the
 * actions; afterwards OnMessage turns model messages into state updates, while triggered actions
 * call the edit tools or change the model. The updates read selection facts gathered once per
 * Pass, so the selection must not change while one is open. The main context menu hides its
 * entries and lets the updates for the clicked place bring back those that apply. The context
 * target set by a timeline click is shared by the paste and ripple updates and by pasting itself.
 */
#include "sequence/SequenceActions.h"

#include "commands/KeyFrameActions.h"
#include "commands/ResetSelection.h"
#include "common/CommandProcessor.h"
#include "common/DataField.h"
#include "common/DataType.h"
#include "common/FieldChangeMsg.h"
#include "common/InsertMsg.h"
#include "common/MimeFormat.h"
#include "common/PanelType.h"
#include "common/RemoveMsg.h"
#include "common/SelectionChangedMsg.h"
#include "common/ShortcutsController.h"
#include "common/SignalSlotController.h"
#include "common/StepEndCall.h"
#include "common/application/KespDocument.h"
#include "common/rows/TimelineSelection.h"
#include "common/rows/TreeItem.h"
#include "composition/actions/KeyFrameSpatialTypeActionGroup.h"
#include "composition/actions/KeyFrameTemporalLockAction.h"
#include "composition/actions/KeyFrameTypeActionGroup.h"
#include "composition/actions/PresetActionSet.h"
#include "composition/tools/CompositionTools.h"
#include "dialogs/AttributeRows.h"
#include "dialogs/ConvertToCompositionDialog.h"
#include "dialogs/ProjectSettingsDialog.h"
#include "engines/ledra/assets/CompositionAsset.h"
#include "engines/ledra/assets/MediaAsset.h"
#include "engines/ledra/core/Enumerations.h"
#include "engines/ledra/core/FrameBlockList.h"
#include "engines/ledra/project/Project.h"
#include "engines/ledra/sequence/AbstractSequenceTrack.h"
#include "engines/ledra/sequence/AssetVisualObject.h"
#include "engines/ledra/sequence/EditorSequence.h"
#include "engines/ledra/sequence/SequenceAssetInstance.h"
#include "engines/ledra/sequence/TextVisualObject.h"
#include "engines/ledra/text/TextBox.h"
#include "exporter/ExportTaskManager.h"
#include "prerender/PreRenderManager.h"
#include "prerender/ProxyMediaManager.h"
#include "prerender/ProxyMediaMenu.h"
#include "prerender/ServiceMenus.h"
#include "render/RenderCache.h"
#include "render/RenderManager.h"
#include "sequence/PasteConflictsDialog.h"
#include "sequence/RippleEditTools.h"
#include "sequence/SequenceCommon.h"
#include "sequence/SequenceModel.h"
#include "sequence/SequenceTools.h"
#include "widgets/AssetPreRenderMenu.h"
#include "widgets/BlendModeActionGroup.h"
#include "widgets/ColorLabelMenu.h"
#include "widgets/ExportSequenceActionGroup.h"
#include "widgets/ObjectOptionsActionGroup.h"
#include "widgets/TransformActionGroup.h"

#include <algorithm>

#include <QAction>
#include <QActionGroup>
#include <QClipboard>
#include <QCoreApplication>
#include <QDataStream>
#include <QGuiApplication>
#include <QMenu>
#include <QMessageBox>
#include <QMimeData>
#include <QTimer>
#include <QUndoStack>
#include <QVariant>
#include <QWidget>

#include <iterator>
#include <optional>
#include <set>
#include <utility>

namespace kesp::ui::sequence {

namespace {

// An action made with this command id is not registered with the shortcut set; Make tests for it
// before calling RegisterAction.
constexpr quint32 kNoCommand = 0;

// Must stay equal to the qualified class name. The texts marked inside the class with QT_TR_NOOP
// are collected under that context, and a lookup under another one would find nothing and show the
// source text.
const char* const kContext = "kesp::ui::sequence::SequenceActions";

// Translates at run time a text that was only marked in the source. The marking macros leave the
// string as it is, which lets Make use the same text as an object name that does not vary with the
// language.
QString Translated(const char* text) { return QCoreApplication::translate(kContext, text); }

// One row per tool. The id ends up in the action's data, where OnToolTriggered reads it back; the
// text is the untranslated source; the event name is stored as a property on the action.
struct ToolSpec {
    int tool;
    const char* text;
    quint32 command;
    const char* eventName;
};

// Outside the class the translation context has to be spelled out, hence the longer macro. The
// command ids have holes that other actions fill: 2007 is used by "Snapping" and 2013 by "Ripple
// Delete Clip", so a new row must not take those.
const ToolSpec kTools[] = {
    {SequenceCommon::SelectionTool, QT_TRANSLATE_NOOP("kesp::ui::sequence::SequenceActions", "Selection Tool"), 2005,
     "editor selection tool clicked"},
    {SequenceCommon::DragTool, QT_TRANSLATE_NOOP("kesp::ui::sequence::SequenceActions", "Drag Tool"), 2006,
     "editor drag tool clicked"},
    {SequenceCommon::SliceTool, QT_TRANSLATE_NOOP("kesp::ui::sequence::SequenceActions", "Slice Tool"), 2008,
     "editor slice tool clicked"},
    {SequenceCommon::SlipTool, QT_TRANSLATE_NOOP("kesp::ui::sequence::SequenceActions", "Slip Tool"), 2009,
     "editor slip tool clicked"},
    {SequenceCommon::SlideTool, QT_TRANSLATE_NOOP("kesp::ui::sequence::SequenceActions", "Slide Tool"), 2010,
     "editor slide tool clicked"},
    {SequenceCommon::RippleEditTool, QT_TRANSLATE_NOOP("kesp::ui::sequence::SequenceActions", "Ripple Edit Tool"), 2011,
     "editor ripple edit tool clicked"},
    {SequenceCommon::RollEditTool, QT_TRANSLATE_NOOP("kesp::ui::sequence::SequenceActions", "Roll Edit Tool"), 2012,
     "editor roll edit tool clicked"},
    {SequenceCommon::RateStretchTool, QT_TRANSLATE_NOOP("kesp::ui::sequence::SequenceActions", "Rate Stretch Tool"),
     2014, "editor rate stretch tool clicked"},
    {SequenceCommon::TrackSelectTool, QT_TRANSLATE_NOOP("kesp::ui::sequence::SequenceActions", "Track Select Tool"),
     2015, "editor track select tool clicked"},
    {SequenceCommon::TrackSelectBackTool,
     QT_TRANSLATE_NOOP("kesp::ui::sequence::SequenceActions", "Track Select Back Tool"), 2016,
     "editor track select back tool clicked"},
};

// Taken from the table, so a new row also enlarges the toolActions array and the loops over it.
// With the ten rows above it is 10.
constexpr int kToolCount = int(sizeof(kTools) / sizeof(kTools[0]));

} // namespace

/// The actions, grouped as the panel uses them. The QPointer members only observe: the actions
/// belong to their Qt parents (this object, the panel widget or an action group).
struct SequenceActions::Private {
    // Only the export group is owned here; the plain actions are children of the SequenceActions
    // object and these pointers turn null when Qt deletes them.
    struct ViewGroup {
        QPointer<QAction> jumpToTime;
        QPointer<QAction> incrementScale;
        QPointer<QAction> decrementScale;
        QPointer<QAction> scrollToPlayhead;
        QPointer<QAction> setToContents;
        QPointer<QAction> setToView;
        QPointer<QAction> createCache;
        QPointer<QAction> createInOutCache;
        QPointer<QAction> clearCache;
        std::unique_ptr<common::ExportSequenceActionGroup> exportGroup;
    };
    // The two type groups are built with a null parent, so the unique_ptrs own them. Their actions
    // also sit in the two menus, which belong to the panel widget; when a group goes first, Qt
    // takes its destroyed actions out of the menus.
    struct KeyFrameGroup {
        QPointer<QAction> previous;
        QPointer<QAction> next;
        QPointer<QAction> toggle;
        std::unique_ptr<composition::KeyFrameTypeActionGroup> temporalTypes;
        std::unique_ptr<composition::KeyFrameSpatialTypeActionGroup> spatialTypes;
        QPointer<QMenu> temporalMenu;
        QPointer<QMenu> spatialMenu;
        QPointer<composition::KeyFrameTemporalLockAction> temporalLock;
    };
    // toolActions[i] is the action of kTools[i]. ToolAction relies on this shared index, so both
    // must be filled in the same order.
    struct ToolGroup {
        QPointer<QActionGroup> tools;
        QPointer<QAction> toolActions[kToolCount];
        QPointer<QAction> snapping;
        QPointer<QAction> settings;
        QPointer<QAction> syncScrolling;
    };

    // The blend and option menus show the actions of the group declared beside them. Their updates
    // let the group read the selected clips first and then show or hide the menu by its answer.
    struct ClipGroup {
        QPointer<QMenu> blendMenu;
        std::unique_ptr<common::BlendModeActionGroup> blendModes;
        QPointer<common::AssetPreRenderMenu> preRenderMenu;
        QPointer<proxy::ProxyMediaMenu> proxyMenu;
        QPointer<QAction> useProxy;
        QPointer<QMenu> optionsMenu;
        std::unique_ptr<common::ObjectOptionsActionGroup> options;
        QPointer<common::ColorLabelMenu> labelMenu;
        QPointer<QAction> plane;
        QPointer<QAction> text;
        QPointer<QAction> grade;
    };

    struct TrackGroup {
        QPointer<QAction> insert;
        QPointer<QAction> remove;
        QPointer<QAction> removeEmpty;
        QPointer<QAction> rename;
    };
    // Besides the editing actions this holds the target: where the last timeline context menu was
    // opened, or the playhead. UpdatePaste and UpdateRippleDelete judge by it, and PasteClipboard
    // both reads and rewrites it.
    struct ContextGroup {
        ContextTarget target;
        QPointer<QAction> cut;
        QPointer<QAction> copy;
        QPointer<QAction> paste;
        QPointer<QAction> duplicate;
        QPointer<QAction> reset;
        QPointer<QAction> remove;
        QPointer<QAction> removeDazezov;
        QPointer<QAction> selectAll;
        QPointer<QAction> link;
        QPointer<QAction> unlink;
        QPointer<QAction> pasteHere;
        QPointer<QAction> rippleDeleteGap;
        QPointer<QAction> rippleDeleteClip;
        QPointer<QAction> openInTrimmer;
        QPointer<QAction> slice;
        QPointer<QAction> toPointText;
        QPointer<QAction> toParagraphText;
        QPointer<QAction> createPreset;
        QPointer<QMenu> transformMenu;
        std::unique_ptr<common::TransformActionGroup> transforms;
        QPointer<QAction> removeAttributes;
        QPointer<QAction> pasteAttributes;
    };

    // Weak, so that the actions do not keep a closed model alive. Code that must have the model
    // goes through Model() or LockedModel(), which throw when it has gone; code that may do
    // without uses ModelOrNull().
    std::weak_ptr<SequenceModel> model;
    QPointer<QWidget> widget;
    QPointer<QMenu> contextMenu;
    QPointer<QMenu> treeMenu;
    QPointer<QMenu> timelineMenu;
    QPointer<QMenu> treeSubMenu;
    TrackGroup tracks;
    ContextGroup context;
    ViewGroup view;
    KeyFrameGroup keyFrames;
    ToolGroup tools;
    ClipGroup clips;
    QPointer<QAction> makeCompositeShot;
    QPointer<QAction> rename;
    QPointer<QAction> collapseAll;
    QPointer<QAction> properties;
    QPointer<QAction> speedDuration;
    QPointer<QActionGroup> nudges;

    // Null when the model has no document. Make then still creates the actions but registers no
    // shortcuts for them.
    std::shared_ptr<common::ShortcutsController> shortcuts;
    qvtl::QvID shortcutContext;

    /// An action of `text`; ctx 3 gives it Qt::WidgetWithChildrenShortcut; a command id other
    /// than 0 registers it with the shortcut set; `inWidget` adds it to the panel widget.
    QAction* Make(const char* text, QObject* owner, bool ctx3, quint32 command, bool inWidget)
    {
        auto* action = new QAction(Translated(text), owner);
        // The untranslated text serves as the object name, so a lookup by name works in any
        // interface language.
        action->setObjectName(QString::fromLatin1(text));
        if (ctx3)
            action->setShortcutContext(Qt::WidgetWithChildrenShortcut);
        // Registration happens at creation, so the shortcut set and its context id must be stored
        // before the first call of Make; actions made earlier would stay unregistered.
        if (command != kNoCommand && shortcuts)
            shortcuts->RegisterAction(command, action, shortcutContext);
        // With Qt::WidgetWithChildrenShortcut a key reaches an action only through a widget the
        // action was added to, when that widget or one of its children has the focus.
        if (inWidget && widget)
            widget->addAction(action);
        return action;
    }
    /// The same with the object name the panel's lookups use.
    QAction* MakeNamed(const char* text, const char* name, quint32 command)
    {
        // Uses the owner member rather than a parameter, so the constructor has to set it before
        // the first named action is made.
        QAction* action = Make(text, owner, true, command, true);
        // Replaces the name Make derived from the text. "Paste" and "Paste Here" both end up named
        // "paste", so a lookup by that name does not tell them apart.
        action->setObjectName(QString::fromLatin1(name));
        return action;
    }
    // The SequenceActions object itself, parent of the actions made with MakeNamed.
    QObject* owner = nullptr;

    /// The model; std::bad_weak_ptr when it has gone.
    std::shared_ptr<SequenceModel> Model() const { return std::shared_ptr<SequenceModel>(model); }

    /// What the updates read of the selected clips, gathered in one walk over them: the clip
    /// sets and the facts the clip entries are set from.
    struct ClipFacts {
        // All selected clips whatever their kind. A clip selected as a plain sequence object is in
        // this set but in neither the visual nor the audio one, so the two sizes need not add up
        // to this one.
        SequenceTools::ObjectSet objects;
        SequenceTools::ObjectSet visual;
        SequenceTools::ObjectSet audio;
        /// The selected visual clips as visual objects, in one order for the option groups and
        /// as a set for "Transform".
        std::vector<ledra::VisualObjectPtr> visualObjects;
        std::set<ledra::VisualObjectPtr> visualObjectSet;
        /// The selected text clips: how many, and the first.
        int textCount = 0;
        // A plain pointer into a clip that the visual set of the same struct holds, so it is good
        // only as long as these facts are.
        const ledra::TextVisualObject* text = nullptr;
        bool anyDazezov = false;
        /// A clip with effects, masks or attributes off their defaults.
        bool anyAttributes = false;
    };
    /// What the clip menus read of the selected visual clips' assets, resolved once per clip.
    struct AssetFacts {
        // One entry per clip, so a composition played by two selected clips appears twice; the
        // media set below keeps each asset once.
        std::vector<std::shared_ptr<ledra::CompositionAsset>> shots;
        std::set<std::shared_ptr<ledra::MediaAsset>> media;
        /// The "Use Proxy" states of the clips that can switch.
        std::set<bool> proxyUses;
    };
    /// What the clipboard holds, read once and kept until it changes: its formats and whether
    /// its single clip carries attributes worth pasting.
    struct ClipboardFacts {
        // False when the clipboard offers no data object at all, which differs from data without a
        // usable format.
        bool hasData = false;
        QStringList formats;
        bool attributesToPaste = false;
    };

    /// The selection sets the updates read, computed at most once while a pass of updates runs
    /// (the selection does not change inside one) and afresh on every read outside a pass.
    struct SelectionMemo {
        std::optional<ClipFacts> clips;
        std::optional<AssetFacts> assets;
        std::optional<std::set<std::shared_ptr<ledra::Transition>>> transitions;
        std::optional<std::set<std::shared_ptr<ledra::EffectInstance>>> effects;
        std::optional<std::set<std::shared_ptr<ledra::Mask>>> masks;
        std::optional<std::set<std::shared_ptr<common::TreeItem>>> groups;
        std::optional<std::set<std::shared_ptr<ledra::KeyFrame>>> keyFrames;
        std::optional<std::set<std::shared_ptr<common::TreeItem>>> rows;
    };
    // Meaningful only while passDepth is above zero. Outside a pass its slots still hold the last
    // result, but Memo computes them anew before handing them out.
    SelectionMemo memo;
    /// Dropped whenever the clipboard announces new data, from this client or another.
    std::optional<ClipboardFacts> clipboard;
    // How many Pass objects are alive. OnMessage opens one and UpdateAll another, giving a depth
    // of 2; the memo is kept until the count is back at 0.
    int passDepth = 0;
    /// Set while a step that changed clips runs: the states are updated once as it ends.
    std::unique_ptr<common::StepEndCall> stepEnd;
    /// Holds the memo for the updates run while it lives; the outermost one clears it.
    class Pass {
    public:
        // Opening the outermost pass also clears the memo, because reads made outside a pass leave
        // their results in the slots and those may be out of date by now.
        explicit Pass(Private& p)
            : m_p(p)
        {
            if (m_p.passDepth++ == 0)
                m_p.memo = {};
        }
        // A copy would count down in its destructor without having counted up, which would end the
        // pass too early.
        Pass(const Pass&) = delete;
        Pass& operator=(const Pass&) = delete;
        ~Pass()
        {
            if (--m_p.passDepth == 0)
                m_p.memo = {};
        }

    private:
        Private& m_p;
    };
    template <class Set, class Compute>
    const Set& Memo(std::optional<Set>& slot, Compute&& compute)
    {
        // Inside a pass a filled slot is reused; otherwise the slot is filled again. The reference
        // returned points into the slot: the next read outside a pass overwrites what it shows,
        // and the end of a pass destroys it, so callers should not keep it beyond the update they
        // are in.
        if (passDepth == 0 || !slot)
            slot = compute(*Model());
        return *slot;
    }
    const ClipFacts& Clips()
    {
        return Memo(memo.clips, [](const SequenceModel& m) { return GatherClipFacts(m); });
    }
    const AssetFacts& Assets()
    {
        // The clip facts are fetched first and captured by reference, so inside a pass the asset
        // walk builds on the set the other updates have already gathered.
        const ClipFacts& clips = Clips();
        return Memo(memo.assets, [&clips](const SequenceModel& m) { return GatherAssetFacts(m, clips); });
    }
    const ClipboardFacts& Clipboard();
    static ClipFacts GatherClipFacts(const SequenceModel& model);
    static AssetFacts GatherAssetFacts(const SequenceModel& model, const ClipFacts& clips);
    // These three are views of one ClipFacts. Inside a pass reading all of them costs one walk
    // over the selection; outside a pass each call walks it again.
    const SequenceTools::ObjectSet& Objects() { return Clips().objects; }
    const SequenceTools::ObjectSet& Visual() { return Clips().visual; }
    const SequenceTools::ObjectSet& Audio() { return Clips().audio; }
    const std::set<std::shared_ptr<ledra::Transition>>& Transitions()
    {
        return Memo(memo.transitions, [](const SequenceModel& m) { return SequenceTools::SelectedTransitions(m); });
    }
    const std::set<std::shared_ptr<ledra::EffectInstance>>& Effects()
    {
        return Memo(memo.effects,
                    [](const SequenceModel& m) { return composition::CompositionTools::SelectedEffectInstances(m); });
    }
    const std::set<std::shared_ptr<ledra::Mask>>& Masks()
    {
        return Memo(memo.masks, [](const SequenceModel& m) { return composition::CompositionTools::SelectedMasks(m); });
    }
    const std::set<std::shared_ptr<common::TreeItem>>& Groups()
    {
        return Memo(memo.groups,
                    [](const SequenceModel& m) { return composition::CompositionTools::SelectedPropertyGroups(m); });
    }
    const std::set<std::shared_ptr<ledra::KeyFrame>>& KeyFrames()
    {
        return Memo(memo.keyFrames, [](const SequenceModel& m) { return common::TimelineSelection::KeyFrames(m); });
    }
    const std::set<std::shared_ptr<common::TreeItem>>& Rows()
    {
        return Memo(memo.rows, [](const SequenceModel& m) { return common::TimelineSelection::PropertyItems(m); });
    }

    // The state updates: each reads the selection and the project and sets its actions'
    // enabled, visible and checked state.
    void UpdateCut();
    void UpdateCopy();
    void UpdatePaste();
    void UpdateDuplicate();
    void UpdateRename();
    void UpdateReset();
    void UpdateRemove();
    void UpdateRemoveDazezov();
    void UpdateSelectAll();
    void UpdateLinkUnlink();
    void UpdateMakeCompositeShot();
    void UpdateRippleDelete();
    void UpdateOpenInTrimmer();
    void UpdateSlice();
    void UpdateSpeedDuration();
    void UpdateCollapseAll();
    void UpdateConvertTextMode();
    void UpdateCreatePreset(bool treeSelectionMenu);
    void UpdateRemoveAttributes();
    void UpdatePasteAttributes();
    void UpdateProperties();
    void UpdateBlendMenu();
    void UpdateOptionsMenu();
    void UpdateTransformMenu();
    void UpdateLabelMenu();
    void UpdatePreRenderMenu();
    void UpdateProxyMenu();
    void UpdateUseProxy();
    void UpdateKeyFrameNavigation();
    bool UpdateTemporalInterpolation();
    bool UpdateSpatialInterpolation();
    void UpdateScrollToPlayhead();
    void UpdateInOutActions();
    void UpdateTimelineCache();
    void UpdateExportActions();
};

// Runs a handler and turns a std::exception into a warning box over the panel's window. Qt does
// not support exceptions leaving a slot through its event loop, so handlers that may throw are
// wrapped here. That includes the bad_weak_ptr of LockedModel; an exception not derived from
// std::exception still passes through.
template <class Handler>
void SequenceActions::Guarded(Handler&& handler)
{
    try {
        handler();
    } catch (const std::exception& error) {
        // The edit's transaction has kept what was done; the user is told why it stopped.
        QWidget* panel = PanelWidget();
        composition::CompositionTools::WarningBox(panel ? panel->window() : nullptr, QString::fromUtf8(error.what()),
                                                  QMessageBox::Ok, QString());
    }
}

SequenceActions::SequenceActions(const std::shared_ptr<SequenceModel>& model, QWidget* widget,
                                 const qvtl::QvID& shortcutContext)
    : QObject(widget)
    , d(std::make_unique<Private>())
{
    // The same exception the later accesses give for a model that has gone, so callers meet one
    // kind of failure for "no model".
    if (!model)
        throw std::bad_weak_ptr();
    d->model = model;
    d->widget = widget;
    d->shortcutContext = shortcutContext;
    const auto document = model->Document();
    // The fields from the model down to the owner are filled before any action is made, since Make
    // and MakeNamed read the widget, the shortcut set, its context and the owner.
    d->shortcuts = document ? document->ShortcutsController() : nullptr;
    d->owner = this;
    auto& p = *d;

    // The view group.
    p.view.jumpToTime = p.Make(QT_TR_NOOP("Jump To Time"), this, true, 1000, true);
    p.view.incrementScale = p.Make(QT_TR_NOOP("Increment Scale"), this, true, 1104, true);
    p.view.decrementScale = p.Make(QT_TR_NOOP("Decrement Scale"), this, true, 1105, true);
    p.view.scrollToPlayhead = p.Make(QT_TR_NOOP("Scroll To Playhead"), this, true, 1106, true);
    p.view.setToContents = p.Make(QT_TR_NOOP("Set To Contents"), this, true, 1102, true);
    p.view.setToView = p.Make(QT_TR_NOOP("Set To View"), this, true, 1103, true);
    p.view.createCache = p.Make(QT_TR_NOOP("Create Timeline Cache"), this, true, kNoCommand, true);
    p.view.createInOutCache =
        p.Make(QT_TR_NOOP("Create Timeline Cache for In-to-Out Area"), this, true, kNoCommand, true);
    p.view.clearCache = p.Make(QT_TR_NOOP("Clear Timeline Cache"), this, true, kNoCommand, true);
    // Of the view actions only this one gets a handler here; the others are handed out through the
    // accessors.
    connect(p.view.jumpToTime, &QAction::triggered, this, &SequenceActions::JumpToTime);
    p.view.exportGroup = std::make_unique<common::ExportSequenceActionGroup>();
    // The actions are added to the widget one by one because adding an action to a QActionGroup
    // does not add it to a widget.
    if (widget)
        widget->addActions(p.view.exportGroup->actions());
    connect(p.view.exportGroup.get(), &common::ExportSequenceActionGroup::ExportObjects, this,
            [this](const std::set<ledra::SequenceObjectPtr>& objects) { Guarded([&] { OnExportObjects(objects); }); });

    // The key-frame group.
    QObject* keyOwner = widget ? static_cast<QObject*>(widget) : this;
    // The key-frame actions are children of the panel widget when there is one and of this object
    // otherwise, so they have a parent either way.
    p.keyFrames.previous = p.Make(QT_TR_NOOP("Previous Keyframe"), keyOwner, true, 1115, true);
    p.keyFrames.next = p.Make(QT_TR_NOOP("Next Keyframe"), keyOwner, true, 1116, true);
    p.keyFrames.toggle = p.Make(QT_TR_NOOP("Toggle Keyframe(s)"), keyOwner, true, 1117, true);
    connect(p.keyFrames.previous, &QAction::triggered, this, &SequenceActions::OnPreviousKeyFrame);
    connect(p.keyFrames.next, &QAction::triggered, this, &SequenceActions::OnNextKeyFrame);
    connect(p.keyFrames.toggle, &QAction::triggered, this, &SequenceActions::OnToggleKeyFrames);
    p.keyFrames.temporalTypes = std::make_unique<composition::KeyFrameTypeActionGroup>(nullptr);
    p.keyFrames.spatialTypes = std::make_unique<composition::KeyFrameSpatialTypeActionGroup>(nullptr);
    p.keyFrames.temporalMenu = new QMenu(tr("Temporal Interpolation"), widget);
    p.keyFrames.temporalMenu->addActions(p.keyFrames.temporalTypes->actions());
    p.keyFrames.spatialMenu = new QMenu(tr("Spatial Interpolation"), widget);
    p.keyFrames.spatialMenu->addActions(p.keyFrames.spatialTypes->actions());
    // The handlers below capture this weak pointer instead of the model itself; a strong one
    // stored in a connection would keep the model alive as long as the action groups.
    const std::weak_ptr<SequenceModel> weak = model;
    // The context object of the connections: when it is destroyed Qt drops them, so the handlers
    // do not run after the panel has gone.
    QObject* menuContext = widget ? static_cast<QObject*>(widget) : this;
    connect(p.keyFrames.temporalTypes.get(), &composition::KeyFrameTypeActionGroup::TypeChanged, menuContext,
            [weak](ledra::KeyFrame::KeyFrameTemporalType type) {
                common::KeyFrameActions::SetTemporalType(std::shared_ptr<SequenceModel>(weak), type);
            });
    connect(p.keyFrames.spatialTypes.get(), &composition::KeyFrameSpatialTypeActionGroup::TypeChanged, menuContext,
            [weak](ledra::KeyFrame::KeyFrameSpatialType type) {
                common::KeyFrameActions::SetSpatialType(std::shared_ptr<SequenceModel>(weak), type);
            });
    p.keyFrames.temporalLock = new composition::KeyFrameTemporalLockAction(this);
    p.keyFrames.temporalLock->setShortcutContext(Qt::WidgetWithChildrenShortcut);
    if (widget)
        widget->addAction(p.keyFrames.temporalLock);
    // The checked state passed in is the one after the click, so it can be handed on as the new
    // lock state.
    connect(p.keyFrames.temporalLock, &QAction::triggered, menuContext, [weak](bool checked) {
        common::KeyFrameActions::SetTemporalControlPointsLocked(std::shared_ptr<SequenceModel>(weak), checked);
    });

    // The tool group.
    p.tools.tools = new QActionGroup(this);
    for (int i = 0; i < kToolCount; ++i) {
        const ToolSpec& spec = kTools[i];
        // The action group is passed as the parent, and Qt puts an action created with a group as
        // its parent into that group. The group is exclusive by default, so checking one tool
        // unchecks the one before it. They are added to the widget further down, all together.
        QAction* action = p.Make(spec.text, p.tools.tools, true, spec.command, false);
        action->setCheckable(true);
        // The tool id travels with the action; OnToolTriggered needs no table lookup to find which
        // tool was chosen.
        action->setData(spec.tool);
        action->setProperty("track-action", true);
        action->setProperty("tracked-action-event-name", QString::fromLatin1(spec.eventName));
        p.tools.toolActions[i] = action;
    }
    // Listens to triggered and not toggled. OnMessage checks a tool with setChecked, which does
    // not emit triggered, so following the model does not set the tool on the model again.
    connect(p.tools.tools, &QActionGroup::triggered, this, &SequenceActions::OnToolTriggered);
    p.tools.snapping = p.Make(QT_TR_NOOP("Snapping"), this, true, 2007, false);
    p.tools.snapping->setCheckable(true);
    p.tools.snapping->setProperty("trigger-on-mouse-down", true);
    connect(p.tools.snapping, &QAction::triggered, this, &SequenceActions::OnSnappingTriggered);
    p.tools.settings = p.Make(QT_TR_NOOP("Settings"), this, true, kNoCommand, false);
    // The project's settings, over the panel's window; the dialog deletes itself.
    connect(p.tools.settings, &QAction::triggered, this, [this] {
        const auto model = LockedModel();
        auto* dialog = new common::ProjectSettingsDialog(model, d->widget ? d->widget->window() : nullptr);
        dialog->exec();
    });
    // This one is made without a command id and, like the tools, joins the widget only in the
    // block below.
    p.tools.syncScrolling = p.Make(QT_TR_NOOP("Sync Scrolling"), this, true, kNoCommand, false);
    p.tools.syncScrolling->setCheckable(true);
    connect(p.tools.syncScrolling, &QAction::triggered, this, &SequenceActions::OnSyncScrollingTriggered);
    if (widget) {
        widget->addActions(p.tools.tools->actions());
        widget->addAction(p.tools.snapping);
        widget->addAction(p.tools.syncScrolling);
    }

    // The entries of the clip and editing groups that this panel already serves.
    p.makeCompositeShot = p.Make(QT_TR_NOOP("Make Composite Shot"), this, true, 53, true);
    connect(p.makeCompositeShot, &QAction::triggered, this, &SequenceActions::OnMakeCompositeShot);
    p.rename = p.Make(QT_TR_NOOP("Rename"), this, true, 10, true);
    connect(p.rename, &QAction::triggered, this, &SequenceActions::RenameAction);
    p.collapseAll = p.Make(QT_TR_NOOP("Collapse All"), this, false, kNoCommand, false);
    connect(p.collapseAll, &QAction::triggered, this, &SequenceActions::CollapseAll);
    p.properties = p.Make(QT_TR_NOOP("Properties..."), this, true, kNoCommand, true);

    // The clip group: option menus over the selected clips and the three inserts.
    p.clips.blendModes = std::make_unique<common::BlendModeActionGroup>();
    p.clips.options = std::make_unique<common::ObjectOptionsActionGroup>();
    p.clips.blendMenu = new QMenu(Translated(QT_TR_NOOP("Blend")), widget);
    p.clips.blendMenu->addActions(p.clips.blendModes->actions());
    connect(p.clips.blendModes.get(), &common::BlendModeActionGroup::SignalBlendModeChanged, this,
            [this](ledra::Blend blendMode) { SetClipBlendMode(blendMode); });
    p.clips.optionsMenu = new QMenu(Translated(QT_TR_NOOP("Options")), widget);
    p.clips.optionsMenu->addActions(p.clips.options->actions());
    connect(p.clips.options.get(), &common::ObjectOptionsActionGroup::SignalSetMotionBlur, this,
            [this](bool motionBlur) { SetClipMotionBlur(motionBlur); });
    // The menus hold a function that locks this pointer when they need the document, so they do
    // not keep it alive; the function gives null once it has gone.
    const std::weak_ptr<common::KespDocument> weakDocument = document;
    p.clips.proxyMenu = new proxy::ProxyMediaMenu(widget);
    p.clips.preRenderMenu = new common::AssetPreRenderMenu(widget);
    prerender::ConnectServiceMenus(p.clips.proxyMenu, p.clips.preRenderMenu,
                                   [weakDocument] { return weakDocument.lock(); });
    p.clips.useProxy = p.Make(QT_TR_NOOP("Use Proxy"), widget, false, kNoCommand, false);
    p.clips.useProxy->setCheckable(true);
    connect(p.clips.useProxy, &QAction::triggered, this, [this](bool checked) { SetClipUseProxies(checked); });
    p.clips.labelMenu = new common::ColorLabelMenu(widget);
    // Without a document the menu gets a null label model.
    p.clips.labelMenu->SetModel(document ? document->ColorLabelManager() : nullptr);
    connect(p.clips.labelMenu, &common::ColorLabelMenu::ColorLabelWasChanged, this,
            [this](const common::ColorLabelPtr& label) { SetClipLabel(label); });
    connect(p.clips.labelMenu, &common::ColorLabelMenu::SelectMatchingLabels, this,
            [this](const common::ColorLabelPtr& label) { SelectClipsWithLabel(label); });
    if (widget)
        widget->addActions(p.clips.labelMenu->actions());
    p.clips.plane = p.Make(QT_TR_NOOP("Plane"), this, true, 2102, true);
    connect(p.clips.plane, &QAction::triggered, this, [this] { ShowPlaneDialog(); });
    p.clips.text = p.Make(QT_TR_NOOP("Text"), this, true, 2103, true);
    connect(p.clips.text, &QAction::triggered, this, [this] { InsertTextClip(); });
    p.clips.grade = p.Make(QT_TR_NOOP("Grade"), this, true, 2104, true);
    connect(p.clips.grade, &QAction::triggered, this, [this] { InsertGradeClip(); });

    // Speed and duration of the selected clips, and the eight position nudges.
    p.speedDuration = p.Make(QT_TR_NOOP("Speed/Duration..."), this, true, 1119, true);
    connect(p.speedDuration, &QAction::triggered, this, [this] { ShowSpeedDurationDialog(PanelWidget()); });
    p.nudges = new QActionGroup(this);
    // The group serves as a single signal source for the eight actions, not as a choice between
    // them, so it must not be exclusive.
    p.nudges->setExclusive(false);
    // Each nudge carries its code as data and takes the command id 1107 plus the code, that is
    // 1107 to 1114. EditingActions later lists them in the same order.
    for (int code = 0; code < 8; ++code) {
        auto* nudge = new QAction(p.nudges);
        nudge->setData(code);
        if (p.shortcuts)
            p.shortcuts->RegisterAction(1107 + quint32(code), nudge, p.shortcutContext);
        nudge->setCheckable(false);
        // Qt's default context: the arrows move the selection wherever the window's focus is.
        if (widget)
            widget->addAction(nudge);
    }
    connect(p.nudges, &QActionGroup::triggered, this, [this](QAction* nudge) {
        // An action whose data is not a number is treated as code 0.
        bool converted = false;
        const int code = nudge->data().toInt(&converted);
        NudgePosition(converted ? code : 0);
    });

    // The track lists' commands; the lists act on them themselves.
    p.tracks.insert = p.Make(QT_TR_NOOP("Insert Track"), this, true, kNoCommand, true);
    p.tracks.remove = p.Make(QT_TR_NOOP("Delete Track"), this, true, kNoCommand, true);
    p.tracks.removeEmpty = p.Make(QT_TR_NOOP("Delete Empty Tracks"), this, true, kNoCommand, true);
    p.tracks.rename = p.Make(QT_TR_NOOP("Rename Track"), this, true, kNoCommand, true);

    // The editing actions of the context menu.
    auto& c = p.context;
    // Until a context menu has been opened the target is the playhead, with no track or clip.
    c.target.frame = model->PlayheadFrame();
    c.cut = p.MakeNamed(QT_TR_NOOP("Cut"), "cut", 11);
    c.copy = p.MakeNamed(QT_TR_NOOP("Copy"), "copy", 12);
    c.paste = p.MakeNamed(QT_TR_NOOP("Paste"), "paste", 13);
    c.duplicate = p.MakeNamed(QT_TR_NOOP("Duplicate"), "duplicate", 14);
    c.reset = p.Make(QT_TR_NOOP("Reset"), this, true, 16, true);
    c.remove = p.MakeNamed(QT_TR_NOOP("Remove"), "remove", 9);
    c.removeDazezov = p.MakeNamed(QT_TR_NOOP("Remove Dazezov"), "removeDazezov", 1122);
    c.selectAll = p.MakeNamed(QT_TR_NOOP("Select All"), "selectAll", 15);
    c.link = p.Make(QT_TR_NOOP("Link"), this, true, 2100, true);
    c.unlink = p.Make(QT_TR_NOOP("Unlink"), this, true, 2101, true);
    // Has no command id: it depends on the frame of the right click, which a key press would not
    // supply.
    c.pasteHere = p.MakeNamed(QT_TR_NOOP("Paste Here"), "paste", kNoCommand);
    c.rippleDeleteGap = p.Make(QT_TR_NOOP("Ripple Delete Gap"), this, false, kNoCommand, true);
    c.rippleDeleteClip = p.MakeNamed(QT_TR_NOOP("Ripple Delete Clip"), "rippleDelete", 2013);
    c.openInTrimmer = p.Make(QT_TR_NOOP("Open in Trimmer"), this, true, 2110, true);
    c.slice = p.MakeNamed(QT_TR_NOOP("Slice"), "sliceSelected", 1118);
    c.toPointText = p.Make(QT_TR_NOOP("Convert to Point Text"), this, false, kNoCommand, false);
    c.toParagraphText = p.Make(QT_TR_NOOP("Convert to Paragraph Text"), this, false, kNoCommand, false);
    c.createPreset = p.Make(QT_TR_NOOP("Create Preset..."), this, false, kNoCommand, true);
    c.removeAttributes = p.MakeNamed(QT_TR_NOOP("Remove Attributes..."), "removeAttributes", 1120);
    c.pasteAttributes = p.MakeNamed(QT_TR_NOOP("Paste Attributes..."), "pasteAttributes", 1121);
    // Wraps an editing handler in Guarded and connects it with this object as context, so a
    // failing edit ends in a warning and the connection ends with the object. The handler is
    // copied into the lambda, as the local one is gone when the action fires.
    const auto forward = [this](QAction* action, auto handler) {
        connect(action, &QAction::triggered, this, [this, handler] { Guarded(handler); });
    };
    forward(c.cut, [this] { Cut(); });
    forward(c.copy, [this] { Copy(); });
    // Both paste actions go straight to the same slot, which finds out from sender() which of them
    // fired and does its own guarding.
    connect(c.paste, &QAction::triggered, this, &SequenceActions::Paste);
    connect(c.pasteHere, &QAction::triggered, this, &SequenceActions::Paste);
    // Like the handlers below it uses ModelOrNull, so a trigger that comes after the model has
    // gone does nothing instead of raising a warning.
    forward(c.duplicate, [this] {
        if (const auto locked = ModelOrNull())
            SequenceTools::DuplicateMasks(locked);
    });
    forward(c.reset, [this] {
        if (const auto locked = ModelOrNull())
            common::ResetSelection::Reset(locked);
    });
    forward(c.remove, [this] {
        if (const auto locked = ModelOrNull())
            SequenceTools::RemoveSelection(locked);
    });
    forward(c.removeDazezov, [this] {
        if (const auto locked = ModelOrNull())
            SequenceTools::RemoveDazezov(locked, SequenceTools::SelectedSequenceObjects(*locked));
    });
    forward(c.selectAll, [this] {
        if (const auto locked = ModelOrNull())
            SequenceTools::SelectAll(locked);
    });
    forward(c.link, [this] {
        if (const auto locked = ModelOrNull())
            SequenceTools::LinkClips(locked);
    });
    forward(c.unlink, [this] {
        if (const auto locked = ModelOrNull())
            SequenceTools::UnlinkClips(locked);
    });
    forward(c.rippleDeleteGap, [this] { RippleDeleteGap(); });
    forward(c.rippleDeleteClip, [this] { RippleDeleteClip(); });
    forward(c.openInTrimmer, [this] { OpenInTrimmer(); });
    forward(c.slice, [this] { SliceAtPlayhead(); });
    forward(c.toPointText, [this] { ConvertTextBoxMode(0); });
    forward(c.toParagraphText, [this] { ConvertTextBoxMode(1); });
    forward(c.createPreset, [this] { CreatePreset(PanelWidget()); });
    forward(c.removeAttributes, [this] { ShowRemoveAttributesDialog(PanelWidget()); });
    forward(c.pasteAttributes, [this] { ShowPasteAttributesDialog(PanelWidget()); });
    forward(p.properties, [this] { ShowClipProperties(PanelWidget()); });
    // "Transform": each kept clip is fitted or centred by its own step.
    c.transforms = std::make_unique<common::TransformActionGroup>();
    // Returns a handler for one way of fitting. Kinds 0, 1 and 2 are passed on to FitClipsToFrame;
    // a negative kind stands for centring and calls ResetPosition. The model is locked anew for
    // each clip, and an exception at one clip leaves the remaining ones untouched.
    const auto fitEach = [this](int kind) {
        return [this, kind](const std::set<ledra::VisualObjectPtr>& visualObjects) {
            Guarded([this, kind, &visualObjects] {
                for (const ledra::VisualObjectPtr& clip : visualObjects) {
                    const auto locked = LockedModel();
                    if (kind < 0)
                        SequenceTools::ResetPosition(locked, clip);
                    else
                        SequenceTools::FitClipsToFrame(locked, clip, kind);
                }
            });
        };
    };
    connect(c.transforms.get(), &common::TransformActionGroup::FitToObjectsFrame, this, fitEach(0));
    connect(c.transforms.get(), &common::TransformActionGroup::FitToObjectsFrameWidth, this, fitEach(1));
    connect(c.transforms.get(), &common::TransformActionGroup::FitToObjectsFrameHeight, this, fitEach(2));
    connect(c.transforms.get(), &common::TransformActionGroup::CenterObjectsInFrame, this, fitEach(-1));
    c.transformMenu = new QMenu(Translated(QT_TR_NOOP("Transform")), widget);
    c.transformMenu->addActions(c.transforms->actions());
    {
        // The ids go to the first four entries that are not separators: a separator takes none and
        // does not advance the counter. With entries A, separator, B, the action A gets 1123 and B
        // gets 1134. The ids do not run on, hence a table instead of an offset.
        const quint32 fitCommands[] = {1123, 1134, 1135, 1136};
        int next = 0;
        for (QAction* fit : c.transforms->actions()) {
            if (!fit->isSeparator() && next < 4 && p.shortcuts)
                p.shortcuts->RegisterAction(fitCommands[next], fit, p.shortcutContext);
            next += fit->isSeparator() ? 0 : 1;
        }
        if (widget)
            widget->addActions(c.transforms->actions());
    }
    // "Paste" follows what the clipboard holds, whoever put it there; what was read of it
    // before is dropped.
    connect(QGuiApplication::clipboard(), &QClipboard::dataChanged, this, [this] {
        // The destructor drops d while this connection still exists, so the handler has to allow
        // for its absence.
        if (!d)
            return;
        d->clipboard.reset();
        if (!d->model.expired()) {
            // UpdatePaste needs a live model, which was tested just before, since the clipboard
            // can change at any time, also after the model has gone.
            const Private::Pass pass(*d);
            d->UpdatePaste();
        }
    });

    // The main context menu; entries whose action does not exist are left out.
    p.contextMenu = new QMenu(widget);
    // The order here is the order on screen, and a null entry stands for a separator. The third
    // action of the export group is taken with value(), which gives null instead of failing when
    // the group has fewer.
    const QList<QObject*> entries = {
        p.clips.blendMenu,
        p.clips.optionsMenu,
        c.transformMenu,
        p.clips.labelMenu,
        p.speedDuration,
        p.rename,
        c.reset,
        nullptr,
        c.selectAll,
        c.cut,
        c.copy,
        c.pasteHere,
        c.paste,
        c.pasteAttributes,
        c.duplicate,
        nullptr,
        p.view.scrollToPlayhead,
        p.view.setToContents,
        p.view.setToView,
        nullptr,
        p.makeCompositeShot,
        c.slice,
        c.link,
        c.unlink,
        c.openInTrimmer,
        p.view.exportGroup->actions().value(2),
        nullptr,
        c.toPointText,
        c.toParagraphText,
        nullptr,
        c.remove,
        c.removeDazezov,
        c.removeAttributes,
        c.createPreset,
        c.rippleDeleteGap,
        c.rippleDeleteClip,
        nullptr,
        p.keyFrames.previous,
        p.keyFrames.next,
        p.keyFrames.toggle,
        p.keyFrames.temporalMenu,
        p.keyFrames.spatialMenu,
        p.keyFrames.temporalLock,
        nullptr,
        p.clips.proxyMenu,
        p.clips.useProxy,
        p.clips.preRenderMenu,
        nullptr,
        p.collapseAll,
        p.properties,
    };
    // An entry must be either a QMenu or a QAction: what is not a menu is cast to an action
    // without a check.
    for (QObject* entry : entries) {
        if (!entry)
            p.contextMenu->addSeparator();
        else if (auto* menu = qobject_cast<QMenu*>(entry))
            p.contextMenu->addMenu(menu);
        else
            p.contextMenu->addAction(static_cast<QAction*>(entry));
    }

    // The cache actions follow what the render cache holds of this sequence.
    if (const auto manager = document ? document->RenderManager() : nullptr) {
        viewer::RenderCache* cache = &manager->Cache();
        // Tests d and the model first because the render cache can send its signals after either
        // has gone.
        const auto refresh = [this] {
            if (d && !d->model.expired())
                d->UpdateTimelineCache();
        };
        // The cache serves more than one timeline, so the signals that name one are compared with
        // the sequence shown now. It is looked up at each signal, as the model may show another
        // sequence than when the connection was made.
        const auto ifThisSequence = [this, refresh](const qvtl::QvID& timelineId) {
            const auto shown = ModelOrNull();
            const auto sequence = shown ? shown->Sequence() : nullptr;
            if (sequence && timelineId == sequence->ID())
                refresh();
        };
        connect(cache, &viewer::RenderCache::CacheFrameInserted, this,
                [ifThisSequence](const qvtl::QvID& id, int) { ifThisSequence(id); });
        connect(cache, &viewer::RenderCache::CacheFramesRemoved, this,
                [ifThisSequence](const qvtl::QvID& id, const ledra::FrameBlockList&) { ifThisSequence(id); });
        connect(cache, &viewer::RenderCache::CacheFramesCleared, this, ifThisSequence);
        // This signal is taken without the comparison and refreshes the actions each time.
        connect(cache, &viewer::RenderCache::RefreshCacheFrames, this, refresh);
    }
}

// The way to obtain the object: the constructor only builds, while the first cache states and the
// call of SetModel follow here. The object has two possible owners, the parent widget and the
// returned pointer, and the deleter settles which one deletes it.
std::shared_ptr<SequenceActions> SequenceActions::Create(const std::shared_ptr<SequenceModel>& model, QWidget* widget,
                                                         const qvtl::QvID& shortcutContext)
{
    auto* made = new SequenceActions(model, widget, shortcutContext);
    made->d->UpdateTimelineCache();
    made->SetModel(model);
    // A QPointer turns null when its object is destroyed. If the widget has already deleted this
    // child, the deleter finds null and does nothing; otherwise it deletes the object, which also
    // takes it out of the widget's children.
    const QPointer<SequenceActions> guard(made);
    // Held by the pointer alone: a widget that goes first must not delete it a second time.
    return std::shared_ptr<SequenceActions>(made, [guard](SequenceActions* actions) {
        if (guard)
            delete actions;
    });
}

// The state goes before the model is detached, so a message or signal that still arrives finds d
// null; OnMessage, ModelOrNull and PanelWidget test for that and return at once.
SequenceActions::~SequenceActions()
{
    d.reset();
    SetModel(nullptr);
}

// Throws std::bad_weak_ptr when the model has gone. It reads d without a test, so it must not be
// called once the destructor has begun.
std::shared_ptr<SequenceModel> SequenceActions::LockedModel() const { return std::shared_ptr<SequenceModel>(d->model); }

// The gentle counterpart of LockedModel: null when the model or the whole state has gone.
std::shared_ptr<SequenceModel> SequenceActions::ModelOrNull() const { return d ? d->model.lock() : nullptr; }

QWidget* SequenceActions::PanelWidget() const { return d ? d->widget.data() : nullptr; }

// Finds the tool's action by the position of its row in the table. An unknown id gives null, which
// callers have to test.
QAction* SequenceActions::ToolAction(int toolId) const
{
    for (int i = 0; i < kToolCount; ++i) {
        if (kTools[i].tool == toolId)
            return d->tools.toolActions[i];
    }
    return nullptr;
}

QActionGroup* SequenceActions::ToolGroup() const { return d->tools.tools; }
QAction* SequenceActions::SnappingAction() const { return d->tools.snapping; }
QAction* SequenceActions::SyncScrollingAction() const { return d->tools.syncScrolling; }
QAction* SequenceActions::SettingsAction() const { return d->tools.settings; }
QAction* SequenceActions::JumpToTimeAction() const { return d->view.jumpToTime; }
QAction* SequenceActions::IncrementScaleAction() const { return d->view.incrementScale; }
QAction* SequenceActions::DecrementScaleAction() const { return d->view.decrementScale; }
QAction* SequenceActions::ScrollToPlayheadAction() const { return d->view.scrollToPlayhead; }
QAction* SequenceActions::SetToContentsAction() const { return d->view.setToContents; }
QAction* SequenceActions::SetToViewAction() const { return d->view.setToView; }
QAction* SequenceActions::CreateTimelineCacheAction() const { return d->view.createCache; }
QAction* SequenceActions::CreateInOutTimelineCacheAction() const { return d->view.createInOutCache; }
QAction* SequenceActions::ClearTimelineCacheAction() const { return d->view.clearCache; }
QAction* SequenceActions::PreviousKeyFrameAction() const { return d->keyFrames.previous; }
QAction* SequenceActions::NextKeyFrameAction() const { return d->keyFrames.next; }
QAction* SequenceActions::ToggleKeyFramesAction() const { return d->keyFrames.toggle; }
QAction* SequenceActions::TemporalLockAction() const { return d->keyFrames.temporalLock; }
QMenu* SequenceActions::TemporalInterpolationMenu() const { return d->keyFrames.temporalMenu; }
QMenu* SequenceActions::SpatialInterpolationMenu() const { return d->keyFrames.spatialMenu; }
QAction* SequenceActions::MakeCompositeShotAction() const { return d->makeCompositeShot; }
QAction* SequenceActions::RenameRowAction() const { return d->rename; }
QAction* SequenceActions::CollapseAllAction() const { return d->collapseAll; }
QAction* SequenceActions::PropertiesAction() const { return d->properties; }
QMenu* SequenceActions::ContextMenu() const { return d->contextMenu; }
QMenu* SequenceActions::BlendMenu() const { return d->clips.blendMenu; }
common::BlendModeActionGroup* SequenceActions::BlendModes() const { return d->clips.blendModes.get(); }
QMenu* SequenceActions::OptionsMenu() const { return d->clips.optionsMenu; }
common::ObjectOptionsActionGroup* SequenceActions::ClipOptions() const { return d->clips.options.get(); }
QAction* SequenceActions::UseProxyAction() const { return d->clips.useProxy; }
common::ColorLabelMenu* SequenceActions::LabelMenu() const { return d->clips.labelMenu; }
QAction* SequenceActions::PlaneAction() const { return d->clips.plane; }
QAction* SequenceActions::TextAction() const { return d->clips.text; }
QAction* SequenceActions::GradeAction() const { return d->clips.grade; }
proxy::ProxyMediaMenu* SequenceActions::ProxyMenu() const { return d->clips.proxyMenu; }
common::AssetPreRenderMenu* SequenceActions::PreRenderMenu() const { return d->clips.preRenderMenu; }
QMenu* SequenceActions::TransformMenu() const { return d->context.transformMenu; }
common::TransformActionGroup* SequenceActions::TransformActions() const { return d->context.transforms.get(); }
QAction* SequenceActions::SpeedDurationAction() const { return d->speedDuration; }
QActionGroup* SequenceActions::NudgeGroup() const { return d->nudges; }

namespace {

// Searches the group for the action whose data is the given type, so the result does not depend on
// the order of the group's actions. Null when the group or the type is not there.
QAction* TemporalType(const composition::KeyFrameTypeActionGroup* group, int type)
{
    if (!group)
        return nullptr;
    for (QAction* action : group->actions()) {
        if (action->data().toInt() == type)
            return action;
    }
    return nullptr;
}

} // namespace

QAction* SequenceActions::LinearAction() const
{
    return TemporalType(d->keyFrames.temporalTypes.get(), ledra::KeyFrame::TemporalLinear);
}
QAction* SequenceActions::SmoothAction() const
{
    return TemporalType(d->keyFrames.temporalTypes.get(), ledra::KeyFrame::TemporalSmooth);
}
QAction* SequenceActions::SmoothInAction() const
{
    return TemporalType(d->keyFrames.temporalTypes.get(), ledra::KeyFrame::TemporalSmoothIn);
}
QAction* SequenceActions::SmoothOutAction() const
{
    return TemporalType(d->keyFrames.temporalTypes.get(), ledra::KeyFrame::TemporalSmoothOut);
}
QAction* SequenceActions::ManualBezierAction() const
{
    return TemporalType(d->keyFrames.temporalTypes.get(), ledra::KeyFrame::TemporalManualBezier);
}
QAction* SequenceActions::ConstantAction() const
{
    return TemporalType(d->keyFrames.temporalTypes.get(), ledra::KeyFrame::TemporalConstant);
}

// EditingActions keeps a null in place of an action that has gone so that positions stay fixed;
// this variant drops the nulls for callers that want just the usable actions.
std::vector<QAction*> SequenceActions::FillActionGroups() const
{
    std::vector<QAction*> actions = EditingActions();
    actions.erase(std::remove(actions.begin(), actions.end(), nullptr), actions.end());
    return actions;
}

// Callers may rely on positions: the first 22 entries are the ones in the list below, index 22 is
// "Make Composite Shot", 23 to 30 are the nudges and the interpolation types start at 31.
// Inserting an entry shifts all that follow.
std::vector<QAction*> SequenceActions::EditingActions() const
{
    // "Cut", "Copy", "Paste", "Duplicate", "Rename", "Reset", "Remove", "Remove Dazezov",
    // "Select All", "Link", "Unlink", "Paste Here", "Ripple Delete Gap", "Ripple Delete Clip",
    // "Slice", "Speed/Duration...", "Collapse All", "Create Preset...", "Previous Keyframe",
    // "Next Keyframe", "Toggle Keyframe(s)", "Lock Temporal Control Points"; null where an
    // action has gone.
    const auto& c = d->context;
    std::vector<QAction*> actions = {c.cut,
                                     c.copy,
                                     c.paste,
                                     c.duplicate,
                                     d->rename,
                                     c.reset,
                                     c.remove,
                                     c.removeDazezov,
                                     c.selectAll,
                                     c.link,
                                     c.unlink,
                                     c.pasteHere,
                                     c.rippleDeleteGap,
                                     c.rippleDeleteClip,
                                     c.slice,
                                     d->speedDuration,
                                     d->collapseAll,
                                     c.createPreset,
                                     d->keyFrames.previous,
                                     d->keyFrames.next,
                                     d->keyFrames.toggle,
                                     d->keyFrames.temporalLock};
    actions.push_back(d->makeCompositeShot);
    // The eight nudges, in data order.
    for (int code = 0; code < 8; ++code)
        actions.push_back(d->nudges ? d->nudges->actions().value(code) : nullptr);
    // The temporal types come before the spatial ones, and a group that does not exist adds
    // nothing rather than nulls.
    if (d->keyFrames.temporalTypes) {
        const auto temporal = d->keyFrames.temporalTypes->actions();
        actions.insert(actions.end(), temporal.begin(), temporal.end());
    }
    if (d->keyFrames.spatialTypes) {
        const auto spatial = d->keyFrames.spatialTypes->actions();
        actions.insert(actions.end(), spatial.begin(), spatial.end());
    }
    return actions;
}

// Hands the chosen tool to the model. The button follows the model, not the click alone: the field
// change for the timeline tool makes OnMessage check the matching action, also when the tool was
// changed elsewhere. Data that is not a number selects tool 0.
void SequenceActions::OnToolTriggered(QAction* action)
{
    const auto model = d->model.lock();
    if (!model || !action)
        return;
    bool ok = false;
    const int tool = action->data().toInt(&ok);
    model->SetTimelineTool(ok ? tool : 0);
}

// Announces that a field of the sequence has changed. The setters called before it change the
// value; this message is what lets listeners, OnMessage here among them, pick the value up.
// Without a sequence the message carries a null id.
void SequenceActions::PostSequenceField(int field)
{
    const auto model = LockedModel();
    common::FieldChangeMsg change;
    change.broadcast = true;
    change.type = common::TypeSequence;
    const auto sequence = model->Sequence();
    change.id = sequence ? sequence->ID() : qvtl::QvID::Null();
    change.object = sequence;
    change.field = field;
    model->Notify(change);
}

// Writes the button's state into the sequence and then announces it. The order matters, because
// OnMessage answers field 1211 by reading the snap mode back from the sequence: announced first,
// it would set the button to the old mode.
void SequenceActions::OnSnappingTriggered()
{
    const bool checked = d->tools.snapping && d->tools.snapping->isChecked();
    const auto model = d->model.lock();
    const auto sequence = model ? model->Sequence() : nullptr;
    if (!sequence)
        return;
    sequence->SetTimelineSnapMode(checked ? ledra::SnapMode_On : ledra::SnapMode_Off);
    PostSequenceField(1211);
}

// Works like the snapping handler, with field 1216 as the one OnMessage reads back into the
// button.
void SequenceActions::OnSyncScrollingTriggered()
{
    const bool checked = d->tools.syncScrolling && d->tools.syncScrolling->isChecked();
    const auto model = LockedModel();
    if (const auto sequence = model->Sequence())
        sequence->SetTimelineScrollSyncMode(checked);
    PostSequenceField(1216);
}

// Sends a selection as a message instead of setting it here, so the selection of key frames takes
// the same path as other selection changes and the states are renewed by OnMessage.
void SequenceActions::PostSelection(const QHash<int, QList<qvtl::QvID>>& selection)
{
    common::SelectionChangedMsg message(selection, 1000, qvtl::QvID::Null(), 0, 2);
    LockedModel()->Notify(message);
}

// Moves to the key frame before or after and selects what was reached. When the move reports
// failure no message is sent and the selection stays as it is.
void SequenceActions::JumpToKeyFrame(bool next)
{
    const auto model = LockedModel();
    common::KeyFrameActions::Selection selection;
    if (common::KeyFrameActions::GoToAdjacentKeyFrame(model, next, selection))
        PostSelection(selection);
}

// Opens and activates the export panel and then creates the tasks for the given clips. A missing
// hub skips just the panel step; a missing document skips both.
void SequenceActions::OnExportObjects(const std::set<ledra::SequenceObjectPtr>& objects)
{
    const auto model = LockedModel();
    const auto document = model->Document();
    if (!document)
        return;
    if (const auto& hub = document->SignalSlotController()) {
        emit hub->SignalOpenPanelFromType(common::PanelTypeExport);
        emit hub->SignalSetPanelActive(common::PanelTypeExport);
    }
    if (const auto& tasks = document->ExportTaskManager())
        tasks->CreateSequenceTasks(model->Sequence(), objects);
}

void SequenceActions::OnPreviousKeyFrame() { JumpToKeyFrame(false); }

void SequenceActions::OnNextKeyFrame() { JumpToKeyFrame(true); }

// The toggle itself returns the selection to show afterwards, and that is posted in any case, even
// when it is empty.
void SequenceActions::OnToggleKeyFrames() { PostSelection(common::KeyFrameActions::ToggleKeyFrames(LockedModel())); }

namespace {

/// One clip, or a clip and its linked partner: what a composite shot can be made of.
bool OneClipOrLinkedPair(const SequenceTools::ObjectSet& selected)
{
    if (selected.empty() || selected.size() > 2)
        return false;
    // The link is tested one way: the second clip must be the one the first names as its partner.
    // A null clip in the set is not expected here.
    return selected.size() == 1 || (*std::next(selected.begin()))->ID() == (*selected.begin())->LinkedObjectID();
}

} // namespace

// Reads the selection afresh and repeats the test of its size and link, because the action can be
// triggered by its key while its state is older than the selection. The first clip of the set
// supplies the suggested name, so a clip called "Intro" gives "Intro Composite Shot" in the
// untranslated text.
void SequenceActions::OnMakeCompositeShot()
{
    const auto model = d ? d->model.lock() : nullptr;
    if (!model)
        return;
    const SequenceTools::ObjectSet selected = SequenceTools::SelectedSequenceObjects(*model);
    if (!OneClipOrLinkedPair(selected))
        return;
    const auto first = *selected.begin();
    const QString name = tr("%1 Composite Shot").arg(QString::fromStdWString(first->Name()));
    common::ConvertToCompositionDialog dialog(name, 0, common::ConvertToCompositionDialog::SequenceKind, false,
                                              d->widget ? d->widget->window() : nullptr);
    const std::weak_ptr<SequenceModel> weak = model;
    connect(
        &dialog, &common::ConvertToCompositionDialog::ConvertLayerToComp, this,
        [weak](const QString& compName, common::ConvertToCompFrom from, common::ConvertToCompAttributes attributes) {
            if (const auto locked = weak.lock())
                SequenceTools::MakeCompositeShot(locked, compName, from, attributes);
        });
    // The dialog lives on the stack. If it deleted itself on closing, the memory of a local
    // variable would be freed and the destructor would run a second time.
    dialog.setAttribute(Qt::WA_DeleteOnClose, false);
    dialog.exec();
}

void SequenceActions::CreatePreset(QWidget* panel)
{
    if (const auto model = ModelOrNull())
        composition::PresetActionSet::CreatePreset(model, panel);
}

// Maps a model message to the updates it can affect. A changed selection renews all of them, an
// inserted or removed clip just the states that depend on the sequence's contents, and a field
// change goes through the switch on its number. Messages of other types are ignored.
void SequenceActions::OnMessage(const common::Message& message)
{
    if (!d || d->model.expired())
        return;
    auto& p = *d;
    // Covers the whole message, so the updates chosen below, and UpdateAll with its nested pass,
    // share one reading of the selection.
    const Private::Pass pass(p);
    // The pointer form of any_cast gives null instead of throwing when the value is of another
    // type. The match is exact: a shared pointer to a derived clip class held in the value would
    // not be recognised.
    const auto clipValue = [](const boost::any& value) {
        const auto* clip = boost::any_cast<std::shared_ptr<ledra::AbstractSequenceObject>>(&value);
        return clip ? clip->get() : nullptr;
    };
    switch (message.Type()) {
    case common::MsgSelectionChanged: UpdateAll(); return;
    case common::MsgKeyFrameFieldChange: p.UpdateTemporalInterpolation(); return;
    case common::MsgMoveKeyFrame: p.UpdateKeyFrameNavigation(); return;
    case common::MsgInsert:
    case common::MsgRemove: {
        const boost::any& value = message.Type() == common::MsgInsert
            ? static_cast<const common::InsertMsg&>(message).object
            : static_cast<const common::RemoveMsg&>(message).object;
        // Objects other than clips, such as inserted tracks, are passed over here.
        if (clipValue(value)) {
            p.UpdateExportActions();
            p.UpdateSelectAll();
            p.UpdateTimelineCache();
        }
        return;
    }
    case common::MsgFieldChange: break;
    default: return;
    }
    const auto& change = static_cast<const common::FieldChangeMsg&>(message);
    // Null for a field of something that is not a clip, such as the sequence itself. Those changes
    // skip the deferred update and go to the switch.
    const ledra::AbstractSequenceObject* clip = clipValue(change.object);
    // Every state a clip's field touches is renewed as the step ends.
    if (clip && UpdateAllAfterStep())
        return;
    // Reached for a clip too when nothing could be deferred. All states have then been renewed by
    // UpdateAll, but the cache actions are not part of that, so the cases below still have work to
    // do.
    const auto model = p.Model();
    const auto sequence = model->Sequence();
    switch (change.field) {
    case 1201:
    case 1202:
    case 1205:
    case 1206:
    case 1207: p.UpdateTimelineCache(); break;
    case 1203: p.UpdateKeyFrameNavigation(); break;
    // Follows the mode the sequence holds. A mode that is neither on nor off leaves the button as
    // it is. setChecked does not emit triggered, so OnSnappingTriggered does not run again.
    case 1211:
        if (p.tools.snapping && sequence && sequence->TimelineSnapMode() == ledra::SnapMode_On)
            p.tools.snapping->setChecked(true);
        else if (p.tools.snapping && sequence && sequence->TimelineSnapMode() == ledra::SnapMode_Off)
            p.tools.snapping->setChecked(false);
        break;
    case 1216:
        if (p.tools.syncScrolling && sequence)
            p.tools.syncScrolling->setChecked(sequence->TimelineScrollSyncMode());
        break;
    // A change of this field can alter both the option entries and which frames count as cached,
    // so both are renewed.
    case 1901:
        p.UpdateOptionsMenu();
        p.UpdateTimelineCache();
        break;
    case 2001: p.UpdateOptionsMenu(); break;
    case 2251:
    case 2252:
    case 2255:
        // Only a clip of this sequence changes what its cache holds.
        if (clip && sequence && clip->ParentSequenceID() == sequence->ID())
            p.UpdateTimelineCache();
        break;
    case 2256: p.UpdateBlendMenu(); break;
    case 2270:
        p.UpdatePreRenderMenu();
        p.UpdateProxyMenu();
        break;
    case 2501:
    case 2814:
        p.UpdateProxyMenu();
        p.UpdateUseProxy();
        break;
    // Checking one action unchecks the previous one through the exclusive group. A tool that has
    // no row in kTools leaves the buttons alone.
    case common::FieldSequenceTimelineTool:
        if (QAction* tool = ToolAction(model->TimelineTool()))
            tool->setChecked(true);
        break;
    default:
        // The whole range from 4000 to 4009, both ends included, can shift key-frame times or
        // types, so navigation and both interpolation groups are renewed.
        if (change.field >= 4000 && change.field <= 4009) {
            p.UpdateKeyFrameNavigation();
            p.UpdateTemporalInterpolation();
            p.UpdateSpatialInterpolation();
        }
        break;
    }
}

} // namespace kesp::ui::sequence

// The editing actions' accessors, their state updates and the menus that show them.

namespace kesp::ui::sequence {

std::vector<QAction*> SequenceActions::TrackActions() const
{
    return {d->tracks.insert, d->tracks.remove, d->tracks.removeEmpty, d->tracks.rename};
}

QAction* SequenceActions::CutAction() const { return d->context.cut; }
QAction* SequenceActions::CopyAction() const { return d->context.copy; }
QAction* SequenceActions::PasteAction() const { return d->context.paste; }
QAction* SequenceActions::PasteHereAction() const { return d->context.pasteHere; }
QAction* SequenceActions::DuplicateAction() const { return d->context.duplicate; }
QAction* SequenceActions::ResetAction() const { return d->context.reset; }
QAction* SequenceActions::RemoveAction() const { return d->context.remove; }
QAction* SequenceActions::RemoveDazezovAction() const { return d->context.removeDazezov; }
QAction* SequenceActions::SelectAllAction() const { return d->context.selectAll; }
QAction* SequenceActions::LinkAction() const { return d->context.link; }
QAction* SequenceActions::UnlinkAction() const { return d->context.unlink; }
QAction* SequenceActions::RippleDeleteGapAction() const { return d->context.rippleDeleteGap; }
QAction* SequenceActions::RippleDeleteClipAction() const { return d->context.rippleDeleteClip; }
QAction* SequenceActions::OpenInTrimmerAction() const { return d->context.openInTrimmer; }
QAction* SequenceActions::SliceAction() const { return d->context.slice; }
QAction* SequenceActions::ConvertToPointTextAction() const { return d->context.toPointText; }
QAction* SequenceActions::ConvertToParagraphTextAction() const { return d->context.toParagraphText; }
QAction* SequenceActions::CreatePresetAction() const { return d->context.createPreset; }
QAction* SequenceActions::RemoveAttributesAction() const { return d->context.removeAttributes; }
QAction* SequenceActions::PasteAttributesAction() const { return d->context.pasteAttributes; }
const SequenceActions::ContextTarget& SequenceActions::Target() const { return d->context.target; }

namespace {

using ObjectPtr = std::shared_ptr<ledra::AbstractSequenceObject>;

// Sets visibility as well as the enabled state. The default of true matters: RunMainMenu hides all
// entries beforehand, and an update brings its entry back by calling this, greyed out when it is
// not enabled. A null action is skipped, as the observed actions may have gone.
void Set(QAction* action, bool enabled, bool visible = true)
{
    if (!action)
        return;
    action->setVisible(visible);
    action->setEnabled(enabled);
}

// A track id that the sequence does not know counts as unlocked.
bool TrackLocked(const ledra::EditorSequence& sequence, const qvtl::QvID& trackId)
{
    const auto track = sequence.FindSequenceTrackByID(trackId);
    return track && track->IsLocked();
}

/// The asset a clip plays, resolved in the project; null for a text or grade clip and for an
/// asset the project does not have.
std::shared_ptr<ledra::AbstractAsset> AssetOf(const ledra::AbstractSequenceObject& clip, const ledra::Project& project)
{
    const auto instance = clip.AssetInstance();
    return instance ? instance->Asset(project.Assets()) : nullptr;
}

// Both parts are needed: callers dereference AssetInstance() after this test, and a clip of the
// asset kind without an instance would give them null.
bool IsAssetClip(const ledra::AbstractSequenceObject& clip)
{
    return clip.ContentType() == ledra::AbstractSequenceObject::Content_Asset && clip.AssetInstance();
}

/// Whether the clip's attribute properties differ from their defaults.
bool HasChangedAttributes(const ledra::AbstractSequenceObject& clip)
{
    const auto& properties = clip.Properties();
    if (!properties)
        return false;
    // The set of names is built at the first call and kept, since this runs for many clips on each
    // change of the selection.
    static const std::set<std::string> names = common::AttributePropertyNames();
    for (const std::string& name : names) {
        if (properties->IsChanged(name))
            return true;
    }
    return false;
}

bool HasMasks(const ledra::AbstractSequenceObject& clip)
{
    const auto* visual = dynamic_cast<const ledra::VisualObject*>(&clip);
    return visual && !visual->Masks().empty();
}

/// The one clip of a single-clip clipboard format: its XML, empty when the stream holds none.
QString SingleClipXml(const QMimeData& data, const QString& format, int index = 0)
{
    // A named copy, because the stream reads from the array by address and must not outlive it.
    QByteArray bytes = data.data(format);
    QDataStream stream(&bytes, QIODevice::ReadOnly);
    QString xml;
    // Reads index + 1 strings and keeps the last. Index 0 reads one; index 1 reads and drops the
    // first and returns the second.
    for (int i = 0; i <= index; ++i) {
        xml.clear();
        stream >> xml;
    }
    // Reading past the end leaves the stream in an error state, so a format with too few strings
    // gives an empty result and not a partial one.
    return stream.status() == QDataStream::Ok ? xml : QString();
}

} // namespace

// Walks the selection once for the three kinds of clip and derives the facts from the result, so
// the updates need not cast or compare properties themselves.
SequenceActions::Private::ClipFacts SequenceActions::Private::GatherClipFacts(const SequenceModel& model)
{
    ClipFacts facts;
    const auto& selection = model.Selection();
    for (const int kind : {common::TypeVisualClip, common::TypeAudioClip, common::TypeSequenceObject}) {
        for (const qvtl::QvID& id : common::TimelineSelection::ItemsOfType(selection, kind)) {
            ObjectPtr clip = model.ObjectAs<ledra::AbstractSequenceObject>(id, kind);
            if (kind == common::TypeVisualClip)
                facts.visual.insert(clip);
            else if (kind == common::TypeAudioClip)
                facts.audio.insert(clip);
            facts.objects.insert(std::move(clip));
        }
    }
    for (const ObjectPtr& clip : facts.objects) {
        if (!clip)
            continue;
        const bool dazezov = !clip->Dazezov().empty();
        // Both flags only ever go from false to true, so the order of the clips does not influence
        // the result.
        facts.anyDazezov = facts.anyDazezov || dazezov;
        // The attribute comparison is the dear part: it stops at the first clip that has some.
        facts.anyAttributes = facts.anyAttributes || dazezov || HasMasks(*clip) || HasChangedAttributes(*clip);
    }
    for (const ObjectPtr& clip : facts.visual) {
        auto visual = std::dynamic_pointer_cast<ledra::VisualObject>(clip);
        if (!visual)
            continue;
        if (const auto* text = dynamic_cast<const ledra::TextVisualObject*>(visual.get())) {
            // The counter is raised for each text clip but the pointer is kept from the first.
            // UpdateConvertTextMode uses the pointer just when the count is exactly 1.
            if (facts.textCount++ == 0)
                facts.text = text;
        }
        facts.visualObjects.push_back(visual);
        facts.visualObjectSet.insert(std::move(visual));
    }
    return facts;
}

// Sorts the assets of the selected visual clips into compositions for the pre-render menu and
// media for the proxy menu. Without a project no asset can be resolved and all parts stay empty,
// which the updates show as nothing to act on.
SequenceActions::Private::AssetFacts SequenceActions::Private::GatherAssetFacts(const SequenceModel& model,
                                                                                const ClipFacts& clips)
{
    AssetFacts facts;
    const auto project = model.Project();
    if (!project)
        return facts;
    for (const ObjectPtr& clip : clips.visual) {
        if (!clip || !IsAssetClip(*clip))
            continue;
        const auto asset = AssetOf(*clip, *project);
        // Compositions are done with here and do not take part in the proxy states; a null asset
        // fails both casts and is passed over.
        if (auto shot = std::dynamic_pointer_cast<ledra::CompositionAsset>(asset)) {
            facts.shots.push_back(std::move(shot));
            continue;
        }
        auto media = std::dynamic_pointer_cast<ledra::MediaAsset>(asset);
        if (!media)
            continue;
        // Only clips of visible media with pictures whose proxy has pictures too can switch.
        const auto* assetClip = dynamic_cast<const ledra::AssetVisualObject*>(clip.get());
        if (assetClip && prerender::CanUseProxy(media.get()))
            facts.proxyUses.insert(assetClip->UseProxyMedia());
        facts.media.insert(std::move(media));
    }
    return facts;
}

// Parses the clip held by the clipboard at most once per clipboard content. This cache is separate
// from the selection memo: it survives the end of a pass and is dropped by the handler of the
// clipboard's dataChanged signal.
const SequenceActions::Private::ClipboardFacts& SequenceActions::Private::Clipboard()
{
    if (clipboard)
        return *clipboard;
    ClipboardFacts facts;
    if (const QMimeData* data = QGuiApplication::clipboard()->mimeData(QClipboard::Clipboard)) {
        facts.hasData = true;
        facts.formats = data->formats();
        const QString visualFormat = SequenceCommon::SingleVisualClipFormat();
        const QString audioFormat = SequenceCommon::SingleAudioClipFormat();
        // The visual format is tried first; the audio one is looked at just when the visual one is
        // not offered. XML that yields no clip leaves the flag false, and so does a clip with
        // nothing changed.
        if (facts.formats.contains(visualFormat)) {
            if (const auto clip = SequenceActions::VisualObjectFromXml(SingleClipXml(*data, visualFormat)))
                facts.attributesToPaste = !clip->Dazezov().empty() || !clip->BehaviorDazezov().empty()
                    || HasMasks(*clip) || HasChangedAttributes(*clip);
        } else if (facts.formats.contains(audioFormat)) {
            if (const auto clip = SequenceActions::AudioObjectFromXml(SingleClipXml(*data, audioFormat)))
                facts.attributesToPaste = !clip->Dazezov().empty() || HasChangedAttributes(*clip);
        }
    }
    clipboard = std::move(facts);
    return *clipboard;
}

// Model() throws when the model has gone, so callers that can run late test for that beforehand.
// The local pointer also keeps the model alive while the facts are read. The other updates follow
// the same pattern.
void SequenceActions::Private::UpdateCut()
{
    const auto m = Model();
    const bool any = !Objects().empty() || !Effects().empty() || !Masks().empty() || !KeyFrames().empty();
    Set(context.cut, any);
}

void SequenceActions::Private::UpdateCopy()
{
    const auto m = Model();
    bool any = !Objects().empty() || !Effects().empty() || !Masks().empty() || !KeyFrames().empty();
    // A property row can be copied although it cannot be cut, so this action may be enabled while
    // "Cut" is not. The rows are read just when the cheaper tests have found nothing.
    if (!any) {
        for (const auto& row : Rows())
            any = any || (row && row->RowKindOf() == common::TreeItem::RowProperty);
    }
    Set(context.copy, any);
}

void SequenceActions::Private::UpdatePaste()
{
    const auto m = Model();
    const auto& target = context.target;
    // A locked track under the click rules out both ways of pasting, whatever the clipboard holds,
    // and the clipboard is not read at all.
    if (target.track && target.track->IsLocked()) {
        Set(context.paste, false);
        Set(context.pasteHere, false);
        return;
    }
    const ClipboardFacts& held = Clipboard();
    const bool can = held.hasData && SequenceCommon::CanPasteFormats(m, held.formats);
    // With a MaxFrameCount of 100, frame 99 still accepts a paste and frame 100 does not;
    // PasteClipboard applies the same limit again.
    Set(context.paste, can);
    // A right click past the sequence's last frame has nowhere to paste.
    Set(context.pasteHere, can && m && target.frame < SequenceCommon::MaxFrameCount(*m));
}

void SequenceActions::Private::UpdateDuplicate()
{
    const auto m = Model();
    Set(context.duplicate, !Effects().empty() || !Masks().empty());
}

// Selected effects take precedence over masks. One effect enables the action whatever masks are
// selected, two effects disable it even with a single mask, and masks count only when no effect is
// selected.
void SequenceActions::Private::UpdateRename()
{
    const auto m = Model();
    const auto& effects = Effects();
    bool enabled = false;
    if (!effects.empty())
        enabled = effects.size() == 1;
    else
        enabled = Masks().size() == 1;
    Set(rename, enabled);
}

void SequenceActions::Private::UpdateReset()
{
    const auto m = Model();
    bool enabled = !Objects().empty() || !Effects().empty() || !Masks().empty() || !Groups().empty();
    // Without a selected object that can be reset, one selected row whose flag 0x20 is clear is
    // enough to enable the action.
    if (!enabled) {
        for (const auto& row : Rows())
            enabled = enabled || (row && !(row->ItemFlags() & 0x20));
    }
    Set(context.reset, enabled);
}

// Transitions count here but not for "Cut", so a transition selected alone can be removed and not
// cut.
void SequenceActions::Private::UpdateRemove()
{
    const auto m = Model();
    Set(context.remove,
        !Objects().empty() || !Transitions().empty() || !Effects().empty() || !Masks().empty() || !KeyFrames().empty());
}

void SequenceActions::Private::UpdateRemoveDazezov()
{
    const auto m = Model();
    Set(context.removeDazezov, Clips().anyDazezov);
}

void SequenceActions::Private::UpdateSelectAll()
{
    const auto m = Model();
    const auto sequence = m->Sequence();
    Set(context.selectAll, sequence && !sequence->IsEmpty());
}

// Needs exactly one visual and one audio clip; any other mix disables both actions. With such a
// pair one of the two is enabled and never both.
void SequenceActions::Private::UpdateLinkUnlink()
{
    const auto m = Model();
    const auto& visual = Visual();
    const auto& audio = Audio();
    bool link = false;
    bool unlink = false;
    if (visual.size() == 1 && audio.size() == 1) {
        const auto& v = *visual.begin();
        const auto& a = *audio.begin();
        // Each clip must name the other. A link that is known to just one side counts as not
        // linked, so "Link" is offered and "Unlink" is not.
        const bool linked = v->LinkedObjectID() == a->ID() && a->LinkedObjectID() == v->ID();
        link = !linked;
        unlink = linked;
    }
    Set(context.link, link);
    Set(context.unlink, unlink);
}

// Enabled for one clip or for a linked pair, when no track involved is locked and no clip plays a
// composition or offline media.
void SequenceActions::Private::UpdateMakeCompositeShot()
{
    const auto m = Model();
    // Shown and disabled first, so each early return below leaves the action greyed out without
    // further steps.
    Set(makeCompositeShot, false);
    const auto sequence = m->Sequence();
    const auto project = m->Project();
    if (!sequence || !project || !makeCompositeShot)
        return;
    const auto& selected = Objects();
    // A clip without an asset, and one whose asset the project cannot resolve, passes this test.
    // Text and grade clips are excluded separately in the branch for a single clip.
    const auto usableAsset = [&](const ledra::AbstractSequenceObject& clip) {
        if (!IsAssetClip(clip))
            return true;
        const auto asset = AssetOf(clip, *project);
        return !asset || (asset->Type() != ledra::AssetType_Composition && !asset->IsOffline());
    };
    bool enabled = false;
    if (selected.size() == 1) {
        const auto& clip = *selected.begin();
        if (TrackLocked(*sequence, clip->ParentTrackID()))
            return;
        // The partner counts although it is not selected: a video clip on a free track stays
        // disabled while its linked sound lies on a locked one.
        if (!clip->LinkedObjectID().IsNull()) {
            const auto linked = sequence->FindSequenceObjectByID(clip->LinkedObjectID());
            if (linked && TrackLocked(*sequence, linked->ParentTrackID()))
                return;
        }
        const auto kind = clip->ContentType();
        enabled = kind != ledra::AbstractSequenceObject::Content_Text
            && kind != ledra::AbstractSequenceObject::Content_Grade && usableAsset(*clip);
    } else if (selected.size() == 2) {
        const auto& first = *selected.begin();
        const auto& second = *std::next(selected.begin());
        // Two clips that are not linked are refused, whatever their tracks and assets. Here both
        // clips are selected, so both tracks and both assets are tested directly.
        enabled = ledra::AbstractSequenceObject::AreLinked(*first, *second)
            && !TrackLocked(*sequence, first->ParentTrackID()) && !TrackLocked(*sequence, second->ParentTrackID())
            && usableAsset(*first) && usableAsset(*second);
    }
    makeCompositeShot->setEnabled(enabled);
}

// Judges the clip action by the selection and the gap action by the context target. It runs only
// as the timeline context menu opens and not in UpdateAll, because the gap depends on the clicked
// frame and track. Without a sequence both states stay as they were.
void SequenceActions::Private::UpdateRippleDelete()
{
    const auto m = Model();
    const auto sequence = m->Sequence();
    if (!sequence)
        return;
    const auto& selected = Objects();
    const RippleEditTools::ClipSet clips(selected.begin(), selected.end());
    Set(context.rippleDeleteClip, RippleEditTools::CanRippleDeleteClip(*sequence, clips));
    Set(context.rippleDeleteGap,
        RippleEditTools::CanRippleDeleteGap(*sequence, context.target.frame, context.target.track));
}

// Changes visibility and not the enabled state. Two clips qualify when the first plays media and
// names the second as its partner; the asset of the second is not looked at.
void SequenceActions::Private::UpdateOpenInTrimmer()
{
    if (!context.openInTrimmer)
        return;
    const auto m = Model();
    const auto& selected = Objects();
    const auto isMediaClip = [](const ledra::AbstractSequenceObject& clip) {
        const auto instance = clip.AssetInstance();
        return clip.ContentType() == ledra::AbstractSequenceObject::Content_Asset && instance
            && instance->GetAssetType() == ledra::AssetType_Media;
    };
    bool visible = false;
    if (selected.size() == 1)
        visible = isMediaClip(**selected.begin());
    else if (selected.size() == 2)
        visible = isMediaClip(**selected.begin())
            && (*selected.begin())->LinkedObjectID() == (*std::next(selected.begin()))->ID();
    context.openInTrimmer->setVisible(visible);
}

// Shows or hides the action and leaves its enabled state alone.
void SequenceActions::Private::UpdateSlice()
{
    if (context.slice)
        context.slice->setVisible(!Objects().empty());
}

void SequenceActions::Private::UpdateSpeedDuration()
{
    if (speedDuration)
        speedDuration->setVisible(!Objects().empty());
}

// The state never varies, but the call is still needed: RunMainMenu hides the entry, and the menus
// that should offer it bring it back through this update.
void SequenceActions::Private::UpdateCollapseAll() { Set(collapseAll, true); }

void SequenceActions::Private::UpdateConvertTextMode()
{
    const ClipFacts& facts = Clips();
    // The conversion is offered for exactly one selected text clip that has a text. In other cases
    // the mode is -1, which matches neither entry and hides both.
    const int mode = facts.textCount == 1 && facts.text->Text() ? int(facts.text->Text()->Mode()) : -1;
    // Each entry shows just when the clip is in the other mode. A clip in mode 1 gets "Convert to
    // Point Text", which calls ConvertTextBoxMode(0); one in mode 0 gets the paragraph entry,
    // which passes 1.
    Set(context.toPointText, mode == 1, mode == 1);
    Set(context.toParagraphText, mode == 0, mode == 0);
}

// The flag says which menu is being prepared. UpdateAll passes false and hides the action; the
// tree's selection menu passes true and shows it, enabled when an effect is selected.
void SequenceActions::Private::UpdateCreatePreset(bool treeSelectionMenu)
{
    if (!treeSelectionMenu) {
        Set(context.createPreset, false, false);
        return;
    }
    Set(context.createPreset, !Effects().empty());
}

void SequenceActions::Private::UpdateRemoveAttributes() { Set(context.removeAttributes, Clips().anyAttributes); }

void SequenceActions::Private::UpdatePasteAttributes()
{
    if (!context.pasteAttributes)
        return;
    // The selection is tested first, so without selected clips the clipboard's content is not
    // parsed for this action.
    Set(context.pasteAttributes, !Objects().empty() && Clipboard().attributesToPaste);
}

// Enabled for a single clip with editable properties, or for a linked video and sound pair that
// plays one and the same asset, whose properties are then those of both.
void SequenceActions::Private::UpdateProperties()
{
    if (!properties)
        return;
    const auto m = Model();
    properties->setVisible(true);
    // Disabled first, so that the return for a model without a project leaves it greyed out.
    properties->setEnabled(false);
    const auto project = m->Project();
    if (!project)
        return;
    const auto& visual = Visual();
    const auto& audio = Audio();
    // The asset instance is dereferenced in the switch after IsAssetClip has made sure that it
    // exists. A composition counts just when its asset can be resolved and its template is
    // editable.
    const auto editable = [&](const ledra::AbstractSequenceObject& clip) {
        if (!IsAssetClip(clip))
            return false;
        switch (clip.AssetInstance()->GetAssetType()) {
        case ledra::AssetType_Media:
        case ledra::AssetType_Image:
        case ledra::AssetType_Solid: return true;
        case ledra::AssetType_Composition: {
            const auto shot = std::dynamic_pointer_cast<ledra::CompositionAsset>(AssetOf(clip, *project));
            return shot && shot->Template().IsEditable();
        }
        default: return false;
        }
    };
    bool enabled = false;
    // Covers a lone visual and a lone audio clip alike; the sum of 1 guarantees that exactly one
    // of the two sets has a first element to read.
    if (visual.size() + audio.size() == 1) {
        enabled = editable(visual.empty() ? **audio.begin() : **visual.begin());
    } else if (visual.size() == 1 && audio.size() == 1) {
        const auto& v = **visual.begin();
        const auto& a = **audio.begin();
        // Comparing the asset ids keeps out a pair linked by hand from two sources, where one set
        // of properties could not stand for both clips.
        enabled = ledra::AbstractSequenceObject::AreLinked(v, a) && IsAssetClip(v) && IsAssetClip(a)
            && v.AssetInstance()->AssetID() == a.AssetInstance()->AssetID() && editable(v);
    }
    properties->setEnabled(enabled);
}

// The group first sets its own actions from the clips and returns whether there is something to
// show; a menu is shown or hidden through its menuAction, which is also what RunMainMenu hides.
void SequenceActions::Private::UpdateBlendMenu()
{
    if (clips.blendMenu)
        clips.blendMenu->menuAction()->setVisible(clips.blendModes->UpdateFromVisualClips(Clips().visualObjects));
}

void SequenceActions::Private::UpdateOptionsMenu()
{
    if (clips.optionsMenu)
        clips.optionsMenu->menuAction()->setVisible(clips.options->UpdateFromVisualClips(Clips().visualObjects));
}

void SequenceActions::Private::UpdateTransformMenu()
{
    const auto m = Model();
    if (!context.transformMenu || !context.transforms)
        return;
    // Unlike the blend and option menus this one stays visible and is greyed out when it does not
    // apply. The label menu below is handled the same way.
    context.transformMenu->menuAction()->setVisible(true);
    context.transformMenu->menuAction()->setEnabled(
        context.transforms->UpdateFromVisualObjects(m->Project(), Clips().visualObjectSet));
}

void SequenceActions::Private::UpdateLabelMenu()
{
    const auto m = Model();
    if (!clips.labelMenu)
        return;
    clips.labelMenu->menuAction()->setVisible(true);
    clips.labelMenu->menuAction()->setEnabled(clips.labelMenu->Update(Objects()));
}

void SequenceActions::Private::UpdatePreRenderMenu()
{
    const auto m = Model();
    if (!clips.preRenderMenu)
        return;
    // The menu gets the current compositions even when there are none, so it does not keep acting
    // on those of an earlier selection.
    clips.preRenderMenu->Update(Assets().shots);
    clips.preRenderMenu->menuAction()->setVisible(true);
}

void SequenceActions::Private::UpdateProxyMenu()
{
    const auto m = Model();
    if (!clips.proxyMenu)
        return;
    const auto& media = Assets().media;
    clips.proxyMenu->SetMediaAssets(std::vector<ledra::MediaAssetPtr>(media.begin(), media.end()));
    clips.proxyMenu->menuAction()->setVisible(true);
}

// The set of states tells three cases apart: empty means that no clip can switch and disables the
// action, one value is shared by all clips, and two values mean a mixed selection.
void SequenceActions::Private::UpdateUseProxy()
{
    const auto m = Model();
    if (!clips.useProxy)
        return;
    const std::set<bool>& uses = Assets().proxyUses;
    Set(clips.useProxy, !uses.empty());
    // A mixed selection shows unchecked, so the next click passes true and turns proxies on for
    // the clips. setChecked does not emit triggered, so bringing the state up to date does not
    // edit the clips.
    clips.useProxy->setChecked(uses.size() == 1 && *uses.begin());
}

// Offers the jump backwards when some selected row has a key frame before the playhead and the
// jump forwards when some row has one after it. Rows without flag 0x4 are skipped, and if none has
// it all three actions are disabled.
void SequenceActions::Private::UpdateKeyFrameNavigation()
{
    const auto m = Model();
    bool animatable = false;
    bool before = false;
    bool after = false;
    for (const auto& row : Rows()) {
        if (!row || !(row->ItemFlags() & 0x4))
            continue;
        animatable = true;
        // The playhead is taken in the time of the row's owner, as the key-frame times of
        // different objects need not share an origin.
        const int time = m->ObjectTimeRange(row->OwnerID()).playheadTime;
        // The set is sorted, so its first and last elements are enough. With key frames at 10 and
        // 40, a playhead at 25 enables both jumps; at 10 it enables only the next one, since a key
        // frame under the playhead is neither before nor after.
        const std::multiset<int>& times = m->KeyFrameTimes(row->Key());
        before = before || (!times.empty() && *times.begin() < time);
        after = after || (!times.empty() && *times.rbegin() > time);
        if (before && after)
            break;
    }
    Set(keyFrames.toggle, animatable);
    Set(keyFrames.previous, before);
    Set(keyFrames.next, after);
}

// The group reads the selected key frames and also sets the temporal lock action handed to it, so
// the two stay consistent. False when there is no group.
bool SequenceActions::Private::UpdateTemporalInterpolation()
{
    const auto m = Model();
    if (!keyFrames.temporalTypes)
        return false;
    return keyFrames.temporalTypes->SyncToSelectedKeyFrames(common::KeyFrameActions::SelectedKeyFrames(*m),
                                                            keyFrames.temporalLock);
}

bool SequenceActions::Private::UpdateSpatialInterpolation()
{
    const auto m = Model();
    if (!keyFrames.spatialTypes)
        return false;
    return keyFrames.spatialTypes->SyncToSelectedKeyFrames(common::KeyFrameActions::SelectedKeyFrames(*m));
}

// Like the next update it exists to make its entries visible again after RunMainMenu has hidden
// them.
void SequenceActions::Private::UpdateScrollToPlayhead() { Set(view.scrollToPlayhead, true); }

void SequenceActions::Private::UpdateInOutActions()
{
    Set(view.setToContents, true);
    Set(view.setToView, true);
}

// Without a render manager or a sequence the cache actions keep their last states. It is not part
// of UpdateAll, so callers that need it call it beside that one.
void SequenceActions::Private::UpdateTimelineCache()
{
    const auto m = Model();
    const auto document = m->Document();
    const auto manager = document ? document->RenderManager() : nullptr;
    const auto sequence = m->Sequence();
    if (!manager || !sequence)
        return;
    const viewer::RenderCache& cache = manager->Cache();
    Set(view.createCache, cache.IsSequenceCacheable(*sequence, 1));
    Set(view.createInOutCache, cache.IsSequenceCacheable(*sequence, 2));
    bool cached = false;
    // An unavailable cache holds nothing to clear, so the flag stays false without asking the
    // manager.
    if (cache.IsAvailable()) {
        // The whole length of the sequence is asked about, at the quality the cache uses now. A
        // sequence of 0 frames leaves the block list empty.
        const int count = static_cast<int>(sequence->Settings().FrameCount());
        ledra::FrameBlockList frames;
        if (count > 0)
            frames.AddBlock(0, count);
        cached = manager->HasCachedFrames(sequence->ID(), frames, cache.Quality());
    }
    Set(view.clearCache, cached);
}

void SequenceActions::Private::UpdateExportActions()
{
    if (!view.exportGroup)
        return;
    // The group learns the sequence first and the selected clips second.
    view.exportGroup->Update(Model()->Sequence());
    view.exportGroup->UpdateObjects(Objects());
}

void SequenceActions::UpdateTimelineCache()
{
    const Private::Pass pass(*d);
    d->UpdateTimelineCache();
}

// Puts the full update off until the running step ends and returns true. When nothing can be
// deferred it updates at once and returns false, which tells OnMessage to go on with its own
// cases.
bool SequenceActions::UpdateAllAfterStep()
{
    auto& p = *d;
    // The call object is made on first use and then kept. If a step changes 50 clips, this method
    // runs 50 times but arms the same call each time, so the states are renewed once at the end.
    const auto model = p.Model();
    const auto document = model ? model->Document() : nullptr;
    // A step changing many clips would otherwise weigh the whole selection once per clip.
    if (document && !p.stepEnd)
        p.stepEnd = std::make_unique<common::StepEndCall>(
            [this] {
                if (d->model.expired())
                    return;
                const Private::Pass pass(*d);
                UpdateAll();
                d->UpdateTimelineCache();
            },
            nullptr);
    // Arming fails when there is no step to wait for; a state left for later would then not be
    // renewed, so it is done here and now.
    if (!document || !p.stepEnd->ArmFor(document->CommandProcessor())) {
        UpdateAll();
        return false;
    }
    return true;
}

// Renews the states that depend on the selection. Each update sets its own actions from the shared
// facts, so one that is added here should read them through the memo. The ripple actions and the
// cache actions are not covered.
void SequenceActions::UpdateAll()
{
    auto& p = *d;
    const Private::Pass pass(p);
    p.UpdateCut();
    p.UpdateCopy();
    p.UpdatePaste();
    p.UpdateDuplicate();
    p.UpdateBlendMenu();
    p.UpdatePreRenderMenu();
    p.UpdateProxyMenu();
    p.UpdateUseProxy();
    p.UpdateOptionsMenu();
    p.UpdateTransformMenu();
    p.UpdateKeyFrameNavigation();
    p.UpdateTemporalInterpolation();
    p.UpdateSpatialInterpolation();
    p.UpdateMakeCompositeShot();
    p.UpdateOpenInTrimmer();
    p.UpdateProperties();
    p.UpdateRename();
    p.UpdateCreatePreset(false);
    p.UpdateReset();
    p.UpdateSlice();
    p.UpdateSpeedDuration();
    p.UpdateRemove();
    p.UpdateLinkUnlink();
    p.UpdateExportActions();
    p.UpdateRemoveAttributes();
    p.UpdatePasteAttributes();
    p.UpdateRemoveDazezov();
    p.UpdateLabelMenu();
    p.UpdateSelectAll();
    p.UpdateCollapseAll();
    p.UpdateScrollToPlayhead();
    p.UpdateInOutActions();
    p.UpdateConvertTextMode();
}

// Shows the one main menu with just the entries a place needs. The visible entries are hidden, the
// prepare step calls updates that show theirs again, and after the menu closes all that were
// hidden come back. An entry whose update is not called by the prepare step stays out of the menu.
template <class Prepare>
void SequenceActions::RunMainMenu(const QPoint& globalPos, Prepare&& prepare)
{
    QMenu* menu = d->contextMenu;
    if (!menu)
        return;
    // Guarded pointers, since actions may be destroyed while the menu is open. The list is
    // declared before the object that restores it and so outlives it.
    std::vector<QPointer<QAction>> hidden;
    // Entries that are already invisible are not recorded, so the restoring step does not show
    // what was hidden for another reason. The actions are shared with the panel, where leaving
    // them hidden would affect their shortcuts too.
    for (QAction* action : menu->actions()) {
        if (action->isVisible() && !action->isSeparator()) {
            hidden.emplace_back(action);
            action->setVisible(false);
        }
    }
    // The entries come back whatever the updates or the menu throw.
    struct Restore {
        std::vector<QPointer<QAction>>& actions;
        ~Restore()
        {
            for (const auto& action : actions) {
                if (action)
                    action->setVisible(true);
            }
        }
    } restore{hidden};
    {
        // The pass has to end before the menu opens. exec runs an event loop of its own in which a
        // chosen entry may change clips and selection, and an open pass would go on serving the
        // facts gathered before.
        const Private::Pass pass(*d);
        prepare();
    }
    menu->exec(globalPos);
}

// Stores what was clicked as the context target and opens the menu for it. The updates read the
// target, so it has to be set before they run.
void SequenceActions::ShowTimelineContextMenu(int frame, std::shared_ptr<ledra::AbstractSequenceTrack> track,
                                              std::shared_ptr<ledra::AbstractSequenceObject> clip,
                                              std::shared_ptr<ledra::Transition> transition, const QPoint& globalPos)
{
    // With the drag tool active a right click opens no menu, and the target stays as it was.
    if (QAction* drag = ToolAction(SequenceCommon::DragTool); drag && drag->isChecked())
        return;
    d->context.target = ContextTarget{frame, std::move(track), std::move(clip), std::move(transition), 101};
    // Origin 101 marks an open menu and 100 a closed one. The destructor sets it back even if the
    // menu throws; otherwise a later "Paste" would still land on the track clicked here.
    struct Close {
        ContextTarget& target;
        ~Close() { target.origin = 100; }
    } close{d->context.target};
    // The key-frame entries, "Collapse All", "Rename", "Duplicate" and "Create Preset..." are not
    // updated here and so do not appear in this menu.
    RunMainMenu(globalPos, [this] {
        auto& p = *d;
        p.UpdateBlendMenu();
        p.UpdateOptionsMenu();
        p.UpdateTransformMenu();
        p.UpdateLabelMenu();
        p.UpdateSpeedDuration();
        p.UpdateReset();
        p.UpdateSelectAll();
        p.UpdateCut();
        p.UpdateCopy();
        p.UpdatePaste();
        p.UpdatePasteAttributes();
        p.UpdateScrollToPlayhead();
        p.UpdateInOutActions();
        p.UpdateMakeCompositeShot();
        p.UpdateSlice();
        p.UpdateLinkUnlink();
        p.UpdateOpenInTrimmer();
        p.UpdateExportActions();
        p.UpdatePreRenderMenu();
        p.UpdateProxyMenu();
        p.UpdateUseProxy();
        p.UpdateRemove();
        p.UpdateRemoveDazezov();
        p.UpdateRemoveAttributes();
        p.UpdateRippleDelete();
        p.UpdateProperties();
        p.UpdateConvertTextMode();
    });
}

// The menu over property rows: it offers the key-frame entries and leaves out those for clips. The
// context target is not touched, so a paste chosen here goes to the playhead.
void SequenceActions::ShowTreeContextMenu(const QPoint& globalPos)
{
    RunMainMenu(globalPos, [this] {
        auto& p = *d;
        p.UpdateReset();
        p.UpdateCut();
        p.UpdateCopy();
        p.UpdatePaste();
        p.UpdateRemove();
        // The interpolation updates set the groups inside these menus and not the visibility of
        // the menus themselves, so they and the lock action are shown by hand after having been
        // hidden.
        for (QMenu* menu : {p.keyFrames.temporalMenu.data(), p.keyFrames.spatialMenu.data()}) {
            if (menu)
                menu->menuAction()->setVisible(true);
        }
        if (p.keyFrames.temporalLock)
            p.keyFrames.temporalLock->setVisible(true);
        p.UpdateKeyFrameNavigation();
        p.UpdateTemporalInterpolation();
        p.UpdateSpatialInterpolation();
        p.UpdateCollapseAll();
        p.UpdateScrollToPlayhead();
    });
}

// The one menu that passes true to UpdateCreatePreset; renaming and duplicating are offered here
// as well, while the key-frame entries stay hidden.
void SequenceActions::ShowTreeSelectionMenu(const QPoint& globalPos)
{
    RunMainMenu(globalPos, [this] {
        auto& p = *d;
        p.UpdateRename();
        p.UpdateReset();
        p.UpdateCut();
        p.UpdateCopy();
        p.UpdatePaste();
        p.UpdateDuplicate();
        p.UpdateRemove();
        p.UpdateCreatePreset(true);
        p.UpdateCollapseAll();
    });
}

namespace {

// Follows the rule of the main menu: null gives a separator, a QMenu becomes a submenu and
// anything else must be a QAction.
void Fill(QMenu* menu, const QList<QObject*>& entries)
{
    for (QObject* entry : entries) {
        if (!entry)
            menu->addSeparator();
        else if (auto* sub = qobject_cast<QMenu*>(entry))
            menu->addMenu(sub);
        else
            menu->addAction(static_cast<QAction*>(entry));
    }
}

} // namespace

// Builds the menu at the first call and returns the same one afterwards; each call renews the
// states of its entries, as they may have changed since. The panel widget owns the menu, so
// callers must not delete it.
QMenu* SequenceActions::BuildTreeMenu()
{
    auto& p = *d;
    const Private::Pass pass(p);
    if (!p.treeMenu) {
        p.treeMenu = new QMenu(p.widget);
        Fill(p.treeMenu, {p.context.paste, p.context.reset, nullptr, p.collapseAll});
    }
    p.UpdatePaste();
    p.UpdateReset();
    p.UpdateCollapseAll();
    return p.treeMenu;
}

// Reuses the actions and interpolation menus of the main menu instead of making copies, so a state
// set in one place shows in all of them. States are renewed just before the menu is handed out.
QMenu* SequenceActions::BuildTimelineMenu()
{
    auto& p = *d;
    const Private::Pass pass(p);
    if (!p.timelineMenu) {
        p.timelineMenu = new QMenu(p.widget);
        Fill(p.timelineMenu,
             {p.context.cut, p.context.copy, p.context.paste, nullptr, p.context.reset, p.context.remove, nullptr,
              p.keyFrames.toggle, p.keyFrames.previous, p.keyFrames.next, nullptr, p.keyFrames.temporalMenu,
              p.keyFrames.spatialMenu});
    }
    p.UpdateCut();
    p.UpdateCopy();
    p.UpdatePaste();
    p.UpdateReset();
    p.UpdateRemove();
    p.UpdateKeyFrameNavigation();
    p.UpdateTemporalInterpolation();
    return p.timelineMenu;
}

// Has the entries of the timeline menu and the temporal lock besides. It also renews the spatial
// types, whose menu is among its entries.
QMenu* SequenceActions::BuildTreeSubMenu()
{
    auto& p = *d;
    const Private::Pass pass(p);
    if (!p.treeSubMenu) {
        p.treeSubMenu = new QMenu(p.widget);
        Fill(p.treeSubMenu,
             {p.context.cut, p.context.copy, p.context.paste, nullptr, p.context.reset, p.context.remove, nullptr,
              p.keyFrames.toggle, p.keyFrames.previous, p.keyFrames.next, nullptr, p.keyFrames.temporalMenu,
              p.keyFrames.spatialMenu, p.keyFrames.temporalLock});
    }
    p.UpdateCut();
    p.UpdateCopy();
    p.UpdatePaste();
    p.UpdateReset();
    p.UpdateRemove();
    p.UpdateTemporalInterpolation();
    p.UpdateSpatialInterpolation();
    p.UpdateKeyFrameNavigation();
    p.UpdateScrollToPlayhead();
    return p.treeSubMenu;
}

} // namespace kesp::ui::sequence

// Pasting: it reads and refreshes the context target.

namespace kesp::ui::sequence {

// sender() tells which action fired. A direct call has no sender and counts as the plain "Paste",
// which goes to the playhead.
void SequenceActions::Paste()
{
    const bool here = d && sender() && sender() == d->context.pasteHere.data();
    Guarded([this, here] { PasteClipboard(here); });
}

// Reads the clips from the clipboard, settles the target frame and track, and pastes at once or
// asks how to resolve conflicts. The settled target is written back to the context, where the
// dialog's handlers read it.
void SequenceActions::PasteClipboard(bool here)
{
    const auto model = ModelOrNull();
    if (!model)
        return;
    const QMimeData* data = QGuiApplication::clipboard()->mimeData(QClipboard::Clipboard);
    if (!data)
        return;
    // What is not a clip goes onto the selected clips.
    if (!data->hasFormat(common::MimeFormat::SequenceObject())) {
        SequenceTools::PasteAttributes(model, data);
        return;
    }
    QByteArray bytes = data->data(common::MimeFormat::SequenceObject());
    QDataStream stream(&bytes, QIODevice::ReadOnly);
    SequenceCommon::SequenceClipboardRead read;
    // The clips are read ahead of the edit to learn whether there are any and where they would
    // land. A missing asset brings a warning but does not stop the paste: the clips that could be
    // read go on.
    const int result = SequenceCommon::ReadSequenceObjects(*model, stream, read);
    QWidget* window = PanelWidget() ? PanelWidget()->window() : nullptr;
    if (result == SequenceCommon::ReadMissingAsset)
        composition::CompositionTools::WarningBox(
            window, tr("One or more clips could not be pasted because the associated asset(s) could not be found."),
            QMessageBox::Ok, QString());
    if (read.clips.isEmpty())
        return;
    auto& target = d->context.target;
    if (here) {
        // The menu's frame is where the pointer was: before the start pastes at the start,
        // past the last frame nothing is pasted.
        if (target.frame >= SequenceCommon::MaxFrameCount(*model))
            return;
        // A click at frame -5, left of the start, pastes at frame 0.
        target.frame = std::max(0, target.frame);
    } else {
        // "Paste" lands at the playhead: on the clicked track only while its menu is open.
        if (target.origin == 100)
            target = ContextTarget{model->PlayheadFrame(), nullptr, nullptr, nullptr, 100};
        else
            target.frame = model->PlayheadFrame();
    }
    // The read clips serve just for this test; PasteClips gets the clipboard data itself. Without
    // a conflict nothing would be overwritten, so the overlay mode needs no question.
    if (!SequenceCommon::HasPasteConflicts(*model, target.frame, target.track, read.clips, read.trackIndexes)) {
        SequenceTools::PasteClips(model, data, target.frame, target.track, SequenceTools::PasteOverlay);
        return;
    }
    auto* dialog = new PasteConflictsDialog(window);
    // The paste mode is fixed when a button is connected, while the model and the target are
    // looked up when the button is pressed. The paste is guarded on its own, so that an exception
    // does not travel through the dialog's event loop.
    const auto pasteWith = [this, data](int mode) {
        return [this, data, mode] {
            Guarded([this, data, mode] {
                if (const auto locked = ModelOrNull())
                    SequenceTools::PasteClips(locked, data, d->context.target.frame, d->context.target.track, mode);
            });
        };
    };
    connect(dialog, &PasteConflictsDialog::Overlay, this, pasteWith(SequenceTools::PasteOverlay));
    connect(dialog, &PasteConflictsDialog::Insert, this, pasteWith(SequenceTools::PasteInsert));
    connect(dialog, &PasteConflictsDialog::Create, this, pasteWith(SequenceTools::PasteNewTracks));
    // Closing the dialog without one of the three choices emits none of the connected signals, so
    // nothing is pasted.
    dialog->exec();
}

} // namespace kesp::ui::sequence
