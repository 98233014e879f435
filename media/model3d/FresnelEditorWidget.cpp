/*
 * Edits a three-component float value through spin boxes and a list of metal presets that are kept
 * in step with each other. A spin box change is compared with the stored point, stored, announced
 * through PointChanged and then matched against the presets. Choosing a preset only writes the
 * spin boxes, so it takes the same path as typing. SetPoint goes the other way, from the caller to
 * the widgets, with the spin boxes' signals blocked so that nothing is announced.
 */
#include "media/model3d/FresnelEditorWidget.h"

#include "common/NearlyEqual.h"
#include "engines/kivo/DoubleScrubberSpinBox.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QSignalBlocker>
#include <QSpacerItem>
#include <QStringListModel>

#include <array>
#include <map>

namespace kesp::ui::common {

using Point3 = qvtl::matl::QvPoint3_32f;

// The spin boxes hold what is shown; the point holds what was last announced or set. The two can
// differ slightly, because the boxes round to six places and clamp to 0..1 while SetPoint stores
// its argument as given.
struct FresnelEditorWidget::Private {
    std::array<kivo::DoubleScrubberSpinBox*, 3> spins{};
    QComboBox* presetBox = nullptr;
    Point3 point{0.0f, 0.0f, 0.0f};
    std::map<QString, Point3> presets;

    Point3 SpinPoint() const { return {float(spins[0]->value()), float(spins[1]->value()), float(spins[2]->value())}; }
    void UpdateGeometries()
    {
        for (auto* spin : spins)
            spin->updateGeometry();
    }
};

namespace {
QString Fixed(float value) { return QString::number(double(value), 'f', 3); }
} // namespace

FresnelEditorWidget::FresnelEditorWidget(QWidget* parent)
    : QWidget(parent)
    , d(std::make_unique<Private>())
{
    if (objectName().isEmpty())
        setObjectName(QStringLiteral("FresnelEditorWidget"));
    resize(421, 31);
    auto* layout = new QHBoxLayout(this);
    layout->setObjectName(QStringLiteral("horizontalLayout"));
    layout->setSpacing(3);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addItem(new QSpacerItem(247, 20, QSizePolicy::Expanding, QSizePolicy::Minimum));
    const char* names[] = {"doubleSpinBoxX", "doubleSpinBoxY", "doubleSpinBoxZ"};
    for (int axis = 0; axis < 3; ++axis) {
        auto* spin = new kivo::DoubleScrubberSpinBox(this);
        spin->setObjectName(QLatin1String(names[axis]));
        spin->setFocusPolicy(Qt::NoFocus);
        spin->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        spin->setButtonSymbols(QAbstractSpinBox::NoButtons);
        // With tracking off, typing reports a value once the entry is finished, not at every
        // keystroke, so half-typed numbers never become the point.
        spin->setKeyboardTracking(false);
        // Values keep six places so that a preset is taken exactly; the text shows three.
        spin->setDecimals(6);
        spin->setMinimum(0.0);
        spin->setMaximum(1.0);
        spin->setSingleStep(0.01);
        spin->setProperty("special-style", QStringLiteral("property-spinbox"));
        spin->SetDisplayDecimals(3);
        spin->SetSnappingIncrement(0.1);
        layout->addWidget(spin);
        d->spins[std::size_t(axis)] = spin;
    }
    d->presetBox = new QComboBox(this);
    d->presetBox->setObjectName(QStringLiteral("comboBoxPresets"));
    d->presetBox->setFocusPolicy(Qt::NoFocus);
    layout->addWidget(d->presetBox);
    layout->setStretch(0, 2);

    // The keys are the translated names, so the map sorts the list in the user's language, and the
    // text of the combo box is enough to look a preset up.
    d->presets = {
        {tr("Silver"), {0.971519f, 0.959915f, 0.915324f}},   {tr("Aluminum"), {0.913183f, 0.921494f, 0.924524f}},
        {tr("Gold"), {1.0f, 0.765557f, 0.336057f}},          {tr("Copper"), {0.955008f, 0.637427f, 0.538163f}},
        {tr("Chromium"), {0.549585f, 0.556114f, 0.554256f}}, {tr("Nickel"), {0.659777f, 0.608679f, 0.525649f}},
        {tr("Titanium"), {0.541931f, 0.496791f, 0.449419f}}, {tr("Cobalt"), {0.662124f, 0.654864f, 0.633732f}},
        {tr("Platinum"), {0.672411f, 0.637331f, 0.585456f}},
    };
    QStringList entries{tr("Custom")};
    for (const auto& preset : d->presets)
        entries << preset.first;
    // Setting the model selects the first entry, "Custom". The connection to OnPresetChosen is
    // made further down, so this first selection does not reach it.
    d->presetBox->setModel(new QStringListModel(entries, d->presetBox));

    for (auto* spin : d->spins) {
        connect(spin, QOverload<double>::of(&QDoubleSpinBox::valueChanged), this, [this] { OnSpinValueChanged(); });
        // Takes over changes too small for OnSpinValueChanged to accept, without announcing them.
        connect(spin, &QAbstractSpinBox::editingFinished, this, [this] { d->point = d->SpinPoint(); });
    }
    connect(d->presetBox, &QComboBox::currentTextChanged, this, [this](const QString& text) { OnPresetChosen(text); });
}

FresnelEditorWidget::~FresnelEditorWidget() = default;

void FresnelEditorWidget::SetPoint(const Point3& point)
{
    d->point = point;
    const float components[] = {point.x, point.y, point.z};
    for (int axis = 0; axis < 3; ++axis) {
        const QSignalBlocker blocker(d->spins[std::size_t(axis)]);
        d->spins[std::size_t(axis)]->setValue(double(components[axis]));
    }
    UpdatePresetSelection();
    d->UpdateGeometries();
}

const Point3& FresnelEditorWidget::Point() const { return d->point; }

// Throws std::out_of_range for an axis outside 0..2; a negative axis turns into a huge index and
// is caught as well.
kivo::DoubleScrubberSpinBox* FresnelEditorWidget::SpinBox(int axis) const { return d->spins.at(std::size_t(axis)); }

QComboBox* FresnelEditorWidget::Presets() const { return d->presetBox; }

void FresnelEditorWidget::OnSpinValueChanged()
{
    const Point3 now = d->SpinPoint();
    if (NearlyEqual(now.x, d->point.x) && NearlyEqual(now.y, d->point.y) && NearlyEqual(now.z, d->point.z))
        return;
    // Stored before the signal, so a slot that calls Point() already gets the new value.
    d->point = now;
    emit PointChanged(d->point);
    d->UpdateGeometries();
    UpdatePresetSelection();
}

// Compares the texts at three decimals, not the floats: Gold's 0.765557 becomes "0.766", so boxes
// at 1, 0.766 and 0.336 also show as Gold.
void FresnelEditorWidget::UpdatePresetSelection()
{
    const Point3 shown = d->SpinPoint();
    const QString x = Fixed(shown.x), y = Fixed(shown.y), z = Fixed(shown.z);
    // Without the blocker a match would run OnPresetChosen, which would replace the user's 0.766
    // with the preset's 0.765557.
    const QSignalBlocker blocker(d->presetBox);
    for (const auto& [name, preset] : d->presets) {
        if (Fixed(preset.x) == x && Fixed(preset.y) == y && Fixed(preset.z) == z) {
            d->presetBox->setCurrentText(name);
            return;
        }
    }
    d->presetBox->setCurrentText(tr("Custom"));
}

void FresnelEditorWidget::OnPresetChosen(const QString& text)
{
    if (text == tr("Custom"))
        return;
    const auto it = d->presets.find(text);
    if (it == d->presets.end())
        return;
    const Point3 preset = it->second;
    // The boxes change one after another, and each accepted change announces a point. From 0, 0, 0
    // to Gold that is (1, 0, 0), then (1, 0.765557, 0), then the full preset; the combo box reads
    // "Custom" until the last one.
    d->spins[0]->setValue(double(preset.x));
    d->spins[1]->setValue(double(preset.y));
    d->spins[2]->setValue(double(preset.z));
}

} // namespace kesp::ui::common
