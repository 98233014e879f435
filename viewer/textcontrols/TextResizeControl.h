#pragma once

#include "viewer/controls/Control.h"

#include <QPointF>

#include <memory>

namespace kesp::ledra {
class TextBox;
}

namespace kesp::ui::viewer {

class TextEditControl;

/// The handle at the lower-right corner of a paragraph text box under its editing control. A drag
/// moves the box's right and bottom edges at once (views follow, no undo step); the release records
/// the whole drag as one undo step "Edit Text Clip Region". Point text shows no handle and takes
/// no hits.
class TextResizeControl : public Control {
public:
    TextResizeControl(const std::shared_ptr<TextEditControl>& parent, const std::shared_ptr<ledra::TextBox>& box,
                      const std::shared_ptr<ControlManager>& manager);

    void paintGL() override;
    bool hitTest(int x, int y) override;
    bool mousePress(const MouseState& state) override;
    bool mouseDrag(const MouseState& state) override;
    bool mouseRelease(const MouseState& state) override;

    /// The view position of the box's lower-right corner (MaxX, MinY).
    QPointF HandlePosition() const;
    /// The square's side in device pixels: the large size while hovered or pressed.
    int DrawnSize() const;
    int NormalSize() const { return m_normalSize; }
    int LargeSize() const { return m_largeSize; }
    void SetHandleSizes(int normal, int large);

private:
    bool IsParagraph() const;

    std::weak_ptr<TextEditControl> m_parent;
    std::shared_ptr<ledra::TextBox> m_box;
    int m_normalSize = 4;
    int m_largeSize = 6;
    /// The box's right and bottom edges at the press: the old values of the drag's undo step.
    float m_startMaxX = 0.0f;
    float m_startMinY = 0.0f;
};

} // namespace kesp::ui::viewer
