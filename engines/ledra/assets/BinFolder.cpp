/*
 * Builds, copies, reads, writes and searches the tree of bin folders. A folder owns its
 * sub-folders through shared pointers, while the link upward is only an identifier, so code that
 * puts a folder somewhere must set that identifier as well. Copying and reading walk the tree
 * without recursion; writing and the searches recurse once per level. The root is recognised by
 * its null identifier, which copying preserves.
 */
#include "engines/ledra/assets/BinFolder.h"

#include "engines/ledra/project/CopyOptions.h"
#include "engines/ledra/xml/NestedXmlReading.h"
#include "engines/ledra/xml/XmlHelper.h"

#include <algorithm>
#include <cstring>
#include <unordered_map>
#include <unordered_set>

namespace kesp::ledra {

namespace {
/// Folder trees nested deeper than this are refused as unreadable.
constexpr int kMaxDepth = 256;
} // namespace

const qvtl::QvID& BinFolder::HiddenFolderID()
{
    static const qvtl::QvID id("ffffffff-ffff-ffff-ffff-ffffffffffff");
    return id;
}

std::shared_ptr<BinFolder> BinFolder::Create(const std::wstring& name)
{
    std::shared_ptr<BinFolder> folder(new BinFolder());
    folder->m_id = qvtl::QvID::Generate();
    folder->m_name = name;
    return folder;
}

// Both the identifier and the parent stay null from the member defaults, and Copy relies on that
// to recognise the root.
std::shared_ptr<BinFolder> BinFolder::CreateRoot() { return std::shared_ptr<BinFolder>(new BinFolder()); }

std::shared_ptr<BinFolder> BinFolder::Copy(const std::shared_ptr<const BinFolder>& source, unsigned options,
                                           const AssetMap& mapAsset)
{
    const auto copyOne = [options, &mapAsset](const BinFolder& from) {
        std::shared_ptr<BinFolder> copy(new BinFolder());
        // A null identifier is kept even when fresh ones are asked for: a root given a generated
        // one would no longer count as the root, and its direct children would name that new
        // identifier as their parent.
        const bool keep = (options & CopyOption_KeepIdentifiers) || from.m_id.IsNull();
        copy->m_id = keep ? from.m_id : qvtl::QvID::Generate();
        copy->m_name = from.m_name;
        // This value lasts only for the top folder of the copy; the loop below replaces it in the
        // sub-folders with the identifier of the copied parent.
        copy->m_parentId = from.m_parentId;
        copy->m_expanded = (options & CopyOption_ViewState) ? from.m_expanded : false;
        copy->m_assets.reserve(from.m_assets.size());
        for (const auto& asset : from.m_assets) {
            // Without a map the copy shares the asset objects of the source. They are put in
            // directly and not through InsertAsset, so this step leaves the parent folder stored
            // in an asset as it is.
            std::shared_ptr<AbstractAsset> mapped = mapAsset ? mapAsset(asset) : asset;
            if (mapped)
                copy->m_assets.push_back(mapped);
        }
        copy->m_folders.reserve(from.m_folders.size());
        return copy;
    };
    // A list of its own instead of recursion, so a deep tree cannot exhaust the stack: each entry
    // a source folder and the copy its copy goes into, sub-folders kept in their order.
    std::shared_ptr<BinFolder> top = copyOne(*source);
    // The raw pointers stay valid because both trees are held by `source` and `top` for the whole
    // loop, and they point at folders, not at vector slots that could move.
    std::vector<std::pair<const BinFolder*, BinFolder*>> pending{{source.get(), top.get()}};
    while (!pending.empty()) {
        // Taken by value, since the entry is destroyed by the next line. The last entry is handled
        // first, so for a root with A and B the contents of B are copied before those of A; the
        // root still lists A, then B.
        const auto [from, into] = pending.back();
        pending.pop_back();
        for (const auto& folder : from->m_folders) {
            std::shared_ptr<BinFolder> child = copyOne(*folder);
            child->m_parentId = into->m_id;
            into->m_folders.push_back(child);
            pending.emplace_back(folder.get(), child.get());
        }
    }
    return top;
}

XmlNode BinFolder::Serialize(XmlDocument& document, XmlNode parent) const
{
    XmlNode element = parent.AppendElementNode(QStringLiteral("BinFolder"));
    XmlHelper::Append(element, QStringLiteral("ID"), m_id);
    XmlHelper::Append(element, QStringLiteral("Name"), m_name);
    XmlHelper::Append(element, QStringLiteral("ParentFolderID"), m_parentId);
    XmlHelper::Append(element, QStringLiteral("IsExpanded"), m_expanded);
    // Written even for a folder without assets, because ReadOne refuses a folder that lacks this
    // element.
    XmlNode assets = element.AppendElementNode(QStringLiteral("AssetIDs"));
    for (const auto& asset : m_assets)
        XmlHelper::Append(assets, QStringLiteral("AssetID"), asset->ID());
    XmlNode folders = element.AppendElementNode(QStringLiteral("Folders"));
    for (const auto& folder : m_folders)
        folder->Serialize(document, folders);
    return element;
}

std::shared_ptr<BinFolder> BinFolder::CreateFromXml(const XmlNode& element,
                                                    const std::vector<std::shared_ptr<AbstractAsset>>& assets)
{
    // The first asset of an identifier wins, as emplace does nothing for a key already present.
    std::unordered_map<qvtl::QvID, std::shared_ptr<AbstractAsset>> byId;
    for (const auto& asset : assets)
        byId.emplace(asset->ID(), asset);
    return CreateFromXml(element, [&byId](const qvtl::QvID& id) {
        const auto found = byId.find(id);
        return found == byId.end() ? nullptr : found->second;
    });
}

std::shared_ptr<BinFolder> BinFolder::CreateFromXml(const XmlNode& element, const AssetLookup& lookup)
{
    return ReadNestedElements<BinFolder>(
        element, QStringLiteral("Folders"), QStringLiteral("BinFolder"), kMaxDepth,
        [&lookup](const XmlNode& node) { return ReadOne(node, lookup); },
        [](BinFolder& parent, const std::shared_ptr<BinFolder>& sub) {
            // The nesting decides the parent: the value ReadOne took from "ParentFolderID" is
            // replaced for each attached sub-folder, and only the outermost folder keeps it.
            sub->m_parentId = parent.m_id;
            parent.m_folders.push_back(sub);
        });
}

std::shared_ptr<BinFolder> BinFolder::ReadOne(const XmlNode& element, const AssetLookup& lookup)
{
    XmlHelper::ExpectNodeName(element, QStringLiteral("BinFolder"));
    std::shared_ptr<BinFolder> folder(new BinFolder());
    folder->m_id = XmlHelper::ReadQvID(element, QStringLiteral("ID"));
    folder->m_name = XmlHelper::ReadWString(element, QStringLiteral("Name"));
    folder->m_parentId = XmlHelper::ReadQvID(element, QStringLiteral("ParentFolderID"));
    folder->m_expanded = XmlHelper::ReadBool(element, QStringLiteral("IsExpanded"));
    const XmlNode assets = XmlHelper::RequiredChild(element, QStringLiteral("AssetIDs"));
    std::vector<std::shared_ptr<AbstractAsset>>& held = folder->m_assets;
    for (pugi::xml_node id = assets.PugiNode().first_child(); id; id = id.next_sibling()) {
        if (id.type() != pugi::node_element || std::strcmp(id.name(), "AssetID") != 0)
            continue;
        if (std::shared_ptr<AbstractAsset> asset = lookup(XmlHelper::ToQvID(id)))
            held.push_back(std::move(asset));
    }
    // An asset named twice is kept once, where it was first named; one sort tells whether
    // any was, so the check does not grow faster than the folder.
    std::vector<const AbstractAsset*> sorted;
    sorted.reserve(held.size());
    for (const auto& asset : held)
        sorted.push_back(asset.get());
    std::sort(sorted.begin(), sorted.end());
    // Equal pointers are neighbours after the sort. The sort runs on a separate list so that the
    // folder keeps its own order.
    if (std::adjacent_find(sorted.begin(), sorted.end()) != sorted.end()) {
        std::unordered_set<const AbstractAsset*> seen;
        // For a, b, a the third insert fails and the folder keeps a, b. The set is captured by
        // reference, so copies the algorithm makes of the predicate share it.
        held.erase(std::remove_if(held.begin(), held.end(),
                                  [&seen](const std::shared_ptr<AbstractAsset>& asset) {
                                      return !seen.insert(asset.get()).second;
                                  }),
                   held.end());
    }
    return folder;
}

void BinFolder::InsertFolder(std::size_t index, const std::shared_ptr<BinFolder>& folder)
{
    folder->m_parentId = m_id;
    // An index of 9 in a folder with 3 sub-folders becomes 3, the end position; an unclamped one
    // would form an iterator outside the vector.
    m_folders.insert(m_folders.begin() + static_cast<std::ptrdiff_t>(std::min(index, m_folders.size())), folder);
}

std::shared_ptr<BinFolder> BinFolder::RemoveFolder(const qvtl::QvID& id)
{
    const auto found =
        std::find_if(m_folders.begin(), m_folders.end(), [&id](const auto& folder) { return folder->m_id == id; });
    if (found == m_folders.end())
        return nullptr;
    // Held before the erase, which may drop the last other owner. Only direct sub-folders are
    // looked at, and the removed folder still names this one as its parent until it is inserted
    // elsewhere.
    std::shared_ptr<BinFolder> folder = *found;
    m_folders.erase(found);
    return folder;
}

void BinFolder::InsertAsset(std::size_t index, const std::shared_ptr<AbstractAsset>& asset)
{
    asset->SetParentFolderID(m_id);
    m_assets.insert(m_assets.begin() + static_cast<std::ptrdiff_t>(std::min(index, m_assets.size())), asset);
}

bool BinFolder::RemoveAsset(const qvtl::QvID& id)
{
    const auto found =
        std::find_if(m_assets.begin(), m_assets.end(), [&id](const auto& asset) { return asset->ID() == id; });
    if (found == m_assets.end())
        return false;
    // The asset's own parent folder identifier is not reset; InsertAsset sets it again when the
    // asset is filed elsewhere.
    m_assets.erase(found);
    return true;
}

// Goes through each branch to its end before the next one. This folder itself is not compared, so
// its own identifier is not a match.
std::shared_ptr<BinFolder> BinFolder::FindFolderByID(const qvtl::QvID& id) const
{
    for (const auto& folder : m_folders) {
        if (folder->m_id == id)
            return folder;
        if (std::shared_ptr<BinFolder> found = folder->FindFolderByID(id))
            return found;
    }
    return nullptr;
}

// Writes `parent` only when it returns true, with the identifier of the direct holder. The bool is
// needed because a null `parent` is a valid answer when the root is the holder.
bool BinFolder::FindParent(const qvtl::QvID& id, qvtl::QvID& parent) const
{
    for (const auto& asset : m_assets) {
        if (asset->ID() == id) {
            parent = m_id;
            return true;
        }
    }
    for (const auto& folder : m_folders) {
        if (folder->m_id == id) {
            parent = m_id;
            return true;
        }
        if (folder->FindParent(id, parent))
            return true;
    }
    return false;
}

qvtl::QvID BinFolder::FindParentFolderID(const qvtl::QvID& id) const
{
    qvtl::QvID parent = qvtl::QvID::Null();
    // If the root holds A and A holds x, asking the root for x gives A, while asking A for x gives
    // null, since x lies at its top.
    if (!FindParent(id, parent) || parent == m_id)
        return qvtl::QvID::Null();
    return parent;
}

qvtl::QvID BinFolder::FindFolderIDContainingAsset(const qvtl::QvID& assetId) const
{
    // The same search serves folders and assets, so an asset held directly by this folder gives
    // null as well.
    return FindParentFolderID(assetId);
}

std::vector<qvtl::QvID> BinFolder::FindIDsIntoFolder() const
{
    // A folder F with asset a and sub-folder G holding b gives F, a, G, b.
    std::vector<qvtl::QvID> ids{m_id};
    for (const auto& asset : m_assets)
        ids.push_back(asset->ID());
    for (const auto& folder : m_folders) {
        const std::vector<qvtl::QvID> below = folder->FindIDsIntoFolder();
        ids.insert(ids.end(), below.begin(), below.end());
    }
    return ids;
}

} // namespace kesp::ledra
