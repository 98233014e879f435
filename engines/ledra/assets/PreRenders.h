#pragma once

#include <memory>

namespace kesp::ledra {

class AbstractAsset;
class AssetProxy;
class CompositionAsset;

/// The pre-render record of a composite shot: the media the shot is shown from where it is
/// used as an asset, once ready. Null when the shot has none. Copies of a shot have none; the
/// record goes with the shot. Safe to read from the render threads.
std::shared_ptr<AssetProxy> PreRenderOf(const CompositionAsset& shot);
/// Replaces or (with null) clears the shot's record.
void SetPreRender(const CompositionAsset& shot, std::shared_ptr<AssetProxy> record);
/// Drops the record of an asset that is going away.
void ForgetPreRender(const AbstractAsset* asset);

} // namespace kesp::ledra
