#include "composition/CompositionActions.h"

#include "composition/CompositionModel.h"

#include <QWidget>

namespace kesp::ui::composition {

std::shared_ptr<CompositionActions> CompositionActions::Create(const std::weak_ptr<CompositionModel>& model,
                                                               QWidget* parent, const qvtl::QvID& compositionID)
{
    if (model.expired())
        throw std::bad_weak_ptr();
    // Owned by the shared pointer alone: the panel and the model hold it.
    return std::shared_ptr<CompositionActions>(new CompositionActions(model, parent, compositionID));
}

CompositionActions::CompositionActions(const std::weak_ptr<CompositionModel>& model, QWidget* parent,
                                       const qvtl::QvID& compositionID)
    : QObject(nullptr)
    , m_model(model)
    , m_compositionID(compositionID)
{
    Q_UNUSED(parent);
}

CompositionActions::~CompositionActions() = default;

std::shared_ptr<CompositionModel> CompositionActions::Model() const { return m_model.lock(); }

} // namespace kesp::ui::composition
