/*
 * Wraps a media::MediaPanelWidget, built over the given model, in a panel whose identifier,
 * closable and draggable flags and help page come from its entry in the panel type table.
 */
#include "shell/MediaPanel.h"

#include "media/MediaPanelWidget.h"
#include "shell/PanelTypes.h"

#include <QVBoxLayout>

namespace kesp::ui {

// The constructor and HelpPage() dereference the lookup result unchecked, so the table must keep
// an entry for PanelTypeMedia, with its identifier set.
MediaPanel::MediaPanel(const std::shared_ptr<media::MediaModel>& model, QWidget* parent)
    : AbstractPanel(common::PanelTypeMedia, qvtl::QvID(FindPanelType(common::PanelTypeMedia)->id), parent)
{
    const PanelTypeInfo& info = *FindPanelType(common::PanelTypeMedia);
    SetClosable(info.closable);
    SetDraggable(info.draggable);
    auto* box = new QVBoxLayout(this);
    box->setContentsMargins(0, 0, 0, 0);
    m_content = new media::MediaPanelWidget(model, ID(), this);
    box->addWidget(m_content);
    setFocusProxy(m_content);
}

MediaPanel::~MediaPanel() = default;

QString MediaPanel::Title() const { return tr("Media"); }

QString MediaPanel::HelpPage() const { return QString::fromLatin1(FindPanelType(common::PanelTypeMedia)->helpPage); }

media::MediaPanelWidget* MediaPanel::Content() const { return m_content; }

} // namespace kesp::ui
