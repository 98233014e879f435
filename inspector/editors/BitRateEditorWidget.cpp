/*
 * Holds a bit rate in whole bits per second and shows it through one of two child editors, chosen
 * by the unit. Rates are divided by the unit's factor on the way into the double editor and
 * multiplied by it on the way out; the integer editor takes them unscaled. The last known range
 * and rate are stored to skip calls that change nothing.
 */
#include "inspector/editors/BitRateEditorWidget.h"

#include "engines/kivo/DoubleEditorWidget.h"
#include "engines/kivo/DoubleScrubberSpinBox.h"
#include "engines/kivo/IntegerEditorWidget.h"
#include "engines/kivo/IntegerScrubberSpinBox.h"

#include <QCoreApplication>
#include <QHBoxLayout>
#include <QPointer>

namespace kesp::ui::common {
namespace {

// Bits per second in one unit. The result is a double, so the divisions in SetRange and SetValue
// keep their fractions.
double Factor(int unit)
{
    return unit == BitRateEditorWidget::Megabits ? 1000000.0 : unit == BitRateEditorWidget::Kilobits ? 1000.0 : 1.0;
}

} // namespace

struct BitRateEditorWidget::Private {
    // Both editors are children of the widget, and the methods use them without a null check, so
    // they must live as long as it does.
    QPointer<kivo::IntegerEditorWidget> integerEditor;
    QPointer<kivo::DoubleEditorWidget> doubleEditor;
    int unit = Megabits;
    // The two limits serve only for the comparison in SetRange.
    int minimum = 0;
    int maximum = 1;
    int value = 0;
};

BitRateEditorWidget::BitRateEditorWidget(QWidget* parent)
    : QWidget(parent)
    , d(std::make_unique<Private>())
{
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    d->integerEditor = new kivo::IntegerEditorWidget(this);
    layout->addWidget(d->integerEditor);
    d->doubleEditor = new kivo::DoubleEditorWidget(this);
    d->doubleEditor->SetDisplayPrecision(3);
    d->doubleEditor->SpinBox()->setFixedWidth(110);
    layout->addWidget(d->doubleEditor);

    connect(d->doubleEditor, &kivo::DoubleEditorWidget::ValueChanged, this, [this] {
        // Storing the user's rate keeps the check in SetValue right: after SetValue(5000000) and
        // an edit to 6 Mbps, a second SetValue(5000000) must still be written.
        d->value = Value();
        emit BitRangeChanged(d->value);
    });
    connect(d->integerEditor, &kivo::IntegerEditorWidget::ValueChanged, this, [this] {
        d->value = Value();
        emit BitRangeChanged(d->value);
    });

    // The row shows megabits per second.
    d->doubleEditor->SpinBox()->setSuffix(QCoreApplication::translate("QObject", " Mbps"));
    d->integerEditor->SpinBox()->setSuffix(QCoreApplication::translate("QObject", " bps"));
    d->doubleEditor->show();
    d->integerEditor->hide();
}

BitRateEditorWidget::~BitRateEditorWidget() = default;

void BitRateEditorWidget::SetRange(int minimum, int maximum)
{
    if (minimum == d->minimum && maximum == d->maximum)
        return;
    d->minimum = minimum;
    d->maximum = maximum;
    // In megabits, a range of 1000000 to 50000000 reaches the editor as 1.0 to 50.0.
    if (d->unit == BitsPerSecond)
        d->integerEditor->SetRange(minimum, maximum);
    else
        d->doubleEditor->SetRange(minimum / Factor(d->unit), maximum / Factor(d->unit));
}

void BitRateEditorWidget::SetValue(int bps)
{
    if (bps == d->value)
        return;
    d->value = bps;
    // For example, 2500000 is shown as 2.5, and Value turns that back into 2500000.
    if (d->unit == BitsPerSecond)
        d->integerEditor->SetValue(bps, kivo::IntegerEditorWidget::SetSilently);
    else
        d->doubleEditor->SetValue(bps / Factor(d->unit));
}

int BitRateEditorWidget::Value() const
{
    if (d->unit == BitsPerSecond)
        return d->integerEditor->Value();
    return static_cast<int>(d->doubleEditor->Value() * Factor(d->unit));
}

kivo::DoubleEditorWidget* BitRateEditorWidget::DoubleEditor() const { return d->doubleEditor; }

kivo::IntegerEditorWidget* BitRateEditorWidget::IntegerEditor() const { return d->integerEditor; }

} // namespace kesp::ui::common
