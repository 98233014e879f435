#pragma once

#include <QString>
#include <QWidget>

#include <memory>

namespace kesp::ui::common {

/// The row editor of a file path property (the directory editor is its twin). It shows the path in a read-only line
/// edit (shortened in the middle when it does not fit) with a browse and a clear button.
/// Browsing starts in the shown path's folder, else in the folder last remembered for the
/// editor's recent-folder key (settings group "RecentFolders"), else on the desktop; a cancelled
/// dialog changes nothing. `PathEdited` follows a successful browse and every clear, never
/// `SetPath`.
///
/// Mode 1 opens an existing file, mode 0 names a file to save; another mode
/// browses nothing. The line edit's "valid" property is false while the path names no file.
class FilePathEditorWidget : public QWidget {
    Q_OBJECT

public:
    enum Mode { SaveFile = 0, OpenFile = 1 };

    FilePathEditorWidget(int mode, const QString& fileFilter, const QString& recentFolderKey,
                         QWidget* parent = nullptr);
    ~FilePathEditorWidget() override;

    /// Stores and shows the path with native separators; nothing when it is already stored.
    void SetPath(const QString& path);
    QString Path() const;

public slots:
    /// Runs the dialog; false when nothing was chosen.
    bool Browse();
    void Clear();

signals:
    void PathEdited();

private:
    void UpdateValidity();

    struct Private;
    std::unique_ptr<Private> d;
};

} // namespace kesp::ui::common
