#pragma once

#include "widgets/KespDialog.h"

#include <QFileInfo>
#include <QList>
#include <QString>

#include <memory>

class QPushButton;
class QTreeWidget;
class QTreeWidgetItem;

namespace kesp::ui::common {

/// Lists the autosave files found, grouped by project (one top-level item per project, its
/// autosaves newest first beneath it), and reports the user's choice: open, save or delete. The
/// dialog touches no file itself. It is kept by its owner and only hidden when it closes.
class AutoSaveRecoveryDialog : public KespDialog {
    Q_OBJECT

public:
    AutoSaveRecoveryDialog(const QString& message, QWidget* parent);
    ~AutoSaveRecoveryDialog() override;

    /// Replaces the list with the files; an empty list changes nothing.
    void Populate(const QList<QFileInfo>& files);

    /// The one selected item; null when none.
    QTreeWidgetItem* CurrentItem() const;
    QTreeWidget* Tree() const;
    QPushButton* OpenButton() const;
    QPushButton* SaveButton() const;
    QPushButton* DeleteButton() const;
    QPushButton* CancelButton() const;

    /// The autosave files an item stands for: a project item's children in order, or a file
    /// item's own file.
    static QStringList PathsOf(const QTreeWidgetItem* item);
    /// The newest file of a project item, or a file item's own file.
    static QString PathOf(const QTreeWidgetItem* item);

signals:
    void OpenProject(QString filePath);
    void SaveProject(QString filePath, bool deleteAllAutoSaves = true);
    void DeleteProject(QList<QString> filePath);

private:
    void AddFile(const QFileInfo& file);
    void SelectionChanged();

    struct Private;
    std::unique_ptr<Private> d;
};

} // namespace kesp::ui::common
