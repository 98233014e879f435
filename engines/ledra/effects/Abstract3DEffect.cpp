/*
 * Builds, copies and saves 3D effects whose class is picked at run time from a table of factories
 * keyed by type identifier. Create, Copy and CreateFromXml go through Make for the object, then
 * fill in the base fields and leave the kind's own data to virtual hooks. A type without a factory
 * becomes a plain base object that holds its content as a private XML document, so it can still be
 * copied and saved.
 */
#include "engines/ledra/effects/Abstract3DEffect.h"

#include "engines/ledra/layers/ObjectXml.h"
#include "engines/ledra/xml/XmlHelper.h"

#include <unordered_map>

namespace kesp::ledra {

namespace {

// A function-local static is built on first use, so a registration made from another file's static
// initializer still finds a constructed table.
std::unordered_map<qvtl::QvID, Abstract3DEffect::Factory>& Factories()
{
    static std::unordered_map<qvtl::QvID, Abstract3DEffect::Factory> factories;
    return factories;
}

const QString kContent = QStringLiteral("Content");

} // namespace

// An empty root gives a new effect's kept document the same shape as one filled by ReadContent.
Abstract3DEffect::Abstract3DEffect() { m_keptContent.appendChild(m_keptContent.createElement(kContent)); }

void Abstract3DEffect::RegisterType(const qvtl::QvID& typeId, Factory factory)
{
    Factories()[typeId] = std::move(factory);
}

Abstract3DEffectPtr Abstract3DEffect::Make(const qvtl::QvID& typeId)
{
    const auto it = Factories().find(typeId);
    // A factory that returns null is treated like a missing one and falls through to the base
    // class.
    Abstract3DEffectPtr effect = it != Factories().end() ? it->second() : nullptr;
    if (!effect)
        effect.reset(new Abstract3DEffect());
    effect->m_typeId = typeId;
    return effect;
}

Abstract3DEffectPtr Abstract3DEffect::Create(const qvtl::QvID& typeId, const std::wstring& name)
{
    Abstract3DEffectPtr effect = Make(typeId);
    effect->m_name = name;
    effect->m_properties = PropertyManager::Create();
    // A virtual call, so it has to wait until the object is fully constructed; from the base
    // constructor it would not reach the derived override.
    effect->DefineProperties(*effect->m_properties);
    return effect;
}

Abstract3DEffectPtr Abstract3DEffect::Copy(const Abstract3DEffect& source, unsigned options)
{
    Abstract3DEffectPtr effect = Make(source.m_typeId);
    if (ObjectXml::KeepsIdentifiers(options))
        effect->m_id = source.m_id;
    effect->m_parentLayerId = source.m_parentLayerId;
    effect->m_name = source.m_name;
    effect->m_properties = ObjectXml::CopyProperties(*source.m_properties, options);
    effect->CopyContent(source, options);
    return effect;
}

void Abstract3DEffect::CopyContent(const Abstract3DEffect& source, unsigned)
{
    // QDomDocument copies share their nodes; the deep clone keeps later changes to one effect out
    // of the other.
    m_keptContent = source.m_keptContent.cloneNode(true).toDocument();
}

// Appends the children and not the kept root, because Serialize has already made the "Content"
// element around them.
void Abstract3DEffect::WriteContent(XmlNode& content) const
{
    const QDomElement kept = m_keptContent.documentElement();
    for (QDomElement child = kept.firstChildElement(); !child.isNull(); child = child.nextSiblingElement())
        content.AppendChildNode(XmlNode(child));
}

void Abstract3DEffect::ReadContent(const XmlNode& content)
{
    // A DOM document takes a single root element, so the old one is dropped before the new content
    // is imported.
    m_keptContent = QDomDocument();
    m_keptContent.appendChild(m_keptContent.importNode(content.DomElement(), true));
}

// Overrides must write to the manager they are given: CreateFromXml runs this hook while
// m_properties is still unset.
void Abstract3DEffect::DefineProperties(PropertyManager&) { }

// The base class sees its content only as XML, so it cannot tell which values are layer picks; a
// kind with pickers overrides this and the two methods below.
void Abstract3DEffect::RemapLayerPickers(const std::unordered_map<qvtl::QvID, qvtl::QvID>&) { }

void Abstract3DEffect::ClearInvalidLayerPickerValues(const std::unordered_set<qvtl::QvID>&) { }

int Abstract3DEffect::ClearInvalid3DUnrolledLayerPickerValues(const std::unordered_set<qvtl::QvID>&) { return 0; }

XmlNode Abstract3DEffect::Serialize(XmlNode& parent) const
{
    XmlNode element = parent.AppendElementNode(QStringLiteral("Effect3D"));
    XmlHelper::Append(element, QStringLiteral("ID"), m_id);
    XmlHelper::Append(element, QStringLiteral("ParentLayerID"), m_parentLayerId);
    XmlHelper::Append(element, QStringLiteral("TypeID"), m_typeId);
    XmlHelper::Append(element, QStringLiteral("Name"), m_name);
    ObjectXml::AppendProperties(element, *m_properties);
    XmlNode content = element.AppendElementNode(kContent);
    WriteContent(content);
    return element;
}

XmlNode Abstract3DEffect::SerializePreset(XmlNode& effect) const { return Serialize(effect); }

Abstract3DEffectPtr Abstract3DEffect::CreateFromPresetXml(const XmlNode& effect)
{
    return CreateFromXml(XmlHelper::RequiredChild(effect, QStringLiteral("Effect3D")));
}

Abstract3DEffectPtr Abstract3DEffect::CreateFromXml(const XmlNode& element)
{
    ObjectXml::ExpectElement(element, QStringLiteral("Effect3D"));
    // The type is read first because it decides which class receives everything that follows.
    Abstract3DEffectPtr effect = Make(XmlHelper::ReadQvID(element, QStringLiteral("TypeID")));
    effect->m_id = XmlHelper::ReadQvID(element, QStringLiteral("ID"));
    effect->m_parentLayerId = XmlHelper::ReadQvID(element, QStringLiteral("ParentLayerID"));
    effect->m_name = XmlHelper::ReadWString(element, QStringLiteral("Name"));
    Abstract3DEffect* raw = effect.get();
    effect->m_properties =
        ObjectXml::ReadProperties(element, [raw](PropertyManager& properties) { raw->DefineProperties(properties); });
    effect->ReadContent(XmlHelper::RequiredChild(element, kContent));
    return effect;
}

} // namespace kesp::ledra
