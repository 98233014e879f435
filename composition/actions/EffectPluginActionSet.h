#pragma once

#include <QPointer>

#include <memory>

class QAction;
class QObject;
class QString;
class QWidget;

namespace kesp::ledra {
class AbstractPlugin;
class EffectInstance;
} // namespace kesp::ledra

namespace kesp::ui::composition {

class CompositionModel;

/// The plug-in actions of a selected effect in a composite-shot panel: "Options...", "About..."
/// and "Profile..." (the effect profiler), each acting on the one selected effect (shortcut
/// context widget-with-children, added to the panel and to the effect rows' context menu). The
/// record owns nothing.
struct EffectPluginActionSet {
    std::weak_ptr<CompositionModel> model;
    QPointer<QAction> options;
    QPointer<QAction> about;
    QPointer<QAction> profile;

    /// Creates the actions with `owner` as their parent and connects them.
    static EffectPluginActionSet Build(const std::weak_ptr<CompositionModel>& model, QWidget* panel, QObject* owner);

    /// The effect instance that is the model's only selected object; null otherwise.
    static std::shared_ptr<ledra::EffectInstance> SelectedEffect(const CompositionModel& model);
    /// Shows the effect profiler for the only selected effect, with the document's signal hub and
    /// effect runtime; nothing unless exactly one object, an effect, is selected.
    static void ShowProfile(const std::shared_ptr<CompositionModel>& model);
    /// The plug-in of the only selected effect shows its options.
    static void ShowOptions(const std::shared_ptr<CompositionModel>& model);
    /// The plug-in of the only selected effect shows its about box; when it has none, a box
    /// with `AboutText` does.
    static void ShowAbout(const std::shared_ptr<CompositionModel>& model);
    /// The plug-in's display name and ", V<major>.<minor>", then, when it has a description or
    /// credits, a line break and each non-empty one after a line break of its own.
    static QString AboutText(const ledra::AbstractPlugin& plugin);
    /// The plug-in's options button name; empty for none or no plug-in.
    static QString OptionsButtonName(const ledra::AbstractPlugin* plugin);
    /// The options entry's text for a plug-in's button name: "..." appended unless it already
    /// ends so; empty for an empty name.
    static QString OptionsEntryText(const QString& buttonName);
};

} // namespace kesp::ui::composition
