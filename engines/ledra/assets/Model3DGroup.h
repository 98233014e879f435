#pragma once

#include "engines/ledra/xml/XmlNode.h"

#include "qvtl/QvID.h"

#include <memory>
#include <string>
#include <vector>

namespace kesp::ledra {

/// A node of a 3D model's group tree.
///
///   <Model3DGroup> <ID/> <Name/> [<UseIndividualTransform/>] <ChildGroups> <Model3DGroup/>... </ChildGroups>
class Model3DGroup {
public:
    static std::shared_ptr<Model3DGroup> Create(const std::wstring& name);
    /// A copy of the whole tree, of the same shape; every group gets a fresh identifier
    /// unless `keepIdentifiers`.
    static std::shared_ptr<Model3DGroup> Copy(const Model3DGroup& source, bool keepIdentifiers);
    static std::shared_ptr<Model3DGroup> CreateFromXml(const XmlNode& element);
    XmlNode Serialize(XmlNode& parent) const;

    const qvtl::QvID& ID() const { return m_id; }
    const std::wstring& Name() const { return m_name; }
    void SetName(const std::wstring& name);
    /// Whether instances of the model give this group a transform node of its own. Groups read
    /// from a model file start with it on; a saved group without the value has it off.
    bool UseIndividualTransform() const { return m_individualTransform; }
    void SetUseIndividualTransform(bool individual);
    const std::vector<std::shared_ptr<Model3DGroup>>& ChildGroups() const { return m_children; }
    void AppendChildGroup(const std::shared_ptr<Model3DGroup>& group);

private:
    Model3DGroup() = default;
    /// One group's own values, without its child groups.
    static std::shared_ptr<Model3DGroup> ReadOne(const XmlNode& element);

    qvtl::QvID m_id = qvtl::QvID::Null();
    std::wstring m_name;
    bool m_individualTransform = false;
    std::vector<std::shared_ptr<Model3DGroup>> m_children;
};

} // namespace kesp::ledra
