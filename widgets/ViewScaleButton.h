#pragma once

#include <QToolButton>

#include <memory>

namespace kesp::ui::common {

/// The zoom button of a view: shows the scale as a percentage ("(…)" while fitting) and offers
/// a fixed list of zoom levels, "Scale to Fit", "Zoom In" and "Zoom Out". It only emits; the
/// owner applies the zoom and reports the resulting scale with `SetScale`. GUI thread only.
class ViewScaleButton : public QToolButton {
    Q_OBJECT

public:
    explicit ViewScaleButton(QWidget* parent = nullptr);
    ~ViewScaleButton() override;

    void SetScale(double scale, bool scaleToFit);
    double Scale() const;
    /// Adopt an outside action in place of the button's own (kept by guarded pointer).
    void SetScaleToFitAction(QAction* action);
    void SetZoomInAction(QAction* action);
    void SetZoomOutAction(QAction* action);
    QAction* ScaleToFitAction() const;
    QAction* ZoomInAction() const;
    QAction* ZoomOutAction() const;

signals:
    void ScaleChanged(double scaleValue, bool scaleToFit);
    void ScaleToFit();
    void ZoomIn();
    void ZoomOut();

private:
    void BuildMenu();
    void UpdateText(double scale);
    void OnTriggered(QAction* action);

    struct Private;
    std::unique_ptr<Private> d;
};

} // namespace kesp::ui::common
