#pragma once

#include <string>

namespace kesp::ledra {

/// Names what a media asset reads: one file, a folder, or a numbered file range given by its
/// first and last file. A value type; it never touches the disk.
class MediaPath {
public:
    enum Kind { Kind_Empty = 0, Kind_File = 1, Kind_Folder = 2, Kind_FileRange = 3 };

    MediaPath() = default;
    /// An empty path gives an empty value.
    static MediaPath CreateFilePath(const std::wstring& path);
    static MediaPath CreateFolderPath(const std::wstring& path);
    /// A range without a last file is one file.
    static MediaPath CreateFileRangePath(const std::wstring& firstPath, const std::wstring& lastPath);

    Kind GetKind() const { return m_kind; }
    bool IsEmpty() const { return m_kind == Kind_Empty; }
    bool IsFile() const { return m_kind == Kind_File; }
    bool IsFolder() const { return m_kind == Kind_Folder; }
    bool IsFileRange() const { return m_kind == Kind_FileRange; }
    /// The file, the folder, or the first file of a range.
    const std::wstring& PathName() const { return m_path; }
    /// The last file of a range; empty otherwise.
    const std::wstring& LastPathName() const { return m_lastPath; }

    bool operator==(const MediaPath& other) const
    {
        return m_kind == other.m_kind && m_path == other.m_path && m_lastPath == other.m_lastPath;
    }
    bool operator!=(const MediaPath& other) const { return !(*this == other); }

private:
    MediaPath(Kind kind, std::wstring path, std::wstring lastPath);

    Kind m_kind = Kind_Empty;
    std::wstring m_path;
    std::wstring m_lastPath;
};

} // namespace kesp::ledra
