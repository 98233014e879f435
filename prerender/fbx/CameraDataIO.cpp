/*
 * Writes a camera layer as an ASCII FBX scene with its motion baked to keys, and converts
 * rotations between the editor's and the file's convention. The export first decides which
 * channels can change, then samples the camera frame by frame and keeps a key only where a value
 * has moved. After that it builds the text, with the connections collected beside the objects so
 * that both use the same ids. Lengths are converted from pixels to inches and angles from radians
 * to degrees before they reach the text. The target file is replaced only once everything has been
 * written.
 */
#include "prerender/fbx/CameraDataIO.h"

#include "prerender/fbx/FloatDigits.h"

#include "engines/ledra/assets/CompositionAsset.h"
#include "engines/ledra/layers/CameraLayer.h"
#include "engines/ledra/project/Project.h"
#include "engines/ledra/properties/PropertyManager.h"
#include "qvtl/matl/QvQuaternion.h"

#include <QFile>
#include <QSaveFile>

#include <algorithm>
#include <cfloat>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <functional>
#include <sstream>
#include <string>
#include <type_traits>

namespace kesp::ui::media::CameraDataIO {

namespace {

using Point3 = qvtl::matl::QvPoint<3, float>;
// Degrees in one radian, rounded: a quarter turn comes out as about 89.9999945 rather than 90.
constexpr double kDegrees = 57.295776;
constexpr double kPi = 3.14159265358979323846;
/// FBX time units in one second.
constexpr long double kTicksPerSecond = 46186158000.0L;

// Pixels become millimetres, then inches at 25.4 mm each. This has to agree with the unit scale of
// 2.54 cm declared in the file's global settings.
double PixelsToInches(double pixels) { return pixels / ledra::CameraLayer::GetPixelsPerMM() / 25.4; }

/// Equal within a relative 1e-5, so that rounding noise of a still channel writes no key.
bool SameValue(double a, double b) { return std::fabs(a - b) <= 1e-5 * std::min(std::fabs(a) + 1, std::fabs(b) + 1); }

// The pointer form of boost::get yields null when the property holds another type, so such a
// property reads as 0 instead of throwing.
float FloatAt(const ledra::CameraLayer& layer, const char* name, ledra::RelativeTime t)
{
    const ledra::PropertyValue value = layer.Properties()->ValueAtTime(name, t);
    const float* number = boost::get<float>(&value);
    return number ? *number : 0.0f;
}

/// The lens and pose of the camera at one layer time, in file units.
struct Sample {
    double fieldOfView = 0.0;
    double focalLength = 0.0;
    double focusDistance = 0.0;
    double fStop = 0.0;
    double translation[3] = {0, 0, 0};
    double rotation[3] = {0, 0, 0};
    double scaling[3] = {1, 1, 1};
};

// Fills the four lens fields and leaves the pose fields as they are.
void SampleLensAt(const ledra::CameraLayer& layer, const ledra::CompositionAsset& composition,
                  const std::shared_ptr<ledra::Project>& project, ledra::RelativeTime t, Sample& sample)
{
    using Lens = ledra::CameraLayer;
    const double aspect = composition.PixelAspectRatioValue();
    // The width in square pixels, cut to a whole number: 1440 pixels at an aspect of 1.3333 give
    // 1919.95, hence 1919. The field of view takes the unscaled width and the aspect separately
    // instead.
    const int squareWidth = int(double(composition.Width()) * aspect);
    sample.fieldOfView =
        Lens::CalculateHorizontalFOV(FloatAt(layer, "zoom", t), composition.Width(), aspect) * kDegrees;
    sample.focalLength = Lens::CalculateFocalLength(layer, t, squareWidth);
    // The f-stop is worked out from the focal length, so that has to be set first.
    sample.fStop = Lens::CalculateFStop(layer, t, sample.focalLength);
    sample.focusDistance = PixelsToInches(layer.FocusDistance(t, project));
}

/// The world transform at `t` as `WorldTransformationAtTime` gives it: the parents' placements,
/// then the camera's own from `placement`, which reads only its keyed parts at each frame.
void SamplePoseAt(const ledra::CameraLayer& layer, const ledra::AbstractLayer::PlacementReader& placement,
                  const std::shared_ptr<ledra::Project>& project, ledra::RelativeTime t, Sample& sample)
{
    ledra::Matrix4 world = layer.ParentTransformationAtTime(t, project, true, true, qvtl::QvID::Null(), nullptr, true);
    world *= placement.At(static_cast<double>(t));
    // The angles do not depend on the layer's scale, because the conversion brings each axis to
    // unit length first; scale is measured separately below.
    const Point3 turned = ToFbxRotation(world);
    const double rotation[3] = {turned.x, turned.y, turned.z};
    for (int i = 0; i < 3; ++i) {
        // Elements 12 to 14 of the matrix hold the translation in pixels.
        sample.translation[i] = PixelsToInches(world[12 + i]);
        sample.rotation[i] = rotation[i];
        // Elements 4i to 4i+2 are the transformed axis i, and its length is the scale along it: an
        // axis of (0, 2, 0) gives 2. Being a length, the result is never negative.
        const double x = world[4 * i], y = world[4 * i + 1], z = world[4 * i + 2];
        sample.scaling[i] = std::sqrt(x * x + y * y + z * z);
    }
}

/// What a sample reads: the lens values, the pose (translation, rotation and scaling), or both.
enum SampleParts { SampleLens = 1, SamplePose = 2, SampleAll = SampleLens | SamplePose };

/// The sample's `parts` at `t`; the others keep their defaults.
Sample SampleAt(const ledra::CameraLayer& layer, const ledra::AbstractLayer::PlacementReader& placement,
                const ledra::CompositionAsset& composition, const std::shared_ptr<ledra::Project>& project,
                ledra::RelativeTime t, int parts = SampleAll)
{
    Sample sample;
    if (parts & SampleLens)
        SampleLensAt(layer, composition, project, t, sample);
    if (parts & SamplePose)
        SamplePoseAt(layer, placement, project, t, sample);
    return sample;
}

std::int64_t Ticks(long long frame, double frameRate)
{
    // Multiplying before dividing and rounding once per frame number keeps errors from adding up
    // over a long shot. At 25 frames per second, frame 1 is 1847446320 ticks and frame 100 exactly
    // a hundred times that.
    return static_cast<std::int64_t>(std::llround(static_cast<long double>(frame) * kTicksPerSecond / frameRate));
}

std::string Quoted(const std::string& text)
{
    // The ASCII form has no escape for a double quote; it becomes a single one.
    std::string out = text;
    std::replace(out.begin(), out.end(), '"', '\'');
    // A line break inside a quoted name would split the entry over two lines, so it becomes a
    // space.
    std::replace(out.begin(), out.end(), '\n', ' ');
    return '"' + out + '"';
}

/// One keyed channel of the file: the keys of one value, held from each key to the next.
struct Curve {
    // `times` and `values` run in parallel: entry k of one belongs to entry k of the other, and
    // both are always appended to together.
    std::vector<std::int64_t> times;
    std::vector<double> values;
    // The value of the last key written, not of the last frame sampled. The huge start value
    // differs from any real sample, so the first sampled frame always gets a key.
    double last = FLT_MAX;
};

/// A channel group that is keyed together (a node property's X, Y and Z, or one lens value).
struct Channel {
    std::string property; // the animated property ("Lcl Translation", "FieldOfView" ...)
    std::vector<std::string> axes; // "X", "Y", "Z" or the property itself
    // Tells pose channels from lens channels. It decides which part of a sample is read, which
    // object the curve node is connected to, and how the curves are labelled.
    bool onNode = true;
    // Copies the channel's values out of a sample, one for each entry of `axes`. The caller's
    // buffer has room for three.
    std::function<void(const Sample&, double*)> read;
    // Empty until the first frame is sampled, then one curve per axis in the order of `axes`.
    std::vector<Curve> curves;
};

} // namespace

// Gives the rotation in degrees, whatever the scale of `world`: its axes are brought to unit
// length, turned to the file's camera direction, and read as Euler angles from the transposed
// matrix.
Point3 ToFbxRotation(const ledra::Matrix4& world)
{
    ledra::Matrix4 axes;
    for (int c = 0; c < 3; ++c) {
        double column[3] = {world(0, c), world(1, c), world(2, c)};
        const double length = std::sqrt(column[0] * column[0] + column[1] * column[1] + column[2] * column[2]);
        // An axis scaled down to almost nothing has no dependable direction, so it is copied as it
        // is instead of being divided by a tiny length.
        const bool zero = std::fabs(column[0]) < 1e-5 && std::fabs(column[1]) < 1e-5 && std::fabs(column[2]) < 1e-5;
        for (int r = 0; r < 3; ++r)
            axes(r, c) = static_cast<float>(zero || length == 0.0 ? column[r] : column[r] / length);
    }
    // The file's camera looks along its X axis: a quarter turn about Y brings it onto the
    // editor's view axis.
    axes.RotateY(static_cast<float>(kPi / 2.0));
    // Fixed-axis X, Y, Z angles of R are the negated moving-axis angles of its transpose.
    ledra::Matrix4 transposed;
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 3; ++c)
            transposed(r, c) = axes(c, r);
    const Point3 angles = qvtl::matl::QuaternionToEulerAngles(qvtl::matl::QuaternionFromMatrix(transposed));
    return {static_cast<float>(-angles.x * kDegrees), static_cast<float>(-angles.y * kDegrees),
            static_cast<float>(-angles.z * kDegrees)};
}

// Goes the other way from `ToFbxRotation`: the axes are normalised, so scale in the file's
// transform has no effect, and the quarter turn about Y is taken back. No transpose is made here,
// because the angles are read in the editor's own convention.
Point3 FromFbxRotation(const ledra::Matrix4& global)
{
    ledra::Matrix4 axes;
    for (int c = 0; c < 3; ++c) {
        double column[3] = {global(0, c), global(1, c), global(2, c)};
        const double length = std::sqrt(column[0] * column[0] + column[1] * column[1] + column[2] * column[2]);
        // Only a column of exact zeros is kept undivided here; there is no small threshold as in
        // `ToFbxRotation`.
        for (int r = 0; r < 3; ++r)
            axes(r, c) = static_cast<float>(length > 0.0 ? column[r] / length : column[r]);
    }
    axes.RotateY(static_cast<float>(-kPi / 2.0));
    // The editor turns each axis by the negated angle (see TransformMath::Turn).
    const Point3 angles = qvtl::matl::QuaternionToEulerAngles(qvtl::matl::QuaternionFromMatrix(axes));
    return {static_cast<float>(-angles.x * kDegrees), static_cast<float>(-angles.y * kDegrees),
            static_cast<float>(-angles.z * kDegrees)};
}

namespace {

/// The numbers of a key array, comma-separated, as a stream at precision 17 writes them (each
/// converted by `convert` first): written by std::to_chars, without the stream's locale work
/// for each of the thousands of keys.
template <typename T, typename Convert>
std::string NumberList(const std::vector<T>& values, Convert&& convert)
{
    std::string text;
    // An estimate that saves most reallocations, not a limit; the string still grows if the
    // numbers need more.
    text.reserve(values.size() * 20);
    // Large enough for every result, which is why the error code is not looked at: a 64-bit
    // integer takes at most 20 characters, and a double with 17 digits at most 24, sign and
    // exponent included.
    char buffer[40];
    for (std::size_t k = 0; k < values.size(); ++k) {
        if (k)
            text += ',';
        // The type that `convert` returns, not the type stored, selects the floating-point or the
        // integer form below.
        const auto number = convert(values[k]);
        std::to_chars_result written;
        if constexpr (std::is_floating_point_v<decltype(number)>)
            written = std::to_chars(buffer, buffer + sizeof buffer, number, std::chars_format::general, 17);
        else
            written = std::to_chars(buffer, buffer + sizeof buffer, number);
        // to_chars writes no terminating zero, so the end of the number has to come from the
        // returned pointer.
        text.append(buffer, written.ptr);
    }
    return text;
}

/// The values of a key array, each as the float the file holds, comma-separated, as `NumberList`
/// writes them, by the faster conversion of floats.
std::string FloatList(const std::vector<double>& values)
{
    std::string text;
    text.reserve(values.size() * 20);
    for (std::size_t k = 0; k < values.size(); ++k) {
        if (k)
            text += ',';
        // Narrowed to float first, so the digits describe the value that a float key array can
        // hold, not the double that was sampled.
        fbx::AppendFloat17(text, static_cast<float>(values[k]));
    }
    return text;
}

} // namespace

// Returns false before touching the disk when the layer, the composition, the path or the frame
// rate cannot be used, and later when the file cannot be opened, written or committed.
bool ExportFbxCamera(const std::shared_ptr<ledra::CameraLayer>& layer,
                     const std::shared_ptr<ledra::CompositionAsset>& composition,
                     const std::shared_ptr<ledra::Project>& project, const std::string& path)
{
    if (!layer || !composition || path.empty())
        return false;
    const double frameRate = composition->LayerFrameRate();
    // Written as a negation so that NaN is refused along with zero and negative rates; the rate is
    // a divisor in `Ticks`.
    if (!(frameRate > 0.0))
        return false;
    const ledra::CameraLayer& camera = *layer;
    const ledra::PropertyManager& properties = *camera.Properties();
    const bool hasParent = camera.ParentLayerID() != qvtl::QvID::Null();
    // The rotation can change without keys on the rotation properties: through the orientation,
    // through auto-orientation, or through a parent that moves. Each of these makes the channel
    // necessary.
    const bool turning = !properties.IsStatic("rotationX") || !properties.IsStatic("rotationY")
        || !properties.IsStatic("rotationZ") || !properties.IsStatic("orientation")
        || camera.AutoOrientation() != ledra::AutoOrient_None || hasParent;

    std::vector<Channel> channels;
    // The pointer to member picks one of the three-element arrays of `Sample`, so a single reader
    // serves translation, rotation and scaling. It is captured by value because the reader
    // outlives this call.
    const auto nodeChannel = [&](const char* property, double(Sample::*member)[3]) {
        Channel channel;
        channel.property = property;
        channel.axes = {"X", "Y", "Z"};
        channel.read = [member](const Sample& s, double* out) {
            for (int i = 0; i < 3; ++i)
                out[i] = (s.*member)[i];
        };
        channels.push_back(std::move(channel));
    };
    // A lens value has one axis, named like the property itself, and belongs to the camera
    // attribute rather than to the node.
    const auto lensChannel = [&](const char* property, double Sample::*member) {
        Channel channel;
        channel.property = property;
        channel.axes = {property};
        channel.onNode = false;
        channel.read = [member](const Sample& s, double* out) { out[0] = s.*member; };
        channels.push_back(std::move(channel));
    };
    // Field of view and focal length are both derived from the zoom, so they are keyed together.
    if (!properties.IsStatic("zoom")) {
        lensChannel("FieldOfView", &Sample::fieldOfView);
        lensChannel("FocalLength", &Sample::focalLength);
    }
    // With a focus layer set, the distance can change although the layer's own property has no
    // keys.
    if (!properties.IsStatic("focusDistance") || camera.FocusDistanceLayerID() != qvtl::QvID::Null())
        lensChannel("FocusDistance", &Sample::focusDistance);
    if (!properties.IsStatic("aperture"))
        lensChannel("FocusAngle", &Sample::fStop);
    // A channel left out here is not lost: its constant value is written with the object's
    // properties, from `still`.
    if (!properties.IsStatic("position") || hasParent)
        nodeChannel("Lcl Translation", &Sample::translation);
    if (turning)
        nodeChannel("Lcl Rotation", &Sample::rotation);
    if (hasParent)
        nodeChannel("Lcl Scaling", &Sample::scaling);

    // Each frame reads only what the keyed channels take from it.
    int parts = 0;
    for (const Channel& channel : channels)
        parts |= channel.onNode ? SamplePose : SampleLens;
    // Made once and used for every frame and for the still sample.
    const ledra::AbstractLayer::PlacementReader placement(camera);
    const long long start = camera.StartFrame();
    // The end frame is exclusive: a layer from 10 to 20 is sampled at 10 through 19. With no
    // channel to key, `parts` is 0 and the loop does not run at all.
    for (long long frame = start; frame < camera.EndFrame() && parts; ++frame) {
        // The camera is read at layer time, while the keys below are placed by the global frame
        // number, so the file keeps the shot's position on the composition's timeline.
        const ledra::RelativeTime t = camera.GlobalFrameToRelativeTime(ledra::FrameNumber(frame), frameRate);
        const Sample sample = SampleAt(camera, placement, *composition, project, t, parts);
        for (Channel& channel : channels) {
            if (channel.curves.empty())
                channel.curves.resize(channel.axes.size());
            double values[3] = {0, 0, 0};
            channel.read(sample, values);
            // One axis that moved is enough to key the whole group, so X, Y and Z always share the
            // same key times. Comparing with the last key lets slow drift build up until it
            // counts: from 0 at 0.000004 per frame, frames 1 and 2 stay within the tolerance of
            // 0.00001, and frame 3 at 0.000012 gets a key.
            bool changed = false;
            for (std::size_t i = 0; i < channel.curves.size(); ++i)
                changed = changed || !SameValue(values[i], channel.curves[i].last);
            if (!changed)
                continue;
            for (std::size_t i = 0; i < channel.curves.size(); ++i) {
                channel.curves[i].times.push_back(Ticks(frame, frameRate));
                channel.curves[i].values.push_back(values[i]);
                channel.curves[i].last = values[i];
            }
        }
    }

    // All parts are sampled here, at layer time 0, whatever is keyed: the objects below carry a
    // value for every property, and for unkeyed ones it is the only value in the file.
    const Sample still = SampleAt(camera, placement, *composition, project, 0);
    const std::string name = QString::fromStdWString(camera.Name()).toStdString();
    // The span covers the whole layer even if keys are few or absent. At 25 frames per second,
    // frames 0 to 100 give 0 to 184744632000 ticks.
    const std::int64_t spanStart = Ticks(start, frameRate);
    const std::int64_t spanStop = Ticks(camera.EndFrame(), frameRate);

    std::ostringstream out;
    // Under another locale the decimal point could become a comma, which is the separator between
    // values in this format. The 17 digits let a double be read back exactly.
    out.imbue(std::locale::classic());
    out.precision(17);
    const auto triple = [&](const double* v) {
        std::ostringstream s;
        s.imbue(std::locale::classic());
        s.precision(17);
        s << v[0] << ',' << v[1] << ',' << v[2];
        return s.str();
    };
    out << "; FBX 7.4.0 project file\n"
           "FBXHeaderExtension:  {\n\tFBXHeaderVersion: 1003\n\tFBXVersion: 7400\n\tCreator: \"ZavoraDazezov\"\n}\n";
    // The unit scale is in centimetres, so 2.54 declares one file unit to be an inch, matching
    // `PixelsToInches`.
    out << "GlobalSettings:  {\n\tVersion: 1000\n\tProperties70:  {\n"
           "\t\tP: \"UpAxis\", \"int\", \"Integer\", \"\",1\n"
           "\t\tP: \"UpAxisSign\", \"int\", \"Integer\", \"\",1\n"
           "\t\tP: \"FrontAxis\", \"int\", \"Integer\", \"\",2\n"
           "\t\tP: \"FrontAxisSign\", \"int\", \"Integer\", \"\",1\n"
           "\t\tP: \"CoordAxis\", \"int\", \"Integer\", \"\",0\n"
           "\t\tP: \"CoordAxisSign\", \"int\", \"Integer\", \"\",1\n"
           "\t\tP: \"UnitScaleFactor\", \"double\", \"Number\", \"\",2.54\n"
           "\t\tP: \"OriginalUnitScaleFactor\", \"double\", \"Number\", \"\",2.54\n"
        << "\t\tP: \"DefaultCamera\", \"KString\", \"\", \"\", " << Quoted(name) << "\n"
        << "\t\tP: \"TimeMode\", \"enum\", \"\", \"\",14\n"
        << "\t\tP: \"TimeSpanStart\", \"KTime\", \"Time\", \"\"," << spanStart << "\n"
        << "\t\tP: \"TimeSpanStop\", \"KTime\", \"Time\", \"\"," << spanStop << "\n"
        << "\t\tP: \"CustomFrameRate\", \"double\", \"Number\", \"\"," << frameRate << "\n"
        << "\t}\n}\n";

    // Object ids: the node, its camera, the stack, the layer, then curve nodes and curves.
    std::int64_t nextId = 1000;
    // The declarations are evaluated from left to right, giving 1000 to 1003. If translation is
    // the first channel, its curve node gets 1004 and its curves 1005 to 1007, and the next curve
    // node starts at 1008.
    const std::int64_t modelId = nextId++, attributeId = nextId++, stackId = nextId++, layerId = nextId++;
    std::ostringstream objects, connections;
    objects.imbue(std::locale::classic());
    objects.precision(17);
    // "OO" links one object to another, child first and parent second, and id 0 is the scene's
    // root. The model hangs from the root, and the attribute from the model.
    connections << "\tC: \"OO\"," << modelId << ",0\n\tC: \"OO\"," << attributeId << ',' << modelId << '\n';

    // The film size is in millimetres, while the file expects inches.
    const double filmWidth = camera.HorizontalFilmSize() / 25.4, filmHeight = camera.VerticalFilmSize() / 25.4;
    // The attribute carries the lens and the film; the pose is written with the model below. The
    // property names here are the ones the lens channels later connect to, so the two must stay
    // the same.
    objects << "\tNodeAttribute: " << attributeId << ", " << Quoted("NodeAttribute::" + name) << ", \"Camera\" {\n"
            << "\t\tProperties70:  {\n"
            << "\t\t\tP: \"ApertureFormat\", \"enum\", \"\", \"\",0\n"
            << "\t\t\tP: \"ApertureMode\", \"enum\", \"\", \"\",3\n"
            << "\t\t\tP: \"FilmWidth\", \"double\", \"Number\", \"\"," << filmWidth << "\n"
            << "\t\t\tP: \"FilmHeight\", \"double\", \"Number\", \"\"," << filmHeight << "\n"
            << "\t\t\tP: \"FilmAspectRatio\", \"double\", \"Number\", \"\"," << filmWidth / filmHeight << "\n"
            << "\t\t\tP: \"AspectWidth\", \"double\", \"Number\", \"\"," << composition->Width() << "\n"
            << "\t\t\tP: \"AspectHeight\", \"double\", \"Number\", \"\"," << composition->Height() << "\n"
            << "\t\t\tP: \"PixelAspectRatio\", \"double\", \"Number\", \"\"," << composition->PixelAspectRatioValue()
            << "\n"
            << "\t\t\tP: \"FieldOfView\", \"FieldOfView\", \"\", \"A\"," << still.fieldOfView << "\n"
            << "\t\t\tP: \"FocalLength\", \"double\", \"Number\", \"A\"," << still.focalLength << "\n"
            << "\t\t\tP: \"NearPlane\", \"double\", \"Number\", \"\"," << PixelsToInches(camera.NearClip()) << "\n"
            << "\t\t\tP: \"FarPlane\", \"double\", \"Number\", \"\"," << PixelsToInches(camera.FarClip()) << "\n"
            << "\t\t\tP: \"UseDepthOfField\", \"bool\", \"\", \"\"," << (camera.HasDepthOfField() ? 1 : 0) << "\n"
            << "\t\t\tP: \"FocusDistance\", \"double\", \"Number\", \"A\"," << still.focusDistance << "\n"
            << "\t\t\tP: \"FocusAngle\", \"double\", \"Number\", \"A\"," << still.fStop << "\n"
            << "\t\t}\n\t\tTypeFlags: \"Camera\"\n\t\tGeometryVersion: 124\n"
            << "\t\tPosition: 0,0,0\n\t\tUp: 0,1,0\n\t\tLookAt: 1,0,0\n\t\tCameraOrthoZoom: 1\n\t}\n";
    // The model carries the pose. Its three "Lcl" names must match those given to the node
    // channels, since the animation is attached by name.
    objects << "\tModel: " << modelId << ", " << Quoted("Model::" + name) << ", \"Camera\" {\n\t\tVersion: 232\n"
            << "\t\tProperties70:  {\n"
            << "\t\t\tP: \"RotationOrder\", \"enum\", \"\", \"\",0\n"
            << "\t\t\tP: \"Lcl Translation\", \"Lcl Translation\", \"\", \"A\"," << triple(still.translation) << "\n"
            << "\t\t\tP: \"Lcl Rotation\", \"Lcl Rotation\", \"\", \"A\"," << triple(still.rotation) << "\n"
            << "\t\t\tP: \"Lcl Scaling\", \"Lcl Scaling\", \"\", \"A\"," << triple(still.scaling) << "\n"
            << "\t\t}\n\t\tShading: Y\n\t\tCulling: \"CullingOff\"\n\t}\n";
    objects << "\tAnimationStack: " << stackId << ", \"AnimStack::animStack\", \"\" {\n\t\tProperties70:  {\n"
            << "\t\t\tP: \"LocalStart\", \"KTime\", \"Time\", \"\"," << spanStart << "\n"
            << "\t\t\tP: \"LocalStop\", \"KTime\", \"Time\", \"\"," << spanStop << "\n"
            << "\t\t\tP: \"ReferenceStart\", \"KTime\", \"Time\", \"\"," << spanStart << "\n"
            << "\t\t\tP: \"ReferenceStop\", \"KTime\", \"Time\", \"\"," << spanStop << "\n\t\t}\n\t}\n";
    objects << "\tAnimationLayer: " << layerId << ", \"AnimLayer::layer0\", \"\" {\n\t}\n";
    // The layer belongs to the stack, and every curve node is in turn attached to this layer.
    connections << "\tC: \"OO\"," << layerId << ',' << stackId << '\n';

    // For each channel this writes one curve node and then a curve per axis, each with its
    // connections. Ids are taken in writing order, and a curve refers back to the node written
    // just before it.
    for (const Channel& channel : channels) {
        const std::int64_t nodeId = nextId++;
        // Pose properties live on the model and lens properties on the attribute, so the owner has
        // to follow the kind of channel.
        const std::int64_t ownerId = channel.onNode ? modelId : attributeId;
        const char* shortName = channel.property == "Lcl Translation" ? "T"
            : channel.property == "Lcl Rotation"                      ? "R"
            : channel.property == "Lcl Scaling"                       ? "S"
                                                                      : channel.property.c_str();
        objects << "\tAnimationCurveNode: " << nodeId << ", " << Quoted(std::string("AnimCurveNode::") + shortName)
                << ", \"\" {\n\t\tProperties70:  {\n";
        // Runs over the axes rather than the curves, so the node still declares its values, as 0,
        // when no frame was sampled and there are no curves.
        for (std::size_t i = 0; i < channel.axes.size(); ++i) {
            const double first =
                channel.curves.empty() || channel.curves[i].values.empty() ? 0.0 : channel.curves[i].values.front();
            objects << "\t\t\tP: \"d|" << channel.axes[i] << "\", \"Number\", \"\", \"A\"," << first << "\n";
        }
        objects << "\t\t}\n\t}\n";
        // Two links are needed: "OO" puts the curve node in the layer, and "OP" ties it to the
        // named property of its owner.
        connections << "\tC: \"OO\"," << nodeId << ',' << layerId << '\n'
                    << "\tC: \"OP\"," << nodeId << ',' << ownerId << ", " << Quoted(channel.property) << '\n';
        for (std::size_t i = 0; i < channel.curves.size(); ++i) {
            const Curve& curve = channel.curves[i];
            const std::int64_t curveId = nextId++;
            objects << "\tAnimationCurve: " << curveId
                    << ", \"AnimCurve::\", \"\" {\n\t\tDefault: " << (curve.values.empty() ? 0.0 : curve.values.front())
                    << "\n\t\tKeyVer: 4009\n";
            // The count after the asterisk announces the length of the array that follows. It
            // comes from the same vector as the numbers, so the two cannot disagree.
            objects << "\t\tKeyTime: *" << curve.times.size() << " {\n\t\t\ta: ";
            // The ticks are passed on unchanged, which keeps them 64-bit integers and selects the
            // integer form of the conversion.
            objects << NumberList(curve.times, [](std::int64_t time) { return time; });
            objects << "\n\t\t}\n\t\tKeyValueFloat: *" << curve.values.size() << " {\n\t\t\ta: ";
            objects << FloatList(curve.values);
            // One attribute record for every key: constant interpolation (flag 2).
            objects << "\n\t\t}\n\t\tKeyAttrFlags: *1 {\n\t\t\ta: 2\n\t\t}\n"
                    << "\t\tKeyAttrDataFloat: *4 {\n\t\t\ta: 0,0,0,0\n\t\t}\n"
                    << "\t\tKeyAttrRefCount: *1 {\n\t\t\ta: " << curve.times.size() << "\n\t\t}\n\t}\n";
            // The label must equal the one declared in the curve node: "d|X" for a pose axis,
            // "d|FocalLength" for a lens value, whose axis and property share a name.
            connections << "\tC: \"OP\"," << curveId << ',' << nodeId << ", "
                        << Quoted(channel.onNode ? "d|" + channel.axes[i] : "d|" + channel.property) << '\n';
        }
    }

    out << "Objects:  {\n";
    std::ostringstream tail;
    tail.imbue(std::locale::classic());
    // The first brace closes the Objects block opened at the end of `out`, so the three texts form
    // a valid file only when written in this order.
    tail << "}\nConnections:  {\n" << connections.str() << "}\n";
    tail << "Takes:  {\n\tCurrent: \"animStack\"\n\tTake: \"animStack\" {\n\t\tFileName: \"animStack.tak\"\n"
         << "\t\tLocalTime: " << spanStart << ',' << spanStop << "\n\t\tReferenceTime: " << spanStart << ',' << spanStop
         << "\n\t}\n}\n";

    // The head, the objects (the bulk of the file) and the rest, written in turn rather than
    // first gathered into one more copy.
    QSaveFile file(QFile::decodeName(path.c_str()));
    // QSaveFile writes to a temporary file, so an existing file at `path` is left as it was until
    // the commit succeeds.
    if (!file.open(QIODevice::WriteOnly))
        return false;
    for (const std::string& text : {out.str(), objects.str(), tail.str()}) {
        // A short write, as on a full disk, counts as a failure, and the partial output is
        // discarded.
        if (file.write(text.data(), qint64(text.size())) != qint64(text.size())) {
            file.cancelWriting();
            return false;
        }
    }
    // Only here does the new file take the place of the old one, so the result of the commit is
    // the result of the export.
    return file.commit();
}

} // namespace kesp::ui::media::CameraDataIO
