#pragma once

#include <QString>
#include <QWidget>

#include <memory>

namespace kesp::ui::common {

/// The row editor of a folder path property, the twin of `FilePathEditorWidget`: browsing
/// starts where that one starts and remembers the chosen folder's parent.
class DirectoryPathEditorWidget : public QWidget {
    Q_OBJECT

public:
    explicit DirectoryPathEditorWidget(const QString& recentFolderKey, QWidget* parent = nullptr);
    ~DirectoryPathEditorWidget() override;

    /// Stores and shows the path with native separators; nothing when it is already stored.
    void SetPath(const QString& path);
    QString Path() const;

public slots:
    bool Browse();
    void Clear();

signals:
    void PathEdited();

private:
    struct Private;
    std::unique_ptr<Private> d;
};

} // namespace kesp::ui::common
