#include "renderclient/Exporter.h"

#include "engines/ledra/assets/CompositionAsset.h"
#include "engines/ledra/assets/MediaAsset.h"
#include "engines/ledra/sequence/EditorSequence.h"
#include "engines/qvmedia/QvYuvColour.h"
#include "engines/tovel/Tovel.h"
#include "exporter/TimelineAudioMixer.h"
#include "platform/PhysicalMemory.h"
#include "renderclient/GlarnExportRenderer.h"

#include <QCoreApplication>
#include <QScopeGuard>

#include <algorithm>
#include <cmath>
#include <limits>
#include <stdexcept>

namespace kesp::ui::exporter {
namespace {

QString Tr(const char* text) { return QCoreApplication::translate("kesp::ui::exporter::Exporter", text); }

// The ring of a writer that takes frames one at a time, and the most write threads of one that
// writes concurrently.
constexpr int kSequentialSlots = 8;
constexpr std::size_t kMaxWriteThreads = 16;
// The decoder threads of the decoded frames' road (see `ChooseDirectVideo`).
constexpr int kDirectDecodeThreads = 6;

void SetError(QString* error, const QString& text)
{
    if (error)
        *error = text;
}

} // namespace

int ChannelCount(int order) { return tso::media::QvChannelCount(order); }

int BytesPerChannel(int type) { return tso::media::QvChannelBytes(type); }

int BytesPerPixel(int type, int order) { return ChannelCount(order) * BytesPerChannel(type); }

Exporter::Exporter(double frameRate, std::int64_t frameCount, ExportDelegatePtr delegate,
                   const std::shared_ptr<ExportRenderer>& renderer, const std::shared_ptr<ExportAudioMixer>& mixer)
    : m_renderer(renderer)
    , m_mixer(mixer)
    , m_delegate(std::move(delegate))
    , m_frameRate(frameRate)
    , m_rangeEnd(std::max<std::int64_t>(frameCount, 0))
{
    if (m_delegate->HasVideo() && renderer) {
        const int width = m_delegate->Width();
        const int height = m_delegate->Height();
        const int order = m_delegate->ChannelOrder();
        const int type = m_delegate->PixelDataType();
        m_videoBufferSize = std::size_t(glarn::FrameRequest::FrameBufferSize(width, height, order))
            * std::size_t(BytesPerChannel(type));
        m_rowBytes = std::size_t(ChannelCount(order)) * std::size_t(BytesPerChannel(type)) * std::size_t(width);
        m_exportRequest.bitDepth = m_delegate->RenderBitDepth();
        m_exportRequest.channelOrder = order;
        m_exportRequest.opaque = m_delegate->IsOpaque();
        m_exportRequest.scaleMode = m_delegate->ScaleMode();
        m_exportRequest.linear = m_delegate->IsLinear();
        m_exportRequest.width = width;
        m_exportRequest.height = height;
        m_exportRequest.bufferSize = m_videoBufferSize;
    }
    if (m_delegate->HasAudio() && mixer && frameRate > 0) {
        m_sampleRate = m_delegate->AudioSampleRate();
        m_samplesPerFrame = m_sampleRate / frameRate;
        m_totalSamples = std::int64_t(std::floor(double(frameCount) * m_samplesPerFrame));
        m_samplesPerFrameCeil = int(std::ceil(m_samplesPerFrame - 1e-9));
        m_audioBufferSize = std::size_t(m_samplesPerFrameCeil) * 4;
    }
    // A writer that takes frames one at a time gets a ring long enough for rendering to run
    // ahead while its encoder works on earlier frames; one that writes concurrently gets a
    // worker for every processor but the rendering thread's, and two slots more than workers
    // so that rendering goes on while every worker is busy. A ring that would take more than a
    // quarter of the memory shrinks to what fits, down to two slots (one worker) or one.
    const bool concurrent = m_delegate->SupportsConcurrentWrites();
    const int processors = int(std::min<std::size_t>(m_pool.ThreadCount(), kMaxWriteThreads + 1));
    const int workers = concurrent ? std::max(processors - 1, 2) : 1;
    int slotCount = concurrent ? workers + 2 : kSequentialSlots;
    const double perSlotMB = double(m_audioBufferSize / 1024 / 1024) + double(m_videoBufferSize / 1024 / 1024);
    const double quarterMB = double(platform::PhysicalMemory::TotalMB()) / 4.0;
    if (perSlotMB * slotCount > quarterMB)
        slotCount = std::max(concurrent ? 2 : 1, int(quarterMB / perSlotMB));
    // A slot's pixels are allocated when a frame is first rendered into it: the decoded frames'
    // road never renders, and the set-up of an export does not wait for a ring of zeroed frames.
    for (int i = 0; i < slotCount; ++i) {
        auto slot = std::make_unique<Slot>();
        slot->audio.resize(m_audioBufferSize);
        m_slots.push_back(std::move(slot));
    }
    m_pool.SetThreadCount(concurrent ? std::size_t(std::clamp(slotCount - 2, 1, workers)) : 1);
}

namespace {

template <class Timeline>
std::shared_ptr<Exporter> CreateFor(const std::shared_ptr<ledra::Project>& project,
                                    const std::shared_ptr<Timeline>& timeline, ExportDelegatePtr delegate,
                                    const std::shared_ptr<glarn::Glarn>& renderer,
                                    const std::shared_ptr<tovel::Tovel>& audioEngine,
                                    std::shared_ptr<ExportRenderer>* ownRenderer,
                                    std::shared_ptr<ExportAudioMixer>* ownMixer)
{
    const auto& settings = timeline->Settings();
    if (renderer)
        *ownRenderer = std::make_shared<GlarnExportRenderer>(renderer, timeline);
    if (audioEngine && delegate->HasAudio()) {
        *ownMixer =
            std::make_shared<TimelineAudioMixer>(project, timeline, delegate->AudioSampleRate(), audioEngine->Mixer());
    }
    return std::make_shared<Exporter>(settings.FrameRate(), std::int64_t(settings.FrameCount()), std::move(delegate),
                                      *ownRenderer, *ownMixer);
}

} // namespace

std::shared_ptr<Exporter> Exporter::Create(const std::shared_ptr<ledra::Project>& project,
                                           const std::shared_ptr<ledra::CompositionAsset>& composition,
                                           ExportDelegatePtr delegate, const std::shared_ptr<glarn::Glarn>& renderer,
                                           const std::shared_ptr<tovel::Tovel>& audioEngine)
{
    std::shared_ptr<ExportRenderer> ownRenderer;
    std::shared_ptr<ExportAudioMixer> ownMixer;
    auto exporter =
        CreateFor(project, composition, std::move(delegate), renderer, audioEngine, &ownRenderer, &ownMixer);
    exporter->m_ownRenderer = ownRenderer;
    exporter->m_ownMixer = ownMixer;
    if (project && composition) {
        const int width = exporter->m_delegate->HasVideo() ? exporter->m_delegate->Width() : 0;
        const int height = exporter->m_delegate->HasVideo() ? exporter->m_delegate->Height() : 0;
        exporter->m_findDirectVideo = [project, composition, width, height](std::int64_t first, std::int64_t end) {
            return FindDirectVideoClip(*project, *composition, first, end, width, height);
        };
    }
    return exporter;
}

std::shared_ptr<Exporter> Exporter::Create(const std::shared_ptr<ledra::Project>& project,
                                           const std::shared_ptr<ledra::EditorSequence>& sequence,
                                           ExportDelegatePtr delegate, const std::shared_ptr<glarn::Glarn>& renderer,
                                           const std::shared_ptr<tovel::Tovel>& audioEngine)
{
    std::shared_ptr<ExportRenderer> ownRenderer;
    std::shared_ptr<ExportAudioMixer> ownMixer;
    auto exporter = CreateFor(project, sequence, std::move(delegate), renderer, audioEngine, &ownRenderer, &ownMixer);
    exporter->m_ownRenderer = ownRenderer;
    exporter->m_ownMixer = ownMixer;
    return exporter;
}

Exporter::~Exporter()
{
    if (m_held && m_usesRenderer) {
        // The renderer forgets the frame it still owes this exporter's buffer.
        m_held = nullptr;
        if (auto renderer = m_renderer.lock()) {
            try {
                renderer->EndExport();
            } catch (const std::exception&) {
            }
        }
    }
    WaitForAll(false);
    // Detaching takes the segment's lock itself, so the editor never sees it half gone.
    if (m_preview.isAttached())
        m_preview.detach();
}

bool Exporter::InitPreview(const QUuid& taskId, int width, int height, QString* error)
{
    if (m_preview.isAttached() && !m_preview.detach()) {
        SetError(error,
                 Tr("Could not detach from shared pixel buffer %1 (%2). Export preview will be disabled.")
                     .arg(m_preview.key(), m_preview.errorString()));
        return false;
    }
    m_previewEnabled = false;
    if (width < 1 || width > 4096 || height < 1 || height > 4096) {
        SetError(error,
                 Tr("Could not create the shared pixel buffer (%1). Export preview will be disabled.")
                     .arg(Tr("invalid size %1 x %2").arg(width).arg(height)));
        return false;
    }
    m_preview.setKey(taskId.toString());
    // A segment that a killed client left under this key: attaching and detaching frees it
    // when nobody else holds it.
    if (m_preview.attach())
        m_preview.detach();
    const std::uint64_t size = glarn::FrameRequest::FrameBufferSize(width, height, 1);
    bool created = m_preview.create(int(size), QSharedMemory::ReadWrite);
    if (!created && m_preview.error() == QSharedMemory::AlreadyExists) {
        // The system's segment keys are made from the key file's place on disk, so a fresh key
        // can land on a segment that another task's killed client left: now that the key file
        // exists, attaching and detaching frees such a segment (never one still attached).
        if (m_preview.attach())
            m_preview.detach();
        created = m_preview.create(int(size), QSharedMemory::ReadWrite);
    }
    if (!created) {
        SetError(error,
                 Tr("Could not create the shared pixel buffer (%1). Export preview will be disabled.")
                     .arg(m_preview.errorString()));
        return false;
    }
    if (!m_preview.isAttached()) {
        SetError(error,
                 Tr("The shared pixel buffer is invalid (%1). Export preview will be disabled.")
                     .arg(m_preview.errorString()));
        return false;
    }
    m_previewRequest.bitDepth = 1000;
    m_previewRequest.channelOrder = 1;
    m_previewRequest.opaque = true;
    m_previewRequest.scaleMode = 2;
    m_previewRequest.linear = false;
    m_previewRequest.width = width;
    m_previewRequest.height = height;
    m_previewRequest.bufferSize = std::size_t(m_preview.size());
    m_previewRequest.buffer = m_preview.data();
    m_previewRequest.beforeRender = [this] { LockPreview(); };
    m_previewRequest.afterRender = [this] { UnlockPreview(); };
    m_previewEnabled = true;
    return true;
}

void Exporter::DisablePreview(const QString& warning)
{
    m_previewRequest.beforeRender = nullptr;
    m_previewRequest.afterRender = nullptr;
    m_previewEnabled = false;
    emit Warning(warning);
}

void Exporter::LockPreview()
{
    if (!m_preview.lock())
        DisablePreview(Tr("Could not lock the preview pixel buffer (%1). Export preview will be disabled.")
                           .arg(m_preview.errorString()));
}

void Exporter::UnlockPreview()
{
    if (!m_preview.unlock()) {
        DisablePreview(Tr("Could not unlock the preview pixel buffer (%1). Export preview will be disabled.")
                           .arg(m_preview.errorString()));
        return;
    }
    emit HasPreview();
}

void Exporter::SetFrameRange(std::int64_t first, std::int64_t end)
{
    m_rangeFirst = first;
    m_rangeEnd = end;
}

void Exporter::ChooseDirectVideo()
{
    m_directReader.reset();
    m_planesFrame = -1;
    if (!m_findDirectVideo || m_slots.empty() || m_videoBufferSize == 0 || !m_delegate->HasVideo() || m_rangeFirst < 0
        || m_rangeEnd <= m_rangeFirst || m_rangeEnd > std::numeric_limits<int>::max())
        return;
    const DirectVideoClip clip = m_findDirectVideo(m_rangeFirst, m_rangeEnd);
    auto reader = clip ? clip.media->GetReader() : nullptr;
    // A decoder's frame threads each hold a frame in flight, and the first frame comes out only
    // once every thread has one: the decoded frames' road, which reads the frames in turn for an
    // encoder slower than the decoder, opens its decoder with a few threads, so that the first
    // frame does not wait for a whole processor count of frames.
    if (reader)
        reader->SetDecodeThreads(kDirectDecodeThreads);
    // The first frame tells the layout and colour the writer must take unconverted.
    if (!reader || !reader->ReadVideoFramePlanes(int(m_rangeFirst + clip.assetOffset), m_planes)
        || m_planes.width != m_delegate->Width() || m_planes.height != m_delegate->Height()
        || !m_delegate->AcceptsPlanes(m_planes.width, m_planes.height, m_frameRate, m_planes.matrix,
                                      m_planes.fullRange)) {
        // A decoder opened from here on takes a thread a processor again.
        if (reader)
            reader->SetDecodeThreads(0);
        return;
    }
    m_directReader = std::move(reader);
    m_directOffset = clip.assetOffset;
    m_directMatrix = m_planes.matrix;
    m_directFullRange = m_planes.fullRange;
    m_planesFrame = int(m_rangeFirst);
}

bool Exporter::ReadPlanes(int frame, Slot& slot)
{
    if (frame == m_planesFrame) {
        slot.video.swap(m_planes.data);
    } else {
        m_planes.data.swap(slot.video);
        const bool read = m_directReader->ReadVideoFramePlanes(int(frame + m_directOffset), m_planes);
        slot.video.swap(m_planes.data);
        if (!read)
            return false;
    }
    m_planesFrame = -1;
    return m_planes.width == m_delegate->Width() && m_planes.height == m_delegate->Height()
        && m_planes.matrix == m_directMatrix && m_planes.fullRange == m_directFullRange;
}

void Exporter::StartRendering()
{
    m_directReader.reset();
    m_planesFrame = -1;
    m_planes = {};
    if (auto renderer = m_renderer.lock())
        renderer->BeginExport();
    m_usesRenderer = true;
}

void Exporter::WritePreviewOfPlanes(const Slot& slot)
{
    LockPreview();
    if (!m_previewEnabled)
        return;
    const bool drawn = tso::media::QvDrawPlanesAsRgb(
        slot.video.data(), m_delegate->Width(), m_delegate->Height(), {m_directMatrix, m_directFullRange},
        static_cast<unsigned char*>(m_preview.data()), m_previewRequest.width, m_previewRequest.height);
    UnlockPreview();
    if (!drawn && m_previewEnabled)
        DisablePreview(Tr("Could not draw the export preview. Export preview will be disabled."));
}

bool Exporter::Begin(QString* error)
{
    try {
        ChooseDirectVideo();
        if (m_directReader) {
            m_usesRenderer = false;
        } else {
            if (auto renderer = m_renderer.lock())
                renderer->BeginExport();
            m_usesRenderer = true;
        }
        if (m_delegate->HasAudio()) {
            if (auto mixer = m_mixer.lock())
                mixer->ResetMixSession();
        }
    } catch (const std::exception& e) {
        SetError(error, QString::fromUtf8(e.what()));
        return false;
    }
    return true;
}

bool Exporter::RenderFrame(int frame, bool preview, QString* error)
{
    try {
        Slot& slot = *m_slots[m_current];
        if (slot.pendingWrite.valid())
            slot.pendingWrite.get();
        if (m_directReader) {
            if (ReadPlanes(frame, slot)) {
                slot.planes = true;
                m_current = (m_current + 1) % m_slots.size();
                if (preview && m_previewEnabled && m_preview.isAttached())
                    WritePreviewOfPlanes(slot);
                QueueWrite(frame, slot);
                return true;
            }
            // A frame that does not decode as the first did is drawn, and so is the rest.
            StartRendering();
        }
        slot.planes = false;
        if (slot.video.size() != m_videoBufferSize)
            slot.video.assign(m_videoBufferSize, 0);
        bool deferred = false;
        if (!slot.video.empty()) {
            auto renderer = m_renderer.lock();
            if (!renderer)
                throw std::runtime_error(Tr("The renderer is gone.").toStdString());
            renderer->CheckGLError();
            // The slot rendered last is not this one, so its pixels may arrive while this
            // frame renders.
            deferred = m_slots.size() >= 2 && renderer->DefersFrames();
            m_exportRequest.buffer = slot.video.data();
            m_exportRequest.deferred = deferred;
            const bool withPreview = preview && m_previewEnabled && m_preview.isAttached();
            renderer->RenderFrame(frame, m_exportRequest, withPreview ? &m_previewRequest : nullptr);
        }
        m_current = (m_current + 1) % m_slots.size();
        if (deferred) {
            // The render delivered the frame before into its slot.
            QueueHeldFrame(false);
            m_held = &slot;
            m_heldFrame = frame;
        } else {
            QueueWrite(frame, slot);
        }
    } catch (const std::exception& e) {
        SetError(error, QString::fromUtf8(e.what()));
        return false;
    }
    return true;
}

void Exporter::QueueWrite(int frame, Slot& slot)
{
    m_delegate->FrameQueued(frame);
    try {
        slot.pendingWrite = m_pool.Enqueue([this, frame, &slot] { return WriteFrameJob(frame, slot); });
    } catch (...) {
        m_delegate->FrameDropped(frame);
        throw;
    }
}

void Exporter::QueueHeldFrame(bool collect)
{
    if (!m_held)
        return;
    Slot& slot = *m_held;
    const int frame = m_heldFrame;
    m_held = nullptr;
    m_heldFrame = -1;
    if (collect) {
        auto renderer = m_renderer.lock();
        if (!renderer || !renderer->CollectFrame())
            throw std::runtime_error(Tr("Could not render frame %1.").arg(frame).toStdString());
    }
    QueueWrite(frame, slot);
}

int Exporter::WriteFrameJob(int frame, Slot& slot)
{
    // A frame whose write does not reach the delegate is let go there, so that a delegate that
    // stores frames in their order does not wait for it.
    bool handedOver = false;
    const auto dropUnlessHandedOver = qScopeGuard([&] {
        if (!handedOver)
            m_delegate->FrameDropped(frame);
    });
    if (m_aborting)
        return 0;
    int produced = 0;
    int bytes = 0;
    if (!slot.audio.empty()) {
        std::int64_t expected = -1;
        m_nextSample.compare_exchange_strong(expected, std::llround(frame * m_samplesPerFrame));
        const std::int64_t start = m_nextSample.load();
        const int count =
            int(std::min<std::int64_t>(m_samplesPerFrameCeil, std::max<std::int64_t>(m_totalSamples - start, 0)));
        auto mixer = m_mixer.lock();
        produced = mixer && count > 0 ? mixer->GetSamples(start, count, slot.audio.data(), slot.audio.size()) : 0;
        if (produced <= 0)
            throw std::runtime_error(Tr("Could not mix audio samples for frame %1").arg(frame).toStdString());
        bytes = produced * 4;
        if (std::size_t(bytes) > slot.audio.size())
            throw std::runtime_error(
                Tr("Audio samples exceed buffer size (%1 > %2).").arg(bytes).arg(slot.audio.size()).toStdString());
    }
    QString text;
    handedOver = true;
    const void* samples = slot.audio.empty() ? nullptr : slot.audio.data();
    const bool written = slot.planes
        ? m_delegate->WritePlanes(frame, slot.video.data(), m_directMatrix, m_directFullRange, samples, bytes, &text)
        : m_delegate->WriteFrame(frame, slot.video.empty() ? nullptr : slot.video.data(),
                                 slot.video.empty() ? 0 : m_rowBytes, samples, bytes, &text);
    if (!written)
        throw std::runtime_error(text.toStdString());
    m_nextSample += produced;
    return 0;
}

void Exporter::WaitForAll(bool collect)
{
    for (auto& slot : m_slots) {
        if (!slot->pendingWrite.valid())
            continue;
        if (collect) {
            slot->pendingWrite.get();
        } else {
            slot->pendingWrite.wait();
            slot->pendingWrite = {};
        }
    }
}

bool Exporter::Finish(QString* error)
{
    QString first;
    try {
        QueueHeldFrame(true);
    } catch (const std::exception& e) {
        first = QString::fromUtf8(e.what());
    }
    for (auto& slot : m_slots) {
        if (!slot->pendingWrite.valid())
            continue;
        try {
            slot->pendingWrite.get();
        } catch (const std::exception& e) {
            if (first.isNull())
                first = QString::fromUtf8(e.what());
        }
    }
    try {
        if (auto renderer = m_renderer.lock(); renderer && m_usesRenderer)
            renderer->EndExport();
    } catch (const std::exception& e) {
        if (first.isNull())
            first = QString::fromUtf8(e.what());
    }
    if (!first.isNull()) {
        SetError(error, first);
        return false;
    }
    return true;
}

bool Exporter::Abort(QString* error)
{
    try {
        // A frame whose pixels have not arrived is never written.
        m_held = nullptr;
        m_heldFrame = -1;
        m_aborting = true;
        WaitForAll(false);
        m_aborting = false;
        if (auto renderer = m_renderer.lock(); renderer && m_usesRenderer)
            renderer->EndExport();
    } catch (const std::exception& e) {
        m_aborting = false;
        SetError(error, QString::fromUtf8(e.what()));
        return false;
    }
    return true;
}

} // namespace kesp::ui::exporter
