/*
 * Keeps the histogram's property keys and a weak link to its effect, and schedules a counted
 * repaint when a message arrives or, with a model attached, when either is replaced.
 */
#include "editors/colour/HistogramLevelsWidget.h"

#include "inspector/EditorDescriptors.h"

namespace kesp::ui::common {

HistogramLevelsWidget::HistogramLevelsWidget(QWidget* parent)
    : QWidget(parent)
{
}

HistogramLevelsWidget::~HistogramLevelsWidget() { Detach(); }

void HistogramLevelsWidget::SetPropertyNames(const HistogramEditor& editor)
{
    m_keys.assign(editor.keys.begin(), editor.keys.end());
    if (Model())
        Refresh();
}

void HistogramLevelsWidget::SetEffect(const std::shared_ptr<ledra::EffectInstance>& effect)
{
    // Held weakly, so Effect() returns null once the instance is gone.
    m_effect = effect;
    if (Model())
        Refresh();
}

void HistogramLevelsWidget::OnMessage(const Message& message)
{
    Q_UNUSED(message);
    Refresh();
}

void HistogramLevelsWidget::Refresh()
{
    ++m_refreshes;
    update();
}

} // namespace kesp::ui::common
