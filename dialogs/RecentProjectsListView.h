#pragma once

#include <QListView>

#include <memory>

namespace kesp::ui::common {

class KespDocument;

/// The recent-projects list of the home screen's side bar. Each row is drawn by a live row
/// widget opened as a persistent editor; the view grows to the height of all rows instead of
/// scrolling. Its owner sets the document and connects the click (open the project), the
/// preference's change and the application's activation (`Refresh`). GUI thread only.
class RecentProjectsListView : public QListView {
    Q_OBJECT

public:
    explicit RecentProjectsListView(QWidget* parent = nullptr);
    ~RecentProjectsListView() override;

    void SetDocument(const std::weak_ptr<KespDocument>& document);
    std::shared_ptr<KespDocument> Document() const;
    /// Reloads the list from the preference (only files that still exist), newest first.
    void Refresh();
    /// Asks the document's signal hub to open the project of a row.
    void OpenProjectAt(const QModelIndex& index);

    QSize sizeHint() const override;

protected:
    void showEvent(QShowEvent* event) override;

private:
    struct Private;
    std::unique_ptr<Private> d;
};

} // namespace kesp::ui::common
