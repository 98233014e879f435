/*
 * Creates at most one left-hand control, in the constructor, and leaves the rest of the row to
 * subclasses through Layout(). The refresh hooks do nothing here, so a subclass overrides the ones
 * it needs.
 */
#include "inspector/PropertyTreeWidget.h"

#include "common/rows/TreeItem.h"
#include "engines/kivo/ElidedLabel.h"
#include "engines/kivo/InLineEdit.h"

#include <QHBoxLayout>

namespace kesp::ui::common {

PropertyTreeWidget::PropertyTreeWidget(const std::shared_ptr<TreeItem>& item, int parts, QWidget* parent)
    : QWidget(parent)
    , m_item(item)
{
    setFixedHeight(23);
    m_layout = new QHBoxLayout(this);
    m_layout->setContentsMargins(3, 0, 0, 0);
    m_layout->setSpacing(0);
    // The name bit is tested first: parts = 3 (1 | 2) creates the editor and leaves Label() null,
    // and parts = 0 leaves both accessors null.
    if (parts & PartNameEdit) {
        m_nameEdit = new kivo::InLineEdit(QStringLiteral("<No Data>"), this);
        m_nameEdit->setProperty("special-style", QStringLiteral("property-object-edit"));
        m_nameEdit->setObjectName(QStringLiteral("LineEditName"));
        m_layout->addWidget(m_nameEdit);
    } else if (parts & PartLabel) {
        m_label = new kivo::ElidedLabel(item ? item->Label() : QString(), this);
        m_label->setProperty("special-style", QStringLiteral("property-tree-label"));
        m_label->setObjectName(QStringLiteral("LabelTitle"));
        m_layout->addWidget(m_label);
    }
}

PropertyTreeWidget::~PropertyTreeWidget() = default;

std::shared_ptr<TreeItem> PropertyTreeWidget::Item() const { return m_item.lock(); }

// Only the link changes. A label keeps the text it took from the first row in the constructor
// until other code sets it.
void PropertyTreeWidget::SetItem(const std::shared_ptr<TreeItem>& item) { m_item = item; }

QHBoxLayout* PropertyTreeWidget::Layout() const { return m_layout; }

kivo::ElidedLabel* PropertyTreeWidget::Label() const { return m_label; }

kivo::InLineEdit* PropertyTreeWidget::NameEdit() const { return m_nameEdit; }

void PropertyTreeWidget::UpdateAll() { }

void PropertyTreeWidget::UpdateField(int) { }

void PropertyTreeWidget::UpdateProperty(const std::string&) { }

} // namespace kesp::ui::common
