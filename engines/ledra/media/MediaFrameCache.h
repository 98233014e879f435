#pragma once

#include <QImage>

#include <map>
#include <mutex>
#include <string>
#include <utility>

namespace kesp::ledra {

/// Decoded frames of media files, by file path and frame number. Safe to use from several
/// threads at once.
class MediaFrameCache {
public:
    void Insert(const std::wstring& path, int frame, const QImage& image);
    /// A null image when the frame is not cached.
    QImage Find(const std::wstring& path, int frame) const;
    /// Drops every frame.
    void Clear();
    /// Drops the frames of one file.
    void Clear(const std::wstring& path);
    std::size_t Count() const;

private:
    mutable std::mutex m_mutex;
    std::map<std::pair<std::wstring, int>, QImage> m_frames;
};

} // namespace kesp::ledra
