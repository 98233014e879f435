#include "prerender/fbx/CameraDataIO.h"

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
#include <cfloat>
#include <cmath>
#include <cstdint>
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

/// The name that the file gives as its default camera; empty when it names none. Only the text
/// form of the file carries it in a form read here.
std::string DefaultCameraName(const std::string& path)
{
    QFile file(QFile::decodeName(path.c_str()));
    if (!file.open(QIODevice::ReadOnly))
        return {};
    static const QByteArray key = QByteArrayLiteral("\"DefaultCamera\"");
    // The global settings come before the objects: a bounded look at the file's start.
    const QByteArray head = file.read(1 << 20);
    if (head.startsWith("Kaydara FBX Binary"))
        return {};
    const int at = head.indexOf(key);
    if (at < 0)
        return {};
    const int end = head.indexOf('\n', at);
    const QByteArray line = head.mid(at, end < 0 ? -1 : end - at);
    // P: "DefaultCamera", "KString", "", "", "name": the fifth quoted field.
    QList<QByteArray> fields = line.split('"');
    return fields.size() >= 10 ? fields[9].toStdString() : std::string();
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
const Key* Bracket(const Key* keys, unsigned count, double time, double& weight, const Key*& next)
{
    // Keys are in time order; the last one at or before `time`, and the one after it.
    const Key* end = keys + count;
    const Key* after = std::upper_bound(keys, end, time, [](double t, const Key& key) { return t < key.mTime; });
    if (after == keys) {
        weight = 0.0;
        next = keys;
        return keys;
    }
    const Key* before = after - 1;
    if (after == end || after->mTime <= before->mTime) {
        weight = 0.0;
        next = before;
        return before;
    }
    weight = (time - before->mTime) / (after->mTime - before->mTime);
    next = after;
    return before;
}

aiVector3D VectorAt(const aiVectorKey* keys, unsigned count, double time)
{
    double weight = 0.0;
    const aiVectorKey* next = nullptr;
    const aiVectorKey* key = Bracket(keys, count, time, weight, next);
    return key->mValue + (next->mValue - key->mValue) * float(weight);
}

aiQuaternion RotationAt(const aiQuatKey* keys, unsigned count, double time)
{
    double weight = 0.0;
    const aiQuatKey* next = nullptr;
    const aiQuatKey* key = Bracket(keys, count, time, weight, next);
    aiQuaternion out;
    aiQuaternion::Interpolate(out, key->mValue, next->mValue, float(weight));
    return out.Normalize();
}

/// The node's placement in its parent at `ticks` of the animation.
aiMatrix4x4 LocalAt(const aiNode& node, const aiAnimation* animation, double ticks)
{
    const aiNodeAnim* channel = ChannelOf(animation, node);
    if (!channel)
        return node.mTransformation;
    aiVector3D scaling, position;
    aiQuaternion rotation;
    node.mTransformation.Decompose(scaling, rotation, position);
    if (channel->mNumPositionKeys)
        position = VectorAt(channel->mPositionKeys, channel->mNumPositionKeys, ticks);
    if (channel->mNumRotationKeys)
        rotation = RotationAt(channel->mRotationKeys, channel->mNumRotationKeys, ticks);
    if (channel->mNumScalingKeys)
        scaling = VectorAt(channel->mScalingKeys, channel->mNumScalingKeys, ticks);
    return aiMatrix4x4(scaling, rotation, position);
}

aiMatrix4x4 GlobalAt(const aiNode& node, const aiAnimation* animation, double ticks)
{
    aiMatrix4x4 global = LocalAt(node, animation, ticks);
    for (const aiNode* parent = node.mParent; parent; parent = parent->mParent)
        global = LocalAt(*parent, animation, ticks) * global;
    return global;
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

bool ImportFbxCameras(const std::string& path, double frameRate, int width, double pixelAspect,
                      std::vector<std::shared_ptr<CameraSceneData>>& cameras)
{
    cameras.clear();
    if (!(frameRate > 0.0))
        return false;
    Assimp::Importer importer;
    importer.SetPropertyBool(AI_CONFIG_IMPORT_FBX_PRESERVE_PIVOTS, false);
    const aiScene* scene = importer.ReadFile(path, 0);
    if (!scene || !scene->mRootNode)
        return false;

    // File lengths to pixels: the file's unit in centimetres, to inches, to millimetres.
    double unitCm = 1.0;
    if (!SceneNumber(*scene, "UnitScaleFactor", unitCm) || !(unitCm > 0.0))
        unitCm = 1.0;
    const double pixelsPerFileUnit = unitCm / 2.54 * 25.4 * PixelsPerMM;

    const aiAnimation* animation = scene->mNumAnimations ? scene->mAnimations[0] : nullptr;
    const double ticksPerSecond =
        animation && animation->mTicksPerSecond > 0.0 ? animation->mTicksPerSecond : double(kTicksPerSecond);

    // The take's frames at the shot's rate: the file's time span, else the animation's length
    // (assimp reads the span of some files as empty), else 0 to 5.
    long long first = 0, last = 5;
    double spanStart = 0.0, spanStop = 0.0;
    if (SceneNumber(*scene, "TimeSpanStart", spanStart) && SceneNumber(*scene, "TimeSpanStop", spanStop)
        && spanStop > spanStart) {
        const double seconds = std::min(double(spanStop - spanStart) / double(kTicksPerSecond), kLongestTake);
        first = std::llround(double(spanStart) / double(kTicksPerSecond) * frameRate);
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

    for (const auto& [node, attribute] : found) {
        std::string name = attribute->mName.C_Str();
        if (name.empty())
            name = "Camera";
        auto layer = ledra::CameraLayer::Create(QString::fromStdString(name).toStdWString(), ledra::FrameNumber(first),
                                                ledra::FrameNumber(last));
        ledra::PropertyManager& properties = *layer->Properties();
        layer->SetNearClip(float(attribute->mClipPlaneNear * pixelsPerFileUnit));
        layer->SetFarClip(float(attribute->mClipPlaneFar * pixelsPerFileUnit));
        const float zoom =
            ledra::CameraLayer::CalculateLensZoom(float(attribute->mHorizontalFOV * kDegrees), width, pixelAspect);
        if (zoom > 0.0f)
            SetStill(properties, "zoom", zoom);

        const Pose still = PoseOf(GlobalAt(*node, nullptr, 0.0), pixelsPerFileUnit);
        SetStill(properties, "position", still.position);
        SetStill(properties, "rotationX", still.rotation.x);
        SetStill(properties, "rotationY", still.rotation.y);
        SetStill(properties, "rotationZ", still.rotation.z);

        if (MovesInHierarchy(*node, animation)) {
            Point3 lastPosition{FLT_MAX, FLT_MAX, FLT_MAX}, lastRotation{FLT_MAX, FLT_MAX, FLT_MAX};
            const auto differs = [](const Point3& a, const Point3& b) {
                return !SameValue(a.x, b.x) || !SameValue(a.y, b.y) || !SameValue(a.z, b.z);
            };
            for (long long frame = first; frame < last; ++frame) {
                const double ticks = double(frame) / frameRate * ticksPerSecond;
                const Pose pose = PoseOf(GlobalAt(*node, animation, ticks), pixelsPerFileUnit);
                const ledra::TimeMs time =
                    ledra::KespTime::FrameToMilliseconds(ledra::FrameNumber(frame - first), frameRate);
                if (differs(pose.position, lastPosition)) {
                    properties.KeyFrames("position")
                        .Add(ledra::KeyFrame::Create(time, pose.position, ledra::KeyFrame::TemporalConstant));
                    lastPosition = pose.position;
                }
                if (differs(pose.rotation, lastRotation)) {
                    const float angles[3] = {pose.rotation.x, pose.rotation.y, pose.rotation.z};
                    const char* names[3] = {"rotationX", "rotationY", "rotationZ"};
                    for (int i = 0; i < 3; ++i)
                        properties.KeyFrames(names[i]).Add(
                            ledra::KeyFrame::Create(time, angles[i], ledra::KeyFrame::TemporalConstant));
                    lastRotation = pose.rotation;
                }
            }
        }
        auto data = std::make_shared<CameraSceneData>();
        data->camera = layer;
        cameras.push_back(std::move(data));
    }

    // The file's default camera comes first; the former first takes its place.
    const std::string defaultName = DefaultCameraName(path);
    if (!defaultName.empty()) {
        const std::wstring wanted = QString::fromStdString(defaultName).toStdWString();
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
