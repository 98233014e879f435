#include "viewer/ViewerPanelWidget.h"

#include "common/SignalSlotController.h"
#include "viewer/OpenGLView.h"
#include "viewer/ViewResponder.h"
#include "viewer/actions/ViewerActions.h"

#include <QVBoxLayout>

namespace kesp::ui::viewer {

struct ViewerPanelWidget::Private {
    std::shared_ptr<ViewerActions> actions;
    std::vector<QPointer<OpenGLView>> views;
    bool current = false;
    bool rendering = false;
    int pauses = 0;
    int resumes = 0;
};

ViewerPanelWidget::ViewerPanelWidget(const std::shared_ptr<common::SignalSlotController>& signalHub, QWidget* parent)
    : QWidget(parent)
    , d(std::make_unique<Private>())
{
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    auto* view = new OpenGLView(this);
    layout->addWidget(view);
    d->views.emplace_back(view);
    d->actions = ViewerActions::Create(nullptr, this, qvtl::QvID::Generate());
    if (signalHub) {
        connect(signalHub.get(), &common::SignalSlotController::SignalTextEditingPause, this, [this] { ++d->pauses; });
        connect(signalHub.get(), &common::SignalSlotController::SignalTextEditingResume, this,
                [this] { ++d->resumes; });
    }
}

ViewerPanelWidget::~ViewerPanelWidget() = default;

ViewerActions* ViewerPanelWidget::Actions() const { return d->actions.get(); }

const std::vector<QPointer<OpenGLView>>& ViewerPanelWidget::Views() const { return d->views; }

bool ViewerPanelWidget::IsCurrent() const { return d->current; }

void ViewerPanelWidget::SetCurrent(bool current) { d->current = current; }

void ViewerPanelWidget::Refresh()
{
    d->rendering = d->current && Model() != nullptr;
    if (d->rendering) {
        for (const auto& view : d->views) {
            if (view)
                view->update();
        }
    }
}

bool ViewerPanelWidget::IsRendering() const { return d->rendering; }

int ViewerPanelWidget::TextEditingPauses() const { return d->pauses; }

int ViewerPanelWidget::TextEditingResumes() const { return d->resumes; }

void ViewerPanelWidget::OnMessage(const common::Message& message)
{
    const auto model = Model();
    if (model && !d->views.empty())
        ViewResponder::Respond(message, *model, d->views.front());
}

} // namespace kesp::ui::viewer
