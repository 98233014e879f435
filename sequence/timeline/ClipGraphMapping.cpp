/*
 * Converts curve values to row pixels and back by wrapping another editor and laying one linear
 * scale over it. Reads ask the wrapped editor first and scale its answer; writes undo the scale
 * before the wrapped editor gets the value. The scale is worked out afresh from the value range
 * and the pixel band, so a new band takes effect at once.
 */
#include "sequence/timeline/ClipGraphMapping.h"

#include <vector>

namespace kesp::ui::sequence {

namespace {

std::vector<QColor> ColorsOf(const common::GraphEditor& editor)
{
    std::vector<QColor> colors;
    for (std::size_t i = 0; i < editor.ComponentCount(); ++i)
        colors.push_back(editor.ComponentColor(i));
    return colors;
}

} // namespace

std::shared_ptr<ClipGraphMapping> ClipGraphMapping::Create(const ledra::PropertyValue& value,
                                                           const ledra::PropertyValueRange& bounds,
                                                           ledra::BPC colorBitDepth)
{
    return std::make_shared<ClipGraphMapping>(common::GraphEditor::Create(value, bounds, false, colorBitDepth, false));
}

// The base class is built before m_values, so the colours are read from `values` before it is
// moved from.
ClipGraphMapping::ClipGraphMapping(std::shared_ptr<common::GraphEditor> values)
    : common::GraphEditor(ColorsOf(*values))
    , m_values(std::move(values))
{
    SetValueRange(m_low, m_high);
}

void ClipGraphMapping::SetPixelExtent(double low, double high)
{
    m_low = low;
    m_high = high;
    SetValueRange(low, high);
}

// Values 0 to 100 on pixels 10 to 60 give 0.5, so ComponentValue puts 40 at 10 + 40 * 0.5 = 30.
double ClipGraphMapping::PixelsPerUnit() const
{
    const Range range = m_values->ValueRange();
    const double span = range.second - range.first;
    return span > 0.0 ? (m_high - m_low) / span : 0.0;
}

double ClipGraphMapping::ComponentValue(const ledra::PropertyValue& value, std::size_t component) const
{
    const double v = m_values->ComponentValue(value, component);
    return m_low + (v - m_values->ValueRange().first) * PixelsPerUnit();
}

ledra::PropertyValue ClipGraphMapping::WithComponentValue(const ledra::PropertyValue& value, double graphValue,
                                                          std::size_t component) const
{
    const double perUnit = PixelsPerUnit();
    // Undoes ComponentValue; a zero scale yields the low end of the range instead of a division by
    // zero.
    const double v = m_values->ValueRange().first + (perUnit > 0.0 ? (graphValue - m_low) / perUnit : 0.0);
    return m_values->WithComponentValue(value, v, component);
}

// Only the scale applies here, without the m_low offset that ComponentValue adds.
double ClipGraphMapping::GraphToValue(double graphValue) const
{
    const double perUnit = PixelsPerUnit();
    return m_values->GraphToValue(perUnit > 0.0 ? graphValue / perUnit : 0.0);
}

double ClipGraphMapping::ValueToGraph(double value) const { return m_values->ValueToGraph(value) * PixelsPerUnit(); }

bool ClipGraphMapping::IsValueEditable() const { return m_values->IsValueEditable(); }

bool ClipGraphMapping::IsStepped() const { return m_values->IsStepped(); }

} // namespace kesp::ui::sequence
