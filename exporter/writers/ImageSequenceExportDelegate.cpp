/*
 * Codes each rendered frame into a numbered file of its own, with several threads inside
 * WriteFrame at once. PNG, JPEG and BMP are coded in memory in parallel and then stored in turn,
 * while OpenEXR goes straight to disk. A frame takes a turn only if FrameQueued announced it
 * before its write, and a queued frame must end in WriteFrame or FrameDropped, or the frames
 * behind it wait forever. Separate mutexes guard the folder's preparation, the idle PNG coders and
 * the set of queued frames.
 */
#include "exporter/writers/ImageSequenceExportDelegate.h"

#include "engines/qvmedia/QvImageFileOpenEXR.h"
#include "engines/qvmedia/QvImageFilePNG.h"

#include <QBuffer>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QScopeGuard>

#include <algorithm>
#include <limits>

namespace kesp::ui::exporter {
namespace {

QString Tr(const char* text) { return QCoreApplication::translate("ImageSequenceExportDelegate", text); }

// The text serves both as file extension and as the format name given to QImage::save, so it must
// stay a name Qt's image writers know.
const char* Extension(int format)
{
    switch (format) {
    case ImageSequenceExportDelegate::JPEG: return "jpg";
    case ImageSequenceExportDelegate::BMP: return "bmp";
    case ImageSequenceExportDelegate::OpenEXR: return "exr";
    default: return "png";
    }
}

QString ChannelsText(int channels)
{
    return channels == 0 ? QStringLiteral("RGB") : (channels == 1 ? QStringLiteral("RGBA") : QString());
}

} // namespace

ImageSequenceExportDelegate::ImageSequenceExportDelegate(const Settings& settings)
    : m_settings(settings)
{
    // Characters outside the list are dropped, separators and dots included, so the prefix cannot
    // name another folder or alter the extension: "my shot/01" becomes "myshot01".
    QString prefix;
    for (const QChar c : settings.prefix) {
        if (c.isLetterOrNumber() || c == QLatin1Char('_') || c == QLatin1Char('+') || c == QLatin1Char('$'))
            prefix += c;
    }
    m_settings.prefix = prefix;
    // The width comes from the number of frames, not from the last frame's number: 100 frames give
    // three digits. A count of zero or less gives one digit, and a frame number with more digits
    // is still written in full.
    m_numberWidth = QString::number(std::max(settings.frameCount, 0)).size();
}

int ImageSequenceExportDelegate::RenderBitDepth() const
{
    if (m_settings.format != OpenEXR)
        return 1000;
    // Any OpenEXR depth but 1002 falls back to 16-bit float. PixelDataType makes the same choice,
    // and the two must agree for the rendered pixels to match the type given to the coder.
    return m_settings.exrBitDepth == 1002 ? 1002 : 1001;
}

tso::media::QvChannelOrder ImageSequenceExportDelegate::ChannelOrder() const
{
    // Only PNG and OpenEXR carry alpha; JPEG and BMP stay RGB even with channels at 1. IsOpaque is
    // derived from the order returned here.
    const bool alpha = m_settings.channels == 1;
    switch (m_settings.format) {
    case PNG: return alpha ? tso::media::QvChannelOrder_BGRA : tso::media::QvChannelOrder_RGB;
    case OpenEXR: return alpha ? tso::media::QvChannelOrder_BGRA : tso::media::QvChannelOrder_BGR;
    default: return tso::media::QvChannelOrder_RGB;
    }
}

tso::media::QvChannelDataType ImageSequenceExportDelegate::PixelDataType() const
{
    if (m_settings.format != OpenEXR)
        return tso::media::QvChannelDataType_UInt8;
    return m_settings.exrBitDepth == 1002 ? tso::media::QvChannelDataType_Float32
                                          : tso::media::QvChannelDataType_Float16;
}

QString ImageSequenceExportDelegate::FilePath(int frame) const
{
    // Prefix "shot_", frame 7 and a width of 3 give "shot_007.png".
    const QString name = QStringLiteral("%1%2.%3").arg(
        m_settings.prefix, QStringLiteral("%1").arg(frame, m_numberWidth, 10, QLatin1Char('0')),
        QLatin1String(Extension(m_settings.format)));
    return QDir(m_settings.directory).filePath(name);
}

bool ImageSequenceExportDelegate::PrepareDirectory(QString* error)
{
    // The lock is held while the folder is made, so threads that saw m_prepared false wait here
    // and then leave at the second test. A failure keeps the flag false, and the next frame tries
    // again.
    std::lock_guard<std::mutex> lock(m_prepareMutex);
    if (m_prepared)
        return true;
    const QString directory = QDir::cleanPath(QFileInfo(m_settings.directory).absoluteFilePath());
    if (directory == QDir::cleanPath(QDir::currentPath())) {
        *error = Tr("Image sequence directory must not be the current directory");
        return false;
    }
    QDir dir(directory);
    // Only a folder without any entry, hidden and system ones counted, is removed and made anew.
    // If the removal fails nothing is lost, since mkpath also succeeds on an existing folder.
    if (dir.exists() && dir.isEmpty(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System))
        dir.rmdir(directory);
    if (!QDir().mkpath(directory)) {
        *error = Tr("Could not create image sequence directory");
        return false;
    }
    m_prepared = true;
    return true;
}

void ImageSequenceExportDelegate::FrameQueued(int frame)
{
    std::lock_guard<std::mutex> lock(m_orderMutex);
    // The set sorts by frame number, so its first element is the next to be stored, provided
    // frames are queued in ascending order.
    m_queued.insert(frame);
}

void ImageSequenceExportDelegate::FrameDropped(int frame) { Settle(frame); }

void ImageSequenceExportDelegate::WaitForTurn(int frame)
{
    std::unique_lock<std::mutex> lock(m_orderMutex);
    if (m_queued.count(frame) == 0)
        return; // a frame written without being queued takes no turn
    // The waiting frame stays in the set until it is settled itself, which keeps begin() valid
    // here. With 4, 5 and 7 queued, 7 waits until both 4 and 5 are erased.
    m_turnChanged.wait(lock, [&] { return *m_queued.begin() >= frame; });
}

void ImageSequenceExportDelegate::Settle(int frame)
{
    {
        std::lock_guard<std::mutex> lock(m_orderMutex);
        // Settling a frame that was never queued, or was settled before, erases nothing and wakes
        // nobody.
        if (m_queued.erase(frame) == 0)
            return;
    }
    // All waiters are woken, because the condition variable cannot pick the one whose turn has
    // come; the others test their condition and sleep again.
    m_turnChanged.notify_all();
}

bool ImageSequenceExportDelegate::StoreFile(int frame, const char* bytes, qint64 size) const
{
    QFile file(FilePath(frame));
    return file.open(QIODevice::WriteOnly) && file.write(bytes, size) == size;
}

bool ImageSequenceExportDelegate::WriteFrame(int frame, const void* pixels, std::size_t rowBytes, const void*, int,
                                             QString* error)
{
    // However the write ends, the frames queued behind this one go on.
    const auto settle = qScopeGuard([&] { Settle(frame); });
    // The code below writes through `error` without testing it, so a null pointer is turned to a
    // local string first.
    QString ignored;
    if (!error)
        error = &ignored;
    if (m_settings.directory.isEmpty()) {
        *error = Tr("Specified image sequence directory path is empty");
        return false;
    }
    // Tested ahead of the folder's creation, so a full volume fails the first frame without
    // leaving a new folder behind.
    if (!CheckFreeSpace(QFileInfo(m_settings.directory).path(), error))
        return false;
    // The atomic flag lets later frames pass without taking the preparation mutex.
    if (!m_prepared && !PrepareDirectory(error))
        return false;
    const QString path = FilePath(frame);
    if (m_settings.format == OpenEXR) {
        if (!tso::media::QvImageFileOpenEXR::CodecSupportsDataType(PixelDataType(), m_settings.exrCompression)) {
            *error = Tr("OpenEXR codec does not support the specified pixel data type.");
            return false;
        }
        // Coding and writing happen in this one call, which leaves no point between them where the
        // thread could wait for its turn.
        if (tso::media::QvImageFileOpenEXR::CompressToFile(m_settings.width, m_settings.height, 1.0f, ChannelOrder(),
                                                           PixelDataType(), m_settings.linear ? 0 : 2, pixels, rowBytes,
                                                           path.toStdWString(), m_settings.exrCompression)
            != 0) {
            *error = Tr("Could not save image %1.").arg(frame);
            return false;
        }
        return true;
    }
    if (m_settings.format == PNG) {
        // Qt's quality scale (0 smallest, 100 fastest) onto zlib's levels 9 to 0; its default is 6.
        const int quality = m_settings.quality;
        // Integer division maps 100 to level 0, 75 to 2, 50 to 4 and 0 to 9. Values above 100
        // count as 100.
        const int level = quality < 0 ? 6 : std::clamp((100 - std::min(quality, 100)) * 9 / 100, 0, 9);
        // A coder belongs to one thread while it works and is pooled afterwards, so the pool grows
        // only to the number of coders in use at the same time. The lock is not held during
        // Encode.
        std::unique_ptr<tso::media::QvPngEncoder> coder;
        {
            std::lock_guard<std::mutex> lock(m_codersMutex);
            if (!m_idleCoders.empty()) {
                coder = std::move(m_idleCoders.back());
                m_idleCoders.pop_back();
            }
        }
        if (!coder)
            coder = std::make_unique<tso::media::QvPngEncoder>();
        std::vector<std::uint8_t> bytes;
        const int coded =
            coder->Encode(m_settings.width, m_settings.height, ChannelOrder(), pixels, rowBytes, level, bytes);
        {
            // The coder goes back before the result is tested and before the wait, so a failed
            // frame returns it too and a waiting thread does not keep it from others.
            std::lock_guard<std::mutex> lock(m_codersMutex);
            m_idleCoders.push_back(std::move(coder));
        }
        if (coded != 0) {
            *error = Tr("Could not save image %1.").arg(frame);
            return false;
        }
        // The wait comes after the coding, so only the storing is done one frame at a time.
        WaitForTurn(frame);
        if (!StoreFile(frame, reinterpret_cast<const char*>(bytes.data()), qint64(bytes.size()))) {
            *error = Tr("Could not save image %1.").arg(frame);
            return false;
        }
        return true;
    }
    // QImage takes its row size as an int here, so a larger one is refused rather than cut by the
    // cast below.
    if (!pixels || rowBytes > std::size_t(std::numeric_limits<int>::max())) {
        *error = Tr("Could not save image %1.").arg(frame);
        return false;
    }
    // This QImage wraps the caller's pixels without copying them, so they must stay valid until
    // save() returns.
    const QImage image(static_cast<const uchar*>(pixels), m_settings.width, m_settings.height, int(rowBytes),
                       ChannelOrder() == tso::media::QvChannelOrder_BGRA ? QImage::Format_ARGB32
                                                                         : QImage::Format_RGB888);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    if (!image.save(&buffer, Extension(m_settings.format), m_settings.quality)) {
        *error = Tr("Could not save image %1.").arg(frame);
        return false;
    }
    WaitForTurn(frame);
    if (!StoreFile(frame, bytes.constData(), bytes.size())) {
        *error = Tr("Could not save image %1.").arg(frame);
        return false;
    }
    return true;
}

QString ImageSequenceExportDelegate::VideoDescription() const
{
    const int w = m_settings.width;
    const int h = m_settings.height;
    switch (m_settings.format) {
    case JPEG: return Tr("JPEG, %1 x %2, RGB").arg(w).arg(h);
    case BMP: return Tr("BMP, %1 x %2, RGB").arg(w).arg(h);
    case OpenEXR:
        return Tr("OpenEXR %1bit, %2 x %3, %4")
            .arg(m_settings.exrBitDepth == 1001 ? QStringLiteral("16") : QStringLiteral("32"))
            .arg(w)
            .arg(h)
            .arg(ChannelsText(m_settings.channels));
    default: return Tr("PNG, %1 x %2, %3").arg(w).arg(h).arg(ChannelsText(m_settings.channels));
    }
}

} // namespace kesp::ui::exporter
