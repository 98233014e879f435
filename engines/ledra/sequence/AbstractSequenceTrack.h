#pragma once

#include "engines/ledra/properties/PropertyManager.h"
#include "engines/ledra/sequence/SequenceObjectList.h"
#include "engines/ledra/sequence/Transition.h"
#include "engines/ledra/xml/XmlNode.h"

#include "qvtl/QvID.h"

#include <memory>
#include <string>
#include <unordered_map>

namespace kesp::ledra {

/// A track of the editing sequence: its clips in time order, the transitions between them
/// and its own properties.
///
///   <VideoTrack> or <AudioTrack>: <ID/> <Name/> <IsLocked/> [<Objects/>] [<Transitions/>]
///     [<PropertyManager/>] and the kind's own parts
/// The bracketed parts are written only when they hold something (clips, transitions, a
/// property that is not at its default), so files of the first format read and write back alike.
class AbstractSequenceTrack {
public:
    /// 0 video, 1 audio.
    enum TrackType { Video = 0, Audio = 1 };

    virtual ~AbstractSequenceTrack() = default;

    virtual TrackType Type() const = 0;
    const qvtl::QvID& ID() const { return m_id; }
    const std::wstring& Name() const { return m_name; }
    void SetName(const std::wstring& name) { m_name = name; }
    bool IsLocked() const { return m_locked; }
    void SetLocked(bool locked) { m_locked = locked; }

    /// The sequence that holds the track; null while it is in none.
    const qvtl::QvID& ParentSequenceID() const { return m_sequenceId; }
    /// Also gives the track's clips the sequence.
    void SetParentSequenceID(const qvtl::QvID& id);

    SequenceObjectList& Objects() { return m_objects; }
    const SequenceObjectList& Objects() const { return m_objects; }
    bool IsEmpty() const { return m_objects.IsEmpty(); }
    /// Puts the clip into the track's list (in time order) and makes the track and its sequence
    /// the clip's parents. Registering the clip's asset instance is the caller's.
    void InsertObject(const SequenceObjectPtr& object);
    /// Takes the clip out of the list and clears its parents; its transitions stay attached.
    /// False when the track does not hold it.
    bool RemoveObject(const SequenceObjectPtr& object);
    SequenceObjectPtr FindObjectByID(const qvtl::QvID& id) const { return m_objects.GetByID(id); }

    /// The transitions between the track's clips, in the order they were added.
    const std::vector<TransitionPtr>& Transitions() const { return m_transitions; }
    /// Adds the transition between `from` and `to` (either may be null for a fade) and tells
    /// the clips: `from`'s outgoing and `to`'s incoming transition become this one.
    /// A transition the track does not hold yet goes in at `position` of the list (at the end
    /// when past it); one it holds keeps its place.
    void AddTransition(const TransitionPtr& transition, const SequenceObjectPtr& from, const SequenceObjectPtr& to,
                       std::size_t position = std::size_t(-1));
    /// Removes the transition and detaches it from its clips; false when the track does not hold it.
    bool RemoveTransition(const TransitionPtr& transition);
    TransitionPtr FindTransitionByID(const qvtl::QvID& id) const;

    /// The track's properties: "opacity" on video tracks, "volume" and "pan" on audio tracks.
    const PropertyManagerPtr& Properties() const { return m_properties; }

    virtual XmlNode Serialize(XmlNode& parent) const = 0;
    /// A "VideoTrack" or "AudioTrack" element; any other name throws code 4.
    static std::shared_ptr<AbstractSequenceTrack> CreateFromXml(
        const XmlNode& element, const std::shared_ptr<AbstractPluginManager>& plugins = nullptr);
    /// An independent track; option 0 gives it a fresh identifier.
    virtual std::shared_ptr<AbstractSequenceTrack> Copy(unsigned options) const = 0;

protected:
    /// A track with a fresh identifier (`fresh`) or the null one (to be read).
    AbstractSequenceTrack(const std::wstring& name, bool fresh);
    AbstractSequenceTrack(const AbstractSequenceTrack& source, unsigned options);
    AbstractSequenceTrack& operator=(const AbstractSequenceTrack&) = delete;

    XmlNode SerializeCommon(XmlNode& parent, const QString& elementName) const;
    void ReadCommon(const XmlNode& element, const std::shared_ptr<AbstractPluginManager>& plugins);
    /// Gives a new track the default properties of its kind.
    void CreateDefaultProperties(TrackType type);

private:
    qvtl::QvID m_id = qvtl::QvID::Null();
    std::wstring m_name;
    bool m_locked = false;
    qvtl::QvID m_sequenceId = qvtl::QvID::Null();
    SequenceObjectList m_objects;
    std::vector<TransitionPtr> m_transitions;
    // The transitions of the list by identifier, kept by AddTransition and RemoveTransition.
    std::unordered_multimap<qvtl::QvID, TransitionPtr> m_transitionIds;
    PropertyManagerPtr m_properties;
};

} // namespace kesp::ledra
