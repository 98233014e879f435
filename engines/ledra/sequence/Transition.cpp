/*
 * Creates, places, stores and copies transitions. No absolute position is stored: it is worked out
 * from the clips on each request, so it follows them when they move. The clips are held weakly
 * with their identifiers beside them, and reading from XML fills in only the identifiers, so
 * SetObjects has to run before the position reflects the clips. Plug-in parameters are merged in
 * after a transition is created or read.
 */
#include "engines/ledra/sequence/Transition.h"

#include "engines/ledra/plugin/AbstractPlugin.h"
#include "engines/ledra/plugin/AbstractPluginManager.h"
#include "engines/ledra/project/CopyOptions.h"
#include "engines/ledra/sequence/AbstractSequenceObject.h"
#include "engines/ledra/sequence/SequenceXml.h"
#include "engines/ledra/xml/XmlHelper.h"
#include "engines/ledra/xml/XmlSink.h"

#include <climits>
#include <stdexcept>

namespace kesp::ledra {

// Takes the type unchecked; Create and CreateFromXml test it before they get here.
Transition::Transition(const qvtl::QvID& pluginId, int pluginType)
    : m_pluginId(pluginId)
    , m_pluginType(pluginType)
    , m_properties(PropertyManager::Create())
{
}

std::shared_ptr<Transition> Transition::Create(const qvtl::QvID& pluginId, int pluginType, FrameCount_t length,
                                               FrameNumber relativeStartFrame)
{
    if (pluginType != VideoTransition && pluginType != AudioTransition)
        throw std::invalid_argument("Unknown plugin type");
    auto transition = std::make_shared<Transition>(pluginId, pluginType);
    transition->SetLength(length);
    transition->m_relativeStart = relativeStartFrame;
    return transition;
}

std::shared_ptr<Transition> Transition::Create(const std::shared_ptr<AbstractPlugin>& plugin, FrameCount_t length,
                                               FrameNumber relativeStartFrame)
{
    if (!plugin)
        return nullptr;
    auto transition = Create(plugin->ID(), static_cast<int>(plugin->Type()), length, relativeStartFrame);
    transition->AttachPlugin(*plugin);
    return transition;
}

void Transition::AttachPlugin(const AbstractPlugin& plugin)
{
    // The plug-in defines its parameters in a temporary manager, so the transition's own
    // properties change only through the merge.
    PropertyManager defined;
    plugin.DefineProperties(defined);
    m_properties->AdoptDefinitions(defined);
}

FrameNumber Transition::CutFrame() const
{
    // A clip that has been destroyed locks to null and counts as absent, so the next choice
    // applies.
    if (const auto from = m_from.lock())
        return from->EndFrame();
    if (const auto to = m_to.lock())
        return to->StartFrame();
    return 0;
}

FrameNumber Transition::StartFrame() const
{
    // With a from-clip ending at 100, length 20 and relative start 0, a fade-out covers 80 to 99.
    // With a to-clip as well and relative start -10, the same length covers 90 to 109. The live
    // pointer decides, not m_toId, so a to-clip that is gone or not yet attached also leads to the
    // fade-out case.
    const auto from = m_from.lock();
    if (from && !m_to.lock())
        return from->EndFrame() - m_length + m_relativeStart;
    return CutFrame() + m_relativeStart;
}

void Transition::SetObjects(const std::shared_ptr<AbstractSequenceObject>& from,
                            const std::shared_ptr<AbstractSequenceObject>& to)
{
    m_from = from;
    m_to = to;
    // The identifiers outlive the clips, but passing null for a side also erases the identifier
    // read for it.
    m_fromId = from ? from->ID() : qvtl::QvID::Null();
    m_toId = to ? to->ID() : qvtl::QvID::Null();
}

XmlNode Transition::Serialize(XmlNode& parent) const { return WriteTree(*this, parent); }

void Transition::Write(XmlSink& sink) const
{
    sink.Start("Transition");
    XmlHelper::Append(sink, "ID", m_id);
    XmlHelper::Append(sink, "PluginID", m_pluginId);
    XmlHelper::Append(sink, "PluginType", m_pluginType);
    XmlHelper::Append(sink, "Length", m_length);
    XmlHelper::Append(sink, "RelativeStartFrame", m_relativeStart);
    XmlHelper::Append(sink, "FromObjectID", m_fromId);
    XmlHelper::Append(sink, "ToObjectID", m_toId);
    m_properties->Write(sink);
    sink.End();
}

std::shared_ptr<Transition> Transition::CreateFromXml(const XmlNode& element)
{
    XmlHelper::ExpectNodeName(element, QStringLiteral("Transition"));
    // The range check works as a type check because the two enum values are adjacent.
    const int type = SequenceXml::ReadRanged(element, QStringLiteral("PluginType"), VideoTransition, AudioTransition);
    auto transition = std::make_shared<Transition>(XmlHelper::ReadQvID(element, QStringLiteral("PluginID")), type);
    transition->m_id = XmlHelper::ReadQvID(element, QStringLiteral("ID"));
    // A negative length is refused here, whereas SetLength turns it into 0.
    transition->m_length = SequenceXml::ReadRanged(element, QStringLiteral("Length"), 0, INT_MAX);
    transition->m_relativeStart = XmlHelper::ReadInt(element, QStringLiteral("RelativeStartFrame"));
    transition->m_fromId = XmlHelper::ReadQvID(element, QStringLiteral("FromObjectID"));
    transition->m_toId = XmlHelper::ReadQvID(element, QStringLiteral("ToObjectID"));
    transition->m_properties = SequenceXml::ReadProperties(element);
    return transition;
}

std::shared_ptr<Transition> Transition::CreateFromXml(const std::shared_ptr<AbstractPluginManager>& plugins,
                                                      const std::shared_ptr<AbstractPlugin>& plugin,
                                                      const XmlNode& element)
{
    auto transition = CreateFromXml(element);
    // The plug-in passed in wins when its identifier matches; otherwise the manager is asked,
    // unless the identifier is null.
    std::shared_ptr<AbstractPlugin> own = plugin && plugin->ID() == transition->m_pluginId ? plugin : nullptr;
    if (!own && plugins && !transition->m_pluginId.IsNull())
        own = plugins->FindPlugin(transition->m_pluginId);
    // A plug-in of another kind (an effect, or a transition of the other medium) lends nothing.
    if (own && static_cast<int>(own->Type()) == transition->m_pluginType)
        transition->AttachPlugin(*own);
    return transition;
}

std::shared_ptr<Transition> Transition::Copy(unsigned options) const
{
    const bool keep = (options & CopyOption_KeepIdentifiers) != 0;
    auto copy = std::make_shared<Transition>(m_pluginId, m_pluginType);
    if (keep)
        copy->m_id = m_id;
    // The clip identifiers are not carried over, even with CopyOption_KeepIdentifiers, so both
    // stay null until SetObjects is called on the copy.
    copy->m_length = m_length;
    copy->m_relativeStart = m_relativeStart;
    copy->m_properties = PropertyManager::Copy(*m_properties, keep ? 1 : 0);
    return copy;
}

} // namespace kesp::ledra
