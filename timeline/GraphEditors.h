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

class FloatGraphEditor : public GraphEditor {
public:
    FloatGraphEditor();
    double ComponentValue(const ledra::PropertyValue& value, std::size_t component) const override;
    ledra::PropertyValue WithComponentValue(const ledra::PropertyValue& value, double graphValue,
                                            std::size_t component) const override;
    bool IsStepped() const override { return false; }
};

class DoubleGraphEditor : public GraphEditor {
public:
    DoubleGraphEditor();
    double ComponentValue(const ledra::PropertyValue& value, std::size_t component) const override;
    ledra::PropertyValue WithComponentValue(const ledra::PropertyValue& value, double graphValue,
                                            std::size_t component) const override;
    bool IsStepped() const override { return false; }
};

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

/// Written components are rounded to float precision.
class Scale3DGraphEditor : public GraphEditor {
public:
    explicit Scale3DGraphEditor(bool threeComponents);
    double ComponentValue(const ledra::PropertyValue& value, std::size_t component) const override;
    ledra::PropertyValue WithComponentValue(const ledra::PropertyValue& value, double graphValue,
                                            std::size_t component) const override;
    bool IsStepped() const override { return false; }
};

class Orientation3DGraphEditor : public GraphEditor {
public:
    Orientation3DGraphEditor();
    double ComponentValue(const ledra::PropertyValue& value, std::size_t component) const override;
    ledra::PropertyValue WithComponentValue(const ledra::PropertyValue& value, double graphValue,
                                            std::size_t component) const override;
    bool IsStepped() const override { return false; }
};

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

class Point2DGraphEditor : public GraphEditor {
public:
    Point2DGraphEditor();
    double ComponentValue(const ledra::PropertyValue& value, std::size_t component) const override;
    ledra::PropertyValue WithComponentValue(const ledra::PropertyValue& value, double graphValue,
                                            std::size_t component) const override;
    bool IsStepped() const override { return false; }
};

class Point3DGraphEditor : public GraphEditor {
public:
    explicit Point3DGraphEditor(bool threeComponents);
    double ComponentValue(const ledra::PropertyValue& value, std::size_t component) const override;
    ledra::PropertyValue WithComponentValue(const ledra::PropertyValue& value, double graphValue,
                                            std::size_t component) const override;
    bool IsStepped() const override { return false; }
};

class Vector2DGraphEditor : public GraphEditor {
public:
    Vector2DGraphEditor();
    double ComponentValue(const ledra::PropertyValue& value, std::size_t component) const override;
    ledra::PropertyValue WithComponentValue(const ledra::PropertyValue& value, double graphValue,
                                            std::size_t component) const override;
    bool IsStepped() const override { return false; }
};

class Vector3DGraphEditor : public GraphEditor {
public:
    explicit Vector3DGraphEditor(bool threeComponents);
    double ComponentValue(const ledra::PropertyValue& value, std::size_t component) const override;
    ledra::PropertyValue WithComponentValue(const ledra::PropertyValue& value, double graphValue,
                                            std::size_t component) const override;
    bool IsStepped() const override { return false; }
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
