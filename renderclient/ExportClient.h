#pragma once

#include "exporter/protocol/Msg.h"

#include <QObject>
#include <QString>
#include <QStringList>

#include <cstdint>
#include <deque>
#include <functional>
#include <memory>

class QIODevice;
class QOffscreenSurface;
class QOpenGLContext;

namespace qvtl {
class QvID;
namespace gl {
class QvRenderContext;
}
} // namespace qvtl
namespace kesp::glarn {
class Glarn;
}
namespace kesp::ledra {
class AbstractAsset;
class AbstractPluginManager;
class AudioVideoSettings;
class CompositionAsset;
class Project;
} // namespace kesp::ledra
namespace kesp::pyxa {
class Pyxa;
}
namespace kesp::tovel {
class Tovel;
}
namespace kesp::ui::common {
class MediaHandler;
}

namespace kesp::ui::exporter {

class ExportDelegate;
class ExportPreset;
class Exporter;

/// The render client's engine room. `Run` connects to the editor on a connection thread of its
/// own and then, on the calling (main) thread, handles the editor's messages in arrival order:
/// Initialize starts the engines, Start sets a task up from its project snapshot and preset,
/// and the task is rendered frame by frame through a frame exporter while Suspend, Resume and
/// Cancel are taken between frames. A Cancel that comes while a Start is set up (its project
/// read, its media opened) is answered at once by the connection thread, and the set-up is
/// dropped when it ends. What the client reports, for one task:
///
///   StateChanged 2, Progress (the share already done)    at set-up, after its warnings
///   VideoInfo, AudioInfo                                 before the first frame of a run
///   Preview                                              at most every 34 ms, and the last frame
///   Progress                                             at most every 501 ms when it grew, and at the end
///   [Error] StateChanged 4                               at the end, the error when something failed
///
/// Every operation that can fail returns false with a user-readable text in `error`.
class ExportClient : public QObject {
    Q_OBJECT

public:
    class Connection;

    ExportClient();
    /// Releases the task and the engines, stops and joins the connection thread (messages
    /// posted before are still sent) and shuts the media library down.
    ~ExportClient() override;

    /// True when the editor ended the conversation by closing the connection; false when no
    /// connection was made within 5000 ms, the initialisation failed or an exception ended it.
    bool Run(const QString& serverName);
    /// With true, `Run` makes the OpenGL context on its thread while the connection is being
    /// made, and the first Initialize takes it (or its failure) instead of making one: the render
    /// client program's start, whose editor sends Initialize only once its own start allows.
    void SetOpenGLWhileConnecting(bool early);

    // The connection (shared with the connection thread).

    /// Queues a copy of one of the messages the client sends (VideoInfo, AudioInfo,
    /// StateChanged, Progress, Preview, Warning, Error) for the connection thread; any other
    /// kind is dropped. Any thread.
    void Post(const Msg& msg);
    /// The messages from the editor not taken yet, in arrival order.
    std::deque<MsgPtr> TakeIncoming();
    /// While idle the connection thread waits long; while rendering it polls.
    void SetIdle(bool idle);
    /// The connection thread's body: connects within `timeoutMs`, then reads and sends until
    /// the connection ends or the client goes.
    void ConnectionThread(const QString& serverName, int timeoutMs);
    /// Queues every complete message `socket` holds; false when the stream is broken.
    bool ReadFrames(QIODevice& socket);

    /// Qt's default surface: OpenGL 3.2, core profile, swap interval 0.
    static void SetDefaultSurfaceFormat();

    // Engine start-up, in this order (1, 3 and 4 can fail).
    bool InitializeOpenGL(QString* error);
    /// Sets the application's name and version; throws std::runtime_error "invalid product
    /// edition" for codes other than 5000 and 6000.
    void SetEdition(int edition);
    bool InitializeMediaEngine(QString* error);
    bool InitializeAudioEngine(QString* error);
    void InitializePlugins();
    void InitializeParticles();
    void InitializeRenderer();
    void InitializeMediaHandler();
    std::shared_ptr<ledra::AbstractPluginManager> PluginManager() const;
    /// Whether a media-library start-up result counts as started (0, 41, 42, 43, 46).
    static bool IsMediaStartupAccepted(int result);
    /// An installation folder entry as the engines take it: null stays null, a folder that
    /// does not exist becomes empty.
    static QString ExistingFolderOrEmpty(const QString& folder);

    // Task set-up.
    bool LoadProject(const QString& path, QString* error);
    bool OpenProject(const QString& path, const qvtl::QvID& timelineId, QString* error);
    bool SetUpPreRenderTask(const QString& outputPath, quint64 spaceLimitMB, QString* error, QStringList* warnings);
    bool SetUpPreRender(const QString& folder, quint64 spaceLimitMB, QString* error);
    bool SetUpExport(const QString& outputPath, const qvtl::QvID& clipId, const QString& presetPath,
                     bool attachMediaProxies, QString* error, QStringList* warnings);
    bool LoadPreset(const QString& path, QString* error);
    bool CreateDelegate(const QString& outputPath, const ledra::AudioVideoSettings& settings, QString* error,
                        QStringList* warnings);
    bool SetUpCompositionExport(const std::shared_ptr<ledra::CompositionAsset>& composition, const qvtl::QvID& layerId,
                                QString* error);
    bool SetUpSequenceExport(const qvtl::QvID& clipId, QString* error);
    bool LoadMedia(bool attachMediaProxies, QString* error, QStringList* warnings);
    void ReleaseTask();

    /// The wall clock in milliseconds that spaces previews and progress; tests replace it.
    void SetClock(std::function<std::int64_t()> clock);
    /// Called by Run on its own thread once the connection attempt has ended, before Run looks
    /// at its outcome; tests use it to order the editor's close against the run loop.
    void SetAttemptEndedHook(std::function<void()> hook);
    /// Whether the connection thread holds a connection to the editor now. Any thread.
    bool IsConnected() const;

private:
    struct Private;
    /// False when the run must end (a failed initialisation).
    bool HandleMessage(const MsgPtr& msg);
    void StartTask(const Msg& msg);
    /// Ends the set-up of a Start, during which the connection thread answers a Cancel itself;
    /// true when it did: the set-up is then dropped without a word.
    bool EndSetUp();
    /// Ends a Start whose set-up failed: no task is left, the error is posted, and a task that
    /// ran before the Start (`endsATask`) is told to have ended.
    void FailStart(const QString& text, bool endsATask);
    void FrameStep();
    void PostState(int state);
    void PostError(const QString& text);
    void PostProgress(int percent);
    int Percent() const;
    void SendOutgoing(QIODevice& socket, bool socketConnected);

    std::unique_ptr<Private> d;
};

} // namespace kesp::ui::exporter
