#pragma once

#include <memory>

namespace kesp::ledra {
class AbstractAsset;
}

namespace kesp::ui::common {

class CommonModel;

namespace AssetCommands {

/// Pushes the removal of an asset from the project and its bin. A composite shot that publishes
/// properties takes along the hidden assets that only it uses (each once, however often it is
/// reached through nested composite shots). GUI thread, inside the caller's transaction.
void Remove(const std::shared_ptr<CommonModel>& model, const std::shared_ptr<ledra::AbstractAsset>& asset);

} // namespace AssetCommands
} // namespace kesp::ui::common
