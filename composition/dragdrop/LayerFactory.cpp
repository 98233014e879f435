/*
 * Builds new light, asset and text layers with preset defaults, and decides whether clipboard data
 * can be pasted at the current selection. The layer builders only return the layer and insert
 * nothing into a shot. The paste test starts at CanCreateFromMimeData, which settles the case of a
 * text layer under edit itself and leaves the rest to CanPasteMimeData. That function matches the
 * formats present against the selected kinds of rows, and the private helpers answer for effects
 * and motion paths. These checks share no state of their own: they read the model's selection and
 * rows each time and change nothing.
 */
#include "composition/dragdrop/LayerFactory.h"

#include "common/DataType.h"
#include "common/DataUtilities.h"
#include "common/MimeFormat.h"
#include "common/application/KespDocument.h"
#include "common/rows/EditorDescriptors.h"
#include "common/rows/TimelineSelection.h"
#include "common/rows/TreeItem.h"
#include "composition/CompositionModel.h"
#include "composition/tools/CompositionTools.h"
#include "engines/ledra/assets/CompositionAsset.h"
#include "engines/ledra/core/AudioVideoSettings.h"
#include "engines/ledra/layers/AssetLayer.h"
#include "engines/ledra/layers/CameraLayer.h"
#include "engines/ledra/layers/LightLayer.h"
#include "engines/ledra/layers/TextLayer.h"
#include "engines/ledra/plugin/AbstractPlugin.h"
#include "engines/ledra/plugin/AbstractPluginManager.h"
#include "engines/ledra/project/Project.h"
#include "engines/ledra/properties/PropertyManager.h"
#include "engines/ledra/text/TextToken.h"
#include "media/AssetInsertUtilities.h"
#include "text/TextTools.h"

#include <QCoreApplication>
#include <QMimeData>

#include <algorithm>
#include <vector>

namespace kesp::ui::composition::LayerFactory {

// The light runs from frame 0 for the settings' whole frame count. Its depth is worked out from
// frame width and pixel aspect alone, so two shots that differ only in length get the light in the
// same place.
std::shared_ptr<ledra::LightLayer> NewLight(const ledra::AudioVideoSettings& settings)
{
    auto light = ledra::LightLayer::Create(QCoreApplication::translate("LayerFactory", "New Light").toStdWString(),
                                           ledra::LightType_Point, 0, settings.FrameCount());
    // In the frame's plane the light would only graze the layers at depth 0 and leave them dark:
    // it stands over the frame's centre halfway to where a new camera stands, in front of the
    // layers and in view.
    const float zoom =
        ledra::CameraLayer::CalculateLensZoom(ledra::CameraLayer::HorizontalFieldOfView(ledra::CameraLayer::Lens_35mm),
                                              settings.Width(), settings.PixelAspectRatioValue());
    // x and y of 0 are the frame's centre and z is half the lens zoom: a zoom of 2000 puts the
    // light at z = 1000. It is written as a static value, so the light starts without animation on
    // its position.
    light->Properties()->SetStaticValue("position",
                                        ledra::PropertyValue(qvtl::matl::QvPoint<3, float>{0.0f, 0.0f, zoom / 2.0f}));
    return light;
}

// The asset is measured by the same drop-item builder that the media insert uses, as a list of one
// asset, so length and start offset come from there and not from the asset itself. Any null
// argument gives null before the target's settings are read.
std::shared_ptr<ledra::AssetLayer> NewAssetLayer(const std::shared_ptr<ledra::Project>& project,
                                                 const std::shared_ptr<ledra::AbstractAsset>& asset,
                                                 const std::shared_ptr<ledra::CompositionAsset>& target,
                                                 bool fromTrimmer)
{
    if (!project || !asset || !target)
        return nullptr;
    QList<std::shared_ptr<common::MediaDropItem>> items;
    if (!common::AssetInsertUtilities::BuildMediaDropItems(fromTrimmer, target, target->Settings().FrameRate(),
                                                           *project, {asset}, items))
        return nullptr;
    // The list is read only after the builder has reported success. One asset went in, so the
    // first item is the one for this layer.
    const common::MediaDropItem& item = *items.front();
    auto layer =
        ledra::AssetLayer::Create(asset->ID(), asset->Name(), 0, item.length, asset->HasVideo(), asset->HasAudio());
    // The layer itself starts at frame 0, and the offset only shifts which asset frame it shows
    // first. A trimmed range of 50 frames that begins at asset frame 30 gives a layer of length 50
    // whose frame 0 shows asset frame 30.
    layer->SetAssetStartFrame(item.startOffset);
    return layer;
}

std::shared_ptr<ledra::TextLayer> NewText(const ledra::AudioVideoSettings& settings, int justification, int width,
                                          int height, int textMode)
{
    auto layer = ledra::TextLayer::Create(QCoreApplication::translate("LayerFactory", "New Text").toStdWString(),
                                          float(width), float(height), 0, settings.FrameCount());
    layer->Text()->SetMode(textMode);
    // An empty text is one paragraph token in the box's own format, so the caret and the first
    // character typed have a size before any format is chosen.
    layer->Text()->SetText(std::wstring(), nullptr);
    // Must come after SetText: the head token is the paragraph token which that call puts into the
    // otherwise empty text, and the justification is stored on it.
    layer->Text()->Tokens().Head()->SetJustification(justification);
    return layer;
}

using common::TypeAnimationsGroup;
using common::TypeAudioEffect;
using common::TypeBehaviorEffect;
using common::TypeBehaviorsGroup;
using common::TypeDeflector;
using common::TypeDeflectorsGroup;
using common::TypeEffect3DLayer;
using common::TypeEffectGroup;
using common::TypeEmitter;
using common::TypeEmittersGroup;
using common::TypeForce;
using common::TypeForcesGroup;
using common::TypeGeometryEffect;
using common::TypeGeometryGroup;
using common::TypeMobileEmitter;
using common::TypeMobileEmittersGroup;
using common::TypeModel3DAnimationInstance;
using common::TypeModel3DInstance;
using common::TypeModel3DLayer;
using common::TypeModelsGroup;
using common::TypeParticleSystem;
using common::TypeParticleSystemsGroup;
using common::TypePropertyRow;
using common::TypeTracker;
using common::TypeTracksGroup;
using common::TypeVisualEffect;

namespace {

// A kind that is missing from the hash and a kind with an empty list both count as not selected,
// so callers need not care whether emptied lists are removed. The lookup with constFind adds no
// entry for a missing kind.
bool AnyOf(const QHash<int, QList<qvtl::QvID>>& selection, std::initializer_list<int> kinds)
{
    for (const int kind : kinds) {
        const auto found = selection.constFind(kind);
        if (found != selection.cend() && !found->isEmpty())
            return true;
    }
    return false;
}

/// The plug-in types of the installed plug-ins that the identifier list names; a text that is no
/// identifier, or names no installed plug-in, adds nothing.
std::vector<int> InstalledPluginTypes(const CompositionModel& model, const QByteArray& payload)
{
    // The list may hold the same type more than once, as when two copied effects share one;
    // callers only ask whether some type fits, so repeats do not matter. No document, no plug-in
    // manager or an unreadable payload ends in the same empty list, which EffectsFit takes as
    // nothing to paste.
    std::vector<int> types;
    QStringList ids;
    const auto document = model.Document();
    const auto plugins = document ? document->PluginManager() : nullptr;
    if (!plugins || !common::MimeFormat::ReadTextList(payload, ids))
        return types;
    for (const QString& text : qAsConst(ids)) {
        if (text.isEmpty())
            continue;
        const qvtl::QvID id = common::MimeFormat::IdentifierOf(text);
        if (id.IsNull())
            continue;
        if (const auto plugin = plugins->FindPlugin(id))
            types.push_back(int(plugin->Type()));
    }
    return types;
}

// A null layer or an empty type list gives false, so callers can pass on whatever a lookup
// returned.
bool TakesAnyPlugin(const std::shared_ptr<ledra::AbstractLayer>& layer, const std::vector<int>& types)
{
    return layer && std::any_of(types.begin(), types.end(), [&](int type) { return layer->SupportsPlugin(type); });
}

/// Whether the layer that holds a selected row of the kinds takes one of the plug-in types.
bool OwnerTakesAnyPlugin(const CompositionModel& model, std::initializer_list<int> kinds, const std::vector<int>& types)
{
    const auto& selection = model.Selection();
    for (const int kind : kinds) {
        for (const qvtl::QvID& id : selection.value(kind)) {
            // The pointer form of any_cast yields null when the top-level object is something
            // other than a layer, where the reference form would throw. The pointer looks into
            // `owner`, so `owner` has to stay alive until the test below is done.
            const boost::any owner = model.TopLevelObject(id, kind);
            const auto* layer = boost::any_cast<std::shared_ptr<ledra::AbstractLayer>>(&owner);
            if (layer && TakesAnyPlugin(*layer, types))
                return true;
        }
    }
    return false;
}

// Needs both a family format (visual, behavior, geometry or audio) and the plug-in identifier
// list; either alone is not enough. The formats are tested first, so the payload is parsed only
// when effects are really on offer.
bool EffectsFit(const std::shared_ptr<CompositionModel>& model, const QMimeData& data)
{
    namespace MF = common::MimeFormat;
    const bool visual = data.hasFormat(MF::VisualEffectInstance());
    const bool behavior = data.hasFormat(MF::BehaviorInstance());
    const bool geometry = data.hasFormat(MF::GeometryInstance());
    const bool audio = data.hasFormat(MF::AudioEffectInstance());
    if (!data.hasFormat(MF::EffectPluginId()) || !(visual || behavior || geometry || audio))
        return false;
    const std::vector<int> types = InstalledPluginTypes(*model, data.data(MF::EffectPluginId()));
    if (types.empty())
        return false;
    // A selected layer is tried against all the copied types whatever their family. Below, a
    // selected effect row counts only for its own family: with a visual effect copied and just a
    // behavior row selected, the owning layer is not asked. Visual and audio effects share one
    // group kind, so that group serves both.
    for (const auto& layer : CompositionTools::SelectedLayers(*model)) {
        if (TakesAnyPlugin(layer, types))
            return true;
    }
    return (visual && OwnerTakesAnyPlugin(*model, {TypeVisualEffect, TypeEffectGroup}, types))
        || (behavior && OwnerTakesAnyPlugin(*model, {TypeBehaviorEffect, TypeBehaviorsGroup}, types))
        || (geometry && OwnerTakesAnyPlugin(*model, {TypeGeometryEffect, TypeGeometryGroup}, types))
        || (audio && OwnerTakesAnyPlugin(*model, {TypeAudioEffect, TypeEffectGroup}, types));
}

// Recognises a path row by the type of its editor descriptor, since the selection's row kind does
// not tell one property from another. Null rows are passed over.
bool MotionPathRowSelected(const CompositionModel& model)
{
    for (const auto& row : common::TimelineSelection::PropertyItems(model)) {
        if (row && boost::any_cast<common::MotionPathEditor>(&row->Editor()))
            return true;
    }
    return false;
}

} // namespace

// The checks run one after another and a failed one falls through to the next, so data that
// carries several formats passes if one of them fits. Data with a mask and plain text, for
// example, is accepted on a selected text layer even when no selected layer takes masks. Text
// comes last because its answer is final.
bool CanPasteMimeData(const std::shared_ptr<CompositionModel>& model, const QMimeData* data)
{
    if (!model || !data || data->formats().isEmpty())
        return false;
    namespace MF = common::MimeFormat;
    const auto& selection = model->Selection();
    const auto has = [&](const QString& format) { return data->hasFormat(format); };
    if (has(MF::Mask())) {
        for (const auto& layer : common::DataUtilities::SelectionOwningLayers(model, qvtl::QvID::Null())) {
            if (layer && layer->SupportsMasks(true))
                return true;
        }
    }
    if (has(MF::Tracker())) {
        if (AnyOf(selection, {TypeTracker, TypeTracksGroup}))
            return true;
        for (const auto& layer : CompositionTools::SelectedLayers(*model)) {
            if (layer && layer->SupportsTrackers())
                return true;
        }
    }
    if (has(MF::ModelInstance()) && AnyOf(selection, {TypeModel3DLayer, TypeModel3DInstance, TypeModelsGroup}))
        return true;
    if (has(MF::ModelAnimationInstance())
        && AnyOf(selection, {TypeModel3DInstance, TypeAnimationsGroup, TypeModel3DAnimationInstance}))
        return true;
    if (EffectsFit(model, *data))
        return true;
    if (has(MF::RootEmitterSystem()) && AnyOf(selection, {TypeEffect3DLayer, TypeEmitter, TypeEmittersGroup}))
        return true;
    if (has(MF::FreeEmitterSystem()) && AnyOf(selection, {TypeEmitter, TypeMobileEmitter, TypeMobileEmittersGroup}))
        return true;
    // Forces and deflectors accept the same four group rows, hence one shared list; the rows that
    // differ are named in each test.
    const std::initializer_list<int> particleGroups = {TypeEmittersGroup, TypeDeflectorsGroup, TypeForcesGroup,
                                                       TypeParticleSystemsGroup};
    if (has(MF::Force()) && (AnyOf(selection, {TypeEffect3DLayer, TypeForce}) || AnyOf(selection, particleGroups)))
        return true;
    if (has(MF::Deflector())
        && (AnyOf(selection, {TypeEffect3DLayer, TypeDeflector}) || AnyOf(selection, particleGroups)))
        return true;
    if (has(MF::ParticleSystem())
        && AnyOf(selection, {TypeEmitter, TypeMobileEmitter, TypeParticleSystem, TypeParticleSystemsGroup}))
        return true;
    if ((has(MF::MaskMotionPath()) || has(MF::CurveMotionPath())) && MotionPathRowSelected(*model))
        return true;
    if (has(MF::PropertyManager()) && AnyOf(selection, {TypePropertyRow}))
        return true;
    if (has(MF::CompositionLayer()))
        return true;
    if (!data->hasText() && !has(common::TextTools::TokensMimeType()))
        return false;
    return !CompositionTools::SelectedTextLayers(*model).empty();
}

bool CanCreateFromMimeData(const std::shared_ptr<CompositionModel>& model, const QMimeData* data)
{
    // While a text layer is edited in the viewer, Paste puts text into it and nothing else.
    if (model && data && CompositionTools::EditedTextLayer(model))
        return data->hasText() || data->hasFormat(common::TextTools::TokensMimeType());
    // A null model or null data also arrives here, because the condition above tests both before
    // it asks for the edited layer, and is turned down by the first check of the function called.
    return CanPasteMimeData(model, data);
}

} // namespace kesp::ui::composition::LayerFactory
