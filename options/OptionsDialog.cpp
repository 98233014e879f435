/*
 * Runs the options window: a list of page titles drives a scroll area, and choosing a row builds
 * that row's page or brings it back. The constructor, `ShowPage` and the user all change pages by
 * moving the list's current index, which ends in `OnCurrentChanged`. Built pages listen to
 * `CommitSettings`, which `Accept` emits once the dialog has been accepted, so a page that was
 * never opened writes nothing. `Accept` then announces the commit and asks about a restart if one
 * is needed. Geometry and current page are saved in the destructor, whichever way the dialog was
 * closed.
 */
#include "options/OptionsDialog.h"

#include "common/ColorLabelManager.h"
#include "common/KespSignals.h"
#include "common/ShortcutsController.h"
#include "common/application/KespDocument.h"
#include "common/settings/KespUserPref.h"
#include "common/settings/ShortcutSet.h"
#include "engines/kivo/CursorUtilities.h"
#include "options/AutoSaveSettingsWidget.h"
#include "options/CacheSettingsWidget.h"
#include "options/ColorLabelSettingsWidget.h"
#include "options/DisplaySettingsWidget.h"
#include "options/ExportSettingsWidget.h"
#include "options/GeneralSettingsWidget.h"
#include "options/InterfaceSettingsWidget.h"
#include "options/ProxyAndPreRenderSettingsWidget.h"
#include "options/QualitySettingsWidget.h"
#include "options/RenderSettingsWidget.h"
#include "options/ShortcutsEditWidget.h"
#include "options/VoiceoverSettingsWidget.h"
#include "options/WarningSettingsWidget.h"
#include "widgets/DialogFooter.h"

#include <QAbstractListModel>
#include <QBoxLayout>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QListView>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QToolButton>
#include <QTreeWidget>

#include <map>
#include <vector>

namespace kesp::ui::common {

namespace {

const QString kOptionsGroup = QStringLiteral("Options");
const QString kCurrentTabKey = QStringLiteral("OptionsDialogCurrentTab");
const QString kGeometryKey = QStringLiteral("OptionsDialogGeometry");

// Registers the enum under its full name during static initialisation, so that the type can be
// looked up by name at run time; the constant only serves to run the call.
const int kOptionsPageType =
    qRegisterMetaType<OptionsDialog::OptionsPage>("kesp::ui::common::OptionsDialog::OptionsPage");

struct PageEntry {
    OptionsDialog::OptionsPage page;
    QString title;
};

// A flat, read-only list with the title under `Qt::DisplayRole` and the page value under
// `Qt::UserRole`, where `PageOf` reads it back.
class OptionsPagesModel : public QAbstractListModel {
public:
    using QAbstractListModel::QAbstractListModel;

    void SetEntries(const std::vector<PageEntry>& entries)
    {
        // A reset makes attached views drop their current index, so the dialog fills the model
        // before giving it to the list view.
        beginResetModel();
        m_entries = entries;
        endResetModel();
    }

    int rowCount(const QModelIndex& parent) const override
    {
        // A valid parent is a list item, and list items have no children.
        return parent.isValid() ? 0 : static_cast<int>(m_entries.size());
    }

    QVariant data(const QModelIndex& index, int role) const override
    {
        if (!index.isValid() || index.row() < 0 || index.row() >= rowCount(QModelIndex()))
            return QVariant();
        const PageEntry& entry = m_entries[static_cast<std::size_t>(index.row())];
        if (role == Qt::DisplayRole)
            return entry.title;
        if (role == Qt::UserRole)
            return QVariant::fromValue(entry.page);
        return QVariant();
    }

private:
    std::vector<PageEntry> m_entries;
};

// Accepts the enum type itself or any value that converts to int. An invalid index, or a value
// that does not convert, gives 0.
OptionsDialog::OptionsPage PageOf(const QModelIndex& index)
{
    QVariant value = index.data(Qt::UserRole);
    if (value.userType() == qMetaTypeId<OptionsDialog::OptionsPage>())
        return value.value<OptionsDialog::OptionsPage>();
    return static_cast<OptionsDialog::OptionsPage>(value.convert(QMetaType::Int) ? value.toInt() : 0);
}

} // namespace

struct OptionsDialog::Private {
    std::weak_ptr<KespDocument> document;
    QListView* listView = nullptr;
    QScrollArea* scrollArea = nullptr;
    DialogFooter footer;
    QToolButton* toolButtonReset = nullptr;
    OptionsPagesModel* model = nullptr;
    // A `QPointer` turns null when its page is destroyed, so the slot then reads as not built and
    // the page is made again on its next visit.
    std::map<OptionsPage, QPointer<QWidget>> pages;
    // In the same order as the model's rows, which lets a position found here serve as a row
    // number there.
    std::vector<PageEntry> entries;
    std::shared_ptr<ShortcutSet> shortcutSet;

    void SetupUi(QWidget* content)
    {
        if (content->objectName().isEmpty())
            content->setObjectName(QStringLiteral("OptionsDialog"));
        content->resize(620, 526);
        auto* verticalLayout2 = new QVBoxLayout(content);
        verticalLayout2->setObjectName(QStringLiteral("verticalLayout_2"));
        verticalLayout2->setSpacing(0);
        verticalLayout2->setContentsMargins(0, 0, 0, 0);
        auto* styled = new QWidget(content);
        styled->setObjectName(QStringLiteral("styledWidget"));
        styled->setProperty("fill-background", QStringLiteral("panel"));
        auto* verticalLayout = new QVBoxLayout(styled);
        verticalLayout->setObjectName(QStringLiteral("verticalLayout"));
        verticalLayout->setSpacing(0);
        verticalLayout->setContentsMargins(0, 0, 0, 0);

        auto* main = new QWidget(styled);
        main->setObjectName(QStringLiteral("widgetMain"));
        auto* mainLayout = new QHBoxLayout(main);
        mainLayout->setObjectName(QStringLiteral("horizontalLayout_Main"));
        mainLayout->setSpacing(0);
        mainLayout->setContentsMargins(0, 0, 0, 0);
        listView = new QListView(main);
        listView->setObjectName(QStringLiteral("listView"));
        listView->setMinimumWidth(140);
        listView->setMaximumWidth(140);
        listView->setProperty("special-style", QStringLiteral("option-pages"));
        mainLayout->addWidget(listView);
        scrollArea = new QScrollArea(main);
        scrollArea->setObjectName(QStringLiteral("scrollArea"));
        QSizePolicy policy(QSizePolicy::Expanding, QSizePolicy::Expanding);
        // With this stretch the page area takes the width left over beside the list, which is
        // fixed at 140 pixels.
        policy.setHorizontalStretch(1);
        scrollArea->setSizePolicy(policy);
        // The page follows the size of the viewport; scroll bars appear when it cannot shrink far
        // enough to fit.
        scrollArea->setWidgetResizable(true);
        scrollArea->setProperty("special-style", QStringLiteral("panel-scrollarea"));
        scrollArea->setProperty("fill-background", QStringLiteral("panel"));
        mainLayout->addWidget(scrollArea);
        verticalLayout->addWidget(main);

        footer = DialogFooter::Build(styled, "OptionsDialog", "toolButtonReset");
        // The name must match the one passed to `Build` above, since the button is found by it.
        toolButtonReset = footer.widget->findChild<QToolButton*>(QStringLiteral("toolButtonReset"));
        verticalLayout->addWidget(footer.widget);
        verticalLayout2->addWidget(styled);

        QWidget::setTabOrder(listView, scrollArea);
        QWidget::setTabOrder(scrollArea, footer.ok);
        QWidget::setTabOrder(footer.ok, toolButtonReset);
        QWidget::setTabOrder(toolButtonReset, footer.cancel);
    }
};

OptionsDialog::OptionsDialog(const std::shared_ptr<KespDocument>& document, int page, QWidget* parent)
    : KespDialog(tr("Options"), parent, Resizable)
    , d(std::make_unique<Private>())
{
    d->document = document;
    d->SetupUi(ContentWidget());
    setObjectName(ContentWidget()->objectName());
    connect(d->footer.ok, &QToolButton::clicked, this, &QDialog::accept);
    connect(d->footer.cancel, &QToolButton::clicked, this, &OptionsDialog::reject);

    // This is the order on screen. A new page also needs a case in `OnCurrentChanged`; without one
    // its row would show the General page.
    d->entries = {
        {General, tr("General")},
        {Interface, tr("Interface")},
        {Display, tr("Display")},
        {Render, tr("Render")},
        {QualityProfiles, tr("Quality Profiles")},
        {PromptsAndWarnings, tr("Prompts & Warnings")},
        {Labels, tr("Labels")},
        {Cache, tr("Cache")},
        {Voiceover, tr("Voiceover")},
        {ProxiesAndPreRenders, tr("Proxies & Pre-Renders")},
        {AutoSave, tr("Auto Save")},
        {Shortcuts, tr("Shortcuts")},
        {Export, tr("Export")},
    };
    d->model = new OptionsPagesModel(this);
    d->model->SetEntries(d->entries);
    d->listView->setModel(d->model);
    // Connected after `setModel`, which gives the view a new selection model; a connection made
    // earlier would listen to the one replaced.
    connect(d->listView->selectionModel(), &QItemSelectionModel::currentChanged, this,
            [this](const QModelIndex& current) { OnCurrentChanged(current); });
    connect(d->toolButtonReset, &QToolButton::clicked, this, [this] { RestoreCurrentDefaults(); });

    if (page == 0) {
        QVariant stored = KespUserPref::Value(kOptionsGroup, kCurrentTabKey, 0);
        page = stored.convert(QMetaType::Int) ? stored.toInt() : 0;
    }
    // A page number that matches no entry, for example an outdated stored one, leaves row 0, which
    // is General.
    int row = 0;
    for (std::size_t i = 0; i < d->entries.size(); ++i) {
        if (d->entries[i].page == page) {
            row = static_cast<int>(i);
            break;
        }
    }
    // The handler is already connected, so this call builds and shows the first page.
    d->listView->setCurrentIndex(d->model->index(row));

    if (KespUserPref::Contains(kOptionsGroup, kGeometryKey)) {
        QVariant geometry = KespUserPref::Value(kOptionsGroup, kGeometryKey);
        // Stored data of the wrong kind becomes an empty array, which `restoreGeometry` rejects
        // without touching the window.
        restoreGeometry(geometry.convert(QMetaType::QByteArray) ? geometry.toByteArray() : QByteArray());
    } else {
        resize(860, 640);
    }
    // `QDialog` hides itself before it emits `accepted`, so the values are written with the window
    // already gone from the screen. Cancelling does not emit it, and so commits nothing.
    connect(this, &QDialog::accepted, this, [this] { Accept(); });
}

OptionsDialog::~OptionsDialog()
{
    // The list view can still be read here: child widgets are deleted by the base class
    // destructor, which runs after this body.
    KespUserPref::SetValue(kOptionsGroup, kGeometryKey, saveGeometry());
    const QModelIndex current = d->listView->currentIndex();
    if (current.isValid())
        KespUserPref::SetValue(kOptionsGroup, kCurrentTabKey, static_cast<int>(PageOf(current)));
}

OptionsDialog::OptionsPage OptionsDialog::CurrentPage() const
{
    const QModelIndex current = d->listView->currentIndex();
    return current.isValid() ? PageOf(current) : General;
}

QWidget* OptionsDialog::PageWidget(OptionsPage page) const
{
    // Uses `find` because `[]` would add an empty slot for a page that was never built.
    const auto found = d->pages.find(page);
    return found == d->pages.end() ? nullptr : found->second.data();
}

// Goes through the list so that the highlighted title and the page stay together. A page without
// an entry changes nothing.
void OptionsDialog::ShowPage(OptionsPage page)
{
    for (std::size_t i = 0; i < d->entries.size(); ++i)
        if (d->entries[i].page == page)
            d->listView->setCurrentIndex(d->model->index(static_cast<int>(i)));
}

void OptionsDialog::OnCurrentChanged(const QModelIndex& current)
{
    if (!current.isValid())
        return;
    const OptionsPage page = PageOf(current);
    // The page shown so far stays alive, hidden, with its edits.
    if (QWidget* shown = d->scrollArea->takeWidget()) {
        // `takeWidget` gives up ownership, so the dialog becomes the parent and deletes the page
        // when it goes. If the old page were left in place, `setWidget` below would delete it
        // along with its edits.
        shown->setParent(this);
        shown->hide();
    }

    // On a first visit this inserts a null slot. A page never built and one destroyed since look
    // the same and are both built below.
    QPointer<QWidget>& slot = d->pages[page];
    if (!slot) {
        // The busy cursor lasts until the end of this block, which covers the construction of the
        // page.
        const kivo::CursorUtilities::AutoRevertCursor busy(Qt::BusyCursor);
        // Null when the document is gone; the pages are then given a null document, and Labels and
        // Shortcuts a null manager or controller.
        const std::shared_ptr<KespDocument> document = d->document.lock();
        OptionsSettingsWidget* widget = nullptr;
        switch (page) {
        case General: widget = new GeneralSettingsWidget(document, this); break;
        case Interface: widget = new InterfaceSettingsWidget(document, this); break;
        case Display: widget = new DisplaySettingsWidget(document, this); break;
        case Render: widget = new RenderSettingsWidget(document, this); break;
        case QualityProfiles: widget = new QualitySettingsWidget(document, this); break;
        case PromptsAndWarnings: widget = new WarningSettingsWidget(document, this); break;
        case Labels:
            widget = new ColorLabelSettingsWidget(document ? document->ColorLabelManager() : nullptr, this);
            break;
        case Cache: widget = new CacheSettingsWidget(document, this); break;
        case Voiceover: widget = new VoiceoverSettingsWidget(document, this); break;
        case ProxiesAndPreRenders: widget = new ProxyAndPreRenderSettingsWidget(document, this); break;
        case AutoSave: widget = new AutoSaveSettingsWidget(document, this); break;
        case Export: widget = new ExportSettingsWidget(document, this); break;
        case Shortcuts:
            widget = new ShortcutsEditWidget(document ? document->ShortcutsController() : nullptr, this);
            PrepareShortcutsPage(widget);
            break;
        }
        // The switch has no default, so a value outside its cases arrives here with no widget and
        // gets a General page, kept in the slot of the value asked for.
        if (!widget)
            widget = new GeneralSettingsWidget(document, this);
        slot = widget;
        // Made once for each widget built; repeating it on every visit would run `Commit` several
        // times for one OK. The page is the receiver, so the connection ends when it is destroyed.
        connect(this, &OptionsDialog::CommitSettings, widget, &OptionsSettingsWidget::Commit);
    }
    d->scrollArea->setWidget(slot);
    // Needed both for a page hidden on an earlier visit and for a new one added while the scroll
    // area is visible, as Qt shows neither by itself.
    slot->show();
    d->scrollArea->setFocusProxy(slot);

    QString title = current.data(Qt::DisplayRole).toString();
    // A single ampersand in button text marks a shortcut key. "Prompts & Warnings" becomes
    // "Prompts && Warnings", which the button draws with one ampersand.
    title.replace(QLatin1Char('&'), QStringLiteral("&&"));
    d->toolButtonReset->setText(tr("Restore '%1' Defaults").arg(title));
    d->toolButtonReset->show();
}

// Gives the page its shortcuts and arranges for them to be saved on OK. Must be called with a
// `ShortcutsEditWidget`, as the cast below does not check; the `Shortcuts` case is the caller.
void OptionsDialog::PrepareShortcutsPage(QWidget* page)
{
    auto* shortcuts = static_cast<ShortcutsEditWidget*>(page);
    const std::shared_ptr<KespDocument> document = d->document.lock();
    const std::shared_ptr<ShortcutsController> controller = document ? document->ShortcutsController() : nullptr;
    std::shared_ptr<ShortcutSet> set;
    if (controller) {
        // Both reads go into the same `set`, the defaults first and the user's file over them. If
        // the defaults yield no set, the user's file is not tried, the page gets a null set and no
        // saving is connected.
        ShortcutsController::ReadShortcutFile(controller->DefaultFilePath(), set);
        // A damaged or missing file of the user's leaves the defaults in force.
        if (set)
            ShortcutsController::ReadShortcutFile(controller->CustomFilePath(), set);
    }
    shortcuts->SetShortcutSet(set);
    if (auto* tree = shortcuts->findChild<QTreeWidget*>(QStringLiteral("treeWidgetShortcuts"))) {
        tree->expandAll();
        tree->resizeColumnToContents(0);
    }
    if (!controller || !set)
        return;

    // Held weakly so that the connection does not keep the controller alive; if it has gone by the
    // time of the commit, nothing is written. The set is held strongly and is the one handed to
    // the page.
    const std::weak_ptr<ShortcutsController> weakController = controller;
    connect(this, &OptionsDialog::CommitSettings, this, [set, weakController] {
        const auto controller = weakController.lock();
        if (!controller)
            return;
        const QString path = controller->CustomFilePath();
        // Shortcuts equal to the defaults are stored as the absence of a custom file, so the next
        // read finds the defaults alone.
        if (ShortcutsController::IsDefaultSet(set)) {
            QFile::remove(path);
            return;
        }
        // Creates any missing folders on the way to the file, which may not exist before the first
        // save.
        QDir().mkpath(QFileInfo(path).path());
        ShortcutsController::WriteShortcutFile(path, set, *controller);
    });
}

void OptionsDialog::RestoreCurrentDefaults()
{
    const QModelIndex current = d->listView->currentIndex();
    if (!current.isValid())
        return;
    // Reaches the visible page only; other built pages keep their edits. The cast gives null for a
    // page that is not built, and nothing happens.
    if (auto* page = qobject_cast<OptionsSettingsWidget*>(PageWidget(PageOf(current))))
        page->RestoreDefaults();
}

void OptionsDialog::Accept()
{
    // Slots run before `emit` returns, so the built pages and the shortcut file have been handled
    // by the time `CommittedSettings` goes out.
    emit CommitSettings();
    emit CommittedSettings();
    const std::shared_ptr<KespDocument> document = d->document.lock();
    // Tested after the commit, so that a need for a restart raised while the pages write their
    // values is seen.
    if (!document || !document->UserPref().RestartRequired())
        return;
    // Cleared before asking, so choosing to restart later does not bring the question back at the
    // next OK unless the flag is set again.
    document->UserPref().SetRestartRequired(false);
    const QString application = QCoreApplication::applicationName();
    // On the heap: should the dialog go while the box runs, the box goes with it.
    QPointer<QMessageBox> box = new QMessageBox(
        QMessageBox::Information, QString(),
        tr("%1 must be restarted for your changes to take effect.").arg(application), QMessageBox::NoButton, this);
    box->setInformativeText(tr("If you choose to restart now, you will be prompted to save any changes."));
    box->addButton(tr("Restart %1 Later").arg(application), QMessageBox::RejectRole);
    QPushButton* now = box->addButton(tr("Restart %1 Now").arg(application), QMessageBox::AcceptRole);
    box->exec();
    // `exec` runs an event loop in which the dialog may be destroyed, so from here on only local
    // variables are used. A null `box` counts as choosing later, and deleting it is harmless.
    const bool restartNow = box && box->clickedButton() == now;
    delete box.data();
    // `document` is a strong reference taken before the box opened, so it is still valid here even
    // if the dialog is not.
    if (restartNow && document->Signals())
        emit document->Signals()->RequestRestart();
}

} // namespace kesp::ui::common
