/*
 * Turns a panel type code into a new panel of the matching class through one switch. Depending on
 * the type, the panel gets just its parent, or also the document or the content model, which is
 * either cast down to the class its constructor takes or passed on as it is.
 */
#include "shell/PanelFamily.h"

#include "media/MediaModel.h"
#include "sequence/SequenceModel.h"
#include "shell/AudioMetersPanel.h"
#include "shell/AudioMixerPanel.h"
#include "shell/ControlsPanel.h"
#include "shell/ExportPanel.h"
#include "shell/FeatureTrackingPanel.h"
#include "shell/LayerPanel.h"
#include "shell/LayoutPanel.h"
#include "shell/LifeTimePanel.h"
#include "shell/MediaPanel.h"
#include "shell/Preview360Panel.h"
#include "shell/ScopesPanel.h"
#include "shell/SequenceTimelinePanel.h"
#include "shell/StartPanel.h"
#include "shell/TextPanel.h"
#include "shell/TrimmerPanel.h"
#include "shell/ViewerPanel.h"
#include "trimmer/TrimmerModel.h"

namespace kesp::ui {

// The media, editor, start and trimmer cases use contentModel, and the meters and export cases use
// document. The remaining cases ignore both, so either may be null for them.
AbstractPanel* PanelFamily::Create(common::PanelType type, QWidget* parent,
                                   const std::shared_ptr<common::CommonModel>& contentModel,
                                   const std::shared_ptr<common::KespDocument>& document)
{
    switch (type) {
    case common::PanelTypeMedia:
        // The cast result shares ownership with contentModel. It is empty when the model is null
        // or of another class, and the panel is still created then.
        return new MediaPanel(std::dynamic_pointer_cast<media::MediaModel>(contentModel), parent);
    case common::PanelTypeControls: return new ControlsPanel(parent);
    case common::PanelTypeEditor:
        // With an empty cast result this panel gets the null identifier, because it takes its
        // identifier from the model.
        return new SequenceTimelinePanel(std::dynamic_pointer_cast<sequence::SequenceModel>(contentModel), parent);
    case common::PanelTypeViewer: return new ViewerPanel(parent);
    case common::PanelTypeText: return new TextPanel(parent);
    case common::PanelTypeLayer: return new LayerPanel(parent);
    case common::PanelTypeTrack: return new FeatureTrackingPanel(parent);
    case common::PanelTypeLifetime: return new LifeTimePanel(parent);
    case common::PanelTypeAudioMeters: return new AudioMetersPanel(document, parent);
    case common::PanelTypeExport: return new ExportPanel(document, parent);
    case common::PanelTypeAudioMixer: return new AudioMixerPanel(parent);
    case common::PanelTypeLayout: return new LayoutPanel(parent);
    case common::PanelTypeStart: return new StartPanel(contentModel, parent);
    case common::PanelTypeScopes: return new ScopesPanel(parent);
    case common::PanelTypePreview360: return new Preview360Panel(parent);
    case common::PanelTypeTrimmer:
        return new TrimmerPanel(std::dynamic_pointer_cast<trimmer::TrimmerModel>(contentModel), parent);
    // Types that are in the panel table but have no case, such as PanelTypeHistory or
    // PanelTypeLibrary, end here, as do codes outside the table.
    default: return nullptr;
    }
}

} // namespace kesp::ui
