#pragma once

#include "common/PanelType.h"

#include <memory>

class QWidget;

namespace kesp::ui::common {
class CommonModel;
class KespDocument;
} // namespace kesp::ui::common

namespace kesp::ui {

class AbstractPanel;

/// Builds the panels that have their own class: media, controls, editor, viewer, text, layer, track,
/// lifetime, meters, audio mixer, layout and start. Null for the other types, which the factory hosts in
/// a TypedPanel. `contentModel` is the factory's model of the type (the editing sequence's for
/// the editor panel); `document` is given to the panels that need it (meters).
class PanelFamily {
public:
    static AbstractPanel* Create(common::PanelType type, QWidget* parent,
                                 const std::shared_ptr<common::CommonModel>& contentModel,
                                 const std::shared_ptr<common::KespDocument>& document);
};

} // namespace kesp::ui
