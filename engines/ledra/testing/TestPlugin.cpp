/*
 * Stores the four values given at construction, which the inline accessors hand back unchanged.
 */
#include "engines/ledra/testing/TestPlugin.h"

namespace kesp::ledra::testkit {

TestPlugin::TestPlugin(const qvtl::QvID& id, const std::wstring& name, PluginType type, unsigned version)
    : m_id(id)
    , m_name(name)
    , m_type(type)
    , m_version(version)
{
}

} // namespace kesp::ledra::testkit
