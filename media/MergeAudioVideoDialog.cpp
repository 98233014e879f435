#include "media/MergeAudioVideoDialog.h"

#include "app/KespUserPref.h"
#include "common/CommandTransaction.h"
#include "engines/ledra/assets/BinFolder.h"
#include "engines/ledra/assets/MediaAsset.h"
#include "media/AudioVideoMatching.h"
#include "media/MediaCommon.h"
#include "media/MediaModel.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>
#include <QtConcurrent>

#include <exception>

namespace kesp::ui::media {

struct MergeAudioVideoDialog::Outcome {
    std::vector<MediaCommon::AudioVideoMatch> matches;
    bool failed = false;
};

MergeAudioVideoDialog::MergeAudioVideoDialog(const std::shared_ptr<MediaModel>& model,
                                             std::vector<std::shared_ptr<ledra::MediaAsset>> movies,
                                             std::vector<std::shared_ptr<ledra::MediaAsset>> audios, QWidget* parent)
    : KespDialog(tr("Merge Audio/Video"), parent, common::NoFramelessFlags)
    , m_model(model)
    , m_movies(std::move(movies))
    , m_audios(std::move(audios))
{
    auto* content = ContentWidget();
    auto* layout = new QVBoxLayout(content);
    layout->setContentsMargins(12, 12, 12, 12);
    auto* text = new QLabel(tr("Matching the audio files to the movies..."), content);
    text->setObjectName(QStringLiteral("labelStatus"));
    layout->addWidget(text);
    m_progress = new QProgressBar(content);
    m_progress->setObjectName(QStringLiteral("progressBar"));
    m_progress->setRange(0, 0);
    m_progress->setMinimumWidth(360);
    layout->addWidget(m_progress);
    auto* footer = new QHBoxLayout();
    footer->addStretch(1);
    m_cancelButton = new QPushButton(tr("Cancel"), content);
    m_cancelButton->setObjectName(QStringLiteral("cancelButton"));
    footer->addWidget(m_cancelButton);
    layout->addLayout(footer);

    connect(this, &MergeAudioVideoDialog::SignalWorkerProgress, this, [this](int32_t value, int32_t maximum) {
        m_progress->setRange(0, maximum);
        m_progress->setValue(value);
    });
    connect(m_cancelButton, &QPushButton::clicked, this, &MergeAudioVideoDialog::reject);
    connect(&m_watcher, &QFutureWatcher<std::shared_ptr<Outcome>>::finished, this, &MergeAudioVideoDialog::Finish);
}

void MergeAudioVideoDialog::reject()
{
    // Cancel, Escape and the title bar stop the work; the dialog closes once it has stopped.
    *m_cancel = true;
    m_cancelButton->setEnabled(false);
    if (!m_watcher.isRunning())
        QDialog::reject();
}

MergeAudioVideoDialog::~MergeAudioVideoDialog()
{
    *m_cancel = true;
    m_watcher.waitForFinished();
}

void MergeAudioVideoDialog::showEvent(QShowEvent* event)
{
    KespDialog::showEvent(event);
    if (!m_started) {
        m_started = true;
        Start();
    }
}

void MergeAudioVideoDialog::Start()
{
    const auto correlate = MediaCommon::DocumentCorrelator(m_model);
    const double minimum = common::KespUserPref::MergeAudioVideoMinCorrelation();
    // The worker holds what it reads by shared pointers; the dialog waits for it before it goes,
    // so it may report to the dialog, whose progress signal crosses to the GUI thread queued.
    MergeAudioVideoDialog* self = this;
    m_watcher.setFuture(QtConcurrent::run(
        [model = m_model, movies = m_movies, audios = m_audios, cancel = m_cancel, correlate, minimum, self] {
            auto outcome = std::make_shared<Outcome>();
            try {
                outcome->matches = MediaCommon::FindAudioVideoMatches(
                    model, movies, audios,
                    [self](int value, int maximum) {
                        if (self)
                            emit self->SignalWorkerProgress(value, maximum);
                    },
                    cancel.get(), minimum, correlate);
            } catch (const std::exception&) {
                outcome->failed = true;
            }
            return outcome;
        }));
}

void MergeAudioVideoDialog::Finish()
{
    const auto outcome = m_watcher.result();
    if (*m_cancel) {
        QDialog::reject();
        return;
    }
    if (!outcome || outcome->failed || outcome->matches.empty()) {
        emit SignalNoMerges();
        QDialog::reject();
        return;
    }
    QList<qvtl::QvID> ids;
    {
        common::CommandTransaction transaction(m_model, tr("Merge Audio/Video"));
        for (const auto& match : outcome->matches) {
            std::shared_ptr<ledra::BinFolder> folder;
            for (const auto& movie : m_movies) {
                if (QString::fromStdWString(movie->Filename()) != match.videoPath)
                    continue;
                const auto found = m_model->Folders().find(movie->ParentFolderID());
                if (!movie->ParentFolderID().IsNull() && found != m_model->Folders().end())
                    folder = found->second;
                break;
            }
            ids << MediaCommon::CreateMergedMediaAsset(m_model, folder, match.videoPath, match.audioPath,
                                                       match.offsetSeconds)
                       ->ID();
        }
    }
    emit SignalInsertedAssets(ids);
    accept();
}

} // namespace kesp::ui::media
