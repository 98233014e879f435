#pragma once

#include "qvtl/QvID.h"

#include <memory>

namespace kesp::ui::common {
class CommonModel;
}

namespace kesp::ui::composition {

/// Whether the layer `layerId` may take the layer `candidateId` as its parent: false when the
/// link would close a circle of parents and targets in the layer's composite shot. Both are
/// looked up in the model as layers (kind 1000; the lookup's exception for an identifier of
/// something else); a null candidate (no parent) is always allowed.
bool CanSetAsParent(const std::shared_ptr<common::CommonModel>& model, const qvtl::QvID& layerId,
                    const qvtl::QvID& candidateId);

} // namespace kesp::ui::composition
