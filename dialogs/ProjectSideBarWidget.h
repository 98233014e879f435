#pragma once

#include <QWidget>

#include <memory>

namespace kesp::ui::common {

class KespDocument;
class RecentProjectsListView;

/// The project side bar of the home screen: "Create New" and "Open", bound to the application's
/// commands "New project" and "Open project", and under "Jump back in" the recent projects. The
/// heading and the list are hidden while the list is empty.
class ProjectSideBarWidget : public QWidget {
    Q_OBJECT

public:
    ProjectSideBarWidget(const std::shared_ptr<KespDocument>& document, QWidget* parent = nullptr);
    ~ProjectSideBarWidget() override;

    RecentProjectsListView* RecentProjectsList() const;

protected:
    void showEvent(QShowEvent* event) override;

private:
    void UpdateVisibility();

    struct Private;
    std::unique_ptr<Private> d;
};

} // namespace kesp::ui::common
