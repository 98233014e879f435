#pragma once

#include <QPointer>

#include <memory>

class QAction;
class QObject;
class QWidget;

namespace kesp::ledra {
class EffectInstance;
}

namespace kesp::ui::composition {

class CompositionModel;

/// The plug-in actions of a selected effect in a composite-shot panel. So far "Profile...": the
/// effect profiler for the one selected effect (shortcut context widget-with-children, added to
/// the panel and to the effect rows' context menu). The record owns nothing.
struct EffectPluginActionSet {
    QPointer<QAction> profile;

    /// Creates the actions with `owner` as their parent and connects them.
    static EffectPluginActionSet Build(const std::weak_ptr<CompositionModel>& model, QWidget* panel, QObject* owner);

    /// The effect instance that is the model's only selected object; null otherwise.
    static std::shared_ptr<ledra::EffectInstance> SelectedEffect(const CompositionModel& model);
    /// Shows the effect profiler for the only selected effect, with the document's signal hub and
    /// effect runtime; nothing unless exactly one object, an effect, is selected.
    static void ShowProfile(const std::shared_ptr<CompositionModel>& model);
};

} // namespace kesp::ui::composition
