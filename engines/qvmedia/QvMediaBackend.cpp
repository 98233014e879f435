/*
 * Connects the data model to this library by building a reader from a path and its probe result,
 * and by registering the backend as the default.
 */
#include "engines/qvmedia/QvMediaBackend.h"

#include "engines/qvmedia/QvMediaReader.h"

namespace tso::media {

std::shared_ptr<kesp::ledra::MediaAssetReader> QvMediaBackend::OpenReader(const std::wstring& path,
                                                                          const std::wstring& lastPath)
{
    const QString first = QString::fromStdWString(path);
    // Only the first path is probed; the last one is just handed to the reader.
    return std::make_shared<QvMediaReader>(first, QString::fromStdWString(lastPath), QvMediaProbe::Probe(first));
}

std::shared_ptr<QvMediaBackend> QvMediaBackend::InstallAsDefault()
{
    auto backend = std::make_shared<QvMediaBackend>();
    kesp::ledra::AbstractMediaBackend::SetDefault(backend);
    return backend;
}

} // namespace tso::media
