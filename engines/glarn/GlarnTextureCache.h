#pragma once

#include <cstdint>
#include <memory>
#include <vector>

namespace qvtl::gl {
class QvTexture;
}

namespace kesp::glarn {

/// The engine's textures kept for reuse. A texture is handed out again for a request of the
/// same size and formats once nobody but the cache holds it; while the bytes of the kept
/// textures exceed the budget, the least frequently used one that nobody holds is dropped
/// (never one still held). Needs the engine's context current.
class GlarnTextureCache {
public:
    explicit GlarnTextureCache(std::int64_t budgetBytes);
    ~GlarnTextureCache();
    GlarnTextureCache(const GlarnTextureCache&) = delete;
    GlarnTextureCache& operator=(const GlarnTextureCache&) = delete;

    /// A texture of that size and formats, holding `pixels` (rows of `rowBytes` bytes) when
    /// given. `keep` puts a new texture into the cache.
    std::shared_ptr<qvtl::gl::QvTexture> Acquire(int width, int height, int internalFormat, unsigned int format,
                                                 unsigned int type, int rowBytes, const void* pixels, bool keep);

    std::int64_t BudgetBytes() const { return m_budget; }
    std::int64_t UsedBytes() const { return m_used; }
    int Count() const { return static_cast<int>(m_entries.size()); }
    /// Drops every texture nobody else holds.
    void Trim();

    /// Bytes of one texel of an internal format (4 for formats it does not know).
    static int BytesPerTexel(int internalFormat);

private:
    struct Entry {
        int width;
        int height;
        int internalFormat;
        unsigned int format;
        unsigned int type;
        std::int64_t bytes;
        std::uint64_t uses;
        std::shared_ptr<qvtl::gl::QvTexture> texture;
    };
    void Evict();

    std::int64_t m_budget;
    std::int64_t m_used = 0;
    std::vector<Entry> m_entries;
};

} // namespace kesp::glarn
