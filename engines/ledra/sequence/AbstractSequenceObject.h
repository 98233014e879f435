#pragma once

#include "engines/ledra/core/Enumerations.h"
#include "engines/ledra/core/LedraTypes.h"
#include "engines/ledra/effects/EffectInstance.h"
#include "engines/ledra/observe/ListChangeObserver.h"
#include "engines/ledra/properties/PropertyManager.h"
#include "engines/ledra/xml/XmlNode.h"

#include "qvtl/QvID.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace kesp::ledra {

class XmlSink;

class AbstractAsset;
class AssetList;
class SequenceAssetInstance;
class SequenceObjectList;
class Transition;

/// A clip of the editing sequence. Clips travel as shared pointers to this class and are
/// narrowed by `Type()` (0 visual, 1 audio) and `ContentType()` (0 asset, 1 text, 2 grade).
/// Frames are sequence frames; the end frame is exclusive.
///
/// Every clip element (AssetVisualObject, TextVisualObject, GradeVisualObject, AssetAudioObject)
/// holds, before its own children:
///   <ID/> <Name/> <Label/> <StartFrame/> <EndFrame/> <LinkedObjectID/> <PropertyManager/>
///   <Dazezov/> [<BehaviorDazezov/>] (the behaviour effects only on clips that support them)
class AbstractSequenceObject : public std::enable_shared_from_this<AbstractSequenceObject> {
public:
    /// Clip kinds; the object kind of a clip is 1203 plus its kind.
    enum ObjectType : int { Visual = 0, Audio = 1 };
    /// What a clip shows.
    enum ContentKind : int { Content_Asset = 0, Content_Text = 1, Content_Grade = 2 };
    using EffectList = ListChangeObserver<EffectInstancePtr>;

    virtual ~AbstractSequenceObject();

    virtual ObjectType Type() const = 0;
    ObjectType ObjectKind() const { return Type(); }
    virtual ContentKind ContentType() const = 0;
    ContentKind SourceKind() const { return ContentType(); }
    /// The element name the clip is written under.
    virtual QString ElementName() const = 0;

    const qvtl::QvID& ID() const { return m_id; }
    const std::wstring& Name() const { return m_name; }
    void SetName(const std::wstring& name) { m_name = name; }
    LabelNumber Label() const { return m_label; }
    void SetLabel(LabelNumber label) { m_label = label; }

    FrameNumber StartFrame() const { return m_startFrame; }
    /// One past the last frame.
    FrameNumber EndFrame() const { return m_endFrame; }
    FrameCount_t Length() const { return m_endFrame - m_startFrame; }
    /// Moves the end; an end before the start is taken as the start (an empty clip).
    void SetEndFrame(FrameNumber frame);
    /// Places the clip's frames directly. Clips in a track are moved with
    /// `SequenceObjectList::Move`, which keeps the list in time order.
    void SetFrames(FrameNumber start, FrameNumber end);
    /// Changes whenever the frames of any clip change.
    static std::uint64_t FramesRevision();

    const qvtl::QvID& ParentTrackID() const { return m_parentTrackId; }
    void SetParentTrackID(const qvtl::QvID& id) { m_parentTrackId = id; }
    const qvtl::QvID& ParentSequenceID() const { return m_parentSequenceId; }
    /// Also becomes the parent timeline of the clip's effects.
    void SetParentSequenceID(const qvtl::QvID& id);
    /// The clip of the other kind this one is linked to; null when unlinked.
    const qvtl::QvID& LinkedObjectID() const { return m_linkedObjectId; }
    void SetLinkedObjectID(const qvtl::QvID& id) { m_linkedObjectId = id; }
    /// True when each of the two clips names the other as its linked clip.
    static bool AreLinked(const AbstractSequenceObject& a, const AbstractSequenceObject& b);

    /// The transition that ends at this clip's start; null when none.
    std::shared_ptr<Transition> IncomingTransition() const { return m_incoming; }
    /// The transition that starts before this clip's end; null when none.
    std::shared_ptr<Transition> OutgoingTransition() const { return m_outgoing; }
    void SetIncomingTransition(const std::shared_ptr<Transition>& transition) { m_incoming = transition; }
    void SetOutgoingTransition(const std::shared_ptr<Transition>& transition) { m_outgoing = transition; }

    /// The clip's animatable properties; every clip has "speed" (double, 1 is natural speed).
    const PropertyManagerPtr& Properties() const { return m_properties; }
    double Speed() const;

    /// The clip's effects in the order they apply.
    EffectList& Dazezov() { return m_effects; }
    const EffectList& Dazezov() const { return m_effects; }
    /// Behaviour effects; only clips for which `SupportsBehaviorDazezov` is true keep them.
    EffectList& BehaviorDazezov() { return m_behaviorEffects; }
    const EffectList& BehaviorDazezov() const { return m_behaviorEffects; }

    /// The asset instance of a clip that shows an asset; null for text and grade clips.
    virtual std::shared_ptr<SequenceAssetInstance> AssetInstance() const { return nullptr; }
    /// A further kind of clip kept apart from the proxy and template handling of the editor;
    /// every clip of this library is of kind 0.
    virtual int ReservedKind() const { return 0; }
    /// Whether effects of the plug-in type can go on the clip.
    virtual bool SupportsPlugin(int pluginType) const = 0;
    bool SupportsDazezov() const { return true; }
    virtual bool SupportsBehaviorDazezov() const { return false; }

    /// Milliseconds from the clip's start to the sequence frame, at the frame rate.
    TimeMs GlobalFrameToRelativeTime(FrameNumber frame, double frameRate) const;
    TimeMs PlayheadRelativeTime(FrameNumber playhead, double frameRate) const
    {
        return GlobalFrameToRelativeTime(playhead, frameRate);
    }
    /// The length of what the clip can show, in sequence frames at `frameRate`, at the clip's
    /// speed: an asset's length, unlimited (INT_MAX) for stills, text and grade clips. `option`
    /// is reserved (pass 0).
    virtual FrameCount_t SourceLength(const AssetList& assets, double frameRate, int option) const;

    XmlNode Serialize(XmlNode& parent) const;
    /// The same element written to `sink`.
    void Write(XmlSink& sink) const;
    /// A clip of the kind the element's name gives; throws `XmlParseException` code 4 for a
    /// name of no clip kind, 5/7 for missing or bad parts.
    static std::shared_ptr<AbstractSequenceObject> CreateFromXml(
        const XmlNode& element, const std::shared_ptr<AbstractPluginManager>& plugins = nullptr);
    static bool IsClipElementName(const QString& name);
    /// An independent clip: its own identifier (unless `CopyOption_KeepIdentifiers`), copied
    /// properties, no transitions, no parent, unlinked. A clip that shows an asset shows
    /// `replacementAsset` when one is given, else the source's asset.
    std::shared_ptr<AbstractSequenceObject> Copy(
        unsigned options, const std::shared_ptr<AbstractAsset>& replacementAsset = nullptr) const;

protected:
    AbstractSequenceObject();
    AbstractSequenceObject(const AbstractSequenceObject& source, unsigned options);
    AbstractSequenceObject& operator=(const AbstractSequenceObject&) = delete;

    virtual std::shared_ptr<AbstractSequenceObject> Clone(unsigned options) const = 0;
    virtual void WriteContent(XmlSink& sink) const = 0;
    virtual void ReadContent(const XmlNode& element) = 0;
    /// Replaces the asset of a clip that shows one (used by Copy).
    virtual void ReplaceAsset(const std::shared_ptr<AbstractAsset>& asset) { }
    /// Adds the kind's own properties to the manager of a new clip.
    static void CreateCommonProperties(PropertyManager& properties);

private:
    void ReadCommon(const XmlNode& element);
    void ReadEffects(const XmlNode& element, const std::shared_ptr<AbstractPluginManager>& plugins);
    void AdoptEffect(const EffectInstancePtr& effect) const;
    /// Tells the lists holding the clip that its frames changed from these.
    void TellLists(FrameNumber oldStart) const;

    friend class SequenceObjectList;
    /// The track lists that hold the clip, kept by the lists: almost always one, held in the clip
    /// itself so that asking whether a list holds the clip touches nothing else.
    SequenceObjectList* m_list = nullptr;
    std::vector<SequenceObjectList*> m_moreLists;

    qvtl::QvID m_id;
    std::wstring m_name;
    LabelNumber m_label = LabelNumber_None;
    FrameNumber m_startFrame = 0;
    FrameNumber m_endFrame = 0;
    qvtl::QvID m_parentTrackId = qvtl::QvID::Null();
    qvtl::QvID m_parentSequenceId = qvtl::QvID::Null();
    qvtl::QvID m_linkedObjectId = qvtl::QvID::Null();
    std::shared_ptr<Transition> m_incoming;
    std::shared_ptr<Transition> m_outgoing;
    PropertyManagerPtr m_properties;
    EffectList m_effects;
    EffectList m_behaviorEffects;
};

using SequenceObjectPtr = std::shared_ptr<AbstractSequenceObject>;

} // namespace kesp::ledra
