#pragma once

// Every editor descriptor with the type of the value its row carries; `void` for rows without a
// value. Tests of the rows, the descriptors and the row editors walk this one table.

#include "common/rows/EditorDescriptors.h"
#include "engines/kivo/EditorDescriptors.h"
#include "engines/ledra/core/KespColor.h"
#include "engines/ledra/core/Orientation3D.h"
#include "qvtl/QvID.h"

#include <string>
#include <tuple>

namespace kesp::ui::test {

template <typename Descriptor, typename Value>
struct EditorEntry {
    using descriptor = Descriptor;
    using value = Value;
};

namespace c = kesp::ui::common;
namespace k = kesp::ui::kivo;

struct DimensionsValue {
    int32_t width;
    int32_t height;
    bool linked;
};

using EditorTable =
    std::tuple<EditorEntry<c::IntegerEditor, int32_t>, EditorEntry<c::UnsignedIntegerEditor, uint32_t>,
               EditorEntry<c::FloatEditor, float>, EditorEntry<c::DoubleEditor, double>,
               EditorEntry<c::AngleEditor, float>, EditorEntry<c::Point2DEditor, qvtl::matl::QvPoint<2, float>>,
               EditorEntry<c::Point3DEditor, qvtl::matl::QvPoint<3, float>>,
               EditorEntry<c::Vector3DEditor, qvtl::matl::QvVector<3, float>>,
               EditorEntry<k::Scale3DLinkedEditor, c::Scale3DLinked>, EditorEntry<k::ColorEditor, ledra::KespColor>,
               EditorEntry<k::LineEditor, std::wstring>, EditorEntry<k::FilePathEditor, std::wstring>,
               EditorEntry<k::DirectoryPathEditor, std::wstring>, EditorEntry<k::ButtonEditor, void>,
               EditorEntry<k::PlaceHolderEditor, void>, EditorEntry<k::IntegerListEditor, int32_t>,
               EditorEntry<c::TextureListEditor, int32_t>, EditorEntry<c::LayerListEditor, qvtl::QvID>,
               EditorEntry<c::SequenceObjectListEditor, qvtl::QvID>, EditorEntry<c::MaskListEditor, qvtl::QvID>,
               EditorEntry<c::MotionPathEditor, void>, EditorEntry<c::ColorCorrectionWheelsEditor, void>,
               EditorEntry<c::HistogramEditor, void>, EditorEntry<k::CustomControlEditor, void>,
               EditorEntry<k::PresetEditor, int32_t>, EditorEntry<k::BitRateEditor, int32_t>,
               EditorEntry<k::DimensionsEditor, DimensionsValue>, EditorEntry<k::BooleanEditor, bool>,
               EditorEntry<k::LabelEditor, std::wstring>, EditorEntry<k::MultiLineEditor, std::wstring>,
               EditorEntry<k::OrientationEditor, ledra::Orientation3D>, EditorEntry<k::Matrix4x4Editor, void>,
               EditorEntry<k::ColorChannelEditor, float>, EditorEntry<k::CurvesEditor, void>,
               EditorEntry<k::FramerateEditor, double>, EditorEntry<c::FresnelEditor, void>>;

} // namespace kesp::ui::test
