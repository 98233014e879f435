/*
 * Builds the options page for the media, timeline and OpenFX plugin caches, and carries its values
 * between the preferences, the page and the running engines. The constructor makes the model, the
 * widgets and the mappers, connects the buttons and then loads the stored values. Changes stay in
 * the model's rows until Commit writes them to the preferences and passes the changed ones on to
 * the document's objects. The delete buttons work apart from Commit, after a confirmation. The
 * document is held weakly, so each use locks it first and the page also works without one.
 */
#include "options/CacheSettingsWidget.h"

#include "common/application/KespDocument.h"
#include "common/settings/KespUserPref.h"
#include "engines/kivo/CursorUtilities.h"
#include "engines/kivo/IntegerScrubberSpinBox.h"
#include "engines/ledra/cache/CacheDBManager.h"
#include "engines/ledra/plugin/AbstractPluginManager.h"
#include "engines/tovel/Tovel.h"
#include "options/CacheSettingsModel.h"
#include "options/OptionsForm.h"
#include "render/GlarnThread.h"
#include "render/RenderCache.h"
#include "render/RenderManager.h"

#include <QCheckBox>
#include <QCoreApplication>
#include <QDataWidgetMapper>
#include <QDir>
#include <QFileDialog>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QToolButton>
#include <QVBoxLayout>

namespace kesp::ui::common {

namespace {

using Row = CacheSettingsModel::CacheRow;

// The context has to equal the one in the QT_TRANSLATE_NOOP marks below, or the marked texts would
// not be found in the translations.
QString Tr(const char* text) { return QCoreApplication::translate("CacheSettingsWidget", text); }

// Takes the untranslated text, which must contain %1 for the application's name. No is the default
// button, and any answer other than Yes, closing the box included, counts as a refusal.
bool Confirm(QWidget* page, const char* text)
{
    return QMessageBox::warning(page->window(), QString(), Tr(text).arg(QCoreApplication::applicationName()),
                                QMessageBox::Yes | QMessageBox::No, QMessageBox::No)
        == QMessageBox::Yes;
}

/// A path row: caption, read-only field over columns 1 to 3, and its chooser button.
struct PathRow {
    // Both pointers are borrowed: the widgets belong to the parent they were created with.
    QLineEdit* edit;
    QToolButton* button;
};

// One name yields three object names: "Cache" gives lineEditCache, labelCache and toolButtonCache.
// The grid must already sit in a widget's layout, because its parentWidget becomes the parent of
// the new controls.
PathRow AddPathRow(QGridLayout* grid, int row, const char* name, const QString& caption, const QString& buttonText)
{
    QWidget* parent = grid->parentWidget();
    auto* edit = new QLineEdit(parent);
    edit->setObjectName(QStringLiteral("lineEdit%1").arg(QLatin1String(name)));
    // The path changes through the chooser button alone, so a new value passes through the model,
    // which measures a changed folder again.
    edit->setReadOnly(true);
    edit->setPlaceholderText(Tr("No Path"));
    options_form::AddCaption(grid, row, 0, caption, edit)
        ->setObjectName(QStringLiteral("label%1").arg(QLatin1String(name)));
    grid->addWidget(edit, row, 1, 1, 3);
    auto* button = new QToolButton(parent);
    button->setObjectName(QStringLiteral("toolButton%1").arg(QLatin1String(name)));
    button->setText(buttonText);
    grid->addWidget(button, row, 4);
    return {edit, button};
}

QToolButton* DeleteButton(QWidget* parent, const char* name, const QString& text)
{
    auto* button = new QToolButton(parent);
    button->setObjectName(QString::fromLatin1(name));
    button->setText(text);
    button->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    // No icon is set here; the button only carries the icon's name as a dynamic property.
    button->setProperty("icon-image", QStringLiteral("delete-trash"));
    return button;
}

// Leaves the range at its default; the constructor sets the limits of each box before any value is
// loaded.
kivo::IntegerScrubberSpinBox* SpinBox(QWidget* parent, const char* name, const QString& suffix)
{
    auto* box = new kivo::IntegerScrubberSpinBox(parent);
    box->setObjectName(QString::fromLatin1(name));
    box->setSuffix(suffix);
    return box;
}

QLabel* ValueLabel(QWidget* parent, const char* name)
{
    auto* label = new QLabel(parent);
    label->setObjectName(QString::fromLatin1(name));
    label->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    label->setProperty("special-style", QStringLiteral("property-label"));
    return label;
}

// Returns the empty grid below the heading for the caller to fill. `layout` must already be
// installed on a widget, which becomes the parent of the group box.
QGridLayout* Group(QVBoxLayout* layout, const char* name, const char* gridName, const QString& heading)
{
    auto* group = new QGroupBox(layout->parentWidget());
    group->setObjectName(QString::fromLatin1(name));
    auto* inner = new QVBoxLayout(group);
    auto* label = new QLabel(heading, group);
    label->setProperty("heading", true);
    inner->addWidget(label);
    auto* grid = new QGridLayout();
    grid->setObjectName(QString::fromLatin1(gridName));
    // Attached before it is returned, so that AddPathRow gets the group box from the grid's
    // parentWidget and not null.
    inner->addLayout(grid);
    layout->addWidget(group);
    return grid;
}

} // namespace

// Holds the page's state and the work behind its buttons. Its pointers are borrowed from the
// widget tree, where the page is the parent of the model and the mappers, so Private deletes none
// of them.
struct CacheSettingsWidget::Private {
    std::weak_ptr<KespDocument> document;
    CacheSettingsModel* model = nullptr;
    QDataWidgetMapper* mapper = nullptr;
    // Separate from `mapper` because a QDataWidgetMapper keeps one mapping per widget, and a path
    // field shows its row both as text and as tool tip.
    QDataWidgetMapper* toolTipMapper = nullptr;
    // This array and the next are both indexed by CacheRow and complete each other: the four
    // database and folder rows are here, the other six in `values`. The remaining entries stay
    // null, so a row has to be looked up in the right array.
    PathRow paths[CacheSettingsModel::Rows] = {};
    QWidget* values[CacheSettingsModel::Rows] = {};
    QToolButton* deleteMedia = nullptr;
    QToolButton* deleteTimeline = nullptr;
    QToolButton* deletePlugins = nullptr;

    // Creates the controls and their layout without touching the model. It has to run before the
    // mappers are set up, since they take the widgets from the two arrays filled here.
    void SetupUi(QWidget* page)
    {
        page->setObjectName(QStringLiteral("CacheSettingsWidget"));
        page->resize(674, 482);
        auto* outer = new QVBoxLayout(page);
        outer->setObjectName(QStringLiteral("verticalLayout"));
        outer->setSpacing(0);
        outer->setContentsMargins(0, 0, 0, 0);
        // This inner widget carries the background and the groups; the outer layout has no margins
        // or spacing, so it fills the page to the edge.
        auto* styled = new QWidget(page);
        styled->setObjectName(QStringLiteral("styledWidget"));
        styled->setProperty("fill-background", QStringLiteral("panel"));
        outer->addWidget(styled);
        auto* layout = new QVBoxLayout(styled);
        layout->setObjectName(QStringLiteral("verticalLayout_2"));

        QGridLayout* media = Group(layout, "groupBoxCacheMedia", "gridLayout_7", Tr("Media"));
        paths[Row::MediaDatabase] = AddPathRow(media, 0, "Database", Tr("Database*:"), Tr("Select File..."));
        paths[Row::MediaFolder] = AddPathRow(media, 1, "Cache", Tr("Cache*:"), Tr("Select Folder..."));
        values[Row::MediaDays] = SpinBox(styled, "spinBoxDays", Tr(" Days"));
        values[Row::MediaDays]->setMinimumSize(100, 24);
        options_form::AddCaption(media, 2, 0, Tr("Keep Unused Files:"), values[Row::MediaDays])
            ->setObjectName(QStringLiteral("labelUnusedFiles"));
        media->addWidget(values[Row::MediaDays], 2, 1);
        deleteMedia = DeleteButton(styled, "toolButtonDeleteCache", Tr("Delete Media Cache"));
        auto* mediaButtons = new QHBoxLayout();
        mediaButtons->addWidget(deleteMedia);
        // Starts at column 3 and spans two, so the button shares the spin box's row and ends at
        // column 4, below the chooser buttons.
        media->addLayout(mediaButtons, 2, 3, 1, 2);
        values[Row::MediaUsage] = ValueLabel(styled, "labelValueUsage");
        options_form::AddCaption(media, 5, 0, Tr("Usage:"), nullptr)->setObjectName(QStringLiteral("labelUsage"));
        media->addWidget(values[Row::MediaUsage], 5, 1);

        QGridLayout* timeline = Group(layout, "groupBoxCacheTimeline", "gridLayout", Tr("Timeline"));
        paths[Row::TimelineDatabase] =
            AddPathRow(timeline, 0, "TimelineDatabase", Tr("Database*:"), Tr("Select File..."));
        paths[Row::TimelineFolder] = AddPathRow(timeline, 2, "TimelineCache", Tr("Cache*:"), Tr("Select Folder..."));
        values[Row::TimelineDays] = SpinBox(styled, "spinBoxTimelineDays", Tr(" Days"));
        values[Row::TimelineDays]->setMinimumSize(100, 24);
        options_form::AddCaption(timeline, 3, 0, Tr("Keep Unused Files:"), values[Row::TimelineDays])
            ->setObjectName(QStringLiteral("labelTimelineUnusedFiles"));
        timeline->addWidget(values[Row::TimelineDays], 3, 1);
        deleteTimeline = DeleteButton(styled, "toolButtonDeleteTimelineCache", Tr("Delete Timeline Cache"));
        auto* timelineButtons = new QHBoxLayout();
        timelineButtons->addWidget(deleteTimeline);
        timeline->addLayout(timelineButtons, 3, 3, 1, 2);
        values[Row::TimelineUsage] = ValueLabel(styled, "labelTimelineValueUsage");
        options_form::AddCaption(timeline, 4, 0, Tr("Usage:"), nullptr)
            ->setObjectName(QStringLiteral("labelTimelineUsage"));
        timeline->addWidget(values[Row::TimelineUsage], 4, 1);
        values[Row::BackgroundCaching] = options_form::AddCheckRow(
            timeline, 5, 0, 1, QStringLiteral("checkBoxUseAutomaticRenderCache"),
            QStringLiteral("labelUseAutomaticRenderCache"), Tr("Create timeline cache in background"));
        values[Row::BackgroundDelay] = SpinBox(styled, "spinBoxRenderCacheDelay", Tr(" seconds"));
        options_form::AddCaption(timeline, 6, 0, Tr("Cache In Background After:"), values[Row::BackgroundDelay])
            ->setObjectName(QStringLiteral("labelRenderCacheDelay"));
        timeline->addWidget(values[Row::BackgroundDelay], 6, 1);

        QGridLayout* plugins = Group(layout, "groupBoxOpenFX", "widgetOpenFX", Tr("OpenFX"));
        plugins->setContentsMargins(11, 11, 11, 11);
        deletePlugins = DeleteButton(styled, "toolButtonDeletePluginCache", Tr("Delete OpenFX Plugins Cache"));
        plugins->addWidget(deletePlugins, 0, 0);

        layout->addStretch(1);
        options_form::AddRestartHint(layout)->setObjectName(QStringLiteral("label"));

        // Lists the controls in the order in which Tab visits them. A new control needs an entry
        // here to get its place in the chain.
        QWidget* order[] = {paths[Row::MediaDatabase].edit,
                            paths[Row::MediaDatabase].button,
                            paths[Row::MediaFolder].edit,
                            paths[Row::MediaFolder].button,
                            values[Row::MediaDays],
                            deleteMedia,
                            paths[Row::TimelineDatabase].edit,
                            paths[Row::TimelineDatabase].button,
                            paths[Row::TimelineFolder].edit,
                            paths[Row::TimelineFolder].button,
                            values[Row::TimelineDays],
                            deleteTimeline,
                            values[Row::BackgroundCaching],
                            values[Row::BackgroundDelay],
                            deletePlugins};
        // setTabOrder links two widgets at a time, so the 15 entries take 14 calls, each starting
        // from the widget that the previous one ended with.
        for (std::size_t i = 1; i < std::size(order); ++i)
            QWidget::setTabOrder(order[i - 1], order[i]);
    }

    // Makes both mappers fill their widgets from the model, so the rows must have been loaded or
    // reset before.
    void Show()
    {
        mapper->toFirst();
        toolTipMapper->toFirst();
    }

    void ChooseDatabase(QWidget* page, Row row, const char* title)
    {
        // A save dialog is used so that a database file that does not exist yet can be named. It
        // opens at the row's current path, and cancelling gives an empty string that leaves the
        // row unchanged.
        const QString chosen =
            QFileDialog::getSaveFileName(page->window(), Tr(title), model->Row(row).toString(),
                                         Tr("Cache databases (*.db)"), nullptr, QFileDialog::DontUseNativeDialog);
        if (!chosen.isEmpty())
            model->setData(model->index(row, 0), QDir::toNativeSeparators(chosen), Qt::EditRole);
    }

    // Storing the folder goes through CacheSettingsModel::setData, which also starts a new
    // measurement for the usage label. A cancelled dialog changes nothing.
    void ChooseFolder(QWidget* page, Row row, const char* title)
    {
        const QString chosen = options_form::ChooseFolder(page, Tr(title), model->Row(row).toString());
        if (!chosen.isEmpty())
            model->setData(model->index(row, 0), QDir::toNativeSeparators(chosen), Qt::EditRole);
    }

    /// Deletes a cache's unused files now (days to keep 0 for the moment) or, while a project
    /// is open and may still use them, at the application's exit.
    template <typename Keeper>
    void DeleteCache(QWidget* page, Keeper* keeper, int (Keeper::*days)() const, void (Keeper::*setDays)(int),
                     void (Keeper::*removeUnused)() const, const char* atExit, const char* now, Row usage)
    {
        // Without a document the button does nothing and asks nothing. The lock also keeps the
        // document alive while the message box runs its own event loop, and `keeper` is a plain
        // pointer obtained from that document.
        const std::shared_ptr<KespDocument> owner = document.lock();
        if (!owner)
            return;
        // With a project open no file is removed here: the keeper's day count is set to 0 and left
        // there, while the stored preference keeps its number.
        if (owner->Project()) {
            if (Confirm(page, atExit) && keeper)
                (keeper->*setDays)(0);
            return;
        }
        if (!Confirm(page, now))
            return;
        if (keeper) {
            const kivo::CursorUtilities::AutoRevertCursor busy(Qt::BusyCursor);
            // The order matters: remember the count, set 0 so that no unused file is young enough
            // to stay, remove, then put the count back. With 30 days the keeper goes from 30 to 0
            // and returns to 30 after the removal.
            const int kept = (keeper->*days)();
            (keeper->*setDays)(0);
            (keeper->*removeUnused)();
            (keeper->*setDays)(kept);
        }
        // Measures from the start even if a measurement of the folder is running, since that one
        // may already have counted files that are now deleted.
        usage == Row::MediaUsage ? model->ComputeMediaUsage() : model->ComputeTimelineUsage();
    }
};

CacheSettingsWidget::CacheSettingsWidget(const std::shared_ptr<KespDocument>& document, QWidget* parent)
    : OptionsSettingsWidget(parent)
    , d(std::make_unique<Private>())
{
    // Every key the page loads is read through one opened store.
    const KespUserPref::SharedStore store;
    d->document = document;
    // The model begins to measure the default folders as soon as it is constructed, before the
    // stored paths are known.
    d->model = new CacheSettingsModel(this);
    d->SetupUi(this);
    LinkLabelsToCheckBoxes(this);
    // The ranges come before the values because a spin box clamps what it is given. A plain
    // QSpinBox starts with 0 to 99, so 200 stored days would turn into 99. The casts hold because
    // SpinBox created these three entries.
    static_cast<QSpinBox*>(d->values[Row::MediaDays])->setRange(0, 365);
    static_cast<QSpinBox*>(d->values[Row::TimelineDays])->setRange(0, 365);
    static_cast<QSpinBox*>(d->values[Row::BackgroundDelay])->setRange(1, 300);

    d->mapper = options_form::CreateMapper(d->model, this);
    d->toolTipMapper = options_form::CreateMapper(d->model, this);
    // The path rows are mapped twice, once for the field's content and once for its tool tip, so
    // that a path too long for the field can still be read in full.
    for (Row row : {Row::MediaDatabase, Row::MediaFolder, Row::TimelineDatabase, Row::TimelineFolder}) {
        options_form::MapRow(d->mapper, d->paths[row].edit, row);
        options_form::MapRow(d->toolTipMapper, d->paths[row].edit, row, "toolTip");
    }
    for (Row row : {Row::MediaDays, Row::TimelineDays, Row::BackgroundCaching, Row::BackgroundDelay})
        options_form::MapRow(d->mapper, d->values[row], row);
    // The usage labels follow their rows as the measurements end.
    d->mapper->addMapping(d->values[Row::MediaUsage], Row::MediaUsage, "text");
    // The property is named because QLabel declares no user property that the mapper could choose
    // by itself.
    d->mapper->addMapping(d->values[Row::TimelineUsage], Row::TimelineUsage, "text");

    const struct {
        Row row;
        // True opens the folder chooser, false the database file dialog.
        bool folder;
        const char* title;
    } choosers[] = {
        {Row::MediaDatabase, false, QT_TRANSLATE_NOOP("CacheSettingsWidget", "Choose media cache database")},
        {Row::MediaFolder, true, QT_TRANSLATE_NOOP("CacheSettingsWidget", "Choose media cache folder path")},
        {Row::TimelineDatabase, false, QT_TRANSLATE_NOOP("CacheSettingsWidget", "Choose timeline cache database")},
        {Row::TimelineFolder, true, QT_TRANSLATE_NOOP("CacheSettingsWidget", "Choose timeline cache folder path")},
    };
    for (const auto& chooser : choosers) {
        // The entry is captured by value because the table is a local that is gone when a click
        // arrives. Its title points to a string literal, which lasts as long as the program.
        connect(d->paths[chooser.row].button, &QToolButton::clicked, this, [this, chooser] {
            chooser.folder ? d->ChooseFolder(this, chooser.row, chooser.title)
                           : d->ChooseDatabase(this, chooser.row, chooser.title);
        });
    }
    // DeleteCache gets the member functions to call as pointers, which lets one template serve
    // this cache and the timeline's although their classes share no interface here. The texts go
    // in untranslated, and Confirm translates the one it shows.
    connect(d->deleteMedia, &QToolButton::clicked, this, [this] {
        // Locked here to reach the keeper. A missing document gives a null keeper, and DeleteCache
        // then returns at its own lock before it asks anything.
        const std::shared_ptr<KespDocument> owner = d->document.lock();
        d->DeleteCache(this, owner ? owner->Tovel().get() : nullptr, &tovel::Tovel::DaysToKeepMediaCacheFiles,
                       &tovel::Tovel::SetDaysToKeepMediaCacheFiles, &tovel::Tovel::RemoveUnusedMediaCacheFiles,
                       QT_TRANSLATE_NOOP("CacheSettingsWidget",
                                         "This will delete all %1 media cache files from your computer when the "
                                         "application exits.\n\nAre you sure you want to continue?"),
                       QT_TRANSLATE_NOOP("CacheSettingsWidget",
                                         "This will delete all %1 media cache files from your computer.\n\nAre you "
                                         "sure you want to continue?"),
                       Row::MediaUsage);
    });
    // Same course as for the media cache, with the timeline's CacheDBManager as the keeper and the
    // timeline's usage row to measure afterwards.
    connect(d->deleteTimeline, &QToolButton::clicked, this, [this] {
        const std::shared_ptr<KespDocument> owner = d->document.lock();
        d->DeleteCache(this, owner ? owner->TimelineCache().get() : nullptr,
                       &ledra::CacheDBManager::DaysToKeepCacheFiles, &ledra::CacheDBManager::SetDaysToKeepCacheFiles,
                       &ledra::CacheDBManager::RemoveUnusedCacheFiles,
                       QT_TRANSLATE_NOOP("CacheSettingsWidget",
                                         "This will delete all %1 timeline cache files from your computer when the "
                                         "application exits.\n\nAre you sure you want to continue?"),
                       QT_TRANSLATE_NOOP("CacheSettingsWidget",
                                         "This will delete all %1 timeline cache files from your computer.\n\nAre you "
                                         "sure you want to continue?"),
                       Row::TimelineUsage);
    });
    // Nothing is deleted at the click: a confirmed request only sets a flag on the plugin manager
    // for the exit. It makes no difference here whether a project is open.
    connect(d->deletePlugins, &QToolButton::clicked, this, [this] {
        if (!Confirm(this,
                     QT_TRANSLATE_NOOP("CacheSettingsWidget",
                                       "This will delete all %1 OpenFX plugin cache files from your computer "
                                       "when the application exits.\n\nAre you sure you want to continue?")))
            return;
        const std::shared_ptr<KespDocument> owner = d->document.lock();
        if (owner && owner->PluginManager())
            owner->PluginManager()->SetDeleteCacheOnExit(true);
    });

    // The values follow the order of CacheRow. The two empty variants hold the places of the usage
    // rows, which the next call fills with "Calculating...".
    d->model->Load({KespUserPref::MediaCacheDB(), KespUserPref::MediaCacheFiles(),
                    KespUserPref::DaysToKeepMediaCacheFiles(), QVariant(), KespUserPref::TimelineCacheDB(),
                    KespUserPref::TimelineCacheFiles(), KespUserPref::DaysToKeepTimelineCacheFiles(), QVariant(),
                    KespUserPref::AutoCacheRenderEnabled(), KespUserPref::AutoCacheRenderDelaySeconds()});
    // Has to follow Load, because it reads the folders from the rows. If a stored folder is the
    // default one, the measurement begun by the model's constructor goes on; otherwise it is
    // replaced.
    d->model->ComputeLoadedUsage();
    d->Show();
}

// Defined where Private is a complete type, which the unique_ptr needs to destroy it.
CacheSettingsWidget::~CacheSettingsWidget() = default;

void CacheSettingsWidget::Commit()
{
    const std::shared_ptr<KespDocument> document = d->document.lock();
    // The four old values are read before anything is written; afterwards the preferences would
    // return the new ones and no change could be seen.
    const int mediaDays = KespUserPref::DaysToKeepMediaCacheFiles();
    const int timelineDays = KespUserPref::DaysToKeepTimelineCacheFiles();
    const bool background = KespUserPref::AutoCacheRenderEnabled();
    const int delay = KespUserPref::AutoCacheRenderDelaySeconds();

    const CacheSettingsModel& model = *d->model;
    // The preferences are written with or without a document; only the steps after the null test
    // need one.
    KespUserPref::SetMediaCacheDB(model.Row(Row::MediaDatabase).toString());
    KespUserPref::SetMediaCacheFiles(model.Row(Row::MediaFolder).toString());
    KespUserPref::SetDaysToKeepMediaCacheFiles(model.Int(Row::MediaDays));
    KespUserPref::SetTimelineCacheDB(model.Row(Row::TimelineDatabase).toString());
    KespUserPref::SetTimelineCacheFiles(model.Row(Row::TimelineFolder).toString());
    KespUserPref::SetDaysToKeepTimelineCacheFiles(model.Int(Row::TimelineDays));
    KespUserPref::SetValue(QStringLiteral("Options"), QStringLiteral("AutoCacheRenderEnabled"),
                           model.Bool(Row::BackgroundCaching));
    KespUserPref::SetAutoCacheRenderDelaySeconds(model.Int(Row::BackgroundDelay));
    if (!document)
        return;

    // Read back from the preferences, as the old value was, so both sides of the comparison come
    // from the same source. Passing on only a changed number also keeps a pending deletion: if the
    // delete button has set the keeper to 0 and the page is committed with 30 days as before, 30
    // equals 30 and the 0 stays.
    const int newMediaDays = KespUserPref::DaysToKeepMediaCacheFiles();
    if (newMediaDays != mediaDays && document->Tovel())
        document->Tovel()->SetDaysToKeepMediaCacheFiles(newMediaDays);
    // The same comparison for the timeline: an unchanged number leaves the cache manager's count
    // alone, a new one replaces whatever count it has.
    const int newTimelineDays = KespUserPref::DaysToKeepTimelineCacheFiles();
    if (newTimelineDays != timelineDays && document->TimelineCache())
        document->TimelineCache()->SetDaysToKeepCacheFiles(newTimelineDays);
    // The reference needs no copy of its own, since the local `document` keeps its owner alive to
    // the end of the function. Without a render manager the two background settings are stored but
    // have nobody to receive them.
    const std::shared_ptr<viewer::RenderManager>& renderManager = document->RenderManager();
    if (!renderManager)
        return;
    // The switch is passed on only when it has changed, so committing other settings does not
    // disturb the render cache.
    const bool newBackground = KespUserPref::AutoCacheRenderEnabled();
    if (newBackground != background)
        renderManager->Cache().SetAutoCacheEnabled(newBackground);
    // The preference is in seconds and is multiplied by 1000 for the render thread: 5 is passed as
    // 5000, and the page's upper limit of 300 as 300000.
    const int newDelay = KespUserPref::AutoCacheRenderDelaySeconds();
    // The thread cancels a running background render and sets its idle timer to the new delay.
    if (newDelay != delay && renderManager->Thread())
        renderManager->Thread()->SetAutoCacheDelay(newDelay * 1000);
}

void CacheSettingsWidget::RestoreDefaults()
{
    // Resets the rows and starts measuring both default folders again, even if a measurement of
    // them is running. The preferences and the engines keep their values until Commit.
    d->model->SetDefaults();
    d->Show();
}

} // namespace kesp::ui::common
