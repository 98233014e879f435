#pragma once

#include "qvtl/QvID.h"
#include "qvtl/matl/QvMatrix.h"
#include "qvtl/matl/QvPoint.h"

#include <cstdint>
#include <memory>
#include <unordered_map>
#include <unordered_set>
#include <vector>

namespace qvtl::gl {
class QvShaderProgramTable;
class QvVertexArrayObject;
} // namespace qvtl::gl

namespace kesp::ledra {
class CompositionAsset;
class Model3DLayer;
class EditorSequence;
class Project;
} // namespace kesp::ledra

namespace kesp::glarn {

class GlarnCamera;
class GlarnView;

/// The picking engine's caches of model geometry: what it has prepared of each 3D model (by
/// asset and geometry batch count) and of each 3D model animation. The media handler makes it
/// forget an asset before the asset's file changes. GUI thread.
class GlarnSelect {
public:
    /// A picking engine over the project's timelines (kept weakly).
    static std::shared_ptr<GlarnSelect> Create(const std::shared_ptr<ledra::Project>& project);
    void SetProject(const std::shared_ptr<ledra::Project>& project);

    /// Picks in the composite shot at a frame, through `camera` for 3D layers (the shot's active
    /// camera layer or its default camera when empty). `flag` is the view's pick flag.
    void SetComposition(const std::shared_ptr<ledra::CompositionAsset>& composition, int frame,
                        const std::shared_ptr<GlarnCamera>& camera, std::uint8_t flag);
    /// Picks among the clips of the sequence at a frame.
    void SetSequence(const std::shared_ptr<ledra::EditorSequence>& sequence, int frame);
    /// The identifiers of the visible objects at the picking frame whose picture, as the view
    /// shows it, meets the polygon (canvas pixels of the view's canvas, y up), top-most first.
    /// Nothing before SetComposition or SetSequence.
    void Select(const std::shared_ptr<GlarnView>& view, const std::vector<qvtl::matl::QvPoint<2, double>>& polygon,
                std::vector<qvtl::QvID>& ids) const;

    /// Draws the wire frame of the selected triangles of a 3D model layer into the bound frame
    /// buffer, `projection` taking the layer's world to clip space, with lines `width` device
    /// pixels wide. The engine keeps no triangle geometry of models yet, so nothing is drawn and
    /// the GL state is left as it was.
    void RenderSelectedWireFrameTriangles(const qvtl::matl::QvMatrix4_32f& projection,
                                          const std::shared_ptr<qvtl::gl::QvShaderProgramTable>& programs,
                                          const std::shared_ptr<qvtl::gl::QvVertexArrayObject>& quad,
                                          const std::shared_ptr<ledra::Model3DLayer>& layer, float width) const;

    void AddModel3D(const qvtl::QvID& assetId, std::uint64_t geometryBatchCount);
    bool HasModel3D(const qvtl::QvID& assetId) const { return m_models.count(assetId) != 0; }
    /// Forgets the model's prepared batches (all of them when the count changed).
    void RemoveFromCache(const qvtl::QvID& assetId, std::uint64_t geometryBatchCount);

    void AddModel3DAnimationAsset(const qvtl::QvID& assetId) { m_animations.insert(assetId); }
    std::size_t Model3DAnimationAssetCount() const { return m_animations.size(); }
    /// Forgets every prepared animation.
    void ClearModel3DAnimationAssets() { m_animations.clear(); }

private:
    void SelectInComposition(const ledra::CompositionAsset& composition, int canvasWidth, int canvasHeight,
                             const std::vector<qvtl::matl::QvPoint<2, double>>& polygon,
                             std::vector<qvtl::QvID>& ids) const;
    void SelectInSequence(const ledra::EditorSequence& sequence, int canvasWidth, int canvasHeight,
                          const std::vector<qvtl::matl::QvPoint<2, double>>& polygon,
                          std::vector<qvtl::QvID>& ids) const;

    std::weak_ptr<ledra::Project> m_project;
    std::weak_ptr<ledra::CompositionAsset> m_composition;
    std::weak_ptr<ledra::EditorSequence> m_sequence;
    std::shared_ptr<GlarnCamera> m_camera;
    int m_frame = 0;
    std::uint8_t m_flag = 0;
    std::unordered_map<qvtl::QvID, std::uint64_t> m_models;
    std::unordered_set<qvtl::QvID> m_animations;
};

} // namespace kesp::glarn
