/*
 * Holds a track's clips and transitions and keeps the references between them in step.
 * InsertObject and RemoveObject set and clear a clip's parents, while AddTransition and
 * RemoveTransition update the transition, the clips at its ends, the ordered list and the index by
 * identifier together. Copying and reading both put the clips in first, because transitions are
 * then tied to clips the new track already holds. SerializeCommon leaves out empty or default
 * parts, and ReadCommon accepts their absence.
 */
#include "engines/ledra/sequence/AbstractSequenceTrack.h"

#include "engines/ledra/project/CopyOptions.h"
#include "engines/ledra/sequence/AudioTrack.h"
#include "engines/ledra/sequence/SequenceXml.h"
#include "engines/ledra/sequence/VideoTrack.h"
#include "engines/ledra/xml/XmlHelper.h"
#include "engines/ledra/xml/XmlParseException.h"

#include <QString>
#include <QtGlobal>

#include <algorithm>
#include <map>

namespace kesp::ledra {

// A track that is not fresh starts with a null identifier, which ReadCommon replaces with the
// stored one.
AbstractSequenceTrack::AbstractSequenceTrack(const std::wstring& name, bool fresh)
    : m_id(fresh ? qvtl::QvID::Generate() : qvtl::QvID::Null())
    , m_name(name)
{
}

AbstractSequenceTrack::AbstractSequenceTrack(const AbstractSequenceTrack& source, unsigned options)
    : m_id((options & CopyOption_KeepIdentifiers) ? source.m_id : qvtl::QvID::Generate())
    , m_name(source.m_name)
    , m_locked(source.m_locked)
    , m_properties(PropertyManager::Copy(*source.m_properties, (options & CopyOption_KeepIdentifiers) ? 1 : 0))
{
    // Maps each source clip to its copy, so that the copied transitions join the new clips and not
    // those of the source track.
    std::map<const AbstractSequenceObject*, SequenceObjectPtr> copies;
    for (const auto& object : source.m_objects) {
        SequenceObjectPtr copy = object->Copy(options);
        copies[object.get()] = copy;
        InsertObject(copy);
    }
    for (const auto& transition : source.m_transitions) {
        const auto from = transition->FromObject();
        const auto to = transition->ToObject();
        // An end without a clip, or with one the source track does not hold, finds no copy; the
        // transition is still added, with null at that end.
        const auto fromCopy = from ? copies.find(from.get()) : copies.end();
        const auto toCopy = to ? copies.find(to.get()) : copies.end();
        AddTransition(transition->Copy(options), fromCopy != copies.end() ? fromCopy->second : nullptr,
                      toCopy != copies.end() ? toCopy->second : nullptr);
    }
}

// A video track gets opacity from 0 to 1, and any other type gets volume from 0 to 4 and pan from
// -1 to 1. Only opacity carries the flag that requests a render.
void AbstractSequenceTrack::CreateDefaultProperties(TrackType type)
{
    m_properties = PropertyManager::Create();
    const int flags = PropertyManager::Flag_CanAnimate | PropertyManager::Flag_AffectsOutput;
    if (type == Video) {
        PropertyValueRange opacity(PropertyValue(0.0f), PropertyValue(1.0f));
        m_properties->CreateProperty("opacity", PropertyValue(1.0f), flags | PropertyManager::Flag_RequestRender,
                                     &opacity);
    } else {
        PropertyValueRange volume(PropertyValue(0.0f), PropertyValue(4.0f));
        m_properties->CreateProperty("volume", PropertyValue(1.0f), flags, &volume);
        PropertyValueRange pan(PropertyValue(-1.0f), PropertyValue(1.0f));
        m_properties->CreateProperty("pan", PropertyValue(0.0f), flags, &pan);
    }
}

// Clips inserted later take the identifier from m_sequenceId in InsertObject, so the order of the
// two calls does not matter.
void AbstractSequenceTrack::SetParentSequenceID(const qvtl::QvID& id)
{
    m_sequenceId = id;
    for (const auto& object : m_objects)
        object->SetParentSequenceID(id);
}

void AbstractSequenceTrack::InsertObject(const SequenceObjectPtr& object)
{
    if (!object)
        return;
    object->SetParentTrackID(m_id);
    object->SetParentSequenceID(m_sequenceId);
    m_objects.Insert(object);
}

// The parents are cleared only after the list has really given the clip up, so a clip of another
// track keeps its own. Transitions at the clip are not touched; RemoveTransition handles those.
bool AbstractSequenceTrack::RemoveObject(const SequenceObjectPtr& object)
{
    if (!m_objects.Remove(object))
        return false;
    object->SetParentTrackID(qvtl::QvID::Null());
    object->SetParentSequenceID(qvtl::QvID::Null());
    return true;
}

// The ends are set before the check for a transition already in the track, so adding one again
// ties it to the given clips without listing it twice.
void AbstractSequenceTrack::AddTransition(const TransitionPtr& transition, const SequenceObjectPtr& from,
                                          const SequenceObjectPtr& to, std::size_t position)
{
    if (!transition)
        return;
    transition->SetObjects(from, to);
    if (from)
        from->SetOutgoingTransition(transition);
    if (to)
        to->SetIncomingTransition(transition);
    const auto [first, last] = m_transitionIds.equal_range(transition->ID());
    if (std::any_of(first, last, [&](const auto& entry) { return entry.second == transition; }))
        return;
    // A position past the end appends: with 3 transitions, position 10 inserts at index 3.
    m_transitions.insert(m_transitions.begin() + std::ptrdiff_t(std::min(position, m_transitions.size())), transition);
    m_transitionIds.emplace(transition->ID(), transition);
}

// The index decides whether the track holds the transition. The search in the list then relies on
// both holding the same transitions, since its result is used without another check.
bool AbstractSequenceTrack::RemoveTransition(const TransitionPtr& transition)
{
    if (!transition)
        return false;
    const auto [first, last] = m_transitionIds.equal_range(transition->ID());
    const auto entry = std::find_if(first, last, [&](const auto& each) { return each.second == transition; });
    if (entry == last)
        return false;
    m_transitionIds.erase(entry);
    // Removals come mostly from the end of the list (undo, a track emptied from its end).
    const auto kept = std::find(m_transitions.rbegin(), m_transitions.rend(), transition);
    // base() of a reverse iterator points one past the element found: for a match at index 3 it
    // gives 4, and std::prev leads back to 3.
    const auto found = std::prev(kept.base());
    // A clip may have been given another transition since, so its reference is cleared only while
    // it still names this one.
    if (const auto from = transition->FromObject(); from && from->OutgoingTransition() == transition)
        from->SetOutgoingTransition(nullptr);
    if (const auto to = transition->ToObject(); to && to->IncomingTransition() == transition)
        to->SetIncomingTransition(nullptr);
    m_transitions.erase(found);
    return true;
}

TransitionPtr AbstractSequenceTrack::FindTransitionByID(const qvtl::QvID& id) const
{
    const auto [first, last] = m_transitionIds.equal_range(id);
    if (first == last)
        return nullptr;
    // A single match is answered from the index, without walking the list.
    if (std::next(first) == last)
        return first->second;
    // Several of one identifier: the first in the list.
    for (const auto& transition : m_transitions) {
        if (transition->ID() == id)
            return transition;
    }
    return nullptr;
}

XmlNode AbstractSequenceTrack::SerializeCommon(XmlNode& parent, const QString& elementName) const
{
    XmlNode element = parent.AppendElementNode(elementName);
    XmlHelper::Append(element, QStringLiteral("ID"), m_id);
    XmlHelper::Append(element, QStringLiteral("Name"), m_name);
    XmlHelper::Append(element, QStringLiteral("IsLocked"), m_locked);
    if (!m_objects.IsEmpty()) {
        XmlNode objects = element.AppendElementNode(QStringLiteral("Objects"));
        for (const auto& object : m_objects)
            object->Serialize(objects);
    }
    if (!m_transitions.empty()) {
        XmlNode transitions = element.AppendElementNode(QStringLiteral("Transitions"));
        for (const auto& transition : m_transitions)
            transition->Serialize(transitions);
    }
    // With every property at its default no PropertyManager element is written; the same holds for
    // a track without properties, as all_of is true for an empty range.
    const auto names = m_properties->PropertyNames();
    const bool allDefault = std::all_of(names.begin(), names.end(),
                                        [this](const std::string& name) { return m_properties->IsDefault(name); });
    if (!allDefault)
        SequenceXml::AppendProperties(element, *m_properties);
    return element;
}

void AbstractSequenceTrack::ReadCommon(const XmlNode& element, const std::shared_ptr<AbstractPluginManager>& plugins)
{
    // Read before the clips, because InsertObject hands m_id to each of them as its parent track.
    m_id = XmlHelper::ReadQvID(element, QStringLiteral("ID"));
    m_name = XmlHelper::ReadWString(element, QStringLiteral("Name"));
    m_locked = XmlHelper::ReadBool(element, QStringLiteral("IsLocked"));
    if (const XmlNode objects = element.ChildNode(QStringLiteral("Objects")); !objects.IsNull()) {
        // Every child is taken as a clip, and an unknown name makes CreateFromXml throw, which
        // ends the reading of the track.
        for (XmlNode node = objects.FirstChildNode(); !node.IsNull(); node = node.NextSiblingNode())
            InsertObject(AbstractSequenceObject::CreateFromXml(node, plugins));
    }
    if (const XmlNode transitions = element.ChildNode(QStringLiteral("Transitions")); !transitions.IsNull()) {
        for (XmlNode node = transitions.ChildNode(QStringLiteral("Transition")); !node.IsNull();
             node = node.NextSiblingNode(QStringLiteral("Transition"))) {
            const TransitionPtr transition = Transition::CreateFromXml(plugins, nullptr, node);
            // A null identifier means an end without a clip and is accepted; only an identifier
            // that finds no clip counts as missing below.
            const SequenceObjectPtr from =
                transition->FromObjectID().IsNull() ? nullptr : m_objects.GetByID(transition->FromObjectID());
            const SequenceObjectPtr to =
                transition->ToObjectID().IsNull() ? nullptr : m_objects.GetByID(transition->ToObjectID());
            // A transition naming a clip the track does not hold is dropped; the rest of the
            // track reads on.
            if ((!transition->FromObjectID().IsNull() && !from) || (!transition->ToObjectID().IsNull() && !to)) {
                qWarning("A transition of track \"%s\" names a clip the track does not hold; it was left out.",
                         qUtf8Printable(QString::fromStdWString(m_name)));
                continue;
            }
            AddTransition(transition, from, to);
        }
    }
    // Without the element the properties already present stay, so CreateDefaultProperties has to
    // run before this for a track stored with defaults to have them.
    if (!element.ChildNode(QStringLiteral("PropertyManager")).IsNull())
        m_properties = SequenceXml::ReadProperties(element);
}

std::shared_ptr<AbstractSequenceTrack> AbstractSequenceTrack::CreateFromXml(
    const XmlNode& element, const std::shared_ptr<AbstractPluginManager>& plugins)
{
    XmlHelper::ExpectNode(element, QStringLiteral("VideoTrack"));
    if (element.Name() == QLatin1String("VideoTrack"))
        return VideoTrack::CreateFromXml(element, plugins);
    if (element.Name() == QLatin1String("AudioTrack"))
        return AudioTrack::CreateFromXml(element, plugins);
    throw XmlParseException(XmlParseException::UnexpectedElement,
                            ("Expected: VideoTrack or AudioTrack\nFound: " + element.Name()).toStdString());
}

} // namespace kesp::ledra
