#pragma once

#include "common/EditingViewerData.h"

#include "engines/ledra/text/TextTokenFormat.h"
#include "qvtl/matl/QvMatrix.h"

#include <QPointF>

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace kesp::glarn {
class Glarn;
}

namespace kesp::ledra {
class TextBox;
class TextLayer;
} // namespace kesp::ledra

namespace kesp::ui::viewer {

/// The line of time codes under the editing view's previews: the left preview's code, the
/// drag's first, offset and third codes in the middle, the right preview's code, drawn with the
/// engine's text layout into the bound frame buffer. The font sizes shrink until the sample line
/// fits in one line of the bar's width; that measuring runs again only after the target's size
/// changed (`SetNeedsMeasuring`). Render thread, with the engine's context current.
class TimeCodeBar {
public:
    /// A run of text in one format.
    struct Run {
        std::wstring text;
        ledra::TextTokenFormatPtr format;
    };
    enum Alignment : int { Align_Left = 0, Align_Centre = 1, Align_Right = 2 };

    static std::shared_ptr<TimeCodeBar> Create();

    /// The starting font sizes: 24, 18 and 24 times the device pixel ratio, truncated.
    static int StartCentreSize();
    static int StartSideSize();
    static int StartSeparatorSize();

    /// The height of one line of the bar's text in a box of width x height: measured once after
    /// every `SetNeedsMeasuring`, shrinking the sizes by 2 until the sample line fits in one line
    /// or all three reached 2, the least. A measure the engine cannot make (no line at all) counts as
    /// failed: height 1.0, sizes at 2.
    float Measure(glarn::Glarn& engine, float width, float height);
    /// The heights of a box's laid-out lines, top first; false when it cannot be measured.
    using LineHeights = std::function<bool(const ledra::TextBox& box, std::vector<float>& heights)>;
    /// `Measure` with the line heights from `lineHeights`.
    float Measure(const LineHeights& lineHeights, float width, float height);
    /// Draws the codes in the box from `origin` (bottom left) of width x the measured line height.
    void Draw(glarn::Glarn& engine, const QPointF& origin, float width, float height,
              const qvtl::matl::QvMatrix4_32f& projection, const EditingViewerData& data,
              const EditingPreviewItem& left, const EditingPreviewItem& right);

    void SetNeedsMeasuring() { m_needsMeasuring = true; }
    bool NeedsMeasuring() const { return m_needsMeasuring; }
    float LineHeight() const { return m_lineHeight; }
    int CentreSize() const { return m_centreSize; }
    int SideSize() const { return m_sideSize; }
    int SeparatorSize() const { return m_separatorSize; }
    /// How many times the sample line was laid out and measured, over the bar's life.
    int MeasureCount() const { return m_measureCount; }

    /// The centre runs' text for the data: the first code, the signed offset and the third
    /// code, each when shown, separated by blanks.
    static std::wstring CentreText(const EditingViewerData& data);
    /// The text of each run list `Draw` lays out, in drawing order (left, right, centre; the
    /// sides only when printed).
    std::vector<std::wstring> DrawnTexts(const EditingViewerData& data, const EditingPreviewItem& left,
                                         const EditingPreviewItem& right) const;

    const std::shared_ptr<ledra::TextLayer>& Layer() const { return m_layer; }

private:
    TimeCodeBar();
    void MakeFormats();
    void Layout(const std::vector<Run>& runs, float width, float height, int alignment);
    float MeasureOnce(const LineHeights& lineHeights, float width, float height, bool& fits);
    std::vector<Run> CentreRuns(const EditingViewerData& data) const;
    struct Lists {
        std::vector<Run> left, right, centre;
        bool hasLeft = false, hasRight = false;
    };
    Lists RunLists(const EditingViewerData& data, const EditingPreviewItem& left,
                   const EditingPreviewItem& right) const;

    std::shared_ptr<ledra::TextLayer> m_layer;
    ledra::TextTokenFormatPtr m_centreFormat;
    ledra::TextTokenFormatPtr m_sideFormat;
    ledra::TextTokenFormatPtr m_separatorFormat;
    int m_centreSize;
    int m_sideSize;
    int m_separatorSize;
    bool m_needsMeasuring = true;
    float m_lineHeight = 0.0f;
    int m_measureCount = 0;
};

} // namespace kesp::ui::viewer
