#pragma once

#include "common/AsyncTask.h"
#include "exporter/protocol/Msg.h"

#include <QString>
#include <QStringList>
#include <QUuid>

#include <future>
#include <memory>

namespace kesp::ledra {
class CompositionAsset;
class MediaAsset;
class Project;
using MediaAssetPtr = std::shared_ptr<MediaAsset>;
} // namespace kesp::ledra

namespace kesp::ui::common {
class MediaHandler;
}

namespace kesp::ui::exporter {
class ClientProcessManager;
}

namespace kesp::ui::prerender {

/// Renders one composite shot once, in the pre-render client, into "video.pvx" and
/// "audio.mp4" inside a folder of its own, then loads both files as media. The project is
/// copied when the task is made and written to "project.cvxs" in the folder on a pool
/// thread, so later edits never reach the render. The services are held weakly.
class PreRenderTask : public common::AsyncTask {
    Q_OBJECT

public:
    PreRenderTask(const QUuid& id, const std::shared_ptr<exporter::ClientProcessManager>& clientProcessManager,
                  const std::shared_ptr<ledra::CompositionAsset>& compositeShot,
                  const std::shared_ptr<common::MediaHandler>& mediaHandler,
                  const std::shared_ptr<ledra::Project>& project, const QString& folder);
    /// Waits for the snapshot and deletes its file.
    ~PreRenderTask() override;

    const QUuid& ID() const override { return m_id; }
    const QString& Name() const override { return m_name; }
    const QStringList& Warnings() const override { return m_warnings; }

    /// The snapshot's path once written (waiting for the writer the first time); empty when
    /// it could not be written.
    QString SnapshotPath();
    const QString& Folder() const { return m_folder; }
    /// The rendered media, null until the task finishes.
    const ledra::MediaAssetPtr& VideoMedia() const { return m_videoMedia; }
    const ledra::MediaAssetPtr& AudioMedia() const { return m_audioMedia; }
    std::shared_ptr<ledra::CompositionAsset> Asset() const { return m_asset.lock(); }
    /// The last state the client reported (0 before any).
    qint32 LastClientState() const { return m_lastClientState; }

    void SetCurrentState(State state) override;

public slots:
    void SendStart();
    void OnClientMessage(const kesp::ui::exporter::MsgPtr& message);
    void OnMediaLoaded(const kesp::ledra::MediaAssetPtr& media);

protected:
    void OnStarting() override;
    void OnFinishing() override;
    void OnSuspending() override;
    void OnResuming() override;
    void OnCanceling() override;

private:
    void DisconnectClient();
    void DisconnectMediaHandler();
    void Fail(const QStringList& texts);

    std::weak_ptr<exporter::ClientProcessManager> m_client;
    std::weak_ptr<ledra::CompositionAsset> m_asset;
    std::weak_ptr<ledra::Project> m_project;
    std::weak_ptr<common::MediaHandler> m_mediaHandler;
    qint32 m_lastClientState = 0;
    QString m_snapshotPath;
    QString m_folder;
    std::future<QString> m_snapshot;
    ledra::MediaAssetPtr m_videoMedia;
    ledra::MediaAssetPtr m_audioMedia;
    QStringList m_warnings;
    QUuid m_id;
    QString m_name;
    QMetaObject::Connection m_warningsConnection;
    QMetaObject::Connection m_stoppedConnection;
};

} // namespace kesp::ui::prerender
