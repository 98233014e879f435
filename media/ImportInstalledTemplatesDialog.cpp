#include "media/ImportInstalledTemplatesDialog.h"

#include <QCoreApplication>
#include <QHBoxLayout>
#include <QIcon>
#include <QLabel>
#include <QListWidget>
#include <QPixmap>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>

namespace kesp::ui::media {

namespace {

QString Tr(const char* text) { return QCoreApplication::translate("ImportInstalledTemplatesDialog", text); }

/// The result `done` receives for "Edit".
constexpr int kEditResult = 2;

} // namespace

ImportInstalledTemplatesDialog::ImportInstalledTemplatesDialog(QWidget* parent,
                                                               std::vector<InstalledTemplateData> templates)
    : KespDialog(QCoreApplication::translate("kesp::ui::media::ImportInstalledTemplatesDialog", "Installed Templates"),
                 parent, common::Resizable)
    , m_templates(std::move(templates))
{
    setObjectName(QStringLiteral("ImportInstalledTemplatesDialog"));
    resize(529, 379);
    setMinimumSize(350, 200);
    auto* layout = new QVBoxLayout(ContentWidget());
    auto* heading = new QLabel(Tr("Select Templates to Import"));
    heading->setObjectName(QStringLiteral("labelSelectTemplates"));
    layout->addWidget(heading);
    m_list = new QListWidget;
    m_list->setObjectName(QStringLiteral("listViewInstalledTemplates"));
    m_list->setSelectionMode(QAbstractItemView::MultiSelection);
    m_list->setTextElideMode(Qt::ElideMiddle);
    m_list->setIconSize(QSize(64, 36));
    layout->addWidget(m_list);

    std::sort(m_templates.begin(), m_templates.end(),
              [](const auto& a, const auto& b) { return a.name.toLower() < b.name.toLower(); });
    for (const auto& entry : m_templates) {
        auto* item = new QListWidgetItem(entry.name, m_list);
        if (!entry.thumbnailPath.isEmpty())
            item->setIcon(QIcon(QPixmap(entry.thumbnailPath)));
    }

    auto* footer = new QWidget;
    footer->setObjectName(QStringLiteral("widgetFooter"));
    auto* buttons = new QHBoxLayout(footer);
    auto* cancel = new QToolButton;
    cancel->setObjectName(QStringLiteral("toolButtonCancel"));
    cancel->setText(Tr("Cancel"));
    m_edit = new QToolButton;
    m_edit->setObjectName(QStringLiteral("toolButtonEdit"));
    m_edit->setText(Tr("Edit"));
    m_import = new QToolButton;
    m_import->setObjectName(QStringLiteral("toolButtonImport"));
    m_import->setText(Tr("Import"));
    buttons->addWidget(cancel);
    buttons->addStretch();
    buttons->addWidget(m_edit);
    buttons->addWidget(m_import);
    layout->addWidget(footer);
    m_import->setEnabled(false);
    m_edit->setEnabled(false);
    connect(m_list, &QListWidget::itemSelectionChanged, this, [this] {
        const bool any = !m_list->selectedItems().isEmpty();
        m_import->setEnabled(any);
        m_edit->setEnabled(any);
    });
    connect(cancel, &QToolButton::clicked, this, &QDialog::reject);
    connect(m_import, &QToolButton::clicked, this, &QDialog::accept);
    connect(m_edit, &QToolButton::clicked, this, [this] { done(kEditResult); });
}

ImportInstalledTemplatesDialog::~ImportInstalledTemplatesDialog() = default;

void ImportInstalledTemplatesDialog::done(int result)
{
    QDialog::done(result);
    if (result != QDialog::Accepted && result != kEditResult)
        return;
    std::vector<InstalledTemplateData> picked;
    for (int row = 0; row < m_list->count() && row < int(m_templates.size()); ++row)
        if (m_list->item(row)->isSelected())
            picked.push_back(m_templates[std::size_t(row)]);
    emit ImportTemplates(picked, result == kEditResult);
}

} // namespace kesp::ui::media
