#include "qvtl/QvID.h"

#include "platform/Guid.h"

#include <cstdint>
#include <cstring>
#include <stdexcept>

namespace qvtl {
namespace {

void CopyFrom(const kesp::platform::Guid& g, QvID& id)
{
    id.Data1 = g.Data1;
    id.Data2 = g.Data2;
    id.Data3 = g.Data3;
    std::memcpy(id.Data4, g.Data4, 8);
}

kesp::platform::Guid ToGuid(const QvID& id)
{
    kesp::platform::Guid g;
    g.Data1 = id.Data1;
    g.Data2 = id.Data2;
    g.Data3 = id.Data3;
    std::memcpy(g.Data4, id.Data4, 8);
    return g;
}

/// Fresh identifiers of one thread: a xoshiro256** generator seeded once from the system's
/// random source. Objects take many identifiers (every row of a property tree has one), and
/// asking the system for each costs a call into the kernel. Each thread seeds its own state,
/// so no lock is taken and no two threads share a sequence.
class IdentifierSource {
public:
    IdentifierSource()
    {
        // Two system identifiers give 256 seed bits (less the version and variant bits).
        kesp::platform::Guid seeds[2];
        for (kesp::platform::Guid& seed : seeds)
            if (!kesp::platform::CreateGuid(seed))
                throw std::runtime_error("Cannot create UUID");
        std::memcpy(m_state, seeds, sizeof m_state);
        if ((m_state[0] | m_state[1] | m_state[2] | m_state[3]) == 0)
            m_state[0] = 0x9E3779B97F4A7C15ull;
    }

    std::uint64_t Next()
    {
        const std::uint64_t result = Rotate(m_state[1] * 5, 7) * 9;
        const std::uint64_t t = m_state[1] << 17;
        m_state[2] ^= m_state[0];
        m_state[3] ^= m_state[1];
        m_state[1] ^= m_state[2];
        m_state[0] ^= m_state[3];
        m_state[2] ^= t;
        m_state[3] = Rotate(m_state[3], 45);
        return result;
    }

private:
    static std::uint64_t Rotate(std::uint64_t x, int k) { return (x << k) | (x >> (64 - k)); }

    std::uint64_t m_state[4];
};

template <typename Char>
void ParseInto(const Char* text, QvID& id)
{
    kesp::platform::Guid g;
    if (!kesp::platform::GuidFromString(text, g))
        throw std::runtime_error("Cannot construct QvID from string");
    CopyFrom(g, id);
}

} // namespace

QvID::QvID()
{
    thread_local IdentifierSource source;
    std::uint8_t bytes[16];
    const std::uint64_t high = source.Next();
    const std::uint64_t low = source.Next();
    std::memcpy(bytes, &high, 8);
    std::memcpy(bytes + 8, &low, 8);
    // Version 4 (random), variant RFC 4122, as the text form shows them.
    bytes[6] = std::uint8_t((bytes[6] & 0x0F) | 0x40);
    bytes[8] = std::uint8_t((bytes[8] & 0x3F) | 0x80);
    std::memcpy(&Data1, bytes, 4);
    std::memcpy(&Data2, bytes + 4, 2);
    Data3 = std::uint16_t((bytes[6] << 8) | bytes[7]);
    std::memcpy(Data4, bytes + 8, 8);
}

QvID::QvID(const char* text) { ParseInto(text, *this); }
QvID::QvID(const wchar_t* text) { ParseInto(text, *this); }

QvID::QvID(NullTag)
    : Data1(0)
    , Data2(0)
    , Data3(0)
    , Data4{}
{
}

QvID QvID::Null() { return QvID(NullTag{}); }

bool QvID::IsNull() const
{
    std::uint64_t tail;
    std::memcpy(&tail, Data4, 8);
    return Data1 == 0 && Data2 == 0 && Data3 == 0 && tail == 0;
}

std::string QvID::ToStdString() const { return kesp::platform::GuidToString(ToGuid(*this)); }
std::wstring QvID::ToWString() const { return kesp::platform::GuidToWString(ToGuid(*this)); }

std::size_t QvID::Hash::operator()(const QvID& id) const noexcept
{
    std::uint32_t seed = 0;
    auto combine = [&seed](std::uint32_t v) { seed ^= v + 0x9E3779B9u + (seed << 6) + (seed >> 2); };
    combine(id.Data1);
    combine(id.Data2);
    combine(id.Data3);
    // The eight tail bytes one after another, written out: no loop around the chain.
    combine(id.Data4[0]);
    combine(id.Data4[1]);
    combine(id.Data4[2]);
    combine(id.Data4[3]);
    combine(id.Data4[4]);
    combine(id.Data4[5]);
    combine(id.Data4[6]);
    combine(id.Data4[7]);
    return std::size_t(seed);
}

} // namespace qvtl
