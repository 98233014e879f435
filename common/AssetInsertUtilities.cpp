#include "common/AssetInsertUtilities.h"

#include "app/KespUserPref.h"
#include "engines/ledra/assets/AbstractAsset.h"
#include "engines/ledra/assets/CompositionAsset.h"
#include "engines/ledra/assets/MediaAsset.h"
#include "engines/ledra/assets/Model3DAnimationAsset.h"
#include "engines/ledra/layers/AssetLayer.h"
#include "engines/ledra/project/Project.h"
#include "engines/ledra/xml/XmlDocument.h"
#include "media/MediaCommon.h"
#include "qvtl/QvID.h"

#include <algorithm>
#include <cmath>
#include <unordered_set>
#include <vector>

namespace kesp::ui::common::AssetInsertUtilities {

namespace {

/// The composite shot an asset layer shows; null for other layers and other assets.
std::shared_ptr<ledra::CompositionAsset> ShotOf(const ledra::Project& project, const ledra::AbstractLayer& layer)
{
    const auto* assetLayer = dynamic_cast<const ledra::AssetLayer*>(&layer);
    if (!assetLayer)
        return nullptr;
    return std::dynamic_pointer_cast<ledra::CompositionAsset>(project.Assets().GetByID(assetLayer->AssetID()));
}

/// Frames of `count` at `from` frames a second, counted at `to`.
int AtRate(double count, double from, double to) { return from > 0.0 ? static_cast<int>(count * to / from) : 0; }

} // namespace

void ReadMediaTreeAssets(const std::shared_ptr<ledra::Project>& project, const QByteArray& payload,
                         QList<std::shared_ptr<ledra::AbstractAsset>>& assets)
{
    if (!project || payload.isEmpty())
        return;
    for (const auto& asset : media::MediaCommon::ReadDraggedAssets(*project, payload))
        assets.append(asset);
}

void ReadTrimmerFlags(const QByteArray& payload, const std::shared_ptr<ledra::AbstractAsset>& first, bool& useVideo,
                      bool& useAudio)
{
    ledra::XmlDocument document;
    if (!first || payload.isEmpty() || !document.Read(payload))
        return;
    const ledra::XmlNode root = document.RootElementNode();
    if (root.IsNull() || root.Name() != QLatin1String("Asset")
        || root.Attribute(QStringLiteral("ID")) != QString::fromStdString(first->ID().ToStdString()))
        return;
    if (root.HasAttribute(QStringLiteral("UseVideo")))
        useVideo = root.Attribute(QStringLiteral("UseVideo")).toInt() != 0;
    if (root.HasAttribute(QStringLiteral("UseAudio")))
        useAudio = root.Attribute(QStringLiteral("UseAudio")).toInt() != 0;
}

bool ContainsComposition(const ledra::Project& project, const std::shared_ptr<ledra::CompositionAsset>& from,
                         const qvtl::QvID& target)
{
    if (!from)
        return false;
    std::vector<std::shared_ptr<ledra::CompositionAsset>> pending{from};
    std::unordered_set<qvtl::QvID> seen{from->ID()};
    while (!pending.empty()) {
        const std::shared_ptr<ledra::CompositionAsset> shot = pending.back();
        pending.pop_back();
        if (shot->ID() == target)
            return true;
        for (const ledra::LayerPtr& layer : shot->Layers()) {
            const std::shared_ptr<ledra::CompositionAsset> inner = layer ? ShotOf(project, *layer) : nullptr;
            if (inner && seen.insert(inner->ID()).second)
                pending.push_back(inner);
        }
    }
    return false;
}

bool BuildMediaDropItems(bool fromTrimmer, const std::shared_ptr<ledra::CompositionAsset>& target, double frameRate,
                         const ledra::Project& project, const QList<std::shared_ptr<ledra::AbstractAsset>>& assets,
                         QList<std::shared_ptr<MediaDropItem>>& items)
{
    const int before = items.size();
    for (const auto& asset : assets) {
        if (!asset || asset->IsOffline())
            continue;
        auto item = std::make_shared<MediaDropItem>();
        item->asset = asset;
        item->useVideo = asset->HasVideo();
        item->useAudio = asset->HasAudio();
        switch (asset->Type()) {
        case ledra::AssetType_Media: {
            const auto& media = static_cast<const ledra::MediaAsset&>(*asset);
            const double streamRate = media.FrameRate();
            const int in = media.TrimmerInPoint();
            const int out = media.TrimmerOutPoint();
            if (fromTrimmer && in >= 0 && out >= in && streamRate > 0.0) {
                item->startOffset = static_cast<int>(std::ceil(in / streamRate * frameRate));
                item->length = std::max(1, AtRate(out - in + 1, streamRate, frameRate));
            } else {
                item->length = AtRate(media.FrameCount(), streamRate, frameRate);
            }
            break;
        }
        case ledra::AssetType_Composition: {
            const auto shot = std::static_pointer_cast<ledra::CompositionAsset>(asset);
            if (target && ContainsComposition(project, shot, target->ID()))
                continue;
            item->length = AtRate(double(shot->Settings().FrameCount()), shot->Settings().FrameRate(), frameRate);
            break;
        }
        case ledra::AssetType_Model3DAnimation: {
            if (!target)
                continue;
            const auto& animation = static_cast<const ledra::Model3DAnimationAsset&>(*asset);
            item->length = AtRate(animation.FrameCount(), animation.FrameRate(), frameRate);
            break;
        }
        default:
            item->length = target ? static_cast<int>(target->Settings().FrameCount())
                                  : KespUserPref::SequenceObjectDefaultImageLength();
        }
        if (item->length > 0)
            items.append(item);
    }
    return items.size() > before;
}

} // namespace kesp::ui::common::AssetInsertUtilities
