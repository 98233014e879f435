/*
 * Moves the selected layers of the current shot into a new composition and puts one layer showing
 * that composition in their place. MakeCompositeShot drives the work: it finds the layers, creates
 * the composition and its settings, copies the layers, removes the originals, then registers the
 * composition and inserts the nested layer. When exactly one layer is moved, the nested layer also
 * takes over its time range, its child layers and the pickers that named it, and can receive its
 * attributes. The order matters, since places and references are read before the removals change
 * them.
 */
#include "composition/tools/CompositionTools.h"

#include "commands/InsertLayerCmd.h"
#include "commands/NewLayers.h"
#include "commands/RemoveLayerCmd.h"
#include "commands/SetParentLayerCmd.h"
#include "commands/SetPropertyCmd.h"
#include "common/AssetUtilities.h"
#include "common/CommandTransaction.h"
#include "common/DataType.h"
#include "common/DataUtilities.h"
#include "common/rows/TreeItem.h"
#include "composition/CompositionModel.h"
#include "engines/glarn/GlarnOpenGLInfo.h"
#include "engines/ledra/assets/AbstractAsset.h"
#include "engines/ledra/assets/AssetList.h"
#include "engines/ledra/assets/AssetType.h"
#include "engines/ledra/assets/CompositionAsset.h"
#include "engines/ledra/assets/ImageAsset.h"
#include "engines/ledra/assets/MediaAsset.h"
#include "engines/ledra/assets/SolidAsset.h"
#include "engines/ledra/core/AudioVideoSettings.h"
#include "engines/ledra/effects/EffectInstance.h"
#include "engines/ledra/layers/AbstractLayer.h"
#include "engines/ledra/layers/AssetLayer.h"
#include "engines/ledra/layers/CameraLayer.h"
#include "engines/ledra/layers/Effect3DLayer.h"
#include "engines/ledra/layers/GradeLayer.h"
#include "engines/ledra/layers/LayerPickers.h"
#include "engines/ledra/layers/Model3DLayer.h"
#include "engines/ledra/layers/TextLayer.h"
#include "engines/ledra/masks/Mask.h"
#include "engines/ledra/project/Project.h"
#include "engines/ledra/properties/PropertyManager.h"
#include "engines/pyxa/core/LayerPickerEntry.h"
#include "engines/pyxa/effects/EffectTypes.h"

#include <QCoreApplication>

#include <boost/variant/get.hpp>

#include <algorithm>
#include <cmath>
#include <map>
#include <stdexcept>
#include <unordered_map>
#include <unordered_set>

namespace kesp::ui::composition::CompositionTools {

namespace {

/// The answers of the make-composite-shot dialog.
constexpr int SettingsFromLayer = 1000;
// This value and the one above are compared with the settings choice; any other number leaves the
// new shot's settings as they were created.
constexpr int SettingsFromShot = 1001;
// Compared with the attributes choice, which matters when a single layer is moved. Any other
// number leaves the attributes on the copy inside the new shot.
constexpr int MoveAttributesOut = 1003;

QString Tr(const char* text) { return QCoreApplication::translate("CompositionTools", text); }

/// To the nearest integer, halves away from zero.
int Nearest(double value) { return static_cast<int>(value > 0 ? std::floor(value + 0.5) : std::ceil(value - 0.5)); }

/// The largest texture edge frames of a new shot may take: the card's limit where it is known
/// (0 before the graphics start up means unknown and bounds nothing), never above 8192.
int CapSize(int value, int cardLimit)
{
    // The result lies between 1 and 8192. A value of 10000 becomes 8192 on a card that allows
    // 16384 and 4096 on one that allows 4096, while 0 becomes 1.
    return std::max(1, std::min({value, cardLimit > 0 ? cardLimit : value, 8192}));
}
int CapWidth(int value) { return CapSize(value, glarn::GlarnOpenGLInfo::MaxTextureWidth()); }
int CapHeight(int value) { return CapSize(value, glarn::GlarnOpenGLInfo::MaxTextureHeight()); }

// Null without a project or for a layer that is not an asset layer. The type test is also what
// makes the static cast below valid.
std::shared_ptr<ledra::AbstractAsset> LayerAsset(const CompositionModel& model, const ledra::AbstractLayer& layer)
{
    const std::shared_ptr<ledra::Project> project = model.Project();
    if (!project || layer.Type() != ledra::LayerType_Asset)
        return nullptr;
    return project->Assets().All().GetByID(static_cast<const ledra::AssetLayer&>(layer).AssetID());
}

// Stores the ratio both as the enumerated value that PARFromValue picks and as the plain number,
// so the exact number is kept as well.
void SetPixelAspect(ledra::AudioVideoSettings& settings, double ratio)
{
    settings.SetPixelAspectRatio(ledra::AudioVideoSettings::PARFromValue(ratio));
    settings.SetCustomPixelAspectRatio(ratio);
}

/// The frame count of the new shot and its out point.
void SetLength(ledra::CompositionAsset& asset, int frames)
{
    asset.Settings().SetFrameCount(frames);
    asset.SetOutPoint(frames);
}

} // namespace

// Finds the properties of other layers in the shot, and of objects belonging to them, that pick
// the given layer. An object with two such keys yields two records. The layer's own pickers are
// skipped, and a missing model, composition or layer gives an empty list.
ledra::ObjectPropertyNameList LayerPickerReferences(const std::shared_ptr<CompositionModel>& model,
                                                    const std::shared_ptr<ledra::AbstractLayer>& layer)
{
    const std::shared_ptr<ledra::CompositionAsset> composition = model ? model->Composition() : nullptr;
    if (!composition || !layer)
        return {};
    ledra::ObjectPropertyNameList references;
    // One record per key of the object that holds the layer's identifier.
    const auto addPicks = [&](const qvtl::QvID& objectId, int kind, const auto& keys) {
        const boost::any object = model->Object(objectId, kind);
        const auto properties = common::DataUtilities::PropertyManager(kind, object);
        if (!properties)
            return;
        for (const auto& key : keys) {
            if (!properties->HasProperty(key))
                continue;
            // The pointer form of boost::get yields null when the property holds another type, so
            // such a key is passed over instead of throwing. The static value is what gets
            // compared, not a value at some time.
            const auto* picked = boost::get<qvtl::QvID>(&properties->StaticValue(key));
            if (picked && *picked == layer->ID())
                references.push_back({objectId, {std::string(key)}});
        }
    };
    for (const auto& other : composition->Layers()) {
        if (!other || other == layer)
            continue;
        for (const ledra::ObjectPropertyNames& record : other->LayerPickerPropertyNames(0)) {
            // Only what the shot's tree shows is reported.
            if (const std::shared_ptr<common::TreeItem> row = model->ItemForObject(record.objectId))
                addPicks(row->ID(), row->Kind(), record.keys);
        }
        // The pickers of a particle layer's emitters, their textures and its deflectors live
        // in the particle library, which the data model does not see.
        if (other->Type() != ledra::LayerType_Effect3D)
            continue;
        const auto& effect = static_cast<const ledra::Effect3DLayer&>(*other).Effect();
        std::vector<pyxa::LayerPickerEntry> entries;
        if (effect)
            pyxa::EffectTypes::LayerPickerPropertyNames(*effect, pyxa::PickersOfRemovedLayer, entries);
        for (const pyxa::LayerPickerEntry& entry : entries) {
            // An emitter or deflector whose identifier the model cannot give a kind for is
            // dropped, because the property lookup needs the kind.
            const int kind = model->ObjectKind(entry.id);
            if (kind != common::TypeNone)
                addPicks(entry.id, kind, entry.names);
        }
    }
    return references;
}

// Tells how many frames of the layer's source pass during one frame of the shot: a 60 fps video in
// a 30 fps shot gives 2. Sources without a frame rate of their own, such as images and solids,
// give 1, and so does any missing object.
double SourceFrameRateRatio(const std::shared_ptr<CompositionModel>& model,
                            const std::shared_ptr<ledra::AbstractLayer>& layer)
{
    const std::shared_ptr<ledra::CompositionAsset> composition = model ? model->Composition() : nullptr;
    const std::shared_ptr<ledra::AbstractAsset> asset = composition && layer ? LayerAsset(*model, *layer) : nullptr;
    const double current = composition ? composition->Settings().FrameRate() : 0.0;
    // Written as a negated comparison so that a rate that is not a number is rejected along with
    // zero and negative ones before the division.
    if (!asset || !(current > 0.0))
        return 1.0;
    double rate = 0.0;
    if (asset->Type() == ledra::AssetType_Media && asset->HasVideo())
        rate = static_cast<const ledra::MediaAsset&>(*asset).FrameRate();
    else if (asset->Type() == ledra::AssetType_Composition)
        rate = static_cast<const ledra::CompositionAsset&>(*asset).Settings().FrameRate();
    return rate > 0.0 && std::isfinite(rate) ? rate / current : 1.0;
}

// Changes the settings of the new composition in place. The frame count must already be set, in
// frames of the current shot, because the branches for video and nested compositions convert it to
// the source's rate. The frame count and out point stay as they are in the other branches.
void ApplyCompositeShotSettings(const std::shared_ptr<CompositionModel>& model,
                                const std::shared_ptr<ledra::AbstractLayer>& layer,
                                const std::shared_ptr<ledra::CompositionAsset>& asset, int from)
{
    const std::shared_ptr<ledra::CompositionAsset> composition = model ? model->Composition() : nullptr;
    if (!composition || !asset)
        return;
    const ledra::AudioVideoSettings& current = composition->Settings();
    ledra::AudioVideoSettings& settings = asset->Settings();
    // What every row but those of timed assets and cameras takes from the current shot.
    const auto takeCurrent = [&](int width, int height, bool customValue) {
        settings.SetWidth(CapWidth(width));
        settings.SetHeight(CapHeight(height));
        settings.SetFrameRate(current.FrameRate());
        settings.SetPixelAspectRatio(current.PixelAspectRatio());
        // Passed as false for images and solids, which set their own ratio right afterwards, and
        // for media without video.
        if (customValue)
            settings.SetCustomPixelAspectRatio(current.CustomPixelAspectRatioValue());
        settings.SetAudioSampleRate(current.AudioSampleRate());
    };
    // Tested before the layer is looked at, so this choice also works when several layers are
    // moved and no single one is given.
    if (from == SettingsFromShot) {
        takeCurrent(current.Width(), current.Height(), true);
        asset->RenderSettings() = composition->RenderSettings();
        return;
    }
    // Choosing the layer's settings without a layer, as happens with several selected, changes
    // nothing.
    if (from != SettingsFromLayer || !layer)
        return;
    switch (layer->Type()) {
    case ledra::LayerType_Asset: {
        const std::shared_ptr<ledra::AbstractAsset> source = LayerAsset(*model, *layer);
        if (!source)
            return;
        if (source->Type() == ledra::AssetType_Media) {
            const auto& media = static_cast<const ledra::MediaAsset&>(*source);
            // Sound alone has no picture size or frame rate to offer, so the current shot supplies
            // them and the length is not converted.
            if (!media.HasVideo()) {
                takeCurrent(current.Width(), current.Height(), false);
                return;
            }
            settings.SetWidth(CapWidth(media.Width()));
            settings.SetHeight(CapHeight(media.Height()));
            settings.SetFrameRate(media.FrameRate());
            SetPixelAspect(settings, media.PixelAspectRatioValue());
            settings.SetAudioSampleRate(current.AudioSampleRate());
            // Rounded up so that a started frame is kept: 33 frames of a 30 fps shot are 26.4
            // frames of a 24 fps video and become 27.
            SetLength(*asset,
                      static_cast<int>(std::ceil(static_cast<double>(settings.FrameCount()) * media.FrameRate()
                                                 / current.FrameRate())));
        } else if (source->Type() == ledra::AssetType_Image || source->Type() == ledra::AssetType_Solid) {
            takeCurrent(source->Width(), source->Height(), false);
            SetPixelAspect(settings, source->PixelAspectRatioValue());
        } else if (source->Type() == ledra::AssetType_Composition) {
            const auto& shot = static_cast<const ledra::CompositionAsset&>(*source);
            const ledra::AudioVideoSettings& own = shot.Settings();
            // Rounded to the nearest frame here, so the 33 frames of the same example become 26
            // for a nested composition at 24 fps.
            const int frames =
                Nearest(static_cast<double>(settings.FrameCount()) * own.FrameRate() / current.FrameRate());
            settings.SetWidth(CapWidth(own.Width()));
            settings.SetHeight(CapHeight(own.Height()));
            settings.SetFrameRate(own.FrameRate());
            settings.SetPixelAspectRatio(own.PixelAspectRatio());
            // The plain number has meaning when the ratio is the custom one, so it is copied just
            // in that case.
            if (own.PixelAspectRatio() == ledra::PAR_Custom)
                settings.SetCustomPixelAspectRatio(own.CustomPixelAspectRatioValue());
            settings.SetAudioSampleRate(own.AudioSampleRate());
            SetLength(*asset, frames);
            asset->RenderSettings() = shot.RenderSettings();
        }
        return;
    }
    case ledra::LayerType_Grade: {
        const auto& grade = static_cast<const ledra::GradeLayer&>(*layer);
        takeCurrent(grade.Width(), grade.Height(), true);
        return;
    }
    case ledra::LayerType_Text: {
        const auto& text = static_cast<const ledra::TextLayer&>(*layer);
        takeCurrent(static_cast<int>(text.Width()), static_cast<int>(text.Height()), true);
        return;
    }
    case ledra::LayerType_Model3D: {
        const std::shared_ptr<ledra::Project> project = model->Project();
        if (!project)
            return;
        const auto& shown = static_cast<const ledra::Model3DLayer&>(*layer);
        takeCurrent(shown.Width(project->Assets()), shown.Height(project->Assets()), true);
        return;
    }
    // A camera has no picture size, so the settings stay as they were created.
    case ledra::LayerType_Camera: return;
    default: takeCurrent(current.Width(), current.Height(), true); return;
    }
}

// Copies the dimensions, effects, masks and properties of an asset layer onto the target. The
// source is not changed; the caller clears the copy that goes into the new shot. Sources of other
// types are ignored.
void MoveLayerAttributes(const std::shared_ptr<ledra::AbstractLayer>& source,
                         const std::shared_ptr<ledra::AbstractLayer>& target)
{
    if (!source || !target || source->Type() != ledra::LayerType_Asset)
        return;
    target->SetDimensions(source->Dimensions());
    const auto copyEffects = [&](const ledra::AbstractLayer::EffectList& from, ledra::AbstractLayer::EffectList& to) {
        for (const auto& effect : from) {
            const ledra::EffectInstancePtr copy = ledra::EffectInstance::Copy(*effect, 0);
            // A copied effect must name the layer and the composition it now lives in, not those
            // of its source.
            copy->SetParent(target->ID(), target->ParentCompositionID(), 0);
            to.PushBack(copy);
        }
    };
    // Effects of these two groups are copied when both layers support them; the behaviour group is
    // copied without such a test.
    const bool visual = source->SupportsPlugin(0) && target->SupportsPlugin(0);
    const bool geometry = source->SupportsPlugin(4) && target->SupportsPlugin(4);
    if (visual)
        copyEffects(source->Dazezov(), target->Dazezov());
    if (geometry)
        copyEffects(source->GeometryDazezov(), target->GeometryDazezov());
    copyEffects(source->BehaviorDazezov(), target->BehaviorDazezov());
    if (source->SupportsMasks(false) && target->SupportsMasks(false)) {
        // Maps each source mask to its copy. The copies have new identifiers, so without the
        // remapping below the copied effects would still pick masks of the source layer.
        std::unordered_map<qvtl::QvID, qvtl::QvID> masks;
        for (const auto& mask : source->Masks()) {
            const ledra::MaskPtr copy = ledra::Mask::Copy(*mask, 0);
            target->Masks().PushBack(copy);
            copy->SetParentID(target->ID());
            masks.emplace(mask->ID(), copy->ID());
        }
        // A group that was not copied is entered as null and skipped, so effects the target
        // already had in it are not touched.
        for (const auto* list : {visual ? &target->Dazezov() : nullptr, geometry ? &target->GeometryDazezov() : nullptr,
                                 &target->BehaviorDazezov()}) {
            if (!list)
                continue;
            for (const auto& effect : *list)
                ledra::ChangeMaskPickerValues(*effect, masks);
        }
    }
    target->Properties()->TakeCopyOf(*source->Properties(), 0);
}

// Makes every listed picker name the given layer, with one command for each key that changes. The
// records hold identifiers and keys, so kind and object are looked up again here, and an object
// without properties is skipped.
void RetargetLayerPickers(const std::shared_ptr<CompositionModel>& model,
                          const ledra::ObjectPropertyNameList& references, const qvtl::QvID& layerID)
{
    const auto self = std::static_pointer_cast<common::CommonModel>(model);
    for (const ledra::ObjectPropertyNames& entry : references) {
        const int kind = model->ObjectKind(entry.objectId);
        const boost::any object = model->Object(entry.objectId, kind);
        const auto properties = common::DataUtilities::PropertyManager(kind, object);
        if (!properties)
            continue;
        for (const std::string& key : entry.keys) {
            // A copy of the value, taken before the command is pushed, since the command receives
            // both the new value and this previous one.
            const ledra::PropertyValue old = properties->StaticValue(key);
            const auto* picked = boost::get<qvtl::QvID>(&old);
            // A picker that already names the layer needs no command.
            if (picked && *picked == layerID)
                continue;
            auto* command = new common::SetPropertyCmd(self, kind, object, key, QString(),
                                                       ledra::PropertyValue(layerID), old, nullptr);
            command->setText(Tr("Set %1 %2").arg(common::DataUtilities::TypeName(kind), QString()));
            common::CommonModel::Push(self, command);
        }
    }
}

// Returns the new composition, or null when there is no current one or no layer is selected. A
// selected layer that is not in the current shot raises a logic_error before anything has changed.
std::shared_ptr<ledra::CompositionAsset> MakeCompositeShot(const std::shared_ptr<CompositionModel>& model,
                                                           const QString& name, int from, int attributes)
{
    const std::shared_ptr<ledra::CompositionAsset> composition = model ? model->Composition() : nullptr;
    if (!composition)
        return nullptr;
    // The moved layers by their place in the shot, top first. Every lookup happens before
    // anything changes.
    std::map<std::size_t, std::shared_ptr<ledra::AbstractLayer>> selection;
    const auto& layers = composition->Layers();
    // Each layer's first place, from one walk of the list.
    std::unordered_map<qvtl::QvID, std::size_t> places;
    places.reserve(layers.Count());
    // emplace ignores an identifier it already holds, which is what keeps the first place.
    for (std::size_t index = 0; index < layers.Count(); ++index)
        places.emplace(layers.At(index)->ID(), index);
    for (const std::shared_ptr<ledra::AbstractLayer>& layer : SelectedLayers(*model)) {
        const auto found = places.find(layer->ID());
        if (found == places.end())
            throw std::logic_error("Index invalid");
        selection.emplace(found->second, layer);
    }
    if (selection.empty())
        return nullptr;
    // The map is sorted by place, so its first key is the topmost moved layer. Nothing above it is
    // removed, so this place is still right once the moved layers are gone.
    const std::size_t insertion = selection.begin()->first;
    // Null when several layers are moved. The code below uses it to decide whether time range,
    // children and pickers carry over to the nested layer.
    const std::shared_ptr<ledra::AbstractLayer> single = selection.size() == 1 ? selection.begin()->second : nullptr;
    const int currentFrames = static_cast<int>(composition->Settings().FrameCount());

    ledra::AudioVideoSettings settings;
    // A single layer brings its own length, several bring the length of the whole shot. Both are
    // in frames of the current shot until the settings are applied.
    settings.SetFrameCount(single ? single->Length() : currentFrames);
    const std::shared_ptr<ledra::CompositionAsset> asset =
        ledra::CompositionAsset::Create(name.toStdWString(), settings);
    asset->SetOutPoint(static_cast<ledra::FrameNumber>(settings.FrameCount()));
    ApplyCompositeShotSettings(model, single, asset, from);

    const auto self = std::static_pointer_cast<common::CommonModel>(model);
    const std::shared_ptr<ledra::Project> project = model->Project();
    // Lives until the function returns, so every command pushed below falls within this one
    // transaction.
    const common::CommandTransaction step(self, Tr("Make Composite Shot"));

    const auto nested = ledra::AssetLayer::Create(asset->ID(), asset->Name(), 0, currentFrames, true, true);
    nested->SetParentComposition(composition->ID(), composition);
    // Stays 1 for several layers, whose copies keep their times.
    double scale = 1.0;
    std::vector<std::shared_ptr<ledra::AbstractLayer>> children;
    ledra::ObjectPropertyNameList references;
    if (single) {
        // The children are collected in full before any command is pushed, so the walk does not
        // run over a list that commands may be changing. They are detached here and get the nested
        // layer as parent at the end, because their present parent is about to leave the shot.
        for (std::size_t i = 0; i < layers.Count(); ++i) {
            const std::shared_ptr<ledra::AbstractLayer> layer = layers.At(i);
            if (layer != single && layer->ParentLayerID() == single->ID())
                children.push_back(layer);
        }
        for (const auto& child : children)
            common::CommonModel::Push(self, new common::SetParentLayerCmd(self, child, nullptr, nullptr));
        // Must be read while the pickers still name the layer, as the removal below also deals
        // with references to it.
        references = LayerPickerReferences(model, single);
        nested->SetEndFrame(single->EndFrame());
        nested->SetStartFrame(single->StartFrame());
        scale = SourceFrameRateRatio(model, single);
    }

    // Layers that are not 2D need a camera inside the new shot, since the one of the current shot
    // stays behind.
    bool needsCamera = false;
    for (const auto& [index, layer] : selection) {
        if (layer->Dimensions() == ledra::LayerDimensions_2D)
            continue;
        // With the attributes moved out, an asset layer's copy becomes 2D below.
        if (layer->Type() != ledra::LayerType_Asset || attributes != MoveAttributesOut)
            needsCamera = true;
    }
    // The place for the next layer in the new shot. A camera takes place 0 and pushes the copies
    // down to start at 1.
    std::size_t next = 0;
    if (needsCamera) {
        std::shared_ptr<ledra::AbstractLayer> camera;
        if (const auto active = composition->ActiveCameraLayer(model->PlayheadFrame())) {
            camera = ledra::AbstractLayer::Copy(*active, 0);
            // The camera's parent stays in the current shot, so the copy must not name it.
            camera->SetParentLayerID(qvtl::QvID::Null());
            camera->SetStartFrame(0);
            // A single layer's length is converted to source frames, as is done for its copy
            // below: 100 frames at a ratio of 2 become 200.
            camera->SetEndFrame(single ? Nearest(single->Length() * scale) : currentFrames);
        } else {
            camera = common::NewLayers::NewCamera(asset->Settings(), 17.72f, 100.0f);
            camera->SetStartFrame(0);
            camera->SetEndFrame(static_cast<int>(asset->Settings().FrameCount()));
        }
        common::InsertLayerCmd::InsertLayer(camera, asset, 0, project, 1, nullptr);
        next = 1;
    }

    // Maps each original layer to its copy, while the set beside it holds the copies alone, to
    // test whether a reference stays inside the new shot.
    ledra::LayerIdMap ids;
    std::unordered_set<qvtl::QvID> copyIds;
    std::vector<std::shared_ptr<ledra::AbstractLayer>> copies;
    for (const auto& [index, layer] : selection) {
        const std::shared_ptr<ledra::AbstractLayer> copy = ledra::AbstractLayer::Copy(*layer, 0);
        ids.emplace(layer->ID(), copy->ID());
        copyIds.insert(copy->ID());
        if (single) {
            // The copy starts at frame 0, because the nested layer now carries the original start
            // and end in the current shot.
            copy->SetStartFrame(0);
            copy->SetEndFrame(Nearest(layer->Length() * scale));
            if (copy->Type() == ledra::LayerType_Asset) {
                auto& assetCopy = static_cast<ledra::AssetLayer&>(*copy);
                // The offset into the source is converted like the length, so an offset of 10 at a
                // ratio of 2 becomes 20.
                assetCopy.SetAssetStartFrame(Nearest(assetCopy.AssetStartFrame() * scale));
            }
            if (attributes == MoveAttributesOut) {
                // Reads from the original layer, not from the copy, so the clearing that follows
                // loses nothing the nested layer needs. Without that clearing the moved effects
                // and masks would apply twice, once inside the new shot and once on the nested
                // layer.
                MoveLayerAttributes(layer, nested);
                if (copy->Type() == ledra::LayerType_Asset) {
                    copy->SetDimensions(ledra::LayerDimensions_2D);
                    copy->Dazezov().Clear();
                    copy->Masks().Clear();
                    copy->Properties()->Reset();
                }
            }
        }
        copies.push_back(copy);
    }

    // The references to the moved layers are found in one walk of the shot, those the moved
    // layers hold themselves left as they are. Each goes from its place less the moved layers
    // above it, which went before it.
    std::unordered_set<qvtl::QvID> movedIds;
    std::vector<std::shared_ptr<ledra::AbstractLayer>> moved;
    for (const auto& [index, layer] : selection) {
        movedIds.insert(layer->ID());
        moved.push_back(layer);
    }
    // The plans are matched to the layers by position, so the vector passed here has to be in the
    // same order as the loop that removes them.
    const std::vector<common::ChildPlan> plans =
        common::RemoveLayerCmd::PlanRemovals(self, composition, moved, movedIds);
    std::size_t above = 0;
    for (const auto& [index, layer] : selection) {
        // With places 2 and 5 selected, the first layer is removed at 2 and the second at 4,
        // because the first removal moved it up by one.
        common::CommonModel::Push(
            self, new common::RemoveLayerCmd(self, layer, composition, nullptr, index - above, plans[above]));
        ++above;
    }

    for (const auto& copy : copies) {
        // Runs once all copies exist, because a layer may refer to one further down the list.
        // References among the moved layers then point at their copies.
        copy->RemapLayerReferences(ids);
        // A parent that stays outside would name a layer the new shot does not hold.
        if (!copy->ParentLayerID().IsNull() && !copyIds.count(copy->ParentLayerID()))
            copy->SetParentLayerID(qvtl::QvID::Null());
        // Pickers that name a layer outside the set of copies are cleared, for the same reason as
        // the parent above.
        ledra::ClearInvalidLayerPickerValues(*copy, copyIds);
        // The copies are inserted top first at increasing places, which keeps their original
        // stacking.
        common::InsertLayerCmd::InsertLayer(copy, asset, next++, project, 0, nullptr);
    }

    // Registered before the nested layer goes in, since that layer refers to the composition by
    // its identifier.
    common::AssetUtilities::RegisterAsset(self, nullptr, asset, 0, 1);
    // A place equal to the count is valid and appends. Moving the bottom two of three layers gives
    // place 1 with one layer left.
    if (insertion > composition->Layers().Count())
        throw std::out_of_range("Index to insert layer is out of range.");
    auto* insert = new common::InsertLayerCmd(self, nested, composition, insertion);
    insert->setText(Tr("Insert Layer"));
    common::CommonModel::Push(self, insert);

    if (single) {
        // The nested layer is in the shot by now, so the children and the pickers can refer to it.
        for (const auto& child : children)
            common::CommonModel::Push(self, new common::SetParentLayerCmd(self, child, nested, nullptr));
        RetargetLayerPickers(model, references, nested->ID());
    }
    return asset;
}

} // namespace kesp::ui::composition::CompositionTools
