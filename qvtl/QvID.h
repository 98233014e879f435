#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <functional>
#include <string>

namespace qvtl {

/// The 16-byte identifier of every project object, panel type, task and profile.
/// Its fields and their order are those of the system GUID. A default-constructed
/// identifier is a fresh random one; the null identifier is made with `Null()`.
class QvID {
public:
    /// A fresh identifier.
    QvID();
    /// Parses the 36-character 8-4-4-4-12 text form (either case, no braces);
    /// throws std::runtime_error "Cannot construct QvID from string" on bad text.
    explicit QvID(const char* text);
    explicit QvID(const wchar_t* text);

    static QvID Generate() { return QvID(); }
    /// The identifier whose 16 bytes are zero: "no object".
    static QvID Null();

    bool IsNull() const;
    /// Every byte alike; inline, as the indexes of large lists compare identifiers all the time.
    bool operator==(const QvID& other) const { return std::memcmp(this, &other, sizeof(QvID)) == 0; }
    bool operator!=(const QvID& other) const { return !(*this == other); }

    /// The 36-character text in lower case; throws std::runtime_error "Cannot create UUID".
    std::string ToStdString() const;
    std::wstring ToWString() const;

    struct Hash {
        std::size_t operator()(const QvID& id) const noexcept;
    };

    std::uint32_t Data1;
    std::uint16_t Data2;
    std::uint16_t Data3;
    std::uint8_t Data4[8];

private:
    struct NullTag { };
    explicit QvID(NullTag);
};

static_assert(sizeof(QvID) == 16, "QvID must have the layout of the system GUID");

} // namespace qvtl

namespace std {
template <>
struct hash<qvtl::QvID> : qvtl::QvID::Hash {
};
} // namespace std
