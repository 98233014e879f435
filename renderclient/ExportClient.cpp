/*
 * Renders export and pre-render tasks for a peer reached over a local socket. A connection thread
 * turns bytes into messages and messages into bytes, while the run loop takes the incoming queue
 * in batches, sets a task up and renders one frame per turn, so messages are handled between
 * frames. Initialize has to succeed before a Start is accepted: it builds the engines, which later
 * tasks share, whereas the project, delegate and exporter belong to one task and go with it. The
 * two threads meet only in the connection's state, and a Cancel that arrives during a set-up is
 * answered by the connection thread itself.
 */
#include "renderclient/ExportClient.h"

#include "common/ComThreadPool.h"
#include "common/application/KespApplication.h"
#include "common/graphics/GlewLoader.h"
#include "common/settings/EditionConstants.h"
#include "common/settings/KespUserPref.h"
#include "engines/glarn/Glarn.h"
#include "engines/glarn/GlarnOpenGLInfo.h"
#include "engines/glarn/GlarnVideoMemory.h"
#include "engines/ledra/assets/CompositionAsset.h"
#include "engines/ledra/assets/ImageAsset.h"
#include "engines/ledra/assets/MediaAsset.h"
#include "engines/ledra/assets/PreRenders.h"
#include "engines/ledra/core/Enumerations.h"
#include "engines/ledra/media/MediaManager.h"
#include "engines/ledra/project/Project.h"
#include "engines/ledra/project/ProjectHelper.h"
#include "engines/ledra/sequence/EditorSequence.h"
#include "engines/ledra/text/FontCache.h"
#include "engines/ledra/xml/InvalidProjectVersionException.h"
#include "engines/ledra/xml/XmlDocument.h"
#include "engines/pyxa/Pyxa.h"
#include "engines/qvmedia/QvMediaStartup.h"
#include "engines/tovel/Tovel.h"
#include "engines/zelk/PluginManager.h"
#include "exporter/presets/ExportPreset.h"
#include "exporter/protocol/AudioInfoMsg.h"
#include "exporter/protocol/CancelMsg.h"
#include "exporter/protocol/ErrorMsg.h"
#include "exporter/protocol/InitializeMsg.h"
#include "exporter/protocol/MsgReader.h"
#include "exporter/protocol/PreviewMsg.h"
#include "exporter/protocol/ProgressMsg.h"
#include "exporter/protocol/ResumeMsg.h"
#include "exporter/protocol/ServerAddress.h"
#include "exporter/protocol/StartMsg.h"
#include "exporter/protocol/StateChangedMsg.h"
#include "exporter/protocol/SuspendMsg.h"
#include "exporter/protocol/VideoInfoMsg.h"
#include "exporter/protocol/WarningMsg.h"
#include "exporter/writers/ExportDelegate.h"
#include "platform/WakeableWait.h"
#include "projectio/MediaHandler.h"
#include "projectio/ProjectPaths.h"
#include "qvtl/QvID.h"
#include "qvtl/gl/QvRenderContext.h"
#include "render/ParticleSprites.h"
#include "renderclient/Exporter.h"
#include "renderclient/PreRenderExportDelegate.h"
#include "renderclient/SequenceUtilities.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QLocalSocket>
#include <QOffscreenSurface>
#include <QOpenGLContext>
#include <QSurfaceFormat>
#include <QUuid>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <condition_variable>
#include <future>
#include <map>
#include <mutex>
#include <new>
#include <stdexcept>
#include <thread>

namespace kesp::ui::exporter {

/// The state the connection thread and the run loop share: two message queues with their locks,
/// three condition variables and four flags. Neither side holds a lock while it works on
/// messages; the queues are handed over whole.
class ExportClient::Connection {
public:
    // Started by `Run` and joined in the client's destructor, so it may still be running after
    // `Run` has returned.
    std::thread thread;
    // True from the moment the connection is made until the connection thread leaves its loop; the
    // run loop lasts exactly as long as this holds.
    std::atomic<bool> connected{false};
    std::mutex startupMutex;
    std::condition_variable connectedCondition;
    std::condition_variable incomingCondition;
    std::condition_variable outgoingCondition;
    // Ends the connection thread's wait for bytes when a message is posted or the thread is to
    // stop, so that neither way waits for the other's time to run out.
    platform::WakeableWait wait;
    // Set by the destructor alone. The connection thread then leaves its loop and sends what is
    // still queued before it ends.
    std::atomic<bool> stopRequested{false};
    // Chooses how long the connection thread waits in one turn: 250 ms while nothing renders, 16
    // ms or less while a task runs.
    std::atomic<bool> idle{true};
    // Says whether `incoming` holds anything. It changes under the incoming mutex together with
    // the queue, and is atomic so that the run loop can look at it between frames without taking
    // the lock.
    std::atomic<bool> incomingAvailable{false};
    std::deque<MsgPtr> incoming;
    std::mutex incomingMutex;
    // Under the incoming mutex: the run loop is setting a task up (reading its project, opening
    // its media), and the connection thread has answered a Cancel that came meanwhile.
    bool settingUp = false;
    bool cancelledDuringSetUp = false;
    std::deque<MsgPtr> outgoing;
    std::mutex outgoingMutex;
    MsgReader reader; // the connection thread's only
    // Becomes true whether the attempt succeeded or failed. `Run` waits for this rather than for
    // `connected`, which may already be false again if the peer closed at once.
    bool attemptEnded = false; // under the start-up mutex
    bool reached = false; // under the start-up mutex: the attempt made a connection
    std::function<void()> attemptEndedHook; // the run loop's own
};

namespace {

constexpr int kConnectTimeoutMs = 5000;
constexpr int kWriteTimeoutMs = 30000;
// Shortest time between the starts of two previewed frames, which allows about 29 previews a
// second (1000 / 34). The last frame is previewed regardless.
constexpr std::int64_t kPreviewSpacingMs = 34;
// Shortest time between two looks at the progress while frames render; the last frame is exempt.
constexpr std::int64_t kProgressSpacingMs = 501;
const char* const kOfflineMediaImage = ":/watermarks/OfflineMedia/offline-media300.png";

// A null id becomes `QvID::Null()`, the value the set-up functions compare with to tell a whole
// shot or sequence from a single layer or clip.
qvtl::QvID ToQvID(const QUuid& uuid)
{
    if (uuid.isNull())
        return qvtl::QvID::Null();
    return qvtl::QvID(uuid.toString(QUuid::WithoutBraces).toStdString().c_str());
}

// Copies a message as its concrete type `T`. The cast is unchecked, so the caller must have
// matched `Type()` with `T::TypeId` first.
template <typename T>
MsgPtr CopyAs(const Msg& msg)
{
    return std::make_shared<T>(static_cast<const T&>(msg));
}

QString Translate(const char* text) { return QCoreApplication::translate("ExportClient", text); }

} // namespace

// Apart from `connection`, these members belong to the thread that calls `Run`. The engines live
// from Initialize to the destructor; the project, asset, preset, delegate and exporter are filled
// by a Start and dropped by `ReleaseTask`.
struct ExportClient::Private {
    Connection connection;
    std::unique_ptr<QOpenGLContext> context;
    std::unique_ptr<QOffscreenSurface> surface;

    std::shared_ptr<tovel::Tovel> audioEngine;
    std::shared_ptr<ledra::AbstractPluginManager> pluginManager;
    std::shared_ptr<pyxa::Pyxa> particles;
    std::shared_ptr<qvtl::gl::QvRenderContext> renderContext;
    std::shared_ptr<glarn::Glarn> renderer;
    std::shared_ptr<common::MediaHandler> mediaHandler;
    bool initialized = false;
    int edition = 0;
    // The OpenGL start `Run` made while the connection was being made, for the first Initialize.
    bool openGLWhileConnecting = false;
    // True while the result of the early OpenGL start waits in `openGLReady` and `openGLError`.
    // The first Initialize uses it up, so a later one starts OpenGL itself.
    bool openGLStarted = false;
    bool openGLReady = false;
    QString openGLError;
    // The picture of offline media, read by `Run` on a thread of its own while the connection is
    // being made: the first image read scans Qt's image format plug-ins, which takes longer than
    // the rest of the renderer's start.
    std::future<QImage> offlineMediaImage;

    std::shared_ptr<ledra::Project> project;
    std::shared_ptr<ledra::AbstractAsset> asset; // null: the editing sequence
    std::shared_ptr<ExportPreset> preset;
    std::shared_ptr<ExportDelegate> delegate;
    std::shared_ptr<Exporter> exporter;

    // The frames of a task are the half-open range from `firstFrame` up to but not including
    // `endFrame`. A task that starts at 100 and resumes with offset 20 has `currentFrame` 120, and
    // `currentFrame - resumeOffset` gives 100 again until the first frame of this run is done.
    qint32 firstFrame = 0;
    qint32 resumeOffset = 0;
    qint32 currentFrame = 0;
    // The set-up fills this with the length of the shot or sequence; an end above zero in the
    // Start message then replaces it.
    qint32 endFrame = 0;

    // The run loop's own.
    bool rendering = false;
    // The last task reached its end. A Resume read after that is answered with state 4 instead of
    // 2.
    bool finished = false;
    // The highest percentage `FrameStep` has posted since `Begin`; only a higher one is posted
    // after it.
    quint8 lastPercent = 0;
    std::int64_t lastPreviewTime = 0;
    std::int64_t lastProgressTime = 0;
    QString errorText;
    // Gives milliseconds, of which only differences are used. With the default clock the first
    // frame of the first task is previewed, since `lastPreviewTime` starts at 0.
    std::function<std::int64_t()> clock = [] { return QDateTime::currentMSecsSinceEpoch(); };
};

// Neither object is usable yet: `InitializeOpenGL` creates the native context and surface.
ExportClient::ExportClient()
    : d(std::make_unique<Private>())
{
    d->context = std::make_unique<QOpenGLContext>();
    d->surface = std::make_unique<QOffscreenSurface>();
}

// Tears down from the users to what they use: the task first, then the engines while the OpenGL
// context is still current, then the surface and the context. The connection thread uses
// `d->connection` and has to be joined before `d` goes.
ExportClient::~ExportClient()
{
    ReleaseTask();
    d->mediaHandler.reset();
    d->renderer.reset();
    d->renderContext.reset();
    d->particles.reset();
    d->pluginManager.reset();
    d->audioEngine.reset();
    // A context that was never created, as when no Initialize came, has nothing to release.
    if (d->context->isValid())
        d->context->doneCurrent();
    d->surface.reset();
    d->context.reset();
    // The thread is not joinable when `Run` was never called. The flag is set before the two
    // wake-ups, so a thread that wakes finds it set and does not go back to waiting.
    if (d->connection.thread.joinable()) {
        d->connection.stopRequested = true;
        d->connection.outgoingCondition.notify_one();
        d->connection.wait.Wake();
        d->connection.thread.join();
    }
    // Comes last, after the engines that may hold media are gone. The check covers a client whose
    // media engine was never started or was already shut down after a failed start.
    if (tso::media::QvMediaIsInitialized())
        tso::media::QvMediaShutdown();
}

// Has to be called before `Run`, which reads the setting once, right after it starts the
// connection thread.
void ExportClient::SetOpenGLWhileConnecting(bool early) { d->openGLWhileConnecting = early; }

void ExportClient::SetClock(std::function<std::int64_t()> clock) { d->clock = std::move(clock); }

// The hook runs on the thread of `Run`, once the connection attempt has ended, whichever way it
// ended.
void ExportClient::SetAttemptEndedHook(std::function<void()> hook) { d->connection.attemptEndedHook = std::move(hook); }

bool ExportClient::IsConnected() const { return d->connection.connected; }

// Sets the application's default format rather than that of one surface. Swap interval 0 keeps
// buffer swaps from waiting for the display's refresh.
void ExportClient::SetDefaultSurfaceFormat()
{
    QSurfaceFormat format;
    format.setVersion(3, 2);
    format.setProfile(QSurfaceFormat::CoreProfile);
    format.setSwapInterval(0);
    QSurfaceFormat::setDefaultFormat(format);
}

// --- The connection ---

void ExportClient::Post(const Msg& msg)
{
    // Callers post messages that live on their own stack, so the queue needs a copy of the full
    // concrete type. Both threads may come here: `ReadFrames` posts the answer to a Cancel from
    // the connection thread.
    MsgPtr copy;
    switch (msg.Type()) {
    case VideoInfoMsg::TypeId: copy = CopyAs<VideoInfoMsg>(msg); break;
    case AudioInfoMsg::TypeId: copy = CopyAs<AudioInfoMsg>(msg); break;
    case StateChangedMsg::TypeId: copy = CopyAs<StateChangedMsg>(msg); break;
    case ProgressMsg::TypeId: copy = CopyAs<ProgressMsg>(msg); break;
    case PreviewMsg::TypeId: copy = CopyAs<PreviewMsg>(msg); break;
    case WarningMsg::TypeId: copy = CopyAs<WarningMsg>(msg); break;
    case ErrorMsg::TypeId: copy = CopyAs<ErrorMsg>(msg); break;
    // Only the seven kinds the client sends are queued; anything else is dropped.
    default: return;
    }
    {
        std::lock_guard<std::mutex> lock(d->connection.outgoingMutex);
        d->connection.outgoing.push_back(std::move(copy));
    }
    // The connection thread sleeps either on the condition or in the wakeable wait, depending on
    // `CanWake`, so both are signalled.
    d->connection.outgoingCondition.notify_one();
    d->connection.wait.Wake();
}

// Swaps the whole queue out, which holds the lock only briefly however many messages there are.
// The flag is cleared under the same lock, so a message pushed right afterwards sets it again and
// is not overlooked.
std::deque<MsgPtr> ExportClient::TakeIncoming()
{
    std::lock_guard<std::mutex> lock(d->connection.incomingMutex);
    std::deque<MsgPtr> taken;
    taken.swap(d->connection.incoming);
    d->connection.incomingAvailable = false;
    return taken;
}

// The connection thread reads this at the start of its next turn; a wait already begun keeps its
// length.
void ExportClient::SetIdle(bool idle) { d->connection.idle.exchange(idle); }

// Returns false when the reader found the stream broken. Messages it handed over before the break
// are queued all the same. Runs on the connection thread.
bool ExportClient::ReadFrames(QIODevice& socket)
{
    Connection& c = d->connection;
    std::vector<MsgPtr> messages;
    const bool intact = c.reader.ReadAvailable(socket, messages);
    if (!messages.empty()) {
        bool answered = false;
        {
            std::lock_guard<std::mutex> lock(c.incomingMutex);
            for (MsgPtr& msg : messages) {
                // Only the first Cancel of a set-up is taken here. A second one is queued like any
                // other message, and the run loop answers it once the set-up is over.
                if (msg->Type() == CancelMsg::TypeId && c.settingUp && !c.cancelledDuringSetUp) {
                    // A set-up takes as long as its project and media take to read: the Cancel
                    // is answered now, and the run loop drops the set-up when it ends. A Suspend
                    // or Resume that came during the set-up is for the task the Cancel ends.
                    c.cancelledDuringSetUp = true;
                    answered = true;
                    // If Suspend, Cancel and Start arrive in that order during a set-up, the
                    // Suspend is removed here, the Cancel is not queued, and the Start stays for
                    // the run loop to handle next.
                    c.incoming.erase(std::remove_if(c.incoming.begin(), c.incoming.end(),
                                                    [](const MsgPtr& queued) {
                                                        return queued->Type() == SuspendMsg::TypeId
                                                            || queued->Type() == ResumeMsg::TypeId;
                                                    }),
                                     c.incoming.end());
                    continue;
                }
                c.incoming.push_back(std::move(msg));
            }
            // Computed from the queue rather than set to true: a Cancel that was answered here may
            // have been the only message, and then there is nothing for the run loop to fetch.
            c.incomingAvailable = !c.incoming.empty();
        }
        // `Post` takes the outgoing lock, so it is called after the incoming one is released; the
        // two are never held together.
        if (answered)
            PostState(4);
        c.incomingCondition.notify_all();
    }
    return intact;
}

// Runs on the connection thread. The queue is swapped out first, so the run loop can go on posting
// while a slow peer is being written to. Without a connection the messages are taken and dropped,
// not kept for later.
void ExportClient::SendOutgoing(QIODevice& device, bool socketConnected)
{
    std::deque<MsgPtr> local;
    {
        std::lock_guard<std::mutex> lock(d->connection.outgoingMutex);
        local.swap(d->connection.outgoing);
    }
    auto* socket = qobject_cast<QLocalSocket*>(&device);
    for (const MsgPtr& msg : local) {
        // Looked at again for each message, because the peer may leave between two writes; what
        // remains of the batch is then dropped.
        if (!socketConnected || !socket || !socket->isValid() || socket->state() != QLocalSocket::ConnectedState)
            continue; // dropped
        const QByteArray frame = MsgReader::BuildFrame(*msg);
        if (frame.isEmpty())
            continue;
        // No event loop runs on this thread, so the bytes have to be pushed out by hand. Each
        // message gets up to 30 seconds to be written.
        socket->write(frame);
        socket->flush();
        socket->waitForBytesWritten(kWriteTimeoutMs);
    }
}

// The socket lives on this thread's stack, because a Qt socket may be used only on the thread it
// belongs to. The method ends when the attempt fails, the peer leaves, a broken frame arrives or a
// stop is requested.
void ExportClient::ConnectionThread(const QString& serverName, int timeoutMs)
{
    Connection& c = d->connection;
    QLocalSocket socket;
    // A server that is not there yet is asked again until the time is up.
    QElapsedTimer clock;
    clock.start();
    bool connected = false;
    for (;;) {
        socket.connectToServer(ServerAddress(QUuid(serverName)), QIODevice::ReadWrite);
        const qint64 left = timeoutMs - clock.elapsed();
        if (left > 0 && socket.waitForConnected(int(left))) {
            connected = true;
            break;
        }
        // Brings the socket back to the unconnected state, so that the next round can call
        // `connectToServer` again.
        socket.abort();
        // Stops when the 50 ms pause would use up the time: with a limit of 5000 ms, an attempt
        // refused at 4960 ms is the last one.
        if (clock.elapsed() + 50 >= timeoutMs || c.stopRequested)
            break;
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    // `reached` stays false here, which is how `Run` learns that no connection was made.
    if (!connected) {
        {
            std::lock_guard<std::mutex> lock(c.startupMutex);
            c.attemptEnded = true;
        }
        c.connectedCondition.notify_all();
        return;
    }
    {
        // The three flags change under one lock, so `Run`, woken by `attemptEnded`, sees the
        // matching value of `reached`.
        std::lock_guard<std::mutex> lock(c.startupMutex);
        c.connected = true;
        c.reached = true;
        c.attemptEnded = true;
    }
    c.connectedCondition.notify_all();

    while (socket.isValid() && !c.stopRequested) {
        // Read once per turn, so every wait within the turn goes by the same value.
        const bool idle = c.idle;
        if (c.wait.CanWake()) {
            // One wait for both ways: bytes that come in and a message posted end it at once.
            // Bytes already held are read at once only when they make up a whole frame; the rest
            // of a frame arrives through the wait, which also notices a peer that went away.
            bool arrived = c.reader.HasWholeFrame(socket);
            if (!arrived) {
                // Waits for bytes or a wake-up, at most 16 ms while a task renders.
                // `waitForReadyRead(0)` then makes the socket take in the bytes the descriptor
                // reported; when it brings none, as with a peer that closed, the state check at
                // the end of the turn decides.
                const int outcome = c.wait.Wait(socket.socketDescriptor(), idle ? 250 : 16);
                arrived = (outcome & platform::WakeableWait::Readable) && socket.waitForReadyRead(0);
            }
            if (arrived && !ReadFrames(socket)) {
                // The bytes after a broken frame cannot be trusted to start one.
                socket.abort();
                break;
            }
            SendOutgoing(socket, true);
        } else {
            // Bytes already held are read at once only when they make up a whole frame: the rest
            // of a frame that came in parts of its bytes arrives only while the socket is waited
            // on, which is also where a peer that went away is noticed.
            const bool arrived = c.reader.HasWholeFrame(socket) || socket.waitForReadyRead(idle ? 250 : 1);
            if (arrived) {
                if (!ReadFrames(socket)) {
                    socket.abort();
                    break;
                }
            } else {
                {
                    std::unique_lock<std::mutex> lock(c.outgoingMutex);
                    // The predicate is checked before sleeping, so a message posted since the last
                    // send is not waited past. The wait is kept short during a task because the
                    // socket is not watched meanwhile.
                    c.outgoingCondition.wait_for(lock, std::chrono::milliseconds(idle ? 250 : 16),
                                                 [&c] { return !c.outgoing.empty() || c.stopRequested; });
                }
                SendOutgoing(socket, true);
            }
        }
        if (socket.state() != QLocalSocket::ConnectedState)
            break;
    }
    // Lets the last messages out on a requested stop. An Initialize that failed posts its error
    // and makes `Run` return, and the destructor may follow before the loop has sent it.
    if (c.stopRequested)
        SendOutgoing(socket, socket.state() == QLocalSocket::ConnectedState);
    {
        std::lock_guard<std::mutex> lock(c.startupMutex);
        c.connected = false;
    }
    c.connectedCondition.notify_all();
    {
        // Holding the lock for a moment closes the gap between the run loop's check of `connected`
        // and its going to sleep. Without it the notification could fall into that gap, and the
        // loop would notice the end only after its one-second limit.
        std::lock_guard<std::mutex> lock(c.incomingMutex); // a waiter checks under this lock
    }
    c.incomingCondition.notify_all();
}

// --- The run loop ---

void ExportClient::PostState(int state)
{
    // The states are posted as follows: 1 after a successful Initialize, 2 when a task starts or
    // resumes, 3 in answer to a Suspend, 4 when a task ends or is cancelled and when an exception
    // ends `Run`.
    StateChangedMsg msg;
    msg.state = state;
    Post(msg);
}

void ExportClient::PostError(const QString& text)
{
    ErrorMsg msg;
    msg.text = text;
    Post(msg);
}

void ExportClient::PostProgress(int percent)
{
    ProgressMsg msg;
    msg.percent = quint8(percent);
    Post(msg);
}

// Share of the range already rendered, rounded to a whole number between 0 and 100. With frames
// 100 to 300 and `currentFrame` 150 it is 50 / 200, so 25. The subtraction is done in doubles,
// where two 32-bit frame numbers cannot overflow, and an empty range counts as complete instead of
// dividing by zero.
int ExportClient::Percent() const
{
    const double span = double(d->endFrame) - double(d->firstFrame);
    if (span <= 0)
        return 100;
    const double share = (double(d->currentFrame) - double(d->firstFrame)) / span * 100.0;
    return int(std::clamp(std::round(share), 0.0, 100.0));
}

// Returns true when a connection was made and later ended, and false when none was made, an
// Initialize failed or an exception came out of the loop. The caller's thread becomes the run
// loop, and the OpenGL context is current on it.
bool ExportClient::Run(const QString& serverName)
{
    Connection& c = d->connection;
    try {
        // The name is copied into the thread, which may outlive the caller's string because it is
        // joined only in the destructor.
        c.thread = std::thread([this, serverName] { ConnectionThread(serverName, kConnectTimeoutMs); });
        d->offlineMediaImage =
            std::async(std::launch::async, [] { return QImage(QString::fromLatin1(kOfflineMediaImage)); });
        // The editor sends Initialize once its own start lets it take the connection: the
        // OpenGL context, which needs nothing from the editor, is made meanwhile.
        if (d->openGLWhileConnecting) {
            // A failure is kept, not reported, since there may be no connection yet; the first
            // Initialize posts it.
            d->openGLReady = InitializeOpenGL(&d->openGLError);
            d->openGLStarted = true;
        }
        bool reached = false;
        {
            std::unique_lock<std::mutex> lock(c.startupMutex);
            // Needs no time limit of its own: the connection thread ends its attempt either way,
            // after about five seconds at the latest.
            c.connectedCondition.wait(lock, [&c] { return c.attemptEnded; });
            reached = c.reached;
        }
        if (c.attemptEndedHook)
            c.attemptEndedHook();
        // A connection the editor has closed already still had an editor: that ends with true
        // below, never as a connection that was not made.
        if (!reached)
            return false;
        while (c.connected) {
            if (!d->rendering) {
                std::unique_lock<std::mutex> lock(c.incomingMutex);
                // Reached only while nothing renders, including a suspended task. The limit of one
                // second is a fallback; normally a message or the end of the connection ends the
                // wait.
                c.incomingCondition.wait_for(lock, std::chrono::seconds(1),
                                             [&c] { return !c.connected || c.incomingAvailable; });
            }
            if (c.incomingAvailable) {
                // The whole batch is handled before the next frame, so a Suspend and a Resume that
                // arrive together cost no frame.
                for (const MsgPtr& msg : TakeIncoming())
                    if (!HandleMessage(msg))
                        return false; // the initialisation failed: the rest is dropped
            }
            // One frame per turn, so a Cancel, Suspend or new Start waits for one frame at most.
            if (d->rendering && c.connected)
                FrameStep();
        }
        return true;
    } catch (const std::bad_alloc&) {
        // After an exception the error goes out before state 4, so the peer has the reason when it
        // learns of the end. Without a connection nothing is posted.
        if (c.connected) {
            PostError(Translate("There is not enough memory available to continue exporting.\nPlease close some "
                                "other applications and try again."));
            PostState(4);
        }
    } catch (const std::exception& e) {
        if (c.connected) {
            PostError(Translate("A fatal error occured (%1).\nPlease try again.").arg(QString::fromUtf8(e.what())));
            PostState(4);
        }
    }
    return false;
}

// Returns false only for an Initialize that failed, which ends `Run`. A Start that fails is
// reported to the peer and the client stays ready for another.
bool ExportClient::HandleMessage(const MsgPtr& msg)
{
    switch (msg->Type()) {
    case InitializeMsg::TypeId: {
        const int edition = static_cast<const InitializeMsg&>(*msg).edition;
        d->errorText.clear();
        bool openGLReady = false;
        // The result of the early start counts once: the flag is cleared, and a second Initialize
        // goes through `InitializeOpenGL` again.
        if (d->openGLStarted) {
            openGLReady = d->openGLReady;
            d->errorText = d->openGLError;
            d->openGLStarted = false;
        } else {
            openGLReady = InitializeOpenGL(&d->errorText);
        }
        if (!openGLReady) {
            PostError(d->errorText);
            return false;
        }
        // Comes before the engines, because the plug-in host and the renderer are given the
        // application name that this sets.
        SetEdition(edition);
        if (!InitializeMediaEngine(&d->errorText) || !InitializeAudioEngine(&d->errorText)) {
            PostError(d->errorText);
            return false;
        }
        // The order matters: the plug-in host takes the audio engine, the renderer takes the
        // sprites of the particle engine, and the media handler takes the audio engine as its
        // playback library.
        InitializePlugins();
        InitializeParticles();
        InitializeRenderer();
        InitializeMediaHandler();
        d->initialized = true;
        PostState(1);
        return true;
    }
    case StartMsg::TypeId: StartTask(*msg); return true;
    case SuspendMsg::TypeId: {
        const bool wasRendering = d->rendering;
        PostState(3);
        SetIdle(d->exporter || !wasRendering);
        // The exporter and `currentFrame` are kept, so a Resume goes on with the next frame.
        // Without an exporter there is nothing to pause, and the Suspend is still answered with
        // state 3.
        if (d->exporter)
            d->rendering = false;
        return true;
    }
    case ResumeMsg::TypeId: {
        const bool wasRendering = d->rendering;
        if (d->exporter)
            d->rendering = true;
        // The task may have ended before the Resume was read; `finished` then tells the peer so
        // with state 4.
        PostState(d->finished ? 4 : 2);
        SetIdle(!wasRendering && !d->exporter);
        return true;
    }
    // A Cancel gets here when no set-up was under way, or as the second one during a set-up. It is
    // handled between frames, so the frame in progress is completed first.
    case CancelMsg::TypeId: {
        if (d->rendering) {
            if (!d->exporter->Finish(&d->errorText))
                PostError(d->errorText);
            d->rendering = false;
        }
        ReleaseTask();
        PostState(4);
        SetIdle(true);
        return true;
    }
    default: return true; // not the client's to handle
    }
}

// Closes the period in which the connection thread answers a Cancel itself. The flags are read and
// cleared under one lock, so a Cancel falls either before this point, answered there and acted on
// here, or after it, queued for the run loop. When this returns true the caller must stop without
// posting anything.
bool ExportClient::EndSetUp()
{
    bool cancelled = false;
    {
        std::lock_guard<std::mutex> lock(d->connection.incomingMutex);
        cancelled = d->connection.cancelledDuringSetUp;
        d->connection.settingUp = false;
        d->connection.cancelledDuringSetUp = false;
    }
    if (cancelled) {
        // Answered already: nothing of the set-up is reported, and nothing of it is kept.
        ReleaseTask();
        d->rendering = false;
        SetIdle(true);
    }
    return cancelled;
}

// A set-up that was cancelled meanwhile reports no error, because the peer already has its answer.
// State 4 is posted only if a task existed before the Start; a failed first Start gets the error
// alone. A call made after the set-up was closed finds no Cancel and goes straight on.
void ExportClient::FailStart(const QString& text, bool endsATask)
{
    if (EndSetUp())
        return;
    // The set-up has replaced the project, the preset or the frame exporter of whatever ran
    // before: nothing of a task is left to step, and a task that was running has ended.
    ReleaseTask();
    d->rendering = false;
    PostError(text);
    if (endsATask)
        PostState(4);
    SetIdle(true);
}

// Opens the project, sets up the exporter, works out the first frame and then leaves the rendering
// to `FrameStep`. Warnings are collected and posted only after `EndSetUp`, so a cancelled set-up
// sends none.
void ExportClient::StartTask(const Msg& message)
{
    const auto& msg = static_cast<const StartMsg&>(message);
    QString& error = d->errorText;
    error.clear();
    if (!d->initialized) {
        // The engines do not exist before a successful Initialize.
        PostError(Translate("The render client is not initialized."));
        return;
    }
    // Noted before the set-up replaces the exporter, since afterwards it can no longer be told
    // whether a task was there.
    const bool hadTask = d->rendering || d->exporter;
    {
        std::lock_guard<std::mutex> lock(d->connection.incomingMutex);
        // From here until `EndSetUp` the connection thread answers the first Cancel itself,
        // because the run loop is busy and would not read it.
        d->connection.settingUp = true;
        d->connection.cancelledDuringSetUp = false;
    }
    d->renderer->SetHardwareVideoDecodingEnabled(common::KespUserPref::HardwareVideoDecodingEnabled());
    if (!OpenProject(msg.projectPath, ToQvID(msg.timelineId), &error)) {
        FailStart(error, hadTask);
        return;
    }
    QStringList warnings;
    // This literal in place of a preset path asks for a pre-render; any other value is read as the
    // path of a preset file.
    const bool preRender = msg.presetPath == QLatin1String("PreRenderPreset");
    if (preRender) {
        // Its warnings are not sent, and it has no preview.
        if (!SetUpPreRenderTask(msg.outputPath, msg.diskSpaceLimitMB, &error, &warnings)) {
            FailStart(error, hadTask);
            return;
        }
    } else if (!SetUpExport(msg.outputPath, ToQvID(msg.clipId), msg.presetPath, msg.useProxies, &error, &warnings)) {
        FailStart(error, hadTask);
        return;
    }
    if (EndSetUp())
        return;
    for (const QString& text : preRender ? QStringList() : warnings) {
        WarningMsg warning;
        warning.text = text;
        Post(warning);
    }
    if (preRender) {
    } else if (d->exporter->InitPreview(msg.taskId, msg.previewWidth, msg.previewHeight, &error)) {
        // The message gives the frame's place in the range: with `firstFrame` 100 and
        // `currentFrame` 130 it is 30. `currentFrame` moves on only after `RenderFrame` returns,
        // so a signal raised during rendering names the frame being rendered.
        connect(d->exporter.get(), &Exporter::HasPreview, this, [this] {
            PreviewMsg preview;
            preview.frameOffset = qint32(qint64(d->currentFrame) - d->firstFrame);
            Post(preview);
        });
    } else {
        // A preview that cannot be set up costs only a warning; the export goes on without it.
        WarningMsg warning;
        warning.text = error;
        Post(warning);
    }
    d->firstFrame = msg.startFrame;
    // Zero or less keeps the full length found by the set-up.
    if (msg.endFrame > 0)
        d->endFrame = msg.endFrame;
    d->exporter->SetFrameRange(d->firstFrame, d->endFrame);
    // The first frame of this run, added in 64 bits (both numbers come from the peer) and kept
    // between the range's first frame and its end; the offset is what lies between them.
    const qint64 current = std::clamp(qint64(msg.startFrame) + qint64(msg.resumeOffset), qint64(d->firstFrame),
                                      std::max(qint64(d->firstFrame), qint64(d->endFrame)));
    // With start 100 and end 300, a resume offset of 20 gives frame 120 and offset 20. An offset
    // of 500 is held at frame 300, which counts below as a task already complete, and a negative
    // one gives frame 100. The upper bound is never below the lower one, as `std::clamp` requires,
    // even for an empty range.
    d->currentFrame = qint32(current);
    d->resumeOffset = qint32(current - d->firstFrame);
    connect(d->exporter.get(), &Exporter::Warning, this, [this](const QString& text) {
        WarningMsg warning;
        warning.text = text;
        Post(warning);
    });
    if (d->endFrame <= d->firstFrame) {
        // An empty range: nothing to render, and no share of it to count.
        FailStart(Translate("The range of frames to export is empty."), hadTask);
        return;
    }
    // The state goes out before the first percentage, which for a resumed task is already above
    // zero: frame 120 of 100 to 300 gives 10.
    PostState(2);
    PostProgress(Percent());
    d->finished = false;
    if (d->currentFrame >= d->endFrame) {
        // A resumed task that had already written every frame.
        ReleaseTask();
        d->finished = true;
        PostState(4);
        SetIdle(true);
        return;
    }
    d->rendering = true;
    SetIdle(false);
}

// Renders `currentFrame`, moves on by one and, after the last frame, finishes the files and ends
// the task. Needs an exporter whose range is set, as `StartTask` leaves it.
void ExportClient::FrameStep()
{
    QString& error = d->errorText;
    // Shared by a failed `Begin` and a failed frame: the error goes out before state 4.
    const auto stop = [this](const QString& text) {
        d->rendering = false;
        PostError(text);
        PostState(4);
        SetIdle(true);
    };
    // True only before the first frame of this run, since `currentFrame` grows and the offset does
    // not. A task resumed after a Suspend therefore does not begin again. The sum is done in 64
    // bits to stay clear of overflow.
    if (qint64(d->currentFrame) - d->resumeOffset == d->firstFrame) {
        if (d->delegate) {
            if (d->delegate->HasVideo()) {
                VideoInfoMsg info;
                info.text = d->delegate->VideoDescription();
                Post(info);
            }
            if (d->delegate->HasAudio()) {
                AudioInfoMsg info;
                info.text = d->delegate->AudioDescription();
                Post(info);
            }
        }
        if (!d->exporter->Begin(&error)) {
            stop(error);
            return;
        }
        d->lastPercent = 0;
    }
    const bool isLast = d->currentFrame + 1 == d->endFrame;
    const std::int64_t now = d->clock();
    // The last frame is previewed regardless of time. Otherwise, after a preview at 1000 ms, a
    // frame starting at 1020 is skipped and one starting at 1040 is shown.
    bool preview = isLast;
    if (!preview && now - d->lastPreviewTime >= kPreviewSpacingMs)
        preview = true;
    if (preview)
        d->lastPreviewTime = now;
    if (!d->exporter->RenderFrame(d->currentFrame, preview, &error)) {
        // The text from `Abort` is kept apart, so that the peer is told why the frame failed and
        // not what happened while cleaning up.
        QString ignored;
        d->exporter->Abort(&ignored);
        ReleaseTask();
        stop(error);
        return;
    }
    // Counted before the percentage is worked out, so the frame just rendered is included: after
    // the first of four frames it is 25.
    ++d->currentFrame;
    const std::int64_t after = d->clock();
    // Most frames end here. The last one goes on whatever the time, because the finishing steps
    // below depend on it.
    if (!isLast && after - d->lastProgressTime < kProgressSpacingMs)
        return;
    const auto percent = quint8(Percent());
    // Equal percentages are not repeated, so a long task may pass several intervals without a
    // message; the time is noted all the same.
    if (percent > d->lastPercent) {
        PostProgress(percent);
        d->lastPercent = percent;
    }
    d->lastProgressTime = after;
    if (!isLast)
        return;
    // The exporter finishes first, and its delegate only if that succeeded. A failure of either is
    // posted as an error, and the task still ends with state 4 below.
    if (d->exporter->Finish(&error)) {
        const int code = d->exporter->Delegate()->Finish();
        if (code != 0)
            PostError(Translate("Could not finish the export (Error %1).").arg(code));
    } else {
        PostError(error);
    }
    // The task's objects are released before state 4 is posted, so they are gone when the peer
    // hears of the end.
    ReleaseTask();
    d->finished = true;
    d->rendering = false;
    PostState(4);
    SetIdle(true);
}

// --- Engines ---

bool ExportClient::InitializeOpenGL(QString* error)
{
    // On success the context is current on this thread and stays so until the destructor; the
    // engines created afterwards count on that.
    SetDefaultSurfaceFormat();
    if (!d->context->create())
        return false;
    // The surface takes the format the context really got, which may differ from the one asked
    // for, so that the two fit together in `makeCurrent`.
    d->surface->setFormat(d->context->format());
    d->surface->create();
    if (!d->context->makeCurrent(d->surface.get()) || !QOpenGLContext::currentContext()
        || !QOpenGLContext::currentContext()->isValid()) {
        *error = Translate("Could not set the OpenGL context as the current context.");
        return false;
    }
    // GLEW looks up the OpenGL functions through the current context, so it comes after
    // `makeCurrent`.
    if (!common::InitializeGlew()) {
        *error = Translate("Could not initialize GLEW.");
        return false;
    }
    return true;
}

// Sets the name and identifier that the plug-in host, the renderer and some error texts use later.
// An exception for an unknown code passes through `HandleMessage` and ends `Run`.
void ExportClient::SetEdition(int edition)
{
    // Both throw "invalid product edition" for an unknown code.
    QCoreApplication::setApplicationName(common::EditionConstants::ProductName(edition));
    QCoreApplication::setApplicationVersion(common::EditionConstants::ProductIdentifier(edition));
    d->edition = edition;
}

// Besides 0, the results 41, 42, 43 and 46 also let the start go on. Others, such as 44 or 45,
// make `InitializeMediaEngine` shut the engine down and fail.
bool ExportClient::IsMediaStartupAccepted(int result)
{
    return result == 0 || result == 41 || result == 42 || result == 43 || result == 46;
}

bool ExportClient::InitializeMediaEngine(QString* error)
{
    tso::media::QvMediaStartupOptions options;
    options.helperFolder.clear();
    options.mediaSwitches.fill(1);
    options.reserved = 0;
    options.networkStreams = 1;
    const int result = tso::media::QvMediaStartup(&options);
    if (IsMediaStartupAccepted(result)) {
        tso::media::QvMediaHardwareAcceleration acceleration;
        // What this returns is not looked at: hardware acceleration is asked for, not required.
        tso::media::QvMediaEnableOpenGLHardwareAcceleration(nullptr, &acceleration);
        return true;
    }
    tso::media::QvMediaShutdown();
    *error = Translate("Could not initialize the media engine");
    return false;
}

bool ExportClient::InitializeAudioEngine(QString* error)
{
    const QString database = common::KespUserPref::MediaCacheDB();
    const QString files = common::KespUserPref::MediaCacheFiles();
    std::string engineText;
    d->audioEngine = tovel::Tovel::Create(database.toStdWString(), files.toStdWString(), &engineText, 1);
    if (!d->audioEngine) {
        *error = Translate("Could not initialize audio engine - ") + QString::fromStdString(engineText);
        return false;
    }
    d->audioEngine->SetIsExport(true);
    return true;
}

// A null path stays null while a folder that does not exist becomes a non-null string, so
// `InitializePlugins` can still tell the two apart.
QString ExportClient::ExistingFolderOrEmpty(const QString& folder)
{
    if (folder.isNull())
        return folder;
    return QFileInfo(folder).isDir() ? folder : QString(QLatin1String(""));
}

void ExportClient::InitializePlugins()
{
    const QString plugins = ExistingFolderOrEmpty(common::KespApplication::RegistryPath(L"Plugins"));
    const QString presets = ExistingFolderOrEmpty(common::KespApplication::RegistryPath(L"PluginPresets"));
    // Only a null path becomes `nullopt`; a folder replaced because it does not exist is still
    // passed as a value.
    const auto folder = [](const QString& path) {
        return path.isNull() ? std::nullopt : std::optional<std::wstring>(path.toStdWString());
    };
    const auto host = zelk::PluginManager::OfflineHost(d->audioEngine, folder(plugins), folder(presets),
                                                       QCoreApplication::applicationName().toStdWString(),
                                                       common::EditionConstants::HostEdition(d->edition));
    auto manager = zelk::PluginManager::Create(host, nullptr);
    manager->Startup();
    // Kept only after `Startup` has returned, so an exception there leaves no half-started manager
    // behind.
    d->pluginManager = manager;
}

std::shared_ptr<ledra::AbstractPluginManager> ExportClient::PluginManager() const { return d->pluginManager; }

void ExportClient::InitializeParticles()
{
    const QString textures = ExistingFolderOrEmpty(common::KespApplication::RegistryPath(L"Textures"));
    d->particles = pyxa::Pyxa::Create({L"*.png"}, textures.toStdWString());
    // On the first Initialize there is no renderer yet, and `InitializeRenderer` connects the
    // sprites. A repeated Initialize gets here with the earlier renderer still in place.
    if (d->renderer)
        d->renderer->SetEffect3DSpriteSource(viewer::ParticleSpriteSource(d->particles));
}

// Needs the OpenGL context current, because the render context is taken from it. The OpenGL
// information is filled in before the renderer is created.
void ExportClient::InitializeRenderer()
{
    d->renderContext = qvtl::gl::QvRenderContext::Current();
    glarn::GlarnOpenGLInfo::InitializeOpenGLInfo(glarn::GlarnVideoMemory::DedicatedSize());
    auto fontCache = ledra::FontCache::Create();
    d->renderer = glarn::Glarn::Create(d->renderContext, fontCache, QCoreApplication::organizationName().toStdString(),
                                       QCoreApplication::applicationName().toStdString(), false, false, false);
    // Offline media are drawn as this picture (the renderer's own plain one when it is missing).
    d->renderer->SetOfflineMediaImage(d->offlineMediaImage.valid() ? d->offlineMediaImage.get()
                                                                   : QImage(QString::fromLatin1(kOfflineMediaImage)));
    // Particle layers export as the viewer shows them.
    if (d->particles)
        d->renderer->SetEffect3DSpriteSource(viewer::ParticleSpriteSource(d->particles));
}

void ExportClient::InitializeMediaHandler()
{
    d->mediaHandler = common::MediaHandler::Create();
    // The set-up's media jobs run on their own pool and wait for the conformed audio.
    d->mediaHandler->SetSynchronous(true);
    // A playback library the handler already has is left in place.
    if (!d->mediaHandler->PlaybackLibrary())
        d->mediaHandler->SetPlaybackLibrary(d->audioEngine);
}

// --- Task set-up ---

bool ExportClient::LoadProject(const QString& path, QString* error)
{
    // Expects an `ExportProject` root with a `Project` child. Needs the plug-in manager and the
    // particle engine, which exist only after Initialize.
    ledra::XmlDocument document;
    switch (document.ReadFile(path)) {
    case ledra::XmlDocument::ReadOk: break;
    case ledra::XmlDocument::FileMissing: *error = Translate("Could not find the project for reading."); return false;
    case ledra::XmlDocument::FileNotOpened: *error = Translate("Could not open the project for reading."); return false;
    case ledra::XmlDocument::ContentUnreadable:
        *error = Translate("The project XML document is invalid.");
        return false;
    default: *error = Translate("Could not load the project for reading."); return false;
    }
    const ledra::XmlNode root = document.RootElementNode();
    if (root.IsNull() || root.Name() != QLatin1String("ExportProject")) {
        *error = Translate("The document XML root node is invalid.");
        return false;
    }
    const ledra::XmlNode projectNode = root.ChildNode(QStringLiteral("Project"));
    if (projectNode.IsNull()) {
        *error = Translate("The project XML node is invalid.");
        return false;
    }
    // Turning exceptions into text keeps a bad project from ending `Run`: only this Start fails,
    // and the client can take another.
    try {
        d->project = ledra::Project::CreateFromXml(projectNode, d->pluginManager, d->particles, 1);
    } catch (const ledra::InvalidProjectVersionException&) {
        *error = Translate("The project from which this export was queued is from a newer version of %1")
                     .arg(QCoreApplication::applicationName());
        return false;
    } catch (const std::exception& e) {
        *error = QString::fromUtf8(e.what());
        return false;
    }
    return d->project != nullptr;
}

bool ExportClient::OpenProject(const QString& path, const qvtl::QvID& timelineId, QString* error)
{
    if (!LoadProject(path, error))
        return false;
    if (!common::ProjectIO::ProjectFitsMaxTextureSize(d->project)) {
        *error = Translate("One or more timelines exceed the maximum dimensions.");
        return false;
    }
    // An id that matches no asset gives null, which the export set-up takes as the editing
    // sequence and the pre-render set-up refuses.
    d->asset = d->project->Assets().GetByID(timelineId);
    d->mediaHandler->SetProject(d->project);
    d->pluginManager->SetProject(d->project);
    d->renderer->SetProject(d->project, true);
    // Holds only until `LoadMedia`, which sets what the task asked for.
    d->renderer->SetUseProxies(true);
    d->pluginManager->SetRenderer(d->renderer->Renderer());
    return true;
}

bool ExportClient::SetUpPreRenderTask(const QString& outputPath, quint64 spaceLimitMB, QString* error,
                                      QStringList* warnings)
{
    if (!d->asset) {
        *error = Translate("The asset to pre-render was not found.");
        return false;
    }
    if (d->asset->Type() != ledra::AssetType_Media && d->asset->Type() != ledra::AssetType_Composition) {
        *error = Translate("Only media or composition assets may be pre-rendered.");
        return false;
    }
    // Media come first, so a source that is offline fails the task before a delegate or exporter
    // is made. False keeps media proxies out: a pre-render is drawn from the original media.
    return LoadMedia(false, error, warnings) && SetUpPreRender(outputPath, spaceLimitMB, error);
}

bool ExportClient::SetUpPreRender(const QString& folder, quint64 spaceLimitMB, QString* error)
{
    if (!QFile::exists(folder)) {
        *error = Translate("The pre-render directory does not exist '%1'.").arg(folder);
        return false;
    }
    try {
        std::shared_ptr<ledra::CompositionAsset> composition;
        if (d->asset->Type() == ledra::AssetType_Composition) {
            composition = std::dynamic_pointer_cast<ledra::CompositionAsset>(d->asset);
        } else if (d->asset->Type() == ledra::AssetType_Media) {
            const int rate =
                ledra::AudioVideoSettings::AudioSampleRateValue(d->project->Sequence()->Settings().AudioSampleRate());
            // The renderer side works on a shot, so a media asset is wrapped in one made for it,
            // with the audio rate of the project's sequence.
            composition = PreRenderExportDelegate::CreateComposition(
                std::dynamic_pointer_cast<ledra::MediaAsset>(d->asset), rate, error);
            if (!composition) {
                *error = Translate("Could not create the pre-render composition: '%1'.").arg(*error);
                return false;
            }
            d->project->Assets().All().PushBack(composition);
        }
        if (!composition) {
            *error = Translate("Only media and composition assets may be proxied");
            return false;
        }
        d->endFrame = qint32(composition->Settings().FrameCount());
        d->delegate = std::make_shared<PreRenderExportDelegate>(d->project, composition, folder, spaceLimitMB);
        d->exporter = Exporter::Create(d->project, composition, d->delegate, d->renderer, d->audioEngine);
    } catch (const std::exception& e) {
        *error = QString::fromUtf8(e.what());
        return false;
    }
    return true;
}

bool ExportClient::SetUpExport(const QString& outputPath, const qvtl::QvID& clipId, const QString& presetPath,
                               bool attachMediaProxies, QString* error, QStringList* warnings)
{
    // The preset comes first because it creates the delegate, and the delegate comes before the
    // exporter, which is given it.
    if (!LoadPreset(presetPath, error))
        return false;
    if (d->asset) {
        auto composition = std::dynamic_pointer_cast<ledra::CompositionAsset>(d->asset);
        if (d->asset->Type() != ledra::AssetType_Composition || !composition) {
            *error = Translate("The supplied asset is not a composite shot.");
            return false;
        }
        if (!CreateDelegate(outputPath, composition->Settings(), error, warnings)
            || !SetUpCompositionExport(composition, clipId, error))
            return false;
        d->endFrame = qint32(composition->Settings().FrameCount());
    } else {
        const auto& sequence = d->project->Sequence();
        if (!CreateDelegate(outputPath, sequence->Settings(), error, warnings) || !SetUpSequenceExport(clipId, error))
            return false;
        // Read after the exporter's set-up, so that whatever isolating a clip did to the sequence
        // is counted in the length.
        d->endFrame = qint32(sequence->Settings().FrameCount());
    }
    // The rate the delegate wants is set on the sequence and on every shot, nested ones included,
    // so all sound is mixed at that one rate. It is done before `LoadMedia`, which conforms the
    // audio.
    if (d->delegate->HasAudio()) {
        const auto rate = ledra::AudioVideoSettings::AudioSampleRateFromValue(d->delegate->AudioSampleRate());
        d->project->Sequence()->Settings().SetAudioSampleRate(rate);
        for (const auto& asset : d->project->Assets().All())
            if (auto composition = std::dynamic_pointer_cast<ledra::CompositionAsset>(asset))
                composition->Settings().SetAudioSampleRate(rate);
    }
    return LoadMedia(attachMediaProxies, error, warnings);
}

bool ExportClient::LoadPreset(const QString& path, QString* error)
{
    // Dropped first, so that a failed load cannot leave an earlier task's preset in use.
    d->preset.reset();
    ledra::XmlDocument document;
    switch (document.ReadFile(path)) {
    case ledra::XmlDocument::ReadOk: break;
    case ledra::XmlDocument::FileMissing:
        *error = Translate("Could not find preset '%1' for reading.").arg(path);
        return false;
    case ledra::XmlDocument::FileNotOpened:
        *error = Translate("Could not open preset '%1' for reading.").arg(path);
        return false;
    case ledra::XmlDocument::ContentUnreadable: *error = Translate("The preset XML document is invalid."); return false;
    default: *error = Translate("Could not load the preset '%1' for reading.").arg(path); return false;
    }
    try {
        d->preset = ExportPreset::CreateFromXml(document.RootElementNode());
    } catch (const ledra::InvalidProjectVersionException&) {
        *error = Translate("The preset from which this export was queued is from a newer version of %1")
                     .arg(QCoreApplication::applicationName());
        return false;
    } catch (const std::exception& e) {
        *error = QString::fromUtf8(e.what());
        return false;
    }
    if (!d->preset) {
        // A document that is XML but no preset this program knows.
        *error = Translate("Could not load the preset '%1' for reading.").arg(path);
        return false;
    }
    return true;
}

bool ExportClient::CreateDelegate(const QString& outputPath, const ledra::AudioVideoSettings& settings, QString* error,
                                  QStringList* warnings)
{
    d->delegate.reset();
    try {
        d->delegate = d->preset->CreateExportDelegate(d->project->Settings(), settings, outputPath, warnings);
    } catch (const std::exception& e) {
        *error = QString::fromUtf8(e.what());
        return false;
    }
    // A preset may refuse without throwing; the reasons are then among the warnings, which become
    // the error text. On success they are posted as warnings by `StartTask`.
    if (!d->delegate) {
        *error = warnings->join(QLatin1Char('\n'));
        return false;
    }
    return true;
}

bool ExportClient::SetUpCompositionExport(const std::shared_ptr<ledra::CompositionAsset>& composition,
                                          const qvtl::QvID& layerId, QString* error)
{
    d->exporter.reset();
    // With a layer id only that layer is shown. The changes are made to the project loaded for
    // this task, not to its file.
    if (layerId != qvtl::QvID::Null()) {
        const auto found = composition->FindLayerByID(layerId);
        if (!found) {
            *error = Translate("Cannot find the layer to export.");
            return false;
        }
        for (const auto& layer : composition->Layers()) {
            if (layer == found) {
                // Shown even if the project had it hidden, since it was asked for by id.
                layer->SetVisible(true);
                continue;
            }
            switch (layer->Type()) {
            case ledra::LayerType_Asset:
            case ledra::LayerType_Effect3D:
            case ledra::LayerType_Grade:
            case ledra::LayerType_Point:
            case ledra::LayerType_Text:
            case ledra::LayerType_Model3D: layer->SetVisible(false); break;
            default: break; // cameras and lights still frame and light it
            }
        }
    }
    d->exporter = Exporter::Create(d->project, composition, d->delegate, d->renderer, d->audioEngine);
    return true;
}

bool ExportClient::SetUpSequenceExport(const qvtl::QvID& clipId, QString* error)
{
    d->exporter.reset();
    const auto& sequence = d->project->Sequence();
    // A null id exports the whole sequence. Otherwise the clip is isolated before the exporter is
    // created.
    if (clipId != qvtl::QvID::Null()) {
        const auto clip = sequence->FindObjectByID(clipId);
        if (!clip) {
            *error = Translate("Cannot find the sequence clip to export.");
            return false;
        }
        sequence::SequenceUtilities::IsolateClip(sequence, clip, d->project->Assets());
    }
    d->exporter = Exporter::Create(d->project, sequence, d->delegate, d->renderer, d->audioEngine);
    return true;
}

namespace {

/// A media asset for one file of a finished proxy or pre-render, opened through the handler with
/// its audio conformed; null when the file is missing or cannot be read.
std::shared_ptr<ledra::MediaAsset> OpenStandInMedia(const std::shared_ptr<ledra::Project>& project,
                                                    const std::shared_ptr<common::MediaHandler>& handler,
                                                    const std::wstring& path)
{
    auto media = handler->OpenStandInMedia(project, path);
    if (media)
        handler->ConformAudio(media);
    return media;
}

/// Attaches the media of a media asset's finished proxy; false leaves the record untouched.
bool AttachMediaProxy(const std::shared_ptr<ledra::Project>& project,
                      const std::shared_ptr<common::MediaHandler>& handler,
                      const std::shared_ptr<ledra::MediaAsset>& asset)
{
    // Only a proxy whose record is in the ready state is opened; one that is missing, unfinished
    // or unreadable leaves the record as it was.
    const std::shared_ptr<ledra::AssetProxy> record = asset->Proxy();
    if (!record || record->State() != ledra::AssetProxy::ProxyState_Ready)
        return false;
    const auto video = OpenStandInMedia(project, handler, record->VideoAssetPath());
    if (!video)
        return false;
    record->SetVideoAsset(video, asset);
    return true;
}

/// Attaches the two media of a composite shot's finished pre-render.
bool AttachPreRender(const std::shared_ptr<ledra::Project>& project,
                     const std::shared_ptr<common::MediaHandler>& handler,
                     const std::shared_ptr<ledra::CompositionAsset>& shot)
{
    const std::shared_ptr<ledra::AssetProxy> record = ledra::PreRenderOf(*shot);
    if (!record || record->State() != ledra::AssetProxy::ProxyState_Ready)
        return false;
    const auto video = OpenStandInMedia(project, handler, record->VideoAssetPath());
    // The audio is opened only after the video, and nothing is attached until both are open, so a
    // record never ends up with one of the two.
    const auto audio = video ? OpenStandInMedia(project, handler, record->AudioAssetPath()) : nullptr;
    if (!audio)
        return false;
    record->SetVideoAsset(video, nullptr);
    record->SetAudioAsset(audio);
    return true;
}

} // namespace

bool ExportClient::LoadMedia(bool attachMediaProxies, QString* error, QStringList* warnings)
{
    // The task draws media proxies only when it asked for them; shots draw their pre-renders.
    if (d->renderer)
        d->renderer->SetUseProxies(attachMediaProxies);
    // The jobs capture their own shared pointers and do not reach into `d`. Each of them is waited
    // for below, before this method returns.
    common::ComThreadPool pool;
    pool.SetThreadCount(common::ComThreadPool::DefaultThreadCount(std::thread::hardware_concurrency()));
    auto composition = std::dynamic_pointer_cast<ledra::CompositionAsset>(d->asset);
    struct Job {
        std::shared_ptr<ledra::AbstractAsset> asset;
        std::future<int> done;
    };
    std::map<ledra::AbstractAsset*, Job> jobs;
    const std::shared_ptr<ledra::Project> project = d->project;
    const std::shared_ptr<common::MediaHandler> handler = d->mediaHandler;
    for (const auto& asset : d->project->Assets().All()) {
        // For a shot, only the assets on its timeline and the shot itself are loaded. For the
        // sequence or a media asset `composition` is null, and every asset counts as used.
        const bool used = asset == d->asset || !composition
            || ledra::ProjectHelper::HasInstanceOnTimeline(asset, composition, d->project->Assets());
        if (!used)
            continue;
        if (asset->Type() == ledra::AssetType_Image) {
            auto image = std::dynamic_pointer_cast<ledra::ImageAsset>(asset);
            // Images need no job: their status is already known, and anything but 0 becomes a
            // warning.
            if (image && image->Status() != 0)
                warnings->append(
                    Translate("The image '%1' could not be loaded.").arg(QString::fromStdWString(image->Name())));
        } else if (asset->Type() == ledra::AssetType_Composition && asset != d->asset) {
            // The shot being exported is left out by the condition above, so it is rendered from
            // its own layers and not from an earlier pre-render of itself.
            auto shot = std::dynamic_pointer_cast<ledra::CompositionAsset>(asset);
            if (!shot)
                continue;
            // A shot whose pre-render is unfinished or gone renders from its own content.
            jobs[asset.get()] = {asset, pool.Enqueue([project, handler, shot] {
                                     if (AttachPreRender(project, handler, shot))
                                         return 1;
                                     ledra::SetPreRender(*shot, nullptr);
                                     return 0;
                                 })};
        } else if (asset->Type() == ledra::AssetType_Media) {
            auto media = std::dynamic_pointer_cast<ledra::MediaAsset>(asset);
            if (!media)
                continue;
            const bool attach = attachMediaProxies && asset != d->asset;
            jobs[asset.get()] = {asset, pool.Enqueue([project, handler, media, attach] {
                                     // A proxy that was asked for but cannot be opened is removed,
                                     // so the media is drawn from its own file. When none was
                                     // asked for, the record stays and the renderer has been told
                                     // not to use proxies.
                                     if (attach && !AttachMediaProxy(project, handler, media))
                                         media->SetProxy(nullptr);
                                     handler->SetVFRCacheFile(media);
                                     if (media->IsOffline())
                                         return 0;
                                     handler->ConformAudio(media);
                                     if (const auto& record = media->Proxy()) {
                                         if (record->VideoAsset() && record->HasVideo())
                                             handler->ConformAudio(record->VideoAsset());
                                         if (record->HasAudio())
                                             handler->ConformAudio(record->AudioAsset());
                                     }
                                     return 1;
                                 })};
        }
    }
    // `get` is called to wait; the number it returns is not used, and an exception in one job does
    // not stop the others. Offline media are found here after their job is done, so `warnings` is
    // touched by this thread alone.
    for (auto& [key, job] : jobs) {
        try {
            job.done.get();
        } catch (const std::exception&) {
        }
        // The task's own asset is skipped, because its being offline is an error below and not a
        // warning.
        if (job.asset == d->asset || job.asset->Type() != ledra::AssetType_Media || !job.asset->IsOffline())
            continue;
        const auto media = std::static_pointer_cast<ledra::MediaAsset>(job.asset);
        warnings->append(Translate("The media '%1' is offline: '%2' could not be loaded.")
                             .arg(QString::fromStdWString(media->Name()), QString::fromStdWString(media->Filename())));
    }
    if (d->asset && d->asset->Type() == ledra::AssetType_Media && d->asset->IsOffline()) {
        *error = Translate("The asset to pre-render could not be loaded.");
        return false;
    }
    return true;
}

// Drops the task's objects and leaves the engines for the next Start. It may be called with no
// task, and it leaves the frame numbers and flags as they are.
void ExportClient::ReleaseTask()
{
    d->preset.reset();
    d->delegate.reset();
    // Disconnected first, so that an exporter still held elsewhere cannot post previews or
    // warnings for a task that has ended.
    if (d->exporter)
        d->exporter->disconnect(this);
    d->exporter.reset();
    d->project.reset();
    d->asset.reset();
}

} // namespace kesp::ui::exporter
