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

#include <QMenu>
#include <QMimeData>
#include <QPointer>
#include <QWidget>

#include <memory>
#include <optional>
#include <set>
#include <vector>

namespace kesp::ui::composition {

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
    /// The shot's model; empty when it is gone.
    std::shared_ptr<CompositionModel> Model() const { return model.lock(); }
};

} // namespace kesp::ui::composition
