#pragma once

#include <QString>

#include <memory>

namespace kesp::ledra {
class TrackingPoint;
} // namespace kesp::ledra

namespace kesp::ui::common {

class TreeItem;

/// The rows of a tracking point of a motion tracker (context "TrackingPointFactory").
class TrackingPointFactory {
public:
    static QString tr(const char* text);
    /// "Tracking Point" (2401, flags 4115) with its five point rows directly below.
    static std::shared_ptr<TreeItem> TrackingPointItem(const std::shared_ptr<ledra::TrackingPoint>& point);
};

} // namespace kesp::ui::common
