/*
 * Notes each requested path in call order, repeats included, and answers with a new offline
 * reader.
 */
#include "engines/ledra/testing/OfflineMediaBackend.h"

#include "engines/ledra/testing/OfflineMediaReader.h"

namespace kesp::ledra::testkit {

std::shared_ptr<MediaAssetReader> OfflineMediaBackend::OpenReader(const std::wstring& path, const std::wstring&)
{
    m_opened.push_back(path);
    return std::make_shared<OfflineMediaReader>();
}

} // namespace kesp::ledra::testkit
