/*
 * Builds the trimmer widget and its actions around a shared model, and widens or narrows the reach
 * of the transport shortcuts as the active panel changes. The constructor connects the parts in a
 * fixed order, and the destructor takes the widget down first.
 */
#include "shell/TrimmerPanel.h"

#include "common/application/KespDocument.h"
#include "shell/PanelTypes.h"
#include "shell/ShortcutScope.h"
#include "trimmer/TrimmerActions.h"
#include "trimmer/TrimmerModel.h"
#include "trimmer/TrimmerWidget.h"

#include <QVBoxLayout>

namespace kesp::ui {

namespace {

qvtl::QvID TrimmerPanelID()
{
    // Without a table row or an identifier in it, the panel gets the null identifier.
    const PanelTypeInfo* info = FindPanelType(common::PanelTypeTrimmer);
    return info && info->id ? qvtl::QvID(info->id) : qvtl::QvID::Null();
}

} // namespace

TrimmerPanel::TrimmerPanel(const std::shared_ptr<trimmer::TrimmerModel>& model, QWidget* parent)
    : AbstractPanel(common::PanelTypeTrimmer, TrimmerPanelID(), parent)
    , m_model(model)
{
    SetClosable(true);
    SetDraggable(true);
    auto* box = new QVBoxLayout(this);
    box->setContentsMargins(0, 0, 0, 0);
    box->setSpacing(0);
    m_content = new trimmer::TrimmerWidget(this);
    box->addWidget(m_content);
    setFocusProxy(m_content);
    const auto document = model ? model->Document() : nullptr;
    m_actions =
        new trimmer::TrimmerActions(this, ID(), document ? document->ShortcutsController() : nullptr, m_content);
    // The model knows its actions before the widget attaches, so whatever the widget does on
    // attaching can already find them. With a null model, the widget and actions exist but stay
    // unattached, and the actions get no shortcuts controller.
    if (model) {
        m_actions->SetModel(model);
        model->SetActions(m_actions);
        m_content->SetModel(model);
    }
}

// Deleting here, not leaving it to the parent's child cleanup, also means `m_model` is still held
// while the widget goes. The guarded pointer is null if the widget has already been destroyed.
TrimmerPanel::~TrimmerPanel()
{
    // The widget's engine and loader stop before the actions they use go.
    delete m_content;
}

QString TrimmerPanel::Title() const { return tr("Trimmer"); }

QString TrimmerPanel::HelpPage() const { return QStringLiteral("trimmer-panel"); }

trimmer::TrimmerWidget* TrimmerPanel::Content() const { return m_content; }

trimmer::TrimmerActions* TrimmerPanel::Actions() const { return m_actions; }

// Only the type of the newly active panel counts, not the flag. Activating the media bin passes
// true and activating the editor passes false; with no active panel the previous scope stays.
void TrimmerPanel::ActiveChanged(bool, AbstractPanel* activePanel)
{
    if (!activePanel || !m_actions)
        return;
    ShortcutScope::Apply(
        m_actions->TransportActions(),
        ShortcutScope::IsOneOf(activePanel->Type(), {common::PanelTypeMedia, common::PanelTypeTrimmer}));
}

} // namespace kesp::ui
