/*
 * Shows a number as a label that is dragged to change it or clicked to type it. A press records
 * the start value, moves compute new values from that start, and the release either ends the drag
 * or, after a short click, swaps the label for a line edit. An edit ends by a commit in
 * SlotEditingFinished or by a key caught in eventFilter, and both close the editor through
 * EndEditing. The drag and the editor share the value and the start value, which a cancelled edit
 * goes back to.
 */
#include "widgets/LabelScrubber.h"

#include <QDateTime>
#include <QDoubleValidator>
#include <QFontMetrics>
#include <QHBoxLayout>
#include <QIntValidator>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPointer>
#include <QRegExp>

#include <cmath>
#include <limits>

namespace kesp::ui::common {
namespace {

// A press and release this close in x (global pixels) count as a click; a move this close
// arms the drag.
constexpr int kClickSlop = 5;
// Pixels that cover the whole range when the range is narrower than 100.
constexpr double kDragPixels = 100.0;

// Relies on the value types being numbered without gaps from int to double.
bool IsKnownType(int32_t type) { return type >= LabelScrubber::ValueTypeInt && type <= LabelScrubber::ValueTypeDouble; }

bool IsIntegerType(int32_t type) { return type == LabelScrubber::ValueTypeInt || type == LabelScrubber::ValueTypeUInt; }

// The snapped value of v: the next multiple of step upward when the drag went up, downward
// otherwise; a value already on a multiple stays. The quotient is truncated in double
// arithmetic, so quotients beyond 32 bits keep their size instead of wrapping.
double Snap(double v, double delta, double step)
{
    // With step 10, 23 becomes 30 on an upward drag (2.3 + 1, truncated to 3) and 20 on a downward
    // one. Truncation goes toward zero, so below zero the extra step belongs to the downward drag:
    // -23 becomes -30 downward and -20 upward.
    double q = v / step;
    const double t = std::trunc(q);
    // A relative tolerance absorbs the rounding error of the division. For quotients between -1
    // and 1 the right side is 0, so there zero alone counts as a multiple.
    const bool onMultiple = std::abs(q - t) * 1000000000000.0 <= std::min(std::abs(t), std::abs(q));
    if (!onMultiple) {
        int k = 0;
        if (delta > 0 && v >= 0)
            k = 1;
        else if (delta <= 0 && v < 0)
            k = -1;
        q = std::trunc(q + k);
    }
    return q * step;
}

} // namespace

struct LabelScrubber::Private {
    int32_t valueType = ValueTypeDouble;
    double minimum = 0;
    double maximum = 0;
    // Range covered by 100 pixels of drag; 0 means one unit per pixel.
    double dragScale = 0;
    double snapStep = 10;
    // Kept as a double for all value types; Typed() converts it on the way out.
    double value = 0;
    // The value at the last press or Tab focus. Drags are measured from it, and Escape or
    // unreadable text brings it back.
    double startValue = 0;
    int displayPrecision = 0;
    int32_t changeKind = 0;
    bool snap = false;
    QPoint pressPoint;
    int pressX = 0;
    QDateTime pressTime;
    bool pressed = false;
    bool dragArmed = false;
    bool editing = false;
    // Set while the editor is being closed by code, so that the editingFinished caused by the lost
    // focus is not taken for a commit. SlotEditingFinished clears it when it swallows one.
    bool ignoreNextCommit = false;
    int minimumEditorWidth = 0;
    QFont labelFont;
    QCursor dragCursor{Qt::SizeHorCursor};
    QPointer<QLabel> prefixLabel;
    QPointer<QLabel> suffixLabel;
    QPointer<QLabel> valueLabel;
    QPointer<QLineEdit> editor;
};

LabelScrubber::LabelScrubber(int32_t valueType, double minimum, double maximum)
    : d(std::make_unique<Private>())
{
    // The signals' argument type, for queued connections and signal spies.
    qRegisterMetaType<int32_t>("int32_t");
    d->valueType = valueType;
    d->minimum = minimum;
    d->maximum = maximum;
    // In a range of 0 to 50, a drag of 20 pixels changes the value by 20 / 100 * 50 = 10; in a
    // range of 0 to 200 it changes it by 20.
    d->dragScale = (maximum - minimum) < 100.0 ? maximum - minimum : 0.0;
    // A step of 10 would jump across a range this narrow.
    if (maximum - minimum < 10.0)
        d->snapStep = IsIntegerType(valueType) ? 1.0 : 0.1;
    d->labelFont.setFamily(QStringLiteral("Trebuchet MS"));
    d->labelFont.setPixelSize(14);
    d->minimumEditorWidth = 4 * QFontMetrics(d->labelFont).horizontalAdvance(QStringLiteral("X"));

    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    d->prefixLabel = new QLabel(this);
    d->valueLabel = new QLabel(this);
    d->suffixLabel = new QLabel(this);
    d->editor = new QLineEdit(this);
    for (QLabel* label : {d->prefixLabel.data(), d->valueLabel.data(), d->suffixLabel.data()})
        label->setFont(d->labelFont);
    d->valueLabel->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    d->valueLabel->setFocusPolicy(Qt::NoFocus);
    d->editor->hide();
    d->editor->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    d->editor->setFocusPolicy(Qt::StrongFocus);
    d->editor->setStyleSheet(QStringLiteral("padding: 0 0 0 0;"));
    layout->addStretch();
    layout->addWidget(d->prefixLabel);
    // The editor sits beside the value label in the layout, and one of the two is shown at a time.
    layout->addWidget(d->editor);
    layout->addWidget(d->valueLabel);
    layout->addWidget(d->suffixLabel);

    setFocusPolicy(Qt::TabFocus);
    SlotSetValue(0.0);
    if (IsIntegerType(valueType)) {
        d->editor->setValidator(new QIntValidator(static_cast<int>(minimum), static_cast<int>(maximum), d->editor));
    } else {
        auto* validator = new QDoubleValidator(minimum, maximum, 3, d->editor);
        validator->setNotation(QDoubleValidator::StandardNotation);
        d->editor->setValidator(validator);
    }
    d->editor->installEventFilter(this);
    connect(d->editor, &QLineEdit::editingFinished, this, &LabelScrubber::SlotEditingFinished);
}

LabelScrubber::~LabelScrubber() = default;

// The integer casts drop the fraction: 12.9 is handed out as 12.
QVariant LabelScrubber::Typed(double value) const
{
    switch (d->valueType) {
    case ValueTypeInt: return QVariant(static_cast<int>(value));
    case ValueTypeUInt: return QVariant(static_cast<uint>(value));
    case ValueTypeFloat: return QVariant(static_cast<float>(value));
    default: return QVariant(value);
    }
}

QVariant LabelScrubber::Value() const { return Typed(d->value); }

QVariant LabelScrubber::StartValue() const { return Typed(d->startValue); }

void LabelScrubber::SetValue(const QVariant& value)
{
    if (!IsKnownType(d->valueType))
        return;
    QVariant converted = value;
    int target = QMetaType::Double;
    switch (d->valueType) {
    case ValueTypeInt: target = QMetaType::Int; break;
    case ValueTypeUInt: target = QMetaType::UInt; break;
    case ValueTypeFloat: target = QMetaType::Float; break;
    default: break;
    }
    // A value that cannot be converted, such as text without a number, counts as 0.
    if (!converted.convert(target))
        converted = QVariant(0);
    SlotSetValue(converted.toDouble());
}

void LabelScrubber::SetSuffix(const QString& text) { d->suffixLabel->setText(text); }

void LabelScrubber::SetPrefix(const QString& text) { d->prefixLabel->setText(text); }

bool LabelScrubber::IsEditing() const { return d->editing; }

QWidget* LabelScrubber::Editor() const { return d->editor; }

QWidget* LabelScrubber::ValueLabel() const { return d->valueLabel; }

// Stores the value as given, without clamping it to the range, and emits nothing, so a handler of
// ValueChanged can call it without starting a loop. Code that needs the limits clamps first.
void LabelScrubber::SlotSetValue(double value)
{
    d->value = value;
    d->valueLabel->setText(QString::number(value, 'f', d->displayPrecision));
}

void LabelScrubber::SlotSetValue(int32_t value) { SlotSetValue(static_cast<double>(value)); }

void LabelScrubber::mousePressEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton) {
        // Shift is read at the press and holds for the whole drag; pressing or releasing it later
        // changes nothing.
        if (event->modifiers() & Qt::ShiftModifier)
            d->snap = true;
        d->pressed = true;
        d->pressPoint = event->globalPos();
        d->pressX = d->pressPoint.x();
        d->pressTime = QDateTime::currentDateTime();
        d->startValue = d->value;
        d->changeKind = 0;
        event->accept();
    }
    QWidget::mousePressEvent(event);
}

void LabelScrubber::mouseMoveEvent(QMouseEvent* event)
{
    if (d->editing || !d->pressed)
        return;
    const QPoint pos = event->globalPos();
    if (!d->dragArmed) {
        if (std::abs(pos.x() - d->pressX) > kClickSlop)
            return;
        // Stays armed until the release, so later moves may go any distance.
        d->dragArmed = true;
    }
    if (pos.x() == d->pressX)
        return;
    // Right and up both raise the value. Screen y grows downward, hence the subtraction: 10 pixels
    // right and 5 up give 10 - (-5) = 15.
    const double offset = static_cast<double>(pos.x() - d->pressX) - static_cast<double>(pos.y() - d->pressPoint.y());
    const double delta = d->dragScale != 0.0 ? offset / kDragPixels * d->dragScale : offset;
    double v = d->startValue + delta;
    if (d->snap)
        v = Snap(v, delta, d->snapStep);
    // Clamped after snapping, so a limit that is no multiple of the step can still be reached:
    // with a maximum of 95, an upward 93 snaps to 100 and ends at 95.
    if (v >= d->maximum)
        v = d->maximum;
    else if (v <= d->minimum)
        v = d->minimum;
    SlotSetValue(v);
    emit SignalValueChanged(d->changeKind);
    emit ValueChanged();
}

void LabelScrubber::mouseReleaseEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton) {
        d->pressed = false;
        d->dragArmed = false;
        d->snap = false;
        const bool near = std::abs(event->globalPos().x() - d->pressX) <= kClickSlop;
        const bool quick = d->pressTime.isValid() && d->pressTime.addSecs(1) >= QDateTime::currentDateTime();
        // A small drag can also end here with the value already changed. The start value is still
        // the one from before the press, so Escape in the editor undoes that drag too.
        if (near && quick) {
            BeginEditing();
            unsetCursor();
        }
        event->accept();
    }
    // BeginEditing has set the flag after a click, so the finish signals wait for the end of the
    // edit; after a drag they go out now.
    if (!d->editing) {
        emit SignalMouseRelease();
        emit SignalEditingFinished();
    }
    QWidget::mouseReleaseEvent(event);
}

void LabelScrubber::focusInEvent(QFocusEvent* event)
{
    // Focus gained for other reasons leaves the label as it is. No press came before this edit, so
    // the start value has to be taken here.
    if (event->reason() == Qt::TabFocusReason) {
        d->startValue = d->value;
        BeginEditing();
    }
}

void LabelScrubber::enterEvent(QEvent* event)
{
    if (!d->editing)
        setCursor(d->dragCursor);
    QWidget::enterEvent(event);
}

void LabelScrubber::leaveEvent(QEvent* event)
{
    if (!d->editing)
        unsetCursor();
    QWidget::leaveEvent(event);
}

void LabelScrubber::BeginEditing()
{
    // EndEditing may have left the flag set; without this reset the first commit of the new edit
    // would be swallowed.
    d->ignoreNextCommit = false;
    d->editing = true;
    d->editor->show();
    d->valueLabel->hide();
    if (d->editor->isVisible() && d->valueLabel->width() < d->minimumEditorWidth)
        d->editor->setFixedWidth(d->minimumEditorWidth);

    QString text;
    if (IsIntegerType(d->valueType)) {
        text = QString::number(d->value, 'f', 0);
    } else {
        // Three decimals, as many as the validator accepts, with trailing zeros cut by counting up
        // to the last nonzero digit. "2.500" has it at index 2 and the point at 1, so one decimal
        // stays: "2.5". In "12.000" it lies before the point, so the display precision is used.
        const QString s = QString::number(d->value, 'f', 3);
        const int n = s.lastIndexOf(QRegExp(QStringLiteral("[1-9]{1,1}")));
        const int p = s.indexOf(QLatin1Char('.'));
        text = (n >= 0 && n > p) ? QString::number(d->value, 'f', n - p)
                                 : QString::number(d->value, 'f', d->displayPrecision);
    }
    d->editor->setText(text);

    const auto globalRect = [](QWidget* w) {
        return QRect(w->mapToGlobal(w->rect().topLeft()), w->mapToGlobal(w->rect().bottomRight()));
    };
    const QRect editorRect = globalRect(d->editor);
    // A label that the editor would overlap is hidden; EndEditing shows both again.
    for (QLabel* label : {d->suffixLabel.data(), d->prefixLabel.data()}) {
        if (globalRect(label).intersects(editorRect))
            label->hide();
    }
    d->editor->selectAll();
    d->editor->setFocus(Qt::MouseFocusReason);
}

// Closes the editor without reading it: callers put the result into the value first, because the
// label is filled from there. The flag is set before the editor is hidden and loses the focus, as
// either can trigger editingFinished.
void LabelScrubber::EndEditing()
{
    d->ignoreNextCommit = true;
    d->editing = false;
    d->valueLabel->show();
    d->prefixLabel->show();
    d->suffixLabel->show();
    d->editor->hide();
    d->valueLabel->setText(QString::number(d->value, 'f', d->displayPrecision));
    d->editor->clearFocus();
}

// Turns the text into the value, whatever was typed. Empty or unreadable text restores the start
// value, and a number that the validator refuses is clamped: in a range of 10 to 50, "5" becomes
// 10. Accepted text is parsed by value type.
void LabelScrubber::ReadEditorText()
{
    const QString text = d->editor->text();
    QString trimmed = text.trimmed();
    if (trimmed.isEmpty()) {
        d->value = d->startValue;
        return;
    }
    const QValidator* validator = d->editor->validator();
    int pos = 0;
    if (validator && validator->validate(trimmed, pos) != QValidator::Acceptable) {
        bool ok = false;
        const double number = text.toDouble(&ok);
        d->value = ok ? std::clamp(number, d->minimum, d->maximum) : d->startValue;
        return;
    }
    if (d->editor->isVisible() && d->editing) {
        bool ok = false;
        double number = 0;
        switch (d->valueType) {
        case ValueTypeInt: number = text.toInt(&ok, 10); break;
        case ValueTypeUInt: number = text.toUInt(&ok, 10); break;
        case ValueTypeFloat: number = text.toFloat(&ok); break;
        default: number = text.toDouble(&ok); break;
        }
        d->value = ok ? number : 0.0;
    }
}

void LabelScrubber::SlotEditingFinished()
{
    if (d->ignoreNextCommit) {
        d->ignoreNextCommit = false;
        return;
    }
    if (!d->editing)
        return;
    // Reading comes first, since EndEditing shows the value and drops the editing state that the
    // reading checks. The signals follow last, so handlers see the finished state, and they are
    // sent even if the value is unchanged.
    ReadEditorText();
    EndEditing();
    setCursor(d->dragCursor);
    emit SignalEditingFinished();
    emit ValueChanged();
}

bool LabelScrubber::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == d->editor && event->type() == QEvent::KeyPress) {
        auto* key = static_cast<QKeyEvent*>(event);
        if (key->key() == Qt::Key_Escape) {
            // Set before the focus moves, because the editor may emit editingFinished as it loses
            // the focus, and that would commit the text being cancelled.
            d->ignoreNextCommit = true;
            if (parentWidget())
                parentWidget()->setFocus(Qt::MouseFocusReason);
            d->value = d->startValue;
            EndEditing();
            setCursor(d->dragCursor);
            event->accept();
        } else if (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) {
            // Moving the focus away makes the editor commit through editingFinished. Where no
            // focus change reaches it (no parent, or a window without the keyboard focus), an
            // acceptable text is committed here, so Return never drops the typed value.
            if (parentWidget())
                parentWidget()->setFocus(Qt::MouseFocusReason);
            if (d->editing && d->editor->hasAcceptableInput())
                SlotEditingFinished();
            // Also closes an editor whose text was not committed, and sets the flag again after a
            // commit has used it. The key still reaches the line edit afterwards, and the
            // editingFinished it emits for Return is swallowed by that flag.
            EndEditing();
            setCursor(d->dragCursor);
            event->accept();
        }
    }
    return QWidget::eventFilter(watched, event);
}

} // namespace kesp::ui::common
