#pragma once

#include <boost/any.hpp>

namespace kesp::ui::common {

/// Field rows of the particle objects of 3D effects: emitters, mobile emitters, particle
/// systems, deflectors and forces.
class ParticleFields {
public:
    static bool Handles(int type);
    static boost::any Get(int type, const boost::any& object, int field);
    /// Returns the untranslated command text.
    static const char* Set(int type, const boost::any& object, int field, const boost::any& value);
};

} // namespace kesp::ui::common
