#pragma once

namespace kesp::ledra {

/// An open media file, made by a media backend. Implemented by the media library.
class MediaAssetReader {
public:
    /// Status 0: usable. Any other value: the media is offline (missing, unreadable, unsupported).
    enum Status { Usable = 0, Offline = 1 };

    virtual ~MediaAssetReader() = default;

    virtual int Status() const = 0;
    virtual bool HasVideo() const = 0;
    virtual bool HasAudio() const = 0;
    /// Closes the file until `Wake`; the reader keeps what it knows about the media.
    virtual void Sleep() = 0;
    virtual void Wake() = 0;
};

} // namespace kesp::ledra
