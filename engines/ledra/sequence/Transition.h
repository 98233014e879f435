#pragma once

#include "engines/ledra/core/LedraTypes.h"
#include "engines/ledra/properties/PropertyManager.h"
#include "engines/ledra/xml/XmlNode.h"

#include "qvtl/QvID.h"

#include <memory>

namespace kesp::ledra {

class XmlSink;

class AbstractPlugin;
class AbstractPluginManager;
class AbstractSequenceObject;

/// A transition between two clips of a track, or a fade at one clip's start or end (one side
/// empty). Its place is measured from the cut: the from-clip's end, or for a fade-in the
/// to-clip's start. The clips hold their transitions; a transition names its clips weakly.
///
///   <Transition> <ID/> <PluginID/> <PluginType/> <Length/> <RelativeStartFrame/>
///     <FromObjectID/> <ToObjectID/> <PropertyManager/> </Transition>
class Transition : public std::enable_shared_from_this<Transition> {
public:
    /// Plug-in types of transitions: 2 video, 3 audio; the object kind of both is 1205.
    enum TransitionPluginType : int { VideoTransition = 2, AudioTransition = 3 };

    /// A detached transition; a plug-in type other than 2 or 3 throws std::invalid_argument
    /// "Unknown plugin type".
    static std::shared_ptr<Transition> Create(const qvtl::QvID& pluginId, int pluginType, FrameCount_t length,
                                              FrameNumber relativeStartFrame);
    /// A new transition of an installed plug-in: the plug-in's type, and its parameters at their
    /// defaults. Null for a null plug-in; a plug-in that is no transition throws like the other
    /// `Create`.
    static std::shared_ptr<Transition> Create(const std::shared_ptr<AbstractPlugin>& plugin, FrameCount_t length,
                                              FrameNumber relativeStartFrame);
    /// Throws `XmlParseException` code 5/7 for missing or bad parts.
    static std::shared_ptr<Transition> CreateFromXml(const XmlNode& element);
    /// The same, then the transition takes the parameters of its plug-in that the element lacks
    /// (`AttachPlugin`): `plugin` when it is the transition's own, else the one `plugins` finds
    /// under the transition's plug-in identifier. A plug-in that is not installed leaves the
    /// transition as read, so that writing it again loses nothing.
    static std::shared_ptr<Transition> CreateFromXml(const std::shared_ptr<AbstractPluginManager>& plugins,
                                                     const std::shared_ptr<AbstractPlugin>& plugin,
                                                     const XmlNode& element);
    XmlNode Serialize(XmlNode& parent) const;
    /// The same element written to `sink`.
    void Write(XmlSink& sink) const;
    /// A detached copy (no clips); option 0 gives it and its keyframes fresh identifiers.
    std::shared_ptr<Transition> Copy(unsigned options) const;

    const qvtl::QvID& ID() const { return m_id; }
    const qvtl::QvID& PluginID() const { return m_pluginId; }
    int PluginType() const { return m_pluginType; }

    FrameCount_t Length() const { return m_length; }
    /// A length below 0 is taken as 0.
    void SetLength(FrameCount_t length) { m_length = length < 0 ? 0 : length; }
    /// Frames from the cut to the transition's start; negative when it starts before the cut.
    FrameNumber RelativeStartFrame() const { return m_relativeStart; }
    void SetRelativeStartFrame(FrameNumber frame) { m_relativeStart = frame; }

    /// The cut: the from-clip's end, else the to-clip's start, else 0.
    FrameNumber CutFrame() const;
    /// The first frame covered: the cut plus the relative start, but for a fade-out (no to-clip)
    /// the first of its from-clip's last `Length` frames.
    FrameNumber StartFrame() const;
    /// One past the last frame.
    FrameNumber EndFrame() const { return StartFrame() + m_length; }

    std::shared_ptr<AbstractSequenceObject> FromObject() const { return m_from.lock(); }
    std::shared_ptr<AbstractSequenceObject> ToObject() const { return m_to.lock(); }
    /// The identifiers of the clips, also while they are not attached (after reading).
    const qvtl::QvID& FromObjectID() const { return m_fromId; }
    const qvtl::QvID& ToObjectID() const { return m_toId; }
    /// Names the clips; the track's `AddTransition` also tells the clips.
    void SetObjects(const std::shared_ptr<AbstractSequenceObject>& from,
                    const std::shared_ptr<AbstractSequenceObject>& to);

    const PropertyManagerPtr& Properties() const { return m_properties; }
    /// Creates the parameters of `plugin` that the transition lacks, at their defaults, and takes
    /// the plug-in's word on whether a change renders; values already held stay.
    void AttachPlugin(const AbstractPlugin& plugin);

    Transition(const qvtl::QvID& pluginId, int pluginType);

private:
    qvtl::QvID m_id;
    qvtl::QvID m_pluginId;
    int m_pluginType;
    FrameCount_t m_length = 0;
    FrameNumber m_relativeStart = 0;
    std::weak_ptr<AbstractSequenceObject> m_from;
    std::weak_ptr<AbstractSequenceObject> m_to;
    qvtl::QvID m_fromId = qvtl::QvID::Null();
    qvtl::QvID m_toId = qvtl::QvID::Null();
    PropertyManagerPtr m_properties;
};

using TransitionPtr = std::shared_ptr<Transition>;

} // namespace kesp::ledra
