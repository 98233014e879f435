#pragma once

#include <QDateTime>
#include <QList>
#include <QMetaType>
#include <QString>

namespace kesp::ui::common {

/// One entry of the recent-projects list.
struct ProjectFileInfo {
    QString path; ///< "/" separators, real spaces
    QDateTime time; ///< when the project was added (local time)
};

using ProjectFileInfoList = QList<ProjectFileInfo>;

} // namespace kesp::ui::common

Q_DECLARE_METATYPE(kesp::ui::common::ProjectFileInfo)
Q_DECLARE_METATYPE(kesp::ui::common::ProjectFileInfoList)
