/*
 * Builds, saves, loads, copies and compares the tree of nodes that describes a plug-in's controls.
 * The abstract base handles what every node has (kind, label, name, flags, linked keys, children),
 * and each kind adds its own values through WriteValues, ReadValues and ValuesText. Loading goes
 * from the stored kind number to a default node built by NewOfKind, then fills in the common
 * fields, the kind's values and finally the children, recursively. A parent owns its children
 * through shared pointers while a child refers back weakly, so a tree is kept alive from its root
 * and forms no ownership cycle.
 */
#include "engines/ledra/plugin/PluginUITreeNode.h"

#include "engines/ledra/xml/XmlException.h"
#include "engines/ledra/xml/XmlHelper.h"

#include <QString>
#include <QStringList>

#include <algorithm>
#include <cstdint>
#include <utility>

namespace kesp::ledra {

namespace {

std::wstring Number(double value) { return XmlHelper::DoubleText(value).toStdWString(); }

// Narrows to float what WriteValues widened to double. Every float fits a double exactly, so the
// widening itself loses nothing.
float ReadFloat(const XmlNode& element, const QString& name) { return float(XmlHelper::ReadDouble(element, name)); }

// Writes the coordinates as one space-separated text that ReadPoint splits again. Whether there is
// a z is decided from the size of the type: two floats mean x and y, three mean x, y and z. A
// point type with padding or extra members would break that test.
template <class Point>
void AppendPoint(XmlNode& element, const QString& name, const Point& point)
{
    QStringList parts;
    for (float each : {point.x, point.y})
        parts << XmlHelper::DoubleText(each);
    // The branch must be chosen at compile time, because point.z would otherwise be compiled for
    // the two-float type as well.
    if constexpr (sizeof(Point) == 3 * sizeof(float))
        parts << XmlHelper::DoubleText(point.z);
    XmlHelper::Append(element, name, parts.join(QLatin1Char(' ')));
}

// The inverse of AppendPoint. The text must hold exactly as many numbers as the point has floats:
// for a 2D point "0.5 1" is accepted, while "0.5", "0 1 2" and "0.5 x" throw a ParseError. Nothing
// is filled in or dropped silently.
template <class Point>
Point ReadPoint(const XmlNode& element, const QString& name)
{
    constexpr int count = sizeof(Point) / sizeof(float);
    // Skipping empty parts lets repeated, leading or trailing spaces through without changing the
    // count checked below.
    const QStringList parts = XmlHelper::ReadText(element, name).split(QLatin1Char(' '), Qt::SkipEmptyParts);
    if (parts.size() != count)
        throw XmlException(XmlException::ParseError, L"Invalid point value: " + name.toStdWString());
    // Sized for the largest supported point, so the same buffer serves both types; for a 2D point
    // the third value stays unused.
    float values[3] = {0, 0, 0};
    for (int i = 0; i < count; ++i) {
        bool ok = false;
        values[i] = parts[i].toFloat(&ok);
        if (!ok)
            throw XmlException(XmlException::ParseError, L"Invalid point value: " + name.toStdWString());
    }
    Point point{};
    point.x = values[0];
    point.y = values[1];
    if constexpr (count == 3)
        point.z = values[2];
    return point;
}

// Joins the coordinates in the same order as AppendPoint, but for comparison only: the result goes
// into ValuesText and is never parsed.
template <class Point>
std::wstring PointText(const Point& point)
{
    std::wstring text = Number(point.x) + L" " + Number(point.y);
    if constexpr (sizeof(Point) == 3 * sizeof(float))
        text += L" " + Number(point.z);
    return text;
}

// Gives CreateFromXml an object of the right class to read into. The ranges, texts and sizes here
// are starting values that ReadValues replaces, and the parent is null because the caller attaches
// the node afterwards. A new kind needs a case here and one in TypeOfKind: without this one its
// files fail to load, without the other its type is UnknownType.
PluginUITreeNodePtr NewOfKind(int kind)
{
    using Node = AbstractPluginUITreeNode;
    switch (kind) {
    case Node::KindSliderFloat:
        return std::make_shared<PluginUISliderFloat>(nullptr, L"", L"", L"", 0, 0.0f, 0.0f, 0.0f, 0.0f, 0);
    case Node::KindAngle: return std::make_shared<PluginUIAngle>(nullptr, L"", L"", 0, 0.0f, 360.0f, false);
    case Node::KindSliderInt: return std::make_shared<PluginUISliderInt>(nullptr, L"", L"", L"", 0, 0, 0, 0, 0);
    case Node::KindButton: return std::make_shared<PluginUIButton>(nullptr, L"", L"", 0);
    case Node::KindLabel: return std::make_shared<PluginUILabel>(nullptr, L"", L"", 0);
    case Node::KindString: return std::make_shared<PluginUIString>(nullptr, L"", L"", 0);
    case Node::KindMultiLineString: return std::make_shared<PluginUIMultiLineString>(nullptr, L"", L"", 0);
    case Node::KindCheckBox: return std::make_shared<PluginUICheckBox>(nullptr, L"", L"", 0);
    case Node::KindComboBox: return std::make_shared<PluginUIComboBox>(nullptr, L"", L"", 0, L"", std::vector<int>());
    case Node::KindPoint:
        return std::make_shared<PluginUIPoint>(nullptr, L"", L"", 0, PluginUIPoint::Point{}, PluginUIPoint::Point{});
    case Node::KindPoint3D:
        return std::make_shared<PluginUIPoint3D>(nullptr, L"", L"", 0, PluginUIPoint3D::Point{},
                                                 PluginUIPoint3D::Point{}, false);
    case Node::KindScale: return std::make_shared<PluginUIScale>(nullptr, L"", L"", 0, std::string(), false);
    case Node::KindColorPicker: return std::make_shared<PluginUIColorPicker>(nullptr, L"", L"", 0);
    case Node::KindOrientation: return std::make_shared<PluginUIOrientation>(nullptr, L"", L"", 0);
    case Node::KindFilePicker: return std::make_shared<PluginUIFilePicker>(nullptr, L"", L"", 0, 0, L"");
    case Node::KindDirectoryPicker: return std::make_shared<PluginUIDirectoryPicker>(nullptr, L"", L"", 0);
    case Node::KindRootContainer: return std::make_shared<PluginUIRootContainer>(nullptr, L"", L"", 0);
    case Node::KindGroup: return std::make_shared<PluginUIGroup>(nullptr, L"", L"", 0);
    case Node::KindLayerPicker: return std::make_shared<PluginUILayerPicker>(nullptr, L"", L"", 0);
    case Node::KindColorWheels:
        return std::make_shared<PluginUIColorWheels>(nullptr, L"", L"", 0, std::vector<std::string>());
    case Node::KindHistogram:
        return std::make_shared<PluginUIHistogram>(nullptr, L"", L"", 0, std::vector<PluginUIHistogram::Names>());
    case Node::KindCurves: return std::make_shared<PluginUICurves>(nullptr, L"", L"", 0);
    case Node::KindCurvePath: return std::make_shared<PluginUICurvePath>(nullptr, L"", L"", 0);
    case Node::KindCustomControl:
        return std::make_shared<PluginUICustomControl>(nullptr, L"", L"", 0, 1.0, -1, -1, -1, -1);
    case Node::KindPreset: return std::make_shared<PluginUIPreset>(nullptr, L"", L"", 0, std::string(), std::string());
    case Node::KindMaskPicker: return std::make_shared<PluginUIMaskPicker>(nullptr, L"", L"", 0);
    default: throw XmlException(XmlException::ParseError, L"Unknown plug-in control kind");
    }
}

// Empty keys are written too, since a key's position tells which property it stands for; leaving
// one out would shift those after it.
void AppendKeys(XmlNode& element, const QString& name, const std::vector<std::string>& keys)
{
    XmlNode holder = element.AppendElementNode(name);
    for (const std::string& key : keys)
        XmlHelper::Append(holder, QStringLiteral("Key"), key.c_str());
}

// Returns the keys in document order and however many there are, possibly none. Callers that need
// a fixed count pass the result through Padded.
std::vector<std::string> ReadKeys(const XmlNode& element, const QString& name)
{
    std::vector<std::string> keys;
    const XmlNode holder = XmlHelper::RequiredChild(element, name);
    for (XmlNode key = holder.ChildNode(QStringLiteral("Key")); !key.IsNull();
         key = key.NextSiblingNode(QStringLiteral("Key")))
        keys.push_back(key.Text().toStdString());
    return keys;
}

// Ends every key with a comma, empty ones included, so position counts in a comparison: the keys
// "a" and "" give "a,,", while "" and "a" give ",a,".
std::wstring KeysText(const std::vector<std::string>& keys)
{
    std::wstring text;
    for (const std::string& key : keys)
        text += QString::fromStdString(key).toStdWString() + L",";
    return text;
}

// Forces the list to exactly count entries. With a count of 12, a list of 10 gains two empty keys
// at the end, and one of 14 loses its last two.
std::vector<std::string> Padded(std::vector<std::string> keys, std::size_t count)
{
    keys.resize(count);
    return keys;
}

} // namespace

// The two enums number the same controls differently, so a kind must be mapped and never cast:
// KindSliderFloat is 0 but TypeSliderFloat is 3, and KindAngle is 1 but TypeAngle is 13. Kind
// numbers are written to files, so renumbering them would change what existing files mean; type
// numbers are not stored by this code.
int AbstractPluginUITreeNode::TypeOfKind(int kind)
{
    switch (kind) {
    case KindRootContainer: return TypeRootContainer;
    case KindGroup: return TypeGroup;
    case KindSliderInt: return TypeSliderInt;
    case KindSliderFloat: return TypeSliderFloat;
    case KindButton: return TypeButton;
    case KindLabel: return TypeLabel;
    case KindString: return TypeString;
    case KindMultiLineString: return TypeMultiLineString;
    case KindCheckBox: return TypeCheckBox;
    case KindComboBox: return TypeComboBox;
    case KindPoint: return TypePoint;
    case KindPoint3D: return TypePoint3D;
    case KindScale: return TypeScale;
    case KindAngle: return TypeAngle;
    case KindColorPicker: return TypeColorPicker;
    case KindLayerPicker: return TypeLayerPicker;
    case KindFilePicker: return TypeFilePicker;
    case KindDirectoryPicker: return TypeDirectoryPicker;
    case KindColorWheels: return TypeColorWheels;
    case KindHistogram: return TypeHistogram;
    case KindCurves: return TypeCurves;
    case KindCurvePath: return TypeCurvePath;
    case KindCustomControl: return TypeCustomControl;
    case KindPreset: return TypePreset;
    case KindOrientation: return TypeOrientation;
    case KindMaskPicker: return TypeMaskPicker;
    default: return UnknownType;
    }
}

// Tries a character-by-character copy first and gives it up at the first character outside ASCII.
// One accented letter is enough for the whole name to be converted, and the partly filled key is
// then discarded.
std::string AbstractPluginUITreeNode::PropertyManagerName() const
{
    // Keys are plain ASCII nearly always: those are copied as they are, anything else goes
    // through the conversion to UTF-8.
    std::string key(m_name.size(), '\0');
    for (std::size_t i = 0; i < m_name.size(); ++i) {
        // The unsigned cast matters where wchar_t is signed: a negative character becomes a large
        // number and takes the conversion, instead of passing as ASCII.
        if (static_cast<std::uint32_t>(m_name[i]) >= 0x80)
            return QString::fromStdWString(m_name).toStdString();
        key[i] = static_cast<char>(m_name[i]);
    }
    return key;
}

// Only the list of children changes here; the child's own parent link stays what its constructor
// was given. In the same way, constructing a node with a parent does not add it to that parent's
// children, so a caller has to do both. The returned reference points into the vector and may
// dangle after the next append.
const PluginUITreeNodePtr& AbstractPluginUITreeNode::AppendChildNode(PluginUITreeNodePtr child)
{
    m_children.push_back(std::move(child));
    return m_children.back();
}

// Each child comes directly before its own subtree. For a root holding a group (with a slider and
// a button) and then a label, the result is group, slider, button, label. Null children are
// skipped, and the shared pointers returned keep the nodes alive independently of the tree.
std::vector<PluginUITreeNodePtr> AbstractPluginUITreeNode::Descendants() const
{
    std::vector<PluginUITreeNodePtr> nodes;
    for (const PluginUITreeNodePtr& child : m_children) {
        if (!child)
            continue;
        nodes.push_back(child);
        const std::vector<PluginUITreeNodePtr> below = child->Descendants();
        nodes.insert(nodes.end(), below.begin(), below.end());
    }
    return nodes;
}

// Finishes what the copy constructor leaves out. Clone first copies the node's values and then
// calls this, which clones each child through its own virtual Clone, so the whole subtree is
// duplicated and no child is shared between the two trees.
void AbstractPluginUITreeNode::CloneChildrenInto(const PluginUITreeNodePtr& copy) const
{
    copy->m_children.clear();
    for (const PluginUITreeNodePtr& child : m_children) {
        if (!child)
            continue;
        PluginUITreeNodePtr childCopy = child->Clone();
        // A cloned child has no parent yet, because copying a node drops the link. Without this
        // line Parent() would return null throughout the copied subtree.
        childCopy->m_parent = copy;
        copy->m_children.push_back(std::move(childCopy));
    }
}

AbstractPluginUITreeNode::AbstractPluginUITreeNode(int kind, const PluginUITreeNodePtr& parent, std::wstring label,
                                                   std::wstring name, int flags)
    : m_kind(kind)
    , m_parent(parent)
    , m_label(std::move(label))
    , m_name(std::move(name))
    , m_flags(flags)
{
}

// Leaves out the children and the parent on purpose: copying the vector would make both nodes
// share the same child objects, and the copy does not yet sit under any parent. The derived kinds'
// implicit copy constructors run through here, so a field added to the base must be added to this
// list or clones lose it.
AbstractPluginUITreeNode::AbstractPluginUITreeNode(const AbstractPluginUITreeNode& other)
    : m_linked(other.m_linked)
    , m_kind(other.m_kind)
    , m_label(other.m_label)
    , m_name(other.m_name)
    , m_flags(other.m_flags)
{
}

AbstractPluginUITreeNode::~AbstractPluginUITreeNode() = default;

// The kind is compared first, so ValuesText is only compared between nodes whose texts have the
// same layout. The kind's own values count as equal when their texts are equal, so a value missing
// from ValuesText is ignored here. The parent plays no part, which lets equal subtrees match
// wherever they hang.
bool AbstractPluginUITreeNode::Equals(const AbstractPluginUITreeNode& other) const
{
    return m_kind == other.m_kind && m_label == other.m_label && m_name == other.m_name && m_flags == other.m_flags
        && m_linked == other.m_linked && ValuesText() == other.ValuesText() && ChildrenEqual(other);
}

// Compares children pairwise by position, so the same controls in another order are not equal.
// Equals and this method call each other down the tree.
bool AbstractPluginUITreeNode::ChildrenEqual(const AbstractPluginUITreeNode& other) const
{
    if (m_children.size() != other.m_children.size())
        return false;
    for (std::size_t i = 0; i < m_children.size(); ++i) {
        const auto& a = m_children[i];
        const auto& b = other.m_children[i];
        // When either child is null the pointers themselves are compared, so two nulls match and a
        // null never matches a node. Only two real nodes reach Equals, which keeps the dereference
        // valid.
        if (!a || !b ? a != b : !a->Equals(*b))
            return false;
    }
    return true;
}

// Writes the common fields, then the kind's own elements, then the children inside a ChildNodes
// element of their own. A node without children gets no ChildNodes element, and CreateFromXml
// reads its absence as an empty list. Null children are left out.
XmlNode AbstractPluginUITreeNode::Serialize(XmlNode& parent) const
{
    XmlNode element = parent.AppendElementNode(QStringLiteral("PluginUINode"));
    element.SetAttribute(QStringLiteral("Kind"), QString::number(m_kind));
    XmlHelper::Append(element, QStringLiteral("Label"), m_label);
    XmlHelper::Append(element, QStringLiteral("Name"), m_name);
    XmlHelper::Append(element, QStringLiteral("Flags"), m_flags);
    XmlNode linked = element.AppendElementNode(QStringLiteral("LinkedProperties"));
    for (const std::string& key : m_linked)
        XmlHelper::Append(linked, QStringLiteral("Key"), key.c_str());
    WriteValues(element);
    if (!m_children.empty()) {
        XmlNode children = element.AppendElementNode(QStringLiteral("ChildNodes"));
        for (const PluginUITreeNodePtr& child : m_children)
            if (child)
                child->Serialize(children);
    }
    return element;
}

// The Kind attribute has to be read first, since it decides which class is built and so which
// ReadValues runs. A failure at any depth throws out of the whole call, so a half-read node or
// tree is never returned.
PluginUITreeNodePtr AbstractPluginUITreeNode::CreateFromXml(const XmlNode& element)
{
    XmlHelper::ExpectNodeName(element, QStringLiteral("PluginUINode"));
    bool ok = false;
    const int kind = element.Attribute(QStringLiteral("Kind")).toInt(&ok);
    if (!ok)
        throw XmlException(XmlException::ParseError, L"Unknown plug-in control kind");
    PluginUITreeNodePtr node = NewOfKind(kind);
    node->m_label = XmlHelper::ReadWString(element, QStringLiteral("Label"));
    node->m_name = XmlHelper::ReadWString(element, QStringLiteral("Name"));
    node->m_flags = XmlHelper::ReadInt(element, QStringLiteral("Flags"));
    // The stored list replaces whatever the constructor put there, as some kinds add a linked key
    // of their own; appending instead could list a key twice.
    node->m_linked.clear();
    const XmlNode linked = element.ChildNode(QStringLiteral("LinkedProperties"));
    // A missing LinkedProperties element is replaced by a null node, so the loop ends at once and
    // the list stays empty. ChildNodes is treated the same way below.
    for (XmlNode key = linked.IsNull() ? XmlNode() : linked.ChildNode(QStringLiteral("Key")); !key.IsNull();
         key = key.NextSiblingNode(QStringLiteral("Key")))
        node->m_linked.push_back(key.Text().toStdString());
    node->ReadValues(element);
    const XmlNode children = element.ChildNode(QStringLiteral("ChildNodes"));
    for (XmlNode child = children.IsNull() ? XmlNode() : children.ChildNode(QStringLiteral("PluginUINode"));
         !child.IsNull(); child = child.NextSiblingNode(QStringLiteral("PluginUINode"))) {
        PluginUITreeNodePtr childNode = CreateFromXml(child);
        // Links both directions, the child weakly to its parent and the parent to the child as
        // owner. Children read themselves recursively before they are attached, so while a child
        // is being read its Parent() is still null.
        childNode->m_parent = node;
        node->m_children.push_back(std::move(childNode));
    }
    return node;
}

// These three defaults serve the kinds that have no values of their own, such as buttons, labels
// and groups. A kind that adds a field should override all three together: without WriteValues and
// ReadValues the field is lost when saved and loaded, and without ValuesText Equals does not
// notice that it differs.
void AbstractPluginUITreeNode::WriteValues(XmlNode&) const { }

void AbstractPluginUITreeNode::ReadValues(const XmlNode&) { }

std::wstring AbstractPluginUITreeNode::ValuesText() const { return std::wstring(); }

// The suffix comes before the name here, unlike the kinds without a suffix, where the name follows
// the label directly. All three are wide strings, so swapped arguments compile without complaint.
// The bounds are stored as given; only SetRange puts them in order.
PluginUISliderFloat::PluginUISliderFloat(const PluginUITreeNodePtr& parent, std::wstring label, std::wstring suffix,
                                         std::wstring name, int flags, float minimum, float maximum, float softMinimum,
                                         float softMaximum, int setting)
    : PluginUITreeNodeT(KindSliderFloat, parent, std::move(label), std::move(name), flags)
    , m_suffix(std::move(suffix))
    , m_min(minimum)
    , m_max(maximum)
    , m_softMin(softMinimum)
    , m_softMax(softMaximum)
    , m_setting(setting)
{
}

void PluginUISliderFloat::WriteValues(XmlNode& element) const
{
    XmlHelper::Append(element, QStringLiteral("Suffix"), m_suffix);
    XmlHelper::Append(element, QStringLiteral("Min"), double(m_min));
    XmlHelper::Append(element, QStringLiteral("Max"), double(m_max));
    XmlHelper::Append(element, QStringLiteral("SoftMin"), double(m_softMin));
    XmlHelper::Append(element, QStringLiteral("SoftMax"), double(m_softMax));
    XmlHelper::Append(element, QStringLiteral("Setting"), m_setting);
}

// The element names have to match those in WriteValues exactly, as they are the only link between
// the two methods.
void PluginUISliderFloat::ReadValues(const XmlNode& element)
{
    m_suffix = XmlHelper::ReadWString(element, QStringLiteral("Suffix"));
    m_min = ReadFloat(element, QStringLiteral("Min"));
    m_max = ReadFloat(element, QStringLiteral("Max"));
    m_softMin = ReadFloat(element, QStringLiteral("SoftMin"));
    m_softMax = ReadFloat(element, QStringLiteral("SoftMax"));
    m_setting = XmlHelper::ReadInt(element, QStringLiteral("Setting"));
}

std::wstring PluginUISliderFloat::ValuesText() const
{
    return m_suffix + L"|" + Number(m_min) + L"|" + Number(m_max) + L"|" + Number(m_softMin) + L"|" + Number(m_softMax)
        + L"|" + std::to_wstring(m_setting);
}

PluginUIAngle::PluginUIAngle(const PluginUITreeNodePtr& parent, std::wstring label, std::wstring name, int flags,
                             float minimum, float maximum, bool unbounded)
    : PluginUITreeNodeT(KindAngle, parent, std::move(label), std::move(name), flags)
    , m_min(minimum)
    , m_max(maximum)
    , m_unbounded(unbounded)
{
}

void PluginUIAngle::WriteValues(XmlNode& element) const
{
    XmlHelper::Append(element, QStringLiteral("Min"), double(m_min));
    XmlHelper::Append(element, QStringLiteral("Max"), double(m_max));
    XmlHelper::Append(element, QStringLiteral("Unbounded"), m_unbounded);
}

void PluginUIAngle::ReadValues(const XmlNode& element)
{
    m_min = ReadFloat(element, QStringLiteral("Min"));
    m_max = ReadFloat(element, QStringLiteral("Max"));
    m_unbounded = XmlHelper::ReadBool(element, QStringLiteral("Unbounded"));
}

std::wstring PluginUIAngle::ValuesText() const
{
    return Number(m_min) + L"|" + Number(m_max) + L"|" + (m_unbounded ? L"1" : L"0");
}

PluginUISliderInt::PluginUISliderInt(const PluginUITreeNodePtr& parent, std::wstring label, std::wstring suffix,
                                     std::wstring name, int flags, int minimum, int maximum, int softMinimum,
                                     int softMaximum)
    : PluginUITreeNodeT(KindSliderInt, parent, std::move(label), std::move(name), flags)
    , m_suffix(std::move(suffix))
    , m_min(minimum)
    , m_max(maximum)
    , m_softMin(softMinimum)
    , m_softMax(softMaximum)
{
}

namespace {

/// The range `minimum` .. `maximum` (in either order), with the soft range clamped into it; a
/// soft range that falls outside it entirely becomes the whole range.
template <typename T>
void FitRange(T minimum, T maximum, T& hardMin, T& hardMax, T& softMin, T& softMax)
{
    // The bounds have to be in order before they are used below, because std::clamp is undefined
    // when its lower limit is above its upper one.
    if (maximum < minimum)
        std::swap(minimum, maximum);
    hardMin = minimum;
    hardMax = maximum;
    // Each end is clamped separately, so a soft range that overlaps the hard one is trimmed: soft
    // 2 to 8 with hard 5 to 20 becomes 5 to 8.
    softMin = std::clamp(softMin, minimum, maximum);
    softMax = std::clamp(softMax, minimum, maximum);
    // A soft range lying outside collapses to a single point: soft 20 to 30 with hard 0 to 10 is
    // clamped to 10 and 10, and becomes 0 to 10. A soft range that was reversed or empty to begin
    // with ends up here too, so the soft minimum is below the soft maximum afterwards unless the
    // hard range itself is a single value.
    if (!(softMin < softMax)) {
        softMin = minimum;
        softMax = maximum;
    }
}

} // namespace

// Changes the hard and soft bounds only; the suffix and the display setting stay as they are.
void PluginUISliderFloat::SetRange(float minimum, float maximum)
{
    FitRange(minimum, maximum, m_min, m_max, m_softMin, m_softMax);
}

void PluginUISliderInt::SetRange(int minimum, int maximum)
{
    FitRange(minimum, maximum, m_min, m_max, m_softMin, m_softMax);
}

void PluginUISliderInt::WriteValues(XmlNode& element) const
{
    XmlHelper::Append(element, QStringLiteral("Suffix"), m_suffix);
    XmlHelper::Append(element, QStringLiteral("Min"), m_min);
    XmlHelper::Append(element, QStringLiteral("Max"), m_max);
    XmlHelper::Append(element, QStringLiteral("SoftMin"), m_softMin);
    XmlHelper::Append(element, QStringLiteral("SoftMax"), m_softMax);
}

void PluginUISliderInt::ReadValues(const XmlNode& element)
{
    m_suffix = XmlHelper::ReadWString(element, QStringLiteral("Suffix"));
    m_min = XmlHelper::ReadInt(element, QStringLiteral("Min"));
    m_max = XmlHelper::ReadInt(element, QStringLiteral("Max"));
    m_softMin = XmlHelper::ReadInt(element, QStringLiteral("SoftMin"));
    m_softMax = XmlHelper::ReadInt(element, QStringLiteral("SoftMax"));
}

// A slider with suffix "px", range 0 to 100 and soft range 10 to 50 gives "px|0|100|10|50".
std::wstring PluginUISliderInt::ValuesText() const
{
    return m_suffix + L"|" + std::to_wstring(m_min) + L"|" + std::to_wstring(m_max) + L"|" + std::to_wstring(m_softMin)
        + L"|" + std::to_wstring(m_softMax);
}

PluginUIComboBox::PluginUIComboBox(const PluginUITreeNodePtr& parent, std::wstring label, std::wstring name, int flags,
                                   std::wstring items, std::vector<int> values)
    : PluginUITreeNodeT(KindComboBox, parent, std::move(label), std::move(name), flags)
    , m_items(std::move(items))
    , m_values(std::move(values))
{
}

void PluginUIComboBox::WriteValues(XmlNode& element) const
{
    XmlHelper::Append(element, QStringLiteral("Items"), m_items);
    XmlNode values = element.AppendElementNode(QStringLiteral("Values"));
    for (int value : m_values)
        XmlHelper::Append(values, QStringLiteral("Value"), value);
}

// The number of values is not matched against the number of texts; MenuItems copes with a
// difference when the list is built.
void PluginUIComboBox::ReadValues(const XmlNode& element)
{
    m_items = XmlHelper::ReadWString(element, QStringLiteral("Items"));
    m_values.clear();
    const XmlNode values = XmlHelper::RequiredChild(element, QStringLiteral("Values"));
    for (XmlNode value = values.ChildNode(QStringLiteral("Value")); !value.IsNull();
         value = value.NextSiblingNode(QStringLiteral("Value")))
        m_values.push_back(XmlHelper::ToInt(value));
}

// Pairs texts and values by position. Items "Low|Mid|High" with values 5 and 7 give Low 5, Mid 7
// and High 2, the last taking its zero-based index. Values beyond the last text are ignored. Empty
// texts between two bars are kept as entries, so the later ones stay lined up with their values.
std::vector<PluginUIComboBox::MenuItem> PluginUIComboBox::MenuItems() const
{
    std::vector<MenuItem> items;
    // Splitting an empty string yields one empty part, which would show up as a single blank
    // entry; returning early gives an empty list instead.
    if (m_items.empty())
        return items;
    const QStringList texts = QString::fromStdWString(m_items).split(QLatin1Char('|'));
    for (int i = 0; i < texts.size(); ++i)
        items.push_back({texts[i].toStdWString(), std::size_t(i) < m_values.size() ? m_values[std::size_t(i)] : i});
    return items;
}

std::wstring PluginUIComboBox::ValuesText() const
{
    std::wstring text = m_items;
    for (int value : m_values)
        text += L"|" + std::to_wstring(value);
    return text;
}

PluginUIPoint::PluginUIPoint(const PluginUITreeNodePtr& parent, std::wstring label, std::wstring name, int flags,
                             Point minimum, Point maximum)
    : PluginUITreeNodeT(KindPoint, parent, std::move(label), std::move(name), flags)
    , m_min(minimum)
    , m_max(maximum)
{
}

void PluginUIPoint::WriteValues(XmlNode& element) const
{
    AppendPoint(element, QStringLiteral("Min"), m_min);
    AppendPoint(element, QStringLiteral("Max"), m_max);
}

void PluginUIPoint::ReadValues(const XmlNode& element)
{
    m_min = ReadPoint<Point>(element, QStringLiteral("Min"));
    m_max = ReadPoint<Point>(element, QStringLiteral("Max"));
}

std::wstring PluginUIPoint::ValuesText() const { return PointText(m_min) + L"|" + PointText(m_max); }

PluginUIPoint3D::PluginUIPoint3D(const PluginUITreeNodePtr& parent, std::wstring label, std::wstring name, int flags,
                                 Point minimum, Point maximum, bool flag)
    : PluginUITreeNodeT(KindPoint3D, parent, std::move(label), std::move(name), flags)
    , m_min(minimum)
    , m_max(maximum)
    , m_flag(flag)
{
}

// The z values are written and compared whatever the flag says, so a range keeps its z bounds
// while the flag is off.
void PluginUIPoint3D::WriteValues(XmlNode& element) const
{
    AppendPoint(element, QStringLiteral("Min"), m_min);
    AppendPoint(element, QStringLiteral("Max"), m_max);
    XmlHelper::Append(element, QStringLiteral("Flag"), m_flag);
}

void PluginUIPoint3D::ReadValues(const XmlNode& element)
{
    m_min = ReadPoint<Point>(element, QStringLiteral("Min"));
    m_max = ReadPoint<Point>(element, QStringLiteral("Max"));
    m_flag = XmlHelper::ReadBool(element, QStringLiteral("Flag"));
}

std::wstring PluginUIPoint3D::ValuesText() const
{
    return PointText(m_min) + L"|" + PointText(m_max) + (m_flag ? L"|1" : L"|0");
}

PluginUIScale::PluginUIScale(const PluginUITreeNodePtr& parent, std::wstring label, std::wstring name, int flags,
                             std::string linkKey, bool option)
    : PluginUITreeNodeT(KindScale, parent, std::move(label), std::move(name), flags)
    , m_linkKey(std::move(linkKey))
    , m_option(option)
{
    // The link key is held twice: in m_linkKey for this control and in the base's list for code
    // that handles linked properties of any kind. An empty key means no link and must not enter
    // the list.
    if (!m_linkKey.empty())
        m_linked.push_back(m_linkKey);
}

void PluginUIScale::WriteValues(XmlNode& element) const
{
    XmlHelper::Append(element, QStringLiteral("LinkKey"), m_linkKey.c_str());
    XmlHelper::Append(element, QStringLiteral("Option"), m_option);
}

// Restores only the kind's own copy of the key. The base has already read the linked list from its
// own element, so adding the key here would enter it a second time.
void PluginUIScale::ReadValues(const XmlNode& element)
{
    m_linkKey = XmlHelper::ReadText(element, QStringLiteral("LinkKey")).toStdString();
    m_option = XmlHelper::ReadBool(element, QStringLiteral("Option"));
}

std::wstring PluginUIScale::ValuesText() const
{
    return QString::fromStdString(m_linkKey).toStdWString() + (m_option ? L"|1" : L"|0");
}

PluginUIFilePicker::PluginUIFilePicker(const PluginUITreeNodePtr& parent, std::wstring label, std::wstring name,
                                       int flags, int mode, std::wstring filter)
    : PluginUITreeNodeT(KindFilePicker, parent, std::move(label), std::move(name), flags)
    , m_mode(mode)
    , m_filter(std::move(filter))
{
}

void PluginUIFilePicker::WriteValues(XmlNode& element) const
{
    XmlHelper::Append(element, QStringLiteral("Mode"), m_mode);
    XmlHelper::Append(element, QStringLiteral("Filter"), m_filter);
}

// The mode is kept as a plain integer and not checked against the Mode enum, so a value outside it
// survives loading and saving.
void PluginUIFilePicker::ReadValues(const XmlNode& element)
{
    m_mode = XmlHelper::ReadInt(element, QStringLiteral("Mode"));
    m_filter = XmlHelper::ReadWString(element, QStringLiteral("Filter"));
}

std::wstring PluginUIFilePicker::ValuesText() const { return std::to_wstring(m_mode) + L"|" + m_filter; }

PluginUIColorWheels::PluginUIColorWheels(const PluginUITreeNodePtr& parent, std::wstring label, std::wstring name,
                                         int flags, std::vector<std::string> names)
    : PluginUITreeNodeT(KindColorWheels, parent, std::move(label), std::move(name), flags)
    , m_names(Padded(std::move(names), NameCount))
{
}

void PluginUIColorWheels::WriteValues(XmlNode& element) const { AppendKeys(element, QStringLiteral("Names"), m_names); }

// Padding again on load keeps the promise of Names() that there are exactly NameCount entries,
// whatever number of keys the element holds.
void PluginUIColorWheels::ReadValues(const XmlNode& element)
{
    m_names = Padded(ReadKeys(element, QStringLiteral("Names")), NameCount);
}

std::wstring PluginUIColorWheels::ValuesText() const { return KeysText(m_names); }

PluginUIHistogram::PluginUIHistogram(const PluginUITreeNodePtr& parent, std::wstring label, std::wstring name,
                                     int flags, std::vector<Names> channels)
    : PluginUITreeNodeT(KindHistogram, parent, std::move(label), std::move(name), flags)
    , m_channels(std::move(channels))
{
    // The channel getters index 0 to 4 without a check, so there must be ChannelCount entries from
    // here on. Missing channels are added as empty lists and surplus ones dropped; the loop then
    // brings each list, new ones included, to NamesPerChannel keys.
    m_channels.resize(ChannelCount);
    for (Names& names : m_channels)
        names = Padded(std::move(names), NamesPerChannel);
}

void PluginUIHistogram::WriteValues(XmlNode& element) const
{
    XmlNode holder = element.AppendElementNode(QStringLiteral("Channels"));
    for (const Names& names : m_channels)
        AppendKeys(holder, QStringLiteral("Channel"), names);
}

// Stricter about channels than the constructor: a channel with too few or too many keys is padded
// or cut, but a wrong number of channels throws. Four Channel elements, for example, are rejected,
// so the getters never index past the end of a loaded node.
void PluginUIHistogram::ReadValues(const XmlNode& element)
{
    m_channels.clear();
    const XmlNode holder = XmlHelper::RequiredChild(element, QStringLiteral("Channels"));
    for (XmlNode channel = holder.ChildNode(QStringLiteral("Channel")); !channel.IsNull();
         channel = channel.NextSiblingNode(QStringLiteral("Channel"))) {
        Names names;
        for (XmlNode key = channel.ChildNode(QStringLiteral("Key")); !key.IsNull();
             key = key.NextSiblingNode(QStringLiteral("Key")))
            names.push_back(key.Text().toStdString());
        m_channels.push_back(Padded(std::move(names), NamesPerChannel));
    }
    if (m_channels.size() != std::size_t(ChannelCount))
        throw XmlException(XmlException::ParseError, L"Invalid histogram channels");
}

// Closes each channel with a bar after its comma-ended keys, so the same key in a different
// channel gives a different text.
std::wstring PluginUIHistogram::ValuesText() const
{
    std::wstring text;
    for (const Names& names : m_channels)
        text += KeysText(names) + L"|";
    return text;
}

// The four sizes are plain integers in the order minimum width, minimum height, preferred width,
// preferred height, so the compiler cannot catch a mix-up at the call.
PluginUICustomControl::PluginUICustomControl(const PluginUITreeNodePtr& parent, std::wstring label, std::wstring name,
                                             int flags, double sizeAspect, int minimumWidth, int minimumHeight,
                                             int preferredWidth, int preferredHeight)
    : PluginUITreeNodeT(KindCustomControl, parent, std::move(label), std::move(name), flags)
    , m_aspect(sizeAspect)
    , m_minWidth(minimumWidth)
    , m_minHeight(minimumHeight)
    , m_prefWidth(preferredWidth)
    , m_prefHeight(preferredHeight)
{
}

void PluginUICustomControl::WriteValues(XmlNode& element) const
{
    XmlHelper::Append(element, QStringLiteral("SizeAspect"), m_aspect);
    XmlHelper::Append(element, QStringLiteral("MinimumWidth"), m_minWidth);
    XmlHelper::Append(element, QStringLiteral("MinimumHeight"), m_minHeight);
    XmlHelper::Append(element, QStringLiteral("PreferredWidth"), m_prefWidth);
    XmlHelper::Append(element, QStringLiteral("PreferredHeight"), m_prefHeight);
}

void PluginUICustomControl::ReadValues(const XmlNode& element)
{
    m_aspect = XmlHelper::ReadDouble(element, QStringLiteral("SizeAspect"));
    m_minWidth = XmlHelper::ReadInt(element, QStringLiteral("MinimumWidth"));
    m_minHeight = XmlHelper::ReadInt(element, QStringLiteral("MinimumHeight"));
    m_prefWidth = XmlHelper::ReadInt(element, QStringLiteral("PreferredWidth"));
    m_prefHeight = XmlHelper::ReadInt(element, QStringLiteral("PreferredHeight"));
}

std::wstring PluginUICustomControl::ValuesText() const
{
    return Number(m_aspect) + L"|" + std::to_wstring(m_minWidth) + L"|" + std::to_wstring(m_minHeight) + L"|"
        + std::to_wstring(m_prefWidth) + L"|" + std::to_wstring(m_prefHeight);
}

PluginUIPreset::PluginUIPreset(const PluginUITreeNodePtr& parent, std::wstring label, std::wstring name, int flags,
                               std::string savePropertyName, std::string deletePropertyName)
    : PluginUITreeNodeT(KindPreset, parent, std::move(label), std::move(name), flags)
    , m_save(std::move(savePropertyName))
    , m_delete(std::move(deletePropertyName))
{
}

void PluginUIPreset::WriteValues(XmlNode& element) const
{
    XmlHelper::Append(element, QStringLiteral("SaveProperty"), m_save.c_str());
    XmlHelper::Append(element, QStringLiteral("DeleteProperty"), m_delete.c_str());
}

void PluginUIPreset::ReadValues(const XmlNode& element)
{
    m_save = XmlHelper::ReadText(element, QStringLiteral("SaveProperty")).toStdString();
    m_delete = XmlHelper::ReadText(element, QStringLiteral("DeleteProperty")).toStdString();
}

// Joins the keys as UTF-8 bytes and converts once. Their order matters: swapping the save and
// delete keys makes two presets unequal.
std::wstring PluginUIPreset::ValuesText() const
{
    return QString::fromStdString(m_save + "|" + m_delete).toStdWString();
}

// Has no values of its own, so the base's empty WriteValues, ReadValues and ValuesText apply, and
// only the common fields are stored and compared.
PluginUIMaskPicker::PluginUIMaskPicker(const PluginUITreeNodePtr& parent, std::wstring label, std::wstring name,
                                       int flags)
    : PluginUITreeNodeT(KindMaskPicker, parent, std::move(label), std::move(name), flags)
{
}

const qvtl::QvID& PluginUIMaskPicker::TextPathsPickedID()
{
    // Built on the first call and shared from then on, so the returned reference stays valid until
    // static objects are destroyed at exit. The language makes this first initialization happen
    // once even when several threads call at the same time.
    static const qvtl::QvID id("7e3c2a61-5b0d-4f1e-9a8c-2d4b6f8e0a13");
    return id;
}

} // namespace kesp::ledra
