#pragma once

// A plug-in that is only its identity and its flag word, for rows and commands that ask whether
// an effect has its plug-in and whether that plug-in is deprecated (flag 0x100000).

#include "engines/ledra/plugin/AbstractPlugin.h"
#include "qvtl/QvID.h"

#include <cstdint>
#include <string>

namespace zdtest {

class FakeEffectPlugin : public kesp::ledra::AbstractPlugin {
public:
    explicit FakeEffectPlugin(std::uint32_t flags = 0)
        : m_flags(flags)
    {
    }
    qvtl::QvID ID() const override { return m_id; }
    std::wstring Name() const override { return L"Fake"; }
    PluginType Type() const override { return VisualEffect; }
    unsigned Version() const override { return 1; }
    std::uint32_t Flags() const override { return m_flags; }

private:
    qvtl::QvID m_id = qvtl::QvID::Generate();
    std::uint32_t m_flags;
};

} // namespace zdtest
