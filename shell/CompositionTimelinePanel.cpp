/*
 * Hosts the timeline widget of one composite shot and ties it to the window system. The
 * constructor gives the panel the model's identifier, which is also what Close hands to the
 * manager to find it again. When the panel itself becomes active, ActiveChanged records its
 * composite shot through CurrentTimeline::Write. The panel keeps only a weak reference to the
 * model, so the methods that use it lock it first and cope with its absence.
 */
#include "shell/CompositionTimelinePanel.h"

#include "composition/CompositionModel.h"
#include "composition/panel/CompositionPanelWidget.h"
#include "engines/ledra/assets/CompositionAsset.h"
#include "shell/CurrentTimeline.h"
#include "shell/DazezovPanelManager.h"
#include "timeline/SetTimelineViewActive.h"

#include <QGraphicsView>
#include <QVBoxLayout>

namespace kesp::ui {

CompositionTimelinePanel::CompositionTimelinePanel(const std::shared_ptr<composition::CompositionModel>& model,
                                                   QWidget* parent)
    : AbstractPanel(common::PanelTypeComposition, model ? model->ID() : qvtl::QvID::Null(), parent)
    , m_model(model)
{
    SetClosable(true);
    SetDraggable(true);
    auto* box = new QVBoxLayout(this);
    box->setContentsMargins(0, 0, 0, 0);
    box->setSpacing(0);
    m_content = new composition::CompositionPanelWidget(model, this);
    box->addWidget(m_content);
    setFocusProxy(m_content);
    // The panel's content has rebuilt the model from the shot as it was made (until then it holds
    // no rows and sends no messages, so nothing could be picked or selected in the shot): the rows
    // are built once.
}

CompositionTimelinePanel::~CompositionTimelinePanel() = default;

QString CompositionTimelinePanel::Title() const
{
    const auto model = m_model.lock();
    const auto composition = model ? model->Composition() : nullptr;
    return composition ? QString::fromStdWString(composition->Name()) : QString();
}

QString CompositionTimelinePanel::HelpPage() const { return QStringLiteral("composition-panel"); }

// When the manager has an entry for this identifier, it deletes this panel inside the call, so
// nothing of the panel may be touched afterwards.
void CompositionTimelinePanel::Close(DazezovPanelManager& manager) { manager.CloseCompositionPanel(ID()); }

// Messages need no reaction here: the window-system model is observed so that ActiveChanged can
// reach it through Model().
void CompositionTimelinePanel::OnMessage(const common::Message&) { }

void CompositionTimelinePanel::ActiveChanged(bool isActive, AbstractPanel* activePanel)
{
    if (!m_content)
        return;
    for (QGraphicsView* view : m_content->TimelineViews())
        timeline::SetTimelineViewActive(view, isActive);
    // Both conditions are needed: the current timeline is rewritten only when this very panel is
    // the active one. If either model has gone the write is skipped, but the content is still told
    // of its activation.
    if (isActive && activePanel == this) {
        const auto model = m_model.lock();
        const auto windowSystem = Model();
        if (model && windowSystem)
            CurrentTimeline::Write(*windowSystem, CurrentTimeline::KindCompositeShot, model->ID());
        m_content->Activated();
    }
    // This runs for whichever panel is active, not just this one, so the content's shortcut
    // context follows the focus elsewhere too.
    if (activePanel)
        m_content->UpdateShortcutContext(static_cast<common::PanelType>(activePanel->Type()));
}

composition::CompositionPanelWidget* CompositionTimelinePanel::Content() const { return m_content; }

std::shared_ptr<composition::CompositionModel> CompositionTimelinePanel::CompositionModel() const
{
    return m_model.lock();
}

} // namespace kesp::ui
