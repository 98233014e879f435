/*
 * Edits one colour channel through two faces, a double editor from 0 to 1 and an integer editor
 * from 0 to 255, of which one is visible at a time. The double editor holds the value that is
 * returned and emitted; the integer editor follows it as value times 255, truncated. Both are
 * updated on each change, also while hidden, so switching faces needs no conversion.
 */
#include "inspector/editors/ChannelEditorWidget.h"

#include "engines/kivo/DoubleEditorWidget.h"
#include "engines/kivo/IntegerEditorWidget.h"

#include <QHBoxLayout>
#include <QSlider>
#include <QVariant>

namespace kesp::ui::common {

struct ChannelEditorWidget::Private {
    QHBoxLayout* layout = nullptr;
    kivo::DoubleEditorWidget* doubleEditor = nullptr;
    kivo::IntegerEditorWidget* integerEditor = nullptr;
    bool showSlider = true;
    // Tells which face is visible; false matches the state the constructor ends in.
    bool floatingPoint = false;
};

ChannelEditorWidget::ChannelEditorWidget(QWidget* parent)
    : QWidget(parent)
    , d(std::make_unique<Private>())
{
    // The signal's parameter type by the name the signal spells it, for queued connections.
    qRegisterMetaType<ledra::KespColorChannel>("ledra::KespColorChannel");
    if (objectName().isEmpty())
        setObjectName(QStringLiteral("ChannelEditorWidget"));
    resize(337, 16);
    d->layout = new QHBoxLayout(this);
    d->layout->setObjectName(QStringLiteral("horizontalLayout_3"));
    d->layout->setSpacing(0);
    d->layout->setContentsMargins(0, 0, 0, 0);
    d->doubleEditor = new kivo::DoubleEditorWidget(this);
    d->doubleEditor->setObjectName(QStringLiteral("widgetDouble"));
    d->layout->addWidget(d->doubleEditor);
    d->integerEditor = new kivo::IntegerEditorWidget(this);
    d->integerEditor->setObjectName(QStringLiteral("widgetInteger"));
    d->layout->addWidget(d->integerEditor);

    // Set before the connections below, so nothing these calls may signal can reach the handlers.
    d->doubleEditor->SetRange(0.0, 1.0);
    d->integerEditor->SetRange(0, 255);
    d->doubleEditor->Slider()->setProperty("fill-background", QStringLiteral("alpha-gradient"));
    d->integerEditor->Slider()->setProperty("fill-background", QStringLiteral("alpha-gradient"));

    connect(d->doubleEditor, &kivo::DoubleEditorWidget::ValueChanged, this, [this](double value) {
        // 0.5 becomes 127. The write has to be silent: the integer handler would otherwise turn
        // 127 back into 0.498 and replace the 0.5 the user entered.
        d->integerEditor->SetValue(static_cast<int>(value * 255.0), kivo::IntegerEditorWidget::SetSilently);
        emit ChannelValueChanged(static_cast<float>(d->doubleEditor->Value()));
    });
    connect(d->integerEditor, &kivo::IntegerEditorWidget::ValueChanged, this, [this](int value) {
        // 128 becomes about 0.502. The signal then carries the double editor's value, the same one
        // Value returns.
        d->doubleEditor->SetValue(static_cast<float>(value) / 255.0f);
        emit ChannelValueChanged(static_cast<float>(d->doubleEditor->Value()));
    });

    d->doubleEditor->hide();
    d->integerEditor->show();
    ApplySliderVisibility();
}

ChannelEditorWidget::~ChannelEditorWidget() = default;

void ChannelEditorWidget::SetFloatingPoint(bool floatingPoint)
{
    d->floatingPoint = floatingPoint;
    d->doubleEditor->setVisible(floatingPoint);
    d->integerEditor->setVisible(!floatingPoint);
    // Needed after each switch, because the slider of the face that was hidden may still have an
    // older visibility.
    ApplySliderVisibility();
}

bool ChannelEditorWidget::IsFloatingPoint() const { return d->floatingPoint; }

void ChannelEditorWidget::SetShowSlider(bool show)
{
    d->showSlider = show;
    ApplySliderVisibility();
}

bool ChannelEditorWidget::ShowSlider() const { return d->showSlider; }

// Touches the visible face only. After SetShowSlider(false) on the integer face, the double face's
// slider is hidden once SetFloatingPoint(true) calls this again.
void ChannelEditorWidget::ApplySliderVisibility()
{
    if (d->floatingPoint)
        d->doubleEditor->Slider()->setVisible(d->showSlider);
    else
        d->integerEditor->Slider()->setVisible(d->showSlider);
}

void ChannelEditorWidget::SetValue(ledra::KespColorChannel value)
{
    // A NaN never equals, so it is written (and clamped to the range by the faces).
    if (d->doubleEditor->Value() == static_cast<double>(value))
        return;
    d->doubleEditor->SetValue(value);
    // Silent for the same reason as in the constructor's handler: a value of 0.5 must not come
    // back as 127 / 255.
    d->integerEditor->SetValue(static_cast<int>(value * 255.0f), kivo::IntegerEditorWidget::SetSilently);
}

ledra::KespColorChannel ChannelEditorWidget::Value() const { return static_cast<float>(d->doubleEditor->Value()); }

kivo::DoubleEditorWidget* ChannelEditorWidget::DoubleEditor() const { return d->doubleEditor; }

kivo::IntegerEditorWidget* ChannelEditorWidget::IntegerEditor() const { return d->integerEditor; }

} // namespace kesp::ui::common
