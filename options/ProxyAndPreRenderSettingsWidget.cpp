/*
 * Lets the user edit the folders, quality and GPU preference for proxies and pre-renders, and
 * delete such media. Stored preferences go into a row model, two widget mappers and a combo box
 * binding carry them to the form, and user edits return to the model the same way. Nothing reaches
 * the preferences until Commit copies the rows out. The clean-up buttons bypass the model: after a
 * question they call the document's managers directly. The constructor must build the model and
 * widgets before the mappers, and connect the bindings before the first Show.
 */
#include "options/ProxyAndPreRenderSettingsWidget.h"

#include "common/application/KespDocument.h"
#include "common/settings/KespUserPref.h"
#include "engines/kivo/IntegerComboBox.h"
#include "options/OptionsForm.h"
#include "options/OptionsRowModel.h"
#include "platform/KnownFolders.h"
#include "prerender/PreRenderManager.h"
#include "prerender/ProxyMediaManager.h"

#include <QCheckBox>
#include <QCoreApplication>
#include <QDataWidgetMapper>
#include <QDir>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QToolButton>
#include <QVBoxLayout>

namespace kesp::ui::common {

namespace {

const QString kOptions = QStringLiteral("Options");

// The order is shared by Defaults, by the list the constructor passes to Show and by the boxes
// array, so a new row has to be added at the same position in both lists.
enum Row { ProxyFolder, Quality, IntegratedGpu, PreRenderFolder, Rows };

QString Tr(const char* text) { return QCoreApplication::translate("ProxyAndPreRenderSettingsWidget", text); }

// The type of each value here also fixes the type its row keeps: text, int, bool, text.
QVector<QVariant> Defaults()
{
    const QString data = kesp::platform::KnownFolders::Path(kesp::platform::KnownFolder::AppLocalData);
    return {data + QStringLiteral("/Proxies"), 0, true, data + QStringLiteral("/Pre-Renders")};
}

/// The model keeps the folders as set and shows them with native separators.
class ProxyAndPreRenderSettingsModel : public OptionsRowModel {
public:
    explicit ProxyAndPreRenderSettingsModel(QObject* parent)
        : OptionsRowModel(Defaults(), Roles::DisplayAndEdit, Parents::Root, parent)
    {
    }
    QVariant data(const QModelIndex& index, int role) const override
    {
        // The base class has already refused other roles and columns with an invalid variant,
        // which must pass through unchanged instead of turning into an empty string. On Windows a
        // stored "D:/Media/Proxies" is shown as "D:\Media\Proxies", while Row still returns the
        // form with slashes.
        const QVariant value = OptionsRowModel::data(index, role);
        if (value.isValid() && (index.row() == ProxyFolder || index.row() == PreRenderFolder))
            return QDir::toNativeSeparators(value.toString());
        return value;
    }
};

/// One of the four clean-ups: its button, its question and what it calls.
enum class Removal { ProjectProxies, AllProxies, ProjectPreRenders, AllPreRenders };

} // namespace

struct ProxyAndPreRenderSettingsWidget::Private {
    options_form::FolderRow proxyFolder{};
    options_form::FolderRow preRenderFolder{};
    kivo::IntegerComboBox* quality = nullptr;
    // Indexed by model row, as AddCheckRows fills it; here just the IntegratedGpu entry is set and
    // the others stay null.
    QWidget* boxes[Rows] = {};
    // Indexed by the numeric value of Removal, from 0 to 3.
    QToolButton* removals[4] = {};
    OptionsRowModel* model = nullptr;
    QDataWidgetMapper* mapper = nullptr;
    QDataWidgetMapper* toolTipMapper = nullptr;
    // Weak, so that an open page does not keep the document alive; Remove locks it when it is
    // needed.
    std::weak_ptr<KespDocument> document;

    // Adds a titled box to the page's layout and returns the grid of a plain widget below the
    // heading. That widget is the grid's parentWidget(), which SetupUi and RemovalButton use as
    // the parent of the controls they create.
    static QGridLayout* Group(QWidget* page, QVBoxLayout* layout, const char* name, const QString& heading)
    {
        auto* group = new QGroupBox(page);
        group->setObjectName(QString::fromLatin1(name));
        auto* inner = new QVBoxLayout(group);
        inner->setSpacing(0);
        inner->setContentsMargins(0, 0, 0, 0);
        auto* label = new QLabel(heading, group);
        label->setProperty("heading", true);
        inner->addWidget(label);
        auto* body = new QWidget(group);
        inner->addWidget(body);
        layout->addWidget(group);
        return new QGridLayout(body);
    }

    static QToolButton* RemovalButton(QGridLayout* grid, int row, const char* name, const QString& text)
    {
        auto* button = new QToolButton(grid->parentWidget());
        button->setObjectName(QString::fromLatin1(name));
        button->setText(text);
        button->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
        button->setProperty("icon-image", QStringLiteral("delete-trash"));
        grid->addWidget(button, row, 2);
        return button;
    }

    // Lines up the columns of the two groups, which are separate grids and would otherwise size
    // themselves independently. Call it after AddFolderRow: the caption is looked up in cell (0,
    // 0), and an empty cell would give a null item.
    static void Widen(const options_form::FolderRow& row, QGridLayout* grid)
    {
        row.button->setMinimumWidth(220);
        grid->itemAtPosition(0, 0)->widget()->setMinimumWidth(150);
    }

    void SetupUi(QWidget* page)
    {
        page->setObjectName(QStringLiteral("ProxyAndPreRenderSettingsWidget"));
        auto* layout = new QVBoxLayout(page);

        QGridLayout* proxies = Group(page, layout, "groupBoxProxy", Tr("Proxies"));
        proxyFolder =
            options_form::AddFolderRow(proxies, 0, Tr("Proxy Directory:"), QStringLiteral("lineEditProxyDirectoryPath"),
                                       QStringLiteral("toolButtonSelectProxyDirectoryPath"));
        Widen(proxyFolder, proxies);
        quality = new kivo::IntegerComboBox(proxies->parentWidget());
        quality->setObjectName(QStringLiteral("comboBoxProxyQuality"));
        options_form::AddCaption(proxies, 1, 0, Tr("Create Proxies:"), quality)->setMinimumWidth(150);
        proxies->addWidget(quality, 1, 1);
        removals[int(Removal::ProjectProxies)] =
            RemovalButton(proxies, 1, "toolButtonDeleteProxiesForProject", Tr("Delete Proxies for Project"));
        const options_form::CheckRow checks[] = {
            {2, IntegratedGpu, "PreferIntegratedGPU",
             QT_TRANSLATE_NOOP("ProxyAndPreRenderSettingsWidget", "Use the integrated Intel GPU, if available")},
        };
        // The box lands in column 0 and its description in column 1 of grid row 2, which leaves
        // column 2 for the "Delete All Proxies" button. The box itself is stored in boxes[2], the
        // value of IntegratedGpu.
        options_form::AddCheckRows(proxies, 0, 1, "ProxyAndPreRenderSettingsWidget", checks, boxes);
        removals[int(Removal::AllProxies)] =
            RemovalButton(proxies, 2, "toolButtonDeleteAllProxies", Tr("Delete All Proxies"));

        QGridLayout* preRenders = Group(page, layout, "groupBoxPreRender", Tr("Pre-Renders"));
        preRenderFolder = options_form::AddFolderRow(preRenders, 0, Tr("Pre-Render Directory:"),
                                                     QStringLiteral("lineEditPreRenderDirectoryPath"),
                                                     QStringLiteral("toolButtonSelectPreRenderDirectoryPath"));
        Widen(preRenderFolder, preRenders);
        // This group has no caption or editor in row 1, so a stretching spacer takes columns 0 and
        // 1 and keeps the button in column 2.
        preRenders->addItem(new QSpacerItem(0, 0, QSizePolicy::Expanding, QSizePolicy::Minimum), 1, 0, 1, 2);
        removals[int(Removal::ProjectPreRenders)] =
            RemovalButton(preRenders, 1, "toolButtonDeletePreRendersForProject", Tr("Delete Pre-Renders for Project"));
        removals[int(Removal::AllPreRenders)] =
            RemovalButton(preRenders, 2, "toolButtonDeleteAllPreRenders", Tr("Delete All Pre-Renders"));
        layout->addStretch(1);

        // The controls follow their visual order, row by row and group by group. The chain is
        // built last because it needs the finished widgets; ten entries give nine links.
        QWidget* order[] = {proxyFolder.edit,
                            proxyFolder.button,
                            quality,
                            removals[int(Removal::ProjectProxies)],
                            boxes[IntegratedGpu],
                            removals[int(Removal::AllProxies)],
                            preRenderFolder.edit,
                            preRenderFolder.button,
                            removals[int(Removal::ProjectPreRenders)],
                            removals[int(Removal::AllPreRenders)]};
        for (std::size_t i = 1; i < std::size(order); ++i)
            QWidget::setTabOrder(order[i - 1], order[i]);
    }

    // Loads the rows in Row order, then moves both mappers to their first section so that they
    // fill their widgets from the new values. The reset invalidates the indexes a mapper held
    // before, so the two toFirst calls have to come after Load. The quality box is not mapped and
    // follows the reset through its own binding.
    void Show(const QVector<QVariant>& rows)
    {
        model->Load(rows);
        mapper->toFirst();
        toolTipMapper->toFirst();
    }

    // Asks for confirmation and then runs one clean-up. The enum value is split into two
    // independent choices, which media and which extent: AllPreRenders gives proxies = false and
    // all = true.
    void Remove(QWidget* page, Removal removal)
    {
        const bool proxies = removal == Removal::ProjectProxies || removal == Removal::AllProxies;
        const bool all = removal == Removal::AllProxies || removal == Removal::AllPreRenders;
        // Indexed by Removal, so the texts must stay in the order of its enumerators;
        // ProjectPreRenders is 2 and picks the third question.
        const char* questions[] = {
            QT_TRANSLATE_NOOP("ProxyAndPreRenderSettingsWidget",
                              "Are you sure you want to delete all proxies in the current project?"),
            QT_TRANSLATE_NOOP("ProxyAndPreRenderSettingsWidget",
                              "Are you sure you want to delete all proxies for all projects?"),
            QT_TRANSLATE_NOOP("ProxyAndPreRenderSettingsWidget",
                              "Are you sure you want to delete all pre-renders in the current project?"),
            QT_TRANSLATE_NOOP("ProxyAndPreRenderSettingsWidget",
                              "Are you sure you want to delete all pre-renders for all projects?"),
        };
        QMessageBox box(QMessageBox::Warning, QString(), Tr(questions[int(removal)]),
                        QMessageBox::Yes | QMessageBox::No, page->window());
        box.setInformativeText(proxies ? Tr("In-progress proxies will be cancelled. This cannot be undone.")
                                       : Tr("In-progress pre-renders will be cancelled. This cannot be undone."));
        box.setDefaultButton(QMessageBox::Yes);
        if (box.exec() != QMessageBox::Yes)
            return;
        // Locked after the dialog closes, because exec runs an event loop in which the document
        // may go away. From here the shared pointer keeps it alive until the clean-up call has
        // returned.
        const std::shared_ptr<KespDocument> owner = document.lock();
        if (!owner)
            return;
        if (proxies) {
            // The all-projects choice calls RemoveAllProxyFolders, and the project choice calls
            // RemoveAllProxies. Without a manager nothing happens; the pre-render branch below
            // works the same way.
            if (const auto& manager = owner->ProxyMediaManager())
                all ? manager->RemoveAllProxyFolders() : manager->RemoveAllProxies();
        } else if (const auto& manager = owner->PreRenderManager()) {
            all ? manager->RemoveAllPreRenderFolders() : manager->RemoveAllPreRenders();
        }
    }
};

ProxyAndPreRenderSettingsWidget::ProxyAndPreRenderSettingsWidget(const std::shared_ptr<KespDocument>& document,
                                                                 QWidget* parent)
    : OptionsSettingsWidget(parent)
    , d(std::make_unique<Private>())
{
    // Every key the page loads is read through one opened store.
    const KespUserPref::SharedStore store;
    d->document = document;
    d->model = new ProxyAndPreRenderSettingsModel(this);
    d->SetupUi(this);
    LinkLabelsToCheckBoxes(this);
    d->mapper = options_form::CreateMapper(d->model, this);
    // A QDataWidgetMapper holds one mapping per widget, and a second one replaces the first. The
    // folder edits need both their text and their tool tip mapped, hence a second mapper over the
    // same model.
    d->toolTipMapper = options_form::CreateMapper(d->model, this);
    d->quality->SetEditorData({{{Tr("None"), 0}, {Tr("For Performance"), 1}, {Tr("For Quality"), 2}}});
    // Starts without a choice; the reset in the final Show selects the entry for the stored code.
    d->quality->setCurrentIndex(-1);
    options_form::MapRow(d->mapper, d->proxyFolder.edit, ProxyFolder);
    options_form::MapRow(d->mapper, d->boxes[IntegratedGpu], IntegratedGpu);
    // Bound before Show runs, since the box learns its value from a model reset and would miss the
    // first one otherwise.
    options_form::BindIntegerComboBox(d->model, d->quality, Quality);
    options_form::MapRow(d->mapper, d->preRenderFolder.edit, PreRenderFolder);
    options_form::MapRow(d->toolTipMapper, d->proxyFolder.edit, ProxyFolder, "toolTip");
    options_form::MapRow(d->toolTipMapper, d->preRenderFolder.edit, PreRenderFolder, "toolTip");

    for (const auto& [button, row] :
         {std::pair(d->proxyFolder.button, ProxyFolder), std::pair(d->preRenderFolder.button, PreRenderFolder)}) {
        // A plain copy is needed because C++17 does not let a lambda capture a structured binding.
        const Row folderRow = row;
        connect(button, &QToolButton::clicked, this, [this, folderRow] {
            // Starts from the stored folder, not from the text with native separators in the line
            // edit.
            const QString chosen =
                options_form::ChooseFolder(this, Tr("Select directory"), d->model->Row(folderRow).toString());
            // An empty result means the user cancelled, and the row keeps its folder. Otherwise
            // dataChanged makes both mappers update the edit's text and its tool tip.
            if (!chosen.isEmpty())
                d->model->setData(d->model->index(folderRow, 0), chosen, Qt::EditRole);
        });
    }
    for (Removal removal :
         {Removal::ProjectProxies, Removal::AllProxies, Removal::ProjectPreRenders, Removal::AllPreRenders})
        connect(d->removals[int(removal)], &QToolButton::clicked, this, [this, removal] { d->Remove(this, removal); });
    // Deleting for the project needs an open one, which is checked once, when the page is built.
    // The two buttons for all projects stay enabled.
    const bool hasProject = document && document->Project();
    d->removals[int(Removal::ProjectProxies)]->setEnabled(hasProject);
    d->removals[int(Removal::ProjectPreRenders)]->setEnabled(hasProject);

    d->Show({KespUserPref::ProxyDirectoryPath(), KespUserPref::ProxyMediaQuality(),
             KespUserPref::ProxyPreferIntegratedGPU(), KespUserPref::PreRenderDirectoryPath()});
}

ProxyAndPreRenderSettingsWidget::~ProxyAndPreRenderSettingsWidget() = default;

void ProxyAndPreRenderSettingsWidget::Commit()
{
    // Reads through Row instead of data, so the folders are saved as they were set and not with
    // the separators used for display.
    const OptionsRowModel& model = *d->model;
    KespUserPref::SetValue(kOptions, QStringLiteral("ProxyDirectoryPath"), model.Row(ProxyFolder).toString());
    KespUserPref::SetValue(kOptions, QStringLiteral("ProxyMediaQuality"), model.Int(Quality));
    KespUserPref::SetValue(kOptions, QStringLiteral("ProxyPreferIntegratedGPU"), model.Bool(IntegratedGpu));
    KespUserPref::SetValue(kOptions, QStringLiteral("PreRenderDirectoryPath"), model.Row(PreRenderFolder).toString());
}

// Goes through Show and not the model's own RestoreDefaults, because the mappers must also be
// moved to refill their widgets. The preferences stay as they are until Commit.
void ProxyAndPreRenderSettingsWidget::RestoreDefaults() { d->Show(Defaults()); }

} // namespace kesp::ui::common
