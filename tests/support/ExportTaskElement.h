#pragma once

#include <QByteArray>

#include <utility>
#include <vector>

namespace zdtest {

/// An "ExportTask" element of the queue file of `version` holding `children` and, for each
/// other field the version stores but "State", a plain value (no identifiers, no range, no
/// snapshot), so that a test names only the fields it is about. `name` replaces the element's
/// name.
inline QByteArray ExportTaskElement(int version, const QByteArray& children, const QByteArray& name = "ExportTask")
{
    static const std::vector<std::pair<QByteArray, QByteArray>> any{
        {"Name", "Shot 1"},
        {"ProjectName", "Harbour"},
        {"ExportPath", "/out/a.mp4"},
        {"ID", "{00000000-0000-0000-0000-000000000000}"},
        {"TimelineID", "00000000-0000-0000-0000-000000000000"},
        {"ClipID", "00000000-0000-0000-0000-000000000000"},
        {"StartTime", ""},
        {"PresetName", ""},
        {"StartFrame", "-1"},
        {"EndFrame", "-1"},
        {"DurationTimeCode", ""},
        {"ProjectFilePath", ""},
        {"ElapsedTimeMS", "0"},
        {"CurrentFrame", "-1"}};
    static const std::vector<std::pair<QByteArray, QByteArray>> fromVersion1{
        {"ClipName", ""},         {"FrameRateValue", "-1"}, {"ExportArea", "1"}, {"ContentStartFrame", "0"},
        {"ContentEndFrame", "0"}, {"InFrame", "0"},         {"OutFrame", "0"}};
    QByteArray element = "<" + name + " Version=\"" + QByteArray::number(version) + "\">" + children;
    const auto fill = [&](const std::vector<std::pair<QByteArray, QByteArray>>& fields) {
        for (const auto& [field, value] : fields) {
            if (!children.contains("<" + field + ">") && !children.contains("<" + field + "/>"))
                element += "<" + field + ">" + value + "</" + field + ">";
        }
    };
    fill(any);
    if (version >= 1)
        fill(fromVersion1);
    return element + "</" + name + ">";
}

} // namespace zdtest
