#include "commands/ClipCommands.h"

#include "commands/AssetInstanceUtilities.h"
#include "commands/ClipReferences.h"
#include "commands/FrameDirtying.h"
#include "commands/ValidatedParent.h"
#include "common/CommonModel.h"
#include "common/DataField.h"
#include "common/DataType.h"
#include "common/FieldChangeMsg.h"
#include "common/InsertMsg.h"
#include "common/RemoveMsg.h"
#include "engines/ledra/assets/AbstractAsset.h"
#include "engines/ledra/assets/AssetList.h"
#include "engines/ledra/effects/EffectInstance.h"
#include "engines/ledra/project/Project.h"
#include "engines/ledra/sequence/AbstractSequenceObject.h"
#include "engines/ledra/sequence/AbstractSequenceTrack.h"
#include "engines/ledra/sequence/AssetAudioObject.h"
#include "engines/ledra/sequence/EditorSequence.h"
#include "engines/ledra/sequence/SequenceAssetInstance.h"
#include "engines/ledra/sequence/VisualObject.h"

#include <stdexcept>

namespace kesp::ui::common {

namespace {

constexpr int kFieldStartFrame = 2251;
constexpr int kFieldEndFrame = 2252;
constexpr int kFieldLinkedClip = 2254;

void PostField(const ClipSteps::ClipPtr& clip, int field, const std::shared_ptr<CommonModel>& model)
{
    FieldChangeMsg message;
    message.type = ClipSteps::ClipDataType(*clip);
    message.id = clip->ID();
    message.object = clip;
    message.field = field;
    message.marker = 1;
    if (model)
        model->Notify(message);
}

bool UsesAsset(const ledra::AbstractSequenceObject& clip)
{
    return (clip.Type() == ledra::AbstractSequenceObject::Visual || clip.Type() == ledra::AbstractSequenceObject::Audio)
        && clip.SourceKind() == ledra::AbstractSequenceObject::Content_Asset && clip.AssetInstance();
}

std::shared_ptr<ledra::EditorSequence> SequenceOf(const std::shared_ptr<CommonModel>& model)
{
    return model && model->Project() ? model->Project()->Sequence() : nullptr;
}

/// The asset a clip shows now, checked for the replacement command.
std::shared_ptr<ledra::AbstractAsset> ShownAsset(const std::shared_ptr<CommonModel>& model,
                                                 const ClipSteps::ClipPtr& clip,
                                                 const std::shared_ptr<ledra::AbstractAsset>& newAsset)
{
    if (!clip || !newAsset)
        throw std::invalid_argument("The clip and the asset are needed.");
    if (!UsesAsset(*clip))
        throw std::invalid_argument("The clip does not show an asset.");
    const auto project = model ? model->Project() : nullptr;
    auto asset = project ? project->Assets().GetByID(clip->AssetInstance()->AssetID()) : nullptr;
    if (!asset)
        throw std::logic_error("The clip's asset is not in the project.");
    return asset;
}

} // namespace

int ClipSteps::ClipDataType(const ledra::AbstractSequenceObject& clip)
{
    if (clip.Type() == ledra::AbstractSequenceObject::Visual)
        return TypeVisualClip;
    if (clip.Type() == ledra::AbstractSequenceObject::Audio)
        return TypeAudioClip;
    throw std::invalid_argument("Unknown object type");
}

void ClipSteps::InsertSequenceObject(const ClipPtr& clip, const TrackPtr& track, int32_t startFrame, int32_t endFrame,
                                     const std::shared_ptr<CommonModel>& model)
{
    clip->SetFrames(startFrame, endFrame);
    // The track names itself and its sequence as the clip's parents.
    track->InsertObject(clip);
    ClipReferences::NoteInserted(clip);
    if (UsesAsset(*clip) && model && model->Project())
        AssetInstanceUtilities::ConnectInstance(model->Project()->Assets(), clip->AssetInstance());
    if (clip->Type() == ledra::AbstractSequenceObject::Visual) {
        for (const auto& effect : clip->BehaviorDazezov()) {
            for (const char* key : effect->LayerPickerPropertyNames())
                effect->RefreshLayerPicker(key, 0);
        }
    }
    InsertMsg message(ClipDataType(*clip), clip, qvtl::QvID::Null(), 0);
    message.id = clip->ID();
    if (model)
        model->Notify(message);
}

void ClipSteps::RemoveSequenceObject(const ClipPtr& clip, const TrackPtr& track,
                                     const std::shared_ptr<CommonModel>& model)
{
    track->Objects().Remove(clip);
    if (UsesAsset(*clip) && model && model->Project())
        AssetInstanceUtilities::DisconnectInstance(model->Project()->Assets(), clip->AssetInstance());
    RemoveMsg message(ClipDataType(*clip), clip, qvtl::QvID::Null(), 0, 0);
    message.id = clip->ID();
    if (model)
        model->Notify(message);
    clip->SetParentSequenceID(qvtl::QvID::Null());
    clip->SetParentTrackID(qvtl::QvID::Null());
}

void ClipSteps::MoveSequenceObject(const ClipPtr& clip, const TrackPtr& track, int32_t startFrame,
                                   const std::shared_ptr<CommonModel>& model)
{
    FrameDirtying::Gathered frames(model.get());
    frames.Add(ClipDataType(*clip), boost::any(clip));
    track->Objects().Move(clip, startFrame, true);
    PostField(clip, kFieldStartFrame, model);
    PostField(clip, kFieldEndFrame, model);
    frames.Add(ClipDataType(*clip), boost::any(clip));
    frames.Dirty();
}

void ClipSteps::MoveSequenceObjectToTrack(const ClipPtr& clip, const TrackPtr& from, const TrackPtr& to,
                                          int32_t startFrame, const std::shared_ptr<CommonModel>& model)
{
    FrameDirtying::Gathered frames(model.get());
    frames.Add(ClipDataType(*clip), boost::any(clip));
    const auto length = clip->Length();
    from->Objects().Remove(clip);
    clip->SetFrames(startFrame, startFrame + length);
    to->InsertObject(clip);
    PostField(clip, FieldClipParentTrack, model);
    PostField(clip, kFieldStartFrame, model);
    PostField(clip, kFieldEndFrame, model);
    frames.Add(ClipDataType(*clip), boost::any(clip));
    frames.Dirty();
}

void ClipSteps::LinkSequenceObjects(const ClipPtr& visual, const ClipPtr& audio,
                                    const std::shared_ptr<CommonModel>& model)
{
    visual->SetLinkedObjectID(audio->ID());
    audio->SetLinkedObjectID(visual->ID());
    PostField(audio, kFieldLinkedClip, model);
    PostField(visual, kFieldLinkedClip, model);
}

void ClipSteps::UnlinkSequenceObjects(const ClipPtr& visual, const ClipPtr& audio,
                                      const std::shared_ptr<CommonModel>& model)
{
    visual->SetLinkedObjectID(qvtl::QvID::Null());
    audio->SetLinkedObjectID(qvtl::QvID::Null());
    PostField(visual, kFieldLinkedClip, model);
    PostField(audio, kFieldLinkedClip, model);
}

InsertObjectCmd::InsertObjectCmd(const std::shared_ptr<CommonModel>& model_, const ClipSteps::ClipPtr& clip_,
                                 const ClipSteps::TrackPtr& track_, int32_t startFrame_, int32_t endFrame_)
    : CommonModelCmd(model_, nullptr)
    , clip(clip_)
    , track(track_)
    , startFrame(startFrame_)
    , endFrame(endFrame_)
{
    setText(tr("Insert Clip"));
}

void InsertObjectCmd::OnRedo()
{
    ClipSteps::InsertSequenceObject(clip, track, startFrame, endFrame, model);
    FrameDirtying::ClipChanged(model, *clip);
}

void InsertObjectCmd::OnUndo()
{
    ClipSteps::RemoveSequenceObject(clip, track, model);
    FrameDirtying::ClipChanged(model, *clip);
}

MoveObjectCmd::MoveObjectCmd(const std::shared_ptr<CommonModel>& model_, const ClipSteps::ClipPtr& clip_,
                             const ClipSteps::TrackPtr& sourceTrack_, const ClipSteps::TrackPtr& targetTrack_,
                             int32_t newStartFrame_)
    : CommonModelCmd(model_, nullptr)
    , clip(clip_)
    , newStartFrame(newStartFrame_)
    , oldStartFrame(static_cast<int32_t>(clip_->StartFrame()))
    , sourceTrack(sourceTrack_)
    , targetTrack(targetTrack_)
    , trackChanges(sourceTrack_ != targetTrack_)
{
    setText(tr("Move Clip"));
}

void MoveObjectCmd::OnRedo()
{
    if (trackChanges)
        ClipSteps::MoveSequenceObjectToTrack(clip, sourceTrack, targetTrack, newStartFrame, model);
    else
        ClipSteps::MoveSequenceObject(clip, sourceTrack, newStartFrame, model);
    if (refreshesReferences)
        ClipReferences::RefreshLayerPickerReferences(SequenceOf(model), clip, 2);
}

void MoveObjectCmd::OnUndo()
{
    if (trackChanges)
        ClipSteps::MoveSequenceObjectToTrack(clip, targetTrack, sourceTrack, oldStartFrame, model);
    else
        ClipSteps::MoveSequenceObject(clip, sourceTrack, oldStartFrame, model);
    if (refreshesReferences)
        ClipReferences::RefreshLayerPickerReferences(SequenceOf(model), clip, 1);
}

void ClipSteps::ReplaceSequenceObjectAsset(const ClipPtr& clip, const std::shared_ptr<ledra::AbstractAsset>& asset,
                                           const std::shared_ptr<CommonModel>& model)
{
    if (!model || !model->Project())
        return;
    ledra::AbstractAssetInstance::ReplaceAsset(*model->Project(), clip->AssetInstance(), asset);
    const int type = ClipDataType(*clip);
    RemoveMsg removed(type, clip, qvtl::QvID::Null(), 0, 0);
    removed.id = clip->ID();
    model->Notify(removed);
    InsertMsg inserted(type, clip, qvtl::QvID::Null(), 0);
    inserted.id = clip->ID();
    model->Notify(inserted);
    FrameDirtying::ClipChanged(model, *clip);
}

LinkObjectCmd::LinkObjectCmd(const std::shared_ptr<CommonModel>& model_, const ClipSteps::ClipPtr& clipA,
                             const ClipSteps::ClipPtr& clipB)
    : CommonModelCmd(model_, nullptr)
    , visual(clipA->Type() == ledra::AbstractSequenceObject::Visual ? clipA : clipB)
    , audio(clipB->Type() == ledra::AbstractSequenceObject::Audio ? clipB : clipA)
{
    setText(tr("Link Clips"));
}

void LinkObjectCmd::OnRedo() { ClipSteps::LinkSequenceObjects(visual, audio, model); }

void LinkObjectCmd::OnUndo() { ClipSteps::UnlinkSequenceObjects(visual, audio, model); }

ReplaceObjectAssetCmd::ReplaceObjectAssetCmd(const std::shared_ptr<CommonModel>& model_,
                                             const std::shared_ptr<ledra::VisualObject>& clip,
                                             const std::shared_ptr<ledra::AbstractAsset>& newAsset_)
    : CommonModelCmd(model_, ValidatedParent(nullptr, [&] { ShownAsset(model_, clip, newAsset_); }))
    , visual(clip)
    , oldAsset(ShownAsset(model_, clip, newAsset_))
    , newAsset(newAsset_)
{
    setText(tr("Replace Clip Asset"));
}

ReplaceObjectAssetCmd::ReplaceObjectAssetCmd(const std::shared_ptr<CommonModel>& model_,
                                             const std::shared_ptr<ledra::AssetAudioObject>& clip,
                                             const std::shared_ptr<ledra::AbstractAsset>& newAsset_)
    : CommonModelCmd(model_, ValidatedParent(nullptr, [&] { ShownAsset(model_, clip, newAsset_); }))
    , audio(clip)
    , oldAsset(ShownAsset(model_, clip, newAsset_))
    , newAsset(newAsset_)
{
    setText(tr("Replace Clip Asset"));
}

ClipSteps::ClipPtr ReplaceObjectAssetCmd::Clip() const
{
    if (visual)
        return visual;
    return audio;
}

void ReplaceObjectAssetCmd::OnRedo() { ClipSteps::ReplaceSequenceObjectAsset(Clip(), newAsset, model); }

void ReplaceObjectAssetCmd::OnUndo() { ClipSteps::ReplaceSequenceObjectAsset(Clip(), oldAsset, model); }

} // namespace kesp::ui::common
