/*
 * Constructors for the editor descriptors that need more than aggregate initialisation. They only
 * store their arguments: nothing here checks that a minimum lies below its maximum.
 */
#include "common/rows/EditorDescriptors.h"

#include <utility>

namespace kesp::ui::common {

// Passes the range twice, so 0 to 100 bounds both the spin box and the slider.
FloatEditor::FloatEditor(float minimum, float maximum, int32_t decimalPlaces, QString prefix, QString suffix)
    : FloatEditor(minimum, maximum, minimum, maximum, decimalPlaces, std::move(prefix), std::move(suffix), true)
{
}

FloatEditor::FloatEditor(float minimum, float maximum, float displayMinimum, float displayMaximum,
                         int32_t decimalPlaces, QString prefix, QString suffix, bool showSlider)
    : minimum(minimum)
    , maximum(maximum)
    , displayMinimum(displayMinimum)
    , displayMaximum(displayMaximum)
    , decimalPlaces(decimalPlaces)
    , prefix(std::move(prefix))
    , suffix(std::move(suffix))
    , showSlider(showSlider)
{
}

LayerListEditor::LayerListEditor(const std::set<int32_t>& layerTypes, const std::set<int32_t>& dimensions)
    : layerTypes(layerTypes)
    , dimensions(dimensions)
{
}

// The wrapper type selects the overload, since all three carry the same kind of set. The other two
// sets stay empty and options stays 0.
SequenceObjectListEditor::SequenceObjectListEditor(VisualClips visual)
    : visualClipKinds(std::move(visual.kinds))
{
}

SequenceObjectListEditor::SequenceObjectListEditor(AudioClips audio)
    : audioClipKinds(std::move(audio.kinds))
{
}

SequenceObjectListEditor::SequenceObjectListEditor(Tracks tracks)
    : trackKinds(std::move(tracks.kinds))
{
}

} // namespace kesp::ui::common
