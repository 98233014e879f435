#pragma once

#include "qvtl/matl/QvPoint.h"

#include <QString>

namespace kesp::ui::common {

// The descriptors of the numeric value editors that property-tree rows hold (in a boost::any):
// plain records of the ranges and texts the row's editor shows.

/// A float with a hard and a soft range, an integer display setting (decimals), prefix and
/// suffix texts and whether it wraps.
struct FloatEditor {
    float minimum = 0.0f;
    float maximum = 0.0f;
    float softMinimum = 0.0f;
    float softMaximum = 0.0f;
    int setting = 0;
    QString prefix;
    QString suffix;
    bool wraps = false;
};

/// An angle in degrees with its range; unbounded angles turn past the range.
struct AngleEditor {
    float minimum = 0.0f;
    float maximum = 360.0f;
    bool unbounded = false;
};

/// An integer with a hard and a soft range, prefix and suffix texts and whether it wraps.
struct IntegerEditor {
    int minimum = 0;
    int maximum = 0;
    int softMinimum = 0;
    int softMaximum = 0;
    QString prefix;
    QString suffix;
    bool wraps = false;
};

/// A 2D point with its range.
struct Point2DEditor {
    qvtl::matl::QvPoint<2, float> minimum{};
    qvtl::matl::QvPoint<2, float> maximum{};
};

/// A 3D point with its range and a display flag.
struct Point3DEditor {
    qvtl::matl::QvPoint<3, float> minimum{};
    qvtl::matl::QvPoint<3, float> maximum{};
    int flag = 0;
};

} // namespace kesp::ui::common
