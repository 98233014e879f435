#pragma once

#include <QString>

class QHBoxLayout;
class QToolButton;
class QWidget;

namespace kesp::ui::kivo {
class ElidedLineEdit;
}

namespace kesp::ui::common {

/// The parts the file and directory path editors share: the line edit, the two buttons, the
/// stored path, and where a browse starts.
struct PathEditorRow {
    QHBoxLayout* layout = nullptr;
    kivo::ElidedLineEdit* pathEdit = nullptr;
    QToolButton* browseButton = nullptr;
    QToolButton* clearButton = nullptr;
    QString path;

    /// Builds the row into `widget`; the texts are translated in `context`.
    void Build(QWidget* widget, const char* context, const char* editName, const char* browseName,
               const char* placeholder, const char* browseTip, const char* clearTip);
    /// Stores and shows `newPath` with native separators; false when it was already stored.
    bool Set(const QString& newPath);
    /// Where a browse starts: the shown path's folder when it exists, else the folder remembered
    /// under `recentFolderKey` in "RecentFolders", and the desktop when that is no existing
    /// folder either.
    QString StartFolder(const QString& recentFolderKey) const;
    /// Remembers `folder` under the key; nothing for an empty key.
    static void Remember(const QString& recentFolderKey, const QString& folder);
    /// The user's desktop, or the home folder when there is no desktop folder.
    static QString Desktop();
};

} // namespace kesp::ui::common
