#pragma once

#include <QVariant>
#include <QWidget>

#include <cstdint>
#include <memory>

namespace kesp::ui::common {

/// A compact numeric field drawn as a right-aligned label. Dragging with the left button
/// changes the value (right or up increases, left or down decreases; Shift at the press snaps
/// to a step); a short click or Tab opens an in-place editor. It holds no model: the owner
/// listens to the signals and applies the value. GUI thread only.
class LabelScrubber : public QWidget {
    Q_OBJECT

public:
    /// The type of the value, fixed at construction.
    enum ValueType : int32_t {
        ValueTypeInt = 1000,
        ValueTypeUInt = 1001,
        ValueTypeFloat = 1002,
        ValueTypeDouble = 1003,
    };

    /// Created without a parent; the owner's layout adopts it. A range narrower than 100 is
    /// covered by 100 pixels of drag; a wider one moves one unit per pixel.
    LabelScrubber(int32_t valueType, double minimum, double maximum);
    ~LabelScrubber() override;

    /// The value in the value type (a double for an unknown type code).
    QVariant Value() const;
    /// The value when the current press or edit began, in the value type.
    QVariant StartValue() const;
    /// The value from before the current edit (the same as StartValue).
    QVariant PreviousValue() const { return StartValue(); }
    /// Converts to the value type (0 when that fails); no range check, no signal. Does nothing
    /// for an unknown type code.
    void SetValue(const QVariant& value);
    void SetSuffix(const QString& text);
    void SetPrefix(const QString& text);

    /// Whether the in-place editor is open.
    bool IsEditing() const;
    /// The editor and the labels, for the owner's style and for tests.
    QWidget* Editor() const;
    QWidget* ValueLabel() const;

signals:
    void ValueChanged();
    void SignalEditingFinished();
    void SignalMouseRelease();
    void SignalValueChanged(int32_t notifyChangedType);

public slots:
    void SlotEditingFinished();
    /// Stores and shows the value without clamping; emits nothing.
    void SlotSetValue(double value);
    void SlotSetValue(int32_t value);

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void enterEvent(QEvent* event) override;
    void leaveEvent(QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void BeginEditing();
    void EndEditing();
    void ReadEditorText();
    QVariant Typed(double value) const;

    struct Private;
    std::unique_ptr<Private> d;
};

} // namespace kesp::ui::common
