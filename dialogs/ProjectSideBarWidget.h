#pragma once

#include <QWidget>

#include <memory>

namespace kesp::ui::common {

class KespDocument;
class RecentProjectsListView;

/// The project side bar of the home screen. For now it holds the recent-projects list.
class ProjectSideBarWidget : public QWidget {
    Q_OBJECT

public:
    ProjectSideBarWidget(const std::shared_ptr<KespDocument>& document, QWidget* parent = nullptr);
    ~ProjectSideBarWidget() override;

    RecentProjectsListView* RecentProjectsList() const;

private:
    struct Private;
    std::unique_ptr<Private> d;
};

} // namespace kesp::ui::common
