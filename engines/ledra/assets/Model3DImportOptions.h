#pragma once

#include "engines/ledra/xml/XmlNode.h"

#include <memory>

namespace kesp::ledra {

/// Units of length.
enum LinearType : int {
    LinearType_Millimeter = 3001,
    LinearType_Centimeter = 3002,
    LinearType_Decimeter = 3003,
    LinearType_Meter = 3004,
    LinearType_Kilometer = 3005,
    LinearType_Inch = 3006,
    LinearType_Foot = 3007,
    LinearType_Yard = 3008,
    LinearType_Mile = 3009,
    LinearType_Pixel = 3010,
};

/// How the geometry of a 3D model file is brought in. Every change counts as a change of the
/// model (see `Model3DChangeCounter`).
///
///   <ImportOptions> [<FlipZYAxis/>] [<CenterAnchorPoint/>] [<AutoNormalize/>] [<ModelScale/>]
///     [<ModelUnits/>] [<NormalGenerationMode/>] [<AutoSmoothingAngle/>] [<FlipNormals/>]
///     [<FlipUVCoordinates/>] [<UnifyNormals/>] </ImportOptions>
///
/// Only the options that differ from the defaults are written, and nothing at all when none does.
class Model3DImportOptions {
public:
    enum NormalGenerationType : int {
        FromFile = 0,
        GenerateFacetedAutoSmoothing = 1,
        GenerateFaceted = 2,
        FromFileAutoSmoothing = 3,
    };

    static std::shared_ptr<Model3DImportOptions> Create();

    bool FlipZYAxis() const { return m_flipZY; }
    void SetFlipZYAxis(bool flip);
    bool CenterAnchorPoint() const { return m_centerAnchor; }
    void SetCenterAnchorPoint(bool center);
    bool AutoNormalize() const { return m_autoNormalize; }
    void SetAutoNormalize(bool normalize);
    float ModelScale() const { return m_scale; }
    void SetModelScale(float scale);
    LinearType ModelUnits() const { return m_units; }
    void SetModelUnits(LinearType units);
    NormalGenerationType NormalGenerationMode() const { return m_normalGeneration; }
    void SetNormalGenerationMode(NormalGenerationType mode);
    /// Degrees; used by the modes with auto smoothing.
    float AutoSmoothingAngle() const { return m_smoothingAngle; }
    void SetAutoSmoothingAngle(float degrees);
    bool FlipNormals() const { return m_flipNormals; }
    void SetFlipNormals(bool flip);
    bool FlipUVCoordinates() const { return m_flipUV; }
    void SetFlipUVCoordinates(bool flip);
    bool UnifyNormals() const { return m_unifyNormals; }
    void SetUnifyNormals(bool unify);

    /// Appends the "ImportOptions" element unless every option has its default.
    void Serialize(XmlNode& parent) const;
    /// The options of the "ImportOptions" child of `parent`; the defaults when there is none.
    static std::shared_ptr<Model3DImportOptions> CreateFromXml(const XmlNode& parent);

    bool operator==(const Model3DImportOptions& other) const;
    bool operator!=(const Model3DImportOptions& other) const { return !(*this == other); }

private:
    bool m_flipZY = false;
    bool m_centerAnchor = true;
    bool m_autoNormalize = true;
    float m_scale = 1.0f;
    LinearType m_units = LinearType_Meter;
    NormalGenerationType m_normalGeneration = FromFile;
    float m_smoothingAngle = 80.0f;
    bool m_flipNormals = false;
    bool m_flipUV = false;
    bool m_unifyNormals = false;
};

using Model3DImportOptionsPtr = std::shared_ptr<Model3DImportOptions>;

} // namespace kesp::ledra
