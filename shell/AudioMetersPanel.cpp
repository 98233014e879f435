/*
 * Wraps one meter widget in a closable, draggable panel; the constructor binds the widget to the
 * document and switches it to the master output before it is laid out.
 */
#include "shell/AudioMetersPanel.h"

#include "shell/PanelTypes.h"
#include "timeline/AudioMetersWidget.h"

#include <QVBoxLayout>

namespace kesp::ui {

AudioMetersPanel::AudioMetersPanel(const std::shared_ptr<common::KespDocument>& document, QWidget* parent)
    : AbstractPanel(common::PanelTypeAudioMeters, qvtl::QvID(FindPanelType(common::PanelTypeAudioMeters)->id), parent)
{
    SetClosable(true);
    SetDraggable(true);
    auto* box = new QVBoxLayout(this);
    box->setContentsMargins(10, 15, 10, 10);
    m_content = new common::AudioMetersWidget(this);
    m_content->SetDocument(document);
    m_content->SetUseMaster(true);
    m_content->SetTrackIndex(-1);
    box->addWidget(m_content);
    // Keyboard focus given to the panel lands on the meters. The panel is their Qt parent, and
    // m_content turns null if they are destroyed first.
    setFocusProxy(m_content);
}

AudioMetersPanel::~AudioMetersPanel() = default;

QString AudioMetersPanel::Title() const { return tr("Meters"); }

QString AudioMetersPanel::HelpPage() const { return QStringLiteral("meters-panel"); }

common::AudioMetersWidget* AudioMetersPanel::Content() const { return m_content; }

} // namespace kesp::ui
