#pragma once

#include "qvtl/QvID.h"

#include <QPointer>

#include <memory>
#include <set>

class QAction;
class QObject;
class QWidget;

namespace kesp::ledra {
class AbstractLayer;
}

namespace kesp::ui::common {
class ExportCompositionActionGroup;
}

namespace kesp::ui::composition {

class CompositionModel;

/// The time and view actions of a composite-shot panel: "Jump To Time", the timeline scale and
/// scroll, the in and out points to contents or view, the shot's properties, the value graph and
/// the timeline cache, and the panel's export group. Every action has the collection as parent,
/// the widget-with-children shortcut context and is installed on the panel widget; the panel
/// connects those whose work is its views'.
struct TimelineActionSet {
    std::weak_ptr<CompositionModel> model;
    QPointer<QAction> jumpToTimeAction;
    QPointer<QAction> incrementScaleAction;
    QPointer<QAction> decrementScaleAction;
    QPointer<QAction> scrollToPlayheadAction;
    QPointer<QAction> setToContentsAction;
    QPointer<QAction> setToViewAction;
    QPointer<QAction> compositeShotPropertiesAction;
    QPointer<QAction> valueGraphAction;
    QPointer<QAction> graphAutoZoomAction;
    QPointer<QAction> createCacheAction;
    QPointer<QAction> createInOutCacheAction;
    QPointer<QAction> clearCacheAction;
    /// "Add to Export" and its kin; no Qt parent, destroyed with the record.
    std::shared_ptr<common::ExportCompositionActionGroup> exportGroup;

    /// Fills the record; "Jump To Time" runs `jumpToTime`. std::bad_weak_ptr when the model has
    /// gone.
    static TimelineActionSet Build(const std::weak_ptr<CompositionModel>& model, QWidget* panel,
                                   const qvtl::QvID& shortcutContext, QObject* collection);

    /// Opens and activates the export panel, then queues an export task a layer.
    static void ExportLayers(const std::weak_ptr<CompositionModel>& model,
                             const std::set<std::shared_ptr<ledra::AbstractLayer>>& layers);
    /// The shot's settings dialog over the panel's window; its answer is one step.
    static void EditCompositeShotProperties(const std::weak_ptr<CompositionModel>& model, QWidget* panel);
};

} // namespace kesp::ui::composition
