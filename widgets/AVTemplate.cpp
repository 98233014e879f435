/*
 * Reads and writes audio and video templates as small XML files. `WriteFile` wraps one template in
 * a `Templates` root and stores it in the user's folder; `LoadTemplateFiles` goes through the
 * installed folder and then the user's, and passes each file to `ReadTemplateList` and each
 * element to `ReadTemplate`. Reading checks values and refuses a template by throwing, and the
 * list and folder loops catch this, so bad input costs only itself. Writing reports its failures
 * to the caller as exceptions.
 */
#include "widgets/AVTemplate.h"

#include "common/application/KespApplication.h"
#include "engines/ledra/core/AudioVideoSettings.h"
#include "engines/ledra/xml/XmlDocument.h"
#include "engines/ledra/xml/XmlHelper.h"
#include "engines/ledra/xml/XmlNode.h"
#include "engines/ledra/xml/XmlParseException.h"
#include "platform/KnownFolders.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QSaveFile>

#include <cmath>
#include <stdexcept>

namespace kesp::ui::common {

using ledra::XmlHelper;
using ledra::XmlNode;

namespace {

constexpr unsigned kTemplateVersion = 0;
constexpr int kInstalledTemplatesFolderType = 1;

// The initialiser registers `AVData` by name during static initialisation; the constant itself
// only gives the call a place to run.
const int kAVDataType = qRegisterMetaType<AVData>("AVData");

// The element's text as a number; text that is no number counts as 0.
int IntOf(const XmlNode& parent, const char* name)
{
    return XmlHelper::RequiredChild(parent, QLatin1String(name)).Text().trimmed().toInt();
}

double DoubleOf(const XmlNode& parent, const char* name)
{
    return XmlHelper::RequiredChild(parent, QLatin1String(name)).Text().trimmed().toDouble();
}

[[noreturn]] void Refuse(const char* text) { throw ledra::XmlParseException(2, text); }

} // namespace

// The id is fixed, so the custom template can be recognised by comparing ids. The static is built
// on the first call and the reference stays valid afterwards.
const qvtl::QvID& AVTemplate::CustomID()
{
    static const qvtl::QvID id("C1CBE8CD-E756-4E44-B7ED-05A6521911AF");
    return id;
}

// Sets only identity, name and the system flag; size, rates and the rest keep the defaults of
// `AVTemplate`.
AVTemplate AVTemplate::Custom()
{
    AVTemplate custom;
    custom.id = CustomID();
    custom.systemTemplate = true;
    custom.name = QObject::tr("Custom");
    return custom;
}

// Leaves out id, name, system flag and `pixelAspectValue`; of the pixel aspect only the enum
// number goes along.
AVData AVTemplate::ToAVData() const
{
    AVData data;
    data.width = width;
    data.height = height;
    data.pixelAspect = pixelAspect;
    data.frameRate = frameRate;
    data.audioSampleRate = audioSampleRate;
    data.duration = duration;
    return data;
}

void AVTemplate::Write(ledra::XmlDocument& document, XmlNode& element) const
{
    Q_UNUSED(document);
    element.SetAttribute(QStringLiteral("Version"), QString::number(kTemplateVersion));
    XmlHelper::Append(element, QStringLiteral("SystemTemplate"), systemTemplate ? "1" : "0");
    XmlHelper::Append(element, QStringLiteral("ID"), id.ToWString());
    XmlHelper::Append(element, QStringLiteral("Name"), name);
    XmlHelper::Append(element, QStringLiteral("Width"), width);
    XmlHelper::Append(element, QStringLiteral("Height"), height);
    XmlHelper::Append(element, QStringLiteral("FrameRate"), frameRate);
    XmlHelper::Append(element, QStringLiteral("PAR"), pixelAspect);
    // Six significant digits are kept, so 1.4587123 is stored as 1.45871. For a pixel aspect other
    // than custom the loss does not matter, as `ReadTemplate` takes the value from the enum.
    XmlHelper::Append(element, QStringLiteral("PARValue"), QString::number(pixelAspectValue, 'g', 6));
    XmlHelper::Append(element, QStringLiteral("AudioSampleRate"), audioSampleRate);
    // A template without a duration gets no element, and `ReadTemplate` leaves the field unset in
    // turn.
    if (duration)
        XmlHelper::Append(element, QStringLiteral("Duration"), *duration);
}

void AVTemplate::WriteFile() const
{
    const QString folder = UserTemplatesFolder();
    // `mkpath` creates missing parent folders and also succeeds when the folder exists.
    if (folder.isEmpty() || !QDir().mkpath(folder))
        throw std::runtime_error("The templates folder could not be found.");

    ledra::XmlDocument document;
    document.AppendXmlDeclaration();
    // Even a single template goes under the list root, because `ReadTemplateList` expects it.
    XmlNode root = document.AppendRootElementNode(QStringLiteral("Templates"));
    XmlNode element = root.AppendElementNode(QStringLiteral("Template"));
    Write(document, element);

    // The file replaces an older one only once it is complete.
    QSaveFile file(QStringLiteral("%1/%2.cvt").arg(folder, QString::fromStdWString(id.ToWString())));
    if (!file.open(QIODevice::WriteOnly))
        throw std::runtime_error("The template file could not be created.");
    // Until `commit` succeeds the data sits in a temporary file, so a failure here leaves an older
    // template as it was.
    if (file.write(document.ToByteArray()) == -1 || !file.commit())
        throw std::runtime_error("The template file could not be written into.");
}

AVTemplate ReadTemplate(const XmlNode& element)
{
    XmlHelper::ExpectNodeName(element, QStringLiteral("Template"));
    XmlHelper::ReadVersion(element, kTemplateVersion, QStringLiteral("Version"));

    AVTemplate result;
    result.systemTemplate =
        XmlHelper::RequiredChild(element, QStringLiteral("SystemTemplate")).Text().trimmed().toUShort() != 0;
    result.name = XmlHelper::RequiredChild(element, QStringLiteral("Name")).Text();
    const XmlNode id = element.ChildNode(QStringLiteral("ID"));
    // A template without an ID gets a new one at each reading, so such an id must not be relied on
    // between loads.
    result.id = id.IsNull() ? qvtl::QvID::Generate() : XmlHelper::ToQvID(id);
    result.width = IntOf(element, "Width");
    result.height = IntOf(element, "Height");
    result.frameRate = ledra::AudioVideoSettings::NormalizeFrameRate(DoubleOf(element, "FrameRate"));
    result.pixelAspect = IntOf(element, "PAR");
    result.pixelAspectValue = DoubleOf(element, "PARValue");
    result.audioSampleRate = IntOf(element, "AudioSampleRate");

    // A template nothing could be made with is no template.
    if (result.width <= 0 || result.height <= 0)
        Refuse("The template size is not positive");
    // NaN fails every comparison, so `<= 0.0` alone would let it through.
    if (!std::isfinite(result.frameRate) || result.frameRate <= 0.0)
        Refuse("The template frame rate is not positive");

    const auto par = static_cast<ledra::PAR>(result.pixelAspect);
    // Must come before the check below: a listed aspect takes its exact value from the enum, and
    // only a custom one is judged by the number in the file. A custom value that `PARFromValue`
    // assigns to a listed aspect is refused.
    if (result.pixelAspect != ledra::PAR_Custom)
        result.pixelAspectValue = ledra::AudioVideoSettings::PARValue(par);
    if (!std::isfinite(result.pixelAspectValue) || result.pixelAspectValue <= 0.0
        || ledra::AudioVideoSettings::PARFromValue(result.pixelAspectValue) != par)
        Refuse("The PARValue does not match with the PAR enum");
    // Converting to the enum and back must return the same number, which holds only for rates the
    // enum can express.
    const int hertz = ledra::AudioVideoSettings::AudioSampleRateValue(
        ledra::AudioVideoSettings::AudioSampleRateFromValue(result.audioSampleRate));
    if (hertz != result.audioSampleRate)
        Refuse("The AudioSamplingRate does not match with the enum");

    const XmlNode duration = element.ChildNode(QStringLiteral("Duration"));
    if (!duration.IsNull())
        result.duration = duration.Text();
    return result;
}

QList<AVTemplate> ReadTemplateList(const ledra::XmlDocument& document)
{
    const XmlNode root = document.RootElementNode();
    // The root checks stand outside the `try`: what they throw leaves this function, and
    // `LoadFolder` then skips the whole file.
    XmlHelper::ExpectNode(root, QStringLiteral("Templates"));
    XmlHelper::ExpectNodeName(root, QStringLiteral("Templates"));
    QList<AVTemplate> templates;
    for (XmlNode element = root.ChildNode(QStringLiteral("Template")); !element.IsNull();
         element = element.NextSiblingNode(QStringLiteral("Template"))) {
        try {
            templates.append(ReadTemplate(element));
        } catch (const std::exception&) {
            // A damaged template drops only itself.
        }
    }
    return templates;
}

namespace {

void LoadFolder(const QString& folder, QList<AVTemplate>& templates)
{
    // A missing folder is normal, for instance before the first `WriteFile`, and adds nothing.
    if (folder.isEmpty() || !QFileInfo(folder).isDir())
        return;
    // Sorting by name gives the same order at every load.
    const QStringList files = QDir(folder).entryList({QStringLiteral("*.cvt")}, QDir::Files, QDir::Name);
    for (const QString& name : files) {
        try {
            ledra::XmlDocument document;
            // The list is complete before it is appended, so a file that throws adds none of its
            // templates.
            if (document.ReadFile(QStringLiteral("%1/%2").arg(folder, name)) == ledra::XmlDocument::ReadOk)
                templates.append(ReadTemplateList(document));
        } catch (const std::exception&) {
            // An unreadable file is skipped and left as it is.
        }
    }
}

} // namespace

QList<AVTemplate> LoadTemplateFiles()
{
    QList<AVTemplate> templates;
    // Installed templates come first. Nothing is merged by id, so a template present in both
    // folders is listed twice.
    LoadFolder(InstalledTemplatesFolder(), templates);
    LoadFolder(UserTemplatesFolder(), templates);
    return templates;
}

QString InstalledTemplatesFolder() { return KespApplication::DataFolder(kInstalledTemplatesFolderType, true); }

QString UserTemplatesFolder()
{
    const QString data = platform::KnownFolders::Path(platform::KnownFolder::AppLocalData);
    // An empty result stands for an unknown folder: `LoadFolder` then does nothing and `WriteFile`
    // throws.
    return data.isEmpty() ? QString() : data + QStringLiteral("/Templates");
}

} // namespace kesp::ui::common
