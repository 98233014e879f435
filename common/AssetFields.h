#pragma once

#include <boost/any.hpp>

namespace kesp::ui::common {

/// Field rows of the assets (all held as AbstractAsset and narrowed by kind) and of the
/// materials of 3D models.
class AssetFields {
public:
    static bool Handles(int type);
    static boost::any Get(int type, const boost::any& object, int field);
    /// Returns the untranslated command text.
    static const char* Set(int type, const boost::any& object, int field, const boost::any& value);
};

} // namespace kesp::ui::common
