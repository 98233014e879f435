#pragma once

#include "qvtl/QvID.h"

#include <QPointer>

#include <memory>

class QAction;
class QActionGroup;
class QObject;
class QWidget;

namespace kesp::ui::composition {

class CompositionModel;

/// The timeline tools of a composite-shot panel as one exclusive group ("Selection Tool" 1000,
/// "Drag Tool" 1001, "Slice Tool" 1002, "Rate Stretch Tool" 1007, each tool's id its data), and
/// the "Snapping" switch. The tools are marked for usage reporting; "Snapping" acts on the press
/// of its button. All start unchecked: the collection checks them from the shot.
struct ToolActionSet {
    std::weak_ptr<CompositionModel> model;
    QPointer<QActionGroup> toolGroup;
    QPointer<QAction> selectionToolAction;
    QPointer<QAction> dragToolAction;
    QPointer<QAction> sliceToolAction;
    QPointer<QAction> rateStretchToolAction;
    QPointer<QAction> snappingAction;

    /// std::bad_weak_ptr when the model has gone.
    static ToolActionSet Build(const std::weak_ptr<CompositionModel>& model, QWidget* panel,
                               const qvtl::QvID& shortcutContext, QObject* collection);

    /// The tool of the action's data (0 when it is no number) becomes the shot's timeline tool.
    static void SelectTool(const std::weak_ptr<CompositionModel>& model, const QAction* tool);
    /// The shot's snap mode follows the switch (on 1000, off 1001), written directly and
    /// announced as field 2619: no undo step.
    static void ToggleSnapping(const std::weak_ptr<CompositionModel>& model, bool on);
    /// Checks the tool action of that id; any other id changes nothing.
    void CheckTool(int tool) const;
};

} // namespace kesp::ui::composition
