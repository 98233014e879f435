#pragma once

#include "common/ModelManager.h"
#include "common/application/KespDocument.h"
#include "composition/CompositionModel.h"

#include <memory>

namespace zdtest {

/// The document's cache of composite-shot models as the start-up makes it: its factory makes
/// composition models.
inline std::shared_ptr<kesp::ui::common::ModelManager> NewModelManager(
    const std::shared_ptr<kesp::ui::common::KespDocument>& document)
{
    return std::make_shared<kesp::ui::common::ModelManager>(document, &kesp::ui::composition::CompositionModel::Create);
}

} // namespace zdtest
