/*
 * Holds one colour in m_color and mirrors it on the swatch and the four channel fields. A field
 * edit reaches ChannelEdited, which rebuilds the colour from the fields; a colour from the dialog
 * or the screen picker reaches UserChose, which writes it out to the fields. Both end by emitting
 * ColorChanged. ShowColor pushes the other way with the fields' signals blocked, so showing a
 * colour is never taken for an edit.
 */
#include "engines/kivo/ColorEditorWidget.h"

#include "engines/kivo/ColorBlockWidget.h"
#include "engines/kivo/ColorPickerToolButton.h"
#include "engines/kivo/DoubleScrubberSpinBox.h"

#include <QHBoxLayout>
#include <QSignalBlocker>

#include <cmath>

namespace kesp::ui::kivo {

ColorEditorWidget::ColorEditorWidget(QWidget* parent)
    : QWidget(parent)
{
    if (objectName().isEmpty())
        setObjectName(QStringLiteral("ColorEditorWidget"));
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(3);

    m_swatch = new ColorBlockWidget(this);
    m_swatch->setObjectName(QStringLiteral("colorBlock"));
    m_swatch->setMinimumSize(30, 16);
    layout->addWidget(m_swatch, 1);

    const char* names[4] = {"doubleSpinBoxRed", "doubleSpinBoxGreen", "doubleSpinBoxBlue", "doubleSpinBoxAlpha"};
    const QString prefixes[4] = {tr("R "), tr("G "), tr("B "), tr("A ")};
    for (int channel = 0; channel < 4; ++channel) {
        auto* spin = new DoubleScrubberSpinBox(this);
        spin->setObjectName(QLatin1String(names[channel]));
        spin->setPrefix(prefixes[channel]);
        spin->setFocusPolicy(Qt::ClickFocus);
        spin->setButtonSymbols(QAbstractSpinBox::NoButtons);
        spin->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        // With tracking off, typing 128 reports one value when the entry is finished instead of 1,
        // 12 and 128 in turn.
        spin->setKeyboardTracking(false);
        spin->setProperty("special-style", QStringLiteral("property-spinbox"));
        layout->addWidget(spin);
        connect(spin, qOverload<double>(&QDoubleSpinBox::valueChanged), this, &ColorEditorWidget::ChannelEdited);
        m_channels[channel] = spin;
    }

    m_pipette = new ColorPickerToolButton(this);
    m_pipette->setObjectName(QStringLiteral("toolButtonPipette"));
    m_pipette->setFocusPolicy(Qt::NoFocus);
    m_pipette->setProperty("icon-image", QStringLiteral("pipette"));
    m_pipette->setProperty("special-style", QStringLiteral("property-icon-button"));
    layout->addWidget(m_pipette);

    connect(m_swatch, &ColorBlockWidget::ColorWasChanged, this, [this](const QColor& color, bool interactive) {
        // Colours announced with false are still being tried out and are dropped here.
        if (interactive)
            UserChose(color);
    });
    connect(m_pipette, &ColorPickerToolButton::ColorChosen, this, &ColorEditorWidget::UserChose);

    // Must follow the creation of the swatch and fields, which both calls dereference. It also
    // gives the fields their first range and shows the initial white.
    SetFloatingPoint(false);
    UpdateVisibility();
}

ColorEditorWidget::~ColorEditorWidget() = default;

void ColorEditorWidget::SetShowAlpha(bool show)
{
    m_showAlpha = show;
    UpdateVisibility();
}

void ColorEditorWidget::SetFloatingPoint(bool floatingPoint)
{
    m_floatingPoint = floatingPoint;
    for (DoubleScrubberSpinBox* spin : m_channels) {
        // Narrowing the range clamps the field and would signal an edit: a red of 128 would be cut
        // to 1.0 and stored as full red. ShowColor below then refills the fields from the
        // untouched m_color.
        const QSignalBlocker blocker(spin);
        spin->setRange(0.0, floatingPoint ? 1.0 : 255.0);
        spin->setSingleStep(floatingPoint ? 0.001 : 1.0);
        spin->SetDisplayDecimals(floatingPoint ? 3 : 0);
    }
    ShowColor();
}

void ColorEditorWidget::SetOnlyShowPipette(bool only)
{
    m_onlyPipette = only;
    UpdateVisibility();
}

void ColorEditorWidget::SetColor(const QColor& color)
{
    if (!color.isValid())
        return;
    m_color = color.toRgb();
    ShowColor();
}

void ColorEditorWidget::UpdateVisibility()
{
    m_swatch->setVisible(!m_onlyPipette);
    for (int channel = 0; channel < 4; ++channel)
        m_channels[channel]->setVisible(!m_onlyPipette && (channel < 3 || m_showAlpha));
}

void ColorEditorWidget::ShowColor()
{
    const double components[4] = {m_color.redF(), m_color.greenF(), m_color.blueF(), m_color.alphaF()};
    for (int channel = 0; channel < 4; ++channel) {
        const QSignalBlocker blocker(m_channels[channel]);
        // Rounding affects the field alone; m_color keeps its finer value until a field is edited.
        m_channels[channel]->setValue(m_floatingPoint ? components[channel] : std::round(components[channel] * 255.0));
    }
    m_swatch->SetColor(m_color);
}

void ColorEditorWidget::ChannelEdited()
{
    const double scale = m_floatingPoint ? 1.0 : 255.0;
    auto component = [&](int channel) { return m_channels[channel]->value() / scale; };
    // All shown fields are read, so unedited channels take their rounded values too: a red of 0.5
    // shown as 128 becomes 128/255, about 0.502. Hidden alpha is taken from m_color and so is not
    // rounded.
    m_color = QColor::fromRgbF(component(0), component(1), component(2), m_showAlpha ? component(3) : m_color.alphaF());
    m_swatch->SetColor(m_color);
    emit ColorChanged(m_color);
}

void ColorEditorWidget::UserChose(const QColor& color)
{
    if (!color.isValid())
        return;
    QColor chosen = color.toRgb();
    // An alpha the user cannot see must not change, so the choice takes over the current one.
    if (!m_showAlpha)
        chosen.setAlphaF(m_color.alphaF());
    m_color = chosen;
    ShowColor();
    emit ColorChanged(m_color);
}

} // namespace kesp::ui::kivo
