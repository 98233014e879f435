#pragma once

#include <QList>

#include <initializer_list>
#include <memory>
#include <optional>
#include <vector>

class QAction;
class QActionGroup;

namespace kesp::ledra {
class AbstractLayer;
class VisualObject;
} // namespace kesp::ledra

namespace kesp::ui::common {

class CommonModel;

/// What the shared action groups read of a selection, and the helpers they share. The groups
/// never change what they read; objects that are unknown to the model are left out.
class SelectionObjects {
public:
    /// The selected layers of the given kinds, kind by kind in selection order.
    static std::vector<std::shared_ptr<ledra::AbstractLayer>> Layers(const CommonModel& model,
                                                                     std::initializer_list<int> kinds);
    /// The selected visual clips (kind 1203) of an editing-sequence model, in selection order.
    static std::vector<std::shared_ptr<ledra::VisualObject>> VisualClips(const CommonModel& model);

    /// Whether a layer shows pictures: an asset layer when its asset had video; grade, text,
    /// 3D model and 3D effect layers always; camera, light and point layers never.
    static bool ReportsVideo(const ledra::AbstractLayer& layer);
    /// Whether a layer plays sound: an asset layer when its asset had audio.
    static bool ReportsAudio(const ledra::AbstractLayer& layer);

    /// The action's data as an int: the int itself, else its conversion, else 0.
    static int ActionValue(const QAction* action);
    /// Checks the first action of the group whose value is `value`, else `none`.
    static void CheckValue(QActionGroup& group, QAction* none, int value);

    /// The value all items share; none for no item or differing values.
    template <class Range, class Value>
    static std::optional<int> CommonValue(const Range& items, Value value)
    {
        std::optional<int> candidate;
        for (const auto& item : items) {
            const int v = value(item);
            if (!candidate)
                candidate = v;
            else if (*candidate != v)
                return std::nullopt;
        }
        return candidate;
    }
};

} // namespace kesp::ui::common
