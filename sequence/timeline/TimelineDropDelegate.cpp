/*
 * Turns an accepted timeline drop into edits of the model's sequence. Objects brought in from
 * elsewhere go through the external path, which branches on effect, transition, layer or media.
 * The timeline's own clips and transitions arrive as IDs and are moved or copied. Frame, length,
 * track index and target IDs are read from the drop data, so the drag delegate must have filled
 * them first. Edits run inside command transactions, while selection, expansion and panel changes
 * follow as messages and signals. Each entry point looks up the model afresh and does nothing
 * without a sequence.
 */
#include "sequence/timeline/TimelineDropDelegate.h"

#include "commands/ClipCommands.h"
#include "commands/InsertEffectInstanceCmd.h"
#include "commands/NewLayers.h"
#include "common/AssetUtilities.h"
#include "common/CommandTransaction.h"
#include "common/CommonModel.h"
#include "common/DataType.h"
#include "common/ExpandMsg.h"
#include "common/MimeFormat.h"
#include "common/PanelType.h"
#include "common/SelectionChangedMsg.h"
#include "common/SignalSlotController.h"
#include "common/application/AnalyticsReportQueue.h"
#include "common/application/KespDocument.h"
#include "engines/ledra/assets/AbstractAsset.h"
#include "engines/ledra/assets/AssetList.h"
#include "engines/ledra/assets/AssetType.h"
#include "engines/ledra/assets/CompositionAsset.h"
#include "engines/ledra/assets/Model3DAsset.h"
#include "engines/ledra/core/AudioVideoSettings.h"
#include "engines/ledra/effects/EffectInstance.h"
#include "engines/ledra/layers/AbstractLayer.h"
#include "engines/ledra/plugin/AbstractPluginManager.h"
#include "engines/ledra/project/Project.h"
#include "engines/ledra/sequence/AbstractSequenceObject.h"
#include "engines/ledra/sequence/EditorSequence.h"
#include "engines/ledra/sequence/GradeVisualObject.h"
#include "engines/ledra/sequence/Transition.h"
#include "media/AssetEditing.h"
#include "sequence/SequenceCommon.h"
#include "sequence/SequenceModel.h"
#include "sequence/SequenceModelPrivate.h"
#include "sequence/SequenceTools.h"
#include "sequence/TransitionTools.h"
#include "sequence/timeline/SequenceTimelineGpxView.h"
#include "sequence/timeline/TimelineDragDelegate.h"

#include <boost/any.hpp>

#include <algorithm>
#include <cmath>
#include <stdexcept>

namespace kesp::ui::sequence {

namespace {

using ClipPtr = std::shared_ptr<ledra::AbstractSequenceObject>;
using TransitionPtr = std::shared_ptr<ledra::Transition>;

// Gives the first object stored under a key, or null when the key is missing, its list is empty,
// or the value has another type. The cast matches the exact stored type, so a shared pointer to a
// derived class is not found through its base; T has to be the type the payload was stored with.
template <class T>
std::shared_ptr<T> FirstOf(const common::DropManager::ObjectTable& objects, int key)
{
    const auto found = objects.find(common::DataType(key));
    if (found == objects.end() || found->isEmpty())
        return nullptr;
    // Passing the address makes any_cast answer a mismatch with null; the form taking a reference
    // would throw bad_any_cast in the middle of a drop.
    const auto* held = boost::any_cast<std::shared_ptr<T>>(&found->front());
    return held ? *held : nullptr;
}

// Collects the dragged effects in payload order, leaving out null pointers and values of another
// type. The result can therefore be empty even though the effect key is present.
std::vector<std::shared_ptr<ledra::EffectInstance>> EffectsOf(const common::DropManager::ObjectTable& objects)
{
    std::vector<std::shared_ptr<ledra::EffectInstance>> effects;
    for (const boost::any& object : objects.value(common::DataType(common::TypeAnyEffect))) {
        if (const auto* effect = boost::any_cast<std::shared_ptr<ledra::EffectInstance>>(&object); effect && *effect)
            effects.push_back(*effect);
    }
    return effects;
}

// Broadcasts a new selection through the model. The primary pair names the one object that leads
// the selection; callers pass TypeNone and a null ID when no single object does.
void NotifySelection(const std::shared_ptr<SequenceModel>& model, const QHash<int, QList<qvtl::QvID>>& selection,
                     int primaryKind, const qvtl::QvID& primary)
{
    common::SelectionChangedMsg select(selection, primaryKind, primary, 0, 0);
    select.broadcast = true;
    model->Notify(select);
}

/// Whether the model's selection is one object, the one whose properties the Controls panel
/// shows.
bool ResolvesToOneItem(const common::CommonModel& model)
{
    // Sums over the kinds instead of counting kinds: one visual and one audio clip give 2 and
    // therefore false, while a single transition gives 1 and true.
    int count = 0;
    for (const auto& ids : model.Selection())
        count += ids.size();
    return count == 1;
}

} // namespace

TimelineDropDelegate::TimelineDropDelegate(SequenceTimelineGpxView* view)
    : m_view(view)
{
}

TimelineDropDelegate::~TimelineDropDelegate() = default;

// The view is held by a QPointer, which turns null when the view is destroyed, so callers must be
// ready for a null model.
std::shared_ptr<SequenceModel> TimelineDropDelegate::Model() const { return m_view ? m_view->Model() : nullptr; }

// Every kind other than the visual one counts as audio. Without a view the answer is false,
// meaning visual.
bool TimelineDropDelegate::OnAudioView() const { return m_view && m_view->Kind() != common::TypeVisualClip; }

// Signals the end of an external drag. A missing model, document or controller simply drops the
// signal, so callers need no checks of their own.
void TimelineDropDelegate::EmitDragComplete(const std::shared_ptr<SequenceModel>& model) const
{
    const auto document = model ? model->Document() : nullptr;
    if (const auto controller = document ? document->SignalSlotController() : nullptr)
        emit controller->SignalExternalDragComplete();
}

void TimelineDropDelegate::DropExternal(const common::DropManager::ObjectTable& objects, DropData& data)
{
    const auto model = Model();
    const auto sequence = model ? model->Sequence() : nullptr;
    if (!sequence)
        return;
    // Copies the usable media entries, because a dropped layer may be appended below and the drop
    // data should keep its own list.
    QList<common::MediaDropItem> items;
    for (const auto& item : data.mediaItems) {
        if (item && item->asset)
            items.append(*item);
    }
    QList<std::shared_ptr<ledra::CompositionAsset>> created;
    bool properties = false;
    Inserted inserted;

    // The presence of the key picks this branch, even if no usable effect comes out of it; a
    // transition in the same payload is then ignored.
    if (objects.contains(common::DataType(common::TypeAnyEffect))) {
        const auto effects = EffectsOf(objects);
        // Three cases: a known target clip takes the effects, a null target ID leads to a new
        // grade clip, and an ID the model does not hold changes nothing.
        if (const ClipPtr target = TimelineDragDelegate::ClipOf(*model, data.targetIDs[0])) {
            Inserted selection;
            DropInsertTools::InsertDazezov(model, effects, target, selection);
            EmitDragComplete(model);
            properties = true;
        } else if (data.targetIDs[0].IsNull()) {
            const common::CommandTransaction step(model, tr("Insert Grade Clip"));
            // Clamps before the cast, since an index of -1 would otherwise become the largest
            // size_t value.
            const auto index = static_cast<std::size_t>(std::max<qint64>(0, data.dropIndex));
            if (const auto track = SequenceTools::GetOrInsertTrack(model, 0, index)) {
                const ledra::AudioVideoSettings settings = model->Settings();
                // The width is converted to square pixels: 1440 with a pixel aspect ratio of
                // 1.3333 is 1919.95, which rounds to 1920, where plain truncation would give 1919.
                const int width = static_cast<int>(std::round(settings.Width() * settings.PixelAspectRatioValue()));
                const auto clip = ledra::GradeVisualObject::Create(width, settings.Height());
                clip->SetName(QCoreApplication::translate("SequenceActions", "Grade").toStdWString());
                // The last argument is an end position, not a length: a drop at frame 100 with
                // length 50 passes 100 and 150. The clip goes in before its effects are appended
                // to it, all within the same transaction.
                common::CommonModel::Push(
                    model,
                    new common::InsertObjectCmd(model, clip, track, data.dropFrame, data.dropFrame + data.dropLength));
                NotifySelection(model, {{common::TypeVisualClip, {clip->ID()}}}, common::TypeVisualClip, clip->ID());
                for (const auto& effect : effects) {
                    // Effects the grade clip does not support are skipped. The others are appended
                    // as copies, so the clip does not share an instance with the drag source.
                    if (clip->SupportsPlugin(effect->PluginType()))
                        common::CommonModel::Push(model,
                                                  new common::AppendEffectInstanceCmd(
                                                      model, ledra::EffectInstance::Copy(*effect, 0), ClipPtr(clip)));
                }
            }
            EmitDragComplete(model);
            properties = true;
        }
    } else if (const auto transition = FirstOf<ledra::Transition>(objects, common::TypeTransition)) {
        // Slots 1 and 2 hold the clips on either side of the transition. One of them is enough;
        // with neither known, nothing is inserted.
        const ClipPtr from = TimelineDragDelegate::ClipOf(*model, data.targetIDs[1]);
        const ClipPtr to = TimelineDragDelegate::ClipOf(*model, data.targetIDs[2]);
        if (from || to) {
            Inserted selection;
            {
                const common::CommandTransaction step(model, tr("Insert Transition(s)"));
                TransitionTools::InsertTransitions(model, *sequence, transition, from, to, data.dropLength, selection);
                const auto document = model->Document();
                if (const auto reporter = document ? document->AnalyticsReporter() : nullptr) {
                    const auto plugins = document->PluginManager();
                    reporter->ReportTransitionInserted(*transition,
                                                       plugins ? plugins->FindPlugin(transition->PluginID()) : nullptr);
                }
            }
            // Sent after the inner block has closed the transaction, and with no primary object,
            // as several transitions may have been inserted.
            if (!selection.isEmpty())
                NotifySelection(model, selection, common::TypeNone, qvtl::QvID::Null());
            EmitDragComplete(model);
            properties = true;
        }
    }
    // A dropped layer becomes a clip of a new composite shot holding it.
    const auto layer = objects.contains(common::DataType(common::TypeAnyEffect))
            || FirstOf<ledra::Transition>(objects, common::TypeTransition)
        ? nullptr
        : FirstOf<ledra::AbstractLayer>(objects, common::TypeAnyLayer);

    // Checked independently of the branches above, so media in the payload is inserted even if
    // effects or a transition were handled.
    if (!items.isEmpty() || layer) {
        const common::CommandTransaction step(model, tr("Insert Clip(s)"));
        const auto project = model->Document() ? model->Document()->Project() : nullptr;
        for (const auto& item : items) {
            // Assets the project already knows by ID are not registered again. Without a project,
            // registration is skipped altogether.
            if (project && !project->Assets().GetByID(item.asset->ID()))
                common::AssetUtilities::RegisterAsset(model, nullptr, item.asset, 0, 1);
        }
        // Registered as a step of this transaction, after the dropped media.
        if (const auto shot = layer ? SequenceTools::CompositeShotFromLayer(model, layer, data.dropLength) : nullptr) {
            items.append({shot, static_cast<int>(shot->Settings().FrameCount()), 0, true, true});
            created.append(shot);
        }
        // May add further shots to the created list for 3D models, so the count below covers both
        // those and a dropped layer.
        InsertDroppedMedia(model, items, data, created, inserted);
        // Only a single new shot is opened; with two or more, none is.
        if (created.size() == 1) {
            const auto shot = created.front();
            const auto document = model->Document();
            if (const auto controller = document ? document->SignalSlotController() : nullptr)
                emit controller->SignalOpenComposition(shot->ID(), -100.0);
            common::AssetEditing::WarnWhenBufferDoesNotFit(model, shot->Settings().Width(), shot->Settings().Height());
        }
    }

    if (!inserted.isEmpty()) {
        int primaryKind = common::TypeNone;
        qvtl::QvID primary = qvtl::QvID::Null();
        // Looks for a kind with exactly one inserted clip, visual first. One visual and one audio
        // clip make the visual one primary; two visual and one audio make it the audio one; two of
        // each leave no primary.
        for (const int kind : {common::TypeVisualClip, common::TypeAudioClip}) {
            if (inserted.value(kind).size() == 1) {
                primaryKind = kind;
                primary = inserted.value(kind).front();
                break;
            }
        }
        NotifySelection(model, inserted, primaryKind, primary);
        common::ExpandMsg expand;
        expand.items = inserted;
        expand.broadcast = true;
        model->Notify(expand);
    }

    const auto document = model->Document();
    const auto controller = document ? document->SignalSlotController() : nullptr;
    if (!controller)
        return;
    // Asks the model's selection instead of the inserted list, because the effect and transition
    // branches do not fill that list. This has to come after the selection messages above.
    if (properties && ResolvesToOneItem(*model)) {
        emit controller->SignalOpenPanelFromType(static_cast<int32_t>(common::PanelTypeControls));
        emit controller->SignalSetPanelActive(common::PanelTypeControls);
    } else if (created.isEmpty()) {
        emit controller->SignalSetPanelActive(common::PanelTypeEditor);
    }
}

void TimelineDropDelegate::InsertDroppedMedia(const std::shared_ptr<SequenceModel>& model,
                                              const QList<common::MediaDropItem>& items, DropData& data,
                                              QList<std::shared_ptr<ledra::CompositionAsset>>& createdShots,
                                              Inserted& inserted)
{
    QList<ClipSource> sources;
    QList<std::shared_ptr<ledra::AbstractAsset>> assets;
    for (const auto& item : items) {
        // The type test is what makes the static cast below valid. The clip then takes its length
        // from the shot's frame count, not directly from the item.
        if (item.asset->Type() == ledra::AssetType_Model3D) {
            auto layer = common::NewLayers::NewModel3DLayer(std::static_pointer_cast<ledra::Model3DAsset>(item.asset),
                                                            model->Settings(), nullptr);
            layer->SetEndFrame(item.length);
            const auto shot = SequenceTools::CompositeShotFromLayer(model, layer, item.length);
            sources.append({shot, static_cast<int>(shot->Settings().FrameCount()), 0, true, true});
            assets.append(shot);
            createdShots.append(shot);
            continue;
        }
        sources.append({item.asset, item.length, item.startOffset, item.useVideo, item.useAudio});
        assets.append(item.asset);
    }
    if (sources.isEmpty())
        return;
    // Compared before the insertion, because the new clips change the sequence that is being
    // compared.
    const bool differs = SequenceTools::SettingsDifferFromSequence(*model->Sequence(), assets);
    const auto startTrack = static_cast<std::size_t>(std::max<qint64>(0, data.dropIndex));
    DropInsertTools::InsertDroppedClips(model, sources, startTrack, OnAudioView() ? 1 : 0, data.dropFrame,
                                        data.dropLength, -1, data.modifiers, inserted);
    EmitDragComplete(model);
    if (differs) {
        // The source, length and start are local copies, so the settings step cannot alter the
        // drop data through them.
        ClipSource first = sources.front();
        int length = -1;
        int start = data.dropFrame;
        SequenceTools::MatchSequenceSettings(model, assets, first, length, start,
                                             data.formats.contains(common::MimeFormat::MediaTrimmer()));
    }
}

bool TimelineDropDelegate::DraggedClipsPlaceable(const std::shared_ptr<SequenceModel>& model,
                                                 const DropData& data) const
{
    // An empty list of dragged clips counts as not placeable, so callers stop there.
    return !data.sequenceObjectIDs.isEmpty() && model->DropPreview().AllPlaceable(data.sequenceObjectIDs);
}

void TimelineDropDelegate::DropMove(const common::DropManager::IdTable& objects, DropData& data)
{
    const auto model = Model();
    const auto sequence = model ? model->Sequence() : nullptr;
    if (!sequence)
        return;
    for (auto it = objects.begin(); it != objects.end(); ++it) {
        if (it.key() == common::DataType(common::TypeTransition)) {
            // Only the first transition ID of the entry is used. A null ID or a null first target
            // skips the entry, and the loop goes on to the next.
            const qvtl::QvID id = it->isEmpty() ? qvtl::QvID::Null() : it->front();
            if (data.targetIDs[0].IsNull() || id.IsNull())
                continue;
            // A transition of another sequence or instance is no transition to move here.
            const TransitionPtr transition = TimelineDragDelegate::TransitionOf(*model, id);
            if (!transition)
                continue;
            const common::CommandTransaction step(model, tr("Move Transition(s)"));
            TransitionTools::MoveTransitions(model, *sequence, transition,
                                             TimelineDragDelegate::ClipOf(*model, data.targetIDs[1]),
                                             TimelineDragDelegate::ClipOf(*model, data.targetIDs[2]), data.dropLength);
        } else if (it.key() == common::DataType(common::TypeSequenceObject)) {
            // The pointer form of the cast gives null when no placement was stored during the
            // drag, and the entry is skipped.
            const auto* placement = boost::any_cast<SequenceCommon::DragPlacement>(&data.sequenceWork);
            if (!placement || placement->objects.isEmpty())
                continue;
            const common::CommandTransaction step(model, tr("Move Sequence Clip(s)"));
            if (!DraggedClipsPlaceable(model, data))
                continue;
            SequenceTools::MoveClips(model, *placement, OnAudioView(), data.dropFrame, data.dropLength, data.modifiers);
        }
    }
}

// Copies only sequence clips; transitions in the payload are left alone.
void TimelineDropDelegate::DropCopy(const common::DropManager::IdTable& objects, DropData& data)
{
    const auto model = Model();
    if (!model || !model->Sequence() || !objects.contains(common::DataType(common::TypeSequenceObject)))
        return;
    const auto* placement = boost::any_cast<SequenceCommon::DragPlacement>(&data.sequenceWork);
    if (!placement || placement->objects.isEmpty() || !DraggedClipsPlaceable(model, data))
        return;
    // Opened after all checks, so a refused copy starts no transaction.
    const common::CommandTransaction step(model, tr("Copy Sequence Clip(s)"));
    SequenceTools::DropClips(model, placement->objects, data.dropFrame, data.dropLength, data.modifiers);
}

} // namespace kesp::ui::sequence
