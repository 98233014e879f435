#pragma once

#include "engines/ledra/xml/XmlNode.h"

#include "qvtl/QvID.h"

#include <memory>
#include <string>

namespace kesp::ledra {

/// A track of the editing sequence. (Its clips join in a later stage of the model.)
///
///   <VideoTrack> or <AudioTrack>: <ID/> <Name/> <IsLocked/> and the kind's own parts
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

    virtual XmlNode Serialize(XmlNode& parent) const = 0;
    /// A "VideoTrack" or "AudioTrack" element; any other name throws code 4.
    static std::shared_ptr<AbstractSequenceTrack> CreateFromXml(const XmlNode& element);
    /// An independent track; option 0 gives it a fresh identifier.
    virtual std::shared_ptr<AbstractSequenceTrack> Copy(unsigned options) const = 0;

protected:
    /// A track with a fresh identifier (`fresh`) or the null one (to be read).
    AbstractSequenceTrack(const std::wstring& name, bool fresh);
    AbstractSequenceTrack(const AbstractSequenceTrack& source, unsigned options);
    AbstractSequenceTrack& operator=(const AbstractSequenceTrack&) = delete;

    XmlNode SerializeCommon(XmlNode& parent, const QString& elementName) const;
    void ReadCommon(const XmlNode& element);

private:
    qvtl::QvID m_id = qvtl::QvID::Null();
    std::wstring m_name;
    bool m_locked = false;
};

} // namespace kesp::ledra
