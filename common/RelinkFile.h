#pragma once

#include "engines/ledra/media/MediaPath.h"

#include <QMetaType>

#include <memory>

namespace kesp::ledra {
class AbstractAsset;
class Model3DMaterial;
} // namespace kesp::ledra

namespace kesp::ui::common {

/// One file of a project that cannot be found where its asset says.
struct RelinkFile {
    std::shared_ptr<ledra::AbstractAsset> asset;
    /// The file's current (missing) path.
    ledra::MediaPath path;
    /// 0 the asset's own file, 1 the merged audio file of a media asset.
    int fileIndex = 0;
    /// The material of a texture entry; empty otherwise.
    std::shared_ptr<ledra::Model3DMaterial> material;
    /// The texture map of a texture entry; 0 otherwise.
    unsigned textureKind = 0;
    /// Relinking this entry goes through an undoable command. Collected entries have it clear.
    bool undoable = false;
};

} // namespace kesp::ui::common

Q_DECLARE_METATYPE(kesp::ui::common::RelinkFile)
