/*
 * Builds the content of a composite shot's panel: two timeline views side by side, plus playback
 * commands whose shortcut scope follows the active panel. The constructor creates the views and
 * actions and then attaches the model. Later, SetShortcutContext rescopes each stored action,
 * while Activated merely counts.
 */
#include "composition/CompositionPanelWidget.h"

#include "composition/CompositionModel.h"
#include "widgets/PanelAction.h"

#include <QAction>
#include <QGraphicsView>
#include <QHBoxLayout>

#include <algorithm>
#include <iterator>

namespace kesp::ui::composition {

CompositionPanelWidget::CompositionPanelWidget(const std::shared_ptr<CompositionModel>& model, QWidget* parent)
    : QWidget(parent)
    , m_layerView(new QGraphicsView(this))
    , m_keyFrameView(new QGraphicsView(this))
{
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_layerView);
    layout->addWidget(m_keyFrameView);
    const struct {
        const char* text;
        const char* keys;
    } entries[] = {{QT_TR_NOOP("Play"), "Space"}, {QT_TR_NOOP("Go To Start"), "Home"}};
    for (const auto& entry : entries)
        m_actions.push_back(common::AddPanelAction(this, this, tr(entry.text), entry.keys));
    SetModel(model);
}

CompositionPanelWidget::~CompositionPanelWidget() = default;

// The views are tracked by QPointer, so an entry is null once its view has been deleted.
std::vector<QGraphicsView*> CompositionPanelWidget::TimelineViews() const { return {m_layerView, m_keyFrameView}; }

const std::vector<QAction*>& CompositionPanelWidget::Actions() const { return m_actions; }

void CompositionPanelWidget::SetShortcutContext(int activePanelType)
{
    // Identifiers are compared whole, not as bit flags: 32 and 64 are listed, but 96 (32 + 64) is
    // not and gives the narrower scope.
    static const int kApplicationWide[] = {2, 32, 64, 128, 256, 512, 1024, 2048, 2051, 2053, 2054, 2055};
    const bool wide = std::find(std::begin(kApplicationWide), std::end(kApplicationWide), activePanelType)
        != std::end(kApplicationWide);
    for (QAction* action : m_actions)
        action->setShortcutContext(wide ? Qt::ApplicationShortcut : Qt::WidgetWithChildrenShortcut);
}

void CompositionPanelWidget::Activated() { ++m_activations; }

int CompositionPanelWidget::ActivationCount() const { return m_activations; }

void CompositionPanelWidget::OnMessage(const common::Message&) { }

} // namespace kesp::ui::composition
