/*
 * Keeps the property keys and a weak link to the effect. New keys or a new effect refresh only
 * while a model is attached, whereas a message always does; a refresh counts itself and schedules
 * a repaint.
 */
#include "editors/colour/ColorWheelsEditorWidget.h"

#include "inspector/EditorDescriptors.h"

namespace kesp::ui::common {

ColorWheelsEditorWidget::ColorWheelsEditorWidget(QWidget* parent)
    : QWidget(parent)
{
}

ColorWheelsEditorWidget::~ColorWheelsEditorWidget() { Detach(); }

void ColorWheelsEditorWidget::SetPropertyNames(const ColorCorrectionWheelsEditor& editor)
{
    m_keys.clear();
    for (int i = 0; i < int(editor.keys.size()); ++i) {
        // Four components per wheel, each wheel's block five apart.
        const int component = (i / 4) * 5 + i % 4;
        // Key 6 becomes 1 * 5 + 2 = 7; components 4 and 9 are left without a key.
        m_keys.emplace_back(editor.keys[std::size_t(i)], component);
    }
    if (Model())
        Refresh();
}

void ColorWheelsEditorWidget::SetEffect(const std::shared_ptr<ledra::EffectInstance>& effect)
{
    m_effect = effect;
    if (Model())
        Refresh();
}

void ColorWheelsEditorWidget::OnMessage(const Message& message)
{
    Q_UNUSED(message);
    Refresh();
}

void ColorWheelsEditorWidget::Refresh()
{
    ++m_refreshes;
    update();
}

} // namespace kesp::ui::common
