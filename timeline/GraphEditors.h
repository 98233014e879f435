#pragma once

#include "timeline/GraphEditor.h"

// The graph editors of the sixteen value types, in the order of the value's alternatives.

namespace kesp::ui::common {

/// A scalar editor: one white curve, the component index ignored.
class Int32GraphEditor : public GraphEditor {
public:
    explicit Int32GraphEditor(bool valueEditable);
    double ComponentValue(const ledra::PropertyValue& value, std::size_t component) const override;
    /// The graph value truncated towards zero.
    ledra::PropertyValue WithComponentValue(const ledra::PropertyValue& value, double graphValue,
                                            std::size_t component) const override;
    bool IsValueEditable() const override { return m_valueEditable; }
    bool IsStepped() const override { return true; }

private:
    bool m_valueEditable;
};

class UInt32GraphEditor : public GraphEditor {
public:
    UInt32GraphEditor();
    double ComponentValue(const ledra::PropertyValue& value, std::size_t component) const override;
    /// Truncated towards zero to 64 bits, then the low 32 bits.
    ledra::PropertyValue WithComponentValue(const ledra::PropertyValue& value, double graphValue,
                                            std::size_t component) const override;
    bool IsStepped() const override { return true; }
};

/// A float or double on one white curve, written back to the nearest value of its type.
template <class T>
class NumberGraphEditor : public GraphEditor {
public:
    NumberGraphEditor();
    double ComponentValue(const ledra::PropertyValue& value, std::size_t component) const override;
    ledra::PropertyValue WithComponentValue(const ledra::PropertyValue& value, double graphValue,
                                            std::size_t component) const override;
    bool IsStepped() const override { return false; }
};

using FloatGraphEditor = NumberGraphEditor<float>;
using DoubleGraphEditor = NumberGraphEditor<double>;

/// Graphs false as 0 and true as 1; a graph value above 0.5 is true.
class BooleanGraphEditor : public GraphEditor {
public:
    explicit BooleanGraphEditor(bool valueEditable);
    Range RangeOfValue(const ledra::PropertyValue& value) const override;
    Range RangeOfKeyFrames(const std::vector<ledra::KeyFramePtr>& keyFrames) const override;
    double ComponentValue(const ledra::PropertyValue& value, std::size_t component) const override;
    ledra::PropertyValue WithComponentValue(const ledra::PropertyValue& value, double graphValue,
                                            std::size_t component) const override;
    bool IsValueEditable() const override { return m_valueEditable; }
    bool IsStepped() const override { return true; }

private:
    bool m_valueEditable;
};

/// The components x, y (and z) of a scale, orientation, point or vector, red, green (and blue):
/// three for orientations, two for 2D points and vectors, and for scales, 3D points and 3D
/// vectors three with `threeComponents`, else two. A scale's written component is rounded to
/// float precision.
template <class T>
class ComponentGraphEditor : public GraphEditor {
public:
    explicit ComponentGraphEditor(bool threeComponents);
    double ComponentValue(const ledra::PropertyValue& value, std::size_t component) const override;
    ledra::PropertyValue WithComponentValue(const ledra::PropertyValue& value, double graphValue,
                                            std::size_t component) const override;
    bool IsStepped() const override { return false; }
};

using Scale3DGraphEditor = ComponentGraphEditor<ledra::Scale3D>;
using Orientation3DGraphEditor = ComponentGraphEditor<ledra::Orientation3D>;
using Point2DGraphEditor = ComponentGraphEditor<qvtl::matl::QvPoint<2, float>>;
using Point3DGraphEditor = ComponentGraphEditor<qvtl::matl::QvPoint<3, float>>;
using Vector2DGraphEditor = ComponentGraphEditor<qvtl::matl::QvVector<2, float>>;
using Vector3DGraphEditor = ComponentGraphEditor<qvtl::matl::QvVector<3, float>>;

/// Red, green and blue of a float colour in their own units; alpha is not graphed.
class RGBA32GraphEditor : public GraphEditor {
public:
    RGBA32GraphEditor();
    double ComponentValue(const ledra::PropertyValue& value, std::size_t component) const override;
    /// The channel becomes GraphToValue of the graph value; alpha stays.
    ledra::PropertyValue WithComponentValue(const ledra::PropertyValue& value, double graphValue,
                                            std::size_t component) const override;
    bool IsStepped() const override { return false; }
};

/// The channels of an 8-bit colour on 0 .. 255, in whole steps.
class RGBA8GraphEditor : public RGBA32GraphEditor {
public:
    double ComponentValue(const ledra::PropertyValue& value, std::size_t component) const override;
    double GraphToValue(double graphValue) const override { return graphValue / 255.0; }
    double ValueToGraph(double value) const override { return value * 255.0; }
    bool IsStepped() const override { return true; }
};

/// A value the graph cannot edit: a flat line at 0 or 1 in the fixed range {0, 1}.
class FlagGraphEditor : public GraphEditor {
public:
    FlagGraphEditor();
    Range RangeOfBounds(const ledra::PropertyValueRange& bounds) const override;
    Range RangeOfValue(const ledra::PropertyValue& value) const override;
    Range RangeOfKeyFrames(const std::vector<ledra::KeyFramePtr>& keyFrames) const override;
    bool IsValueEditable() const override { return false; }
    bool IsStepped() const override { return true; }
};

/// 0 for the null identifier, else 1.
class QvIDGraphEditor : public FlagGraphEditor {
public:
    double ComponentValue(const ledra::PropertyValue& value, std::size_t component) const override;
};

/// 0 for the identity matrix, else 1.
class Matrix44GraphEditor : public FlagGraphEditor {
public:
    double ComponentValue(const ledra::PropertyValue& value, std::size_t component) const override;
};

/// 1 for a text with characters, 0 for an empty one.
class StringGraphEditor : public FlagGraphEditor {
public:
    double ComponentValue(const ledra::PropertyValue& value, std::size_t component) const override;
};

/// Always 0.
class CustomPropertyGraphEditor : public FlagGraphEditor {
public:
    double ComponentValue(const ledra::PropertyValue& value, std::size_t component) const override;
};

} // namespace kesp::ui::common
