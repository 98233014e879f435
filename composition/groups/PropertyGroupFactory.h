#pragma once

#include "qvtl/QvID.h"

#include <QString>

#include <boost/any.hpp>

#include <memory>
#include <string>

namespace kesp::ledra {
class AssetList;
}

namespace kesp::ui::common {
class TreeItem;
}

namespace kesp::ui::composition {

/// Builds the property-tree rows of one object of a composite shot: the object row, the group
/// rows under it that later objects are placed in, and one property row per animatable property
/// (under the "transform", "material", "materialAmbientOcclusion", "clipWindow", "properties" or
/// another property group of the object's kind) and, for layers, the field rows of the settings
/// that switch rows (blend, alignment, depth map, proxy, ...).
/// Texture rows are built under their owners (particle systems, mobile emitters, muzzle
/// flashes). Nothing is registered or inserted: the composition model does that.
class PropertyGroupFactory {
public:
    /// Item flags of an object row, and of a row that sits directly under its owner's row.
    static constexpr int ObjectRowFlags = 4099;
    static constexpr int OwnedRowFlags = 4115;

    /// The row of the object of `kind` held in `object` (the holder type the kind declares),
    /// with its groups and property rows; boost::bad_any_cast for another holder.
    static std::shared_ptr<common::TreeItem> CreateItem(int kind, const boost::any& object);
    /// The same; a layer's row also gets the field rows whose states follow its settings
    /// ("Use Proxy" for a media asset's layer and "Promote Lights" for a composite shot's, found
    /// in `assets`, which may be null).
    static std::shared_ptr<common::TreeItem> CreateItem(int kind, const boost::any& object,
                                                        const ledra::AssetList* assets);
    /// The key of an owner's group row: the owner's identifier text followed by the group name.
    static std::string GroupKey(const qvtl::QvID& owner, const char* group);
    /// The group a property row of `kind` is placed in ("transform" or "properties", ...).
    static const char* PropertyGroupOf(int kind, const std::string& property);
};

} // namespace kesp::ui::composition
