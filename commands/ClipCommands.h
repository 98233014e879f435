#pragma once

#include "common/CommonModelCmd.h"

#include <QCoreApplication>

#include <cstdint>
#include <memory>

namespace kesp::ledra {
class AbstractAsset;
class AbstractSequenceObject;
class AbstractSequenceTrack;
class AssetAudioObject;
class VisualObject;
} // namespace kesp::ledra

namespace kesp::ui::common {

/// The steps of the clip commands of the editing sequence, shared by the commands.
class ClipSteps {
public:
    using ClipPtr = std::shared_ptr<ledra::AbstractSequenceObject>;
    using TrackPtr = std::shared_ptr<ledra::AbstractSequenceTrack>;

    /// 1203 for a visual clip, 1204 for an audio clip; std::invalid_argument "Unknown object
    /// type" otherwise.
    static int ClipDataType(const ledra::AbstractSequenceObject& clip);

    /// Places the clip at start..end in the track, names its parents, connects its asset
    /// instance (a visual clip's behaviour effects refresh every layer picker, reason 0) and
    /// posts an insert message.
    static void InsertSequenceObject(const ClipPtr& clip, const TrackPtr& track, int32_t startFrame, int32_t endFrame,
                                     const std::shared_ptr<CommonModel>& model);
    /// Takes the clip out of the track and its asset's instance list, posts a remove message and
    /// only then clears its parents.
    static void RemoveSequenceObject(const ClipPtr& clip, const TrackPtr& track,
                                     const std::shared_ptr<CommonModel>& model);
    /// Moves the clip within its track (field changes 2251, 2252).
    static void MoveSequenceObject(const ClipPtr& clip, const TrackPtr& track, int32_t startFrame,
                                   const std::shared_ptr<CommonModel>& model);
    /// Moves the clip to another track keeping its length (field changes 2255, 2251, 2252).
    static void MoveSequenceObjectToTrack(const ClipPtr& clip, const TrackPtr& from, const TrackPtr& to,
                                          int32_t startFrame, const std::shared_ptr<CommonModel>& model);
    /// Links the pair both ways; field 2254 for the audio clip, then the visual clip.
    static void LinkSequenceObjects(const ClipPtr& visual, const ClipPtr& audio,
                                    const std::shared_ptr<CommonModel>& model);
    /// Clears both links; field 2254 for the visual clip, then the audio clip.
    static void UnlinkSequenceObjects(const ClipPtr& visual, const ClipPtr& audio,
                                      const std::shared_ptr<CommonModel>& model);
    /// Makes the clip show `asset` (its asset lists follow when the clip is listed), then posts a
    /// remove and an insert message of the clip so that every view rebuilds it.
    static void ReplaceSequenceObjectAsset(const ClipPtr& clip, const std::shared_ptr<ledra::AbstractAsset>& asset,
                                           const std::shared_ptr<CommonModel>& model);
};

/// "Insert Clip": puts a clip into a track at start..end.
class InsertObjectCmd : public CommonModelCmd {
    Q_DECLARE_TR_FUNCTIONS(InsertObjectCmd)

public:
    InsertObjectCmd(const std::shared_ptr<CommonModel>& model, const ClipSteps::ClipPtr& clip,
                    const ClipSteps::TrackPtr& track, int32_t startFrame, int32_t endFrame);

    void OnRedo() override;
    void OnUndo() override;

private:
    ClipSteps::ClipPtr clip;
    ClipSteps::TrackPtr track;
    int32_t startFrame;
    int32_t endFrame;
};

/// "Move Clip": moves a clip to a new start, within its track or into another; the references of
/// behaviour effects to it are refreshed (reason 2 after redo, 1 after undo).
class MoveObjectCmd : public CommonModelCmd {
    Q_DECLARE_TR_FUNCTIONS(MoveObjectCmd)

public:
    MoveObjectCmd(const std::shared_ptr<CommonModel>& model, const ClipSteps::ClipPtr& clip,
                  const ClipSteps::TrackPtr& sourceTrack, const ClipSteps::TrackPtr& targetTrack,
                  int32_t newStartFrame);

    void OnRedo() override;
    void OnUndo() override;

    /// Off: the references are left to a RefreshReferencesStep around many moves.
    void SetRefreshesReferences(bool refreshes) { refreshesReferences = refreshes; }

private:
    bool refreshesReferences = true;
    ClipSteps::ClipPtr clip;
    int32_t newStartFrame;
    int32_t oldStartFrame;
    ClipSteps::TrackPtr sourceTrack;
    ClipSteps::TrackPtr targetTrack;
    bool trackChanges;
};

/// "Link Clips": links a visual clip and an audio clip, given in either order.
class LinkObjectCmd : public CommonModelCmd {
    Q_DECLARE_TR_FUNCTIONS(LinkObjectCmd)

public:
    LinkObjectCmd(const std::shared_ptr<CommonModel>& model, const ClipSteps::ClipPtr& clipA,
                  const ClipSteps::ClipPtr& clipB);

    void OnRedo() override;
    void OnUndo() override;

private:
    ClipSteps::ClipPtr visual;
    ClipSteps::ClipPtr audio;
};

/// "Replace Clip Asset": a visual or an audio clip shows another asset; undo shows the one it
/// showed when the command was built.
class ReplaceObjectAssetCmd : public CommonModelCmd {
    Q_DECLARE_TR_FUNCTIONS(ReplaceObjectAssetCmd)

public:
    /// Throws, building nothing: std::invalid_argument "The clip and the asset are needed." or
    /// "The clip does not show an asset.", std::logic_error "The clip's asset is not in the
    /// project." (undo would have no asset to go back to).
    ReplaceObjectAssetCmd(const std::shared_ptr<CommonModel>& model, const std::shared_ptr<ledra::VisualObject>& clip,
                          const std::shared_ptr<ledra::AbstractAsset>& newAsset);
    ReplaceObjectAssetCmd(const std::shared_ptr<CommonModel>& model,
                          const std::shared_ptr<ledra::AssetAudioObject>& clip,
                          const std::shared_ptr<ledra::AbstractAsset>& newAsset);

    void OnRedo() override;
    void OnUndo() override;

private:
    /// The clip in use: the visual slot when set, else the audio slot.
    ClipSteps::ClipPtr Clip() const;

    std::shared_ptr<ledra::VisualObject> visual;
    std::shared_ptr<ledra::AssetAudioObject> audio;
    std::shared_ptr<ledra::AbstractAsset> oldAsset;
    std::shared_ptr<ledra::AbstractAsset> newAsset;
};

} // namespace kesp::ui::common
