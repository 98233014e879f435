#include "prerender/fbx/CameraDataIO.h"

#include "engines/glarn/GlarnOpenGLInfo.h"
#include "prerender/CameraTrackingFactory.h"
#include "prerender/fbx/FbxNodeReader.h"

#include "engines/ledra/core/KespTime.h"
#include "engines/ledra/layers/CameraLayer.h"
#include "engines/ledra/properties/KeyFrame.h"
#include "engines/ledra/properties/KeyFrameList.h"
#include "engines/ledra/properties/PropertyManager.h"

#include <QFile>

#include <assimp/Importer.hpp>
#include <assimp/config.h>
#include <assimp/scene.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <map>
#include <set>
#include <vector>

namespace kesp::ui::media::CameraDataIO {

namespace {

using Point3 = qvtl::matl::QvPoint<3, float>;
constexpr double kDegrees = 57.295776;
constexpr long double kTicksPerSecond = 46186158000.0L;
/// The longest take that is imported, in seconds.
constexpr double kLongestTake = 36000.0;

bool SameValue(double a, double b) { return std::fabs(a - b) <= 1e-5 * std::min(std::fabs(a) + 1, std::fabs(b) + 1); }

template <typename T>
bool MetaNumber(const aiScene& scene, const char* key, double& value)
{
    T number{};
    if (!scene.mMetaData || !scene.mMetaData->Get(key, number))
        return false;
    value = double(number);
    return true;
}

bool SceneNumber(const aiScene& scene, const char* key, double& value)
{
    return MetaNumber<double>(scene, key, value) || MetaNumber<float>(scene, key, value)
        || MetaNumber<uint64_t>(scene, key, value) || MetaNumber<int32_t>(scene, key, value);
}

/// Keyed values of one property of the file, held or ramped from key to key.
struct FileCurve {
    std::vector<std::int64_t> times;
    std::vector<double> values;
    std::vector<bool> held;

    bool Moves() const { return !times.empty(); }
    bool AllHeld() const
    {
        return std::all_of(held.begin(), held.end(), [](bool h) { return h; });
    }
    double At(std::int64_t tick) const
    {
        const auto after = std::upper_bound(times.begin(), times.end(), tick);
        if (after == times.begin())
            return values.front();
        const std::size_t k = std::size_t(after - times.begin()) - 1;
        if (after == times.end() || held[k] || times[k + 1] <= times[k])
            return values[k];
        const double w = double(tick - times[k]) / double(times[k + 1] - times[k]);
        return values[k] + (values[k + 1] - values[k]) * w;
    }
    /// Whether the value holds from `tick` on to the next key of the file; false where it ramps
    /// and outside the keys, where it stays anyway.
    bool HoldsAt(std::int64_t tick) const
    {
        const auto after = std::upper_bound(times.begin(), times.end(), tick);
        if (after == times.begin() || after == times.end())
            return false;
        return held[std::size_t(after - times.begin()) - 1];
    }
};

/// What the file says of one camera beyond what assimp reads: its attribute's properties and
/// their curves, and whether the node's own moves hold each key.
struct FileCamera {
    std::string attributeName;
    std::map<std::string, double> numbers;
    std::map<std::string, FileCurve> curves;

    bool Has(const char* name) const { return numbers.count(name) != 0; }
    double Number(const char* name, double fallback) const
    {
        const auto it = numbers.find(name);
        return it == numbers.end() ? fallback : it->second;
    }
    const FileCurve* Curve(const char* name) const
    {
        const auto it = curves.find(name);
        return it == curves.end() || !it->second.Moves() ? nullptr : &it->second;
    }
};

struct FileScene {
    std::string defaultCamera;
    double frameRate = 0.0;
    double unitCm = 1.0;
    bool hasSpan = false;
    std::int64_t spanStart = 0, spanStop = 0;
    std::map<std::string, FileCamera> cameras; // by node name
    std::set<std::string> heldNodes; // nodes whose moves hold each key
    bool modelRing = false; // a model is its own ancestor: a model parented to itself, or a ring
};

/// Whether the links (child, parent) between models close a ring, by peeling off the models no
/// other model hangs from until none is left; what stays is on a ring or above one.
bool LinksCloseARing(const std::vector<std::pair<std::int64_t, std::int64_t>>& links)
{
    std::map<std::int64_t, int> children; // model -> models linked to it as their parent
    std::map<std::int64_t, std::vector<std::int64_t>> parents;
    for (const auto& [child, parent] : links) {
        ++children[parent];
        children.emplace(child, 0);
        parents[child].push_back(parent);
    }
    std::vector<std::int64_t> leaves;
    for (const auto& [model, count] : children)
        if (count == 0)
            leaves.push_back(model);
    std::size_t peeled = 0;
    while (!leaves.empty()) {
        const std::int64_t model = leaves.back();
        leaves.pop_back();
        ++peeled;
        for (const std::int64_t parent : parents[model])
            if (--children[parent] == 0)
                leaves.push_back(parent);
    }
    return peeled != children.size();
}

/// The object's own name: "Model::Name" in text files, "Name\x00\x01Model" in binary ones.
std::string ObjectName(const std::string& text)
{
    const std::size_t binary = text.find(std::string("\x00\x01", 2));
    if (binary != std::string::npos)
        return text.substr(0, binary);
    const std::size_t scoped = text.find("::");
    return scoped == std::string::npos ? text : text.substr(scoped + 2);
}

void ReadProperties(const fbx::FbxDocument& doc, int object, std::map<std::string, double>* numbers,
                    std::map<std::string, std::string>* texts)
{
    const int list = doc.Child(object, "Properties70");
    if (list < 0)
        return;
    for (int p : doc.Node(list).children) {
        const fbx::FbxNode& entry = doc.Node(p);
        if (entry.name != "P" || entry.values.size() < 5 || entry.values[0].kind != fbx::FbxValue::Text)
            continue;
        const fbx::FbxValue& value = entry.values[4];
        if (value.kind == fbx::FbxValue::Text) {
            if (texts)
                (*texts)[entry.values[0].text] = value.text;
        } else if (numbers) {
            (*numbers)[entry.values[0].text] = value.Number();
        }
    }
}

FileCurve ReadCurve(const fbx::FbxDocument& doc, int object)
{
    FileCurve curve;
    const auto array = [&](const char* name) {
        const int child = doc.Child(object, name);
        return child < 0 || doc.Node(child).values.empty() ? fbx::FbxValue() : doc.Node(child).values[0];
    };
    const fbx::FbxValue times = array("KeyTime"), values = array("KeyValueFloat");
    const fbx::FbxValue flags = array("KeyAttrFlags"), counts = array("KeyAttrRefCount");
    std::vector<double> keyValues = values.Numbers();
    if (times.kind != fbx::FbxValue::Integers || times.integers.empty() || keyValues.size() != times.integers.size())
        return curve;
    curve.times = times.integers;
    curve.values = std::move(keyValues);
    if (!std::is_sorted(curve.times.begin(), curve.times.end())) {
        curve.times.clear();
        curve.values.clear();
        return curve;
    }
    // Each attribute record covers the next `count` keys; constant interpolation is flag 2.
    const std::vector<double> flagList = flags.Numbers(), countList = counts.Numbers();
    curve.held.assign(curve.times.size(), false);
    std::size_t key = 0;
    for (std::size_t r = 0; r < flagList.size() && r < countList.size() && key < curve.held.size(); ++r) {
        const bool held = (std::int64_t(flagList[r]) & 0x2) != 0;
        const double count = std::max(0.0, countList[r]);
        for (double n = 0; n < count && key < curve.held.size(); ++n)
            curve.held[key++] = held;
    }
    return curve;
}

/// Reads the file's own nodes, from its `bytes`, for what assimp leaves out. False when the file
/// is broken.
bool ReadFileScene(const QByteArray& bytes, FileScene& scene)
{
    fbx::FbxDocument doc;
    if (!doc.Read(bytes))
        return false;

    const int settings = doc.Child(0, "GlobalSettings");
    std::map<std::string, double> globals;
    std::map<std::string, std::string> globalTexts;
    ReadProperties(doc, settings, &globals, &globalTexts);
    scene.defaultCamera = globalTexts["DefaultCamera"];
    scene.frameRate = globals.count("CustomFrameRate") ? globals["CustomFrameRate"] : 0.0;
    if (globals.count("UnitScaleFactor") && globals["UnitScaleFactor"] > 0.0)
        scene.unitCm = globals["UnitScaleFactor"];

    const int objects = doc.Child(0, "Objects");
    if (objects < 0)
        return true;
    struct Object {
        int node;
        std::string kind;
    };
    std::map<std::int64_t, Object> byId;
    int firstStack = -1;
    for (int child : doc.Node(objects).children) {
        const fbx::FbxNode& node = doc.Node(child);
        if (node.values.empty())
            continue;
        // Ids as assimp reads them, so that the models' links below are the ones it follows.
        byId[node.values[0].WordId()] = {child, node.name};
        if (node.name == "AnimationStack" && firstStack < 0)
            firstStack = child;
    }
    // The take's span: the first animation stack's, else the global time span.
    std::map<std::string, double> stack;
    ReadProperties(doc, firstStack, &stack, nullptr);
    const double localStart = stack.count("LocalStart") ? stack["LocalStart"] : 0.0;
    if (stack.count("LocalStop") && stack["LocalStop"] > localStart) {
        scene.hasSpan = true;
        scene.spanStart = std::int64_t(stack["LocalStart"]);
        scene.spanStop = std::int64_t(stack["LocalStop"]);
    } else if (globals.count("TimeSpanStop") && globals["TimeSpanStop"] > globals["TimeSpanStart"]) {
        scene.hasSpan = true;
        scene.spanStart = std::int64_t(globals["TimeSpanStart"]);
        scene.spanStop = std::int64_t(globals["TimeSpanStop"]);
    }

    // Connections: what each object is attached to.
    std::map<std::int64_t, std::int64_t> modelOf; // attribute -> model
    std::map<std::int64_t, std::pair<std::int64_t, std::string>> curveNodeOwner; // -> (owner, property)
    std::vector<std::pair<std::int64_t, std::int64_t>> curveOf; // (curve, curve node)
    std::vector<std::pair<std::int64_t, std::int64_t>> modelLinks; // (model, parent model)
    const int connections = doc.Child(0, "Connections");
    if (connections >= 0) {
        for (int c : doc.Node(connections).children) {
            const fbx::FbxNode& link = doc.Node(c);
            if (link.name != "C" || link.values.size() < 3 || link.values[0].kind != fbx::FbxValue::Text)
                continue;
            const std::int64_t from = link.values[1].WordId(), to = link.values[2].WordId();
            const auto source = byId.find(from);
            if (source == byId.end())
                continue;
            if (source->second.kind == "NodeAttribute" && link.values[0].text == "OO")
                modelOf[from] = to;
            else if (source->second.kind == "Model" && link.values[0].text == "OO" && byId.count(to)
                     && byId[to].kind == "Model")
                modelLinks.emplace_back(from, to);
            else if (source->second.kind == "AnimationCurveNode" && link.values[0].text == "OP"
                     && link.values.size() >= 4)
                curveNodeOwner[from] = {to, link.values[3].text};
            else if (source->second.kind == "AnimationCurve" && link.values[0].text == "OP")
                curveOf.emplace_back(from, to);
        }
    }
    scene.modelRing = LinksCloseARing(modelLinks);
    const auto nameOf = [&](std::int64_t id) {
        const auto it = byId.find(id);
        const fbx::FbxNode& node = doc.Node(it->second.node);
        return node.values.size() > 1 && node.values[1].kind == fbx::FbxValue::Text ? ObjectName(node.values[1].text)
                                                                                    : std::string();
    };
    std::map<std::int64_t, FileCamera*> cameraOf; // attribute id -> camera
    for (const auto& [attribute, model] : modelOf) {
        const fbx::FbxNode& node = doc.Node(byId[attribute].node);
        if (node.values.size() < 3 || node.values[2].text != "Camera" || !byId.count(model))
            continue;
        FileCamera& camera = scene.cameras[nameOf(model)];
        camera.attributeName = nameOf(attribute);
        ReadProperties(doc, byId[attribute].node, &camera.numbers, nullptr);
        cameraOf[attribute] = &camera;
    }
    // Curves of the camera attributes' lens values, and whether each node's moves hold.
    std::map<std::int64_t, bool> nodeHeld;
    for (const auto& [curve, curveNode] : curveOf) {
        const auto owner = curveNodeOwner.find(curveNode);
        if (owner == curveNodeOwner.end())
            continue;
        const auto& [ownerId, property] = owner->second;
        const FileCurve read = ReadCurve(doc, byId[curve].node);
        if (!read.Moves())
            continue;
        if (const auto camera = cameraOf.find(ownerId); camera != cameraOf.end()) {
            camera->second->curves.emplace(property, read);
        } else if (byId.count(ownerId) && byId[ownerId].kind == "Model"
                   && (property == "Lcl Translation" || property == "Lcl Rotation" || property == "Lcl Scaling")) {
            const auto it = nodeHeld.find(ownerId);
            nodeHeld[ownerId] = (it == nodeHeld.end() || it->second) && read.AllHeld();
        }
    }
    for (const auto& [model, held] : nodeHeld)
        if (held)
            scene.heldNodes.insert(nameOf(model));
    return true;
}

/// The film gate of the file's aperture format, in millimetres; 0 x 0 for an unknown one.
std::pair<double, double> FilmSize(const FileCamera& camera)
{
    static const double sizes[][2] = {
        {0, 0},
        {10.2616005, 7.4929996},
        {12.5222, 7.4167995},
        {21.9456, 16.001999},
        {20.726398, 15.5448},
        {24.892, 18.669},
        {20.955, 11.3284},
        {21.9456, 18.5928},
        {52.4764, 23.0124},
        {37.718998, 25.1714},
        {52.831997, 37.592},
        {70.4088, 52.6288},
    };
    const int format = int(camera.Number("ApertureFormat", 0));
    if (format == 0)
        return {camera.Number("FilmWidth", 0.0) * 25.4, camera.Number("FilmHeight", 0.0) * 25.4};
    if (format < 0 || format > 11)
        return {0.0, 0.0};
    return {sizes[format][0], sizes[format][1]};
}

const aiNodeAnim* ChannelOf(const aiAnimation* animation, const aiNode& node)
{
    if (!animation)
        return nullptr;
    for (unsigned i = 0; i < animation->mNumChannels; ++i) {
        const aiNodeAnim* channel = animation->mChannels[i];
        if (channel && channel->mNodeName == node.mName)
            return channel;
    }
    return nullptr;
}

template <typename Key>
const Key* Bracket(const Key* keys, unsigned count, double time, bool held, double& weight, const Key*& next)
{
    // Keys are in time order; the last one at or before `time` (a key a hair after a sampled
    // time counts as reached), and the one after it.
    const Key* end = keys + count;
    const double reach = time + 1e-6 * std::max(1.0, std::fabs(time));
    const Key* after = std::upper_bound(keys, end, reach, [](double t, const Key& key) { return t < key.mTime; });
    if (after == keys) {
        weight = 0.0;
        next = keys;
        return keys;
    }
    const Key* before = after - 1;
    if (held || after == end || after->mTime <= before->mTime) {
        weight = 0.0;
        next = before;
        return before;
    }
    weight = (time - before->mTime) / (after->mTime - before->mTime);
    next = after;
    return before;
}

aiVector3D VectorAt(const aiVectorKey* keys, unsigned count, double time, bool held)
{
    double weight = 0.0;
    const aiVectorKey* next = nullptr;
    const aiVectorKey* key = Bracket(keys, count, time, held, weight, next);
    return key->mValue + (next->mValue - key->mValue) * float(weight);
}

aiQuaternion RotationAt(const aiQuatKey* keys, unsigned count, double time, bool held)
{
    double weight = 0.0;
    const aiQuatKey* next = nullptr;
    const aiQuatKey* key = Bracket(keys, count, time, held, weight, next);
    aiQuaternion out;
    aiQuaternion::Interpolate(out, key->mValue, next->mValue, float(weight));
    return out.Normalize();
}

/// One node of a camera's hierarchy as its placement is read at each frame: the node, its
/// animation channel (null when it has none) and whether its keys hold their values until the
/// next key.
struct ChainLink {
    const aiNode* node = nullptr;
    const aiNodeAnim* channel = nullptr;
    bool holds = false;
};

/// The node's placement in its parent at `ticks` of the animation.
aiMatrix4x4 LocalAt(const ChainLink& link, double ticks)
{
    const aiNode& node = *link.node;
    const aiNodeAnim* channel = link.channel;
    const bool holds = link.holds;
    if (!channel)
        return node.mTransformation;
    aiVector3D scaling, position;
    aiQuaternion rotation;
    // The node's own placement stands in for a part without keys.
    if (!channel->mNumPositionKeys || !channel->mNumRotationKeys || !channel->mNumScalingKeys)
        node.mTransformation.Decompose(scaling, rotation, position);
    if (channel->mNumPositionKeys)
        position = VectorAt(channel->mPositionKeys, channel->mNumPositionKeys, ticks, holds);
    if (channel->mNumRotationKeys)
        rotation = RotationAt(channel->mRotationKeys, channel->mNumRotationKeys, ticks, holds);
    if (channel->mNumScalingKeys)
        scaling = VectorAt(channel->mScalingKeys, channel->mNumScalingKeys, ticks, holds);
    return aiMatrix4x4(scaling, rotation, position);
}

/// The node and its ancestors, the node first, with their channels in `animation` (null for
/// none: the nodes' own placements); `held` names the nodes whose keys hold their values. Found
/// once, so that the placements of every frame look nothing up.
std::vector<ChainLink> ChainOf(const aiNode& node, const aiAnimation* animation, const std::set<std::string>& held)
{
    std::vector<ChainLink> chain;
    for (const aiNode* at = &node; at; at = at->mParent)
        chain.push_back({at, ChannelOf(animation, *at), held.count(at->mName.C_Str()) != 0});
    return chain;
}

/// The world placement of the chain's first node at `ticks` of the animation.
aiMatrix4x4 GlobalAt(const std::vector<ChainLink>& chain, double ticks)
{
    aiMatrix4x4 global = LocalAt(chain.front(), ticks);
    for (std::size_t i = 1; i < chain.size(); ++i)
        global = LocalAt(chain[i], ticks) * global;
    return global;
}

/// Whether every node of the hierarchy that moves holds its keys (their values stay until the
/// next key); false when none moves.
bool HeldInHierarchy(const aiNode& node, const aiAnimation* animation, const std::set<std::string>& held)
{
    bool any = false;
    for (const aiNode* at = &node; at; at = at->mParent) {
        const aiNodeAnim* channel = ChannelOf(animation, *at);
        if (!channel
            || (channel->mNumPositionKeys <= 1 && channel->mNumRotationKeys <= 1 && channel->mNumScalingKeys <= 1))
            continue;
        if (!held.count(at->mName.C_Str()))
            return false;
        any = true;
    }
    return any;
}

bool MovesInHierarchy(const aiNode& node, const aiAnimation* animation)
{
    for (const aiNode* at = &node; at; at = at->mParent) {
        if (const aiNodeAnim* channel = ChannelOf(animation, *at)) {
            if (channel->mNumPositionKeys > 1 || channel->mNumRotationKeys > 1 || channel->mNumScalingKeys > 1)
                return true;
        }
    }
    return false;
}

/// The camera's pose in editor units: position in pixels and rotation in degrees.
struct Pose {
    Point3 position;
    Point3 rotation;
};

Pose PoseOf(const aiMatrix4x4& global, double pixelsPerFileUnit)
{
    ledra::Matrix4 matrix;
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c)
            matrix(r, c) = global[r][c];
    Pose pose;
    pose.position = {float(global.a4 * pixelsPerFileUnit), float(global.b4 * pixelsPerFileUnit),
                     float(global.c4 * pixelsPerFileUnit)};
    pose.rotation = FromFbxRotation(matrix);
    // Turns read back within a half turn either way, as the editor shows them.
    for (float* angle : {&pose.rotation.x, &pose.rotation.y, &pose.rotation.z}) {
        if (*angle > 180.0f)
            *angle -= 360.0f;
        else if (*angle <= -180.0f)
            *angle += 360.0f;
    }
    return pose;
}

void SetStill(ledra::PropertyManager& properties, const char* name, const ledra::PropertyValue& value)
{
    properties.SetDefaultValue(name, value);
    properties.SetStaticValue(name, value);
}

} // namespace

void LimitSettings(ledra::AudioVideoSettings& settings)
{
    const int widest = CameraTrackingFactory::PictureLimit(glarn::GlarnOpenGLInfo::MaxTextureWidth());
    const int highest = CameraTrackingFactory::PictureLimit(glarn::GlarnOpenGLInfo::MaxTextureHeight());
    settings.SetWidth(std::min(std::max(settings.Width(), 1), widest));
    settings.SetHeight(std::min(std::max(settings.Height(), 1), highest));
    settings.SetFrameRate(std::clamp(settings.FrameRate(), 1.0, 100.0));
    const double most = kLongestTake * settings.FrameRate();
    if (double(settings.FrameCount()) > most)
        settings.SetFrameCount(ledra::FrameCount_t(most));
}

bool ImportFbxCameras(const std::string& path, double frameRate, int width, double pixelAspect,
                      std::vector<std::shared_ptr<CameraSceneData>>& cameras)
{
    cameras.clear();
    // What assimp leaves out comes from the file's own nodes, read first: assimp follows a model
    // that is its own ancestor without end, until the stack overflows, so only a file whose
    // nodes are read and hold no such model is given to it. The file is read once, and assimp
    // is handed the very bytes that were checked.
    QFile source(QFile::decodeName(path.c_str()));
    if (!source.open(QIODevice::ReadOnly))
        return false;
    const QByteArray bytes = source.readAll();
    source.close();
    FileScene file;
    if (!ReadFileScene(bytes, file) || file.modelRing)
        return false;
    Assimp::Importer importer;
    importer.SetPropertyBool(AI_CONFIG_IMPORT_FBX_PRESERVE_PIVOTS, false);
    const aiScene* scene = importer.ReadFileFromMemory(bytes.constData(), std::size_t(bytes.size()), 0, "fbx");
    if (!scene || !scene->mRootNode)
        return false;

    // File lengths to pixels: the file's unit in centimetres, to inches, to millimetres.
    double unitCm = 1.0;
    if (!SceneNumber(*scene, "UnitScaleFactor", unitCm) || !(unitCm > 0.0))
        unitCm = file.unitCm;
    const double pixelsPerMM = ledra::CameraLayer::GetPixelsPerMM();
    const double pixelsPerFileUnit = unitCm / 2.54 * 25.4 * pixelsPerMM;
    const double fileRate = std::clamp(file.frameRate > 0.0 ? file.frameRate : 1.0, 1.0, 100.0);
    if (!(frameRate > 0.0))
        frameRate = fileRate;

    const aiAnimation* animation = scene->mNumAnimations ? scene->mAnimations[0] : nullptr;
    const double ticksPerSecond =
        animation && animation->mTicksPerSecond > 0.0 ? animation->mTicksPerSecond : double(kTicksPerSecond);

    // The take's frames at the sampling rate: the file's stack or time span, else the
    // animation's length, else 0 to 5.
    long long first = 0, last = 5;
    if (file.hasSpan && file.spanStop > file.spanStart) {
        const double seconds = std::min(double(file.spanStop - file.spanStart) / double(kTicksPerSecond), kLongestTake);
        first = std::llround(double(file.spanStart) / double(kTicksPerSecond) * frameRate);
        if (std::fabs(double(first)) > kLongestTake * frameRate)
            first = 0;
        last = first + std::max(1LL, std::llround(seconds * frameRate));
    } else if (animation && animation->mTicksPerSecond > 0.0 && animation->mDuration > 0.0) {
        const double seconds = std::min(animation->mDuration / animation->mTicksPerSecond, kLongestTake);
        last = std::max(1LL, std::llround(seconds * frameRate));
    }
    // Camera nodes in depth-first order, children in index order.
    std::vector<const aiNode*> pending{scene->mRootNode};
    std::vector<std::pair<const aiNode*, const aiCamera*>> found;
    while (!pending.empty()) {
        const aiNode* node = pending.back();
        pending.pop_back();
        for (unsigned i = 0; i < scene->mNumCameras; ++i) {
            if (scene->mCameras[i] && scene->mCameras[i]->mName == node->mName) {
                found.emplace_back(node, scene->mCameras[i]);
                break;
            }
        }
        for (unsigned i = node->mNumChildren; i > 0; --i)
            if (node->mChildren[i - 1])
                pending.push_back(node->mChildren[i - 1]);
    }

    const FileCamera none;
    const double fileToPixels = pixelsPerFileUnit;
    for (const auto& [node, foundAttribute] : found) {
        const auto& attribute = foundAttribute; // a name the lambdas below can capture
        const auto known = file.cameras.find(node->mName.C_Str());
        const FileCamera& lens = known == file.cameras.end() ? none : known->second;

        // The shot that shows this camera.
        ledra::AudioVideoSettings settings;
        settings.SetFrameRate(fileRate);
        settings.SetWidth(int(std::lround(lens.Number("AspectWidth", 320.0))));
        settings.SetHeight(int(std::lround(lens.Number("AspectHeight", 200.0))));
        const double ratio = lens.Number("PixelAspectRatio", 1.0) > 0.0 ? lens.Number("PixelAspectRatio", 1.0) : 1.0;
        settings.SetPixelAspectRatio(ledra::AudioVideoSettings::PARFromValue(ratio));
        if (settings.PixelAspectRatio() == ledra::PAR_Custom)
            settings.SetCustomPixelAspectRatio(ratio);
        // The zoom is for the picture it is shown in: the caller's, else this shot's.
        const int pictureWidth = width > 0 ? width : settings.Width();
        const double pictureAspect = width > 0 ? pixelAspect : ratio;
        const int squareWidth = int(double(pictureWidth) * pictureAspect);

        std::string name = lens.attributeName;
        if (name.empty())
            name = attribute->mName.C_Str();
        if (name.empty())
            name = "Camera";
        auto layer = ledra::CameraLayer::Create(QString::fromStdString(name).toStdWString(), ledra::FrameNumber(first),
                                                ledra::FrameNumber(last));
        ledra::PropertyManager& properties = *layer->Properties();
        layer->SetNearClip(float(lens.Number("NearPlane", attribute->mClipPlaneNear) * fileToPixels));
        layer->SetFarClip(float(lens.Number("FarPlane", attribute->mClipPlaneFar) * fileToPixels));
        const auto [filmWidth, filmHeight] = FilmSize(lens);
        layer->SetHorizontalFilmSize(filmWidth);
        layer->SetVerticalFilmSize(filmHeight);

        // The horizontal field of view, in degrees, by the aperture mode; `tick` < 0 reads the
        // still values.
        const int mode = int(lens.Number("ApertureMode", lens.Has("FocalLength") ? 3 : 1));
        const char* zoomSource = mode == 0 ? "FieldOfViewX" : mode == 3 ? "FocalLength" : "FieldOfView";
        const auto valueAt = [&](const char* property, double fallback, std::int64_t tick) {
            const FileCurve* curve = tick >= 0 ? lens.Curve(property) : nullptr;
            return curve ? curve->At(tick) : lens.Number(property, fallback);
        };
        const auto fieldOfView = [&](std::int64_t tick) -> double {
            const double assimpFov = attribute->mHorizontalFOV * kDegrees;
            const double value = valueAt(zoomSource, mode == 3 ? 0.0 : assimpFov, tick);
            switch (mode) {
            case 0:
            case 1: return value;
            case 2: {
                // A vertical view over the picture's height: widen it by the picture's shape.
                const double shape = double(settings.Width()) * ratio / std::max(1.0, double(settings.Height()));
                return 2.0 * std::atan(std::tan(value * M_PI / 360.0) * shape) * 180.0 / M_PI;
            }
            case 3: {
                const double gate = layer->HorizontalFilmSize();
                return value > 0.0 ? 2.0 * std::atan(gate / (2.0 * value)) * 180.0 / M_PI : assimpFov;
            }
            default: return 0.0;
            }
        };
        const float zoom = ledra::CameraLayer::CalculateLensZoom(float(fieldOfView(-1)), pictureWidth, pictureAspect);
        if (zoom > 0.0f)
            SetStill(properties, "zoom", zoom);
        if (lens.Has("FocusDistance"))
            SetStill(properties, "focusDistance", float(lens.Number("FocusDistance", 0.0) * fileToPixels));
        layer->SetDepthOfField(lens.Number("UseDepthOfField", 0.0) != 0.0);
        const auto apertureAt = [&](std::int64_t tick) {
            return ledra::CameraLayer::CalculateAperture(
                ledra::CameraLayer::CalculateFocalLength(*layer, 0, squareWidth), valueAt("FocusAngle", 0.0, tick));
        };
        if (const double aperture = apertureAt(-1); aperture > 0.0)
            SetStill(properties, "aperture", float(aperture));
        SetStill(properties, "blurDoF", 100.0f);

        const Pose still = PoseOf(GlobalAt(ChainOf(*node, nullptr, file.heldNodes), 0.0), pixelsPerFileUnit);
        SetStill(properties, "position", still.position);
        SetStill(properties, "rotationX", still.rotation.x);
        SetStill(properties, "rotationY", still.rotation.y);
        SetStill(properties, "rotationZ", still.rotation.z);

        const bool moves = MovesInHierarchy(*node, animation);
        const bool zooms = lens.Curve(zoomSource) != nullptr;
        const bool focuses = lens.Curve("FocusDistance") != nullptr;
        const bool opens = lens.Curve("FocusAngle") != nullptr;
        if (moves || zooms || focuses || opens) {
            // One key a frame where the value changes. A key ramps to the next one unless the
            // file holds the value there, so that the camera moves between frames as the file
            // says (motion blur sees it); a value that starts to change again after standing
            // still is keyed on its last still frame too, so the ramp starts there.
            const bool movesHeld = HeldInHierarchy(*node, animation, file.heldNodes);
            struct Channel {
                std::vector<const char*> properties;
                /// The properties' keyframes, found once.
                std::vector<ledra::KeyFrameList*> keyFrames;
                std::vector<double> last;
                long long lastFrame = 0;
                bool lastHeld = true;
                bool keyed = false;
                /// The keys found, in the order found, added once all are known: the keyframes
                /// then make room for them at once. Each key holds one value a property.
                std::vector<ledra::TimeMs> times;
                std::vector<bool> holds;
                std::vector<ledra::PropertyValue> values;
            };
            const auto addKeys = [](Channel& channel) {
                const std::size_t count = channel.times.size();
                for (std::size_t i = 0; i < channel.properties.size(); ++i) {
                    ledra::KeyFrameList& keyFrames = *channel.keyFrames[i];
                    keyFrames.Reserve(std::size_t(keyFrames.Count()) + count);
                    for (std::size_t k = 0; k < count; ++k)
                        keyFrames.Add(ledra::KeyFrame::Create(
                            channel.times[k], channel.values[k * channel.properties.size() + i],
                            channel.holds[k] ? ledra::KeyFrame::TemporalConstant : ledra::KeyFrame::TemporalLinear));
                }
            };
            const auto valueOf = [](const Channel& channel, std::size_t i) -> ledra::PropertyValue {
                if (channel.properties.size() == 1 && channel.last.size() == 3)
                    return Point3{float(channel.last[0]), float(channel.last[1]), float(channel.last[2])};
                return float(channel.last[i]);
            };
            // Keys `values` at `frame` when they differ from the channel's last keyed ones.
            const auto keyChannel = [&](Channel& channel, const std::vector<double>& values, long long frame,
                                        ledra::TimeMs time, ledra::TimeMs previousTime, bool held) {
                bool differs = !channel.keyed;
                for (std::size_t i = 0; i < values.size() && !differs; ++i)
                    differs = !SameValue(values[i], channel.last[i]);
                if (!differs)
                    return;
                const auto write = [&](ledra::TimeMs at, bool holds) {
                    channel.times.push_back(at);
                    channel.holds.push_back(holds);
                    for (std::size_t i = 0; i < channel.properties.size(); ++i)
                        channel.values.push_back(valueOf(channel, i));
                };
                if (channel.keyed && !channel.lastHeld && channel.lastFrame < frame - 1)
                    write(previousTime, false);
                channel.last = values;
                channel.keyed = true;
                channel.lastFrame = frame;
                channel.lastHeld = held;
                write(time, held);
            };
            const auto channelOf = [&properties](std::vector<const char*> names) {
                Channel channel;
                channel.properties = std::move(names);
                for (const char* name : channel.properties)
                    channel.keyFrames.push_back(&properties.KeyFrames(name));
                return channel;
            };
            Channel zoomChannel = channelOf({"zoom"}), focusChannel = channelOf({"focusDistance"}),
                    apertureChannel = channelOf({"aperture"}), positionChannel = channelOf({"position"}),
                    rotationChannel = channelOf({"rotationX", "rotationY", "rotationZ"});
            const auto lensKey = [&](Channel& channel, double value, const char* source, long long frame,
                                     std::int64_t tick, ledra::TimeMs time, ledra::TimeMs previousTime) {
                if (value > 0.0)
                    keyChannel(channel, {value}, frame, time, previousTime, lens.Curve(source)->HoldsAt(tick));
            };
            const std::vector<ChainLink> chain = ChainOf(*node, animation, file.heldNodes);
            ledra::TimeMs previousTime = 0;
            for (long long frame = first; frame < last; ++frame) {
                const double seconds = double(frame) / frameRate;
                const std::int64_t tick = std::int64_t(std::llround(seconds * double(kTicksPerSecond)));
                const ledra::TimeMs time =
                    ledra::KespTime::FrameToMilliseconds(ledra::FrameNumber(frame - first), frameRate);
                if (zooms)
                    lensKey(
                        zoomChannel,
                        ledra::CameraLayer::CalculateLensZoom(float(fieldOfView(tick)), pictureWidth, pictureAspect),
                        zoomSource, frame, tick, time, previousTime);
                if (focuses)
                    lensKey(focusChannel, valueAt("FocusDistance", 0.0, tick) * fileToPixels, "FocusDistance", frame,
                            tick, time, previousTime);
                if (opens)
                    lensKey(apertureChannel, apertureAt(tick), "FocusAngle", frame, tick, time, previousTime);
                if (moves) {
                    const Pose pose = PoseOf(GlobalAt(chain, seconds * ticksPerSecond), pixelsPerFileUnit);
                    keyChannel(positionChannel, {pose.position.x, pose.position.y, pose.position.z}, frame, time,
                               previousTime, movesHeld);
                    keyChannel(rotationChannel, {pose.rotation.x, pose.rotation.y, pose.rotation.z}, frame, time,
                               previousTime, movesHeld);
                }
                previousTime = time;
            }
            for (Channel* channel : {&zoomChannel, &focusChannel, &apertureChannel, &positionChannel, &rotationChannel})
                addKeys(*channel);
        }
        settings.SetFrameCount(ledra::FrameCount_t(layer->EndFrame() - layer->StartFrame()));
        LimitSettings(settings);
        auto data = std::make_shared<CameraSceneData>();
        data->camera = layer;
        data->settings = settings;
        cameras.push_back(std::move(data));
    }

    // The file's default camera comes first; the former first takes its place.
    if (!file.defaultCamera.empty()) {
        const std::wstring wanted = QString::fromStdString(ObjectName(file.defaultCamera)).toStdWString();
        for (std::size_t i = 1; i < cameras.size(); ++i) {
            if (cameras[i]->camera->Name() == wanted) {
                std::swap(cameras[0], cameras[i]);
                break;
            }
        }
    }
    return true;
}

} // namespace kesp::ui::media::CameraDataIO
