/*
 * Turns a bin or trimmer drag into the items a drop target inserts. One function resolves the
 * payload to project assets, a second reads the stream switches of a trimmer payload, and a third
 * lets AssetUtilities::PlaceAssets work out lengths and start frames and copies the outcome into
 * drop items. They share no state; results go into the caller's reference arguments.
 */
#include "common/AssetInsertUtilities.h"

#include "commands/AssetUtilities.h"

#include "engines/ledra/assets/AbstractAsset.h"
#include "engines/ledra/project/Project.h"
#include "engines/ledra/xml/XmlDocument.h"
#include "media/MediaCommon.h"
#include "qvtl/QvID.h"

namespace kesp::ui::common::AssetInsertUtilities {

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
    // The ID is compared as text with that of `first`, so switches written for another asset are
    // not applied.
    if (root.IsNull() || root.Name() != QLatin1String("Asset")
        || root.Attribute(QStringLiteral("ID")) != QString::fromStdString(first->ID().ToStdString()))
        return;
    // toInt yields 0 for text that is no number, so such a value switches the stream off.
    if (root.HasAttribute(QStringLiteral("UseVideo")))
        useVideo = root.Attribute(QStringLiteral("UseVideo")).toInt() != 0;
    if (root.HasAttribute(QStringLiteral("UseAudio")))
        useAudio = root.Attribute(QStringLiteral("UseAudio")).toInt() != 0;
}

bool BuildMediaDropItems(bool fromTrimmer, const std::shared_ptr<ledra::CompositionAsset>& target, double frameRate,
                         const ledra::Project& project, const QList<std::shared_ptr<ledra::AbstractAsset>>& assets,
                         QList<std::shared_ptr<MediaDropItem>>& items)
{
    // Collected in a fresh list because PlaceAssets reports whether its output holds entries;
    // handing it a list with earlier entries would give true without a new placement.
    QList<AssetUtilities::AssetPlacement> placements;
    if (!AssetUtilities::PlaceAssets(fromTrimmer, target, frameRate, &project.Assets(), assets, placements))
        return false;
    for (const auto& placement : placements) {
        auto item = std::make_shared<MediaDropItem>();
        item->asset = placement.asset;
        item->length = placement.length;
        item->startOffset = fromTrimmer ? placement.sourceInPoint : 0;
        item->useVideo = placement.useVideo;
        item->useAudio = placement.useAudio;
        items.append(item);
    }
    return true;
}

} // namespace kesp::ui::common::AssetInsertUtilities
