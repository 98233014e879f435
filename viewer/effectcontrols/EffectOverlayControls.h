#pragma once

#include "viewer/controls/Control.h"

#include <QPoint>
#include <QString>
#include <QToolButton>

#include <memory>
#include <string>

class QLabel;
class QStyleOptionToolButton;

namespace kesp::ledra {
class EffectInstance;
}

namespace kesp::ui::common {
class TreeItem;
}

namespace kesp::ui::viewer {

/// A tool button that is never shown: the template from which an overlay control paints itself.
class EffectToolButton : public QToolButton {
public:
    using QToolButton::QToolButton;
    ~EffectToolButton() override;
    void InitStyleOption(QStyleOptionToolButton* option) const { initStyleOption(option); }
};

/// What the overlay controls of an effect's row share: the effect and the row, held weakly, the
/// key of the row's property and the point where the control was last painted. The controls are
/// painted one after another along the bottom of the view and stop at once when the row is hidden.
class EffectOverlayControl : public Control {
public:
    EffectOverlayControl(const std::shared_ptr<TimelineObject>& object, const std::shared_ptr<ControlManager>& manager,
                         const std::shared_ptr<ledra::EffectInstance>& effect,
                         const std::shared_ptr<common::TreeItem>& row, int controlType);
    bool isActive() const override;
    bool isInFrontOfCamera() override;
    int objectIndex() const override;

    /// The row is alive and visible.
    bool RowShown() const;
    const std::string& PropertyKey() const { return m_key; }
    /// Where the control was last painted, in logical view pixels; (0, 0) before.
    QPoint PlacementPoint() const { return m_placement; }

protected:
    /// Whether the device point (x, y), taken to logical pixels, lies on the widget where it was
    /// last painted.
    bool Over(const QWidget& widget, int x, int y) const;
    /// Places the widget after the previous overlays; false without a manager.
    bool Place(QPainter& painter, const QWidget& widget);
    /// Paints a tool button at the placement point, sunken or hovered as asked.
    void PaintButton(QPainter& painter, EffectToolButton& button, bool sunken) const;
    /// A hidden tool button of the viewer widget with the text.
    EffectToolButton* MakeButton(const QString& text) const;
    QWidget* ViewerWidget() const;

    std::weak_ptr<ledra::EffectInstance> m_effect;
    std::weak_ptr<common::TreeItem> m_row;
    std::string m_key;
    QPoint m_placement;
};

/// A push button of an effect: a click tells the effect the button was pressed.
class EffectButtonOverlayControl : public EffectOverlayControl {
public:
    EffectButtonOverlayControl(const std::shared_ptr<TimelineObject>& object,
                               const std::shared_ptr<ControlManager>& manager,
                               const std::shared_ptr<ledra::EffectInstance>& effect,
                               const std::shared_ptr<common::TreeItem>& row);
    ~EffectButtonOverlayControl() override;
    void paintOverlay(QPainter& painter, const std::shared_ptr<glarn::GlarnCamera>& camera,
                      const Matrix4d& viewProjection) override;
    bool hitTest(int x, int y) override;
    bool mousePress(const MouseState& state) override;
    bool mouseDrag(const MouseState& state) override;
    bool mouseRelease(const MouseState& state) override;
    bool Pressed() const { return m_pressed; }
    const QString& Text() const { return m_text; }

private:
    QString m_text;
    bool m_pressed = false;
    std::unique_ptr<EffectToolButton> m_button;
};

/// A read-only text of an effect: "label: value", or the value alone for an empty label.
class EffectLabelOverlayControl : public EffectOverlayControl {
public:
    EffectLabelOverlayControl(const std::shared_ptr<TimelineObject>& object,
                              const std::shared_ptr<ControlManager>& manager,
                              const std::shared_ptr<ledra::EffectInstance>& effect,
                              const std::shared_ptr<common::TreeItem>& row);
    ~EffectLabelOverlayControl() override;
    void paintOverlay(QPainter& painter, const std::shared_ptr<glarn::GlarnCamera>& camera,
                      const Matrix4d& viewProjection) override;
    bool hitTest(int x, int y) override;
    bool mousePress(const MouseState& state) override;
    bool mouseDrag(const MouseState& state) override;
    bool mouseRelease(const MouseState& state) override;
    void SetText(const QString& text);
    const QString& Text() const { return m_text; }
    /// The text a paint shows now: the row's label and the property's text.
    QString CurrentText() const;

private:
    QString m_text;
    std::unique_ptr<QLabel> m_label;
};

/// A list of integer choices of an effect: one button per entry, the current one sunken.
class EffectComboBoxOverlayControl : public EffectOverlayControl {
public:
    EffectComboBoxOverlayControl(const std::shared_ptr<TimelineObject>& object,
                                 const std::shared_ptr<ControlManager>& manager,
                                 const std::shared_ptr<ledra::EffectInstance>& effect,
                                 const std::shared_ptr<common::TreeItem>& row);
    bool isActive() const override;
    void update() override;
};

/// One entry of a list of choices; a click writes the entry's value into the effect.
class EffectComboBoxSubButtonControl : public EffectOverlayControl {
public:
    EffectComboBoxSubButtonControl(const std::shared_ptr<TimelineObject>& object,
                                   const std::shared_ptr<ControlManager>& manager,
                                   const std::shared_ptr<ledra::EffectInstance>& effect,
                                   const std::shared_ptr<common::TreeItem>& row, int entry);
    ~EffectComboBoxSubButtonControl() override;
    void paintOverlay(QPainter& painter, const std::shared_ptr<glarn::GlarnCamera>& camera,
                      const Matrix4d& viewProjection) override;
    bool hitTest(int x, int y) override;
    bool mousePress(const MouseState& state) override;
    bool mouseDrag(const MouseState& state) override;
    bool mouseRelease(const MouseState& state) override;
    int compare(const std::shared_ptr<Control>& other) const override;
    /// The effect's property holds this entry's value.
    bool IsCurrent() const;
    int Entry() const { return m_entry; }
    int Value() const { return m_value; }
    const QString& Text() const { return m_text; }

private:
    int m_entry = 0;
    int m_value = 0;
    QString m_text;
    std::unique_ptr<EffectToolButton> m_button;
};

} // namespace kesp::ui::viewer
