/*
 * Copies the families, faces and sample texts of Qt's font database into maps, so that later
 * lookups need no database query. `Create` fills the cache through `Reload`, which rebuilds all
 * three containers together; lookups then fall back step by step from an exact face to some
 * installed one.
 */
#include "engines/ledra/text/FontCache.h"

#include <QFontDatabase>
#include <QStringList>

#include <tuple>

namespace kesp::ledra {

bool FontCache::Font::operator<(const Font& other) const
{
    // The family name breaks ties last. Weight and italic play no part, so a set keeps only one of
    // two faces that differ in those alone, although `operator==` tells them apart.
    return std::tie(faceName, faceKey, familyName) < std::tie(other.faceName, other.faceKey, other.familyName);
}

bool FontCache::Font::operator==(const Font& other) const
{
    return familyName == other.familyName && styleName == other.styleName && faceName == other.faceName
        && faceKey == other.faceKey && weight == other.weight && italic == other.italic;
}

std::shared_ptr<FontCache> FontCache::Create()
{
    std::shared_ptr<FontCache> cache(new FontCache());
    cache->Reload();
    return cache;
}

void FontCache::Reload()
{
    m_families.clear();
    m_samples.clear();
    m_faces.clear();
    const QFontDatabase database;
    const QStringList families = database.families();
    for (const QString& family : families) {
        const std::wstring familyName = family.toStdWString();
        std::set<Font> faces;
        for (const QString& style : database.styles(family)) {
            Font font;
            font.familyName = familyName;
            font.styleName = style.toStdWString();
            // Family "DejaVu Sans" with style "Bold" gives "DejaVu Sans Bold"; without a style the
            // family name stands alone, with no trailing space.
            font.faceName = (style.isEmpty() ? family : family + QLatin1Char(' ') + style).toStdWString();
            font.faceKey = style.toStdWString();
            font.weight = database.weight(family, style);
            font.italic = database.italic(family, style);
            faces.insert(font);
        }
        // A family without styles is left out entirely, so each listed family has at least one
        // face in `m_faces`.
        if (faces.empty())
            continue;
        m_families.insert(familyName);
        m_faces.emplace(familyName, std::move(faces));
        const QList<QFontDatabase::WritingSystem> systems = database.writingSystems(family);
        if (!systems.isEmpty()) {
            const QString sample = QFontDatabase::writingSystemSample(systems.first());
            // Families without a sample get no entry, so the sample map can be smaller than the
            // family list.
            if (!sample.isEmpty())
                m_samples.emplace(familyName, sample.toStdString());
        }
    }
}

std::set<FontCache::Font> FontCache::FontStyles(const std::wstring& familyName) const
{
    const auto found = m_faces.find(familyName);
    return found == m_faces.end() ? std::set<Font>{} : found->second;
}

// Tries the usual style names first, then an upright face of normal weight, then the first face.
// The result points into the set passed in and lives no longer than that set; it is null only for
// an empty set.
const FontCache::Font* FontCache::RegularFace(const std::set<Font>& faces)
{
    for (const Font& font : faces) {
        if (font.styleName == L"Regular" || font.styleName == L"Book" || font.styleName == L"Normal")
            return &font;
    }
    for (const Font& font : faces) {
        if (!font.italic && font.weight == QFont::Normal)
            return &font;
    }
    return faces.empty() ? nullptr : &*faces.begin();
}

FontCache::Font FontCache::GetFont(const std::wstring& faceKey, const std::wstring& familyName,
                                   const std::wstring& faceName) const
{
    const auto family = m_faces.find(familyName);
    if (family != m_faces.end()) {
        // The key goes through all faces before the face name is tried, so a matching key beats a
        // matching name on an earlier face.
        for (const Font& font : family->second) {
            if (font.faceKey == faceKey)
                return font;
        }
        for (const Font& font : family->second) {
            if (font.faceName == faceName)
                return font;
        }
        if (const Font* regular = RegularFace(family->second))
            return *regular;
    }
    // Reached for an unknown family; the first family is the one lowest in string order.
    if (!m_faces.empty()) {
        if (const Font* regular = RegularFace(m_faces.begin()->second))
            return *regular;
    }
    return Font{};
}

QFont FontCache::ToQFont(const Font& font, int pointSize)
{
    // Sizes of 0 or less ask the database for 12 points instead.
    QFont result = QFontDatabase().font(QString::fromStdWString(font.familyName), QString::fromStdWString(font.faceKey),
                                        pointSize > 0 ? pointSize : 12);
    // Set again because the database returns the application's default font, with its own size,
    // when it finds no match.
    if (pointSize > 0)
        result.setPointSize(pointSize);
    return result;
}

} // namespace kesp::ledra
