#pragma once

#include <QColor>
#include <QColorDialog>
#include <QWidget>

namespace kesp::ui::kivo {

/// A swatch that shows one colour. A click while enabled opens the colour dialog; a colour
/// chosen there is shown and announced by `ColorWasChanged` with true. With the live preview
/// on, the dialog's current colour is also announced with false as the user tries colours, and
/// a dialog closed without a new colour after that announces the colour shown before with true. `SetColor` is the
/// owner's silent way to show a colour.
class ColorBlockWidget : public QWidget {
    Q_OBJECT
    /// What a widget mapper reads and writes.
    Q_PROPERTY(QColor color READ Color WRITE SetColor USER true)

public:
    explicit ColorBlockWidget(QWidget* parent = nullptr);
    ~ColorBlockWidget() override;

    QColor Color() const;

    /// Which channels this swatch's dialog offers: 1 with the alpha channel, 2 (and anything
    /// else) without.
    void SetDialogOptions(int options) { m_dialogOptions = options; }
    int DialogOptions() const { return m_dialogOptions; }
    /// Whether the dialog's colours are announced while it is open (off by default).
    void SetLivePreview(bool live) { m_livePreview = live; }
    bool LivePreview() const { return m_livePreview; }
    /// The options this swatch's dialog opens with.
    QColorDialog::ColorDialogOptions OwnDialogOptions() const;

    /// Whether colour dialogs of this library are the platform's own (off by default: Qt's
    /// dialog). The editor sets it from the user's preference.
    static void SetUseNativeColorPicker(bool use);
    static bool UseNativeColorPicker();
    /// The options every colour dialog of the editor opens with.
    static QColorDialog::ColorDialogOptions ColorDialogOptions();

public slots:
    /// Emits `ColorWasChanged` (not interactive) only when asked to and the colour differs.
    void SetColor(const QColor& color, bool emitSignal = false);

signals:
    /// `interactive` is true when the change came from this widget's own input.
    void ColorWasChanged(QColor color, bool interactive);

protected:
    void paintEvent(QPaintEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    QColor m_color = Qt::white;
    int m_dialogOptions = 2;
    bool m_livePreview = false;
};

} // namespace kesp::ui::kivo
