/*
 * Couples two spin boxes and a checkable link button into one size value. A change of either box
 * runs ValueEdited, which rescales the other box first while the link is checked, then stores and
 * announces the size if it differs from the stored one. Rescaling works from editStart, a snapshot
 * taken when an edit starts and renewed when it finishes, while dimensions follows each change in
 * between. The setters block the children's signals, so values pushed in from outside do not come
 * back as edits.
 */
#include "inspector/editors/DimensionsEditorWidget.h"

#include "engines/kivo/IntegerScrubberSpinBox.h"

#include <QHBoxLayout>
#include <QSignalBlocker>
#include <QSpacerItem>
#include <QToolButton>

namespace kesp::ui::common {

struct DimensionsEditorWidget::Private {
    QHBoxLayout* layout = nullptr;
    kivo::IntegerScrubberSpinBox* widthSpin = nullptr;
    QToolButton* linkButton = nullptr;
    kivo::IntegerScrubberSpinBox* heightSpin = nullptr;
    QSpacerItem* spacer = nullptr;
    QSize dimensions{-1, -1};
    // Stays fixed while an edit runs, so each linked result is computed from the same base and
    // truncation does not pile up over a long drag.
    QSize editStart{-1, -1};

    QSize Shown() const { return {widthSpin->value(), heightSpin->value()}; }
};

namespace {

kivo::IntegerScrubberSpinBox* SideSpinBox(QWidget* parent, const char* name)
{
    auto* spin = new kivo::IntegerScrubberSpinBox(parent);
    spin->setObjectName(QLatin1String(name));
    spin->setFocusPolicy(Qt::NoFocus);
    spin->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    spin->setButtonSymbols(QAbstractSpinBox::NoButtons);
    // Applied before the constructor connects any handler, so a value moved by this clamp leaves
    // the stored size at -1 x -1. SetRanges replaces these limits.
    spin->setRange(1, 1024);
    return spin;
}

} // namespace

DimensionsEditorWidget::DimensionsEditorWidget(QWidget* parent)
    : QWidget(parent)
    , d(std::make_unique<Private>())
{
    if (objectName().isEmpty())
        setObjectName(QStringLiteral("DimensionsEditorWidget"));
    resize(233, 38);
    d->layout = new QHBoxLayout(this);
    d->layout->setObjectName(QStringLiteral("horizontalLayout"));
    d->layout->setContentsMargins(0, 0, 0, 0);
    d->widthSpin = SideSpinBox(this, "spinBoxWidth");
    d->layout->addWidget(d->widthSpin);

    d->linkButton = new QToolButton(this);
    d->linkButton->setObjectName(QStringLiteral("toolButtonLinked"));
    d->linkButton->setFocusPolicy(Qt::NoFocus);
    d->linkButton->setCheckable(true);
    d->linkButton->setArrowType(Qt::LeftArrow);
    d->linkButton->setProperty("icon-image", QStringLiteral("linked"));
    d->linkButton->setProperty("special-style", QStringLiteral("property-scale-linked"));
    d->linkButton->setToolTip(QString());
    d->layout->addWidget(d->linkButton);

    d->heightSpin = SideSpinBox(this, "spinBoxHeight");
    d->layout->addWidget(d->heightSpin);
    d->spacer = new QSpacerItem(115, 20, QSizePolicy::Expanding, QSizePolicy::Minimum);
    d->layout->addItem(d->spacer);

    for (kivo::IntegerScrubberSpinBox* spin : {d->widthSpin, d->heightSpin}) {
        const bool isWidth = spin == d->widthSpin;
        connect(spin, qOverload<int>(&QSpinBox::valueChanged), this, [this, isWidth] { ValueEdited(isWidth); });
        connect(spin, &kivo::IntegerScrubberSpinBox::EditingStarted, this, [this] { d->editStart = d->dimensions; });
        connect(spin, &QAbstractSpinBox::editingFinished, this, [this] {
            d->dimensions = d->Shown();
            d->editStart = d->dimensions;
        });
    }
    // setChecked does not fire clicked, so SetLinked never gets here. The size sent is the stored
    // one, which the toggle itself does not alter.
    connect(d->linkButton, &QToolButton::clicked, this, [this] { emit DimensionsChanged(d->dimensions); });
}

DimensionsEditorWidget::~DimensionsEditorWidget() = default;

void DimensionsEditorWidget::ValueEdited(bool widthEdited)
{
    if (d->linkButton->isChecked()) {
        kivo::IntegerScrubberSpinBox* edited = widthEdited ? d->widthSpin : d->heightSpin;
        kivo::IntegerScrubberSpinBox* other = widthEdited ? d->heightSpin : d->widthSpin;
        const int start = widthEdited ? d->editStart.width() : d->editStart.height();
        const int otherStart = widthEdited ? d->editStart.height() : d->editStart.width();
        const int value = edited->value();
        int result = other->value();
        // A zero start allows no ratio, so the other side takes the edited value itself. A zero
        // otherStart with a nonzero start leaves the other side as it is.
        if (start == 0) {
            result = value;
        } else if (otherStart != 0) {
            // From a start of 200 x 100, a width of 300 gives a ratio of 0.5 and a height of 0.5 *
            // 100 + 100 = 150.
            const double ratio = double(value - start) / double(start);
            result = static_cast<int>(ratio * otherStart + otherStart);
        }
        // Unblocked, the other box would call ValueEdited in turn and rescale the side the user is
        // editing.
        const QSignalBlocker blocker(other);
        other->setValue(result);
    }
    // Read back from the boxes because setValue clamps to the range: a computed 1500 under a limit
    // of 1024 is stored and sent as 1024.
    const QSize shown = d->Shown();
    if (shown == d->dimensions)
        return;
    d->dimensions = shown;
    emit DimensionsChanged(d->dimensions);
}

void DimensionsEditorWidget::SetRanges(int minWidth, int maxWidth, int minHeight, int maxHeight)
{
    // A narrower range can move a shown value. With the signals blocked that stays unannounced,
    // and the stored size is not touched here.
    const QSignalBlocker widthBlocker(d->widthSpin);
    const QSignalBlocker heightBlocker(d->heightSpin);
    d->widthSpin->setRange(minWidth, maxWidth);
    d->heightSpin->setRange(minHeight, maxHeight);
}

void DimensionsEditorWidget::SetDimensions(const QSize& size)
{
    if (size == d->dimensions)
        return;
    d->dimensions = size;
    const QSignalBlocker widthBlocker(d->widthSpin);
    const QSignalBlocker heightBlocker(d->heightSpin);
    d->widthSpin->setValue(size.width());
    d->heightSpin->setValue(size.height());
}

void DimensionsEditorWidget::SetLinked(bool linked)
{
    const QSignalBlocker blocker(d->linkButton);
    d->linkButton->setChecked(linked);
}

QSize DimensionsEditorWidget::Dimensions() const { return d->dimensions; }

bool DimensionsEditorWidget::IsLinked() const { return d->linkButton->isChecked(); }

kivo::IntegerScrubberSpinBox* DimensionsEditorWidget::WidthSpinBox() const { return d->widthSpin; }

kivo::IntegerScrubberSpinBox* DimensionsEditorWidget::HeightSpinBox() const { return d->heightSpin; }

QToolButton* DimensionsEditorWidget::LinkButton() const { return d->linkButton; }

} // namespace kesp::ui::common
