#pragma once

#include "common/CommonModelCmd.h"
#include "common/RelinkFile.h"

#include <memory>

namespace kesp::ui::common {

class MediaHandler;

/// "Relink Media", "Relink Image", "Relink 3D Model Texture" or "Relink 3D Model Animation" by the
/// asset's kind: points one file of an asset at another path; undo points it back. Each time,
/// the frames that show the asset are dropped from the render caches.
class RelinkAssetCmd : public CommonModelCmd {
public:
    RelinkAssetCmd(const std::shared_ptr<CommonModel>& model, const RelinkFile& entry, const ledra::MediaPath& path,
                   QUndoCommand* parent = nullptr);

    void OnRedo() override;
    void OnUndo() override;

    /// Points the file at `path` through the media handler, by the asset's kind: an image, a
    /// media asset (`fileIndex` 0 its file, 1 its merged audio), a 3D model animation, or the
    /// texture map `textureKind` of a 3D model's material (its render data dropped first).
    /// Plane and composite-shot assets have no file and are left alone.
    static void Relink(MediaHandler* handler, const std::shared_ptr<ledra::AbstractAsset>& asset, int fileIndex,
                       unsigned textureKind, const std::shared_ptr<ledra::Model3DMaterial>& material,
                       const ledra::MediaPath& path);

private:
    void Apply(const ledra::MediaPath& path);

    RelinkFile m_entry;
    ledra::MediaPath m_newPath;
};

} // namespace kesp::ui::common
