#pragma once

#include "engines/ledra/assets/AbstractAsset.h"

#include <functional>
#include <memory>
#include <vector>

namespace kesp::ledra {

/// A folder of the project's bin: assets and sub-folders in the user's order.
/// The project's root folder (`Project::Bin`) has the null identifier; its direct
/// children name the null identifier as their parent.
///
///   <BinFolder> <ID/> <Name/> <ParentFolderID/> <IsExpanded/>
///     <AssetIDs> <AssetID/>... </AssetIDs> <Folders> <BinFolder/>... </Folders> </BinFolder>
class BinFolder {
public:
    using AssetMap = std::function<std::shared_ptr<AbstractAsset>(const std::shared_ptr<AbstractAsset>&)>;
    using AssetLookup = std::function<std::shared_ptr<AbstractAsset>(const qvtl::QvID&)>;

    /// The all-ones identifier: the parent folder of assets that the bin does not show.
    /// A list entry with this identifier stands for nothing and is skipped when read.
    static const qvtl::QvID& HiddenFolderID();

    static std::shared_ptr<BinFolder> Create(const std::wstring& name);
    static std::shared_ptr<BinFolder> CreateRoot();
    /// A copy of the folder and its sub-folders. Option 0 gives every folder a fresh
    /// identifier; the copy holds the same assets, or those `mapAsset` returns (an asset
    /// it maps to null is left out).
    static std::shared_ptr<BinFolder> Copy(const std::shared_ptr<const BinFolder>& source, unsigned options,
                                           const AssetMap& mapAsset = AssetMap());
    /// Reads a folder tree; its assets are looked up among `assets`, and one that is not
    /// there is left out. Throws `XmlParseException` for a missing part and for folders
    /// nested more than 256 deep; never recurses on the nesting.
    static std::shared_ptr<BinFolder> CreateFromXml(const XmlNode& element,
                                                    const std::vector<std::shared_ptr<AbstractAsset>>& assets);
    static std::shared_ptr<BinFolder> CreateFromXml(const XmlNode& element, const AssetLookup& lookup);
    XmlNode Serialize(XmlDocument& document, XmlNode parent) const;

    const qvtl::QvID& ID() const { return m_id; }
    const std::wstring& Name() const { return m_name; }
    void SetName(const std::wstring& name) { m_name = name; }
    const qvtl::QvID& ParentFolderID() const { return m_parentId; }
    void SetParentFolderID(const qvtl::QvID& id) { m_parentId = id; }
    void ClearParentBinFolder() { m_parentId = qvtl::QvID::Null(); }
    bool IsExpanded() const { return m_expanded; }
    void SetExpanded(bool expanded) { m_expanded = expanded; }

    const std::vector<std::shared_ptr<BinFolder>>& Folders() const { return m_folders; }
    /// Inserts a sub-folder (at the end for an index past it) and makes this its parent.
    void InsertFolder(std::size_t index, const std::shared_ptr<BinFolder>& folder);
    void AppendFolder(const std::shared_ptr<BinFolder>& folder) { InsertFolder(m_folders.size(), folder); }
    std::shared_ptr<BinFolder> RemoveFolder(const qvtl::QvID& id);
    void ClearFolders() { m_folders.clear(); }

    const std::vector<std::shared_ptr<AbstractAsset>>& Assets() const { return m_assets; }
    /// Files an asset here (at the end for an index past it) and sets its parent folder.
    void InsertAsset(std::size_t index, const std::shared_ptr<AbstractAsset>& asset);
    void AppendAsset(const std::shared_ptr<AbstractAsset>& asset) { InsertAsset(m_assets.size(), asset); }
    bool RemoveAsset(const qvtl::QvID& id);

    /// The folder below this one with that identifier, or null.
    std::shared_ptr<BinFolder> FindFolderByID(const qvtl::QvID& id) const;
    /// The identifier of the folder that holds the folder or asset `id`; null when `id` is
    /// at the top of this folder or not below it.
    qvtl::QvID FindParentFolderID(const qvtl::QvID& id) const;
    /// The identifier of the folder that holds the asset; null when it is not below this folder.
    qvtl::QvID FindFolderIDContainingAsset(const qvtl::QvID& assetId) const;
    /// This folder's identifier followed by those of everything below it, depth first.
    std::vector<qvtl::QvID> FindIDsIntoFolder() const;

private:
    BinFolder() = default;
    /// One folder's own values and assets, without its sub-folders.
    static std::shared_ptr<BinFolder> ReadOne(const XmlNode& element, const AssetLookup& lookup);
    bool FindParent(const qvtl::QvID& id, qvtl::QvID& parent) const;

    qvtl::QvID m_id = qvtl::QvID::Null();
    std::wstring m_name;
    qvtl::QvID m_parentId = qvtl::QvID::Null();
    bool m_expanded = false;
    std::vector<std::shared_ptr<BinFolder>> m_folders;
    std::vector<std::shared_ptr<AbstractAsset>> m_assets;
};

} // namespace kesp::ledra
