#pragma once

#include <memory>
#include <string>

namespace kesp::ledra {

class AbstractAsset;
class AssetProxy;
class CompositionAsset;

/// The pre-render record of a composite shot: the media the shot is shown from where it is
/// used as an asset, once ready. Null when the shot has none. Copies of a shot have none, save
/// the renderer's, which show a ready one (see `DrawingCopyOf`); the record goes with the shot.
/// Safe to read from the render threads.
std::shared_ptr<AssetProxy> PreRenderOf(const CompositionAsset& shot);
/// Replaces or (with null) clears the shot's record.
void SetPreRender(const CompositionAsset& shot, std::shared_ptr<AssetProxy> record);
/// Drops the record of an asset that is going away.
void ForgetPreRender(const AbstractAsset* asset);

/// The path of the ready video a proxy or pre-render record shows the asset from; empty when
/// the record is missing, not ready or holds no video.
std::wstring DrawnVideoPath(const std::shared_ptr<AssetProxy>& record);
/// For a copy of an asset that shares the readers (`options`, the renderer's copy): a record of
/// its own that shows the same ready video as `record`, through a copy of that media, so that
/// the source's record may change or go while the copy is drawn. Never saved, no callback. Null
/// for other copies and when `record` shows no ready video.
std::shared_ptr<AssetProxy> DrawingCopyOf(const std::shared_ptr<AssetProxy>& record, unsigned options);

} // namespace kesp::ledra
