#pragma once

#include "engines/ledra/assets/MediaAssetReader.h"

#include <memory>
#include <string>

namespace kesp::ledra {

/// Opens media files for media assets. Implemented by the media library; media assets
/// read or copied without a backend stay offline until one opens them.
class AbstractMediaBackend {
public:
    virtual ~AbstractMediaBackend() = default;

    /// A reader of the file (or numbered file range from `path` to `lastPath`; empty when a
    /// single file). Never null: a file that cannot be used gives a reader whose status is offline.
    virtual std::shared_ptr<MediaAssetReader> OpenReader(const std::wstring& path, const std::wstring& lastPath) = 0;

    /// The backend of the process, installed once at start-up by the program that links a media
    /// library; assets that were given none reload through it. Null until installed.
    static std::shared_ptr<AbstractMediaBackend> Default();
    static void SetDefault(const std::shared_ptr<AbstractMediaBackend>& backend);
};

} // namespace kesp::ledra
