#pragma once

#include <boost/any.hpp>

#include <QList>

#include <memory>
#include <set>

namespace kesp::ledra {
class KeyFrame;
class MotionPath;
class PropertyManager;
} // namespace kesp::ledra

namespace kesp::ui::common {
class TimelineModel;
class TreeItem;
} // namespace kesp::ui::common

namespace kesp::ui::composition {

/// What the property copy puts on the clipboard and paste reads back.
namespace PasteUtilities {

/// Whether a property row with this editor descriptor carries a value that can be copied: the
/// boolean, text, path, orientation, list, number, angle, point, vector, scale, colour, motion
/// path and matrix editors.
bool IsClipboardProperty(const boost::any& editor);
/// Copies of the paths (fresh identifiers); `keyFrames` are the selected key frames of their
/// shapes.
QList<std::shared_ptr<ledra::MotionPath>> BuildMotionPathClipboard(
    const std::shared_ptr<common::TimelineModel>& model, const QList<std::shared_ptr<ledra::MotionPath>>& paths,
    const std::set<std::shared_ptr<ledra::KeyFrame>>& keyFrames);
/// One new property manager holding the rows' properties (their static values) and those of
/// their key frames that are among `keyFrames`; null when it would hold no property.
std::shared_ptr<ledra::PropertyManager> BuildPropertyClipboard(
    const std::shared_ptr<common::TimelineModel>& model, const std::set<std::shared_ptr<common::TreeItem>>& rows,
    const std::set<std::shared_ptr<ledra::KeyFrame>>& keyFrames);

} // namespace PasteUtilities

} // namespace kesp::ui::composition
