// compressor_ui.h: CCompressorUi, the compressor's editor as an LV2 plugin UI
// inside a host's window (X11, see platform/x11/x11_embedding.h).
//
// The editor is the demo's own, opened on a copy of the effect that runs no
// audio (the mirror): the UI keeps the mirror in step with the plugin and
// tells the plugin what the user changed there.
//   - host -> UI: port events for the control ports set the mirror's
//     parameters; the meter port shows the level, the band meter ports
//     every band's level and reduction; a patch:Set of the curves
//     on the message output replaces the mirror's curves;
//   - UI -> host: after every dispatched input, every idle pass and every
//     idle request of a widget tracking the mouse, the mirror's values are
//     compared with what the ports last held; each difference is written to
//     its port, and changed curves go out as one patch:Set. A press, drag or
//     wheel turn is one gesture: the ports it changes are touched (ui:touch)
//     before the first write and released when it ends.
// Everything runs on the host's UI thread; no thread of its own.
#pragma once

#include <lv2/atom/forge.h>
#include <lv2/ui/ui.h>

#include <array>
#include <deque>
#include <memory>
#include <string>
#include <vector>

#include "dsp/band_curve_record.h"
#include "lv2/control_ports.h"
#include "lv2/curve_messages.h"
#include "platform/window.h"
#include "platform/x11/x11_embedding.h"
#include "tools/compressor-render/effect_host.h"

class CCompressorUi {
public:
    // Null with a message in *error when a required feature is missing or the
    // editor cannot be shown in the parent window.
    static std::unique_ptr<CCompressorUi> create(LV2UI_Write_Function write,
                                                 LV2UI_Controller controller,
                                                 const LV2_Feature* const* features,
                                                 std::string* error);
    ~CCompressorUi();
    CCompressorUi(const CCompressorUi&) = delete;
    CCompressorUi& operator=(const CCompressorUi&) = delete;

    LV2UI_Widget widget() const;
    void portEvent(std::uint32_t port, std::uint32_t size, std::uint32_t format,
                   const void* buffer);
    // One pass of the host's idle callback; 0 while the UI lives on.
    int idle();

private:
    CCompressorUi() = default;
    bool open(std::string* error);
    void dispatchPending();
    void tellHost();
    void endGesture();
    void sendCurves();
    void askForCurves();
    void takeCurves(const void* curves);
    static void onWidgetIdle(void* context);

    LV2UI_Write_Function write_ = nullptr;
    LV2UI_Controller controller_ = nullptr;
    const LV2UI_Resize* resize_ = nullptr;
    const LV2UI_Touch* touch_ = nullptr;
    LV2_URID_Map* map_ = nullptr;
    double sampleRate_ = 0.0;  // the host's, when it told
    CurveMessageUris uris_;
    LV2_Atom_Forge forge_{};

    std::vector<lv2port::ControlPort> controls_;  // inputs in port order
    lv2port::PortLayout layout_{};
    std::vector<float> portValues_;  // what each control port holds, as far as we know
    std::vector<bool> touched_;      // ports touched in the gesture under way
    bool gesture_ = false;
    unsigned char curves_[dsp::kCurveBlobSize] = {};  // what the plugin holds
    // The curves sent and not yet told back, oldest first: the plugin answers
    // each patch:Set with one of its own, and those answers come in after a
    // drag; taken as news they would put the curves back by a few steps.
    std::deque<std::array<unsigned char, dsp::kCurveBlobSize>> unanswered_;

    std::unique_ptr<platform::x11::Embedding> embedding_;
    std::unique_ptr<CEffectHost> mirror_;
    platform::WindowHandle window_ = nullptr;
    bool editorOpen_ = false;
    // The band meters as their ports last told, shown at the next idle pass.
    dsp::CBandMeterPublisher::Reading bandMeters_;
    bool bandMetersToShow_ = false;
};
