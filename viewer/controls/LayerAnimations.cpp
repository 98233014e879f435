/*
 * Answers the viewer controls' questions about a layer: whether it is alive and shown, its size,
 * and its parent, own and world matrices at the playhead. Each query locks the weakly held layer
 * and gives a neutral value, such as 0 or a default matrix, once it is gone. The base class takes
 * its playhead matrices and picture sizes from the geometry pass in charge, if one lives. The
 * derived classes replace single answers for flat views, 3D effect and model layers and clip
 * windows, and their own matrices bypass the pass.
 */
#include "viewer/controls/LayerAnimations.h"

#include "common/DataUtilities.h"
#include "engines/glarn/text/GlarnTextData.h"
#include "engines/ledra/assets/AbstractAsset.h"
#include "engines/ledra/assets/CompositionAsset.h"
#include "engines/ledra/core/KespTime.h"
#include "engines/ledra/layers/AbstractLayer.h"
#include "engines/ledra/layers/AssetLayer.h"
#include "engines/ledra/layers/ClipWindowLayer.h"
#include "engines/ledra/layers/LayerAlignment.h"
#include "engines/ledra/layers/LayerContainer.h"
#include "engines/ledra/layers/TextLayer.h"
#include "engines/ledra/project/Project.h"
#include "viewer/TimelineObject.h"
#include "viewer/controls/GeometryPass.h"

namespace kesp::ui::viewer {

namespace {

std::shared_ptr<TimelineObject> ObjectOf(const std::shared_ptr<ledra::AbstractLayer>& layer)
{
    return std::make_shared<TimelineObject>(TimelineObject::Object(layer));
}

// The layer types whose picture size the base class reports; for the others sourceWidth and
// sourceHeight give 0 and pixelAspectRatio gives 1.0.
bool HasSize(ledra::LayerType type)
{
    return type == ledra::LayerType_Asset || type == ledra::LayerType_Grade || type == ledra::LayerType_Model3D;
}

std::shared_ptr<ledra::AbstractAsset> SourceAsset(const ledra::AbstractLayer& layer, const ledra::Project& project)
{
    // The type test must come first, since the static_cast below is valid only for asset layers.
    // Callers take null as having no source picture.
    if (layer.Type() != ledra::LayerType_Asset)
        return nullptr;
    return project.Assets().GetByID(static_cast<const ledra::AssetLayer&>(layer).AssetID());
}

/// The layer's transform from the geometry pass in charge, made and kept there on first use;
/// made afresh without a pass.
template <typename Make>
AbstractObjectAnimation::Matrix4f Kept(const ledra::AbstractLayer& layer, GeometryPass::Transform which, Make make)
{
    // The key is the layer's address and the kind of matrix, not the class that asks. Every
    // animation of one layer shares the entry, so an override that builds its matrix differently
    // must not go through here, or it would get, or leave behind, the wrong one.
    GeometryPass* pass = GeometryPass::Current();
    if (!pass)
        return make();
    if (const auto* kept = pass->FindTransform(&layer, which))
        return *kept;
    const AbstractObjectAnimation::Matrix4f made = make();
    pass->KeepTransform(&layer, which, made);
    return made;
}

/// The layer's picture size, from the geometry pass in charge when one lives.
std::pair<int, int> KeptSize(const std::shared_ptr<ledra::AbstractLayer>& layer, const ledra::Project& project)
{
    GeometryPass* pass = GeometryPass::Current();
    if (!pass)
        return common::DataUtilities::LayerDimensions(layer, project.Assets());
    // Width and height are kept as a pair, so asking for one and then the other measures the layer
    // once per pass.
    if (const auto* kept = pass->FindSize(layer.get()))
        return *kept;
    const auto made = common::DataUtilities::LayerDimensions(layer, project.Assets());
    pass->KeepSize(layer.get(), made);
    return made;
}

} // namespace

// Wraps the layer in a new handle of its own; the other constructor shares the handle the caller
// already has.
LayerAnimation::LayerAnimation(const std::shared_ptr<ledra::AbstractLayer>& layer,
                               const std::shared_ptr<ledra::Project>& project)
    : AbstractObjectAnimation(ObjectOf(layer), project)
    , m_layer(layer)
{
}

LayerAnimation::LayerAnimation(const std::shared_ptr<TimelineObject>& handle,
                               const std::shared_ptr<ledra::AbstractLayer>& layer,
                               const std::shared_ptr<ledra::Project>& project)
    : AbstractObjectAnimation(handle, project)
    , m_layer(layer)
{
}

LayerAnimation::~LayerAnimation() = default;

// The result owns the layer while the caller holds it, so a method takes it once into a local and
// tests that for null, instead of calling this again for each use.
std::shared_ptr<ledra::AbstractLayer> LayerAnimation::Layer() const { return m_layer.lock(); }

std::shared_ptr<ledra::CompositionAsset> LayerAnimation::CompositionOf(const ledra::AbstractLayer& layer,
                                                                       const ledra::Project& project)
{
    // The holder set on the layer is its shot in the normal case; the project's asset list
    // answers for a layer whose holder is not a shot.
    if (auto shot = std::dynamic_pointer_cast<ledra::CompositionAsset>(layer.ParentContainer()))
        return shot;
    return layer.ParentComposition(project.Assets());
}

ledra::RelativeTime LayerAnimation::LayerTime(const ledra::AbstractLayer& layer, const ledra::Project& project) const
{
    // The holder's playhead is the shot's, found without a search of the asset list.
    if (layer.ParentContainer())
        return layer.PlayheadRelativeTime();
    return layer.PlayheadRelativeTime(project.Assets());
}

ledra::FrameNumber LayerAnimation::LayerFrame(const ledra::AbstractLayer& layer, ledra::RelativeTime time,
                                              const ledra::Project& project) const
{
    // The holder supplies the frame rate when there is one; otherwise the layer has to work it out
    // through the project's asset list.
    if (const auto container = layer.ParentContainer())
        return layer.RelativeTimeToGlobalFrame(time, container->LayerFrameRate());
    return layer.RelativeTimeToGlobalFrame(time, project.Assets());
}

bool LayerAnimation::LayerAlive(const ledra::AbstractLayer& layer, const ledra::Project& project) const
{
    // The playhead's own time taken back to the shot is the holder's playhead frame, read
    // without the round trip.
    const auto container = layer.ParentContainer();
    const ledra::FrameNumber frame =
        container ? container->LayerPlayheadFrame() : LayerFrame(layer, LayerTime(layer, project), project);
    // The end frame is exclusive: a layer from 10 to 20 is alive at frames 10 and 19 but not at
    // 20.
    return layer.StartFrame() <= frame && frame < layer.EndFrame();
}

bool LayerAnimation::isAlive() const
{
    const auto layer = Layer();
    if (const auto container = layer ? layer->ParentContainer() : nullptr) {
        // The holder answers the playhead frame: the project is not taken hold of. Every
        // control asks this at every hit test.
        RequireProject();
        const ledra::FrameNumber frame = container->LayerPlayheadFrame();
        return layer->StartFrame() <= frame && frame < layer->EndFrame();
    }
    // Reached when the layer is gone or has no holder. Only here is the project itself needed, to
    // find the layer's shot in the asset list.
    const auto project = LockedProject();
    return layer && LayerAlive(*layer, *project);
}

bool LayerAnimation::isShownInView(bool nonCameraView, bool hasCamera) const
{
    // A 3D layer needs either a view that is not the camera's or a camera to be seen through; a
    // flat layer shows only in the camera view.
    if (is3D())
        return nonCameraView || hasCamera;
    return !nonCameraView;
}

bool LayerAnimation::ShownAsClipWindow(bool nonCameraView, bool hasCamera) const
{
    const auto layer = Layer();
    // Unlike isShownInView, a 2D layer passes in every view here. A layer that is gone is judged
    // by the view and camera alone.
    return (layer && layer->Dimensions() == ledra::LayerDimensions_2D) || nonCameraView || hasCamera;
}

int LayerAnimation::ClipWindowDimension() const
{
    const auto layer = Layer();
    // Gives 2 for an unrolled layer and 1 for everything else, including a 2D layer and one that
    // is gone, so it is never 0. LayerAnimation::threeDFlag passes on the layer's own dimension
    // value instead.
    return layer && layer->Dimensions() == ledra::LayerDimensions_3DUnrolled ? 2 : 1;
}

int LayerAnimation::threeDFlag() const
{
    const auto layer = Layer();
    return layer ? static_cast<int>(layer->Dimensions()) : 0;
}

bool LayerAnimation::contentArea(float area[4]) const
{
    const auto layer = Layer();
    const auto data = m_textData.lock();
    // The type test guards the cast to TextLayer below. On every false return the caller's area is
    // left unwritten.
    if (!layer || !data || layer->Type() != ledra::LayerType_Text)
        return false;
    const auto& box = static_cast<const ledra::TextLayer&>(*layer).Text();
    QPointF min;
    QPointF max;
    if (!box || !data->GetTextBoundingBox(box.get(), min, max))
        return false;
    // Stored as left, top, width, height: a box from (10,20) to (110,70) becomes 10, 20, 100, 50.
    area[0] = static_cast<float>(min.x());
    area[1] = static_cast<float>(min.y());
    area[2] = static_cast<float>(max.x() - min.x());
    area[3] = static_cast<float>(max.y() - min.y());
    return true;
}

int LayerAnimation::sourceWidth() const
{
    const auto project = LockedProject();
    const auto layer = Layer();
    if (!layer || !HasSize(layer->Type()))
        return 0;
    return KeptSize(layer, *project).first;
}

int LayerAnimation::sourceHeight() const
{
    const auto project = LockedProject();
    const auto layer = Layer();
    if (!layer || !HasSize(layer->Type()))
        return 0;
    return KeptSize(layer, *project).second;
}

double LayerAnimation::pixelAspectRatio() const
{
    const auto project = LockedProject();
    const auto layer = Layer();
    if (!layer || !HasSize(layer->Type()))
        return 1.0;
    const double par = common::DataUtilities::LayerPixelAspectRatio(layer, project->Assets());
    // A ratio of zero, a negative one or a NaN becomes 1.0, so callers can divide by the result.
    return par > 0.0 ? par : 1.0;
}

int LayerAnimation::startFrame() const
{
    const auto layer = Layer();
    return layer ? layer->StartFrame() : 0;
}

int LayerAnimation::endFrame() const
{
    const auto layer = Layer();
    return layer ? layer->EndFrame() : 0;
}

AbstractObjectAnimation::Matrix4f LayerAnimation::LayerTransformAtTime(
    const ledra::AbstractLayer& layer, int time, int flags, const std::shared_ptr<ledra::Project>& project) const
{
    Matrix4f result;
    // The flags are bits: 1 is handed on to the layer's own calls, 2 includes the parent's matrix,
    // 4 the layer's own, and 8 brings in the simulation. With 6 the result is parent times own;
    // with 0 it stays the default matrix. The parent has to be multiplied in first, or the layer's
    // own transform would be applied outside its parent's space.
    const bool flag = (flags & 1) != 0;
    const bool simulate = (flags & 8) != 0;
    if (flags & 2)
        result *= layer.ParentTransformationAtTime(time, project, flag, true, qvtl::QvID::Null(), nullptr, simulate);
    if (flags & 4)
        result *= layer.TransformationAtTime(time, flag);
    if (simulate) {
        if (const auto shot = CompositionOf(layer, *project)) {
            // The shot's fractional frame of the layer's time: the layer's time counts from its
            // start frame.
            ledra::KespTime moment(shot->Settings());
            // At 25 frames per second, a layer starting at frame 50 begins at 2000 ms, so a layer
            // time of 500 gives 2500 ms, which is frame 62.5 of the shot.
            moment.SetMilliseconds(
                time + ledra::KespTime::FrameToMilliseconds(layer.StartFrame(), shot->Settings().FrameRate()));
            const ledra::SubFrameNumber subFrame = moment.SubFrame();
            // The simulation runs before the cached transform is read, and both use the same
            // fractional frame, so that the cache is asked for the moment just simulated.
            shot->SimulateLayers(project, subFrame);
            shot->GetCachedLayerTransform(layer.ID(), subFrame, result);
        }
    }
    return result;
}

AbstractObjectAnimation::Matrix4f LayerAnimation::transformAtTime(int time, int flags) const
{
    const auto project = LockedProject();
    const auto layer = Layer();
    // The time counts from the layer's start and need not be the playhead's, which is why this
    // result does not go through the geometry pass: its keys carry no time for these matrices.
    return layer ? LayerTransformAtTime(*layer, time, flags, project) : Matrix4f();
}

AbstractObjectAnimation::Matrix4f LayerAnimation::parentTransform() const
{
    const auto project = LockedProject();
    const auto layer = Layer();
    if (!layer)
        return Matrix4f();
    // The lambda borrows the locals by reference, which works because Kept either calls it at once
    // or drops it. When the pass already has the matrix, even the layer time is not computed.
    return Kept(*layer, GeometryPass::Transform::Parent, [&] {
        return layer->ParentTransformationAtTime(LayerTime(*layer, *project), project, true, true, qvtl::QvID::Null(),
                                                 nullptr, true);
    });
}

AbstractObjectAnimation::Matrix4f LayerAnimation::Aligned(const ledra::AbstractLayer& layer, ledra::RelativeTime time,
                                                          const std::shared_ptr<ledra::Project>& project,
                                                          const Matrix4f& x, bool world) const
{
    // Three outcomes: an own transform that does not face the camera comes back unchanged; a layer
    // facing the camera without a source asset also comes back unchanged; everything else goes
    // through AlignedWorld, including a world transform with no turn to the camera.
    const bool facing = layer.AutoOrientation() == ledra::AutoOrient_TowardsActiveCamera;
    // Only the turn to the camera applies to the layer's own transform.
    if (!world && !facing)
        return x;
    // The picture, centred on the origin of the layer's space, turns about its centre.
    if (facing && (layer.Type() != ledra::LayerType_Asset || !SourceAsset(layer, *project)))
        return x;
    return ledra::AlignedWorld(layer, x, time, project);
}

AbstractObjectAnimation::Matrix4f LayerAnimation::localTransform() const
{
    const auto project = LockedProject();
    const auto layer = Layer();
    if (!layer)
        return Matrix4f();
    return Kept(*layer, GeometryPass::Transform::Local, [&] {
        const ledra::RelativeTime t = LayerTime(*layer, *project);
        // Passes false to TransformationAtTime where the 3D effect and model overrides pass true,
        // so the two matrices may not share an entry in the pass.
        return Aligned(*layer, t, project, layer->TransformationAtTime(t, false), false);
    });
}

AbstractObjectAnimation::Matrix4f LayerAnimation::LayerWorld(const ledra::AbstractLayer& layer,
                                                             ledra::RelativeTime time,
                                                             const std::shared_ptr<ledra::Project>& project) const
{
    return layer.WorldTransformationAtTime(time, project, true, true, qvtl::QvID::Null(), true);
}

AbstractObjectAnimation::Matrix4f LayerAnimation::worldTransform() const
{
    const auto project = LockedProject();
    const auto layer = Layer();
    if (!layer)
        return Matrix4f();
    return Kept(*layer, GeometryPass::Transform::World, [&] {
        const ledra::RelativeTime t = LayerTime(*layer, *project);
        // Alignment is applied to the finished world matrix, after the parents are in it, because
        // it depends on where the layer ends up in the world.
        return Aligned(*layer, t, project, LayerWorld(*layer, t, project), true);
    });
}

int LayerAnimation::currentTime() const
{
    const auto project = LockedProject();
    const auto layer = Layer();
    // Relative to the layer's start, not a frame of the shot; 0 also when the layer is gone.
    return layer ? LayerTime(*layer, *project) : 0;
}

bool LayerAnimation::hasParent() const
{
    const auto layer = Layer();
    // Tells whether the layer is oriented towards another layer that is actually set. It does not
    // look at the holder or at the matrix parentTransform gives.
    return layer && layer->AutoOrientation() == ledra::AutoOrient_TowardsLayer
        && !layer->AutoOrientationLayerID().IsNull();
}

// LayerNoAnimation

bool LayerNoAnimation::isShownInView(bool nonCameraView, bool) const { return !nonCameraView; }

int LayerNoAnimation::sourceWidth() const
{
    const auto project = LockedProject();
    const auto layer = Layer();
    // The base class reports 0 for 3D effect layers, so a plane one takes its size from its clip
    // window here. Both tests come before the cast, and sourceHeight must keep the same condition
    // or width and height would come from different sources.
    if (layer && layer->Type() == ledra::LayerType_Effect3D && layer->Dimensions() == ledra::LayerDimensions_3DPlane)
        return static_cast<const ledra::ClipWindowLayer&>(*layer).Width(project->Assets());
    return LayerAnimation::sourceWidth();
}

int LayerNoAnimation::sourceHeight() const
{
    const auto project = LockedProject();
    const auto layer = Layer();
    if (layer && layer->Type() == ledra::LayerType_Effect3D && layer->Dimensions() == ledra::LayerDimensions_3DPlane)
        return static_cast<const ledra::ClipWindowLayer&>(*layer).Height(project->Assets());
    return LayerAnimation::sourceHeight();
}

// Ignores the time and flags and answers for the playhead, through whichever parentTransform the
// object's class has.
AbstractObjectAnimation::Matrix4f LayerNoAnimation::transformAtTime(int, int) const { return parentTransform(); }

AbstractObjectAnimation::Matrix4f LayerNoAnimation::worldTransform() const
{
    const auto project = LockedProject();
    const auto layer = Layer();
    const auto asset = layer ? SourceAsset(*layer, *project) : nullptr;
    // Without a video asset there is no picture to centre, so the default matrix is returned.
    if (!asset || !asset->HasVideo())
        return Matrix4f();
    Matrix4f result;
    result[0] = static_cast<float>(common::DataUtilities::LayerPixelAspectRatio(layer, project->Assets()));
    Matrix4f centre;
    centre[12] = static_cast<float>(-asset->Width()) * 0.5f;
    centre[13] = static_cast<float>(-asset->Height()) * 0.5f;
    // The centring is multiplied in on the right and so acts first, the pixel aspect after it. For
    // a 1920 by 1080 picture with aspect 2, the corner (0,0) moves to (-960,-540) and then to
    // (-1920,-540). The layer's own transform and the playhead play no part.
    result *= centre;
    return result;
}

// The layer itself in a composition viewer: 3D effect and 3D model layers.

bool Effect3DLayerWorldTransformAnimation::isShownInView(bool nonCameraView, bool hasCamera) const
{
    return ShownAsClipWindow(nonCameraView, hasCamera);
}

int Effect3DLayerWorldTransformAnimation::threeDFlag() const { return ClipWindowDimension(); }

AbstractObjectAnimation::Matrix4f Effect3DLayerWorldTransformAnimation::transformAtTime(int, int) const
{
    return parentTransform();
}

AbstractObjectAnimation::Matrix4f Effect3DLayerWorldTransformAnimation::localTransform() const
{
    const auto project = LockedProject();
    const auto layer = Layer();
    // Made afresh on each call and not kept in the pass, where the base class stores its own
    // version for the same layer and kind.
    return layer ? layer->TransformationAtTime(LayerTime(*layer, *project), true) : Matrix4f();
}

AbstractObjectAnimation::Matrix4f Effect3DLayerWorldTransformAnimation::worldTransform() const
{
    const auto project = LockedProject();
    const auto layer = Layer();
    // The plain world transform: unlike the base class, no alignment step follows, so a turn
    // towards the camera is not added here.
    return layer ? LayerWorld(*layer, LayerTime(*layer, *project), project) : Matrix4f();
}

bool Model3DWorldTransformAnimation::isShownInView(bool nonCameraView, bool hasCamera) const
{
    return ShownAsClipWindow(nonCameraView, hasCamera);
}

int Model3DWorldTransformAnimation::threeDFlag() const { return ClipWindowDimension(); }

AbstractObjectAnimation::Matrix4f Model3DWorldTransformAnimation::localTransform() const
{
    const auto project = LockedProject();
    const auto layer = Layer();
    // Kept out of the pass for the same reason as the 3D effect layer's own transform: the base
    // class's matrix for this layer differs.
    return layer ? layer->TransformationAtTime(LayerTime(*layer, *project), true) : Matrix4f();
}

AbstractObjectAnimation::Matrix4f Model3DWorldTransformAnimation::worldTransform() const
{
    const auto project = LockedProject();
    const auto layer = Layer();
    // Also without the alignment step, so it matches the own transform above, which has none
    // either.
    return layer ? LayerWorld(*layer, LayerTime(*layer, *project), project) : Matrix4f();
}

// Clip windows.

std::shared_ptr<ledra::ClipWindowLayer> ClipWindowTransformAnimation::ClipLayer() const
{
    // Null both when the layer is gone and when it is of another class, so the methods below need
    // one test for the two cases and then answer 0 or the default matrix.
    return std::dynamic_pointer_cast<ledra::ClipWindowLayer>(Layer());
}

bool ClipWindowTransformAnimation::isShownInView(bool nonCameraView, bool hasCamera) const
{
    return ShownAsClipWindow(nonCameraView, hasCamera);
}

int ClipWindowTransformAnimation::threeDFlag() const { return ClipWindowDimension(); }

int ClipWindowTransformAnimation::sourceWidth() const
{
    const auto project = LockedProject();
    const auto layer = ClipLayer();
    // The size is the clip window's, asked of the layer directly. It must not come from KeptSize,
    // which holds the layer's picture size under the same address.
    return layer ? layer->Width(project->Assets()) : 0;
}

int ClipWindowTransformAnimation::sourceHeight() const
{
    const auto project = LockedProject();
    const auto layer = ClipLayer();
    return layer ? layer->Height(project->Assets()) : 0;
}

AbstractObjectAnimation::Matrix4f ClipWindowTransformAnimation::transformAtTime(int, int) const
{
    // Resolves to the clip window's own parent matrix below, not the layer's; time and flags are
    // again ignored.
    return parentTransform();
}

AbstractObjectAnimation::Matrix4f ClipWindowTransformAnimation::parentTransform() const
{
    const auto project = LockedProject();
    const auto layer = ClipLayer();
    // The clip window has its own parent, own and world matrices, separate from the layer's. All
    // three are read at the layer's playhead time and none is kept in the pass, whose entries for
    // this address belong to the layer itself.
    return layer ? layer->ClipWindowParentTransformationAtTime(LayerTime(*layer, *project), project, true) : Matrix4f();
}

AbstractObjectAnimation::Matrix4f ClipWindowTransformAnimation::localTransform() const
{
    const auto project = LockedProject();
    const auto layer = ClipLayer();
    return layer ? layer->ClipTransformationAtTime(LayerTime(*layer, *project), project, true) : Matrix4f();
}

AbstractObjectAnimation::Matrix4f ClipWindowTransformAnimation::worldTransform() const
{
    const auto project = LockedProject();
    const auto layer = ClipLayer();
    // Asked of the layer as a whole instead of being multiplied from the two matrices above, so a
    // change to either override does not carry over to this one.
    return layer ? layer->ClipWorldTransformationAtTime(LayerTime(*layer, *project), project, true) : Matrix4f();
}

} // namespace kesp::ui::viewer
