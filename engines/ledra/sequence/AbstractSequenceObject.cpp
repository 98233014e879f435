/*
 * Keeps the frames, parents, effects and properties that clips share, and reads, writes and copies
 * them. SetEndFrame and SetFrames raise one process-wide revision counter, then tell the lists
 * that hold the clip. AdoptEffect stamps the clip's and sequence's identifiers on effects as they
 * are copied, read or written. CreateFromXml works in a fixed order: an empty clip chosen by
 * element name, then the common parts, the effects and the kind's own content.
 */
#include "engines/ledra/sequence/AbstractSequenceObject.h"

#include "engines/ledra/core/KespTime.h"
#include "engines/ledra/project/CopyOptions.h"
#include "engines/ledra/sequence/AssetAudioObject.h"
#include "engines/ledra/sequence/AssetVisualObject.h"
#include "engines/ledra/sequence/ClipDefaults.h"
#include "engines/ledra/sequence/GradeVisualObject.h"
#include "engines/ledra/sequence/SequenceObjectList.h"
#include "engines/ledra/sequence/SequenceXml.h"
#include "engines/ledra/sequence/TextVisualObject.h"
#include "engines/ledra/xml/XmlHelper.h"
#include "engines/ledra/xml/XmlParseException.h"
#include "engines/ledra/xml/XmlSink.h"
#include "engines/ledra/xml/XmlText.h"

#include <atomic>
#include <boost/variant/get.hpp>

#include <climits>
#include <limits>

namespace kesp::ledra {

namespace clipdefaults {

namespace {

// Per thread, so reading a clip on one thread does not take the defaults away from clips made on
// another.
thread_local bool t_skipped = false;

} // namespace

bool Wanted() { return !t_skipped; }

// Keeps the earlier value so that scopes can nest: when an inner one ends, the defaults stay off
// until the outer one ends too.
SkipScope::SkipScope()
    : m_before(t_skipped)
{
    t_skipped = true;
}

SkipScope::~SkipScope() { t_skipped = m_before; }

} // namespace clipdefaults

AbstractSequenceObject::AbstractSequenceObject()
    : m_properties(PropertyManager::Create())
{
    if (clipdefaults::Wanted())
        CreateCommonProperties(*m_properties);
}

// The link, parents, transitions and holding lists are not taken over and start at their member
// defaults. m_id is set before the body runs, so AdoptEffect gives the copied effects the new
// clip's identifier; their timeline is null until SetParentSequenceID.
AbstractSequenceObject::AbstractSequenceObject(const AbstractSequenceObject& source, unsigned options)
    : std::enable_shared_from_this<AbstractSequenceObject>()
    , m_id((options & CopyOption_KeepIdentifiers) ? source.m_id : qvtl::QvID::Generate())
    , m_name(source.m_name)
    , m_label(source.m_label)
    , m_startFrame(source.m_startFrame)
    , m_endFrame(source.m_endFrame)
    , m_properties(PropertyManager::Copy(*source.m_properties, (options & CopyOption_KeepIdentifiers) ? 1 : 0))
{
    for (const auto& effect : source.m_effects) {
        EffectInstancePtr copy = EffectInstance::Copy(*effect, options);
        AdoptEffect(copy);
        m_effects.PushBack(copy);
    }
    for (const auto& effect : source.m_behaviorEffects) {
        EffectInstancePtr copy = EffectInstance::Copy(*effect, options);
        AdoptEffect(copy);
        m_behaviorEffects.PushBack(copy);
    }
}

void AbstractSequenceObject::AdoptEffect(const EffectInstancePtr& effect) const
{
    effect->SetParentID(m_id);
    effect->SetParentTimelineID(m_parentSequenceId);
}

void AbstractSequenceObject::SetParentSequenceID(const qvtl::QvID& id)
{
    m_parentSequenceId = id;
    for (const auto& effect : m_effects)
        effect->SetParentTimelineID(id);
    for (const auto& effect : m_behaviorEffects)
        effect->SetParentTimelineID(id);
}

AbstractSequenceObject::~AbstractSequenceObject() = default;

void AbstractSequenceObject::CreateCommonProperties(PropertyManager& properties)
{
    properties.CreateProperty("speed", PropertyValue(1.0),
                              PropertyManager::Flag_AffectsOutput | PropertyManager::Flag_RequestRender);
}

namespace {

std::atomic<std::uint64_t> g_framesRevision{0};

} // namespace

std::uint64_t AbstractSequenceObject::FramesRevision() { return g_framesRevision.load(std::memory_order_acquire); }

// The start does not change, so it also serves as the old start the lists are told. With a start
// of 100, an end of 90 is stored as 100 and the length is 0.
void AbstractSequenceObject::SetEndFrame(FrameNumber frame)
{
    g_framesRevision.fetch_add(1, std::memory_order_acq_rel);
    m_endFrame = frame < m_startFrame ? m_startFrame : frame;
    TellLists(m_startFrame);
}

void AbstractSequenceObject::SetFrames(FrameNumber start, FrameNumber end)
{
    g_framesRevision.fetch_add(1, std::memory_order_acq_rel);
    // Kept because the lists are told after the change, when the clip no longer knows where it
    // was.
    const FrameNumber oldStart = m_startFrame;
    m_startFrame = start;
    m_endFrame = end < start ? start : end;
    TellLists(oldStart);
}

void AbstractSequenceObject::TellLists(FrameNumber oldStart) const
{
    if (m_list)
        m_list->FramesChanged(*this, oldStart);
    for (SequenceObjectList* list : m_moreLists)
        list->FramesChanged(*this, oldStart);
}

// The null test keeps an unlinked clip from matching one whose own identifier is null. A link
// named from one side only gives false.
bool AbstractSequenceObject::AreLinked(const AbstractSequenceObject& a, const AbstractSequenceObject& b)
{
    return !a.m_linkedObjectId.IsNull() && a.m_linkedObjectId == b.m_id && b.m_linkedObjectId == a.m_id;
}

// Falls back to 1.0 when the property is missing, holds another type than double, or is zero,
// negative or NaN, so the result is always above zero.
double AbstractSequenceObject::Speed() const
{
    if (!m_properties->HasProperty("speed"))
        return 1.0;
    const double* speed = boost::get<double>(&m_properties->StaticValue("speed"));
    return speed && *speed > 0.0 ? *speed : 1.0;
}

TimeMs AbstractSequenceObject::GlobalFrameToRelativeTime(FrameNumber frame, double frameRate) const
{
    return KespTime::FrameToMilliseconds(frame - m_startFrame, frameRate);
}

FrameCount_t AbstractSequenceObject::SourceLength(const AssetList&, double, int) const { return INT_MAX; }

// CreateFromXml chooses the kind by the same four names; a new kind has to be added in both.
bool AbstractSequenceObject::IsClipElementName(const QString& name)
{
    return name == QLatin1String("AssetVisualObject") || name == QLatin1String("TextVisualObject")
        || name == QLatin1String("GradeVisualObject") || name == QLatin1String("AssetAudioObject");
}

XmlNode AbstractSequenceObject::Serialize(XmlNode& parent) const { return WriteTree(*this, parent); }

void AbstractSequenceObject::Write(XmlSink& sink) const
{
    sink.Start(Utf8Name(ElementName()).Data());
    XmlHelper::Append(sink, "ID", m_id);
    XmlHelper::Append(sink, "Name", m_name);
    XmlHelper::Append(sink, "Label", int(m_label));
    XmlHelper::Append(sink, "StartFrame", m_startFrame);
    XmlHelper::Append(sink, "EndFrame", m_endFrame);
    XmlHelper::Append(sink, "LinkedObjectID", m_linkedObjectId);
    m_properties->Write(sink);
    // Written even with no effects, because ReadEffects requires the element. BehaviorDazezov
    // follows the same rule on clips that support it.
    sink.Start("Dazezov");
    // The effects' parent references follow the clip, also for effects that callers put in
    // the lists without setting them.
    for (const auto& effect : m_effects) {
        AdoptEffect(effect);
        effect->Write(sink);
    }
    sink.End();
    if (SupportsBehaviorDazezov()) {
        sink.Start("BehaviorDazezov");
        for (const auto& effect : m_behaviorEffects) {
            AdoptEffect(effect);
            effect->Write(sink);
        }
        sink.End();
    }
    WriteContent(sink);
    sink.End();
}

// Must run before ReadEffects, which stamps the identifier read here on the effects. A throw
// partway leaves the clip half filled, and CreateFromXml then never returns it.
void AbstractSequenceObject::ReadCommon(const XmlNode& element)
{
    m_id = XmlHelper::ReadQvID(element, QStringLiteral("ID"));
    m_name = XmlHelper::ReadWString(element, QStringLiteral("Name"));
    m_label = LabelNumber(SequenceXml::ReadRanged(element, QStringLiteral("Label"), LabelNumber_None, LabelNumber_15));
    // Only the counter is raised, without TellLists: CreateFromXml has just made the clip and no
    // list holds it yet.
    g_framesRevision.fetch_add(1, std::memory_order_acq_rel);
    m_startFrame = XmlHelper::ReadInt(element, QStringLiteral("StartFrame"));
    const XmlNode end = XmlHelper::RequiredChild(element, QStringLiteral("EndFrame"));
    // An end equal to the start is accepted as an empty clip. The length is worked out in 64 bits:
    // from -2000000000 to 2000000000 it is 4000000000, which would overflow a 32-bit frame number,
    // so the value is refused.
    m_endFrame = XmlHelper::ToInt(end);
    // The length must be a frame number too.
    if (m_endFrame < m_startFrame || qint64(m_endFrame) - m_startFrame > std::numeric_limits<FrameNumber>::max())
        XmlHelper::ThrowInvalidValue(end);
    m_linkedObjectId = XmlHelper::ReadQvID(element, QStringLiteral("LinkedObjectID"));
    m_properties = SequenceXml::ReadProperties(element);
    if (!m_properties->HasProperty("speed"))
        CreateCommonProperties(*m_properties);
}

void AbstractSequenceObject::ReadEffects(const XmlNode& element, const std::shared_ptr<AbstractPluginManager>& plugins)
{
    // Steps only through siblings named EffectInstance, passing over other children, and keeps
    // their order, which is the order the effects apply in.
    const auto read = [this, &plugins](const XmlNode& list, EffectList& effects) {
        for (XmlNode node = list.ChildNode(QStringLiteral("EffectInstance")); !node.IsNull();
             node = node.NextSiblingNode(QStringLiteral("EffectInstance"))) {
            EffectInstancePtr effect = EffectInstance::CreateFromXml(node, plugins);
            AdoptEffect(effect);
            effects.PushBack(effect);
        }
    };
    read(XmlHelper::RequiredChild(element, QStringLiteral("Dazezov")), m_effects);
    if (SupportsBehaviorDazezov())
        read(XmlHelper::RequiredChild(element, QStringLiteral("BehaviorDazezov")), m_behaviorEffects);
}

std::shared_ptr<AbstractSequenceObject> AbstractSequenceObject::CreateFromXml(
    const XmlNode& element, const std::shared_ptr<AbstractPluginManager>& plugins)
{
    XmlHelper::ExpectNode(element, QStringLiteral("AssetVisualObject"));
    std::shared_ptr<AbstractSequenceObject> clip;
    const QString name = element.Name();
    {
        // Reading replaces the properties whole: the defaults are not made only to be dropped.
        const clipdefaults::SkipScope bare;
        if (name == QLatin1String("AssetVisualObject"))
            clip = AssetVisualObject::CreateEmpty();
        else if (name == QLatin1String("TextVisualObject"))
            clip = TextVisualObject::CreateEmpty();
        else if (name == QLatin1String("GradeVisualObject"))
            clip = GradeVisualObject::Create(0, 0);
        else if (name == QLatin1String("AssetAudioObject"))
            clip = AssetAudioObject::CreateEmpty();
    }
    if (!clip)
        throw XmlParseException(XmlParseException::UnexpectedElement,
                                ("Expected: a clip\nFound: " + name).toStdString());
    clip->ReadCommon(element);
    clip->ReadEffects(element, plugins);
    clip->ReadContent(element);
    return clip;
}

// ReplaceAsset runs on the copy, so the source keeps its asset. The base version does nothing, so
// a kind that does not override it ignores the replacement.
std::shared_ptr<AbstractSequenceObject> AbstractSequenceObject::Copy(
    unsigned options, const std::shared_ptr<AbstractAsset>& replacementAsset) const
{
    auto copy = Clone(options);
    if (replacementAsset)
        copy->ReplaceAsset(replacementAsset);
    return copy;
}

} // namespace kesp::ledra
