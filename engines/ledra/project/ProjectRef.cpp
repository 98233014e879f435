/*
 * Reads an XML reference to one media file and builds a new project around it. The constructor
 * checks the element and stores the frame size and file name, so a ProjectRef that exists holds
 * two positive sizes. CreateProject then works from these stored values alone and can be called
 * repeatedly, making a new project each time.
 */
#include "engines/ledra/project/ProjectRef.h"

#include "engines/ledra/assets/MediaAsset.h"
#include "engines/ledra/media/MediaManager.h"
#include "engines/ledra/project/Project.h"
#include "engines/ledra/xml/XmlHelper.h"

#include <QFileInfo>
#include <stdexcept>

namespace kesp::ledra {

namespace {

int ReadSize(const XmlNode& timeline, const QString& name)
{
    // The element is kept beside its number so that a size of 0 or below is reported against the
    // element that holds it.
    const XmlNode element = XmlHelper::RequiredChild(timeline, name);
    const int size = XmlHelper::ToInt(element);
    if (size <= 0)
        XmlHelper::ThrowInvalidValue(element);
    return size;
}

} // namespace

ProjectRef::ProjectRef(const XmlNode& element)
{
    XmlHelper::ExpectNode(element, QStringLiteral("ProjectRef"));
    XmlHelper::ExpectNodeName(element, QStringLiteral("ProjectRef"));
    const XmlNode timeline = XmlHelper::RequiredChild(element, QStringLiteral("Timeline"));
    m_width = ReadSize(timeline, QStringLiteral("Width"));
    m_height = ReadSize(timeline, QStringLiteral("Height"));
    m_filename =
        XmlHelper::ReadWString(XmlHelper::RequiredChild(element, QStringLiteral("Media")), QStringLiteral("Filename"));
}

std::shared_ptr<Project> ProjectRef::CreateProject(int timelineType, int creationOption,
                                                   const std::shared_ptr<AbstractMediaBackend>& media) const
{
    // Tested first, so that a refused type leaves no half-built project behind.
    if (timelineType != 0)
        throw std::invalid_argument("Unknown timeline type");
    AudioVideoSettings settings;
    settings.SetWidth(m_width);
    settings.SetHeight(m_height);
    std::shared_ptr<Project> project = Project::Create(settings);
    // Only the last suffix is dropped: "shot.final.mov" names the project "shot.final".
    project->SetName(QFileInfo(QString::fromStdWString(m_filename)).completeBaseName().toStdWString());
    project->SetMediaBackend(media);
    std::shared_ptr<MediaAsset> asset = MediaAsset::Create(m_filename);
    if (creationOption == CreationOption_OpenProject && media)
        asset->Open(media);
    // The manager, the asset collection and the bin are all given the same asset object, not
    // copies.
    project->MediaManager()->Adopt(asset);
    project->Assets().All().PushBack(asset);
    project->Bin()->AppendAsset(asset);
    return project;
}

} // namespace kesp::ledra
