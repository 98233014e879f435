#pragma once

#include <QMap>
#include <QMetaType>
#include <QString>

#include <memory>

class QFile;
class QTextStream;

namespace kesp::ledra {
class CompositionAsset;
}

namespace kesp::ui::media {

/// The keys of one animation curve of a Maya ASCII scene: frame number in the file to value,
/// ordered by frame.
using FramesToValues = QMap<int, double>;

/// Reads the cameras, locators and their animation curves of a Maya ASCII scene written by a
/// camera tracker into a new composite shot. The reader matches the handful of commands and
/// attributes it knows line by line and passes over everything else.
class CameraTrackingFactory {
public:
    /// The summary of a scene that the import dialog shows and edits.
    struct FileInfo {
        QString name; ///< name of the composite shot to make
        double frameRate = 0; ///< frames per second of the composite shot
        int locatorCount = 0; ///< at most this many locators become point layers
        QString mediaPath; ///< native path of the image plane's video, or empty
        QString filePath; ///< absolute path of the scene file
    };

    enum Result { Result_Success = 1000, Result_CannotOpen = 1001, Result_ParseError = 1002, Result_NotMaya = 1003 };

    enum NodeKind {
        Node_Other = 4000,
        Node_Resolution,
        Node_Transform,
        Node_Camera,
        Node_Locator,
        Node_AnimCurveTL,
        Node_AnimCurveTA,
        Node_AnimCurveTU,
        Node_ImagePlane
    };

    enum AttributeKind {
        Attribute_None = 5000,
        Attribute_Value,
        Attribute_Double2,
        Attribute_Double3,
        Attribute_KeyArray
    };

    enum AngleUnit { Angle_Unset = 2000, Angle_Degree, Angle_Radian };
    enum LengthUnit {
        Length_Unset = 3000,
        Length_Millimeter = 3001,
        Length_Centimeter = 3002,
        Length_Meter = 3004,
        Length_Kilometer,
        Length_Inch,
        Length_Foot,
        Length_Yard,
        Length_Mile
    };

    /// Longest composite shot an import makes, in seconds.
    static constexpr int kMaximumSeconds = 36000;
    /// Horizontal aperture, in inches, of a camera that names none before any other camera of
    /// its file did (a 36 mm film gate).
    static constexpr double kDefaultApertureInches = 1.41732;

    /// Opens `file` as UTF-8 text on `stream` and reads its header line: 1000 when it begins
    /// with "//Maya" (the stream then stands behind it), 1001 when the file cannot be opened,
    /// 1003 otherwise.
    static int OpenScene(QFile& file, QTextStream& stream);

    /// The quick pre-scan for the import dialog. `stream` stands behind the header line; fills
    /// the frame rate, the number of locators and the image plane's video (when it exists).
    /// False when the units cannot be read or are given twice.
    static bool ReadFileInfo(QTextStream& stream, FileInfo& info);

    /// The full import: 1000 and `composition` on success, 1001 when the file cannot be opened,
    /// 1002 when its contents cannot be read, 1003 when its first line does not begin with
    /// "//Maya". `audioSampleRate` is that of the project's editing sequence.
    static int CreateComposition(const FileInfo& info, unsigned audioSampleRate,
                                 std::shared_ptr<ledra::CompositionAsset>& composition);

    /// The result's words for the user ("Unable to open file." and the like); empty for success.
    static QString ResultText(int result);
    /// The largest picture side allowed for a card reporting `card` pixels: at most 8192, and
    /// 8192 for a card that reports no limit (0) yet.
    static int PictureLimit(int card);
};

} // namespace kesp::ui::media

Q_DECLARE_METATYPE(kesp::ui::media::CameraTrackingFactory::FileInfo)
