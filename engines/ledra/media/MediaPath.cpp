/*
 * Turns raw strings into path values through factories that normalise them, so that the kind
 * stored matches the strings present.
 */
#include "engines/ledra/media/MediaPath.h"

#include <utility>

namespace kesp::ledra {

MediaPath::MediaPath(Kind kind, std::wstring path, std::wstring lastPath)
    : m_kind(kind)
    , m_path(std::move(path))
    , m_lastPath(std::move(lastPath))
{
}

MediaPath MediaPath::CreateFilePath(const std::wstring& path)
{
    return path.empty() ? MediaPath() : MediaPath(Kind_File, path, std::wstring());
}

MediaPath MediaPath::CreateFolderPath(const std::wstring& path)
{
    return path.empty() ? MediaPath() : MediaPath(Kind_Folder, path, std::wstring());
}

MediaPath MediaPath::CreateFileRangePath(const std::wstring& firstPath, const std::wstring& lastPath)
{
    if (firstPath.empty())
        return MediaPath();
    // The result has the file kind, so `IsFileRange` is false for it. Two equal ends are not
    // merged and stay a range.
    if (lastPath.empty())
        return CreateFilePath(firstPath);
    return MediaPath(Kind_FileRange, firstPath, lastPath);
}

} // namespace kesp::ledra
