/*
 * Builds, copies, writes and reads what all kinds of asset have in common, and leaves the rest to
 * virtual calls on the kind. Reading goes from the element's name to a new object, then to its
 * common fields and last to ReadContent; writing puts the common fields first and ends in
 * WriteContent. Name, folder and hidden flag sit in storage that copies share until one of them
 * writes, so IsUnchangedCopyOf can compare storage instead of values. The identifier and the
 * instance list lie outside that storage.
 */
#include "engines/ledra/assets/AbstractAsset.h"
#include "engines/ledra/assets/PreRenders.h"

#include "engines/ledra/assets/CompositionAsset.h"
#include "engines/ledra/assets/ImageAsset.h"
#include "engines/ledra/assets/MediaAsset.h"
#include "engines/ledra/assets/Model3DAnimationAsset.h"
#include "engines/ledra/assets/Model3DAsset.h"
#include "engines/ledra/assets/SolidAsset.h"
#include "engines/ledra/project/CopyOptions.h"
#include "engines/ledra/xml/XmlHelper.h"
#include "engines/ledra/xml/XmlParseException.h"

#include <array>
#include <cstring>

namespace kesp::ledra {

AbstractAsset::AbstractAsset() = default;

// Only the identifier depends on the options here. The instance list is left out of the
// initialisers, so the copy starts with an empty one.
AbstractAsset::AbstractAsset(const AbstractAsset& source, unsigned options)
    : m_id((options & CopyOption_KeepIdentifiers) ? source.m_id : qvtl::QvID::Generate())
    , m_common(source.m_common)
{
}

void AbstractAsset::SetParentFolderID(const qvtl::QvID& id)
{
    // Asking for write access gives up the sharing that IsUnchangedCopyOf tests, so setting the
    // folder the asset already has must not reach Mutable().
    if (m_common->parentFolderId != id)
        m_common.Mutable().parentFolderId = id;
}

void AbstractAsset::SetHidden(bool hidden)
{
    if (m_common->hidden != hidden)
        m_common.Mutable().hidden = hidden;
}

bool AbstractAsset::IsUnchangedCopyOf(const AbstractAsset& source, unsigned options) const
{
    // Without CopyOption_KeepIdentifiers the answer is always false, because a copy made that way
    // needs a fresh identifier each time. The type is compared before SharesContentWith runs,
    // which lets the kinds count on a source of their own kind.
    const bool sameId = (options & CopyOption_KeepIdentifiers) != 0 && m_id == source.m_id;
    return sameId && Type() == source.Type() && m_common.SharesWith(source.m_common)
        && SharesContentWith(source, options);
}

// The kind's own part is already destroyed when this body runs, so ForgetPreRender can use the
// pointer to identify the asset but must not call the kind's methods through it.
AbstractAsset::~AbstractAsset() { ForgetPreRender(this); }

XmlNode AbstractAsset::Serialize(XmlDocument&, XmlNode parent) const
{
    // The four common fields are written ahead of the kind's content, which lets CommonFields stop
    // early when the element is read back.
    XmlNode element = parent.AppendElementNode(ElementName());
    XmlHelper::Append(element, QStringLiteral("ID"), m_id);
    XmlHelper::Append(element, QStringLiteral("Name"), m_common->name);
    XmlHelper::Append(element, QStringLiteral("ParentFolderID"), m_common->parentFolderId);
    XmlHelper::Append(element, QStringLiteral("IsHidden"), m_common->hidden);
    WriteContent(element);
    return element;
}

namespace {

// ReadCommon fetches the fields by their index in this list, so a change of order here needs the
// same change there.
constexpr const char* kCommonFields[] = {"ID", "Name", "ParentFolderID", "IsHidden"};
constexpr std::size_t kCommonCount = sizeof kCommonFields / sizeof kCommonFields[0];

/// The first child element of each common field's name, in one pass that ends once all are
/// found (the common fields lead an asset's element); a null handle for a name no child has.
std::array<pugi::xml_node, kCommonCount> CommonFields(const pugi::xml_node& element)
{
    std::array<pugi::xml_node, kCommonCount> found;
    std::size_t missing = kCommonCount;
    for (pugi::xml_node child = element.first_child(); child && missing > 0; child = child.next_sibling()) {
        if (child.type() != pugi::node_element)
            continue;
        const char* name = child.name();
        for (std::size_t i = 0; i < kCommonCount; ++i) {
            // The first of several children with one name wins: a second "Name" finds its place
            // taken, matches nothing else and leaves `missing` as it is. The count therefore falls
            // from 4 to 0 only when four different names were found.
            if (!found[i] && std::strcmp(name, kCommonFields[i]) == 0) {
                found[i] = child;
                --missing;
                break;
            }
        }
    }
    return found;
}

const pugi::xml_node& Required(const pugi::xml_node& node, std::size_t field)
{
    // The empty XmlNode stands for the absent child, so the error names the field that was
    // expected.
    if (!node)
        XmlHelper::ExpectNode(XmlNode(), QString::fromLatin1(kCommonFields[field]));
    return node;
}

/// The kind of asset an element of this name holds, or -1 when it names none.
int AssetKind(const char* name)
{
    // The same names stand in IsAssetElementName, and the kinds in the switch of CreateFromXml. A
    // new kind has to be added in all three places; with an entry only here, its elements would
    // still end in the switch's default branch and throw.
    static const struct {
        const char* name;
        int kind;
    } kinds[] = {{"MediaAsset", AssetType_Media},     {"ImageAsset", AssetType_Image},
                 {"SolidAsset", AssetType_Solid},     {"CompositionAsset", AssetType_Composition},
                 {"Model3DAsset", AssetType_Model3D}, {"Model3DAnimationAsset", AssetType_Model3DAnimation}};
    for (const auto& entry : kinds)
        if (std::strcmp(name, entry.name) == 0)
            return entry.kind;
    return -1;
}

} // namespace

void AbstractAsset::ReadCommon(const XmlNode& element)
{
    // Read and checked in the order of the fields: the first missing or bad one is reported.
    const auto fields = CommonFields(element.PugiNode());
    m_id = XmlHelper::ToQvID(Required(fields[0], 0));
    Common& common = m_common.Mutable();
    common.name = XmlHelper::ToWString(Required(fields[1], 1));
    common.parentFolderId = XmlHelper::ToQvID(Required(fields[2], 2));
    common.hidden = XmlHelper::ToBool(Required(fields[3], 3));
}

bool AbstractAsset::IsAssetElementName(const QString& name)
{
    return name == QLatin1String("MediaAsset") || name == QLatin1String("ImageAsset")
        || name == QLatin1String("SolidAsset") || name == QLatin1String("CompositionAsset")
        || name == QLatin1String("Model3DAsset") || name == QLatin1String("Model3DAnimationAsset");
}

std::shared_ptr<AbstractAsset> AbstractAsset::CreateFromXml(const XmlNode& element,
                                                            const std::shared_ptr<AbstractMediaBackend>& media,
                                                            const std::shared_ptr<AbstractPluginManager>& plugins,
                                                            const std::shared_ptr<AbstractEffect3DEngine>& effects,
                                                            int creationOption)
{
    XmlHelper::ExpectNode(element, QStringLiteral("Asset"));
    std::shared_ptr<AbstractAsset> asset;
    switch (AssetKind(element.PugiNode().name())) {
    case AssetType_Media: asset.reset(new MediaAsset()); break;
    case AssetType_Image: asset.reset(new ImageAsset()); break;
    case AssetType_Solid: asset.reset(new SolidAsset()); break;
    case AssetType_Composition: asset.reset(new CompositionAsset()); break;
    case AssetType_Model3D: asset.reset(new Model3DAsset()); break;
    case AssetType_Model3DAnimation: asset.reset(new Model3DAnimationAsset()); break;
    default:
        throw XmlParseException(XmlParseException::UnexpectedElement,
                                ("Expected: an asset\nFound: " + element.Name()).toStdString());
    }
    // The common fields come first, so ReadContent works on an asset that already has its
    // identifier. If either step throws, the shared pointer frees the half-read asset.
    asset->ReadCommon(element);
    asset->ReadContent(element, media, plugins, effects, creationOption);
    // A shot's layers know the shot they were read into, as those inserted into it do: the edits
    // that look at a layer's neighbours find them from the layer.
    if (const auto composition = std::dynamic_pointer_cast<CompositionAsset>(asset)) {
        // Layers get a weak pointer to their container, since a shared one would form a cycle with
        // the composition that holds them and neither would be freed.
        const std::weak_ptr<LayerContainer> container = std::static_pointer_cast<LayerContainer>(composition);
        for (const auto& layer : composition->Layers())
            if (layer)
                layer->SetParentComposition(composition->ID(), container);
    }
    return asset;
}

} // namespace kesp::ledra
