#pragma once

#include "timeline/GraphEditor.h"

#include <memory>

namespace kesp::ui::sequence {

/// The value mapping of a clip's or audio track's curve on the sequence timeline: the values of
/// a property's editor, laid over a band of pixels of its row. The property's range fills the
/// band from its low to its high pixel; every component of the underlying editor is mapped the
/// same way, so the value graph's items and editor work in row pixels unchanged.
class ClipGraphMapping : public common::GraphEditor {
public:
    /// The editor the value graph would make for the value and range; the band starts as 0 .. 1.
    static std::shared_ptr<ClipGraphMapping> Create(const ledra::PropertyValue& value,
                                                    const ledra::PropertyValueRange& bounds, ledra::BPC colorBitDepth);

    explicit ClipGraphMapping(std::shared_ptr<common::GraphEditor> values);

    /// The pixels that the lowest and the highest value of the range lie on.
    void SetPixelExtent(double low, double high);
    double LowPixel() const { return m_low; }
    double HighPixel() const { return m_high; }
    const std::shared_ptr<common::GraphEditor>& Values() const { return m_values; }

    double ComponentValue(const ledra::PropertyValue& value, std::size_t component) const override;
    ledra::PropertyValue WithComponentValue(const ledra::PropertyValue& value, double graphValue,
                                            std::size_t component) const override;
    double GraphToValue(double graphValue) const override;
    double ValueToGraph(double value) const override;
    bool IsValueEditable() const override;
    bool IsStepped() const override;

private:
    /// Pixels per unit of the underlying editor's values; 0 for an empty range.
    double PixelsPerUnit() const;

    std::shared_ptr<common::GraphEditor> m_values;
    double m_low = 0.0;
    double m_high = 1.0;
};

} // namespace kesp::ui::sequence
