#pragma once

#include <QMenu>

#include <memory>

namespace kesp::ui::common {

class KespUserPref;

/// The "Open Recent" submenu: the recently opened project files of the preferences, most recent
/// first, each numbered with a mnemonic and elided in the middle to 500 pixels (the full path is
/// its tool tip), then "Clear Menu". It opens nothing itself: a choice emits `OpenProject`.
class RecentProjectsMenu : public QMenu {
    Q_OBJECT

public:
    explicit RecentProjectsMenu(QWidget* parent = nullptr);
    ~RecentProjectsMenu() override;

    /// Binds the menu to `preferences`, fills it and refills it on every change of the list.
    void SetPreferences(KespUserPref* preferences);

    /// Refills the menu from the stored list.
    void Rebuild();
    /// Removes the stored list and tells every listener of the preferences that it is empty.
    void ClearRecentProjects();

    /// The "Clear Menu" entry of the current build.
    QAction* ClearAction() const;

signals:
    void OpenProject(QString projectFilePath);

private:
    struct Private;
    std::unique_ptr<Private> d;
};

} // namespace kesp::ui::common
