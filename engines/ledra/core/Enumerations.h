#pragma once

namespace kesp::ledra {

/// Colour bit depth of a project.
enum BPC : int {
    BPC_8BitInteger = 1000,
    BPC_16BitFloat = 1001,
    BPC_32BitFloat = 1002,
};

/// Blend modes of layers and clips.
enum Blend : int {
    Blend_Normal = 0,
    Blend_Dissolve = 1,
    Blend_Add = 2,
    Blend_Lighten = 3,
    Blend_Screen = 4,
    Blend_ColorDodge = 5,
    Blend_Overlay = 6,
    Blend_SoftLight = 7,
    Blend_HardLight = 8,
    Blend_Multiply = 9,
    Blend_Divide = 10,
    Blend_Darken = 11,
    Blend_ColorBurn = 12,
    Blend_Subtract = 13,
    Blend_Difference = 14,
    Blend_Exclusion = 15,
    Blend_Hue = 16,
    Blend_Saturation = 17,
    Blend_Color = 18,
    Blend_Luminosity = 19,
};

/// Colour label of a layer or clip: 0 to 15, -1 for none.
enum LabelNumber : int {
    LabelNumber_None = -1,
    LabelNumber_0 = 0,
    LabelNumber_1,
    LabelNumber_2,
    LabelNumber_3,
    LabelNumber_4,
    LabelNumber_5,
    LabelNumber_6,
    LabelNumber_7,
    LabelNumber_8,
    LabelNumber_9,
    LabelNumber_10,
    LabelNumber_11,
    LabelNumber_12,
    LabelNumber_13,
    LabelNumber_14,
    LabelNumber_15,
};

enum LayerDimensions : int {
    LayerDimensions_2D = 0,
    LayerDimensions_3DPlane = 1,
    LayerDimensions_3DUnrolled = 2,
};

enum AutoOrient : int {
    AutoOrient_None = 0,
    AutoOrient_AlongMotionPath = 1,
    AutoOrient_TowardsActiveCamera = 2,
    AutoOrient_TowardsTargetPosition = 4,
    AutoOrient_TowardsLayer = 5,
};

enum AutoOrientPathAxis : int {
    AutoOrientPathAxis_X = 1,
    AutoOrientPathAxis_Y = 2,
    AutoOrientPathAxis_Z = 3,
};

/// Layer types; the object kind of a layer is 1500 plus its type.
enum LayerType : int {
    LayerType_Asset = 0,
    LayerType_Effect3D = 1,
    LayerType_Camera = 2,
    LayerType_Light = 3,
    LayerType_Grade = 4,
    LayerType_Point = 5,
    LayerType_Text = 6,
    LayerType_Model3D = 7,
};

/// Light source types of a light layer.
enum LightType : int {
    LightType_Ambient = 1,
    LightType_Point = 2,
    LightType_Spot = 3,
    LightType_Directional = 4,
};

/// How a timeline shows times.
enum TimeFormat : int {
    TimeFormat_TimeCode = 1000,
    TimeFormat_Frames = 1001,
};

enum SnapMode : int {
    SnapMode_On = 1000,
    SnapMode_Off = 1001,
};

/// Pixel aspect ratio codes; 8 is a custom ratio stored beside the code.
enum PAR : int {
    PAR_Square = 0,
    PAR_DVNTSC = 1,
    PAR_DVNTSCWide = 2,
    PAR_DVPAL = 3,
    PAR_DVPALWide = 4,
    PAR_HDAnamorphic1080 = 5,
    PAR_DVCProHD = 6,
    PAR_Anamorphic2To1 = 7,
    PAR_Custom = 8,
};

/// Video frame rate codes; 0 is a rate that is none of the listed ones.
enum VideoFrameRate : int {
    VideoFrameRate_Custom = 0,
    VideoFrameRate_23_976 = 1,
    VideoFrameRate_24 = 2,
    VideoFrameRate_25 = 3,
    VideoFrameRate_29_97 = 4,
    VideoFrameRate_30 = 5,
    VideoFrameRate_50 = 6,
    VideoFrameRate_59_94 = 7,
    VideoFrameRate_60 = 8,
};

/// Audio sample rates; the code of a rate is its position in the list of supported rates.
enum AudioSamplingRate : int {
    AudioSamplingRate_8000 = 0,
    AudioSamplingRate_12000 = 1,
    AudioSamplingRate_16000 = 2,
    AudioSamplingRate_24000 = 3,
    AudioSamplingRate_32000 = 4,
    AudioSamplingRate_44100 = 5,
    AudioSamplingRate_48000 = 6,
    AudioSamplingRate_88200 = 7,
    AudioSamplingRate_96000 = 8,
};

enum ProxyQuality : int {
    ProxyQuality_None = 0,
    ProxyQuality_Performance = 1,
    ProxyQuality_Quality = 2,
};

/// Render downsampling factor.
enum Downsample : int {
    Downsample_Full = 1,
    Downsample_Half = 2,
    Downsample_Third = 3,
    Downsample_Quarter = 4,
};

} // namespace kesp::ledra
