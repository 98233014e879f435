/*
 * Runs a long audio and video matching on a worker thread and brings its result back to the
 * dialog's own thread. The constructor builds the form, duplicates the assets and creates the
 * thread, which then sleeps until Start is called. Progress and completion come back as queued
 * signals, and Finish turns the stored matches into assets, joins the thread and accepts the
 * dialog. A cancel flag, raised by any result other than Accepted and by the destructor, keeps
 * Finish from creating anything.
 */
#include "media/MergeAudioVideoDialog.h"

#include "common/CommandTransaction.h"
#include "common/settings/KespUserPref.h"
#include "engines/ledra/assets/MediaAsset.h"
#include "media/AudioVideoMatching.h"
#include "media/MediaCommon.h"
#include "media/MediaModel.h"
#include "widgets/DialogFooter.h"
#include "widgets/SettingsFormParts.h"

#include <QBoxLayout>
#include <QGridLayout>
#include <QProgressBar>
#include <QToolButton>

#include <QShowEvent>

#include <atomic>
#include <condition_variable>
#include <mutex>
#include <thread>

namespace kesp::ui::media {

struct MergeAudioVideoDialog::Private {
    QProgressBar* progressBar = nullptr;
    QToolButton* toolButtonCancel = nullptr;
    // Filled before the thread is created and used only by the worker afterwards, so they need no
    // lock.
    std::vector<std::shared_ptr<ledra::MediaAsset>> videoAssets;
    std::vector<std::shared_ptr<ledra::MediaAsset>> audioAssets;
    std::vector<MediaCommon::AudioVideoMatch> matches;
    // Guards `matches`, which the worker writes and Finish copies.
    std::mutex matchLock;
    // Raised on the dialog's thread while the worker reads it, and handed to the matching by
    // address, so it has to be atomic.
    std::atomic<bool> cancel{false};
    std::thread worker;
    // The worker waits for the dialog to show before it matches anything, so that whoever
    // connects to the dialog's signals after making it sees every report.
    std::mutex startLock;
    std::condition_variable startSignal;
    bool started = false;

    void Start()
    {
        {
            // Changing the flag under the lock keeps the worker from testing it, finding it false
            // and falling asleep just after the notification has gone by.
            const std::lock_guard<std::mutex> lock(startLock);
            started = true;
        }
        startSignal.notify_all();
    }
};

MergeAudioVideoDialog::MergeAudioVideoDialog(const std::shared_ptr<MediaModel>& model,
                                             const std::vector<std::shared_ptr<ledra::MediaAsset>>& videoAssets,
                                             const std::vector<std::shared_ptr<ledra::MediaAsset>>& audioAssets,
                                             QWidget* parent)
    : KespDialog(tr("Merge Audio/Video"), parent, common::NoFramelessFlags)
    , d(std::make_unique<Private>())
{
    setObjectName(QStringLiteral("MergeAudioVideoDialog"));
    QWidget* content = ContentWidget();
    content->setProperty("fill-background", QStringLiteral("panel"));
    auto* layout = new QVBoxLayout(content);
    layout->setSpacing(0);
    layout->setContentsMargins(0, 0, 0, 0);
    auto* main = form::Named<QWidget>(content, "widgetMain");
    auto* grid = new QGridLayout(main);
    grid->setSpacing(6);
    grid->setContentsMargins(12, 12, 12, 12);
    d->progressBar = form::Named<QProgressBar>(main, "progressBar");
    d->progressBar->setValue(0);
    grid->addWidget(d->progressBar, 0, 0);
    layout->addWidget(main);
    auto* footer = form::Named<QWidget>(content, "widgetFooter");
    footer->setProperty("fill-important", true);
    auto* row = new QHBoxLayout(footer);
    row->setSpacing(6);
    row->setContentsMargins(12, 12, 12, 12);
    d->toolButtonCancel = common::DialogFooter::MakeButton(footer, "toolButtonCancel", tr("Cancel"));
    row->addWidget(d->toolButtonCancel);
    row->addStretch(1);
    layout->addWidget(footer);
    setMinimumSize(360, 120);
    setMaximumSize(360, 120);

    connect(d->toolButtonCancel, &QToolButton::clicked, this, &QDialog::reject);
    // The worker emits this signal, and widgets may be touched only on their own thread, so the
    // call is queued.
    connect(
        this, &MergeAudioVideoDialog::SignalWorkerProgress, this,
        [this](int32_t value, int32_t maximum) {
            d->progressBar->setRange(0, maximum);
            d->progressBar->setValue(value);
        },
        Qt::QueuedConnection);
    // Queued for a second reason: Finish joins the worker, and a thread cannot join itself.
    connect(
        this, &MergeAudioVideoDialog::SignalWorkerFinished, this, [this, model] { Finish(model); },
        Qt::QueuedConnection);

    // A null entry stays null instead of being dropped, so positions still agree with the caller's
    // list.
    for (const auto& asset : videoAssets)
        d->videoAssets.push_back(asset ? asset->Duplicate() : nullptr);
    for (const auto& asset : audioAssets)
        d->audioAssets.push_back(asset ? asset->Duplicate() : nullptr);

    // The correlator is made here: it reaches the document's playback library.
    const MediaCommon::Correlator correlate = MediaCommon::DocumentCorrelator(model);
    // Created last, when the connections and the asset copies are in place. The thread uses `this`
    // throughout, which holds because the destructor joins it before the members go.
    d->worker = std::thread([this, model, correlate] {
        // Whatever escapes the matching ends the work with what was stored: nothing may leave
        // this thread, or the program would end.
        {
            std::unique_lock<std::mutex> lock(d->startLock);
            // The predicate covers a Start that came before this wait as well as a wake-up without
            // a notification.
            d->startSignal.wait(lock, [this] { return d->started; });
        }
        if (d->cancel)
            return;
        try {
            const double minimum = common::KespUserPref::MergeAudioVideoMinCorrelation();
            const auto progress = [this](int value, int maximum) { emit SignalWorkerProgress(value, maximum); };
            auto matches = MediaCommon::FindAudioVideoMerges(model, d->videoAssets, d->audioAssets, progress,
                                                             &d->cancel, minimum, correlate);
            // A run cancelled during the matching stores nothing, even if it returned some
            // matches.
            if (!d->cancel) {
                const std::lock_guard<std::mutex> lock(d->matchLock);
                d->matches = std::move(matches);
            }
        } catch (...) {
        }
        // Also reached after an exception; `matches` is then still empty, and Finish reports that
        // there were no merges.
        emit SignalWorkerFinished();
    });
}

MergeAudioVideoDialog::~MergeAudioVideoDialog()
{
    // The flag goes up before the join, so the wait is for a worker that has been told to stop.
    // Without the join, destroying a running std::thread would end the program.
    d->cancel.exchange(true);
    JoinWorker();
}

QProgressBar* MergeAudioVideoDialog::ProgressBar() const { return d->progressBar; }

QToolButton* MergeAudioVideoDialog::CancelButton() const { return d->toolButtonCancel; }

void MergeAudioVideoDialog::showEvent(QShowEvent* event)
{
    KespDialog::showEvent(event);
    d->Start();
}

void MergeAudioVideoDialog::JoinWorker()
{
    // A dialog closed before it was shown lets its worker go, which then finds itself cancelled.
    d->Start();
    // False once the thread has been joined, so Finish, done and the destructor can each call this
    // in turn.
    if (d->worker.joinable())
        d->worker.join();
}

void MergeAudioVideoDialog::Finish(const std::shared_ptr<MediaModel>& model)
{
    // A cancelled run has been answered already: no asset, no message.
    if (d->cancel)
        return;
    std::vector<MediaCommon::AudioVideoMatch> matches;
    {
        // The lock is held for the copy only; creating the assets works on the local list.
        const std::lock_guard<std::mutex> lock(d->matchLock);
        matches = d->matches;
    }
    QList<qvtl::QvID> ids;
    // Without matches no transaction is opened. With them it closes at the end of this block,
    // before any signal tells others about the new assets.
    if (!matches.empty()) {
        common::CommandTransaction transaction(model, tr("Merge Audio/Video"));
        for (const auto& match : matches) {
            const auto merged = MediaCommon::CreateMergedMediaAsset(model, nullptr, match.videoPath, match.audioPath,
                                                                    match.offsetSeconds);
            // A merge that yields no asset is passed over; if that happens to all of them, the
            // outcome is the same as for no matches.
            if (merged)
                ids << merged->ID();
        }
    }
    // Emitting the finished signal was the worker's last step, so this join is short.
    JoinWorker();
    if (!ids.isEmpty())
        emit SignalInsertedAssets(ids);
    else
        emit SignalNoMerges();
    accept();
}

void MergeAudioVideoDialog::done(int result)
{
    KespDialog::done(result);
    // Finish has joined the worker before it accepts, so nothing is left to stop.
    if (result == QDialog::Accepted)
        return;
    // A finished signal may still be queued at this point; Finish sees the flag when it arrives
    // and returns.
    d->cancel.exchange(true);
    JoinWorker();
}

} // namespace kesp::ui::media
