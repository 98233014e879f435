/*
 * Keeps a weak link to the model, since the model holds this object and a strong link back would
 * keep both alive for good.
 */
#include "composition/LayerManager.h"

namespace kesp::ui::composition {

struct LayerManager::Private {
    std::weak_ptr<CompositionModel> model;
};

LayerManager::LayerManager()
    : QObject(nullptr)
    , d(std::make_unique<Private>())
{
}

LayerManager::~LayerManager() = default;

std::shared_ptr<CompositionModel> LayerManager::Model() const { return d->model.lock(); }

void LayerManager::SetModel(const std::weak_ptr<CompositionModel>& model) { d->model = model; }

} // namespace kesp::ui::composition
