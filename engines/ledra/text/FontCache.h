#pragma once

#include <QFont>

#include <map>
#include <memory>
#include <set>
#include <string>

namespace kesp::ledra {

/// The installed font families and their faces, read once from Qt's font database and kept
/// until `Reload`. Needs a QGuiApplication; use it on the GUI thread.
///
/// A face is named by three texts: its family, its face name (family and style, the full name
/// shown to users) and its face key (the font database's style name, unique within a family).
class FontCache {
public:
    struct Font {
        std::wstring familyName;
        std::wstring styleName;
        std::wstring faceName;
        std::wstring faceKey;
        int weight = QFont::Normal;
        bool italic = false;

        bool IsNull() const { return familyName.empty(); }
        /// Ordered by face name, then face key.
        bool operator<(const Font& other) const;
        bool operator==(const Font& other) const;
    };

    static std::shared_ptr<FontCache> Create();

    /// Reads the font database again (after fonts were installed or removed).
    void Reload();

    const std::set<std::wstring>& FontFamilies() const { return m_families; }
    /// A sample text (UTF-8) of each family's first writing system.
    const std::map<std::wstring, std::string>& FontFamilySamples() const { return m_samples; }
    /// The faces of a family; empty for an unknown family.
    std::set<Font> FontStyles(const std::wstring& familyName) const;

    /// The face of the family with the face key, else the face with the face name, else the
    /// family's regular (or first) face, else the first face of the first family; a null Font
    /// when no font is installed at all.
    Font GetFont(const std::wstring& faceKey, const std::wstring& familyName, const std::wstring& faceName) const;
    /// A QFont of the face at a point size, for measuring and drawing.
    static QFont ToQFont(const Font& font, int pointSize);

private:
    FontCache() = default;
    static const Font* RegularFace(const std::set<Font>& faces);

    std::set<std::wstring> m_families;
    std::map<std::wstring, std::string> m_samples;
    std::map<std::wstring, std::set<Font>> m_faces;
};

} // namespace kesp::ledra
