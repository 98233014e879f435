#pragma once

#include "qvtl/QvID.h"
#include "widgets/KespDialog.h"

#include <QList>

#include <cstdint>
#include <memory>
#include <vector>

class QProgressBar;
class QShowEvent;
class QToolButton;

namespace kesp::ledra {
class MediaAsset;
}

namespace kesp::ui::media {

class MediaModel;

/// "Merge Audio/Video": compares the sound of every video with every audio file on a worker
/// thread that starts when the dialog shows ("progressBar" follows it), then files one merged asset
/// per video that found its sound, all in one undo step "Merge Audio/Video", emits
/// `SignalInsertedAssets` (or `SignalNoMerges` when nothing matched) and closes itself. Cancel
/// ("toolButtonCancel") stops the worker, waits for it and files nothing. The worker reads
/// duplicates of the given assets, never the bin's own.
class MergeAudioVideoDialog : public common::KespDialog {
    Q_OBJECT

public:
    /// Throws `std::system_error` when the worker thread cannot be started.
    MergeAudioVideoDialog(const std::shared_ptr<MediaModel>& model,
                          const std::vector<std::shared_ptr<ledra::MediaAsset>>& videoAssets,
                          const std::vector<std::shared_ptr<ledra::MediaAsset>>& audioAssets, QWidget* parent);
    ~MergeAudioVideoDialog() override;

    QProgressBar* ProgressBar() const;
    QToolButton* CancelButton() const;

public slots:
    void done(int result) override;

signals:
    void SignalInsertedAssets(QList<qvtl::QvID> newAssetIDs);
    void SignalNoMerges();
    void SignalWorkerProgress(int32_t progressValue, int32_t progressMax);
    void SignalWorkerFinished();

protected:
    void showEvent(QShowEvent* event) override;

private:
    void Finish(const std::shared_ptr<MediaModel>& model);
    void JoinWorker();

    struct Private;
    std::unique_ptr<Private> d;
};

} // namespace kesp::ui::media
