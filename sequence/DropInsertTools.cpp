/*
 * Turns dropped assets and effects into commands on the sequence model, with a transaction around
 * each drop. InsertDroppedClips runs InsertDroppedClipsOfKind once for the primary kind and,
 * without Alt, once for the other; each run fills a map from asset to new clip, and the two maps
 * decide which clips are linked and selected. Both runs share one RelinkAgent, whose own linking
 * waits until the clips are placed. InsertDazezov and InsertDazezovAt both go through
 * InsertEffects, which either appends to the target or works from an index.
 */
#include "sequence/DropInsertTools.h"

#include "commands/ClipCommands.h"
#include "commands/InsertEffectInstanceCmd.h"
#include "common/AssetUtilities.h"
#include "common/CommandTransaction.h"
#include "common/DataType.h"
#include "common/DataUtilities.h"
#include "common/application/AnalyticsReportQueue.h"
#include "common/application/KespDocument.h"
#include "engines/ledra/assets/AbstractAsset.h"
#include "engines/ledra/assets/AssetType.h"
#include "engines/ledra/assets/CompositionAsset.h"
#include "engines/ledra/effects/EffectInstance.h"
#include "engines/ledra/plugin/AbstractPluginManager.h"
#include "engines/ledra/project/Project.h"
#include "engines/ledra/sequence/AbstractSequenceObject.h"
#include "engines/ledra/sequence/AbstractSequenceTrack.h"
#include "engines/ledra/sequence/AssetAudioObject.h"
#include "engines/ledra/sequence/AssetVisualObject.h"
#include "sequence/RelinkAgent.h"
#include "sequence/SequenceCommon.h"
#include "sequence/SequenceModel.h"

#include <algorithm>
#include <stdexcept>

namespace kesp::ui::sequence {

namespace {

using common::CommonModel;

// Gives the key under which a clip's ID goes into the selection; an object that is neither visual
// nor audio throws.
int SelectionKind(const ledra::AbstractSequenceObject& clip)
{
    switch (clip.ObjectKind()) {
    case ledra::AbstractSequenceObject::Visual: return common::TypeVisualClip;
    case ledra::AbstractSequenceObject::Audio: return common::TypeAudioClip;
    default: throw std::invalid_argument("Unknown object type");
    }
}

/// The asset a clip shows: a composite shot with published template properties is placed as a
/// fresh copy of it marked as a template, registered in the bin.
std::shared_ptr<ledra::AbstractAsset> PlacedAsset(const DropInsertTools::ModelPtr& model,
                                                  const std::shared_ptr<ledra::AbstractAsset>& asset)
{
    if (asset->Type() != ledra::AssetType_Composition)
        return asset;
    // A failed cast or a shot without published properties falls back to the shared asset, so the
    // caller can tell a template copy by comparing the result with the asset it passed.
    const auto shot = std::dynamic_pointer_cast<ledra::CompositionAsset>(asset);
    if (!shot || !shot->Template().HasPublishedProperties())
        return asset;
    auto copy = asset->Copy(model->Project()->MediaBackend(), 0);
    // The copy is the clip's own instance of the template; it remembers the shot it came from.
    const auto instance = std::static_pointer_cast<ledra::CompositionAsset>(copy);
    instance->SetTemplate(true);
    instance->SetTemplateParentCompositionID(shot->ID());
    common::AssetUtilities::RegisterAsset(model, nullptr, copy, 0, 1);
    return copy;
}

// Behaviors and the other effects sit in separate lists of the clip, so the highest index that can
// be inserted at depends on the effect's category.
std::size_t ListSize(const ledra::AbstractSequenceObject& clip, const ledra::EffectInstance& effect)
{
    return effect.EffectCategory() == ledra::EffectInstance::CategoryBehavior ? clip.BehaviorDazezov().size()
                                                                              : clip.Dazezov().size();
}

// Does nothing without a document, a reporter or a plug-in manager. InsertEffects calls it for the
// target's copies and not for those put on other selected clips.
void ReportEffect(const DropInsertTools::ModelPtr& model, const ledra::EffectInstance& effect)
{
    const auto document = model->Document();
    if (!document || !document->AnalyticsReporter() || !document->PluginManager())
        return;
    document->AnalyticsReporter()->ReportEffectInserted(document->PluginManager()->FindPlugin(effect.PluginID()), 0);
}

/// Copies of the effects onto the target (at `index` on, or appended when `append`), then onto
/// the other selected clips when the target is one of them or there is none.
void InsertEffects(const DropInsertTools::ModelPtr& model, const std::vector<DropInsertTools::EffectPtr>& effects,
                   const DropInsertTools::ClipPtr& target, std::size_t index, bool append,
                   DropInsertTools::Selection& selection)
{
    const common::CommandTransaction step(model, DropInsertTools::tr("Insert Effect(s)"));
    auto add = [&](const ledra::EffectInstance& copy) {
        selection[common::DataUtilities::PluginDataType(copy.PluginType())].append(copy.ID());
    };
    if (target) {
        for (const auto& effect : effects) {
            if (!target->SupportsPlugin(effect->PluginType()))
                continue;
            const auto copy = ledra::EffectInstance::Copy(*effect, 0);
            ReportEffect(model, *copy);
            if (append) {
                CommonModel::Push(model, new common::AppendEffectInstanceCmd(model, copy, target));
            } else {
                // The index is clamped to the list this copy belongs to: 5 over a list of 2
                // becomes 2, and the next copy then starts from 3.
                index = std::min(index, ListSize(*target, *copy));
                CommonModel::Push(model, new common::InsertEffectInstanceCmd(model, copy, target, index));
                ++index;
            }
            add(*copy);
        }
    }
    const SequenceTools::ObjectSet selected = SequenceTools::SelectedSequenceObjects(*model);
    // A target outside the selection takes the drop alone; a target inside it was served above and
    // is skipped below.
    if (target && selected.count(target) == 0)
        return;
    for (const auto& clip : selected) {
        if (clip == target)
            continue;
        for (const auto& effect : effects) {
            if (!clip->SupportsPlugin(effect->PluginType()))
                continue;
            const auto copy = ledra::EffectInstance::Copy(*effect, 0);
            CommonModel::Push(model, new common::AppendEffectInstanceCmd(model, copy, clip));
            add(*copy);
        }
    }
}

} // namespace

void DropInsertTools::InsertDroppedClips(const ModelPtr& model, const QList<ClipSource>& sources,
                                         std::size_t startTrack, int primaryKind, int frame, int offset,
                                         int offsetOverride, Qt::KeyboardModifiers modifiers, Selection& selection)
{
    const common::CommandTransaction step(model, tr("Insert Sequence Clip(s)"));
    // An override of 0 counts as given: the gap is then 0 frames and not `offset`.
    const int shift = offsetOverride >= 0 ? offsetOverride : offset;
    // The clips are sliced at the frame before the shift, so that one spanning it can keep its
    // first part in place while the rest moves.
    if (modifiers & Qt::ShiftModifier) {
        SequenceTools::SliceAllClips(model, frame, {});
        SequenceEditRecords unused;
        SequenceTools::OffsetClips(model, shift, frame, {}, true, true, unused);
    }
    QList<ClipPtr> primary;
    QList<ClipPtr> others;
    {
        RelinkAgent agent(model);
        ClipsByAsset primaryMap;
        InsertDroppedClipsOfKind(model, agent, sources, startTrack, primaryKind, frame, offsetOverride, modifiers,
                                 primaryMap, true);
        for (const auto& entry : primaryMap)
            primary.append(entry.second);
        // With Alt the other kind is left out altogether, so there are no pairs to link either.
        if (!(modifiers & Qt::AltModifier)) {
            ClipsByAsset otherMap;
            InsertDroppedClipsOfKind(model, agent, sources, startTrack, 1 - primaryKind, frame, offsetOverride,
                                     modifiers, otherMap, false);
            // Pairs match by the ID of the dropped asset. A clip with a null parent track is not
            // linked, and LinkObjectCmd takes the visual clip first whichever kind was primary.
            for (const auto& entry : primaryMap) {
                const auto other = otherMap.find(entry.first);
                if (other == otherMap.end())
                    continue;
                const ClipPtr& a = entry.second;
                const ClipPtr& b = other->second;
                if (a->ParentTrackID().IsNull() || b->ParentTrackID().IsNull())
                    continue;
                const bool aVisual = a->ObjectKind() == ledra::AbstractSequenceObject::Visual;
                CommonModel::Push(model, new common::LinkObjectCmd(model, aVisual ? a : b, aVisual ? b : a));
            }
            // Lists the clips of the other kind that have no primary partner; a clip whose asset
            // has a primary clip is left out of the selection written below.
            for (const auto& entry : otherMap)
                if (primaryMap.count(entry.first) == 0)
                    others.append(entry.second);
        }
        agent.LinkNewPairs();
        agent.LinkPieces();
        agent.Release();
    }
    // A drop that placed nothing and moved nothing leaves the sequence as it was.
    if (!primary.isEmpty() || !others.isEmpty() || (modifiers & Qt::ShiftModifier))
        SequenceTools::ExtendTimeline(model, frame + shift, false);
    for (const ClipPtr& clip : primary + others)
        selection[SelectionKind(*clip)].append(clip->ID());
}

void DropInsertTools::InsertDroppedClipsOfKind(const ModelPtr& model, RelinkAgent& agent,
                                               const QList<ClipSource>& sources, std::size_t startTrack, int kind,
                                               int frame, int lengthOverride, Qt::KeyboardModifiers modifiers,
                                               ClipsByAsset& clipsByAsset, bool reportAnalytics)
{
    const bool alt = (modifiers & Qt::AltModifier) != 0;
    const int limit = SequenceCommon::MaxFrameCount(*model);
    // Where the next clip goes. With a 100-frame video-only source and then a 50-frame source with
    // picture and sound, dropped at frame 10, the audio run moves on to 110 and places its clip
    // there, level with the video clip. With Alt it would stay at 10.
    int cursor = frame;
    for (const ClipSource& source : sources) {
        if (!source.asset)
            continue;
        // Compared with -1, so an override of 0 also replaces the source's length, and a length
        // below 1 places nothing.
        const int length = lengthOverride != -1 ? lengthOverride : source.length;
        const int type = source.asset->Type();
        // A 3D model counts for both kinds and a 3D animation for neither, without asking HasVideo
        // or HasAudio.
        bool has = false;
        if (type == ledra::AssetType_Model3D)
            has = true;
        else if (type != ledra::AssetType_Model3DAnimation)
            has = kind == 0 ? source.asset->HasVideo() : source.asset->HasAudio();
        if (!has) {
            if (!alt)
                cursor += length;
            continue;
        }
        if (!(kind == 0 ? source.useVideo : source.useAudio))
            continue;
        if (length < 1 || cursor >= limit)
            continue;
        const std::size_t index = SequenceTools::FirstUnlockedTrackIndex(model, kind, startTrack);
        const auto track = SequenceTools::GetOrInsertTrack(model, kind, index);
        if (!track || track->IsLocked())
            continue;
        // Cut at the limit: from 990 with a length of 50 and a limit of 1000 the clip ends at
        // 1000, and the sources after it place nothing because the cursor has reached the limit.
        const int end = std::min(cursor + length, limit);
        // Clears the span before the new clip is pushed; done afterwards, it would hit that clip
        // as well.
        SequenceTools::ClearRange(model, agent, cursor, end, track, QList<ClipPtr>());
        const auto asset = PlacedAsset(model, source.asset);
        // A clip of its own copy of a template shot is a template clip: the shot's published
        // properties become the clip's.
        const auto templateShot =
            asset != source.asset ? std::dynamic_pointer_cast<ledra::CompositionAsset>(asset) : nullptr;
        ClipPtr clip;
        if (kind == 0) {
            auto visual = ledra::AssetVisualObject::Create(asset);
            visual->SetInstanceStart(source.inPoint);
            visual->SetTemplate(templateShot != nullptr);
            clip = visual;
        } else {
            auto audio = ledra::AssetAudioObject::Create(asset);
            audio->SetInstanceStart(source.inPoint);
            audio->SetTemplate(templateShot != nullptr);
            clip = audio;
        }
        if (templateShot)
            templateShot->Template().MakeClipProperties(*clip->Properties(), *templateShot);
        // The caller asks for this in the primary run alone, so a source placed in both runs is
        // reported once.
        if (reportAnalytics) {
            const auto document = model->Document();
            if (document && document->AnalyticsReporter())
                document->AnalyticsReporter()->ReportAssetInsertedToTimeline(source.asset, cursor,
                                                                             static_cast<int>(startTrack), kind == 1);
        }
        CommonModel::Push(model, new common::InsertObjectCmd(model, clip, track, cursor, end));
        // Keyed by the dropped asset and not by a template copy, because each run makes its own
        // copy and the caller matches the two runs by this key.
        clipsByAsset[source.asset->ID()] = clip;
        cursor = end;
    }
}

void DropInsertTools::InsertDazezov(const ModelPtr& model, const std::vector<EffectPtr>& effects, const ClipPtr& target,
                                    Selection& selection)
{
    InsertEffects(model, effects, target, 0, true, selection);
}

void DropInsertTools::InsertDazezovAt(const ModelPtr& model, const std::vector<EffectPtr>& effects,
                                      const ClipPtr& target, std::size_t index, Selection& selection)
{
    InsertEffects(model, effects, target, index, false, selection);
}

} // namespace kesp::ui::sequence
