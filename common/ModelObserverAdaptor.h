#pragma once

#include "common/CommonModel.h"

#include <memory>

namespace kesp::ui::common {

/// An observer bound to one model type.
template <class ModelType>
class ModelObserverAdaptor : public CommonModel::Observer {
public:
    ModelObserverAdaptor() = default;
    ~ModelObserverAdaptor() override = default;

    /// Observes `model` (empty for none). Leaves the previous model, then calls ModelChanged
    /// with the old and the new model; nothing happens when `model` is already observed.
    void SetModel(const std::shared_ptr<ModelType>& model) { SetObservedModel(model); }

    /// The observed model; empty when none or when it has gone.
    std::shared_ptr<ModelType> Model() const { return std::static_pointer_cast<ModelType>(ObservedModel()); }

    void ObservedModelChanged(const std::shared_ptr<CommonModel>& oldModel,
                              const std::shared_ptr<CommonModel>& newModel) override
    {
        ModelChanged(std::static_pointer_cast<ModelType>(oldModel), std::static_pointer_cast<ModelType>(newModel));
    }

    /// The typed form of ObservedModelChanged.
    virtual void ModelChanged(const std::shared_ptr<ModelType>& oldModel, const std::shared_ptr<ModelType>& newModel)
    {
        Q_UNUSED(oldModel);
        Q_UNUSED(newModel);
    }
};

} // namespace kesp::ui::common
