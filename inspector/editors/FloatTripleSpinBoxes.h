#pragma once

#include <QObject>

#include <array>
#include <functional>

class QHBoxLayout;
class QSpacerItem;
class QWidget;

namespace kesp::ui::kivo {
class DoubleScrubberSpinBox;
}

namespace kesp::ui::common {

/// The parts the orientation and vector editors share: a spacer and three scrub fields (X, Y,
/// Z) in a row, and three floats as the committed value. A field change that moves a component
/// beyond the tolerance stores the three and calls `changed`; the end of an edit stores them
/// silently; `Set` shows a value silently.
struct FloatTripleSpinBoxes {
    QHBoxLayout* layout = nullptr;
    QSpacerItem* spacer = nullptr;
    std::array<kivo::DoubleScrubberSpinBox*, 3> spin{};
    std::array<float, 3> value{0.0f, 0.0f, 0.0f};

    void Build(QWidget* widget, int spacerWidth, const std::function<void()>& changed);
    /// False (and nothing shown) when every component equals the stored one within the
    /// tolerance.
    bool Set(const std::array<float, 3>& newValue);

private:
    void Edited(const std::function<void()>& changed);
    void UpdateGeometry();
};

} // namespace kesp::ui::common
