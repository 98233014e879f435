/*
 * Keeps the action's enabled state in step with the observed timeline model: a change of model and
 * a message from it both lead to the same check, so the message's content is never read.
 */
#include "exporter/ExportFrameAction.h"

#include "engines/ledra/core/AudioVideoSettings.h"

#include <QWidget>

namespace kesp::ui::exporter {

ExportFrameAction::ExportFrameAction(QWidget* parent)
    : QAction(tr("Export Frame..."), parent)
{
    setEnabled(false);
}

ExportFrameAction::~ExportFrameAction() { Detach(); }

void ExportFrameAction::ModelChanged(const std::shared_ptr<common::TimelineModel>&,
                                     const std::shared_ptr<common::TimelineModel>&)
{
    UpdateEnabled();
}

void ExportFrameAction::OnMessage(const common::Message&) { UpdateEnabled(); }

void ExportFrameAction::UpdateEnabled()
{
    const auto model = Model();
    setEnabled(model && model->Settings().FrameCount() > 0);
}

} // namespace kesp::ui::exporter
