#include "media/ImportCompositionDialog.h"

#include <QCoreApplication>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>

namespace kesp::ui::media {

namespace {

QString Tr(const char* text) { return QCoreApplication::translate("ImportCompositionDialog", text); }

} // namespace

ImportCompositionDialog::ImportCompositionDialog(const QString& fileName,
                                                 std::vector<common::ProjectIO::CompositeShotData> compositions,
                                                 QWidget* parent)
    : KespDialog(Tr("Import Composite Shot"), parent, common::NoFramelessFlags)
    , m_compositions(std::move(compositions))
{
    setObjectName(QStringLiteral("ImportCompositionDialog"));
    resize(400, 307);
    setMinimumSize(400, 300);
    auto* layout = new QVBoxLayout(ContentWidget());
    auto* main = new QWidget;
    main->setObjectName(QStringLiteral("widgetMain"));
    auto* grid = new QGridLayout(main);
    grid->setSpacing(6);
    grid->setContentsMargins(12, 12, 12, 12);
    auto* label = new QLabel(Tr("Project Name:"));
    label->setObjectName(QStringLiteral("labelProjectName"));
    m_name = new QLineEdit(fileName);
    m_name->setObjectName(QStringLiteral("lineEditProjectName"));
    m_name->setReadOnly(true);
    m_name->setCursorPosition(0);
    grid->addWidget(label, 0, 0);
    grid->addWidget(m_name, 0, 1);
    auto* box = new QGroupBox;
    box->setObjectName(QStringLiteral("groupBoxSelectCompositeShots"));
    auto* boxLayout = new QVBoxLayout(box);
    auto* heading = new QLabel(Tr("Select Composite Shots"));
    heading->setObjectName(QStringLiteral("labelSelectCompositeShots"));
    boxLayout->addWidget(heading);
    m_list = new QListWidget;
    m_list->setObjectName(QStringLiteral("listViewCompositeShots"));
    m_list->setSelectionMode(QAbstractItemView::NoSelection);
    m_list->setTextElideMode(Qt::ElideMiddle);
    boxLayout->addWidget(m_list);
    grid->addWidget(box, 1, 0, 1, 2);
    layout->addWidget(main);

    std::sort(m_compositions.begin(), m_compositions.end(),
              [](const auto& a, const auto& b) { return a.name.toLower() < b.name.toLower(); });
    for (const auto& shot : m_compositions) {
        auto* item = new QListWidgetItem(shot.name, m_list);
        item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsUserCheckable);
        item->setCheckState(shot.selected ? Qt::Checked : Qt::Unchecked);
    }

    auto* footer = new QWidget;
    footer->setObjectName(QStringLiteral("widgetFooter"));
    auto* buttons = new QHBoxLayout(footer);
    auto* cancel = new QToolButton;
    cancel->setObjectName(QStringLiteral("toolButtonCancel"));
    cancel->setText(Tr("Cancel"));
    auto* import = new QToolButton;
    import->setObjectName(QStringLiteral("toolButtonImport"));
    import->setText(Tr("Import"));
    buttons->addWidget(cancel);
    buttons->addStretch();
    buttons->addWidget(import);
    layout->addWidget(footer);
    connect(cancel, &QToolButton::clicked, this, &QDialog::reject);
    connect(import, &QToolButton::clicked, this, &QDialog::accept);
}

ImportCompositionDialog::~ImportCompositionDialog() = default;

void ImportCompositionDialog::done(int result)
{
    QDialog::done(result);
    if (result != QDialog::Accepted)
        return;
    std::vector<common::ProjectIO::CompositeShotData> chosen;
    for (int row = 0; row < m_list->count() && row < int(m_compositions.size()); ++row)
        if (m_list->item(row)->checkState() == Qt::Checked)
            chosen.push_back(m_compositions[std::size_t(row)]);
    emit ImportCompositions(chosen);
}

} // namespace kesp::ui::media
