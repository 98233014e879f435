#pragma once

#include "engines/ledra/assets/AbstractMediaBackend.h"

#include <string>
#include <vector>

namespace kesp::ledra::testkit {

/// A media backend for tests: every file it is asked to open is offline (reader status 1,
/// no video, no audio). It remembers the paths it was asked for.
class OfflineMediaBackend : public AbstractMediaBackend {
public:
    std::shared_ptr<MediaAssetReader> OpenReader(const std::wstring& path, const std::wstring& lastPath) override;

    const std::vector<std::wstring>& OpenedPaths() const { return m_opened; }

private:
    std::vector<std::wstring> m_opened;
};

} // namespace kesp::ledra::testkit
