#pragma once

#include <QString>

#include <memory>
#include <set>

namespace kesp::ledra {
class AbstractSequenceObject;
class EditorSequence;
class Transition;
} // namespace kesp::ledra

namespace kesp::ui::common {
class CommonModel;
}

namespace kesp::ui::sequence {

/// Operations on a whole editing sequence, as commands pushed on a model.
class SequenceTools {
public:
    /// Re-times the sequence from its frame rate to `rate` through field commands on `model`
    /// (inside an open transaction each runs at once): the length, then the in point, out point
    /// and current frame become round(frames / old rate × rate) where that differs, then the
    /// frame rate field takes `rate`. Nothing happens for a rate that is not positive.
    ///
    ///   25 fps: length 3000, in 250, out 2750   ->   50 fps: length 6000, in 500, out 5500
    static void ConformToFrameRate(const std::shared_ptr<common::CommonModel>& model,
                                   const std::shared_ptr<ledra::EditorSequence>& sequence, double rate);

    using ObjectSet = std::set<std::shared_ptr<ledra::AbstractSequenceObject>>;

    /// The model's selection as objects, each once however often and under however many kinds
    /// it is selected:
    ///
    ///   | query                   | kinds read          | looked up as        |
    ///   |-------------------------|---------------------|---------------------|
    ///   | SelectedVisualObjects   | 1203                | 1206                |
    ///   | SelectedAudioObjects    | 1204                | 1206                |
    ///   | SelectedSequenceObjects | 1203, 1204, 1206    | the kind it was read |
    ///   | SelectedTransitions     | 1205                | 1205                |
    ///
    /// An identifier the model does not hold throws std::out_of_range, an object of another
    /// kind boost::bad_any_cast.
    static ObjectSet SelectedVisualObjects(const common::CommonModel& model);
    static ObjectSet SelectedAudioObjects(const common::CommonModel& model);
    static ObjectSet SelectedSequenceObjects(const common::CommonModel& model);
    static std::set<std::shared_ptr<ledra::Transition>> SelectedTransitions(const common::CommonModel& model);

    /// The clipboard and drag formats of effect instances copied from the sequence: a fixed
    /// text ending in a dash, followed by the application's version.
    static QString InsertVisualEffectMime();
    static QString InsertBehaviorEffectMime();
    static QString InsertAudioEffectMime();
};

} // namespace kesp::ui::sequence
