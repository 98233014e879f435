/*
 * Centres a layer in the frame and scales it to the frame's width, its height or both. The results
 * are written as property values at the layer's own time under the playhead, through one shared
 * helper. Fitting measures frame and layer with their pixel aspect ratios applied, resets rotation
 * and anchor, and relies on centring to place the result. For text, centring depends on the
 * layer's transformation, so it has to follow the other writes.
 */
#include "composition/tools/CompositionTools.h"

#include "common/DataUtilities.h"
#include "composition/CompositionModel.h"
#include "engines/ledra/assets/AssetList.h"
#include "engines/ledra/assets/CompositionAsset.h"
#include "engines/ledra/core/AudioVideoSettings.h"
#include "engines/ledra/core/Enumerations.h"
#include "engines/ledra/core/Scale3D.h"
#include "engines/ledra/layers/AbstractLayer.h"
#include "engines/ledra/layers/TextLayer.h"
#include "engines/ledra/layers/TransformMath.h"
#include "engines/ledra/project/Project.h"
#include "engines/ledra/properties/PropertyManager.h"
#include "engines/ledra/text/TextBox.h"
#include "inspector/PropertyEditing.h"

#include <QCoreApplication>

#include <cmath>

namespace kesp::ui::composition::CompositionTools {

namespace {

using Point3 = qvtl::matl::QvPoint<3, float>;

QString Tr(const char* text) { return QCoreApplication::translate("CompositionTools", text); }

// Takes the label untranslated and translates it here, so callers pass plain literals. The time is
// relative to the layer, not a frame of the shot.
void Write(const std::shared_ptr<CompositionModel>& model, const std::shared_ptr<ledra::AbstractLayer>& layer,
           const char* key, int time, const ledra::PropertyValue& value, const char* label)
{
    common::PropertyEditing::SetValueAtFrame(model, common::PropertyEditing::PropertyOwner(layer), key, time, value,
                                             Tr(label));
}

/// The point mapped through the column-major matrix, x and y divided by w unless w is 0.
std::pair<float, float> Map(const ledra::Matrix4& m, float x, float y)
{
    // The matrix column for z is left out because the points mapped here lie in the layer's plane,
    // at z 0.
    const float px = m(0, 0) * x + m(0, 1) * y + m(0, 3);
    const float py = m(1, 0) * x + m(1, 1) * y + m(1, 3);
    const float pw = m(3, 0) * x + m(3, 1) * y + m(3, 3);
    return pw != 0.0f ? std::pair{px / pw, py / pw} : std::pair{px, py};
}

} // namespace

// Position 0, 0 is the frame's centre, so most layers simply get that, with their depth kept. Text
// is shifted further, because its box need not be centred on the layer's origin.
void CenterLayerInFrame(const std::shared_ptr<CompositionModel>& model,
                        const std::shared_ptr<ledra::AbstractLayer>& layer)
{
    if (!model || !layer || !layer->HasTransform())
        return;
    const int time = static_cast<int>(layer->PlayheadRelativeTime());
    const Point3 current = boost::get<Point3>(layer->Properties()->ValueAtTime("position", time));
    Point3 position{0.0f, 0.0f, current.z};
    const auto project = model->Project();
    if (layer->Type() == ledra::LayerType_Text && project) {
        const auto& box = static_cast<const ledra::TextLayer&>(*layer).Text();
        if (box) {
            const auto& assets = project->Assets();
            const auto composition = model->Composition();
            const int playhead = composition ? static_cast<int>(composition->CurrentFrame()) : 0;
            // The matrix is taken at the shot's playhead, converted to the layer's time; without a
            // composition frame 0 stands in.
            const ledra::Matrix4 m = layer->WorldTransformationAtTime(
                layer->GlobalFrameToRelativeTime(playhead, assets), project, true, true, qvtl::QvID::Null(), true);
            // Subtracting the mapped origin leaves the offset from origin to box centre. With the
            // origin at 100, 50 and the corners at 80, 40 and 220, 100, the centre is 150, 70 and
            // the position becomes -50, -20.
            const auto o = Map(m, 0.0f, 0.0f);
            const auto a = Map(m, box->MinX(), box->MinY());
            const auto b = Map(m, box->MaxX(), box->MaxY());
            // The box's centre on the frame's centre.
            position.x = -((a.first + b.first) / 2.0f - o.first);
            position.y = -((a.second + b.second) / 2.0f - o.second);
        }
    }
    Write(model, layer, "position", time, ledra::PropertyValue(position), "Position");
}

void FitLayerToFrame(const std::shared_ptr<CompositionModel>& model, const std::shared_ptr<ledra::AbstractLayer>& layer,
                     int mode)
{
    if (!model || !layer || !layer->HasTransform())
        return;
    // Other layer types are left untouched, without even being centred.
    switch (layer->Type()) {
    case ledra::LayerType_Asset:
    case ledra::LayerType_Grade:
    case ledra::LayerType_Text:
    case ledra::LayerType_Model3D: break;
    default: return;
    }
    const auto project = model->Project();
    if (!project)
        return;
    const ledra::AudioVideoSettings settings = model->Settings();
    // Widths are compared as shown, not as stored: 1440 pixels at a ratio of 1.5 count as 2160.
    const int frameWidth = static_cast<int>(settings.Width() * settings.PixelAspectRatioValue());
    const int frameHeight = settings.Height();
    const auto [layerWidth, layerHeight] = common::DataUtilities::LayerDimensions(layer, project->Assets());
    const double layerAspect = common::DataUtilities::LayerPixelAspectRatio(layer, project->Assets());
    const int shownWidth = static_cast<int>(layerWidth * layerAspect);
    // A layer without a width or a height has no scale that fits it.
    if (shownWidth <= 0 || layerHeight <= 0)
        return;
    // Scales are percentages. A 960 by 720 layer in a 1920 by 1080 frame gives 200 for the width
    // and 150 for the height.
    const double sw = static_cast<double>(frameWidth) / shownWidth * 100.0;
    const double sh = static_cast<double>(frameHeight) / layerHeight * 100.0;
    const int time = static_cast<int>(layer->PlayheadRelativeTime());
    const auto& properties = *layer->Properties();
    const auto scale = boost::get<ledra::Scale3D>(properties.ValueAtTime("scale", time));
    const Point3 anchor = boost::get<Point3>(properties.ValueAtTime("anchorPoint", time));
    ledra::Scale3D fitted(100.0, 100.0, 100.0);
    bool linked = true;
    // With those numbers, mode 0 stretches to 200 by 150 and unlinks the axes, mode 1 gives 200
    // for both and mode 2 gives 150 for both. Any other mode resets all three axes to 100, depth
    // included.
    switch (mode) {
    case 0:
        fitted = {sw, sh, scale.z};
        linked = false;
        break;
    case 1: fitted = {sw, sw, scale.z}; break;
    case 2: fitted = {sh, sh, scale.z}; break;
    default: break;
    }
    CenterLayerInFrame(model, layer);
    Write(model, layer, "scale", time, ledra::PropertyValue(fitted), "Scale");
    Write(model, layer, "scaleLinked", time, ledra::PropertyValue(linked), "Scale Linked");
    // The scale was computed for an upright layer, so a remaining z rotation would spoil the fit.
    Write(model, layer, "rotationZ", time, ledra::PropertyValue(0.0f), "Rotation");
    Write(model, layer, "anchorPoint", time, ledra::PropertyValue(Point3{0.0f, 0.0f, anchor.z}), "Anchor Point");
    // The position of text is derived from its transformation, which the scale, rotation and
    // anchor writes have just changed, so it must be computed again.
    CenterLayerInFrame(model, layer);
}

} // namespace kesp::ui::composition::CompositionTools
