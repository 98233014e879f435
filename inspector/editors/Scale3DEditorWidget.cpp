/*
 * Edits a three-part scale in percent with a link button that keeps the parts in proportion. A
 * change in one box runs ValueEdited, which moves the other two when linked, compares the result
 * with the stored value and emits only a real difference. SetValue goes the other way and emits
 * nothing. Both share the stored value and editStart, the scale at the start of an edit, from
 * which the proportions are taken.
 */
#include "inspector/editors/Scale3DEditorWidget.h"

#include "engines/kivo/DoubleScrubberSpinBox.h"
#include "qvtl/matl/AlmostEqual.h"

#include <QHBoxLayout>
#include <QSignalBlocker>
#include <QSpacerItem>
#include <QToolButton>

#include <array>

namespace kesp::ui::common {
namespace {

// Any axis other than 0 and 1 gives z. The reference points into `scale`, so a const scale has to
// be copied first, as SetValue does.
double& Component(ledra::Scale3D& scale, int axis) { return axis == 0 ? scale.x : axis == 1 ? scale.y : scale.z; }

bool SameScale(const ledra::Scale3D& a, const ledra::Scale3D& b)
{
    return qvtl::matl::AlmostEqual(a.x, b.x) && qvtl::matl::AlmostEqual(a.y, b.y) && qvtl::matl::AlmostEqual(a.z, b.z);
}

} // namespace

struct Scale3DEditorWidget::Private {
    QHBoxLayout* layout = nullptr;
    QToolButton* linkButton = nullptr;
    QSpacerItem* spacer = nullptr;
    std::array<kivo::DoubleScrubberSpinBox*, 3> spin{};
    Scale3DLinked value{ledra::Scale3D(100, 100, 100), true};
    ledra::Scale3D editStart{100, 100, 100};

    ledra::Scale3D Shown() const { return {spin[0]->value(), spin[1]->value(), spin[2]->value()}; }
};

Scale3DEditorWidget::Scale3DEditorWidget(QWidget* parent)
    : QWidget(parent)
    , d(std::make_unique<Private>())
{
    if (objectName().isEmpty())
        setObjectName(QStringLiteral("Scale3DEditorWidget"));
    resize(584, 38);
    d->layout = new QHBoxLayout(this);
    d->layout->setObjectName(QStringLiteral("horizontalLayout"));
    d->layout->setSpacing(3);
    d->layout->setContentsMargins(0, 0, 0, 0);

    d->linkButton = new QToolButton(this);
    d->linkButton->setObjectName(QStringLiteral("toolButtonLinked"));
    d->linkButton->setFocusPolicy(Qt::NoFocus);
    d->linkButton->setCheckable(true);
    d->linkButton->setChecked(true);
    d->linkButton->setArrowType(Qt::LeftArrow);
    d->linkButton->setProperty("icon-image", QStringLiteral("linked"));
    d->linkButton->setProperty("special-style", QStringLiteral("property-scale-linked"));
    d->linkButton->setToolTip(QString());
    d->layout->addWidget(d->linkButton);

    d->spacer = new QSpacerItem(10, 0, QSizePolicy::Expanding, QSizePolicy::Minimum);
    d->layout->addItem(d->spacer);

    const char* names[3] = {"doubleSpinBoxX", "doubleSpinBoxY", "doubleSpinBoxZ"};
    for (int axis = 0; axis < 3; ++axis) {
        auto* spin = new kivo::DoubleScrubberSpinBox(this);
        spin->setObjectName(QLatin1String(names[axis]));
        spin->setFocusPolicy(Qt::NoFocus);
        spin->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        spin->setButtonSymbols(QAbstractSpinBox::NoButtons);
        spin->setRange(-1000000, 1000000);
        // Range and value are set before the signals are connected further down; ValueEdited reads
        // all three boxes and would meet null pointers if it ran now.
        spin->setValue(100);
        spin->setSuffix(QStringLiteral("%"));
        spin->setProperty("special-style", QStringLiteral("property-spinbox"));
        spin->SetFlipEnabled(true);
        d->layout->addWidget(spin);
        d->spin[axis] = spin;
    }
    // Item 1 is the spacer, after the link button, so it takes the spare width and the boxes stay
    // at the right.
    d->layout->setStretch(1, 2);

    for (int axis = 0; axis < 3; ++axis) {
        kivo::DoubleScrubberSpinBox* spin = d->spin[axis];
        connect(spin, qOverload<double>(&QDoubleSpinBox::valueChanged), this, [this, axis] { ValueEdited(axis); });
        connect(spin, &kivo::DoubleScrubberSpinBox::EditingStarted, this, [this] { d->editStart = d->value.scale; });
        connect(spin, &QAbstractSpinBox::editingFinished, this, [this] {
            d->value.scale = d->Shown();
            d->editStart = d->value.scale;
        });
    }
    connect(d->linkButton, &QToolButton::clicked, this, [this](bool checked) {
        d->value.linked = checked;
        emit Scale3DChanged(d->value);
    });
}

Scale3DEditorWidget::~Scale3DEditorWidget() = default;

void Scale3DEditorWidget::ValueEdited(int axis)
{
    // Worked from editStart and not from the last step, so passing through 0 loses nothing. From
    // (100, 50, 0), x at 150 gives y = 50 * ((150 - 100) / 100) + 50 = 75, and z keeps its 0. With
    // x starting at 0 there is no ratio, so the others take the edited number itself.
    if (d->value.linked) {
        const double start = Component(d->editStart, axis);
        const double edited = d->spin[axis]->value();
        for (int other = 0; other < 3; ++other) {
            if (other == axis)
                continue;
            const double otherStart = Component(d->editStart, other);
            double result = d->spin[other]->value();
            if (start == 0.0)
                result = edited;
            else if (otherStart != 0.0)
                result = otherStart * ((edited - start) / start) + otherStart;
            // Without the blocker, setting this box would run ValueEdited for it and scale the
            // other two in turn.
            const QSignalBlocker blocker(d->spin[other]);
            d->spin[other]->setValue(result);
        }
    }
    // Read back from the boxes, because they round to their decimals and clamp to their range.
    const ledra::Scale3D shown = d->Shown();
    if (SameScale(shown, d->value.scale))
        return;
    d->value.scale = shown;
    emit Scale3DChanged(d->value);
    UpdateSpinGeometry();
}

void Scale3DEditorWidget::SetValue(const Scale3DLinked& value)
{
    // A value that comes back unchanged in the middle of an edit stops here and leaves editStart,
    // and with it the proportions, untouched.
    if (SameScale(value.scale, d->value.scale) && value.linked == d->value.linked)
        return;
    d->value = value;
    d->editStart = value.scale;
    ledra::Scale3D scale = value.scale;
    for (int axis = 0; axis < 3; ++axis) {
        const QSignalBlocker blocker(d->spin[axis]);
        d->spin[axis]->setValue(Component(scale, axis));
    }
    {
        const QSignalBlocker blocker(d->linkButton);
        d->linkButton->setChecked(value.linked);
    }
    UpdateSpinGeometry();
}

Scale3DLinked Scale3DEditorWidget::Value() const { return d->value; }

// A hidden z box still counts: it is scaled along when linked and is part of Value.
void Scale3DEditorWidget::SetZVisible(bool visible) { d->spin[2]->setVisible(visible); }

kivo::DoubleScrubberSpinBox* Scale3DEditorWidget::SpinBox(int axis) const
{
    return axis >= 0 && axis < 3 ? d->spin[axis] : nullptr;
}

QToolButton* Scale3DEditorWidget::LinkButton() const { return d->linkButton; }

void Scale3DEditorWidget::UpdateSpinGeometry()
{
    for (kivo::DoubleScrubberSpinBox* spin : d->spin)
        spin->updateGeometry();
}

} // namespace kesp::ui::common
