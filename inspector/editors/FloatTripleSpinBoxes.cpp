/*
 * Keeps three spin boxes and an array of three floats in step. User changes enter through Edited,
 * which compares all boxes with the stored array and reports a real difference; Set goes the other
 * way with the boxes silenced.
 */
#include "inspector/editors/FloatTripleSpinBoxes.h"

#include "common/NearlyEqual.h"
#include "engines/kivo/DoubleScrubberSpinBox.h"

#include <QHBoxLayout>
#include <QSignalBlocker>
#include <QSpacerItem>

namespace kesp::ui::common {
namespace {

bool Same(const std::array<float, 3>& a, const std::array<float, 3>& b)
{
    return NearlyEqual(a[0], b[0]) && NearlyEqual(a[1], b[1]) && NearlyEqual(a[2], b[2]);
}

} // namespace

// The handlers capture this, so the struct must stay at the same address and live as long as they
// can fire. The callback is copied into them.
void FloatTripleSpinBoxes::Build(QWidget* widget, int spacerWidth, const std::function<void()>& changed)
{
    layout = new QHBoxLayout(widget);
    layout->setObjectName(QStringLiteral("horizontalLayout"));
    layout->setSpacing(3);
    layout->setContentsMargins(0, 0, 0, 0);
    spacer = new QSpacerItem(spacerWidth, 20, QSizePolicy::Expanding, QSizePolicy::Minimum);
    layout->addItem(spacer);
    const char* names[3] = {"doubleSpinBoxX", "doubleSpinBoxY", "doubleSpinBoxZ"};
    for (int axis = 0; axis < 3; ++axis) {
        auto* box = new kivo::DoubleScrubberSpinBox(widget);
        box->setObjectName(QLatin1String(names[axis]));
        box->setFocusPolicy(Qt::NoFocus);
        box->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        box->setButtonSymbols(QAbstractSpinBox::NoButtons);
        box->setProperty("special-style", QStringLiteral("property-spinbox"));
        layout->addWidget(box);
        spin[axis] = box;
    }
    // Item 0 is the spacer; as the one item with a stretch factor it takes the spare width and
    // pushes the boxes to the right.
    layout->setStretch(0, 2);
    for (kivo::DoubleScrubberSpinBox* box : spin) {
        QObject::connect(box, qOverload<double>(&QDoubleSpinBox::valueChanged), widget,
                         [this, changed] { Edited(changed); });
        // Picks up differences too small for Edited to store, without calling the callback.
        QObject::connect(box, &QAbstractSpinBox::editingFinished, widget, [this] {
            for (int axis = 0; axis < 3; ++axis)
                value[axis] = static_cast<float>(spin[axis]->value());
        });
    }
}

void FloatTripleSpinBoxes::Edited(const std::function<void()>& changed)
{
    const std::array<float, 3> shown{static_cast<float>(spin[0]->value()), static_cast<float>(spin[1]->value()),
                                     static_cast<float>(spin[2]->value())};
    if (Same(shown, value))
        return;
    // Stored before the callback runs, so code that reads value from inside it sees the new
    // numbers.
    value = shown;
    changed();
    UpdateGeometry();
}

bool FloatTripleSpinBoxes::Set(const std::array<float, 3>& newValue)
{
    if (Same(newValue, value))
        return false;
    value = newValue;
    for (int axis = 0; axis < 3; ++axis) {
        // Unblocked, going from (0, 0, 0) to (1, 2, 3) would run Edited after X alone, and it
        // would store and report (1, 0, 0).
        const QSignalBlocker blocker(spin[axis]);
        spin[axis]->setValue(newValue[axis]);
    }
    UpdateGeometry();
    return true;
}

void FloatTripleSpinBoxes::UpdateGeometry()
{
    for (kivo::DoubleScrubberSpinBox* box : spin)
        box->updateGeometry();
}

} // namespace kesp::ui::common
