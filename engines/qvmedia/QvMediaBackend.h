#pragma once

#include "engines/ledra/assets/AbstractMediaBackend.h"

namespace tso::media {

/// The data model's media backend on FFmpeg: opening a file probes it (`QvMediaProbe`) and gives
/// a `QvMediaReader`. A file that cannot be opened gives an offline reader, never an error.
/// Stateless: one backend may serve every thread.
class QvMediaBackend : public kesp::ledra::AbstractMediaBackend {
public:
    std::shared_ptr<kesp::ledra::MediaAssetReader> OpenReader(const std::wstring& path,
                                                              const std::wstring& lastPath) override;

    /// Makes a backend the process default (`AbstractMediaBackend::Default`) and returns it;
    /// called once at start-up.
    static std::shared_ptr<QvMediaBackend> InstallAsDefault();
};

} // namespace tso::media
