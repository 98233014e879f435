#pragma once

#include "qvtl/QvID.h"

#include <QList>
#include <QMetaType>
#include <QString>

#include <optional>

namespace kesp::ledra {
class XmlDocument;
class XmlNode;
} // namespace kesp::ledra

namespace kesp::ui::common {

/// The audio/video settings a composition template hands to a settings dialog.
struct AVData {
    int width = 0;
    int height = 0;
    int pixelAspect = 0; ///< a `ledra::PAR` code
    double frameRate = 0.0;
    int audioSampleRate = 8000; ///< in hertz
    std::optional<QString> duration;
};

/// A named set of audio/video settings a project, composite shot or sequence starts from.
/// Each template is a ".cvt" file of its own:
///
///   <?xml version="1.0"?>
///   <Templates>
///     <Template Version="0">
///       <SystemTemplate>0</SystemTemplate> <ID>…</ID> <Name>…</Name> <Width/> <Height/>
///       <FrameRate/> <PAR/> <PARValue/> <AudioSampleRate/> [<Duration/>]
///     </Template>
///   </Templates>
///
/// Built-in templates ("SystemTemplate" 1) ship in the installation's templates folder; the
/// user's own are written to the user's templates folder under "<id>.cvt". A reader takes any
/// number of "Template" elements per file.
struct AVTemplate {
    qvtl::QvID id = qvtl::QvID::Null();
    bool systemTemplate = false;
    QString name;
    int width = 0;
    int height = 0;
    double frameRate = 15.0;
    int pixelAspect = 0; ///< a `ledra::PAR` code; 8 is a custom ratio
    double pixelAspectValue = 1.0;
    int audioSampleRate = 32000; ///< in hertz
    std::optional<QString> duration;

    /// The one "Custom" entry of every template list.
    static AVTemplate Custom();
    static const qvtl::QvID& CustomID();

    AVData ToAVData() const;

    /// Fills a "Template" element.
    void Write(ledra::XmlDocument& document, ledra::XmlNode& element) const;
    /// Writes "<id>.cvt" into the user's templates folder (created when missing), replacing the
    /// file only once it is complete. Throws std::runtime_error "The templates folder could not
    /// be found.", "The template file could not be created." or "The template file could not be
    /// written into."
    void WriteFile() const;
};

/// Reads one "Template" element. Throws `ledra::XmlParseException` (also for a size or frame
/// rate that is not positive, or a ratio or sample rate that is not one of the data model's) or
/// `ledra::InvalidProjectVersionException`.
AVTemplate ReadTemplate(const ledra::XmlNode& element);
/// Every readable "Template" of a "Templates" document; one that throws is skipped. Throws when
/// the root is not "Templates".
QList<AVTemplate> ReadTemplateList(const ledra::XmlDocument& document);
/// The templates of every ".cvt" file of the installation's folder, then of the user's folder,
/// each folder in file-name order; a file that cannot be read is skipped and left as it is.
QList<AVTemplate> LoadTemplateFiles();

/// The installation's templates folder; empty when it does not exist.
QString InstalledTemplatesFolder();
/// The user's templates folder (it may not exist yet).
QString UserTemplatesFolder();

} // namespace kesp::ui::common

Q_DECLARE_METATYPE(kesp::ui::common::AVData)
