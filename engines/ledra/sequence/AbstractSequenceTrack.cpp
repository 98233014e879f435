#include "engines/ledra/sequence/AbstractSequenceTrack.h"

#include "engines/ledra/project/CopyOptions.h"
#include "engines/ledra/sequence/AudioTrack.h"
#include "engines/ledra/sequence/VideoTrack.h"
#include "engines/ledra/xml/XmlHelper.h"
#include "engines/ledra/xml/XmlParseException.h"

namespace kesp::ledra {

AbstractSequenceTrack::AbstractSequenceTrack(const std::wstring& name, bool fresh)
    : m_id(fresh ? qvtl::QvID::Generate() : qvtl::QvID::Null())
    , m_name(name)
{
}

AbstractSequenceTrack::AbstractSequenceTrack(const AbstractSequenceTrack& source, unsigned options)
    : m_id((options & CopyOption_KeepIdentifiers) ? source.m_id : qvtl::QvID::Generate())
    , m_name(source.m_name)
    , m_locked(source.m_locked)
{
}

XmlNode AbstractSequenceTrack::SerializeCommon(XmlNode& parent, const QString& elementName) const
{
    XmlNode element = parent.AppendElementNode(elementName);
    XmlHelper::Append(element, QStringLiteral("ID"), m_id);
    XmlHelper::Append(element, QStringLiteral("Name"), m_name);
    XmlHelper::Append(element, QStringLiteral("IsLocked"), m_locked);
    return element;
}

void AbstractSequenceTrack::ReadCommon(const XmlNode& element)
{
    m_id = XmlHelper::ReadQvID(element, QStringLiteral("ID"));
    m_name = XmlHelper::ReadWString(element, QStringLiteral("Name"));
    m_locked = XmlHelper::ReadBool(element, QStringLiteral("IsLocked"));
}

std::shared_ptr<AbstractSequenceTrack> AbstractSequenceTrack::CreateFromXml(const XmlNode& element)
{
    XmlHelper::ExpectNode(element, QStringLiteral("VideoTrack"));
    if (element.Name() == QLatin1String("VideoTrack"))
        return VideoTrack::CreateFromXml(element);
    if (element.Name() == QLatin1String("AudioTrack"))
        return AudioTrack::CreateFromXml(element);
    throw XmlParseException(XmlParseException::UnexpectedElement,
                            ("Expected: VideoTrack or AudioTrack\nFound: " + element.Name()).toStdString());
}

} // namespace kesp::ledra
