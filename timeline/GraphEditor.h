#pragma once

#include "engines/ledra/core/Enumerations.h"
#include "engines/ledra/properties/KeyFrame.h"
#include "engines/ledra/properties/PropertyValue.h"

#include <QColor>

#include <cstddef>
#include <memory>
#include <utility>
#include <vector>

namespace kesp::ui::common {

/// How the value graph draws a property: as one curve of doubles per component (graph units),
/// each in its colour. Turns a value into a double per component and back, gives the vertical
/// extent of values, key frames and the property's bounds, and says whether a vertical drag may
/// change the value and whether the value changes in whole steps.
class GraphEditor {
public:
    using Range = std::pair<double, double>;

    /// The editor for the value's alternative (only the alternative matters): three components
    /// for scales, 3D points and 3D vectors with `threeComponents`, else two; 8-bit colours at
    /// depth 1000, float colours at any other. The value range comes from the bounds. Boolean
    /// and integer editors keep `valueEditable`.
    static std::shared_ptr<GraphEditor> Create(const ledra::PropertyValue& value,
                                               const ledra::PropertyValueRange& bounds, bool threeComponents,
                                               ledra::BPC colorBitDepth, bool valueEditable);

    virtual ~GraphEditor();

    std::size_t ComponentCount() const { return m_components.size(); }
    QColor ComponentColor(std::size_t component) const { return m_components.at(component); }
    Range ValueRange() const { return m_valueRange; }
    void SetValueRange(double minimum, double maximum) { m_valueRange = {minimum, maximum}; }

    /// The least and greatest component of the bounds' minimum and maximum.
    virtual Range RangeOfBounds(const ledra::PropertyValueRange& bounds) const;
    /// The least and greatest component of the value.
    virtual Range RangeOfValue(const ledra::PropertyValue& value) const;
    /// The least and greatest component of the key frames' values and of the tips of their set
    /// temporal handles. The list must not be empty.
    virtual Range RangeOfKeyFrames(const std::vector<ledra::KeyFramePtr>& keyFrames) const;
    /// std::runtime_error "component index out of range" past the type's last component.
    virtual double ComponentValue(const ledra::PropertyValue& value, std::size_t component) const = 0;
    /// The value with one component replaced by a graph value; the same error past the last one.
    virtual ledra::PropertyValue WithComponentValue(const ledra::PropertyValue& value, double graphValue,
                                                    std::size_t component) const;
    /// Convert differences (handle heights) between graph and value units.
    virtual double GraphToValue(double graphValue) const;
    virtual double ValueToGraph(double value) const;
    virtual bool IsValueEditable() const;
    virtual bool IsStepped() const = 0;

protected:
    explicit GraphEditor(std::vector<QColor> components);

private:
    std::vector<QColor> m_components;
    Range m_valueRange{0.0, 0.0};
};

} // namespace kesp::ui::common
