/*
 * Connects the layer viewer to the current timeline, to the shortcut scope and to the panel's
 * moves between windows. Activation and tab changes both lead to ApplyShortcutScope, while the
 * hooks before and after a move or undock switch drawing off and on.
 */
#include "shell/LayerPanel.h"

#include "common/application/KespDocument.h"
#include "engines/ledra/project/Project.h"
#include "shell/CurrentTimeline.h"
#include "shell/ShortcutScope.h"
#include "viewer/LayerPanelWidget.h"
#include "viewer/OpenGLView.h"
#include "viewer/actions/ViewerActions.h"

namespace kesp::ui {

namespace {

constexpr int kVisibleViewerKey = 4708;

} // namespace

LayerPanel::LayerPanel(QWidget* parent)
    : TimelineFollowerPanel(common::PanelTypeLayer, CurrentTimeline::KindsCompositeShot, parent)
{
}

LayerPanel::~LayerPanel() = default;

QWidget* LayerPanel::CreateContent() { return new viewer::LayerPanelWidget(this); }

void LayerPanel::AttachContent(const std::shared_ptr<common::CommonModel>& model)
{
    auto* layer = qobject_cast<viewer::LayerPanelWidget*>(Content());
    // Attaching the same model again is a no-op, which spares the viewer a reset and a refresh.
    if (!layer || layer->Model() == model)
        return;
    layer->SetModel(model);
    layer->show();
    layer->SetCurrent(true);
    layer->Refresh();
}

void LayerPanel::ActiveChanged(bool isActive, AbstractPanel* activePanel)
{
    TimelineFollowerPanel::ActiveChanged(isActive, activePanel);
    // With no active panel the shortcut scope stays as it was.
    if (!activePanel)
        return;
    const bool wide = IsCurrent()
        && ShortcutScope::IsOneOf(activePanel->Type(),
                                  {2, 4, 64, 128, 256, 512, 1024, 2048, 2051, 2052, 2053, 2054, 2055});
    ApplyShortcutScope(wide);
}

void LayerPanel::CurrentChanged(bool isCurrent)
{
    // A hidden tab gives up its wide scope at once. Becoming current does not widen it here; that
    // is decided in ActiveChanged, which knows the active panel.
    if (!isCurrent)
        ApplyShortcutScope(false);
    else if (const auto windowSystem = Model()) {
        const auto document = windowSystem->Document();
        // Records in the project's metadata that the layer viewer was the last of the two states
        // to be shown here, provided a document and project exist.
        if (const auto project = document ? document->Project() : nullptr)
            project->Metadata().SetIntegerValue(project->ID(), kVisibleViewerKey, common::PanelTypeLayer);
    }
    if (auto* layer = qobject_cast<viewer::LayerPanelWidget*>(Content())) {
        layer->SetCurrent(isCurrent);
        layer->Refresh();
    }
}

void LayerPanel::ApplyShortcutScope(bool applicationWide)
{
    auto* layer = qobject_cast<viewer::LayerPanelWidget*>(Content());
    if (layer && layer->Actions())
        ShortcutScope::Apply(layer->Actions()->ShortcutActions(true), applicationWide);
}

void LayerPanel::StopDrawing()
{
    auto* layer = qobject_cast<viewer::LayerPanelWidget*>(Content());
    if (!layer || layer->Views().empty() || !layer->Views().front())
        return;
    viewer::OpenGLView* view = layer->Views().front();
    // Drawing is forbidden before the GL resources are released, so a repaint in between cannot
    // use them. AllowDrawing lifts the ban after the move.
    view->SetDrawingAllowed(false);
    view->ReleaseGL();
}

void LayerPanel::AllowDrawing()
{
    auto* layer = qobject_cast<viewer::LayerPanelWidget*>(Content());
    if (layer && !layer->Views().empty() && layer->Views().front())
        layer->Views().front()->SetDrawingAllowed(true);
}

void LayerPanel::BeforeMove() { StopDrawing(); }

void LayerPanel::AfterMove() { AllowDrawing(); }

void LayerPanel::BeforeUndock() { StopDrawing(); }

void LayerPanel::AfterUndock() { AllowDrawing(); }

} // namespace kesp::ui
