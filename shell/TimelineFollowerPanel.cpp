/*
 * Keeps one content widget in step with the project's current timeline. An activation or a
 * timeline-change message leads to FollowCurrentTimeline, which looks up the model and either
 * attaches the content to it or detaches and hides the content. The widget is built by the
 * subclass on first need and then reused, so changing timelines swaps only its model. Nothing can
 * be shown until the panel has its window-system model, a document and a screen.
 */
#include "shell/TimelineFollowerPanel.h"

#include "common/TimelineModel.h"
#include "common/application/KespDocument.h"
#include "composition/CompositionModel.h"
#include "shell/CurrentTimeline.h"
#include "shell/DazezovPanelManager.h"
#include "shell/DazezovScreen.h"

#include <QCoreApplication>
#include <QVBoxLayout>

namespace kesp::ui {

namespace {

common::ModelObserverAdaptor<common::CommonModel>* ObserverOf(QWidget* content)
{
    return dynamic_cast<common::ModelObserverAdaptor<common::CommonModel>*>(content);
}

} // namespace

// The type must have a row in the panel-type table, because the lookup result is dereferenced
// unchecked. The row is kept by reference and read again for the title and help page.
TimelineFollowerPanel::TimelineFollowerPanel(common::PanelType type, int followedKinds, QWidget* parent, int spacing)
    : AbstractPanel(type, qvtl::QvID(FindPanelType(type)->id), parent)
    , m_info(*FindPanelType(type))
    , m_followedKinds(followedKinds)
    , m_box(new QVBoxLayout(this))
{
    SetClosable(m_info.closable);
    SetDraggable(m_info.draggable);
    m_box->setContentsMargins(0, 0, 0, 0);
    if (spacing >= 0)
        m_box->setSpacing(spacing);
}

TimelineFollowerPanel::~TimelineFollowerPanel() = default;

QString TimelineFollowerPanel::Title() const { return QCoreApplication::translate(m_info.className, m_info.title); }

QString TimelineFollowerPanel::HelpPage() const { return QString::fromLatin1(m_info.helpPage); }

QBoxLayout* TimelineFollowerPanel::Box() const { return m_box; }

QWidget* TimelineFollowerPanel::Content() const { return m_content; }

// With content present, activating this panel itself changes nothing, which avoids a needless
// reattach. Activating another panel with `isActive` true still re-evaluates.
void TimelineFollowerPanel::ActiveChanged(bool isActive, AbstractPanel* activePanel)
{
    if (!isActive || (activePanel == this && m_content))
        return;
    FollowCurrentTimeline();
}

void TimelineFollowerPanel::OnMessage(const common::Message& message)
{
    if (CurrentTimeline::IsChange(message))
        FollowCurrentTimeline();
}

void TimelineFollowerPanel::FollowCurrentTimeline()
{
    const auto windowSystem = Model();
    const auto document = windowSystem ? windowSystem->Document() : nullptr;
    std::shared_ptr<common::CommonModel> model;
    if (document && Screen())
        model = CurrentTimeline::Model(Screen()->PanelManager(), document->Project(), m_followedKinds);
    // No model covers a missing document or screen as well as a lookup that finds nothing to
    // follow. Content that was never created is not created just to be hidden.
    if (!model) {
        if (m_content)
            DetachContent();
        return;
    }
    // The guarded pointer turns null if the widget is destroyed elsewhere, so a later call builds
    // a new one.
    if (!m_content) {
        m_content = CreateContent();
        // CreateContent may already have placed the widget through Box(); indexOf gives -1 only
        // when it has not, so it is never added twice.
        if (m_content && m_box->indexOf(m_content) < 0)
            m_box->addWidget(m_content);
        if (m_content && ContentIsFocusProxy())
            setFocusProxy(m_content);
    }
    if (m_content)
        AttachContent(model);
}

// The first observer type that matches the widget decides how the model is passed. For the two
// narrower types a model of another class casts to null, so SetModel gets null and not a wrongly
// typed pointer. Content that observes none of the three is simply shown.
void TimelineFollowerPanel::AttachContent(const std::shared_ptr<common::CommonModel>& model)
{
    if (auto* observer = ObserverOf(m_content))
        observer->SetModel(model);
    else if (auto* timeline = dynamic_cast<common::ModelObserverAdaptor<common::TimelineModel>*>(m_content.data()))
        timeline->SetModel(std::dynamic_pointer_cast<common::TimelineModel>(model));
    else if (auto* shot = dynamic_cast<common::ModelObserverAdaptor<composition::CompositionModel>*>(m_content.data()))
        shot->SetModel(std::dynamic_pointer_cast<composition::CompositionModel>(model));
    m_content->show();
}

void TimelineFollowerPanel::DetachContent()
{
    if (auto* observer = dynamic_cast<common::CommonModel::Observer*>(m_content.data()))
        observer->Detach();
    m_content->hide();
}

} // namespace kesp::ui
