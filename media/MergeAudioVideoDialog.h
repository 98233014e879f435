#pragma once

#include "qvtl/QvID.h"
#include "widgets/KespDialog.h"

#include <QFutureWatcher>
#include <QList>
#include <QString>

#include <atomic>
#include <memory>
#include <vector>

class QProgressBar;
class QPushButton;

namespace kesp::ledra {
class MediaAsset;
}

namespace kesp::ui::media {

class MediaModel;

/// "Merge Audio/Video": matches every movie against every audio file on a worker thread
/// ("progressBar" follows it; "cancelButton" stops it and files nothing), then files one merged
/// asset beside each movie that found its sound, as one step, and emits `SignalInsertedAssets`;
/// when nothing matched, or the matching failed, `SignalNoMerges`. Run with `exec`: the work
/// starts when the dialog shows.
class MergeAudioVideoDialog : public common::KespDialog {
    Q_OBJECT

public:
    MergeAudioVideoDialog(const std::shared_ptr<MediaModel>& model,
                          std::vector<std::shared_ptr<ledra::MediaAsset>> movies,
                          std::vector<std::shared_ptr<ledra::MediaAsset>> audios, QWidget* parent);
    ~MergeAudioVideoDialog() override;

    QProgressBar* ProgressBar() const { return m_progress; }
    QPushButton* CancelButton() const { return m_cancelButton; }

public slots:
    void reject() override;

signals:
    void SignalWorkerProgress(int32_t progressValue, int32_t progressMax);
    void SignalInsertedAssets(QList<qvtl::QvID> newAssetIDs);
    void SignalNoMerges();

protected:
    void showEvent(QShowEvent* event) override;

private:
    struct Outcome;
    void Start();
    void Finish();

    std::shared_ptr<MediaModel> m_model;
    std::vector<std::shared_ptr<ledra::MediaAsset>> m_movies;
    std::vector<std::shared_ptr<ledra::MediaAsset>> m_audios;
    std::shared_ptr<std::atomic<bool>> m_cancel = std::make_shared<std::atomic<bool>>(false);
    QFutureWatcher<std::shared_ptr<Outcome>> m_watcher;
    bool m_started = false;
    QProgressBar* m_progress = nullptr;
    QPushButton* m_cancelButton = nullptr;
};

} // namespace kesp::ui::media
