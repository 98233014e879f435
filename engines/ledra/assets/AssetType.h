#pragma once

namespace kesp::ledra {

/// The kind of an asset; the object kind of an asset is 1400 plus its type.
enum AssetType : int {
    AssetType_Media = 0,
    AssetType_Image = 1,
    AssetType_Solid = 2, ///< a plane of one colour
    AssetType_Composition = 3,
    AssetType_Model3D = 4,
    AssetType_Model3DAnimation = 5,
};

} // namespace kesp::ledra
