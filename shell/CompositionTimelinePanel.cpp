#include "shell/CompositionTimelinePanel.h"

#include "composition/CompositionModel.h"
#include "engines/ledra/assets/CompositionAsset.h"
#include "shell/DazezovPanelManager.h"

namespace kesp::ui {

CompositionTimelinePanel::CompositionTimelinePanel(const std::shared_ptr<composition::CompositionModel>& model,
                                                   QWidget* parent)
    : AbstractPanel(common::PanelTypeComposition, model ? model->ID() : qvtl::QvID::Null(), parent)
    , m_model(model)
{
    SetClosable(true);
    SetDraggable(true);
}

CompositionTimelinePanel::~CompositionTimelinePanel() = default;

QString CompositionTimelinePanel::Title() const
{
    const auto model = m_model.lock();
    const auto composition = model ? model->Composition() : nullptr;
    return composition ? QString::fromStdWString(composition->Name()) : QString();
}

QString CompositionTimelinePanel::HelpPage() const { return QStringLiteral("composition-panel"); }

void CompositionTimelinePanel::Close(DazezovPanelManager& manager) { manager.CloseCompositionPanel(ID()); }

void CompositionTimelinePanel::OnMessage(const common::Message&) { }

std::shared_ptr<composition::CompositionModel> CompositionTimelinePanel::CompositionModel() const
{
    return m_model.lock();
}

} // namespace kesp::ui
