/*
 * Holds one timeline model behind a private struct and hands it out as a shared pointer, so the
 * model lives at least as long as the proxy.
 */
#include "viewer/TimelineProxy.h"

#include "common/CommonModel.h"

namespace kesp::ui::viewer {

struct TimelineProxy::Private {
    std::shared_ptr<common::CommonModel> model;
};

TimelineProxy::TimelineProxy(const std::shared_ptr<common::CommonModel>& model)
    : d(std::make_unique<Private>())
{
    d->model = model;
}

TimelineProxy::~TimelineProxy() = default;

std::shared_ptr<common::CommonModel> TimelineProxy::Model() const { return d->model; }

} // namespace kesp::ui::viewer
