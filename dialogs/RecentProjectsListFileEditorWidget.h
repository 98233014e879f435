#pragma once

#include "common/settings/ProjectFileInfo.h"

#include <QWidget>

#include <memory>

namespace kesp::ui::common {

/// The row widget of the recent-projects list: the file name, then the age of the entry and
/// the file's size; the full path and modification time as tool tip; "Open Project
/// Location..." in its context menu. It only displays.
class RecentProjectsListFileEditorWidget : public QWidget {
    Q_OBJECT

public:
    RecentProjectsListFileEditorWidget(const ProjectFileInfo& info, QWidget* parent);
    ~RecentProjectsListFileEditorWidget() override;

    /// The age text of a time stamp as of now: "Just now" under a minute and for a time stamp
    /// in the future, else the coarse duration with " ago".
    static QString AgeText(const QDateTime& timeStamp);
    /// "<age> | <n> GB/MB/KB/Bytes" for a size in bytes.
    static QString InfoText(const QString& ageText, qint64 size);

private:
    struct Private;
    std::unique_ptr<Private> d;
};

} // namespace kesp::ui::common
