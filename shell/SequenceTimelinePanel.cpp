/*
 * Hosts the editor widget of one sequence and reacts to changes of the active panel.
 * ActiveChanged() first marks the timeline views, then records the sequence as the current
 * timeline if this panel became active, and last sets the reach of the editing shortcuts.
 */
#include "shell/SequenceTimelinePanel.h"

#include "sequence/EditorSequenceWidget.h"
#include "sequence/SequenceActions.h"
#include "sequence/SequenceModel.h"
#include "shell/CurrentTimeline.h"
#include "shell/ShortcutScope.h"
#include "timeline/SetTimelineViewActive.h"

#include <QGraphicsView>
#include <QVBoxLayout>

namespace kesp::ui {

// A null model gives the null identifier. The panel's own reference, m_model, is weak and does not
// keep the sequence alive.
SequenceTimelinePanel::SequenceTimelinePanel(const std::shared_ptr<sequence::SequenceModel>& model, QWidget* parent)
    : AbstractPanel(common::PanelTypeEditor, model ? model->ID() : qvtl::QvID::Null(), parent)
    , m_model(model)
{
    SetDraggable(true);
    auto* box = new QVBoxLayout(this);
    box->setContentsMargins(0, 0, 0, 0);
    box->setSpacing(0);
    m_content = new sequence::EditorSequenceWidget(model, this);
    box->addWidget(m_content);
    setFocusProxy(m_content);
}

SequenceTimelinePanel::~SequenceTimelinePanel() = default;

QString SequenceTimelinePanel::Title() const { return tr("Editor"); }

QString SequenceTimelinePanel::HelpPage() const { return QStringLiteral("editor-panel"); }

sequence::EditorSequenceWidget* SequenceTimelinePanel::Content() const { return m_content; }

void SequenceTimelinePanel::ActiveChanged(bool isActive, AbstractPanel* activePanel)
{
    if (!m_content)
        return;
    for (QGraphicsView* view : m_content->TimelineViews())
        timeline::SetTimelineViewActive(view, isActive);
    if (isActive && activePanel == this) {
        // If the sequence has expired or there is no window system, the current timeline stays as
        // it was, but the content is still told of the activation.
        const auto model = m_model.lock();
        const auto windowSystem = Model();
        if (model && windowSystem)
            CurrentTimeline::Write(*windowSystem, CurrentTimeline::KindSequence, model->ID());
        m_content->Activated();
    }
    // Also runs when another panel becomes active: type 32 is listed and makes the shortcuts
    // application-wide, while 64 is not and limits them to the widgets that hold the actions. With
    // a null activePanel the last scope stays.
    if (activePanel && m_content->Actions()) {
        const std::vector<QAction*> actions = m_content->Actions()->EditingActions();
        ShortcutScope::Apply(
            actions, ShortcutScope::IsOneOf(activePanel->Type(), {2, 16, 32, 128, 256, 2051, 2052, 2053, 2054, 2055}));
    }
}

void SequenceTimelinePanel::OnMessage(const common::Message&) { }

} // namespace kesp::ui
