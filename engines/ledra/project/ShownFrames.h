#pragma once

namespace qvtl {
class QvID;
} // namespace qvtl

namespace kesp::ledra {

class Project;

/// What an asset is drawn from where it is used changed: its proxy or pre-render became ready,
/// changed or went. The frames of the layers and clips that show it are dirtied (their whole
/// spans, found through the project's users index), on up through the shots that nest them, as
/// `Project::DirtyAssetFrames` does; but the asset's own frames are kept, and no pre-render on the
/// way is told its source changed: pre-renders are rendered from the full media and live shots.
void DirtyFramesShowingAsset(Project& project, const qvtl::QvID& assetId);

} // namespace kesp::ledra
