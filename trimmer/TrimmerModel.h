#pragma once

#include "common/CommonModel.h"

#include <QPointer>

#include <memory>

namespace kesp::ledra {
class AbstractAsset;
class AbstractSequenceObject;
} // namespace kesp::ledra

namespace kesp::ui::trimmer {

class TrimmerActions;

/// Where the trimmer's asset came from.
enum TrimmerSource : int { TrimmerSourceNone = 0, BinAsset = 1, SequenceClip = 2 };
/// What the trimmer shows of a media asset: its picture or its audio waveform.
enum TrimmerViewMode : int { TrimmerViewNone = 0, Video = 1, Audio = 2 };

/// The trimmer panel's model: which asset the trimmer shows and where it came from (a
/// single media or image asset picked in the bin, or the asset of a clip opened from the
/// editing sequence), and per asset the last playhead and view mode. It passes on to its
/// observers the other models' messages about what it shows.
///
/// The remembered playheads and view modes hold their assets weakly: an asset that the
/// project dropped takes its entries with it, so the model never keeps removed media (and
/// their open files) alive.
class TrimmerModel : public common::CommonModel {
    Q_OBJECT

public:
    static std::shared_ptr<TrimmerModel> Create(const std::shared_ptr<common::KespDocument>& document);
    ~TrimmerModel() override;

    int Source() const;
    std::shared_ptr<ledra::AbstractAsset> Asset() const;
    std::shared_ptr<ledra::AbstractSequenceObject> SequenceObject() const;

    /// The shown asset's remembered playhead while it is below the asset's frame count, else 0;
    /// 0 without an asset.
    int Playhead() const;
    /// Does nothing without an asset.
    void SetPlayhead(int frame);
    /// The shown asset's view mode; decided once per asset from its streams (picture when it
    /// has video, else waveform when it has audio, else 0, which is not kept). 0 without an asset.
    int ViewMode();
    void SetViewMode(int mode);

    TrimmerActions* Actions() const;
    void SetActions(TrimmerActions* actions);

    /// The frame count the trimmer's timeline has for an asset: the video's when it has video,
    /// else the audio's at the asset's rate, else 0.
    static int FrameCount(const ledra::AbstractAsset& asset);
    /// Remembered entries, expired ones included until the next write (for tests).
    int RememberedCount() const;

protected:
    void BeforeNotify(const common::Message& message) override;
    void AfterNotify(const common::Message& message) override;
    void OnBroadcastMessage(const common::Message& message) override;

private:
    explicit TrimmerModel(const std::shared_ptr<common::KespDocument>& document);
    /// The bin asset a selection names (one kind only, images before media, first id), or empty.
    std::shared_ptr<ledra::AbstractAsset> SelectionCandidate(const common::Message& message) const;
    void Forget();

    struct Private;
    std::unique_ptr<Private> d;
};

} // namespace kesp::ui::trimmer
