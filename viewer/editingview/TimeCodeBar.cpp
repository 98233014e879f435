/*
 * Lays out and draws a line of time codes, with font sizes found by trial: a sample line is laid
 * out with ever smaller fonts until it takes one line of the given box. One text layer serves both
 * measuring and drawing, so each layout replaces the tokens of the one before. `Draw` measures
 * first, then builds the run lists, then lays out and renders left, right and centre in turn. The
 * formats carry the sizes and have to be remade whenever a size changes. `DrawnTexts` and
 * `CentreText` read the same runs without an engine.
 */
#include "viewer/editingview/TimeCodeBar.h"

#include "common/EditingViewerData.h"
#include "engines/glarn/Glarn.h"
#include "engines/ledra/core/KespColor.h"
#include "engines/ledra/layers/TextLayer.h"
#include "engines/ledra/text/TextBox.h"
#include "engines/ledra/text/TextToken.h"
#include "engines/ledra/text/TextTokenList.h"

#include <QGuiApplication>

#include <algorithm>

namespace kesp::ui::viewer {

namespace {

// The floor of the shrink loop in `Measure`. Its end test compares sizes with exactly this value,
// so odd sizes must be clamped to it: 5, 3, then 2 rather than 1.
constexpr int kLeastSize = 2;

// Falls back to 1.0 when there is no application object or it is not a GUI one, so sizes can be
// had without a window system.
double PixelRatio()
{
    const auto* application = qobject_cast<QGuiApplication*>(QCoreApplication::instance());
    return application ? application->devicePixelRatio() : 1.0;
}

// The cast drops the fraction: 18 points at a ratio of 1.25 give 22.5, hence 22.
int ScaledSize(double points) { return static_cast<int>(points * PixelRatio()); }

// Writes the offset into the last column and leaves the rest as constructed, so it counts on a new
// matrix being the identity.
qvtl::matl::QvMatrix4_32f Translation(float x, float y)
{
    qvtl::matl::QvMatrix4_32f matrix;
    matrix(0, 3) = x;
    matrix(1, 3) = y;
    return matrix;
}

} // namespace

int TimeCodeBar::StartCentreSize()
{
    // The pixel ratio is read on the first call and kept for the process; a later change of ratio
    // does not alter the starting size. The other two starting sizes work alike.
    static const int size = ScaledSize(24.0);
    return size;
}

int TimeCodeBar::StartSideSize()
{
    static const int size = ScaledSize(18.0);
    return size;
}

int TimeCodeBar::StartSeparatorSize()
{
    static const int size = ScaledSize(24.0);
    return size;
}

// The formats are made here already, because `RunLists` may be asked for texts before any
// measuring has taken place.
TimeCodeBar::TimeCodeBar()
    : m_layer(ledra::TextLayer::Create(L"Text 1", 100.0f, 100.0f, 0, 1))
    , m_centreSize(StartCentreSize())
    , m_sideSize(StartSideSize())
    , m_separatorSize(StartSeparatorSize())
{
    m_layer->Text()->SetMode(ledra::TextBox::TextMode_Paragraph);
    MakeFormats();
}

// The constructor is private, which `std::make_shared` could not reach, hence the plain `new`.
std::shared_ptr<TimeCodeBar> TimeCodeBar::Create() { return std::shared_ptr<TimeCodeBar>(new TimeCodeBar()); }

// Builds the three formats from the current sizes. Runs made earlier keep the format they were
// given, so run lists must be built after the last call of this.
void TimeCodeBar::MakeFormats()
{
    ledra::TextBox& box = *m_layer->Text();
    const auto make = [&box](int size, float red, float green, float blue) {
        return box.TextFormat(L"Trebuchet MS", L"Trebuchet MS", L"", size,
                              ledra::KespColor(red, green, blue, 1.0f, false), {}, 0.0f, 1.0f,
                              ledra::TextTokenFormat::Capitalization_None, ledra::TextTokenFormat::Script_None, false,
                              false, 1.0f, 1.0f, 0.0f, ledra::TextTokenFormat::StrokeLocation_Over);
    };
    m_sideFormat = make(m_sideSize, 0.8f, 0.8f, 0.8f);
    m_separatorFormat = make(m_separatorSize, 1.0f, 1.0f, 1.0f);
    m_centreFormat = make(m_centreSize, 0.26f, 0.52f, 1.0f);
}

// Replaces the box's content with one paragraph of the runs. The box is centred on its own origin
// and its sides are cut to whole pixels: a width of 639.6 becomes 639, from -319.5 to 319.5.
// Position is left to the model matrix in `Draw`.
void TimeCodeBar::Layout(const std::vector<Run>& runs, float width, float height, int alignment)
{
    ledra::TextBox& box = *m_layer->Text();
    const auto boxWidth = static_cast<float>(static_cast<int>(width));
    const auto boxHeight = static_cast<float>(static_cast<int>(height));
    if (m_layer->Width() != boxWidth) {
        m_layer->SetWidth(boxWidth);
        box.SetMinX(-boxWidth / 2.0f);
        box.SetMaxX(boxWidth / 2.0f);
    }
    if (m_layer->Height() != boxHeight) {
        m_layer->SetHeight(boxHeight);
        box.SetMinY(-boxHeight / 2.0f);
        box.SetMaxY(boxHeight / 2.0f);
    }
    ledra::TextTokenList& tokens = box.Tokens();
    tokens.Clear();
    // The paragraph token needs a format even without runs, so an empty list borrows the
    // separator's.
    const auto& first = runs.empty() ? m_separatorFormat : runs.front().format;
    tokens.Append(ledra::TextToken::CreateParagraph(alignment, first));
    for (const Run& run : runs) {
        for (const wchar_t character : run.text)
            tokens.Append(ledra::TextToken::CreateCharacter(static_cast<char32_t>(character), run.format));
    }
}

// Returns the first line's height plus 1, or -1 when no line came back, which `Measure` tells
// apart by the sign. The sample stays in the box afterwards.
float TimeCodeBar::MeasureOnce(const LineHeights& lineHeights, float width, float height, bool& fits)
{
    ++m_measureCount;
    // The sample holds all five parts the bar can show at once, with blanks around each and a sign
    // on the offset, so the sizes do not depend on which codes are shown at the moment.
    const std::wstring sample = L" 00;00;00;00 ";
    Layout({{sample, m_sideFormat},
            {sample, m_separatorFormat},
            {L" +00;00;00;00 ", m_centreFormat},
            {sample, m_separatorFormat},
            {sample, m_sideFormat}},
           width, height, Align_Left);
    std::vector<float> heights;
    const bool measured = lineHeights(*m_layer->Text(), heights);
    if (heights.empty()) {
        fits = false;
        return -1.0f;
    }
    // Heights that came with a failed result count as not fitting, so the caller goes on shrinking
    // instead of giving up.
    fits = measured && heights.size() == 1;
    return heights.front() + 1.0f;
}

float TimeCodeBar::Measure(glarn::Glarn& engine, float width, float height)
{
    return Measure(
        [&engine](const ledra::TextBox& box, std::vector<float>& heights) {
            return engine.GetTextBoxLineHeightsInCurrentContext(box, heights);
        },
        width, height);
}

float TimeCodeBar::Measure(const LineHeights& lineHeights, float width, float height)
{
    // While the flag is clear, the box size passed in is ignored and the kept height is returned.
    if (!m_needsMeasuring)
        return m_lineHeight;
    // Starting again from the full sizes lets the text grow back when the target has become
    // larger.
    m_centreSize = StartCentreSize();
    m_sideSize = StartSideSize();
    m_separatorSize = StartSeparatorSize();
    MakeFormats();
    float lineHeight = 1.0f;
    // With sizes 24, 18 and 24 that never fit, the side size reaches 2 after 8 rounds and the
    // others after 11; the extra measure below is then the twelfth.
    for (;;) {
        bool fits = false;
        const float measured = MeasureOnce(lineHeights, width, height, fits);
        if (measured < 0.0f) {
            // The engine laid out no line at all: a failed measure, the least sizes.
            lineHeight = 1.0f;
            m_centreSize = m_sideSize = m_separatorSize = kLeastSize;
            MakeFormats();
            break;
        }
        lineHeight = measured;
        if (fits)
            break;
        // Every size shrinks by 2 and stays at 2 once it got there; when all three are at 2 the
        // line is measured once more and that is the height, fitting or not.
        m_centreSize = std::max(m_centreSize - 2, kLeastSize);
        m_sideSize = std::max(m_sideSize - 2, kLeastSize);
        m_separatorSize = std::max(m_separatorSize - 2, kLeastSize);
        MakeFormats();
        if (m_centreSize == kLeastSize && m_sideSize == kLeastSize && m_separatorSize == kLeastSize) {
            const float last = MeasureOnce(lineHeights, width, height, fits);
            lineHeight = last < 0.0f ? 1.0f : last;
            break;
        }
    }
    m_lineHeight = lineHeight;
    m_needsMeasuring = false;
    return m_lineHeight;
}

// The blank between two codes belongs to the run before it and is added only if another code
// follows, so the text never ends in a separating blank.
std::vector<TimeCodeBar::Run> TimeCodeBar::CentreRuns(const EditingViewerData& data) const
{
    std::vector<Run> runs;
    if (data.showFirst) {
        std::wstring text = data.first.ToWideString();
        if (data.showOffset || data.showThird)
            text += L" ";
        runs.push_back({text, m_separatorFormat});
    }
    if (data.showOffset) {
        std::wstring text;
        // A positive offset gets a plus and zero a blank in its place; a negative one gets no
        // prefix here.
        if (!data.offset.IsNegative())
            text = data.offset.ToFrame() != 0 ? L"+" : L" ";
        text += data.offset.ToWideString();
        if (data.showThird)
            text += L" ";
        runs.push_back({text, m_centreFormat});
    }
    if (data.showThird)
        runs.push_back({data.third.ToWideString(), m_separatorFormat});
    return runs;
}

std::wstring TimeCodeBar::CentreText(const EditingViewerData& data)
{
    std::wstring text;
    // The runs are returned by value, so the loop does not depend on how long the temporary bar
    // lives.
    for (const Run& run : Create()->CentreRuns(data))
        text += run.text;
    return text;
}

// Each side list has a blank on its inner edge, towards the centre, in the separator format. The
// runs take the formats of this moment, so measuring must come before.
TimeCodeBar::Lists TimeCodeBar::RunLists(const EditingViewerData& data, const EditingPreviewItem& left,
                                         const EditingPreviewItem& right) const
{
    Lists lists;
    lists.hasLeft = left.printTimeCode;
    if (lists.hasLeft)
        lists.left = {{left.timeCode.ToWideString(), m_sideFormat}, {L" ", m_separatorFormat}};
    lists.hasRight = right.printTimeCode;
    if (lists.hasRight)
        lists.right = {{L" ", m_separatorFormat}, {right.timeCode.ToWideString(), m_sideFormat}};
    lists.centre = CentreRuns(data);
    return lists;
}

std::vector<std::wstring> TimeCodeBar::DrawnTexts(const EditingViewerData& data, const EditingPreviewItem& left,
                                                  const EditingPreviewItem& right) const
{
    const Lists lists = RunLists(data, left, right);
    const auto join = [](const std::vector<Run>& runs) {
        std::wstring text;
        for (const Run& run : runs)
            text += run.text;
        return text;
    };
    std::vector<std::wstring> texts;
    if (lists.hasLeft)
        texts.push_back(join(lists.left));
    if (lists.hasRight)
        texts.push_back(join(lists.right));
    // The centre is added even when it is empty, so the result has one to three entries and the
    // last is the centre.
    texts.push_back(join(lists.centre));
    return texts;
}

void TimeCodeBar::Draw(glarn::Glarn& engine, const QPointF& origin, float width, float height,
                       const qvtl::matl::QvMatrix4_32f& projection, const EditingViewerData& data,
                       const EditingPreviewItem& left, const EditingPreviewItem& right)
{
    // This has to stay ahead of `RunLists`: it may replace the formats, and it leaves the sample
    // in the box that the draws below refill.
    const float lineHeight = Measure(engine, width, height);
    // Moves the centred box so that its lower left corner meets `origin`: origin (8, 8), width 624
    // and line height 21 give (320, 18.5).
    const auto model =
        Translation(static_cast<float>(origin.x()) + width / 2.0f, static_cast<float>(origin.y()) + lineHeight / 2.0f);
    const Lists lists = RunLists(data, left, right);
    // The lists share one box and one model matrix, so alignment alone keeps them apart on the
    // line. Each must be rendered before the next layout overwrites it.
    const auto draw = [&](const std::vector<Run>& runs, int alignment) {
        Layout(runs, width, lineHeight, alignment);
        engine.RenderTextUsingCurrentContext(projection, model, *m_layer->Text());
    };
    if (lists.hasLeft)
        draw(lists.left, Align_Left);
    if (lists.hasRight)
        draw(lists.right, Align_Right);
    draw(lists.centre, Align_Centre);
}

} // namespace kesp::ui::viewer
