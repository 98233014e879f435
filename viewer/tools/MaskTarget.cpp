/*
 * Finds the clip or layer that a new mask goes to and answers what the drawing tools need to know
 * about it: its size, its placement in the world, the box a fitted shape fills and whether it is
 * 3D. FindMaskTarget turns the viewer's selection into a weak reference, and the other functions
 * lock that reference anew on each call, so an object deleted in the meantime yields zero,
 * identity or false. Placement builds on the size, since the picture's corner is half the size
 * away from its centre. Appending the mask comes last and goes through the model's command stack,
 * followed by the selection messages.
 */
#include "viewer/tools/MaskTarget.h"

#include "commands/InsertMaskCmd.h"
#include "common/CommonModel.h"
#include "common/DataUtilities.h"
#include "common/ExpandMsg.h"
#include "common/SelectionChangedMsg.h"
#include "common/TimelineModel.h"
#include "engines/ledra/assets/AbstractAsset.h"
#include "engines/ledra/assets/AssetList.h"
#include "engines/ledra/layers/AbstractLayer.h"
#include "engines/ledra/layers/AssetLayer.h"
#include "engines/ledra/layers/ClipWindowLayer.h"
#include "engines/ledra/layers/GradeLayer.h"
#include "engines/ledra/layers/TextLayer.h"
#include "engines/ledra/masks/Mask.h"
#include "engines/ledra/masks/MaskColors.h"
#include "engines/ledra/project/Project.h"
#include "engines/ledra/sequence/AssetVisualObject.h"
#include "engines/ledra/sequence/GradeVisualObject.h"
#include "engines/ledra/sequence/TextVisualObject.h"
#include "engines/ledra/sequence/VisualObject.h"
#include "render/TimelineProxy.h"
#include "viewer/TimelineObject.h"
#include "viewer/controls/AbstractObjectAnimation.h"
#include "viewer/controls/PropertyModifier.h"
#include "viewer/tools/MaskToolModeHelper.h"

#include <QCoreApplication>

namespace kesp::ui::viewer {

namespace {

using Matrix4 = qvtl::matl::QvMatrix<4, 4, float>;

// The values of ProxyType() that decide whether the selection is read as clips or as layers, and
// whether the world matrix includes the object's own placement.
constexpr int kSequenceViewer = 0;
constexpr int kCompositionViewer = 1;
constexpr int kLayerViewer = 2;

// The pointer form of boost::get gives null when the variant holds the other kind, so a clip
// target and a deleted layer both come back as null and callers need one check only.
std::shared_ptr<ledra::AbstractLayer> LayerOf(const MaskTarget& target)
{
    const auto* layer = boost::get<std::weak_ptr<ledra::AbstractLayer>>(&target);
    return layer ? layer->lock() : nullptr;
}

// A default-constructed MaskTarget holds an empty weak pointer of this first kind, so it gives
// null here and counts as a target that is gone.
std::shared_ptr<ledra::AbstractSequenceObject> ClipOf(const MaskTarget& target)
{
    const auto* clip = boost::get<std::weak_ptr<ledra::AbstractSequenceObject>>(&target);
    return clip ? clip->lock() : nullptr;
}

// Null for layers that are not asset layers; for asset layers the result of the lookup by ID in
// the project's list, which callers must check as well.
std::shared_ptr<ledra::AbstractAsset> AssetOf(const ledra::AbstractLayer& layer, const ledra::Project& project)
{
    const auto* assetLayer = dynamic_cast<const ledra::AssetLayer*>(&layer);
    return assetLayer ? project.Assets().GetByID(assetLayer->AssetID()) : nullptr;
}

/// Width and height of the target; (0, 0) for a target without a picture size of its own.
std::pair<int, int> TargetSize(const MaskTarget& target, const std::shared_ptr<ledra::Project>& project)
{
    // Each branch for a layer returns, so the clip part below runs only when no layer could be
    // locked. The casts are checked even though the type is known, and a failed one gives (0, 0).
    if (const auto layer = LayerOf(target)) {
        switch (layer->Type()) {
        case ledra::LayerType_Asset:
            if (const auto asset = project ? AssetOf(*layer, *project) : nullptr)
                return {asset->Width(), asset->Height()};
            return {0, 0};
        case ledra::LayerType_Effect3D:
        case ledra::LayerType_Model3D:
            if (const auto* window = dynamic_cast<const ledra::ClipWindowLayer*>(layer.get()))
                return {window->Width(), window->Height()};
            return {0, 0};
        case ledra::LayerType_Grade:
            if (const auto* grade = dynamic_cast<const ledra::GradeLayer*>(layer.get()))
                return {grade->Width(), grade->Height()};
            return {0, 0};
        default: return {0, 0};
        }
    }
    if (const auto clip = ClipOf(target)) {
        if (const auto* media = dynamic_cast<const ledra::AssetVisualObject*>(clip.get())) {
            // A media clip stores no size here; it comes from its asset, which needs the project.
            // Without either the size is (0, 0).
            const auto asset = project ? media->Asset(project->Assets()) : nullptr;
            return asset ? std::make_pair(asset->Width(), asset->Height()) : std::make_pair(0, 0);
        }
        if (const auto* grade = dynamic_cast<const ledra::GradeVisualObject*>(clip.get()))
            return {grade->Width(), grade->Height()};
    }
    return {0, 0};
}

} // namespace

// On false `target` keeps its former value, so a caller can try again with other arguments, as
// MaskToolMode does after a click selection.
bool FindMaskTarget(const std::shared_ptr<TimelineProxy>& proxy, bool firstOnly, MaskTarget& target)
{
    const auto model = std::dynamic_pointer_cast<common::TimelineModel>(proxy ? proxy->Model() : nullptr);
    const auto project = model ? model->Project() : nullptr;
    // This also covers a null proxy, because the project is then null too; the proxy may be
    // dereferenced from here on.
    if (!project)
        return false;
    const int kind = proxy->ProxyType();
    if (kind == kSequenceViewer) {
        const auto clips = common::DataUtilities::SelectionOwningVisualObjects(model, qvtl::QvID::Null());
        std::shared_ptr<ledra::AbstractSequenceObject> clip;
        // With `firstOnly` a selection whose first clip may not take a mask gives no target, even
        // if a later clip could. Otherwise the helper searches the whole selection. The layers
        // below follow the same rule.
        if (firstOnly)
            clip = !clips.empty() && MaskToolModeHelper::IsMaskTargetClip(project, *clips.begin()) ? *clips.begin()
                                                                                                   : nullptr;
        else
            clip = MaskToolModeHelper::FirstMaskTargetClip(project, clips);
        if (!clip)
            return false;
        target = std::weak_ptr<ledra::AbstractSequenceObject>(clip);
        return true;
    }
    if (kind != kCompositionViewer && kind != kLayerViewer)
        return false;
    const auto layers = common::DataUtilities::SelectionOwningLayers(model, qvtl::QvID::Null());
    std::shared_ptr<ledra::AbstractLayer> layer;
    if (firstOnly)
        layer = !layers.empty() && MaskToolModeHelper::IsMaskTargetLayer(project, *layers.begin()) ? *layers.begin()
                                                                                                   : nullptr;
    else
        layer = MaskToolModeHelper::FirstMaskTargetLayer(project, layers);
    if (!layer)
        return false;
    target = std::weak_ptr<ledra::AbstractLayer>(layer);
    return true;
}

int TargetWidth(const MaskTarget& target, const std::shared_ptr<ledra::Project>& project)
{
    return TargetSize(target, project).first;
}

int TargetHeight(const MaskTarget& target, const std::shared_ptr<ledra::Project>& project)
{
    return TargetSize(target, project).second;
}

Matrix4 TargetWorldMatrix(const MaskTarget& target, const std::shared_ptr<TimelineProxy>& proxy)
{
    const auto model = proxy ? proxy->Model() : nullptr;
    const auto project = model ? model->Project() : nullptr;
    if (!project)
        return Matrix4();
    const auto layer = LayerOf(target);
    const auto clip = ClipOf(target);
    if (!layer && !clip)
        return Matrix4();
    const auto [width, height] = TargetSize(target, project);
    // Both matrices start as the identity. The corner offset moves the origin from the picture's
    // centre to its top-left pixel: for 1920 x 1080 it is (-960, -540).
    Matrix4 aspect, corner;
    corner(0, 3) = -static_cast<float>(width) * 0.5f;
    corner(1, 3) = -static_cast<float>(height) * 0.5f;
    // The asset is shown alone here, so no object animation is asked for. With a pixel aspect of 2
    // and a width of 100, pixel x = 0 goes to -50 by the corner and then to -100 by the scale.
    if (layer && proxy->ProxyType() == kLayerViewer) {
        const auto asset = layer->Type() == ledra::LayerType_Asset ? AssetOf(*layer, *project) : nullptr;
        if (!asset || !asset->HasVideo())
            return Matrix4();
        aspect(0, 0) = static_cast<float>(asset->PixelAspectRatioValue());
        aspect *= corner;
        return aspect;
    }
    // These layers have no picture whose corner or pixel aspect could be applied, so they leave
    // before an animation is made.
    if (layer
        && (layer->Type() == ledra::LayerType_Camera || layer->Type() == ledra::LayerType_Light
            || layer->Type() == ledra::LayerType_Point))
        return Matrix4();
    // The object's placement as the viewer's controls see it (its time, its alignment to the
    // camera), then its picture's pixel aspect and corner.
    const auto object =
        std::make_shared<TimelineObject>(layer ? TimelineObject::Object(layer) : TimelineObject::Object(clip));
    const auto animation = CreateObjectAnimation(object, proxy);
    if (!animation)
        return Matrix4();
    // The factors apply to a point from right to left: corner offset in pixels, pixel aspect, then
    // the object's transform. Another order would scale or rotate about the wrong origin.
    Matrix4 m = animation->worldTransform();
    aspect(0, 0) = static_cast<float>(animation->pixelAspectRatio());
    m *= aspect;
    m *= corner;
    return m;
}

MaskFitBox TargetFitBox(const MaskTarget& target, const std::shared_ptr<ledra::Project>& project)
{
    // The centre stays (0, 0) unless a text box is found, which is right for pictures because the
    // origin is at their centre.
    MaskFitBox box;
    const ledra::TextBox* text = nullptr;
    if (const auto layer = LayerOf(target)) {
        if (const auto* textLayer = dynamic_cast<const ledra::TextLayer*>(layer.get())) {
            box.width = textLayer->Width();
            box.height = textLayer->Height();
            text = textLayer->Text().get();
        }
    } else if (const auto clip = ClipOf(target)) {
        if (const auto* textClip = dynamic_cast<const ledra::TextVisualObject*>(clip.get())) {
            text = textClip->Text().get();
            if (text) {
                box.width = text->Width();
                box.height = text->Height();
            }
        }
    }
    // A text box need not lie round the origin, so its centre is derived from its minimum: MinX
    // -40 with a width of 100 gives centreX 10. Without a text the size is overwritten below by
    // TargetSize.
    if (text) {
        box.centreX = text->MinX() + box.width / 2.0f;
        box.centreY = text->MinY() + box.height / 2.0f;
        return box;
    }
    const auto [width, height] = TargetSize(target, project);
    box.width = static_cast<float>(width);
    box.height = static_cast<float>(height);
    return box;
}

bool TargetIs3D(const MaskTarget& target)
{
    // A clip target locks no layer and leaves here with false. The type is tested before the
    // dimension, so a layer of another type is never reported as 3D.
    const auto layer = LayerOf(target);
    if (!layer)
        return false;
    const auto type = layer->Type();
    if (type != ledra::LayerType_Asset && type != ledra::LayerType_Grade && type != ledra::LayerType_Text)
        return false;
    return layer->Dimension() != ledra::LayerDimensions_2D;
}

bool AppendMaskToTarget(const MaskTarget& target, const std::shared_ptr<common::CommonModel>& model,
                        const std::shared_ptr<ledra::Mask>& mask)
{
    if (!model || !mask)
        return false;
    if (const auto layer = LayerOf(target)) {
        // The count is taken before the push, so it excludes the new mask: the first mask gets
        // index 0, the second index 1. The colour is set directly on the mask, which is not yet in
        // the target.
        ledra::SetMaskColorByIndex(*mask, layer->Masks().size());
        common::CommonModel::Push(model, new common::AppendMaskCmd(model, mask, layer));
        return true;
    }
    const auto clip = ClipOf(target);
    // The cast of a null clip gives null, so this one test covers a deleted clip and a clip that
    // cannot hold masks.
    const auto* visual = dynamic_cast<const ledra::VisualObject*>(clip.get());
    if (!visual)
        return false;
    ledra::SetMaskColorByIndex(*mask, visual->Masks().size());
    common::CommonModel::Push(model, new common::AppendMaskCmd(model, mask, clip));
    return true;
}

bool AddMaskAndSelect(const std::shared_ptr<common::CommonModel>& model, const std::shared_ptr<ledra::Mask>& mask,
                      const MaskTarget& target)
{
    // The mask is in the target before its ID is announced, so receivers of the messages can look
    // it up. If the append fails nothing is sent and the selection stays.
    if (!AppendMaskToTarget(target, model, mask))
        return false;
    QHash<int, QList<qvtl::QvID>> selection;
    selection[1600] << mask->ID();
    common::SelectionChangedMsg selected(selection, 1000, qvtl::QvID::Null(), 0, 2);
    model->Notify(selected);
    common::ExpandMsg expand;
    expand.items = selection;
    model->Notify(expand);
    return true;
}

} // namespace kesp::ui::viewer
