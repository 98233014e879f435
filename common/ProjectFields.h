#pragma once

#include <boost/any.hpp>

namespace kesp::ui::common {

/// Field rows of the project, the editing sequence, its tracks, clips and transitions, text boxes
/// and bin folders.
class ProjectFields {
public:
    static bool Handles(int type);
    static boost::any Get(int type, const boost::any& object, int field);
    /// Returns the untranslated command text.
    static const char* Set(int type, const boost::any& object, int field, const boost::any& value);
};

} // namespace kesp::ui::common
