#pragma once

#include "common/ModelObserverAdaptor.h"
#include "engines/ledra/text/FontCache.h"
#include "shell/WindowSystemModel.h"

#include <QPointer>
#include <QWidget>

#include <functional>
#include <memory>
#include <set>
#include <string>

class QAction;
class QMenu;
class QToolButton;

namespace kesp::ledra {
class FontCache;
}

namespace kesp::ui::exporter {
class ExportTimelineMenu;
}

namespace kesp::ui::kivo {
class ElidedLabel;
class SliderCheckBoxWidget;
} // namespace kesp::ui::kivo

namespace kesp::ui::media {
class MediaImportMenu;
class MediaRecordMenu;
} // namespace kesp::ui::media

namespace kesp::ui::common {

class ElidedToolButton;
class KespMenuBar;
class PluginActionMenu;
class RecentProjectsMenu;
class WindowMenu;

/// The strip at the top of the main window: the menu bar (File, Edit, Dazezov, Window, Export,
/// Help and, with the "EnableDebugOptions" setting, Debug) followed on the effects screen by a thin
/// separator and the "Learn" toggle. The header owns the actions of the File, Edit, Help and
/// Debug menus; the main window wires New, Open, Save, Save As, Project Settings, the Import and
/// Record submenus, the Window menu and the edit-screen button itself.
///
/// Until a window-system model is attached, every entry is present but inert. Attaching one runs
/// the set-up once: shortcuts, the document's undo and redo actions in the Edit menu, the effect
/// menu, the debug entries and the menu event filter that routes the Edit entries to the focused
/// panel. A press on the header's own background moves the window (the window manager's move)
/// and a double click there maximises or restores it. GUI thread only.
class WindowHeaderWidget : public QWidget, public ModelObserverAdaptor<WindowSystemModel> {
    Q_OBJECT

public:
    explicit WindowHeaderWidget(QWidget* parent = nullptr);
    ~WindowHeaderWidget() override;

    void ModelChanged(const std::shared_ptr<WindowSystemModel>& oldModel,
                      const std::shared_ptr<WindowSystemModel>& newModel) override;
    void OnMessage(const Message& message) override;

    /// 0 home, 2 effects.
    void SetScreen(int screenType);
    void SetTitle(const QString& title);
    QString Title() const;

    /// The font list text: each family, its styles indented with their face keys, then the counts.
    static QString FontListText(const std::set<std::wstring>& families,
                                const std::function<std::set<ledra::FontCache::Font>(const std::wstring&)>& styles);
    /// Writes the document's font list to `path` (UTF-8, replacing the file); failures are ignored.
    void ExportFontListTo(const QString& path);

    // Form members the main window reads and wires.
    KespMenuBar* menuBar = nullptr;
    QMenu* menuFile = nullptr;
    RecentProjectsMenu* menuOpenRecent = nullptr;
    media::MediaImportMenu* menuImport = nullptr;
    media::MediaRecordMenu* menuRecord = nullptr;
    QMenu* menuEdit = nullptr;
    PluginActionMenu* menuDazezov = nullptr;
    WindowMenu* menuWindow = nullptr;
    exporter::ExportTimelineMenu* menuExport = nullptr;
    QMenu* menuHelp = nullptr;
    QPointer<QMenu> menuDebug;

    QAction* actionNew = nullptr;
    QAction* actionOpen = nullptr;
    QAction* actionRecoveredSaves = nullptr;
    QAction* actionSave = nullptr;
    QAction* actionSaveAs = nullptr;
    QAction* actionProjectSettings = nullptr;
    QAction* actionOptions = nullptr;
    QAction* actionExit = nullptr;
    QPointer<QAction> actionUndo;
    QPointer<QAction> actionRedo;
    QAction* actionSlice = nullptr;
    QAction* actionSelectAll = nullptr;
    QAction* actionCut = nullptr;
    QAction* actionCopy = nullptr;
    QAction* actionPaste = nullptr;
    QAction* actionDuplicate = nullptr;
    QAction* actionDelete = nullptr;
    QAction* actionRippleDelete = nullptr;
    QAction* actionPasteAttributes = nullptr;
    QAction* actionRemoveAttributes = nullptr;
    QAction* actionRemoveDazezov = nullptr;
    QAction* actionAbout = nullptr;
    QAction* actionOnlineHelp = nullptr;
    QPointer<QAction> actionReloadExternalStylesheet;
    QPointer<QAction> actionShowRenderTimings;
    QPointer<QAction> actionExportFontList;
    QPointer<QAction> actionShowHardwareDecodingIndicator;
    QPointer<QAction> actionPrintAnalytics;
    QPointer<QAction> actionEnableEffectPresetCreation;

    QToolButton* toolButtonLogo = nullptr;
    QWidget* widgetQuickActions = nullptr;
    ElidedToolButton* toolButtonOpen = nullptr;
    ElidedToolButton* toolButtonSave = nullptr;
    ElidedToolButton* toolButtonUndo = nullptr;
    ElidedToolButton* toolButtonRedo = nullptr;
    ElidedToolButton* toolButtonEditScreen = nullptr;
    QWidget* learnSeparatorBar = nullptr;
    kivo::SliderCheckBoxWidget* learnCheckBoxWidget = nullptr;
    kivo::ElidedLabel* labelProjectName = nullptr;
    QWidget* widgetWindowButtons = nullptr;
    QToolButton* toolButtonMinimize = nullptr;
    QToolButton* toolButtonMaximize = nullptr;
    QToolButton* toolButtonClose = nullptr;

    /// The learn action made at set-up; null before.
    QAction* LearnAction() const;

signals:
    void OpenProjectSelected(QString projectFilePath);
    void RecoveredSavesSelected();
    void OptionsSelected();
    void ProjectSettingsSelected();
    void FileMenuIsAboutToShow();
    void MediaMenuIsAboutToShow();
    void LearnCheckBoxToggled(bool isChecked);

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;

private:
    void BuildForm();
    void BuildActions();
    void BuildLayout();
    void BuildMenus();
    void SetUp(const std::shared_ptr<KespDocument>& document, const std::shared_ptr<WindowSystemModel>& model);
    /// Registers `action` with the document's shortcut service (application-wide), when there is one.
    void Register(quint32 command, QAction* action);
    void SetUpEditMenu(KespDocument& document);
    void SetUpDebugMenu();
    /// Removes the spacers and hides every widget but the menu bar.
    void ReduceLayout();
    void RefreshFileMenu();
    void RefreshDebugMenu();
    void RebuildDazezovMenu();
    void InsertEffect(const qvtl::QvID& pluginID);
    void ExportFontList();

    struct Private;
    std::unique_ptr<Private> d;
};

} // namespace kesp::ui::common
