#pragma once

#include "engines/glarn/Model3DGeometryCache.h"
#include "engines/glarn/render/Model3DPainter.h"
#include "qvtl/QvID.h"
#include "qvtl/matl/QvMatrix.h"
#include "qvtl/matl/QvPoint.h"

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <unordered_map>
#include <unordered_set>
#include <vector>

namespace qvtl::gl {
class QvShaderProgramTable;
class QvVertexArrayObject;
} // namespace qvtl::gl

namespace kesp::ledra {
class AbstractLayer;
class CompositionAsset;
class Model3DLayer;
class EditorSequence;
class Project;
} // namespace kesp::ledra

namespace kesp::glarn {

class GlarnCamera;
class GlarnTextData;
class GlarnView;

/// The picking engine's caches of model geometry: what it has prepared of each 3D model (by
/// asset and geometry batch count) and of each 3D model animation. The media handler makes it
/// forget an asset before the asset's file changes. GUI thread.
class GlarnSelect {
public:
    /// A picking engine over the project's timelines (kept weakly).
    static std::shared_ptr<GlarnSelect> Create(const std::shared_ptr<ledra::Project>& project);
    void SetProject(const std::shared_ptr<ledra::Project>& project);
    /// The layouts whose bounds text layers and text clips are picked by (kept weakly); without
    /// them text is not picked.
    void SetTextData(const std::shared_ptr<GlarnTextData>& data) { m_textData = data; }

    /// Picks in the composite shot at a frame, through `camera` for 3D layers (the shot's active
    /// camera layer or its default camera when empty). `flag` is the view's pick flag.
    void SetComposition(const std::shared_ptr<ledra::CompositionAsset>& composition, int frame,
                        const std::shared_ptr<GlarnCamera>& camera, std::uint8_t flag);
    /// Picks among the clips of the sequence at a frame.
    void SetSequence(const std::shared_ptr<ledra::EditorSequence>& sequence, int frame);
    /// The identifiers of the visible objects at the picking frame whose picture, as the view
    /// shows it, meets the polygon (canvas pixels of the view's canvas, y up), top-most first.
    /// A 3D model layer is met by its triangles. Nothing before SetComposition or SetSequence.
    void Select(const std::shared_ptr<GlarnView>& view, const std::vector<qvtl::matl::QvPoint<2, double>>& polygon,
                std::vector<qvtl::QvID>& ids) const;
    /// The scene point nearest the eye where the ray through the canvas point (x, y) (canvas
    /// pixels of the view's canvas, y up), as the picking camera sees it, meets the picture of a
    /// visible 3D layer of the composite shot (its quad; a 3D model layer by its triangles).
    /// False over background, and without a composite shot set.
    bool ClickIntersect(const std::shared_ptr<GlarnView>& view, int x, int y,
                        qvtl::matl::QvPoint<3, float>& point) const;

    /// Draws into the bound frame buffer, over its current viewport, the edges of the triangles
    /// of the layer's meshes whose material override is flagged selected, as bands `width`
    /// pixels wide in `WireFrameColour`, without blending or depth test. The meshes are placed
    /// at the picking frame of the composite shot set last, and seen through the picking camera
    /// (set with the shot, else the shot's active camera, else its default camera): its eye
    /// matrix, then `projection` (eye to clip space). `quad` is the vertex array drawn with (the
    /// current context's); afterwards no program, buffer or vertex array is bound. Nothing is
    /// drawn without a composite shot, for a file that cannot be read, or with nothing selected.
    /// The geometry of a model is uploaded once (until `RemoveFromCache`). `programs` is not
    /// used: the bands are drawn by a geometry-shader program of the engine's own.
    void RenderSelectedWireFrameTriangles(const qvtl::matl::QvMatrix4_32f& projection,
                                          const std::shared_ptr<qvtl::gl::QvShaderProgramTable>& programs,
                                          const std::shared_ptr<qvtl::gl::QvVertexArrayObject>& quad,
                                          const std::shared_ptr<ledra::Model3DLayer>& layer, float width) const;

    /// The straight colour of the selected wire frame.
    static std::array<float, 4> WireFrameColour() { return {1.0f, 0.6f, 0.0f, 1.0f}; }
    /// How many models' geometry was uploaded for the wire frame so far.
    int Model3DUploads() const { return m_painter ? m_painter->Uploads() : 0; }
    /// The geometry read for picking and the wire frame.
    Model3DGeometryCache& Model3DGeometries() const { return m_geometries; }

    void AddModel3D(const qvtl::QvID& assetId, std::uint64_t geometryBatchCount);
    bool HasModel3D(const qvtl::QvID& assetId) const { return m_models.count(assetId) != 0; }
    /// Forgets the model's prepared batches (all of them when the count changed), its geometry and
    /// its uploaded buffers (deleted at the next wire-frame draw; no context is needed here).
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
    std::weak_ptr<GlarnTextData> m_textData;
    std::weak_ptr<ledra::CompositionAsset> m_composition;
    std::weak_ptr<ledra::EditorSequence> m_sequence;
    std::shared_ptr<GlarnCamera> m_camera;
    int m_frame = 0;
    std::uint8_t m_flag = 0;
    /// The picking camera of the shot set last; null when it is to be made from the shot.
    std::shared_ptr<GlarnCamera> PickingCamera(const ledra::CompositionAsset& composition, int canvasWidth,
                                               int canvasHeight) const;
    /// Whether a triangle of the 3D model layer at `frame` of its shot (of `rate`), seen through
    /// `view` (world to clip), meets the polygon.
    bool ModelLayerMeets(const ledra::Model3DLayer& layer, const qvtl::matl::QvMatrix4_64f& view, int frame,
                         double rate, int canvasWidth, int canvasHeight,
                         const std::vector<qvtl::matl::QvPoint<2, double>>& polygon) const;
    /// Calls `triangle` with the world corners of every triangle of the 3D model layer at `frame`
    /// of its shot (of `rate`) in the mesh's own space with the mesh's world matrix; stops when it
    /// returns true.
    bool ForEachModelTriangle(const ledra::Model3DLayer& layer, int frame, double rate,
                              const std::function<bool(const qvtl::matl::QvMatrix4_64f& world, const float* a,
                                                       const float* b, const float* c)>& triangle) const;
    /// The layer's picture as a unit quad (-0.5 .. 0.5) in the layer's space; false for a layer
    /// without a picture of its own (a camera, a light, a text without layout).
    bool PictureQuad(const ledra::AbstractLayer& layer, const ledra::Project* project,
                     qvtl::matl::QvMatrix4_64f& quad) const;
    /// What one pick looks through: the canvas, the polygon, the flat and the camera's world to
    /// clip matrices, and the shots unrolled on the way to the layer tested.
    struct Picking {
        int width;
        int height;
        const std::vector<qvtl::matl::QvPoint<2, double>>& polygon;
        qvtl::matl::QvMatrix4_64f flat;
        qvtl::matl::QvMatrix4_64f cameraClip;
        std::vector<qvtl::QvID> chain;
    };
    /// Whether the layer's picture at `frame` of its shot (of `rate`) meets the polygon. With
    /// `prefix` it is an inner layer of an unrolled shot, placed in the picked shot's world by
    /// the prefix (`flatten`: a 2D layer flat on its shot's z = 0 plane). An unrolled layer meets
    /// it where one of its inner layers does.
    bool LayerMeets(const ledra::AbstractLayer& layer, int frame, double rate, const qvtl::matl::QvMatrix4_64f* prefix,
                    bool flatten, Picking& picking) const;
    /// The nested shot an asset layer stored as "3D Unrolled" unrolls; null for other layers.
    static const ledra::CompositionAsset* UnrolledShot(const ledra::AbstractLayer& layer,
                                                       const ledra::Project& project);

    std::unordered_map<qvtl::QvID, std::uint64_t> m_models;
    mutable Model3DGeometryCache m_geometries;
    mutable std::unique_ptr<Model3DPainter> m_painter;
    std::unordered_set<qvtl::QvID> m_animations;
};

} // namespace kesp::glarn
