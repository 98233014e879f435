#pragma once

#include "common/StepEndCall.h"
#include "composition/actions/CompositionActions.h"
#include "composition/actions/EditActionSet.h"
#include "composition/actions/EffectPluginActionSet.h"
#include "composition/actions/KeyFrameActionSet.h"
#include "composition/actions/KeyFrameTemporalLockAction.h"
#include "composition/actions/LayerActions.h"
#include "composition/actions/PresetActionSet.h"
#include "composition/actions/TimelineActionSet.h"
#include "composition/actions/ToolActionSet.h"

#include <QFont>
#include <QKeySequence>
#include <QMenu>
#include <QMimeData>
#include <QPointer>
#include <QWidget>

#include <memory>
#include <optional>
#include <set>
#include <vector>

namespace kesp::ui::composition {

/// What a menu lays out of one of its entries.
struct MenuEntryLook {
    QAction* action = nullptr;
    bool visible = false;
    bool enabled = false;
    bool checkable = false;
    bool checked = false;
    bool separator = false;
    QString text;
    QKeySequence shortcut;
    qint64 icon = 0;
    QFont font;
    QMenu* menu = nullptr;

    static MenuEntryLook Of(QAction& action);
    bool operator==(const MenuEntryLook& other) const;
    bool operator!=(const MenuEntryLook& other) const { return !(*this == other); }
};

/// The collection's own record: the shot, the panel, the context menu, the seven action sets in
/// the order they are built, and the three row menus made on first use. The fields after those
/// are the collection's working state.
struct CompositionActions::Private {
    std::weak_ptr<CompositionModel> model;
    QPointer<QWidget> panel;
    QPointer<QMenu> contextMenu;
    TimelineActionSet timelineActions;
    ToolActionSet toolActions;
    LayerActions layerActions;
    EditActionSet editActions;
    PresetActionSet presetActions;
    KeyFrameActionSet keyFrameActions;
    EffectPluginActionSet effectPluginActions;
    QPointer<QMenu> groupRowMenu;
    QPointer<QMenu> propertyRowMenu;
    QPointer<QMenu> timelineMenu;

    /// The shot's identifier, under which the keys are registered.
    qvtl::QvID compositionID;
    /// The actions reached by `ActionId`, from whichever set holds them.
    std::vector<QAction*> actions;
    bool sharingLayers = false;
    std::optional<std::set<std::shared_ptr<ledra::AbstractLayer>>> layersOfThisUpdate;
    /// What the clipboard offers, read once and kept until it announces new data (asking the
    /// display server at every selection change would cost a round trip each): its formats,
    /// each without its bytes but the effect plug-in list, the one payload Paste's check reads.
    /// Null while the clipboard holds nothing.
    std::unique_ptr<QMimeData> clipboardOffer;
    bool clipboardRead = false;
    /// Whether the clipboard holds a copied layer with attributes to paste, read at the first
    /// question after the clipboard announces new data (the copy is read and rebuilt once, not at
    /// every selection change and every opening of the context menu); empty until then.
    std::optional<bool> copiedLayerHasAttributes;
    /// What changed inside a running step (`CompositionActions::Refresh` flags): the actions
    /// that follow it are brought up to date once, when the step ends, not once per layer or key
    /// frame the step changes.
    int pendingRefreshes = 0;
    std::unique_ptr<common::StepEndCall> stepEnd;

    Private(const std::weak_ptr<CompositionModel>& shot, QWidget* panelWidget, const qvtl::QvID& id)
        : model(shot)
        , panel(panelWidget)
        , compositionID(id)
    {
    }
    /// What the context menu's entries showed when it last opened (`MenuEntryLook`): an opening
    /// that shows the same entries lets the menu keep its layout.
    std::vector<MenuEntryLook> contextMenuLooks;

    /// The shot's model; empty when it is gone.
    std::shared_ptr<CompositionModel> Model() const { return model.lock(); }
    /// The clipboard's offer, read on the first call after the clipboard announced new data.
    const QMimeData* ClipboardOffer();
    /// Forgets what was read of the clipboard: it announced new data.
    void ForgetClipboard();
};

} // namespace kesp::ui::composition
