/*
 * Answers media requests from facts held in memory instead of decoding a file. The backend gives
 * its MediaInfo and fill to a reader, which keeps copies and so does not depend on the backend
 * afterwards. OnlineMedia puts such a backend, with no fill, behind a media asset and opens it.
 */
#pragma once

#include "engines/ledra/assets/AbstractMediaBackend.h"
#include "engines/ledra/assets/MediaAsset.h"
#include "engines/ledra/assets/MediaAssetReader.h"
#include "engines/ledra/assets/MediaInfo.h"

#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>

namespace zdtest {

/// Opens every file as usable media with the facts it was given; with a fill colour (red,
/// green, blue) every video frame is the info's size in that colour, else no frame is read.
class FixedMedia : public kesp::ledra::AbstractMediaBackend {
public:
    using Fill = std::optional<std::array<std::uint8_t, 3>>;

    explicit FixedMedia(kesp::ledra::MediaInfo info, Fill fill = std::nullopt)
        : m_info(info)
        , m_fill(fill)
    {
    }
    // Both strings are ignored, so any path opens, even an empty one. Each call makes a new
    // reader, and callers share no state through it.
    std::shared_ptr<kesp::ledra::MediaAssetReader> OpenReader(const std::wstring&, const std::wstring&) override
    {
        return std::make_shared<Reader>(m_info, m_fill);
    }

private:
    class Reader : public kesp::ledra::MediaAssetReader {
    public:
        Reader(kesp::ledra::MediaInfo info, Fill fill)
            : m_info(info)
            , m_fill(fill)
        {
        }
        int Status() const override { return Usable; }
        bool HasVideo() const override { return m_info.hasVideo; }
        bool HasAudio() const override { return m_info.hasAudio; }
        void Sleep() override { }
        void Wake() override { }
        kesp::ledra::MediaInfo Info() const override { return m_info; }
        // The frame number is ignored: an index below zero or past frameCount gives the same
        // picture.
        bool ReadVideoFrame(int, kesp::ledra::VideoFramePixels& pixels) override
        {
            // With no fill the read fails even if hasVideo is true, and `pixels` keeps its old
            // contents.
            if (!m_fill)
                return false;
            pixels.width = m_info.width;
            pixels.height = m_info.height;
            // Four bytes a pixel with no row padding: 64 x 48 gives 12288 bytes. Widening each
            // factor first keeps the product out of int arithmetic.
            pixels.rgba.resize(std::size_t(m_info.width) * std::size_t(m_info.height) * 4);
            for (std::size_t i = 0; i < pixels.rgba.size(); i += 4) {
                pixels.rgba[i] = (*m_fill)[0];
                pixels.rgba[i + 1] = (*m_fill)[1];
                pixels.rgba[i + 2] = (*m_fill)[2];
                pixels.rgba[i + 3] = 255;
            }
            return true;
        }

    private:
        kesp::ledra::MediaInfo m_info;
        Fill m_fill;
    };
    kesp::ledra::MediaInfo m_info;
    Fill m_fill;
};

/// Online media of `frames` frames at `rate` with pictures and sound.
inline std::shared_ptr<kesp::ledra::MediaAsset> OnlineMedia(const std::wstring& path, int frames, double rate)
{
    // Width and height keep MediaInfo's own defaults.
    kesp::ledra::MediaInfo info;
    info.hasVideo = true;
    info.hasAudio = true;
    info.frameRate = rate;
    info.frameCount = frames;
    auto media = kesp::ledra::MediaAsset::Create(path);
    media->Open(std::make_shared<FixedMedia>(info));
    return media;
}

} // namespace zdtest
