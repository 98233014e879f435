/*
 * Builds, copies, saves and reads the tree of groups inside a 3D model. Copy and Serialize walk
 * the tree by calling themselves for each child, while reading passes ReadOne to
 * ReadNestedElements together with a step that links child to parent. The setters and
 * AppendChildGroup raise the change count, so copies of a model taken earlier count as changed.
 * Create, Copy and the reader fill members directly and leave the count alone, because a new tree
 * alters no existing model.
 */
#include "engines/ledra/assets/Model3DGroup.h"
#include "engines/ledra/assets/XmlFields.h"

#include "engines/ledra/assets/Model3DChangeCounter.h"
#include "engines/ledra/xml/NestedXmlReading.h"
#include "engines/ledra/xml/XmlHelper.h"

namespace kesp::ledra {

namespace {
/// Group trees come from model files; a depth beyond this is refused as unreadable.
constexpr int kMaxDepth = 256;
} // namespace

std::shared_ptr<Model3DGroup> Model3DGroup::Create(const std::wstring& name)
{
    // The constructor is private and std::make_shared could not call it, hence the plain new.
    std::shared_ptr<Model3DGroup> group(new Model3DGroup());
    group->m_id = qvtl::QvID::Generate();
    group->m_name = name;
    return group;
}

std::shared_ptr<Model3DGroup> Model3DGroup::Copy(const Model3DGroup& source, bool keepIdentifiers)
{
    std::shared_ptr<Model3DGroup> copy(new Model3DGroup());
    // The flag is passed down unchanged: for a root with two children, false gives three fresh
    // identifiers and true repeats the source's three.
    copy->m_id = keepIdentifiers ? source.m_id : qvtl::QvID::Generate();
    copy->m_name = source.m_name;
    copy->m_individualTransform = source.m_individualTransform;
    copy->m_children.reserve(source.m_children.size());
    for (const auto& child : source.m_children)
        copy->m_children.push_back(Copy(*child, keepIdentifiers));
    return copy;
}

// The group must be neither null nor an ancestor of this one, since Copy and Serialize dereference
// and descend into each child.
void Model3DGroup::AppendChildGroup(const std::shared_ptr<Model3DGroup>& group)
{
    m_children.push_back(group);
    Model3DChangeCounter::Bump();
}

void Model3DGroup::SetName(const std::wstring& name)
{
    m_name = name;
    Model3DChangeCounter::Bump();
}

void Model3DGroup::SetUseIndividualTransform(bool individual)
{
    m_individualTransform = individual;
    Model3DChangeCounter::Bump();
}

XmlNode Model3DGroup::Serialize(XmlNode& parent) const
{
    XmlNode element = parent.AppendElementNode(QStringLiteral("Model3DGroup"));
    XmlHelper::Append(element, QStringLiteral("ID"), m_id);
    XmlHelper::Append(element, QStringLiteral("Name"), m_name);
    if (m_individualTransform) // absent means off, so files written without it read back the same
        XmlHelper::Append(element, QStringLiteral("UseIndividualTransform"), true);
    // Written for a leaf too, which then carries an empty ChildGroups.
    XmlNode children = element.AppendElementNode(QStringLiteral("ChildGroups"));
    for (const auto& child : m_children)
        child->Serialize(children);
    return element;
}

std::shared_ptr<Model3DGroup> Model3DGroup::CreateFromXml(const XmlNode& element)
{
    return ReadNestedElements<Model3DGroup>(
        element, QStringLiteral("ChildGroups"), QStringLiteral("Model3DGroup"), kMaxDepth, &Model3DGroup::ReadOne,
        [](Model3DGroup& parent, const std::shared_ptr<Model3DGroup>& child) { parent.m_children.push_back(child); });
}

std::shared_ptr<Model3DGroup> Model3DGroup::ReadOne(const XmlNode& element)
{
    XmlHelper::ExpectNodeName(element, QStringLiteral("Model3DGroup"));
    std::shared_ptr<Model3DGroup> group(new Model3DGroup());
    const XmlFields fields(element);
    group->m_id = fields.ReadQvID("ID");
    group->m_name = fields.ReadWString("Name");
    // The fallback is the constructor's false, matching Serialize, which leaves the element out
    // when the value is off.
    group->m_individualTransform = fields.BoolOr("UseIndividualTransform", group->m_individualTransform);
    return group;
}

} // namespace kesp::ledra
