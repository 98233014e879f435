#pragma once

#include "common/ModelObserverAdaptor.h"
#include "shell/KespMainWindow.h"
#include "shell/WindowSystemModel.h"

#include <QColor>
#include <QEvent>
#include <QMessageBox>
#include <QString>
#include <QStringList>
#include <QUrl>

#include <memory>

class QAction;
class QSplitter;
class QStackedWidget;
class QTimer;
class QVariantAnimation;
class QToolBar;

namespace kesp::ledra {
class Project;
}

namespace kesp::ui::common {
class AutoSaveRecoveryDialog;
struct WorkspaceInfo;
} // namespace kesp::ui::common

namespace kesp::ui {

class AbstractScreen;
class DazezovScreen;

/// The editor's one top-level window: the header bar, the screen stack with the home screen
/// (type 0) and the effects screen (type 2), the window title with its modified mark, and the
/// project flows (new, open, save, save as, close), the autosave timer and the commands that
/// close panels. It follows the window-system model: every screen switch goes through
/// `WindowSystemModel::SetCurrentScreen` and comes back as a field-1301 message. GUI thread only.
class MainAppWindow : public common::KespMainWindow, public common::ModelObserverAdaptor<WindowSystemModel> {
    Q_OBJECT
    Q_PROPERTY(QColor rubberBandColor READ RubberBandColor WRITE SetRubberBandColor)
    Q_PROPERTY(int learnSidebarAnimationWidth READ LearnSidebarAnimationWidth WRITE SetLearnSidebarAnimationWidth)

public:
    MainAppWindow();
    ~MainAppWindow() override;

    void ModelChanged(const std::shared_ptr<WindowSystemModel>& oldModel,
                      const std::shared_ptr<WindowSystemModel>& newModel) override;
    void OnMessage(const common::Message& message) override;

    /// The live screen of the type, made on first use: 0 home, 2 effects; null for other types.
    AbstractScreen* GetScreen(int screenType);
    /// Deletes the effects screen; the next `GetScreen(2)` makes a new one.
    void DestroyDazezovScreens();
    /// The effects screen when it exists; never makes one.
    DazezovScreen* ExistingDazezovScreen() const;
    QStackedWidget* ScreenStack() const;

    QColor RubberBandColor() const;
    void SetRubberBandColor(const QColor& color);
    int LearnSidebarAnimationWidth() const;
    void SetLearnSidebarAnimationWidth(int width);
    /// Opens or closes the learn side bar, over 200 ms when `animate`; without a view it stays
    /// closed.
    void SetLearnSidebarOpen(bool open, bool animate);
    /// Gives the learn side bar its content (taking ownership; null removes it) and the animation
    /// that opens and closes it.
    void SetLearnSidebarView(QWidget* view);
    QWidget* LearnSidebarView() const;
    /// Null until the side bar has a view.
    QVariantAnimation* LearnSidebarAnimation() const;

    bool IsProjectModified() const;
    void UpdateModifiedState();
    void UpdateWindowTitle(const QString& name, const QString& filePath);

    // Project flows.
    /// Asks about unsaved changes; true when the caller may go on.
    bool MaybeSaveChanges();
    /// Closes the window as a quit does, asking nothing: the end of the desktop session. The
    /// autosave files of unsaved changes stay, so the next start offers to recover them.
    void CloseForSessionEnd();
    void NewProject();
    void OpenProject(const QString& path);
    bool LoadProject(const QString& path, bool addToRecent, bool openedFromRecovery, const QUrl& address = QUrl());
    bool SaveProject();
    bool SaveProjectAs(bool titleVariant);
    bool SaveProjectToFile(const QString& path);
    /// `errorText`, when given, receives the reason of a failed write.
    bool WriteProjectFile(int edition, const QString& file, const std::shared_ptr<ledra::Project>& project,
                          int screenType, bool autosave, QString* errorText = nullptr);
    void SetProject(const std::shared_ptr<ledra::Project>& project, bool timelineCache);
    /// Throws `std::runtime_error` when OpenGL has an error before the render manager is made.
    void InstallProject(const std::shared_ptr<ledra::Project>& project, bool timelineCache);
    /// Whether the volume of the timeline-cache database has room for the cache (1 GiB); warns on
    /// `parent` when it has not.
    bool CheckTimelineCacheSpace(QWidget* parent);
    /// The timeline-cache decision taken when the render manager was made with the first project.
    bool TimelineCacheEnabled() const;
    /// Whether the graphics card holds the open project's buffers; warns when it does not. True
    /// without a current OpenGL context.
    bool CheckGpuLimits();

    // Autosave.
    /// Writes the next autosave file. The first failure of a streak and the first success after
    /// one are told in a message box that does not block (`AutoSaveNotice`).
    void AutoSaveNow();
    bool AutoSavedSinceChange() const;
    /// The autosave message box on show; null when there is none.
    QMessageBox* AutoSaveNotice() const;
    QTimer& AutoSaveTimer() const;
    bool KeepAutoSaves() const;
    /// Follows the autosave preferences while the timer runs.
    void ApplyCommittedSettings();

    // Recovery.
    common::AutoSaveRecoveryDialog* RecoveryDialog() const;
    /// Gives the recovery dialog the autosave files found; true when there are any.
    bool RefreshRecoveryList();
    void ShowRecoveryDialog();
    void OpenRecoveredProject(const QString& path);
    void SaveRecoveredProject(const QString& path, bool deleteAll);
    void DeleteRecoveredProjects(const QList<QString>& paths);

    /// The version text of the open project as loaded, or the program's after a new project or
    /// a save.
    QString ProjectVersionText() const;

    // Commands.
    void ShowEditScreen();
    void CloseActivePanel();
    void CloseAllCompositionPanels();
    /// Closes the panel of the type when the effects screen has one, opens it otherwise.
    void TogglePanel(int panelType);
    void UpdateWindowMenu();
    void UpdateMediaMenus();
    void OpenWorkspace(const common::WorkspaceInfo& workspace);
    void SaveWorkspace();
    void DeleteWorkspace();
    void ResetWorkspace();
    int ShowOptionsDialog(int page);
    void ShowProjectSettingsDialog(QWidget* parent);

    QAction* actionHome = nullptr;
    QAction* actionEdit = nullptr;
    QAction* actionCloseActivePanel = nullptr;
    QAction* actionCloseAllCompPanels = nullptr;
    QToolBar* toolBar = nullptr;

public slots:
    void DisplayWarning(QString warningMessage, QStringList missingPluginsList);

protected:
    bool event(QEvent* event) override;
    /// The event type, registered once per process, that asks the window to offer the project's
    /// missing files for relinking; posted after a project with offline files is opened.
    static QEvent::Type ShowRelinkFilesDialogEvent();
    void paintEvent(QPaintEvent* event) override;
    /// Binds the document's taskbar button to the window.
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    QMenu* createPopupMenu() override;

private:
    void BuildForm();
    void ConnectHeader();
    void ConnectWindowMenu();
    void SetUpQuickActions();
    void AddQuickAction(QAction* headerAction, const QString& icon);
    std::shared_ptr<common::KespDocument> Document() const;
    /// The project flows that make the render manager report its failure here instead of
    /// leaving the caller with an exception.
    bool SetProjectReporting(const std::shared_ptr<ledra::Project>& project, bool timelineCache);
    void StopBackgroundWork();
    /// Opens or closes the side bar as "MainWindow"/"learnSidebarIsOpen" says, and sets the
    /// header's learn switch to match.
    void FollowLearnSidebarPreference(bool animate);
    /// Suspends a running export queue before the project changes; true when it was running.
    bool SuspendExports();
    /// Starts a queue that `SuspendExports` suspended again.
    void ResumeExports(bool restart);
    /// After a project change: restarts a suspended queue, or reads back the queue saved at the
    /// last close when the list is empty.
    void RestoreOrRestartExports(bool restart);
    /// Removes the dialog's current entry (or its project entry when it was the project's only
    /// file) and closes the dialog when nothing is left.
    void RemoveRecoveryEntry();
    /// Replaces the autosave message box on show by one with `text`.
    void ShowAutoSaveNotice(QMessageBox::Icon icon, const QString& text);

    struct Private;
    std::unique_ptr<Private> d;
};

} // namespace kesp::ui
