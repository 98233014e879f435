#pragma once

#include <boost/any.hpp>

namespace kesp::ui::common {

/// Field rows of the objects of composite shots: layers, masks and paths, effect instances,
/// key frames, trackers and the parts of 3D model layers.
class CompositionFields {
public:
    static bool Handles(int type);
    static boost::any Get(int type, const boost::any& object, int field);
    /// Returns the untranslated command text.
    static const char* Set(int type, const boost::any& object, int field, const boost::any& value);
};

} // namespace kesp::ui::common
