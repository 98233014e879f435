/*
 * Reads a text scene line by line and builds a composition with camera and point layers from it.
 * One pass only gathers a summary for the user to edit; the other collects node texts, curves and
 * connections, and makes layers once the last line is read, because a node's curves are known only
 * through connections. Regular expressions pick single statements apart. The picture size is
 * settled before the layers, as a camera's zoom depends on it, and the duration after them, as it
 * depends on their keys.
 */
#include "prerender/CameraTrackingFactory.h"

#include "common/settings/KespUserPref.h"
#include "engines/glarn/GlarnOpenGLInfo.h"
#include "engines/ledra/assets/CompositionAsset.h"
#include "engines/ledra/core/Scale3D.h"
#include "engines/ledra/core/TimeCode.h"
#include "engines/ledra/layers/CameraLayer.h"
#include "engines/ledra/layers/PointLayer.h"
#include "engines/ledra/properties/PropertyManager.h"
#include "qvtl/matl/QvMatrix.h"
#include "qvtl/matl/QvQuaternion.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QTextCodec>
#include <QTextStream>

#include <algorithm>
#include <cmath>
#include <map>
#include <vector>

namespace kesp::ui::media {

namespace {

using Factory = CameraTrackingFactory;

constexpr double kRadiansToDegrees = 57.29577951308232;
constexpr float kDegreesToRadians = 0.017453292f;
constexpr int kLargestPicture = 8192;
constexpr float kFocusDistance = 1777.8f;
constexpr float kCameraAperture = 25.3f;
constexpr float kDepthOfFieldBlur = 100.0f;

// The patterns of the scene lines this reader understands.
const QRegularExpression& CreateNodePattern()
{
    // Captures the node type: `createNode transform -n "cam1"` gives "transform". Like the other
    // patterns here, it is compiled on first use and then kept.
    static const QRegularExpression re(QStringLiteral(R"(createNode\s[|"]*([\w]*)[|"]*)"));
    return re;
}
const QRegularExpression& FlagPattern()
{
    // Captures a flag's letters and the word after it: `-n "cam1"` gives "n" and "cam1". A flag
    // followed directly by another flag, like the first in `-s -n "cam1"`, has no word to capture
    // and is passed over.
    static const QRegularExpression re(QStringLiteral(R"([-{1}]([a-z]+)\s[|"]*([\w+]+)[|"]*)"));
    return re;
}
const QRegularExpression& TypePattern()
{
    static const QRegularExpression re(QStringLiteral(R"(-type\s[|"]*([a-z0-9]+)[|"]*)"));
    return re;
}
const QRegularExpression& StringPattern()
{
    // Captures the attribute's short name and the quoted text: `".imn" -type "string"
    // "shots/a.mov"` gives "imn" and "shots/a.mov". The text ends at the first character outside
    // the listed set.
    static const QRegularExpression re(QStringLiteral(
        R"([|"]*[.]([a-z]+)[|"]*\s-type\s[|"]*string[|"]*\s[|(]*\s*[|"]*([ a-zA-Z0-9_:/\\%&'()*+,\-.]+)[|"]*\s*[|)]*)"));
    return re;
}
const QRegularExpression& Double2Pattern()
{
    // Group 1 is the attribute name and the numbers start at group 2; `ReadNumbers` relies on that
    // layout here and in the three-number pattern. The number groups can match text that is no
    // number, so the conversion has to be checked.
    static const QRegularExpression re(QStringLiteral(R"([|"]*[.]([a-z]+)[|"]*\s-type\s[|"]*double2[|"]*\s)"
                                                      R"([|"]*(-*[0-9.e+\-]*)[|"]*\s[|"]*(-*[0-9.e+\-]*)[|"]*)"));
    return re;
}
const QRegularExpression& Double3Pattern()
{
    static const QRegularExpression re(
        QStringLiteral(R"([|"]*[.]([a-z]+)[|"]*\s-type\s[|"]*double3[|"]*\s)"
                       R"([|"]*(-*[0-9.e+\-]*)[|"]*\s[|"]*(-*[0-9.e+\-]*)[|"]*\s[|"]*(-*[0-9.e+\-]*)[|"]*)"));
    return re;
}
const QRegularExpression& KeyArrayPattern()
{
    // The match takes in the closing quote after the bracket, so its end is where the first key
    // begins. `SplitKeyValues` starts reading there.
    static const QRegularExpression re(QStringLiteral(R"([|"]*.ktv\[[\[0-9]+:[0-9]+\][|"]*)"));
    return re;
}
const QRegularExpression& ValuePattern()
{
    static const QRegularExpression re(QStringLiteral(R"([|"]*[.]([a-z]+)[|"]*\s([a-z0-9.]+))"));
    return re;
}
const QRegularExpression& ConnectionPattern()
{
    // Captures source and destination plugs: `connectAttr "cam1_tx.o" "cam1.tx"` gives "cam1_tx.o"
    // and "cam1.tx".
    static const QRegularExpression re(
        QStringLiteral(R"(connectAttr [|"]*([\w.\[\]:]+)[|"]*\s?[|"]*([\w.\[\]:]+)[|"]*)"));
    return re;
}

// One node as collected from the file. `text` holds its attribute lines, each followed by a
// newline, and is taken apart only when a layer or the resolution needs it.
struct NodeRecord {
    Factory::NodeKind kind = Factory::Node_Other;
    QString name;
    QString parent;
    QString text;
};

// The kind tells which field to read: `text` for a plain value, `numbers` for two or three
// numbers, `keys` for a key list. A statement that fits no pattern keeps the kind
// `Attribute_None`, so check the kind before the name.
struct AttributeRecord {
    Factory::AttributeKind kind = Factory::Attribute_None;
    QString name;
    QString text;
    double numbers[3] = {0.0, 0.0, 0.0};
    /// A key list's frames and values by frame, one value a frame (the last one given).
    std::vector<std::pair<int, double>> keys;
};

/// Orders the keys by frame and keeps, of keys on the same frame, the last one given.
void SortKeys(std::vector<std::pair<int, double>>& keys)
{
    // Compares frames alone. Together with the stable sort this keeps keys of one frame in file
    // order, which lets the last one win below.
    const auto byFrame = [](const std::pair<int, double>& a, const std::pair<int, double>& b) {
        return a.first < b.first;
    };
    // Trackers write their keys in order: most lists need no sorting.
    if (!std::is_sorted(keys.begin(), keys.end(), byFrame))
        std::stable_sort(keys.begin(), keys.end(), byFrame);
    // Compacts in place, with `kept` one past the last key retained. For (1, 5), (3, 7), (3, 9),
    // the third key finds frame 3 already there and overwrites its value, leaving (1, 5), (3, 9).
    auto kept = keys.begin();
    for (auto key = keys.begin(); key != keys.end(); ++key) {
        if (kept != keys.begin() && std::prev(kept)->first == key->first)
            std::prev(kept)->second = key->second;
        else
            *kept++ = *key;
    }
    keys.erase(kept, keys.end());
}

// The initial values mean "not stated": a flag absent from the unit line leaves its field as it
// is.
struct Units {
    Factory::AngleUnit angle = Factory::Angle_Unset;
    Factory::LengthUnit length = Factory::Length_Unset;
    double frameRate = 0.0;
};

// A type outside the table becomes `Node_Other`. The resolution has no entry because
// `SceneReader::Parse` recognises it by a select line instead.
Factory::NodeKind NodeKindOf(const QString& line)
{
    const QRegularExpressionMatch match = CreateNodePattern().match(line);
    if (!match.hasMatch())
        return Factory::Node_Other;
    static const std::map<QString, Factory::NodeKind> kinds = {
        {QStringLiteral("transform"), Factory::Node_Transform},
        {QStringLiteral("camera"), Factory::Node_Camera},
        {QStringLiteral("locator"), Factory::Node_Locator},
        {QStringLiteral("animCurveTL"), Factory::Node_AnimCurveTL},
        {QStringLiteral("animCurveTA"), Factory::Node_AnimCurveTA},
        {QStringLiteral("animCurveTU"), Factory::Node_AnimCurveTU},
        {QStringLiteral("imagePlane"), Factory::Node_ImagePlane},
    };
    const auto found = kinds.find(match.captured(1));
    return found == kinds.end() ? Factory::Node_Other : found->second;
}

// Returns the pairs in line order: `-l centimeter -a degree -t film` gives ("l", "centimeter"),
// ("a", "degree"), ("t", "film").
std::vector<std::pair<QString, QString>> ParseFlags(const QString& line)
{
    std::vector<std::pair<QString, QString>> flags;
    auto it = FlagPattern().globalMatch(line);
    while (it.hasNext()) {
        const QRegularExpressionMatch match = it.next();
        flags.emplace_back(match.captured(1), match.captured(2));
    }
    return flags;
}

/// Calls `token` on every blank-separated word of the key lists in `text`: each list starts
/// behind a ".ktv[a:b]" plug and ends at its ";" (a list without one gives nothing).
template <typename Token>
void SplitKeyValues(const QString& text, Token&& token)
{
    int from = 0;
    for (;;) {
        const QRegularExpressionMatch match = KeyArrayPattern().match(text, from);
        if (!match.hasMatch())
            return;
        const int start = match.capturedEnd();
        const int end = text.indexOf(QLatin1Char(';'), start);
        if (end < 0)
            return;
        // For ` 1 0.5 2 0.75;` the token function gets "1", "0.5", "2" and "0.75". Newlines count
        // as blanks, so a list may run over many lines. Each word is a view into `text` and must
        // not outlive it.
        int i = start;
        while (i < end) {
            while (i < end && text.at(i).isSpace())
                ++i;
            const int wordStart = i;
            while (i < end && !text.at(i).isSpace())
                ++i;
            if (i > wordStart)
                token(text.midRef(wordStart, i - wordStart));
        }
        // The search goes on behind the ";", so a curve whose keys are split over several
        // statements is read as one sequence.
        from = end + 1;
    }
}

// Sets the name only after every number converted. On failure some numbers may already be written,
// but the caller then leaves the kind at `Attribute_None`, which tells readers to ignore them.
bool ReadNumbers(const QRegularExpressionMatch& match, int count, AttributeRecord& record)
{
    if (!match.hasMatch())
        return false;
    for (int i = 0; i < count; ++i) {
        bool ok = false;
        record.numbers[i] = match.captured(2 + i).toDouble(&ok);
        if (!ok)
            return false;
    }
    record.name = match.captured(1);
    return true;
}

// A declared type decides first, then a key list, and last a plain value such as `".fl" 35`. A
// string, double2 or double3 statement that does not fit its pattern returns empty at once and is
// not tried as anything else.
AttributeRecord ParseAttribute(const QString& text)
{
    AttributeRecord record;
    // Only a statement naming "-type" can match the type pattern: a curve's long key list is not
    // searched for one.
    const bool typed = text.contains(QLatin1String("-type"));
    const QRegularExpressionMatch type = typed ? TypePattern().match(text) : QRegularExpressionMatch();
    const QString dataType = type.hasMatch() ? type.captured(1) : QString();
    if (dataType == QLatin1String("string")) {
        const QRegularExpressionMatch match = StringPattern().match(text);
        if (match.hasMatch()) {
            record.kind = Factory::Attribute_Value;
            record.name = match.captured(1);
            record.text = match.captured(2);
        }
        return record;
    }
    if (dataType == QLatin1String("double2")) {
        if (ReadNumbers(Double2Pattern().match(text), 2, record))
            record.kind = Factory::Attribute_Double2;
        return record;
    }
    if (dataType == QLatin1String("double3")) {
        if (ReadNumbers(Double3Pattern().match(text), 3, record))
            record.kind = Factory::Attribute_Double3;
        return record;
    }
    if (KeyArrayPattern().match(text).hasMatch()) {
        // Words pair up as frame and value; a frame that is not a number counts as 0.
        int frame = 0;
        bool haveFrame = false;
        // Takes words in turn as frame and value: "1 0.5 2 0.75" becomes (1, 0.5) and (2, 0.75). A
        // last frame without a value adds no key. The flag lives outside the callback, so pairing
        // carries on from one list to the next.
        SplitKeyValues(text, [&](const QStringRef& word) {
            if (!haveFrame) {
                frame = word.toInt();
                haveFrame = true;
            } else {
                record.keys.emplace_back(frame, word.toDouble());
                haveFrame = false;
            }
        });
        SortKeys(record.keys);
        record.kind = Factory::Attribute_KeyArray;
        record.name = QStringLiteral("ktv");
        return record;
    }
    const QRegularExpressionMatch value = ValuePattern().match(text);
    if (value.hasMatch()) {
        record.kind = Factory::Attribute_Value;
        record.name = value.captured(1);
        record.text = value.captured(2);
    }
    return record;
}

/// The attribute statements of a node's text, one record each.
std::vector<AttributeRecord> ParseStatements(const QString& text)
{
    std::vector<AttributeRecord> records;
    // The newline behind the last ";" forms a piece of its own and yields a record of kind
    // `Attribute_None`; callers must filter by kind.
    for (const QString& piece : text.split(QLatin1Char(';'), Qt::SkipEmptyParts))
        records.push_back(ParseAttribute(piece));
    return records;
}

// A name missing from the table gives 0.0, which `ParseCurrentUnit` takes as a failure, so a new
// time unit has to be added here before scenes using it can be read.
double FrameRateFromTimeUnit(const QString& unit)
{
    static const std::map<QString, double> rates = {
        {QStringLiteral("game"), 15.0},  {QStringLiteral("film"), 24.0}, {QStringLiteral("pal"), 25.0},
        {QStringLiteral("ntsc"), 30.0},  {QStringLiteral("show"), 48.0}, {QStringLiteral("palf"), 50.0},
        {QStringLiteral("ntscf"), 60.0},
    };
    const auto found = rates.find(unit);
    return found == rates.end() ? 0.0 : found->second;
}

Factory::LengthUnit LengthUnitFromName(const QString& unit)
{
    static const std::map<QString, Factory::LengthUnit> units = {
        {QStringLiteral("mm"), Factory::Length_Millimeter}, {QStringLiteral("millimeter"), Factory::Length_Millimeter},
        {QStringLiteral("cm"), Factory::Length_Centimeter}, {QStringLiteral("centimeter"), Factory::Length_Centimeter},
        {QStringLiteral("m"), Factory::Length_Meter},       {QStringLiteral("meter"), Factory::Length_Meter},
        {QStringLiteral("km"), Factory::Length_Kilometer},  {QStringLiteral("kilometer"), Factory::Length_Kilometer},
        {QStringLiteral("in"), Factory::Length_Inch},       {QStringLiteral("inch"), Factory::Length_Inch},
        {QStringLiteral("ft"), Factory::Length_Foot},       {QStringLiteral("foot"), Factory::Length_Foot},
        {QStringLiteral("yd"), Factory::Length_Yard},       {QStringLiteral("yard"), Factory::Length_Yard},
        {QStringLiteral("mi"), Factory::Length_Mile},       {QStringLiteral("mile"), Factory::Length_Mile},
    };
    const auto found = units.find(unit);
    return found == units.end() ? Factory::Length_Unset : found->second;
}

// Accepts the long and short form of each flag and ignores other flags. An unknown unit returns
// false, and fields set by earlier flags keep their new values, so `units` should not be used
// after a failure.
bool ParseCurrentUnit(const std::vector<std::pair<QString, QString>>& pairs, Units& units)
{
    for (const auto& [flag, value] : pairs) {
        if (flag == QLatin1String("linear") || flag == QLatin1String("l")) {
            units.length = LengthUnitFromName(value);
            if (units.length == Factory::Length_Unset)
                return false;
        } else if (flag == QLatin1String("angle") || flag == QLatin1String("a")) {
            if (value == QLatin1String("deg") || value == QLatin1String("degree"))
                units.angle = Factory::Angle_Degree;
            else if (value == QLatin1String("rad") || value == QLatin1String("radian"))
                units.angle = Factory::Angle_Radian;
            else
                return false;
        } else if (flag == QLatin1String("time") || flag == QLatin1String("t")) {
            units.frameRate = FrameRateFromTimeUnit(value);
            if (units.frameRate == 0.0)
                return false;
        }
    }
    return true;
}

/// The line's first word, when a blank follows it (a view of the line, nothing copied).
QStringRef CommandWord(const QString& line)
{
    const int space = line.indexOf(QLatin1Char(' '));
    return space < 0 ? QStringRef() : line.leftRef(space);
}

float& Axis(qvtl::matl::QvPoint<3, float>& point, int axis)
{
    return axis == 0 ? point.x : axis == 1 ? point.y : point.z;
}

// A line without ";" leaves its statement open, and the readers then append the next line whatever
// word it starts with. Key lists that run over several lines depend on this.
bool HoldsStatementEnd(const QString& line) { return line.contains(QLatin1Char(';')); }

// Goes through the "imn" values in order and returns the first that names an existing file. The
// result is empty when there is none, so a scene whose footage is absent on this machine reports
// no video.
QString ImagePlanePath(const QString& text)
{
    for (const AttributeRecord& record : ParseStatements(text)) {
        if (record.kind != Factory::Attribute_Value || record.name != QLatin1String("imn"))
            continue;
        const QString path = QDir::toNativeSeparators(record.text);
        if (QFileInfo(path).isFile())
            return path;
    }
    return QString();
}

// One import of a scene into a composite shot.
class SceneReader {
public:
    SceneReader(const Factory::FileInfo& info, const std::shared_ptr<ledra::CompositionAsset>& composition)
        : m_info(info)
        , m_shot(composition)
        , m_composition(*composition)
    {
    }

    bool Parse(QTextStream& stream);

private:
    void EndNode();
    void AddConnection(const QString& source, const QString& destination);
    bool ApplyResolution();
    std::shared_ptr<ledra::AbstractLayer> CreateLayer(const NodeRecord& record, int& pointLayers);
    std::shared_ptr<ledra::AbstractLayer> CreateCameraLayer(const NodeRecord& record);
    float ZoomFromFocalLength(float focal) const;
    void ApplyTransformAttributes(const NodeRecord& transform, ledra::AbstractLayer& layer) const;
    void ApplyAnimation(const std::map<QString, const NodeRecord*>& curves, ledra::AbstractLayer& layer);
    void ApplyDuration();

    // Held by reference, so the caller's summary must outlive the reader. `m_composition` is the
    // object that `m_shot` keeps alive.
    const Factory::FileInfo& m_info;
    std::shared_ptr<ledra::CompositionAsset> m_shot;
    ledra::CompositionAsset& m_composition;
    NodeRecord m_node;
    // While set, attribute lines belong to `m_node`; `m_unfinished` adds that the last statement
    // still lacks its ";".
    bool m_collecting = false;
    bool m_unfinished = false;
    bool m_unitsSeen = false;
    Units m_units;
    NodeRecord m_resolution;
    // Transforms and curves are looked up by name once the file is read, and a later node of the
    // same name replaces an earlier one. Shapes stay in a list because their order decides the
    // order of the layers.
    std::map<QString, NodeRecord> m_transforms;
    std::map<QString, NodeRecord> m_curves;
    std::vector<NodeRecord> m_shapes;
    struct Connection {
        QString sourceNode;
        QString attribute;
    };
    std::vector<Connection> m_connections;
    // Destination node to the connections' indices.
    std::multimap<QString, std::size_t> m_connectionsInto;
    // The key count of the longest curve applied to a layer so far; `ApplyDuration` turns it into
    // the length of the composition.
    int m_maximumKeyCount = 0;
    // The horizontal aperture in millimetres: a camera without one takes the previous camera's.
    float m_aperture = float(Factory::kDefaultApertureInches * 25.4);
};

void SceneReader::AddConnection(const QString& source, const QString& destination)
{
    const int dot = destination.lastIndexOf(QLatin1Char('.'));
    if (dot < 0)
        return;
    // For "cam1_tx.o" to "cam1.tx", the node "cam1" gets an index to the entry {"cam1_tx", "tx"}.
    // The index is taken before the entry is appended, so the current size is the right number.
    m_connectionsInto.emplace(destination.left(dot), m_connections.size());
    m_connections.push_back({source.left(source.indexOf(QLatin1Char('.'))), destination.mid(dot + 1)});
}

// Files the finished node under its kind and resets the collecting state. Kinds without a case,
// such as image planes, are dropped here, so collecting them has merely skipped their lines.
void SceneReader::EndNode()
{
    switch (m_node.kind) {
    case Factory::Node_Resolution: m_resolution = m_node; break;
    case Factory::Node_Transform: m_transforms[m_node.name] = m_node; break;
    case Factory::Node_Camera:
    case Factory::Node_Locator: m_shapes.push_back(m_node); break;
    case Factory::Node_AnimCurveTL:
    case Factory::Node_AnimCurveTA:
    case Factory::Node_AnimCurveTU: m_curves[m_node.name] = m_node; break;
    default: break;
    }
    m_node = NodeRecord();
    m_collecting = false;
    m_unfinished = false;
}

// Returns false for a unit line or resolution that cannot be used; by then the composition may
// already have been changed. The unit line must come before the layers are built, since they use
// its angle unit and the frame rate set there.
bool SceneReader::Parse(QTextStream& stream)
{
    for (QString line = stream.readLine(); !line.isNull(); line = stream.readLine()) {
        line = line.trimmed();
        const QStringRef command = CommandWord(line);
        // A line that is neither an attribute nor a continuation ends the node and is then handled
        // below as a command itself. Skipping it would lose the createNode line that directly
        // follows another node.
        if (m_collecting) {
            if (command == QLatin1String("setAttr") || m_unfinished) {
                m_node.text += line;
                m_node.text += QLatin1Char('\n');
                m_unfinished = !HoldsStatementEnd(line);
                continue;
            }
            EndNode();
        }
        if (command == QLatin1String("createNode")) {
            m_node.kind = NodeKindOf(line);
            for (const auto& [flag, value] : ParseFlags(line)) {
                if (flag == QLatin1String("n"))
                    m_node.name = value;
                else if (flag == QLatin1String("p"))
                    m_node.parent = value;
            }
            m_collecting = true;
        } else if (command == QLatin1String("connectAttr")) {
            const QRegularExpressionMatch match = ConnectionPattern().match(line);
            if (match.hasMatch() && !match.captured(1).isEmpty() && !match.captured(2).isEmpty())
                AddConnection(match.captured(1), match.captured(2));
        } else if (command == QLatin1String("select")) {
            // The resolution node is selected, not created: the attribute lines after this one
            // hold the picture size.
            if (line.contains(QLatin1String("defaultResolution"))) {
                m_node = NodeRecord();
                m_node.kind = Factory::Node_Resolution;
                m_collecting = true;
            }
        } else if (command == QLatin1String("currentUnit")) {
            // One unit line is accepted; a second one fails the import, as does an unknown unit.
            // The rate set below is the one in `m_info`, which the user may have edited, and not
            // the scene's own.
            if (m_unitsSeen || !ParseCurrentUnit(ParseFlags(line), m_units))
                return false;
            if (m_info.frameRate > 0.0)
                m_composition.Settings().SetFrameRate(m_info.frameRate);
            m_unitsSeen = true;
        }
    }
    // The last node has no following line to end it.
    if (m_collecting)
        EndNode();

    // Must come before the layers: `ZoomFromFocalLength` reads the width and the pixel aspect
    // ratio set here.
    if (!ApplyResolution())
        return false;
    // Each shape's layer goes above the ones made before it: the layers are made in file order and
    // then added from the last made to the first, so every one is appended at the end of the list.
    int pointLayers = 0;
    std::vector<std::shared_ptr<ledra::AbstractLayer>> layers;
    layers.reserve(m_shapes.size());
    for (const NodeRecord& record : m_shapes) {
        if (auto layer = CreateLayer(record, pointLayers))
            layers.push_back(std::move(layer));
    }
    for (auto it = layers.rbegin(); it != layers.rend(); ++it) {
        const std::shared_ptr<ledra::AbstractLayer>& layer = *it;
        m_composition.Layers().PushBack(layer);
        layer->SetParentComposition(m_composition.ID(), m_shot);
        if (layer->Dimension() == ledra::LayerDimensions_2D)
            layer->SetDimension(ledra::LayerDimensions_3DPlane);
    }
    // Needs the complete layer list, and the key count that `ApplyAnimation` gathered while the
    // layers were made.
    ApplyDuration();
    return true;
}

bool SceneReader::ApplyResolution()
{
    ledra::AudioVideoSettings& settings = m_composition.Settings();
    // Starting values for a scene that states no resolution; each attribute found below replaces
    // its own.
    settings.SetWidth(1);
    settings.SetHeight(1);
    settings.SetPixelAspectRatio(ledra::PAR_Square);
    for (const AttributeRecord& record : ParseStatements(m_resolution.text)) {
        if (record.kind != Factory::Attribute_Value)
            continue;
        if (record.name == QLatin1String("w") || record.name == QLatin1String("h")) {
            bool ok = false;
            // A size that is no whole number, or is below 1, fails the import; one that is too
            // large is only reduced to the limit.
            const int value = record.text.toInt(&ok);
            if (!ok || value < 1)
                return false;
            if (record.name == QLatin1String("w"))
                settings.SetWidth(
                    std::min(value, CameraTrackingFactory::PictureLimit(glarn::GlarnOpenGLInfo::MaxTextureWidth())));
            else
                settings.SetHeight(
                    std::min(value, CameraTrackingFactory::PictureLimit(glarn::GlarnOpenGLInfo::MaxTextureHeight())));
        } else if (record.name == QLatin1String("pa")) {
            bool ok = false;
            const double value = record.text.toDouble(&ok);
            if (!ok)
                return false;
            // A ratio with a code of its own is stored as that code; the number itself is kept
            // only for the custom one.
            const ledra::PAR code = ledra::AudioVideoSettings::PARFromValue(value);
            settings.SetPixelAspectRatio(code);
            if (code == ledra::PAR_Custom)
                settings.SetCustomPixelAspectRatio(value);
        }
    }
    return true;
}

std::shared_ptr<ledra::AbstractLayer> SceneReader::CreateLayer(const NodeRecord& record, int& pointLayers)
{
    // The limit is the number chosen by the user and counts locators alone: with 50, the 51st
    // locator gives no layer, while a camera after it still does.
    if (record.kind == Factory::Node_Locator && pointLayers >= m_info.locatorCount)
        return nullptr;
    // Stands in for a parent that was not found; its empty text sets no attributes, so the code
    // below needs no special case.
    static const NodeRecord none;
    const auto transformIt = m_transforms.find(record.parent);
    const NodeRecord& transform = transformIt == m_transforms.end() ? none : transformIt->second;

    // The connections into this shape or its transform, in file order; a later one to the same
    // attribute replaces an earlier one.
    std::vector<std::size_t> into;
    for (const QString* node : {&transform.name, &record.name}) {
        const auto range = m_connectionsInto.equal_range(*node);
        for (auto it = range.first; it != range.second; ++it)
            into.push_back(it->second);
        // With equal names the second lookup would only collect the same connections again.
        if (transform.name == record.name)
            break;
    }
    // An index grows with the position in the file, so sorting merges the connections of both
    // nodes back into file order. The assignments below rely on it to let the later one win.
    std::sort(into.begin(), into.end());
    std::map<QString, const NodeRecord*> curves;
    for (const std::size_t index : into) {
        const Connection& connection = m_connections[index];
        // Sources that are not animation curves are ignored.
        const auto curve = m_curves.find(connection.sourceNode);
        if (curve != m_curves.end())
            curves[connection.attribute] = &curve->second;
    }

    std::shared_ptr<ledra::AbstractLayer> layer;
    if (record.kind == Factory::Node_Camera) {
        // A camera that no curve drives gets no layer. The test needs the curves, so it comes
        // after the connections are resolved.
        if (curves.empty())
            return nullptr;
        layer = CreateCameraLayer(record);
    } else {
        layer = ledra::PointLayer::Create(record.name.toStdWString(), 0, 0);
        ++pointLayers;
    }
    ApplyTransformAttributes(transform, *layer);
    ApplyAnimation(curves, *layer);
    return layer;
}

// Uses the aperture of the camera read last. A camera's focal length keys must therefore be
// converted before the next camera is created, which `CreateLayer` ensures by finishing one layer
// at a time.
float SceneReader::ZoomFromFocalLength(float focal) const
{
    const ledra::AudioVideoSettings& settings = m_composition.Settings();
    return ledra::CameraLayer::LensZoomInPixels(focal, m_aperture, settings.Width(), settings.PixelAspectRatioValue());
}

std::shared_ptr<ledra::AbstractLayer> SceneReader::CreateCameraLayer(const NodeRecord& record)
{
    float focal = 0.0f;
    // The focal length and aperture may come in either order, since the zoom is worked out after
    // the loop. The aperture's first number is in inches: 1.4173 times 25.4 gives about 36
    // millimetres.
    for (const AttributeRecord& attribute : ParseStatements(record.text)) {
        if (attribute.kind == Factory::Attribute_Value && attribute.name == QLatin1String("fl"))
            focal = attribute.text.toFloat();
        else if (attribute.kind == Factory::Attribute_Double2 && attribute.name == QLatin1String("cap"))
            m_aperture = float(attribute.numbers[0] * 25.4);
    }
    auto camera = ledra::CameraLayer::Create(record.name.toStdWString(), 0, 0);
    ledra::PropertyManager& properties = *camera->Properties();
    properties.SetStaticValue("aperture", ledra::PropertyValue(kCameraAperture));
    properties.SetStaticValue("focusDistance", ledra::PropertyValue(kFocusDistance));
    properties.SetStaticValue("blurDoF", ledra::PropertyValue(kDepthOfFieldBlur));
    // Without a focal length or an aperture the lens keeps a new camera's zoom.
    const float zoom = ZoomFromFocalLength(focal);
    if (zoom > 0.0f)
        properties.SetStaticValue("zoom", ledra::PropertyValue(zoom));
    return camera;
}

// Sets the values that hold without animation. Scale becomes a percentage, so 0.5 turns into 50.
// Rotations end up in degrees, so 1.5708 radians turn into about 90; without a known angle unit
// they are left alone, because the number could mean either.
void SceneReader::ApplyTransformAttributes(const NodeRecord& transform, ledra::AbstractLayer& layer) const
{
    ledra::PropertyManager& properties = *layer.Properties();
    for (const AttributeRecord& record : ParseStatements(transform.text)) {
        if (record.kind != Factory::Attribute_Double3)
            continue;
        const double* n = record.numbers;
        if (record.name == QLatin1String("t") && properties.HasProperty("position")) {
            properties.SetStaticValue(
                "position", ledra::PropertyValue(qvtl::matl::QvPoint<3, float>{float(n[0]), float(n[1]), float(n[2])}));
        } else if (record.name == QLatin1String("s") && properties.HasProperty("scale")) {
            properties.SetStaticValue("scale",
                                      ledra::PropertyValue(ledra::Scale3D(n[0] * 100.0, n[1] * 100.0, n[2] * 100.0)));
        } else if (record.name == QLatin1String("r") && properties.HasProperty("rotationX")
                   && properties.HasProperty("rotationY") && properties.HasProperty("rotationZ")
                   && m_units.angle != Factory::Angle_Unset) {
            const double factor = m_units.angle == Factory::Angle_Radian ? kRadiansToDegrees : 1.0;
            properties.SetStaticValue("rotationX", ledra::PropertyValue(float(n[0] * factor)));
            properties.SetStaticValue("rotationY", ledra::PropertyValue(float(n[1] * factor)));
            properties.SetStaticValue("rotationZ", ledra::PropertyValue(float(n[2] * factor)));
        }
    }
}

/// Moves every key after the first by a whole turn towards its predecessor when the two lie more
/// than half a turn apart.
void MakeContinuous(std::vector<float>& values)
{
    // For 170, -170, -160 the second key becomes 190 and the third 200. Each step compares with
    // the predecessor as already moved, so the loop must run from front to back. A gap of exactly
    // 180 stays.
    for (std::size_t i = 1; i < values.size(); ++i) {
        if (values[i] - values[i - 1] > 180.0f)
            values[i] -= 360.0f;
        else if (values[i - 1] - values[i] > 180.0f)
            values[i] += 360.0f;
    }
}

// Each axis has its own curve, while a position key holds all three and the rotations are
// converted together. The curves are therefore first merged into points by slot, and the keys are
// written after the last curve. Zoom has a single curve and is written directly.
void SceneReader::ApplyAnimation(const std::map<QString, const NodeRecord*>& curves, ledra::AbstractLayer& layer)
{
    ledra::PropertyManager& properties = *layer.Properties();
    const double rate = m_composition.Settings().FrameRate();
    // Every curve's n-th key falls on the same time: the times are worked out once, by key index,
    // and keys of the curves that meet on one time share one point (one slot) of each kind.
    std::vector<ledra::RelativeTime> times;
    std::vector<std::size_t> slotOfIndex;
    const auto slotOf = [&](std::size_t index) {
        // Extends both lists up to the index asked for, so curves of different lengths can share
        // them. If the frames 0, 1 and 2 gave the times a, b and b, their slots would be 0, 1 and
        // 1.
        while (slotOfIndex.size() <= index) {
            const ledra::RelativeTime time = layer.GlobalFrameToRelativeTime(int(slotOfIndex.size()), rate);
            if (times.empty() || times.back() != time)
                times.push_back(time);
            slotOfIndex.push_back(times.size() - 1);
        }
        return slotOfIndex[index];
    };
    // `set` tells a point that some curve wrote from one that only exists because the list grew
    // past it; only written points become keys.
    struct Point {
        qvtl::matl::QvPoint<3, float> point;
        bool set = false;
    };
    std::vector<Point> positions;
    std::vector<Point> rotations;
    // The reference holds only until the next call, which may resize the list, so the value is
    // assigned at once.
    const auto at = [](std::vector<Point>& points, std::size_t slot) -> qvtl::matl::QvPoint<3, float>& {
        if (points.size() <= slot)
            points.resize(slot + 1);
        points[slot].set = true;
        return points[slot].point;
    };
    for (const auto& [attribute, curve] : curves) {
        // Passes the node's whole text and not the pieces of `ParseStatements`: the key reader
        // needs the ";" that splitting removes, and would find no keys without it.
        const AttributeRecord record = ParseAttribute(curve->text);
        if (record.kind != Factory::Attribute_KeyArray)
            continue;
        const QString axes = QStringLiteral("xyz");
        // "tx" is a position on axis 0 and "rz" a rotation on axis 2. Curves on other attributes,
        // apart from the focal length, set no keys, but still count towards the duration.
        const bool position = attribute.size() == 2 && attribute[0] == QLatin1Char('t') && axes.contains(attribute[1]);
        const bool rotation = attribute.size() == 2 && attribute[0] == QLatin1Char('r') && axes.contains(attribute[1]);
        const int axis = attribute.size() == 2 ? axes.indexOf(attribute[1]) : -1;
        const bool zoom = attribute == QLatin1String("fl") && properties.HasProperty("zoom");
        for (std::size_t index = 0; index < record.keys.size(); ++index) {
            const float value = float(record.keys[index].second);
            if (position)
                Axis(at(positions, slotOf(index)), axis) = value;
            else if (rotation)
                Axis(at(rotations, slotOf(index)), axis) = value;
            else if (zoom) {
                const float lensZoom = ZoomFromFocalLength(value);
                if (lensZoom > 0.0f)
                    properties.KeyFrames("zoom").Set(times[slotOf(index)], ledra::PropertyValue(lensZoom));
            }
        }
        m_maximumKeyCount = std::max(m_maximumKeyCount, int(record.keys.size()));
    }
    const auto erase = [](std::vector<Point>& points) {
        points.erase(std::remove_if(points.begin(), points.end(), [](const Point& p) { return !p.set; }), points.end());
    };

    if (properties.HasProperty("position")) {
        ledra::KeyFrameList& keys = properties.KeyFrames("position");
        for (std::size_t slot = 0; slot < positions.size(); ++slot)
            if (positions[slot].set)
                keys.Set(times[slot], ledra::PropertyValue(positions[slot].point));
    }
    if (rotations.empty() || !properties.HasProperty("rotationX") || !properties.HasProperty("rotationY")
        || !properties.HasProperty("rotationZ"))
        return;
    // The rotations' times, in order, beside their points.
    std::vector<ledra::RelativeTime> rotationTimes;
    for (std::size_t slot = 0; slot < rotations.size(); ++slot)
        if (rotations[slot].set)
            rotationTimes.push_back(times[slot]);
    // Must follow the loop above, which finds times by slot. Once the unset points are gone, the
    // n-th point belongs to the n-th entry of `rotationTimes`.
    erase(rotations);
    std::vector<float> turns[3];
    for (const Point& entry : rotations) {
        const float factor = m_units.angle == Factory::Angle_Radian ? 1.0f : kDegreesToRadians;
        qvtl::matl::QvMatrix<4, 4, float> matrix;
        // Turns do not commute, so the order Z, Y, X is part of the result. The matrix is then
        // read back as angles through a quaternion, and those are negated and turned from radians
        // into degrees.
        matrix.RotateZ(entry.point.z * factor);
        matrix.RotateY(entry.point.y * factor);
        matrix.RotateX(entry.point.x * factor);
        const auto angles = qvtl::matl::QuaternionToEulerAngles(qvtl::matl::QuaternionFromMatrix(matrix));
        turns[0].push_back(float(-angles.x * kRadiansToDegrees));
        turns[1].push_back(float(-angles.y * kRadiansToDegrees));
        turns[2].push_back(float(-angles.z * kRadiansToDegrees));
    }
    static const char* const names[3] = {"rotationX", "rotationY", "rotationZ"};
    for (int i = 0; i < 3; ++i) {
        // One orientation can be written with angles a whole turn apart, so neighbouring keys may
        // jump from 179 to -179. Left like that, the values between them would sweep almost a full
        // turn the wrong way.
        MakeContinuous(turns[i]);
        ledra::KeyFrameList& keys = properties.KeyFrames(names[i]);
        for (std::size_t k = 0; k < rotationTimes.size(); ++k)
            keys.Set(rotationTimes[k], ledra::PropertyValue(turns[i][k]));
    }
}

void SceneReader::ApplyDuration()
{
    const double rate = m_composition.Settings().FrameRate();
    long long frames = m_maximumKeyCount;
    // Without any keys the preferred composition length is used, in whole seconds: 1 minute 30
    // seconds at 25 frames a second gives 2250 frames. If that text cannot be read, the count
    // stays 0.
    if (frames == 0) {
        ledra::TimeCode length(30.0);
        if (ledra::TimeCode::FromString(common::KespUserPref::CompositionLength().toStdWString(), 30.0, length)) {
            const long long seconds = length.Hours() * 3600LL + length.Minutes() * 60LL + length.Seconds();
            frames = static_cast<long long>(rate * double(seconds));
        }
    }
    // Keeps the count between 0 and the longest duration allowed, at the composition's own rate.
    frames = std::clamp<long long>(frames, 0, static_cast<long long>(rate * Factory::kMaximumSeconds));
    m_composition.Settings().SetFrameCount(frames);
    // The out point and the layers' ends follow the same count, so the layers last exactly as long
    // as the composition.
    m_composition.SetOutPoint(ledra::FrameNumber(frames));
    for (const ledra::LayerPtr& layer : m_composition.Layers())
        layer->SetEndFrame(ledra::FrameNumber(frames));
}

} // namespace

// Reads the header line as well, so a successful call leaves the stream on the second line. The
// stream only points to the file, which must therefore outlive it.
int CameraTrackingFactory::OpenScene(QFile& file, QTextStream& stream)
{
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text))
        return Result_CannotOpen;
    stream.setDevice(&file);
    stream.setCodec(QTextCodec::codecForName("UTF-8"));
    return stream.readLine().startsWith(QLatin1String("//Maya")) ? Result_Success : Result_NotMaya;
}

// Collects like `SceneReader::Parse`, but keeps the text of image planes only. Locators are added
// to the count already in `info`, so it should start at 0, and the frame rate is replaced only
// when the scene states one.
bool CameraTrackingFactory::ReadFileInfo(QTextStream& stream, FileInfo& info)
{
    bool unitsSeen = false;
    bool collecting = false;
    bool unfinished = false;
    QString node;
    QString imagePlane;
    for (QString line = stream.readLine(); !line.isNull(); line = stream.readLine()) {
        line = line.trimmed();
        const QStringRef command = CommandWord(line);
        if (collecting) {
            if (command == QLatin1String("setAttr") || unfinished) {
                node += line;
                node += QLatin1Char('\n');
                unfinished = !HoldsStatementEnd(line);
                continue;
            }
            // The last image plane with any attributes wins; one without them does not displace an
            // earlier one.
            if (!node.isEmpty())
                imagePlane = node;
            collecting = false;
            unfinished = false;
            node.clear();
        }
        if (command == QLatin1String("createNode")) {
            const NodeKind kind = NodeKindOf(line);
            if (kind == Node_Locator)
                ++info.locatorCount;
            else if (kind == Node_ImagePlane)
                collecting = true;
        } else if (command == QLatin1String("currentUnit")) {
            Units units;
            if (unitsSeen || !ParseCurrentUnit(ParseFlags(line), units))
                return false;
            if (units.frameRate > 0.0)
                info.frameRate = units.frameRate;
            unitsSeen = true;
        }
    }
    if (collecting && !node.isEmpty())
        imagePlane = node;
    if (!imagePlane.isEmpty())
        info.mediaPath = ImagePlanePath(imagePlane);
    return true;
}

int CameraTrackingFactory::CreateComposition(const FileInfo& info, unsigned audioSampleRate,
                                             std::shared_ptr<ledra::CompositionAsset>& composition)
{
    QFile file(info.filePath);
    QTextStream stream;
    const int opened = OpenScene(file, stream);
    // `composition` is untouched up to here. It is assigned before parsing, so after a parse error
    // it holds an incomplete composition, and callers must go by the result.
    if (opened != Result_Success)
        return opened;

    ledra::AudioVideoSettings settings;
    settings.SetAudioSampleRate(ledra::AudioSamplingRate(audioSampleRate));
    // A starting value that `ApplyDuration` replaces when the scene is read to its end.
    settings.SetFrameCount(100);
    composition = ledra::CompositionAsset::Create(info.name.toStdWString(), settings);
    composition->Settings().SetAudioSampleRate(ledra::AudioSamplingRate(audioSampleRate));
    SceneReader reader(info, composition);
    return reader.Parse(stream) ? Result_Success : Result_ParseError;
}

// A card limit of 4096 gives 4096, and one of 16384 gives 8192.
int CameraTrackingFactory::PictureLimit(int card)
{
    // A card that reports no limit (its information not read yet) counts as the largest picture.
    return card > 0 ? std::min(card, kLargestPicture) : kLargestPicture;
}

// Success has no text: an empty string means there is nothing to report.
QString CameraTrackingFactory::ResultText(int result)
{
    switch (result) {
    case Result_CannotOpen: return QCoreApplication::translate("QObject", "Unable to open file.");
    case Result_ParseError: return QCoreApplication::translate("QObject", "Error during parsing file.");
    case Result_NotMaya: return QCoreApplication::translate("QObject", "The file is not a Maya ASCII file.");
    default: return QString();
    }
}

} // namespace kesp::ui::media
