#pragma once

#include "engines/ledra/plugin/AbstractPlugin.h"

namespace kesp::ledra::testkit {

/// A plug-in that only has a name, identifier, type and version.
class TestPlugin : public AbstractPlugin {
public:
    TestPlugin(const qvtl::QvID& id, const std::wstring& name, PluginType type, unsigned version);

    qvtl::QvID ID() const override { return m_id; }
    std::wstring Name() const override { return m_name; }
    PluginType Type() const override { return m_type; }
    unsigned Version() const override { return m_version; }

private:
    qvtl::QvID m_id;
    std::wstring m_name;
    PluginType m_type;
    unsigned m_version;
};

} // namespace kesp::ledra::testkit
