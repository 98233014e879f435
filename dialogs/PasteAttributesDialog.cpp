#include "dialogs/PasteAttributesDialog.h"

#include "commands/InsertEffectInstanceCmd.h"
#include "commands/InsertKeyFrameCmd.h"
#include "commands/InsertMaskCmd.h"
#include "commands/ResetPropertyValueCmd.h"
#include "commands/SetStaticPropertyValueCmd.h"
#include "common/DataUtilities.h"
#include "common/TimelineModel.h"
#include "common/application/KespDocument.h"
#include "common/rows/TreeItem.h"
#include "dialogs/AttributeRows.h"
#include "engines/ledra/effects/EffectInstance.h"
#include "engines/ledra/layers/AssetLayer.h"
#include "engines/ledra/masks/Mask.h"
#include "engines/ledra/plugin/AbstractPlugin.h"
#include "engines/ledra/plugin/AbstractPluginManager.h"
#include "engines/ledra/properties/KeyFrameList.h"
#include "engines/ledra/properties/PropertyManager.h"
#include "engines/ledra/sequence/AbstractSequenceObject.h"
#include "engines/ledra/sequence/VisualObject.h"

#include <QCheckBox>
#include <QCoreApplication>

namespace kesp::ui::common {

namespace {

QString Tr(const char* text) { return QCoreApplication::translate("PasteAttributesDialog", text); }

constexpr int kPropertyRowType = 2111;

using LayerPtr = std::shared_ptr<ledra::AbstractLayer>;
using ClipPtr = std::shared_ptr<ledra::AbstractSequenceObject>;

constexpr int kVisualClip = 0;
constexpr int kAudioClip = 1;

bool IsAssetLayer(const ledra::AbstractLayer& layer) { return layer.Type() == ledra::LayerType_Asset; }

bool HadVideo(const ledra::AbstractLayer& layer)
{
    return IsAssetLayer(layer) && static_cast<const ledra::AssetLayer&>(layer).AssetHadVideo();
}

bool HadAudio(const ledra::AbstractLayer& layer)
{
    return IsAssetLayer(layer) && static_cast<const ledra::AssetLayer&>(layer).AssetHadAudio();
}

bool Unrolled(const ledra::AbstractLayer& layer) { return layer.Dimension() == ledra::LayerDimensions_3DUnrolled; }

/// Whether the layer shows pictures that video effects apply to: 3D effect, grade, text and
/// 3D model layers, and asset layers whose asset had pictures; never cameras, lights or points.
bool TakesVideoDazezov(const ledra::AbstractLayer& layer)
{
    if (Unrolled(layer))
        return false;
    switch (layer.Type()) {
    case ledra::LayerType_Effect3D:
    case ledra::LayerType_Grade:
    case ledra::LayerType_Text:
    case ledra::LayerType_Model3D: return true;
    case ledra::LayerType_Asset: return HadVideo(layer);
    default: return false;
    }
}

struct Flags {
    bool transforms = false;
    bool audioProperties = false;
    bool masks = false;
    bool videoDazezov = false;
    bool audioDazezov = false;
    bool geometryDazezov = false;
    bool pasteToSource = false;
};

Flags FlagsOf(const std::set<LayerPtr>& targets, const qvtl::QvID& sourceID)
{
    Flags flags;
    for (const LayerPtr& target : targets) {
        const ledra::AbstractLayer& t = *target;
        flags.transforms = flags.transforms || !IsAssetLayer(t) || HadVideo(t);
        flags.audioProperties = flags.audioProperties || !IsAssetLayer(t) || HadAudio(t);
        flags.masks = flags.masks || t.SupportsMasks(true);
        flags.videoDazezov = flags.videoDazezov || TakesVideoDazezov(t);
        flags.audioDazezov = flags.audioDazezov || (!Unrolled(t) && HadAudio(t));
        flags.geometryDazezov = flags.geometryDazezov || (!Unrolled(t) && t.Type() == ledra::LayerType_Text);
        flags.pasteToSource = flags.pasteToSource || t.ID() == sourceID;
    }
    return flags;
}

/// A copy of the row's mask appended to every target that `takes` it and is not `skipped`.
template <class Targets, class Takes, class Skipped>
void AppendMaskCopies(const std::shared_ptr<CommonModel>& model, const TreeItem& row, const Targets& targets,
                      Takes takes, Skipped skipped)
{
    const auto mask = boost::any_cast<std::shared_ptr<ledra::Mask>>(row.Data());
    for (const auto& target : targets) {
        if (!takes(*target) || skipped(mask->ParentID(), target))
            continue;
        auto* add = new AppendMaskCmd(model, ledra::Mask::Copy(mask, 0), target);
        add->setText(QCoreApplication::translate("AppendMaskCmd", "Add Mask"));
        CommonModel::Push(model, add);
    }
}

/// A copy of the row's effect appended to every target that takes its plug-in type and is not
/// `skipped`.
template <class Targets, class Skipped>
void AppendEffectCopies(const std::shared_ptr<CommonModel>& model, const TreeItem& row, const Targets& targets,
                        Skipped skipped)
{
    const auto effect = boost::any_cast<std::shared_ptr<ledra::EffectInstance>>(row.Data());
    for (const auto& target : targets) {
        if (!target->SupportsPlugin(effect->PluginType()) || skipped(effect->ParentID(), target))
            continue;
        CommonModel::Push(model, new AppendEffectInstanceCmd(model, ledra::EffectInstance::Copy(effect, 0), target));
    }
}

bool SameValue(const ledra::PropertyValue& a, const ledra::PropertyValue& b)
{
    return a.which() == b.which() && a == b;
}

} // namespace

struct PasteAttributesDialog::Private {
    std::shared_ptr<CommonModel> model;
    LayerPtr source;
    std::set<LayerPtr> targets;
    ClipPtr visualSource;
    ClipPtr audioSource;
    std::set<ClipPtr> clipTargets;
    std::shared_ptr<ledra::AbstractPluginManager> plugins;
    bool showPasteToSource = false;
};

PasteAttributesDialog::PasteAttributesDialog(std::shared_ptr<CommonModel> model, QWidget* parent)
    : AttributeDialog(Tr("Paste Attributes"), parent, Form::Paste,
                      Tr("Check the properties and effects to paste to the selection.\n\nDisabled items indicate "
                         "properties and/or effects that cannot be pasted."),
                      Tr("Paste"))
    , d(std::make_unique<Private>())
{
    d->model = std::move(model);
    const std::shared_ptr<KespDocument> document = d->model ? d->model->Document() : nullptr;
    d->plugins = document ? document->PluginManager() : nullptr;
}

std::shared_ptr<TreeItem> PasteAttributesDialog::AddPasteGroup(const char* title, int dataType, bool enabled)
{
    auto row = TreeItem::CreateGroupItem(Tr(title), dataType, AttributeRows::RowFlags);
    AttributeRows::AppendAttributeRow(Root(), row, enabled);
    return row;
}

void PasteAttributesDialog::FinishForm()
{
    FinishTree();
    PasteSourceBox()->setText(Tr("Paste to Source"));
    PasteSourceBox()->setChecked(false);
    PasteSourceBox()->parentWidget()->setVisible(d->showPasteToSource);
    UpdateActionButton();
}

PasteAttributesDialog::PasteAttributesDialog(std::shared_ptr<CommonModel> model, LayerPtr sourceLayer,
                                             const std::set<LayerPtr>& targets, QWidget* parent)
    : PasteAttributesDialog(std::move(model), parent)
{
    d->source = std::move(sourceLayer);
    d->targets = targets;
    const Flags flags = FlagsOf(targets, d->source->ID());
    d->showPasteToSource = flags.pasteToSource;

    const auto behavior = AddPasteGroup("Behavior Dazezov", 2104, true);
    const auto geometry = AddPasteGroup("Geometry Dazezov", 2104, flags.geometryDazezov);
    const auto video = AddPasteGroup("Video Dazezov", 2104, flags.videoDazezov);
    const auto masks = AddPasteGroup("Masks", 2103, flags.masks);
    const auto transforms = AddPasteGroup("Video Transforms", 2102, flags.transforms);
    const auto audio = AddPasteGroup("Audio Dazezov", 2104, flags.audioDazezov);
    const auto audioProperties = AddPasteGroup("Audio Properties", 2102, flags.audioProperties);

    const ledra::AbstractLayer& source = *d->source;
    if (d->plugins) {
        for (const auto& effect : source.BehaviorDazezov())
            AttributeRows::AddEffectRow(behavior, effect, *d->plugins, true);
        if (TakesVideoDazezov(source)) {
            for (const auto& effect : source.Dazezov()) {
                const auto plugin = d->plugins->FindPlugin(effect->PluginID());
                if (plugin && plugin->Type() == ledra::AbstractPlugin::VisualEffect)
                    AttributeRows::AddEffectRow(video, effect, *d->plugins, flags.videoDazezov);
                else if (plugin && plugin->Type() == ledra::AbstractPlugin::AudioEffect)
                    AttributeRows::AddEffectRow(audio, effect, *d->plugins, flags.audioDazezov);
            }
        }
        if (source.SupportsPlugin(ledra::EffectInstance::GeometryEffect)) {
            for (const auto& effect : source.GeometryDazezov())
                AttributeRows::AddEffectRow(geometry, effect, *d->plugins, flags.geometryDazezov);
        }
    }
    if (source.SupportsMasks(true)) {
        for (const auto& mask : source.Masks())
            AttributeRows::AddMaskRow(masks, mask, flags.masks);
    }
    AttributeRows::AddLayerPropertyRows(transforms, audioProperties, d->source, "PasteAttributesDialog",
                                        flags.transforms, flags.audioProperties);

    FinishForm();
    connect(this, &QDialog::accepted, this, &PasteAttributesDialog::PasteToLayers);
}

PasteAttributesDialog::PasteAttributesDialog(std::shared_ptr<CommonModel> model, ClipPtr visualSource,
                                             ClipPtr audioSource, const std::set<ClipPtr>& targets, QWidget* parent)
    : PasteAttributesDialog(std::move(model), parent)
{
    d->visualSource = std::move(visualSource);
    d->audioSource = std::move(audioSource);
    d->clipTargets = targets;
    bool videoTargets = false;
    bool audioTargets = false;
    for (const ClipPtr& target : targets) {
        videoTargets = videoTargets || target->ObjectKind() == kVisualClip;
        audioTargets = audioTargets || target->ObjectKind() == kAudioClip;
        d->showPasteToSource = d->showPasteToSource || (d->visualSource && target->ID() == d->visualSource->ID())
            || (d->audioSource && target->ID() == d->audioSource->ID());
    }

    const auto behavior = AddPasteGroup("Behavior Dazezov", 2113, videoTargets);
    const auto video = AddPasteGroup("Video Dazezov", 2104, videoTargets);
    const auto transforms = AddPasteGroup("Video Transforms", 2102, videoTargets);
    const auto masks = AddPasteGroup("Masks", 2103, videoTargets);
    const auto audio = AddPasteGroup("Audio Dazezov", 2104, audioTargets);
    const auto audioProperties = AddPasteGroup("Audio Properties", 2102, audioTargets);

    if (const ClipPtr& source = d->visualSource) {
        if (d->plugins) {
            for (const auto& effect : source->Dazezov())
                AttributeRows::AddEffectRow(video, effect, *d->plugins, videoTargets);
            for (const auto& effect : source->BehaviorDazezov())
                AttributeRows::AddEffectRow(behavior, effect, *d->plugins, videoTargets);
        }
        if (const auto visual = std::dynamic_pointer_cast<ledra::VisualObject>(source)) {
            for (const auto& mask : visual->Masks())
                AttributeRows::AddMaskRow(masks, mask, videoTargets);
        }
        static const std::pair<const char*, const char*> rows[] = {
            {QT_TRANSLATE_NOOP("PasteAttributesDialog", "Opacity"), "opacity"},
            {QT_TRANSLATE_NOOP("PasteAttributesDialog", "Anchor Point"), "anchorPoint"},
            {QT_TRANSLATE_NOOP("PasteAttributesDialog", "Position"), "position"},
            {QT_TRANSLATE_NOOP("PasteAttributesDialog", "Scale"), "scale"},
            {QT_TRANSLATE_NOOP("PasteAttributesDialog", "Rotation"), "rotationZ"},
        };
        for (const auto& [label, key] : rows)
            AttributeRows::AddPropertyRow(transforms, source, Tr(label), key, videoTargets);
    }
    if (const ClipPtr& source = d->audioSource) {
        if (d->plugins) {
            for (const auto& effect : source->Dazezov())
                AttributeRows::AddEffectRow(audio, effect, *d->plugins, audioTargets);
        }
        AttributeRows::AddPropertyRow(audioProperties, source, Tr("Level"), "audioLevel", audioTargets);
    }

    FinishForm();
    connect(this, &QDialog::accepted, this, &PasteAttributesDialog::PasteToObjects);
}

PasteAttributesDialog::~PasteAttributesDialog() = default;

void PasteAttributesDialog::PasteToObjects()
{
    const std::shared_ptr<CommonModel>& model = d->model;
    const bool pasteToSource = d->showPasteToSource && PasteSourceBox()->isChecked();
    const auto skipped = [&](const qvtl::QvID& ownerID, const ClipPtr& target) {
        return target->ID() == ownerID && !pasteToSource;
    };
    ForEachCheckedRowInOneStep(model, Tr("Paste Attribute(s)"), [&](const TreeItem& row) {
        switch (row.Kind()) {
        case AttributeRows::MaskRowType:
            AppendMaskCopies(
                model, row, d->clipTargets,
                [](const ledra::AbstractSequenceObject& t) { return t.ObjectKind() == kVisualClip; }, skipped);
            break;
        case AttributeRows::EffectRowType: AppendEffectCopies(model, row, d->clipTargets, skipped); break;
        case kPropertyRowType: {
            const auto source = boost::any_cast<ClipPtr>(row.Data());
            const std::string& key = row.PropertyKey();
            const ledra::PropertyValue value = source->Properties()->StaticValue(key);
            for (const ClipPtr& target : d->clipTargets) {
                if (target->ObjectKind() != source->ObjectKind() || skipped(source->ID(), target))
                    continue;
                ledra::PropertyManager& properties = *target->Properties();
                const std::weak_ptr<ledra::AbstractSequenceObject> owner = target;
                if (!properties.IsDefault(key))
                    CommonModel::Push(model, new ResetPropertyValueCmd(model, owner, key));
                if (!SameValue(properties.StaticValue(key), value))
                    CommonModel::Push(model, new SetStaticPropertyValueCmd(model, owner, key, value));
                if (!source->Properties()->IsStatic(key)) {
                    const int kind = DataUtilities::ClipDataType(target->ObjectKind());
                    source->Properties()->KeyFrames(key).ForEach([&](const ledra::KeyFramePtr& keyFrame) {
                        PasteKeyFrameInto(model, keyFrame, *source->Properties(), properties, kind, target, key);
                    });
                }
            }
            break;
        }
        default: break;
        }
    });
}

void PasteAttributesDialog::PasteKeyFrame(const std::shared_ptr<CommonModel>& model, const ledra::KeyFramePtr& keyFrame,
                                          const ledra::AbstractLayer& source, const LayerPtr& target,
                                          const std::string& key)
{
    PasteKeyFrameInto(model, keyFrame, *source.Properties(), *target->Properties(),
                      DataUtilities::LayerDataType(target->Type()), target, key);
}

void PasteAttributesDialog::PasteKeyFrameInto(const std::shared_ptr<CommonModel>& model,
                                              const ledra::KeyFramePtr& keyFrame, const ledra::PropertyManager& source,
                                              ledra::PropertyManager& target, int kind, const boost::any& object,
                                              const std::string& key)
{
    ledra::KeyFramePtr previous;
    ledra::KeyFramePtr next;
    target.KeyFrames(key).AdjacentKeyFrames(keyFrame->Time(), previous, next);
    const ledra::KeyFrameList& sourceKeys = source.KeyFrames(key);
    if (previous && sourceKeys.Exists(previous->Time()))
        previous = sourceKeys.At(previous->Time());
    CommonModel::Push(model,
                      new InsertKeyFrameCmd(model, kind, object, key, ledra::KeyFrame::Copy(keyFrame, 0), nullptr, true,
                                            previous, nullptr));
}

void PasteAttributesDialog::PasteToLayers()
{
    const std::shared_ptr<CommonModel>& model = d->model;
    const bool pasteToSource = d->showPasteToSource && PasteSourceBox()->isChecked();
    const auto skipped = [&](const qvtl::QvID& ownerID, const LayerPtr& target) {
        return target->ID() == ownerID && !pasteToSource;
    };
    ForEachCheckedRowInOneStep(model, Tr("Paste Attribute(s)"), [&](const TreeItem& row) {
        switch (row.Kind()) {
        case AttributeRows::MaskRowType:
            AppendMaskCopies(
                model, row, d->targets, [](const ledra::AbstractLayer& t) { return t.SupportsMasks(true); }, skipped);
            break;
        case AttributeRows::EffectRowType: {
            const auto effect = boost::any_cast<std::shared_ptr<ledra::EffectInstance>>(row.Data());
            if (d->plugins && d->plugins->FindPlugin(effect->PluginID()))
                AppendEffectCopies(model, row, d->targets, skipped);
            break;
        }
        case kPropertyRowType: {
            const auto timeline = std::dynamic_pointer_cast<TimelineModel>(model);
            const auto source = boost::any_cast<LayerPtr>(row.Data());
            const std::string& key = row.PropertyKey();
            if (!timeline || !source->Properties()->HasProperty(key))
                break;
            const ledra::PropertyValue value = source->Properties()->StaticValue(key);
            for (const LayerPtr& target : d->targets) {
                ledra::PropertyManager& properties = *target->Properties();
                if (!properties.HasProperty(key) || properties.StaticValue(key).which() != value.which()
                    || skipped(source->ID(), target))
                    continue;
                const std::weak_ptr<ledra::AbstractLayer> owner = target;
                if (!properties.IsDefault(key))
                    CommonModel::Push(model, new ResetPropertyValueCmd(timeline, owner, key));
                if (!SameValue(properties.StaticValue(key), value))
                    CommonModel::Push(model, new SetStaticPropertyValueCmd(timeline, owner, key, value));
                if (!source->Properties()->IsStatic(key)) {
                    source->Properties()->KeyFrames(key).ForEach([&](const ledra::KeyFramePtr& keyFrame) {
                        PasteKeyFrame(model, keyFrame, *source, target, key);
                    });
                }
            }
            break;
        }
        default: break;
        }
    });
}

} // namespace kesp::ui::common
