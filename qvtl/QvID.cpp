#include "qvtl/QvID.h"

#include "platform/Guid.h"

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
    kesp::platform::Guid g;
    if (!kesp::platform::CreateGuid(g))
        throw std::runtime_error("Cannot create UUID");
    CopyFrom(g, *this);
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

bool QvID::operator==(const QvID& other) const
{
    if (Data1 != other.Data1 || Data2 != other.Data2 || Data3 != other.Data3)
        return false;
    std::uint64_t a, b;
    std::memcpy(&a, Data4, 8);
    std::memcpy(&b, other.Data4, 8);
    return a == b;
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
    for (std::uint8_t b : id.Data4)
        combine(b);
    return std::size_t(seed);
}

} // namespace qvtl
