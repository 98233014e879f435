/*
 * A table-driven panel: the constructor copies the type's flags from its PanelTypeInfo row, and
 * the title and help page are looked up from that row on demand. The row is held by reference, so
 * it must outlive the panel.
 */
#include "shell/TypedPanel.h"

#include <QCoreApplication>

namespace kesp::ui {
namespace {

// A given identifier wins over the type's fixed one. If the type has none either, the null
// identifier is returned unchanged.
qvtl::QvID PanelIdentifier(const PanelTypeInfo& info, const qvtl::QvID& id)
{
    if (!id.IsNull() || !info.id)
        return id;
    return qvtl::QvID(info.id);
}

} // namespace

TypedPanel::TypedPanel(const PanelTypeInfo& info, const qvtl::QvID& id, QWidget* parent,
                       std::shared_ptr<common::CommonModel> contentModel)
    : AbstractPanel(info.type, PanelIdentifier(info, id), parent)
    , m_info(info)
    , m_contentModel(std::move(contentModel))
{
    SetClosable(info.closable);
    SetDraggable(info.draggable);
}

TypedPanel::~TypedPanel() = default;

QString TypedPanel::Title() const
{
    // The library panel's title belongs to the panel base's translations.
    const char* context = m_info.type == common::PanelTypeLibrary ? "kesp::ui::AbstractPanel" : m_info.className;
    // A row without a title gives an empty string and skips the translation.
    return m_info.title ? QCoreApplication::translate(context, m_info.title) : QString();
}

QString TypedPanel::HelpPage() const { return QString::fromLatin1(m_info.helpPage); }

// Messages from the window-system model change nothing here.
void TypedPanel::OnMessage(const common::Message&) { }

const std::shared_ptr<common::CommonModel>& TypedPanel::ContentModel() const { return m_contentModel; }

} // namespace kesp::ui
