#pragma once

#include "engines/ledra/core/Scale3D.h"
#include "qvtl/matl/QvPoint.h"
#include "qvtl/matl/QvVector.h"

#include <QString>

#include <array>
#include <cstdint>
#include <memory>
#include <set>
#include <string>

namespace kesp::ledra {
class MotionPath;
}

namespace kesp::ui::common {

// The descriptors of the value editors that property-tree rows hold in their editor slot (a
// boost::any): plain copyable records whose exact type picks the row's editor widget and fixes
// the type of the row's value, and whose fields parameterise that widget. Display minimum and
// maximum bound an editor's slider, minimum and maximum its spin box; prefix and suffix are
// stored without the space the spin box shows between them and the number.

/// An int32 value.
struct IntegerEditor {
    int32_t minimum = 0;
    int32_t maximum = 0;
    int32_t displayMinimum = 0;
    int32_t displayMaximum = 0;
    QString prefix;
    QString suffix;
    bool showSlider = false;
};

/// A uint32 value.
struct UnsignedIntegerEditor {
    uint32_t minimum = 0;
    uint32_t maximum = 0;
    uint32_t displayMinimum = 0;
    uint32_t displayMaximum = 0;
    QString prefix;
    QString suffix;
    bool showSlider = false;
};

/// A float value.
struct FloatEditor {
    FloatEditor() = default;
    /// Display range equal to the range, slider shown.
    FloatEditor(float minimum, float maximum, int32_t decimalPlaces, QString prefix, QString suffix);
    /// Every field, in order.
    FloatEditor(float minimum, float maximum, float displayMinimum, float displayMaximum, int32_t decimalPlaces,
                QString prefix, QString suffix, bool showSlider);

    float minimum = 0.0f;
    float maximum = 0.0f;
    float displayMinimum = 0.0f;
    float displayMaximum = 0.0f;
    int32_t decimalPlaces = 0;
    QString prefix;
    QString suffix;
    bool showSlider = false;
};

/// A double value.
struct DoubleEditor {
    double minimum = 0.0;
    double maximum = 0.0;
    double displayMinimum = 0.0;
    double displayMaximum = 0.0;
    int32_t decimalPlaces = 0;
    QString prefix;
    QString suffix;
    bool showSlider = false;
};

/// A float angle in degrees; with turns shown it can wind past a full circle.
struct AngleEditor {
    float minimum = 0.0f;
    float maximum = 360.0f;
    bool showTurns = false;
};

/// A 2D point.
struct Point2DEditor {
    qvtl::matl::QvPoint<2, float> minimum{};
    qvtl::matl::QvPoint<2, float> maximum{};
};

/// A 3D point; with showZ 0 the Z component is hidden.
struct Point3DEditor {
    qvtl::matl::QvPoint<3, float> minimum{};
    qvtl::matl::QvPoint<3, float> maximum{};
    int32_t showZ = 0;
};

/// A 3D vector.
struct Vector3DEditor {
    qvtl::matl::QvVector<3, float> minimum{};
    qvtl::matl::QvVector<3, float> maximum{};
};

/// A texture of the texture combo box: source mode 0 particle textures, 1 muzzle-flash textures.
struct TextureListEditor {
    int32_t sourceMode = 0;
};

/// A layer of the row's composite shot (the null identifier for none), picked among the accepted
/// layer types (0 asset … 7 3D model) and dimensions (0 2D, 1 3D plane, 2 3D unrolled).
struct LayerListEditor {
    LayerListEditor() = default;
    /// Both sets copied, the three switches off.
    LayerListEditor(const std::set<int32_t>& layerTypes, const std::set<int32_t>& dimensions);

    std::set<int32_t> layerTypes;
    std::set<int32_t> dimensions;
    bool onlyAfterGradeLayer = false;
    bool excludeCompositeShotsAndDepthUsers = false;
    bool exclude2DChildren = false;
};

/// A clip or track of the editing sequence (the null identifier for none).
struct SequenceObjectListEditor {
    /// Which set a one-set constructor fills.
    struct VisualClips {
        std::set<int32_t> kinds;
    };
    struct AudioClips {
        std::set<int32_t> kinds;
    };
    struct Tracks {
        std::set<int32_t> kinds;
    };

    SequenceObjectListEditor() = default;
    explicit SequenceObjectListEditor(VisualClips visual);
    explicit SequenceObjectListEditor(AudioClips audio);
    explicit SequenceObjectListEditor(Tracks tracks);

    /// 0 asset clip, 1 text clip, 2 grade clip.
    std::set<int32_t> visualClipKinds;
    std::set<int32_t> audioClipKinds;
    std::set<int32_t> trackKinds;
    /// First byte: grade clips only on the owner's track or below.
    uint64_t options = 0;
};

/// A mask of the row's layer (the null identifier for none).
struct MaskListEditor {
    bool offerAllMasks = false;
    bool offerTextOutlines = false;
};

/// A motion path shown without an editor of its own (shared, not copied).
struct MotionPathEditor {
    std::shared_ptr<ledra::MotionPath> path;
};

/// The colour-correction wheels: the keys of the twelve properties they write themselves.
struct ColorCorrectionWheelsEditor {
    std::array<std::string, 12> keys;
};

/// The histogram levels: five keys each for RGB, red, green, blue and alpha, in that order.
struct HistogramEditor {
    std::array<std::string, 25> keys;
};

/// The Fresnel setting of the 3D model material tree; the property tree shows no editor for it.
struct FresnelEditor { };

/// The value of a linked 3D scale row: the scale (percent) and whether its axes move together.
struct Scale3DLinked {
    ledra::Scale3D scale;
    bool linked = false;
};

} // namespace kesp::ui::common
