/*
 * Holds the settings for bringing in a model's geometry and moves them to and from XML. Each
 * setter goes through Store, which also raises the global change count. Saving and loading both
 * measure against a default-constructed object: the writer leaves out what equals it, and the
 * reader starts from it and replaces what the element supplies. Changing a default in the header
 * therefore changes what existing files without that element mean.
 */
#include "engines/ledra/assets/Model3DImportOptions.h"

#include "engines/ledra/assets/Model3DChangeCounter.h"
#include "engines/ledra/assets/OptionalValueXml.h"
#include "engines/ledra/assets/XmlFields.h"

namespace kesp::ledra {

namespace {

// Shared by the writer and the reader, so both use the same element name.
const QString kImportOptions = QStringLiteral("ImportOptions");

// Raises the count even when the new value equals the old one, so setting an option to what it
// already was still makes earlier copies of a model count as changed. Both parameters deduce T, so
// the argument must have exactly the member's type.
template <typename T>
void Store(T& member, T value)
{
    member = value;
    Model3DChangeCounter::Bump();
}

} // namespace

std::shared_ptr<Model3DImportOptions> Model3DImportOptions::Create()
{
    return std::make_shared<Model3DImportOptions>();
}

void Model3DImportOptions::SetFlipZYAxis(bool flip) { Store(m_flipZY, flip); }
void Model3DImportOptions::SetCenterAnchorPoint(bool center) { Store(m_centerAnchor, center); }
void Model3DImportOptions::SetAutoNormalize(bool normalize) { Store(m_autoNormalize, normalize); }
void Model3DImportOptions::SetModelScale(float scale) { Store(m_scale, scale); }
void Model3DImportOptions::SetModelUnits(LinearType units) { Store(m_units, units); }
void Model3DImportOptions::SetNormalGenerationMode(NormalGenerationType mode) { Store(m_normalGeneration, mode); }
void Model3DImportOptions::SetAutoSmoothingAngle(float degrees) { Store(m_smoothingAngle, degrees); }
void Model3DImportOptions::SetFlipNormals(bool flip) { Store(m_flipNormals, flip); }
void Model3DImportOptions::SetFlipUVCoordinates(bool flip) { Store(m_flipUV, flip); }
void Model3DImportOptions::SetUnifyNormals(bool unify) { Store(m_unifyNormals, unify); }

void Model3DImportOptions::Serialize(XmlNode& parent) const
{
    // With only the scale changed to 2, the comparison fails and the element holds ModelScale
    // alone; with nothing changed, the parent gets no ImportOptions child.
    const Model3DImportOptions d;
    if (*this == d)
        return;
    XmlNode e = parent.AppendElementNode(kImportOptions);
    OptionalValueXml::Append(e, QStringLiteral("FlipZYAxis"), m_flipZY, d.m_flipZY);
    OptionalValueXml::Append(e, QStringLiteral("CenterAnchorPoint"), m_centerAnchor, d.m_centerAnchor);
    OptionalValueXml::Append(e, QStringLiteral("AutoNormalize"), m_autoNormalize, d.m_autoNormalize);
    OptionalValueXml::Append(e, QStringLiteral("ModelScale"), m_scale, d.m_scale);
    // Enumerations are saved as their numbers, so inches are written as 3006; renumbering the
    // enumerators would change the meaning of saved files.
    OptionalValueXml::Append(e, QStringLiteral("ModelUnits"), static_cast<int>(m_units), static_cast<int>(d.m_units));
    OptionalValueXml::Append(e, QStringLiteral("NormalGenerationMode"), static_cast<int>(m_normalGeneration),
                             static_cast<int>(d.m_normalGeneration));
    OptionalValueXml::Append(e, QStringLiteral("AutoSmoothingAngle"), m_smoothingAngle, d.m_smoothingAngle);
    OptionalValueXml::Append(e, QStringLiteral("FlipNormals"), m_flipNormals, d.m_flipNormals);
    OptionalValueXml::Append(e, QStringLiteral("FlipUVCoordinates"), m_flipUV, d.m_flipUV);
    OptionalValueXml::Append(e, QStringLiteral("UnifyNormals"), m_unifyNormals, d.m_unifyNormals);
}

std::shared_ptr<Model3DImportOptions> Model3DImportOptions::CreateFromXml(const XmlNode& parent)
{
    auto options = Create();
    const XmlNode e = parent.ChildNode(kImportOptions);
    if (e.IsNull())
        return options;
    // Members are assigned directly instead of through the setters, so loading does not raise the
    // change count. Each fallback is the member's own current value, which is still the default at
    // this point.
    Model3DImportOptions& o = *options;
    const XmlFields f(e);
    o.m_flipZY = f.BoolOr("FlipZYAxis", o.m_flipZY);
    o.m_centerAnchor = f.BoolOr("CenterAnchorPoint", o.m_centerAnchor);
    o.m_autoNormalize = f.BoolOr("AutoNormalize", o.m_autoNormalize);
    o.m_scale = f.FloatOr("ModelScale", o.m_scale);
    // The last two arguments are the ends of the unit range, 3001 and 3010; a unit added past
    // either end has to move them.
    o.m_units = static_cast<LinearType>(f.IntOr("ModelUnits", o.m_units, LinearType_Millimeter, LinearType_Pixel));
    o.m_normalGeneration = static_cast<NormalGenerationType>(
        f.IntOr("NormalGenerationMode", o.m_normalGeneration, FromFile, FromFileAutoSmoothing));
    o.m_smoothingAngle = f.FloatOr("AutoSmoothingAngle", o.m_smoothingAngle);
    o.m_flipNormals = f.BoolOr("FlipNormals", o.m_flipNormals);
    o.m_flipUV = f.BoolOr("FlipUVCoordinates", o.m_flipUV);
    o.m_unifyNormals = f.BoolOr("UnifyNormals", o.m_unifyNormals);
    return options;
}

// Serialize relies on this to decide whether to write anything, so an option missing here would be
// lost on saving whenever it was the only one changed. Floats are compared exactly, without a
// tolerance.
bool Model3DImportOptions::operator==(const Model3DImportOptions& other) const
{
    return m_flipZY == other.m_flipZY && m_centerAnchor == other.m_centerAnchor
        && m_autoNormalize == other.m_autoNormalize && m_scale == other.m_scale && m_units == other.m_units
        && m_normalGeneration == other.m_normalGeneration && m_smoothingAngle == other.m_smoothingAngle
        && m_flipNormals == other.m_flipNormals && m_flipUV == other.m_flipUV && m_unifyNormals == other.m_unifyNormals;
}

} // namespace kesp::ledra
