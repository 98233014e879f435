#pragma once

#include "engines/ledra/assets/AbstractAsset.h"
#include "engines/ledra/observe/ListChangeObserver.h"

#include <memory>
#include <vector>

namespace kesp::ledra {

/// The assets of a project in bin order, one per identifier.
///
///   <AssetList> <Assets> one element per asset </Assets> </AssetList>
class AssetList {
public:
    using List = ListChangeObserver<std::shared_ptr<AbstractAsset>>;

    /// The observed list itself; insertions and removals notify its observers.
    List& All() { return m_all; }
    const List& All() const { return m_all; }
    std::size_t Count() const { return m_all.Count(); }

    /// Null when the list holds no asset of that identifier.
    std::shared_ptr<AbstractAsset> GetByID(const qvtl::QvID& id) const { return m_all.GetByID(id); }
    std::vector<std::shared_ptr<AbstractAsset>> GetByType(AssetType type) const;

    XmlNode Serialize(XmlDocument& document, XmlNode parent) const;
    /// Reads the assets of an "AssetList" element into a new list. Elements that are not
    /// assets are skipped, and so are a second asset of an identifier already read and an
    /// asset whose identifier is the all-ones one (`BinFolder::HiddenFolderID`).
    static AssetList CreateFromXml(const XmlNode& element, const std::shared_ptr<AbstractMediaBackend>& media,
                                   const std::shared_ptr<AbstractPluginManager>& plugins,
                                   const std::shared_ptr<AbstractEffect3DEngine>& effects, int creationOption);

private:
    List m_all;
};

} // namespace kesp::ledra
