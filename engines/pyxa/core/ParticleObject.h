#pragma once

#include "engines/pyxa/core/HeldPart.h"
#include "engines/pyxa/core/PropertySets.h"

#include "engines/ledra/observe/ChangeObserver.h"

#include <QString>

#include <memory>
#include <string>

namespace kesp::pyxa {

/// The common part of the listed particle objects (emitters, particle systems, deflectors,
/// forces): identifier, holder's identifier, display name, property manager and change hub.
/// Their elements begin with <ID/> <ParentID/> <Name/> <PropertyManager/>.
class ParticleObject {
public:
    virtual ~ParticleObject() = default;
    ParticleObject(const ParticleObject&) = delete;
    ParticleObject& operator=(const ParticleObject&) = delete;

    const qvtl::QvID& ID() const { return m_id; }
    /// The identifier of the object that holds this one (an effect or an emitter); null while none does.
    const qvtl::QvID& ParentID() const { return m_parentId; }
    void SetParentID(const qvtl::QvID& id) { m_parentId = id; }
    void ClearParentID() { m_parentId = qvtl::QvID::Null(); }

    const std::wstring& Name() const { return m_name; }
    void SetName(const std::wstring& name);

    const ledra::PropertyManagerPtr& Properties() const { return m_properties; }
    /// The object's change hub; the hubs of its lists and parts pass their notifications to it.
    const std::shared_ptr<ledra::ChangeObserver>& Observer() const { return m_observer; }

protected:
    ParticleObject(const std::wstring& name, const PropertyTable& table);
    /// Checks the element's name and version and reads the common children.
    ParticleObject(const ledra::XmlNode& element, const QString& name, const PropertyTable& table);
    ParticleObject(const ParticleObject& source, unsigned options);

    ledra::XmlNode SerializeCommon(ledra::XmlNode& parent, const QString& name) const;
    /// Connects a part's or list's hub to this object's hub.
    void Follow(const std::shared_ptr<ledra::ChangeObserver>& hub);
    void Unfollow(const std::shared_ptr<ledra::ChangeObserver>& hub);
    void Notify();

    /// Makes `part` the object's part held in `slot` (see `ReplaceHeldPart`).
    template <class Part>
    void ReplacePart(std::shared_ptr<Part>& slot, const std::shared_ptr<Part>& part, const char* nullMessage)
    {
        ReplaceHeldPart(slot, part, nullMessage, m_id, m_observer);
    }

private:
    qvtl::QvID m_id;
    qvtl::QvID m_parentId = qvtl::QvID::Null();
    std::wstring m_name;
    ledra::PropertyManagerPtr m_properties;
    std::shared_ptr<ledra::ChangeObserver> m_observer = ledra::ChangeObserver::Create();
};

} // namespace kesp::pyxa
