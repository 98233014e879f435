// The effects browser panel over a real document, a real plug-in manager and preset folders on
// disk, shown in a window and driven as the user would.

#include "dazezov/DazezovPanelTreeWidget.h"

#include "common/KespSignals.h"
#include "common/ShortcutsController.h"
#include "common/application/KespDocument.h"
#include "common/rows/TreeItem.h"
#include "common/settings/DazezovFavoritesManager.h"
#include "common/settings/KespUserPref.h"
#include "dazezov/DazezovActions.h"
#include "dazezov/EffectTreeItemDelegate.h"
#include "dazezov/EffectTreeItemModel.h"
#include "engines/kivo/AnimatedThumbnail.h"
#include "engines/kivo/IntegerComboBox.h"
#include "engines/zelk/BuiltInEffects.h"
#include "engines/zelk/PluginManager.h"
#include "inspector/DazezovPropertyTree.h"
#include "inspector/PropertyTreeFilterProxyModel.h"
#include "platform/RegistryHives.h"
#include "platform/RegistryKey.h"
#include "support/BoxAnswerer.h"
#include "support/FileDialogAnswer.h"
#include "support/TempFolder.h"

#include <QAction>
#include <QApplication>
#include <QDataStream>
#include <QFile>
#include <QFileDialog>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMimeData>
#include <QSettings>
#include <QSignalSpy>
#include <QTest>
#include <QToolButton>

#include <gtest/gtest.h>

using kesp::ui::common::KespDocument;
using kesp::ui::common::KespSignals;
using kesp::ui::common::KespUserPref;
using kesp::ui::common::TreeItem;
using kesp::ui::effects::DazezovPanelTreeWidget;
using kesp::ui::effects::EffectTreeItemModel;
using qvtl::QvID;

namespace {

// Builds a minimal preset file as text. The body element follows `type`: "3D" gets a DazezovPreset
// with a Version attribute, and another value gets one without it. The root claims visual content
// for both.
QString PresetText(const QString& type, const QString& id = QString())
{
    QString text =
        QString("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<Preset Type=\"%1\" Version=\"1\" Editable=\"1\" "
                "HasVisualDazezov=\"1\" HasAudioDazezov=\"0\" HasGeometryDazezov=\"0\" "
                "HasBehaviorDazezov=\"0\" HasCompositeShotOnly=\"0\">")
            .arg(type);
    // With no `id` the element is left out altogether, which is how a preset without an identifier
    // looks on disk. Most tests here rely on that default.
    if (!id.isEmpty())
        text += "<ID>" + id + "</ID>";
    text += type == "3D" ? "<DazezovPreset Version=\"1\"/></Preset>" : "<DazezovPreset/></Preset>";
    return text;
}

// Creates the missing parent folders first, since QFile does not make them, and replaces a file
// that exists. A failed ASSERT_TRUE leaves only this helper: the calling test is marked as failed
// but carries on. The file is closed when `file` goes out of scope, so its content is on disk when
// the function returns.
void WriteFile(const QString& path, const QString& text)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(text.toUtf8());
}

// Fixture with a fresh temp folder, document and plug-in manager for each test. The application
// names and the registry overrides are process-wide, so SetUp redirects them and TearDown puts
// them back. The panel is not built by SetUp: a test calls Show() itself, and can first add files
// or change the manager, so that the panel meets that state while it is being built.
class EffectsBrowser : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The names are kept before they are overwritten, because TearDown has to restore them for
        // the tests that follow in the same process.
        organisation = QCoreApplication::organizationName();
        application = QCoreApplication::applicationName();
        QCoreApplication::setOrganizationName("Tessaro");
        QCoreApplication::setApplicationName("Zavora Dazezov");
        // A default QSettings finds its store through the organisation and application names, so
        // this must come after they are set. It drops what an earlier test left in the "Plugins"
        // group.
        QSettings().remove("Plugins");
        // The redirection has to be in place before the LocalMachine key is created further down.
        kesp::platform::RegistryHives::SetMachineFolder(folder.Path("machine"));
        kesp::platform::RegistryHives::SetElevatedOverride(1);
        KespUserPref::SetValue("Options", "PresetsPath", folder.Path("user"));
        kesp::platform::RegistryKey key;
        ASSERT_EQ(key.Create(kesp::platform::RegistryHive::LocalMachine, "SOFTWARE\\Tessaro\\Zavora Dazezov\\Paths"),
                  kesp::platform::RegistryStatus::Ok);
        ASSERT_EQ(key.WriteString("Presets", folder.Path("installed")), kesp::platform::RegistryStatus::Ok);
        // Three presets lie in the user folder, one of them in a sub-folder, and one lies in the
        // installed folder. The item counts that the tests expect include these four, so a further
        // file here changes "29 item(s)" and "30 item(s)".
        WriteFile(folder.Path("user/Wave.cvpr"), PresetText("3D"));
        WriteFile(folder.Path("user/Glow.cvpr"), PresetText("2D"));
        WriteFile(folder.Path("user/Mine/Deep.cvpr"), PresetText("3D"));
        WriteFile(folder.Path("installed/Old.CVPR"), PresetText("3D"));
        QDir().mkpath(folder.Path("installed/Empty"));

        for (const auto& plugin : kesp::zelk::BuiltInEffects::Create())
            plugins->AddPlugin(plugin);
        ofx = std::make_shared<kesp::zelk::EffectPlugin>(QvID::Generate(), L"Foreign Glow",
                                                         kesp::ledra::AbstractPlugin::VisualEffect, 1,
                                                         std::vector<kesp::zelk::ParameterDefinition>{}, nullptr);
        // The details mark this plug-in as OpenFX. That gives it a kind apart from the plain
        // visual effects, which the type filter test depends on.
        kesp::zelk::PluginDetails details;
        details.category = L"Stylize";
        details.ofx = true;
        ofx->SetDetails(details);
        plugins->AddPlugin(ofx);
        wipe = std::make_shared<kesp::zelk::EffectPlugin>(QvID::Generate(), L"Wipe",
                                                          kesp::ledra::AbstractPlugin::VisualTransition, 1,
                                                          std::vector<kesp::zelk::ParameterDefinition>{}, nullptr);
        plugins->AddPlugin(wipe);
        // The manager is handed over once it is filled, so a panel built from the document finds
        // the plug-ins at once.
        document->SetPluginManager(plugins);
        document->SetShortcutsController(kesp::ui::common::ShortcutsController::Create(5000, true));
    }
    void TearDown() override
    {
        // The panel goes first, while the names and the machine folder it was built with are still
        // in force.
        panel.reset();
        kesp::platform::RegistryHives::SetMachineFolder(QString());
        kesp::platform::RegistryHives::SetElevatedOverride(-1);
        QCoreApplication::setOrganizationName(organisation);
        QCoreApplication::setApplicationName(application);
    }
    // Builds the panel from the document as it stands now. Waiting for the window to be exposed
    // matters for checks such as isVisible() on a child. As in WriteFile, a failure here ends the
    // helper and not the test.
    void Show()
    {
        panel = std::make_unique<DazezovPanelTreeWidget>(document);
        panel->setGeometry(1400, 100, 300, 600);
        panel->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(panel.get()));
    }
    // The model of the view is the filtered and sorted proxy, so rows and their order are those on
    // screen. Its indexes are not those of panel->Model(): they must go through mapToSource()
    // before they are given to that model.
    QAbstractItemModel* Shown() const { return panel->Tree()->model(); }
    /// Labels of the shown rows under `parent`, in view order.
    QStringList Labels(const QModelIndex& parent = QModelIndex()) const
    {
        // An invalid `parent` stands for the root. Labels(At(path)) for a path that is not shown
        // therefore lists the top rows, not an empty list.
        QStringList labels;
        for (int r = 0; r < Shown()->rowCount(parent); ++r)
            labels << Shown()->index(r, 0, parent).data(EffectTreeItemModel::LabelRole).toString();
        return labels;
    }
    /// The shown row of a label path, e.g. {"Blur & Sharpen", "Gaussian Blur"}.
    QModelIndex At(const QStringList& path) const
    {
        // Walks down from the root, one label per level. For {"Presets", "Mine", "Deep"} it finds
        // "Presets" among the top rows, "Mine" among its children and "Deep" among those. Of two
        // siblings with the same label the first is taken, and an empty path gives an invalid
        // index.
        QModelIndex at;
        for (const QString& label : path) {
            const int row = Labels(at).indexOf(label);
            // One missing label ends the walk with an invalid index, so the tests use isValid() to
            // ask whether a row is shown at this moment.
            if (row < 0)
                return QModelIndex();
            at = Shown()->index(row, 0, at);
        }
        return at;
    }
    /// Every shown label, depth first.
    QStringList AllLabels(const QModelIndex& parent = QModelIndex()) const
    {
        // Each label is followed by those of its whole subtree, so contains() on the result finds
        // a row at whatever depth it sits.
        QStringList labels;
        for (int r = 0; r < Shown()->rowCount(parent); ++r) {
            const QModelIndex at = Shown()->index(r, 0, parent);
            labels << at.data(EffectTreeItemModel::LabelRole).toString() << AllLabels(at);
        }
        return labels;
    }
    // Types a search and checks that it takes effect with a delay. The list is read 150 ms after
    // the text is set and again 250 ms later, and the two must differ. The caller therefore has to
    // pass a text that changes what is shown, since a search that leaves the list as it was would
    // fail here. An empty text skips the comparison.
    void Search(const QString& text)
    {
        auto* line = panel->findChild<QLineEdit*>("lineEdit");
        line->setText(text);
        // Not yet before the delay, at once after it.
        QTest::qWait(150);
        const QStringList early = AllLabels();
        QTest::qWait(250);
        if (!text.isEmpty()) {
            EXPECT_NE(early, AllLabels()) << text.toStdString();
        }
    }

    // Members are destroyed in reverse order, so the folder, declared first, outlives the
    // plug-ins, the document and the panel that work with its files.
    zdtest::TempFolder folder;
    QString organisation, application;
    std::shared_ptr<KespDocument> document = std::make_shared<KespDocument>();
    std::shared_ptr<kesp::zelk::PluginManager> plugins = std::make_shared<kesp::zelk::PluginManager>();
    std::shared_ptr<kesp::zelk::EffectPlugin> ofx, wipe;
    // Null until Show() has run. Tests that read rows or look for child widgets must call it
    // first.
    std::unique_ptr<DazezovPanelTreeWidget> panel;
};

TEST_F(EffectsBrowser, TheFormHasItsNamesPropertiesAndTexts)
{
    Show();
    struct Case {
        const char* name;
        const char* property;
        QVariant value;
    };
    const std::vector<Case> cases = {
        {"DazezovPanelTreeWidget", "fill-background", "panel"},
        {"lineEdit", "placeholderText", "Search in Dazezov"},
        {"comboBoxFilter", "toolTip", "Filter"},
        {"toolButtonSortOrder", "toolTip", "Sort Ascending/Descending"},
        {"toolButtonSortOrder", "special-style", "sort"},
        {"toolButtonSortOrder", "checked", true},
        {"toolButtonMenu", "toolTip", "Dazezov Options"},
        {"toolButtonMenu", "icon-image", "menu"},
        {"labelPreview", "toolTip", "Loading plugins"},
        {"labelPreview", "special-style", "media-thumbnail"},
        {"labelItems", "special-style", "counter"},
        {"treeView", "dragEnabled", true},
        {"topWidget", "objectName", "topWidget"},
        {"filterBoxWidget", "objectName", "filterBoxWidget"},
        {"bottomWidget", "objectName", "bottomWidget"},
    };
    // property() returns an invalid QVariant for a name the object does not know, so a missing
    // property fails the comparison just as a wrong value does. The rows that check "objectName"
    // prove that the widget exists, as it was found by that very name.
    for (const Case& c : cases) {
        // findChild() searches the descendants and not the object itself, so the panel is taken
        // directly.
        QObject* object =
            std::string(c.name) == "DazezovPanelTreeWidget" ? panel.get() : panel->findChild<QObject*>(c.name);
        ASSERT_TRUE(object) << c.name;
        EXPECT_EQ(object->property(c.property), c.value) << c.name << "." << c.property;
    }
    // With the tree as focus proxy, giving the panel the keyboard focus puts it in the tree.
    EXPECT_EQ(panel->focusProxy(), panel->Tree());
    EXPECT_TRUE(panel->Tree()->isHeaderHidden());
    auto* filter = panel->findChild<kesp::ui::kivo::IntegerComboBox*>("comboBoxFilter");
    QStringList entries;
    for (int i = 0; i < filter->count(); ++i)
        entries << filter->itemText(i);
    // The whole list is compared, so the order of the entries counts as well as their texts.
    // Selecting index 0 later in this file relies on "Show All" being first.
    EXPECT_EQ(entries,
              (QStringList{"Show All", "3D Dazezov", "2D Dazezov", "Audio Dazezov", "2D Presets", "3D Presets",
                           "2D Transitions", "Audio Transitions", "Geometry Dazezov", "Behaviors"}));
    EXPECT_EQ(panel->findChild<QToolButton*>("toolButtonMenu")->menu(), panel->Actions()->Menu());
}

TEST_F(EffectsBrowser, ListsEffectsThe3DEffectsAndEveryPresetInOrder)
{
    Show();
    const QStringList top = Labels();
    // Stops the test before last() is called on a list that could be empty.
    ASSERT_GE(top.size(), 4);
    EXPECT_EQ(top.mid(0, 2), (QStringList{"Favorites", "Recents"}));
    EXPECT_EQ(top.last(), "Presets");
    EXPECT_TRUE(At({"Blur & Sharpen", "Gaussian Blur"}).isValid());
    // Both the content and the ascending order of a folder are checked by comparing the full list.
    EXPECT_EQ(Labels(At({"Particles & Simulation"})), (QStringList{"Muzzle Flash", "Particles"}));
    EXPECT_EQ(Shown()->rowCount(At({"Deprecated", "Quick 3D"})), 10);
    EXPECT_TRUE(At({"Presets", "Mine", "Deep"}).isValid());
    EXPECT_TRUE(At({"Presets", "Wave"}).isValid());
    EXPECT_TRUE(At({"Presets", "Glow"}).isValid());
    EXPECT_TRUE(At({"Presets", "Old"}).isValid()) << "an installed preset, its suffix in any case";
    // SetUp created this folder with nothing in it, so its absence comes from showing the panel.
    EXPECT_FALSE(QFileInfo::exists(folder.Path("installed/Empty"))) << "an empty installed folder goes";
    // 13 plug-ins (eleven built in, two added here), 12 built-in 3D effects, 4 presets.
    EXPECT_EQ(panel->findChild<QLabel*>("labelItems")->text(), "29 item(s)");
    EXPECT_EQ(Labels(At({"Transitions"})), (QStringList{"Cross Dissolve", "Crossfade", "Wipe"}));
    EXPECT_TRUE(At({"Color Correction", "Curves"}).isValid());
    EXPECT_TRUE(At({"Color Correction", "Color Wheels"}).isValid());
    EXPECT_TRUE(At({"Color Correction", "Levels"}).isValid());

    // Descending keeps the special folders where they are.
    panel->findChild<QToolButton*>("toolButtonSortOrder")->click();
    // The sort button starts checked, which is ascending, so one click gives the descending order.
    const QStringList down = Labels();
    EXPECT_EQ(down.mid(0, 2), (QStringList{"Recents", "Favorites"})) << "still first, between themselves reversed";
    // "Presets" is last in both directions, while the rows inside ordinary folders do turn round,
    // as the next check shows.
    EXPECT_EQ(down.last(), "Presets");
    EXPECT_EQ(Labels(At({"Particles & Simulation"})), (QStringList{"Particles", "Muzzle Flash"}));
}

TEST_F(EffectsBrowser, SearchAndTypeFilter)
{
    Show();
    Search("blur");
    EXPECT_TRUE(At({"Blur & Sharpen", "Gaussian Blur"}).isValid());
    // The folder disappears along with its contents, because nothing in it matches "blur".
    EXPECT_FALSE(At({"Color Correction"}).isValid());
    Search("quick");
    EXPECT_EQ(Shown()->rowCount(At({"Deprecated", "Quick 3D"})), 10) << "a folder's name finds its contents";
    // The search is cleared first, so that what is hidden below is the work of the type filter
    // alone.
    Search("");

    auto* filter = panel->findChild<kesp::ui::kivo::IntegerComboBox*>("comboBoxFilter");
    // The entry is looked up by its stored number and not by its position. The numbers are the
    // drag kinds of the model: 2 for a plain visual effect, 6 for a visual transition, 8 for a
    // geometry effect.
    filter->setCurrentIndex(filter->findData(2));
    // Returns to the event loop for a moment, so that the new filter can be applied before the
    // labels are read.
    QTest::qWait(50);
    QStringList shown = AllLabels();
    EXPECT_TRUE(shown.contains("Gaussian Blur"));
    EXPECT_FALSE(shown.contains("Foreign Glow")) << "OpenFX effects have a kind of their own";
    EXPECT_FALSE(shown.contains("Gain"));
    filter->setCurrentIndex(filter->findData(6));
    QTest::qWait(50);
    shown = AllLabels();
    EXPECT_TRUE(shown.contains("Cross Dissolve"));
    EXPECT_TRUE(shown.contains("Wipe"));
    EXPECT_FALSE(shown.contains("Crossfade")) << "the audio transition is of another kind";
    EXPECT_FALSE(shown.contains("Gaussian Blur"));
    // No plug-in in this fixture is a geometry effect. "Gain" was hidden under kind 2, so its
    // return shows that the filter has been lifted and not merely switched to another kind.
    filter->setCurrentIndex(filter->findData(8));
    QTest::qWait(50);
    EXPECT_TRUE(AllLabels().contains("Gain")) << "a kind without rows lifts the filter";
    filter->setCurrentIndex(0);
}

TEST_F(EffectsBrowser, DoubleClickInsertsOnlyEffects)
{
    Show();
    // Records each insertion request, so that both the number of requests and their contents can
    // be checked.
    std::vector<std::pair<kesp::ledra::PluginPtr, QvID>> inserted;
    QObject::connect(
        document->Signals().get(), &KespSignals::InsertEffectOnTimeline,
        [&](const kesp::ledra::PluginPtr& plugin, const QvID& target) { inserted.emplace_back(plugin, target); });
    for (const QStringList& path : {QStringList{"Wipe"}, QStringList{"Blur & Sharpen"}, QStringList{"Presets", "Wave"},
                                    QStringList{"Particles & Simulation", "Particles"}}) {
        const QModelIndex at = At(path);
        ASSERT_TRUE(at.isValid()) << path.join("/").toStdString();
        panel->InsertEffect(at);
    }
    // A category folder, a preset and a 3D effect were among the rows handed straight to
    // InsertEffect(), and none may lead to a request.
    EXPECT_TRUE(inserted.empty());
    // This time the signal of the tree is emitted instead of calling InsertEffect(), so its
    // connection to the panel is covered too.
    emit panel->Tree()->doubleClicked(At({"Blur & Sharpen", "Gaussian Blur"}));
    ASSERT_EQ(inserted.size(), 1u);
    EXPECT_EQ(inserted[0].first->ID(), kesp::zelk::BuiltInEffects::GaussianBlurID);
    // A null target means that the request names no particular place to insert at.
    EXPECT_TRUE(inserted[0].second.IsNull());
}

TEST_F(EffectsBrowser, ImportMakesUniqueNamesAndReportsFailuresOnce)
{
    // Written before Show(). Together with the "Wave" of SetUp it takes the first two names, so an
    // imported "Wave" must become "Wave(2)".
    WriteFile(folder.Path("user/Wave(1).cvpr"), PresetText("3D"));
    Show();
    zdtest::TempFolder source;
    WriteFile(source.Path("Wave.cvpr"), PresetText("3D"));
    // An element that is never closed, so this preset cannot be read as XML.
    WriteFile(source.Path("Broken.cvpr"), "<Preset");
    zdtest::BoxAnswerer answerer(QMessageBox::Ok);
    zdtest::AnswerFileDialog(
        [&](QFileDialog* dialog) {
            // Answered once it is on screen: a dialog closed before it is mapped upsets the X server.
            EXPECT_TRUE(QTest::qWaitForWindowExposed(dialog));
            // Selecting a file by its full path brings the dialog to the source folder. The two
            // quoted names that follow are then resolved there and chosen together.
            dialog->selectFile(source.Path("Wave.cvpr"));
            zdtest::AcceptFileName(dialog, "\"Wave.cvpr\" \"Broken.cvpr\"");
        },
        [&] { panel->ImportPresets(); });
    EXPECT_TRUE(QFileInfo::exists(folder.Path("user/Wave(2).cvpr")));
    EXPECT_TRUE(At({"Presets", "Wave(2)"}).isValid());
    // The import of the good file is not undone by the broken one, and the batch ends with a
    // single message.
    EXPECT_EQ(answerer.texts, QStringList{"One or more presets failed to import."});
    EXPECT_FALSE(QFileInfo::exists(folder.Path("user/Broken.cvpr"))) << "a refused copy is not kept";
    // "Glow" exists and "Glow(1)" does not, so 1 is the first free number. The path comes back
    // with native separators, so the expected value has to be converted as well.
    EXPECT_EQ(DazezovPanelTreeWidget::UniqueFilePath(folder.Path("user/Glow.cvpr")),
              QDir::toNativeSeparators(folder.Path("user/Glow(1).cvpr")));
}

TEST_F(EffectsBrowser, RemovalAsksAndKeepsWhatCannotBeDeleted)
{
    Show();
    // Replaces the selection with whole rows. The paths are looked up at each call, because a
    // removal changes the rows and an index kept from before could be stale.
    auto select = [&](const std::vector<QStringList>& paths) {
        panel->Tree()->selectionModel()->clearSelection();
        for (const QStringList& path : paths)
            panel->Tree()->selectionModel()->select(At(path), QItemSelectionModel::Select | QItemSelectionModel::Rows);
    };
    {
        select({{"Presets", "Wave"}});
        zdtest::BoxAnswerer no(QMessageBox::No);
        panel->RemoveSelected();
        // One selected preset gives the singular question. The blocks below select two and get the
        // plural.
        EXPECT_EQ(no.texts, QStringList{"Are you sure you want to delete this preset? You cannot undo this action."});
        EXPECT_TRUE(QFileInfo::exists(folder.Path("user/Wave.cvpr")));
    }
    {
        // A mixed selection removes only its presets.
        select({{"Presets", "Wave"}, {"Blur & Sharpen", "Gaussian Blur"}, {"Presets", "Old"}});
        zdtest::BoxAnswerer yes(QMessageBox::Yes);
        panel->RemoveSelected();
        EXPECT_EQ(yes.texts.value(0), "Are you sure you want to delete these presets? You cannot undo this action.");
        EXPECT_FALSE(QFileInfo::exists(folder.Path("user/Wave.cvpr")));
        EXPECT_FALSE(At({"Presets", "Wave"}).isValid());
        EXPECT_TRUE(At({"Blur & Sharpen", "Gaussian Blur"}).isValid());
    }
    {
        // A file that cannot be deleted (now a folder with content) keeps its row; one message.
        ASSERT_TRUE(QFile::remove(folder.Path("user/Mine/Deep.cvpr")));
        // Turns the path of the preset into a folder: WriteFile creates "Deep.cvpr" as the parent
        // of "inside". Deleting it as a file then fails, without any change of permissions.
        WriteFile(folder.Path("user/Mine/Deep.cvpr/inside"), "x");
        select({{"Presets", "Mine", "Deep"}, {"Presets", "Glow"}});
        zdtest::BoxAnswerer yes(QMessageBox::Yes);
        panel->RemoveSelected();
        EXPECT_TRUE(At({"Presets", "Mine", "Deep"}).isValid()) << "its file is still there";
        // The preset that failed does not keep the other from being removed, whichever comes
        // first.
        EXPECT_FALSE(At({"Presets", "Glow"}).isValid());
        EXPECT_EQ(yes.texts,
                  (QStringList{"Are you sure you want to delete these presets? You cannot undo this action.",
                               "One or more presets failed to delete."}));
    }
}

TEST_F(EffectsBrowser, TheIndicatorFollowsLoadingAndARebuildWritesNoPreset)
{
    // Set before Show(), so the panel has to pick up the loading state while it is built, without
    // a signal.
    plugins->SetLoading(true);
    Show();
    auto* indicator = panel->findChild<kesp::ui::kivo::AnimatedThumbnail*>("labelPreview");
    EXPECT_TRUE(indicator->isVisible());
    EXPECT_TRUE(indicator->IsAnimated());
    // Read after Show(), because the first listing may itself write identifiers into presets that
    // have none. What is compared is the state before and after the rebuild. The lambda closes the
    // file before the rebuild starts.
    const QByteArray before = [&] {
        QFile file(folder.Path("user/Wave.cvpr"));
        file.open(QIODevice::ReadOnly);
        return file.readAll();
    }();
    // The flag is cleared before the signal goes out, so a receiver that asks the manager finds
    // loading finished.
    plugins->SetLoading(false);
    emit document->Signals()->PluginListChanged(true);
    EXPECT_FALSE(indicator->isVisible());
    EXPECT_FALSE(indicator->IsAnimated());
    QFile file(folder.Path("user/Wave.cvpr"));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    // The rebuild lists the same presets again. If it took their own identifiers for taken ones,
    // it would write new ones, and the bytes would differ.
    EXPECT_EQ(file.readAll(), before);
    EXPECT_TRUE(At({"Presets", "Wave"}).isValid());
}

TEST_F(EffectsBrowser, InsertedPresetsAppearInTheirFolderOnce)
{
    Show();
    WriteFile(folder.Path("user/New/Fresh.cvpr"), PresetText("3D"));
    // The file is announced by its path. The "New" folder is not in the tree yet and has to be
    // made along with the row.
    emit document->Signals()->PresetInserted(folder.Path("user/New/Fresh.cvpr"));
    EXPECT_TRUE(At({"Presets", "New", "Fresh"}).isValid());
    // The 29 rows of the fixture and this one. The folder itself is not counted.
    EXPECT_EQ(panel->findChild<QLabel*>("labelItems")->text(), "30 item(s)");
    // Saved over: the row is replaced, not doubled.
    emit document->Signals()->PresetInserted(folder.Path("user/New/Fresh.cvpr"));
    EXPECT_EQ(Labels(At({"Presets", "New"})), QStringList{"Fresh"});
    EXPECT_EQ(panel->findChild<QLabel*>("labelItems")->text(), "30 item(s)");
}

TEST_F(EffectsBrowser, FavouritesAndRecentsFromThePanel)
{
    Show();
    QModelIndex blur = At({"Blur & Sharpen", "Gaussian Blur"});
    panel->Tree()->selectionModel()->select(blur, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    panel->ChangeFavoritesOfSelection(true);
    EXPECT_EQ(Labels(At({"Favorites"})), QStringList{"Gaussian Blur"});
    // Goes through the manager of the document and not through the panel, which has to follow the
    // change by itself.
    document->DazezovFavoritesManager()->AddRecent(kesp::zelk::BuiltInEffects::GaussianBlurID);
    EXPECT_EQ(Labels(At({"Recents"})), QStringList{"Gaussian Blur"});
    panel->Actions()->ClearRecentsAction()->trigger();
    EXPECT_TRUE(Labels(At({"Recents"})).isEmpty());

    // A new run reads the favourite back.
    panel.reset();
    // A new document stands for the next run. It gets the same plug-ins, so the stored identifier
    // can be matched to a row again. The old panel was destroyed just before, while its document
    // still existed.
    document = std::make_shared<KespDocument>();
    document->SetPluginManager(plugins);
    Show();
    EXPECT_EQ(Labels(At({"Favorites"})), QStringList{"Gaussian Blur"});
    EXPECT_TRUE(Labels(At({"Recents"})).isEmpty());
    // The earlier index belonged to the model of the panel that is gone, so it has to be looked up
    // again.
    blur = At({"Blur & Sharpen", "Gaussian Blur"});

    // Two visual effects dragged together carry both identifiers.
    std::unique_ptr<QMimeData> data(
        panel->Model()->mimeData({panel->Tree()->FilterProxyModel()->mapToSource(blur),
                                  panel->Tree()->FilterProxyModel()->mapToSource(At({"Channel", "Invert"}))}));
    ASSERT_TRUE(data);
    // The format name ends with the application version, so it is put together here and not
    // written out.
    const QString format = "application/kesp-effects-resource-visualeffect-" + QCoreApplication::applicationVersion();
    ASSERT_TRUE(data->hasFormat(format));
    // The payload is a 32-bit count followed by that many identifiers as text, in the order of the
    // rows passed in.
    QDataStream in(data->data(format));
    qint32 count = 0;
    QString first, second;
    in >> count >> first >> second;
    EXPECT_EQ(count, 2);
    EXPECT_EQ(first, QString::fromStdString(kesp::zelk::BuiltInEffects::GaussianBlurID.ToStdString()));
    EXPECT_EQ(second, QString::fromStdString(kesp::zelk::BuiltInEffects::InvertID.ToStdString()));
}

TEST_F(EffectsBrowser, TheFavouriteStarAsksForTheSelectionOrItsRowAlone)
{
    Show();
    auto* tree = panel->Tree();
    auto* delegate = panel->Delegate();
    const std::vector<QModelIndex> rows = {At({"Color Correction", "Brightness & Contrast"}),
                                           At({"Color Correction", "Hue & Saturation"}),
                                           At({"Blur & Sharpen", "Gaussian Blur"}), At({"Channel", "Invert"})};
    // Selects the first three rows and leaves "Invert" out. The two halves of the test depend on
    // that difference.
    for (int i = 0; i < 3; ++i)
        tree->selectionModel()->select(rows[i], QItemSelectionModel::Select | QItemSelectionModel::Rows);
    QSignalSpy asked(delegate, &kesp::ui::effects::EffectTreeItemDelegate::RequestFavoriteDataChange);
    // Opens the editor of the favourite column, which is column 2, for a row given by its first
    // column. The caller owns the widget, and the cell is returned with it because the delegate
    // needs the same index again.
    auto star = [&](const QModelIndex& row) {
        const QModelIndex cell = row.sibling(row.row(), 2);
        QWidget* editor = delegate->createEditor(tree->viewport(), QStyleOptionViewItem(), cell);
        auto* button = qobject_cast<QToolButton*>(editor);
        EXPECT_TRUE(button);
        return std::make_pair(std::unique_ptr<QWidget>(editor), cell);
    };
    auto [first, firstCell] = star(rows[1]);
    auto* button = qobject_cast<QToolButton*>(first.get());
    delegate->setEditorData(button, firstCell);
    EXPECT_EQ(button->toolTip(), "Add to Favorites");
    button->setChecked(true);
    delegate->setModelData(button, Shown(), firstCell);
    ASSERT_EQ(asked.count(), 1);
    // The star belongs to one selected row, yet the request covers the three selected ones. The
    // value sent with it is the checked state of the button.
    EXPECT_EQ(asked[0][0].value<QModelIndexList>().size(), 3) << "the whole selection";
    EXPECT_TRUE(asked[0][1].toBool());
    // The delegate was given an index of the proxy, but the request carries indexes of the source
    // model, which ChangeFavorites() below can take as they are.
    for (const QModelIndex& source : asked[0][0].value<QModelIndexList>())
        EXPECT_EQ(source.model(), panel->Model());

    auto [other, otherCell] = star(rows[3]);
    delegate->setModelData(other.get(), Shown(), otherCell);
    ASSERT_EQ(asked.count(), 2);
    ASSERT_EQ(asked[1][0].value<QModelIndexList>().size(), 1) << "an unselected row alone";
    EXPECT_EQ(panel->Model()->data(
                  asked[1][0].value<QModelIndexList>()[0].sibling(asked[1][0].value<QModelIndexList>()[0].row(), 0)),
              "Invert");

    // The tool tip follows a change made elsewhere.
    panel->Model()->ChangeFavorites({asked[0][0].value<QModelIndexList>()[0]}, true);
    delegate->setEditorData(button, firstCell);
    // The row changed above is the first of the request, which need not be the row of this button.
    // The expected text is therefore taken from the model and not fixed.
    EXPECT_EQ(button->toolTip(),
              panel->Model()->IsFavoriteItem(tree->ItemFromIndex(firstCell).get()) ? "Remove from Favorites"
                                                                                   : "Add to Favorites");
    // Folders get no star.
    const QModelIndex folderRow = At({"Channel"});
    EXPECT_EQ(delegate->createEditor(tree->viewport(), QStyleOptionViewItem(), folderRow.sibling(folderRow.row(), 2)),
              nullptr);
}

TEST_F(EffectsBrowser, TheRenameEditorOpensOncePerRequestAndRefusesBadNames)
{
    Show();
    auto* tree = panel->Tree();
    auto* delegate = panel->Delegate();
    const QModelIndex wave = At({"Presets", "Wave"});
    ASSERT_TRUE(wave.isValid());
    EXPECT_EQ(delegate->createEditor(tree->viewport(), QStyleOptionViewItem(), wave), nullptr) << "no request yet";
    // The request is set on the row at 0, 0 and not on the preset. It belongs to the model as a
    // whole, and the next rename editor to be created uses it up.
    panel->Model()->setData(panel->Model()->index(0, 0), true, EffectTreeItemModel::RenameRequestedRole);
    std::unique_ptr<QWidget> editor(delegate->createEditor(tree->viewport(), QStyleOptionViewItem(), wave));
    auto* line = qobject_cast<QLineEdit*>(editor.get());
    ASSERT_TRUE(line);
    delegate->setEditorData(line, wave);
    EXPECT_EQ(line->text(), "Wave");
    EXPECT_EQ(delegate->createEditor(tree->viewport(), QStyleOptionViewItem(), wave), nullptr) << "used up";

    // An invalid name renames nothing.
    line->setText("bad/name");
    int pos = 0;
    QString text = line->text();
    // validate() takes its text and position by reference and may change them, so it works on a
    // copy.
    line->validator()->validate(text, pos);
    delegate->setModelData(line, Shown(), wave);
    EXPECT_TRUE(QFileInfo::exists(folder.Path("user/Wave.cvpr")));
    // The editor and the index are still usable after the refused name, so a second attempt needs
    // no new request.
    line->setText("Ripple");
    text = line->text();
    line->validator()->validate(text, pos);
    delegate->setModelData(line, Shown(), wave);
    EXPECT_TRUE(QFileInfo::exists(folder.Path("user/Ripple.cvpr")));
    EXPECT_FALSE(QFileInfo::exists(folder.Path("user/Wave.cvpr")));
}

} // namespace
