#pragma once

namespace kesp::ui::common {
class CommonModel;
class Message;
} // namespace kesp::ui::common

namespace kesp::ui::viewer {

class OpenGLView;

/// Replays the key that the text panel left pending on a timeline model into a viewer's view.
class ViewResponder {
public:
    /// On a field change of kind 2206 with field 1800, sends a copy of the model's pending key
    /// event to `view`'s key handling; true when it did. Other messages, a model that is no
    /// timeline or an empty pending key change nothing.
    static bool Respond(const common::Message& message, common::CommonModel& model, OpenGLView* view);
};

} // namespace kesp::ui::viewer
