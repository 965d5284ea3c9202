// compressor_ui.cpp
//   1. creation and opening
//   2. host -> UI: port events
//   3. idle, gestures, UI -> host
#include "lv2/ui/compressor_ui.h"

#include <lv2/options/options.h>
#include <lv2/parameters/parameters.h>
#include <lv2/urid/urid.h>

#include <cstring>

#include "editor/compressor_editor.h"
#include "editor/editor_installation.h"
#include "effect/program_chunk.h"
#include "lv2/feature_list.h"
#include "platform/input.h"
#include "platform/message.h"

namespace {

// Runs the editor on a private CEffectHost and keeps two records of what the plugin holds:
// portValues_ for the controls and curves_ for the band curves. Incoming port events change the
// mirror and then the record; tellHost compares the mirror with the records and writes only the
// differences, so a value from the host is not echoed back to it. dispatchPending wraps input in a
// gesture and calls tellHost before ending it. open must fill the records before the first
// comparison.
constexpr const char* kWindowClass = "COMPRESSORLV2UI";

// The host's sample rate among its options (param:sampleRate), 0 when it gave none.
double hostSampleRate(const LV2_Feature* const* features, LV2_URID_Map& map) {
    const auto* options =
        static_cast<const LV2_Options_Option*>(lv2feature::find(features, LV2_OPTIONS__options));
    if (!options) return 0.0;
    const LV2_URID key = map.map(map.handle, LV2_PARAMETERS__sampleRate);
    const LV2_URID floatType = map.map(map.handle, LV2_ATOM__Float);
    const LV2_URID doubleType = map.map(map.handle, LV2_ATOM__Double);
    // The options array ends at an entry whose key is 0.
    for (const LV2_Options_Option* o = options; o->key != 0; ++o) {
        if (o->key != key || !o->value) continue;
        // Type and size must both match before the value is read. An option with the right key but
        // another type is passed over and the search goes on.
        if (o->type == floatType && o->size == sizeof(float))
            return double(*static_cast<const float*>(o->value));
        if (o->type == doubleType && o->size == sizeof(double))
            return *static_cast<const double*>(o->value);
    }
    return 0.0;
}

// Mouse moves and button releases are not listed, because a drag runs to its end inside the
// dispatch of the press that began it.
bool startsGesture(std::uint32_t message) {
    switch (message) {
        case platform::kMsgLeftButtonDown:
        case platform::kMsgRightButtonDown:
        case platform::kMsgMiddleButtonDown:
        case platform::kMsgMouseWheel:
        case platform::kMsgKeyDown: return true;
        default: return false;
    }
}

// The UI whose window a message is for (null for none of ours).
CCompressorUi* uiOf(platform::WindowHandle window) {
    // A message may be addressed to a child widget, while the user data sits on the top-level
    // window. The class name is checked before the cast, since the user data of another kind of
    // window need not be a CCompressorUi.
    platform::WindowHandle top = window ? platform::topLevelWindow(window) : nullptr;
    if (!top || platform::windowClassName(top) != kWindowClass) return nullptr;
    return static_cast<CCompressorUi*>(platform::windowUserData(top));
}

}  // namespace

// --- 1. creation and opening -------------------------------------------------

std::unique_ptr<CCompressorUi> CCompressorUi::create(LV2UI_Write_Function write,
                                                     LV2UI_Controller controller,
                                                     const LV2_Feature* const* features,
                                                     std::string* error) {
    void* parent = const_cast<void*>(lv2feature::find(features, LV2_UI__parent));
    auto* map =
        static_cast<LV2_URID_Map*>(const_cast<void*>(lv2feature::find(features, LV2_URID__map)));
    // Only these three are required. Resize and touch may be null, and each use of them checks for
    // that.
    if (!write || !parent || !map) {
        if (error) *error = "the host offers no parent window, URID map or write function";
        return nullptr;
    }
    // The constructor is private, so std::make_unique could not call it.
    std::unique_ptr<CCompressorUi> ui(new CCompressorUi());
    ui->write_ = write;
    ui->controller_ = controller;
    ui->map_ = map;
    ui->resize_ = static_cast<const LV2UI_Resize*>(lv2feature::find(features, LV2_UI__resize));
    ui->touch_ = static_cast<const LV2UI_Touch*>(lv2feature::find(features, LV2_UI__touch));
    ui->uris_.map(*map);
    lv2_atom_forge_init(&ui->forge_, map);

    std::vector<lv2port::ControlPort> ports = lv2port::readControlPorts();
    // Without the last entry, index k in controls_ belongs to port kFirstControl + k, which
    // portEvent and tellHost rely on.
    ports.pop_back();  // the meter
    ui->controls_ = std::move(ports);
    // The layout is worked out from the number of controls, so the meter must already be gone from
    // the list.
    ui->layout_ = lv2port::portLayout(std::uint32_t(ui->controls_.size()));
    ui->touched_.assign(ui->controls_.size(), false);
    ui->bandMeters_.bands = lv2port::kMeteredBands;  // the editor shows the bands it has
    // Unity gain means no reduction until the band ports report.
    for (float& gain : ui->bandMeters_.gain) gain = 1.0f;

    ui->sampleRate_ = hostSampleRate(features, *map);

    // On X11 the parent feature is a window id carried in a pointer, not an address to follow.
    ui->embedding_ =
        platform::x11::Embedding::create(reinterpret_cast<std::uintptr_t>(parent), error);
    if (!ui->embedding_ || !ui->open(error)) return nullptr;
    return ui;
}

// Builds the mirror, then the window, then the editor inside it. A false return leaves a partly
// opened object, which create drops and the destructor takes down, so the destructor tests
// editorOpen_ and window_ first.
bool CCompressorUi::open(std::string* error) {
    auto fail = [error](const char* text) {
        if (error) *error = text;
        return false;
    };
    installCompressorEditor();
    mirror_ = std::make_unique<CEffectHost>();
    if (!mirror_->isReady() || !mirror_->hasEditor()) return fail("the editor cannot be made");
    mirror_->setIdleHandler(&CCompressorUi::onWidgetIdle, this);
    // The band display spans the frequencies up to half the plugin's rate.
    constexpr double kLowestRate = 8000.0, kHighestRate = 384000.0;
    // A rate of 0, meaning the host told none, or one outside 8000 to 384000 skips prepare, and
    // the mirror stays as it was built.
    if (sampleRate_ >= kLowestRate && sampleRate_ <= kHighestRate)
        mirror_->prepare(sampleRate_, CEffectHost::blockFramesFor(sampleRate_), 2);
    // The records start from the mirror's own values, so the first tellHost finds no difference
    // and does not write the mirror's starting values over the plugin's settings.
    for (std::size_t k = 0; k < controls_.size(); ++k)
        portValues_.push_back(
            lv2port::effectToPort(controls_[k], mirror_->parameterValue(controls_[k].parameter)));
    mirror_->readCurves(curves_);

    // UIs in the same process share the window class, so a second one finds it registered.
    if (!platform::isWindowClassRegistered(kWindowClass)) {
        platform::WindowClass windowClass;
        windowClass.name = kWindowClass;
        windowClass.procedure = &platform::defaultWindowProcedure;
        windowClass.hasBackground = false;
        platform::registerWindowClass(windowClass);
    }
    const platform::Point at = embedding_->origin();
    // 64 by 64 is only a placeholder: the editor's size can be asked for once it is open, and
    // moveWindow applies it below.
    window_ = platform::createWindow(kWindowClass, "", platform::kStylePopup, 0, at.x, at.y, 64, 64,
                                     nullptr);
    if (!window_) return fail("the editor's window cannot be made");
    // Has to be set before input is dispatched, because uiOf turns this pointer back into the UI.
    platform::setWindowUserData(window_, this);
    embedding_->attach(window_);
    int width = 0, height = 0;
    if (!mirror_->openEditor(window_) || !mirror_->editorSize(width, height))
        return fail("the editor cannot be opened");
    editorOpen_ = true;
    platform::moveWindow(window_, at.x, at.y, width, height, true);
    platform::showWindow(window_);
    platform::pumpEvents();
    // widget() hands this id to the host, so an editor without one is of no use.
    if (!embedding_->nativeWindow()) return fail("the editor's X window cannot be made");
    if (resize_) resize_->ui_resize(resize_->handle, width, height);
    // The curves have no control port of their own, so the plugin is asked for them. The answer
    // arrives later through portEvent.
    askForCurves();
    return true;
}

CCompressorUi::~CCompressorUi() {
    // The editor closes while its window and the mirror still exist. The embedding goes last, as
    // the window was attached to it.
    if (editorOpen_) mirror_->closeEditor();
    if (window_) platform::destroyWindow(window_);
    platform::unregisterWindowClass(kWindowClass);  // refused while another UI has windows
    mirror_.reset();
    embedding_.reset();  // the X connection, and the backend with the last UI
}

LV2UI_Widget CCompressorUi::widget() const {
    return reinterpret_cast<LV2UI_Widget>(std::uintptr_t(embedding_->nativeWindow()));
}

// --- 2. host -> UI -----------------------------------------------------------

void CCompressorUi::portEvent(std::uint32_t port, std::uint32_t size, std::uint32_t format,
                              const void* buffer) {
    if (!buffer) return;
    // Format 0 is LV2's plain float for a control port; other formats are URIDs.
    if (format == 0) {
        if (size != sizeof(float)) return;
        float value = 0.0f;
        std::memcpy(&value, buffer, sizeof value);
        if (port == layout_.meter) {
            // The comparison is false only for NaN, which is not shown.
            if (value == value) mirror_->showMeter(value);
            return;
        }
        if (port >= layout_.bandMeters && port < layout_.count) {
            // Band meter ports come in pairs, level first and then gain. At offset 5 the band is 5
            // / 2 = 2 and the remainder 1 selects its gain.
            const int band = int(port - layout_.bandMeters) / 2;
            if ((port - layout_.bandMeters) % 2 == 0)
                bandMeters_.level[band] = lv2port::portToBandLevel(value);
            else
                bandMeters_.gain[band] = lv2port::portToBandGain(value);
            bandMetersToShow_ = true;
            return;
        }
        if (port < lv2port::kFirstControl || port >= layout_.meter) return;
        const std::size_t k = port - lv2port::kFirstControl;
        const lv2port::ControlPort& control = controls_[k];
        // A rejected value leaves both the mirror and the record untouched.
        if (!lv2port::sanitizePortValue(control, value)) return;
        mirror_->setParameterValue(control.parameter, lv2port::portToEffect(control, value));
        // What the mirror reads back counts as the port's value, so that the
        // unit round trip is not taken for a change of the user's.
        portValues_[k] = lv2port::effectToPort(control, mirror_->parameterValue(control.parameter));
        return;
    }
    if (format == uris_.atomEventTransfer && port == layout_.messagesOut) {
        const void* curves = nullptr;
        if (readCurveMessage(uris_, static_cast<const LV2_Atom*>(buffer), size, &curves) !=
            CurveMessage::Set)
            return;
        // An answer to one of ours: it and the ones before it are done.
        for (auto it = unanswered_.begin(); it != unanswered_.end(); ++it) {
            // If A, B and C were sent and the answer B comes in, A and B are erased and C still
            // waits. The mirror is left alone, so it stays at C. With equal entries the oldest one
            // matches.
            if (std::memcmp(it->data(), curves, it->size()) != 0) continue;
            unanswered_.erase(unanswered_.begin(), it + 1);
            return;
        }
        // Curves that match nothing sent did not start here, for instance the answer to
        // askForCurves. The plugin's version replaces the mirror's, and the waiting list is
        // dropped.
        unanswered_.clear();
        takeCurves(curves);
    }
}

// The plugin's curves go into the mirror as a program would bring them, so
// the editor hears of them and redraws.
void CCompressorUi::takeCurves(const void* curves) {
    // The whole program is exported and only its curve bytes are overwritten, so loading it again
    // brings the mirror's current parameters back along with the new curves.
    std::vector<std::uint8_t> program = mirror_->exportProgram();
    // A chunk too short to hold the curves is left alone, since the copy would run past its end.
    if (program.size() < offsetof(ProgramChunk, curves) + dsp::kCurveBlobSize) return;
    std::memcpy(program.data() + offsetof(ProgramChunk, curves), curves, dsp::kCurveBlobSize);
    mirror_->loadProgram(program.data(), std::int32_t(program.size()));
    // Read back from the mirror instead of copied from the message, so the record holds the very
    // bytes that tellHost will compare.
    mirror_->readCurves(curves_);
}

// --- 3. idle, gestures, UI -> host -------------------------------------------

int CCompressorUi::idle() {
    dispatchPending();
    // The editors share one idle clock; each UI's pass is the host's to pace.
    CCompressorEditor::resetIdleClock();
    if (bandMetersToShow_) {
        // One reading per pass, however many port events made it.
        mirror_->showBandMeters(bandMeters_);
        bandMetersToShow_ = false;
    }
    // tellHost comes after this, so changes made in the editor's own idle pass go out in the same
    // pass.
    mirror_->idleEditor();
    tellHost();
    platform::pumpEvents();  // shows what the pass drew
    return 0;
}

// Input, paint and timers of every UI on this thread (they share the window
// system); a gesture belongs to the UI whose window it reached.
void CCompressorUi::dispatchPending() {
    platform::pumpEvents();
    platform::Message msg;
    while (platform::peekMessage(msg, true)) {
        // The application loop belongs to the host, so a quit message is dropped and the rest of
        // the queue is still handled.
        if (msg.message == platform::kMsgQuit) continue;
        // One UI's pass may dispatch input meant for another, so the gesture is marked on the
        // owner and not on this object. Messages that start no gesture get no owner; what they
        // change is written by tellHost in a later step of an idle pass.
        CCompressorUi* owner = startsGesture(msg.message) ? uiOf(msg.window) : nullptr;
        if (owner) owner->gesture_ = true;
        platform::dispatchMessage(msg);  // a drag runs to its end in here
        if (owner) {
            // Must come before endGesture: the last changes still need gesture_ set to be touched
            // before they are written.
            owner->tellHost();
            owner->endGesture();
        }
    }
}

// During a drag dispatchMessage has not returned yet, so this callback is what lets the host
// follow the movement. gesture_ is still set, and the ports are touched as usual.
void CCompressorUi::onWidgetIdle(void* context) {
    static_cast<CCompressorUi*>(context)->tellHost();
}

void CCompressorUi::tellHost() {
    for (std::size_t k = 0; k < controls_.size(); ++k) {
        const lv2port::ControlPort& control = controls_[k];
        float value = lv2port::effectToPort(control, mirror_->parameterValue(control.parameter));
        // Exact comparison works because both sides come from effectToPort applied to a value read
        // from the mirror.
        if (value == portValues_[k]) continue;
        // Recorded before write_, so that if the host sends a port event from inside that call,
        // its newer value is not overwritten by this one.
        portValues_[k] = value;
        const std::uint32_t port = lv2port::kFirstControl + std::uint32_t(k);
        // A port is touched once per gesture, at its first change. Changes outside a gesture, or
        // with a host that lacks touch, are written without it.
        if (gesture_ && touch_ && !touched_[k]) {
            touch_->touch(touch_->handle, port, true);
            touched_[k] = true;
        }
        write_(controller_, port, sizeof value, 0, &value);
    }
    unsigned char now[dsp::kCurveBlobSize];
    if (mirror_->readCurves(now) && std::memcmp(now, curves_, sizeof now) != 0) {
        // The record is updated first because sendCurves sends curves_, not the local copy.
        std::memcpy(curves_, now, sizeof now);
        sendCurves();
    }
}

// Releases just the ports that tellHost touched, so a click that changed nothing reports nothing
// to the host.
void CCompressorUi::endGesture() {
    gesture_ = false;
    for (std::size_t k = 0; k < touched_.size(); ++k) {
        if (!touched_[k]) continue;
        touched_[k] = false;
        if (touch_) touch_->touch(touch_->handle, lv2port::kFirstControl + std::uint32_t(k), false);
    }
}

void CCompressorUi::sendCurves() {
    // Atoms need 8-byte alignment. Twice the 1300-byte blob gives 2600 bytes, which leaves room
    // for the message around the curves.
    alignas(8) std::uint8_t buffer[2 * dsp::kCurveBlobSize];
    lv2_atom_forge_set_buffer(&forge_, buffer, sizeof buffer);
    if (!forgeCurvesSet(forge_, uris_, curves_)) return;
    constexpr std::size_t kMostUnanswered = 64;  // a host that never answers
    // The oldest entry makes way, which bounds the list at 64 blobs of 1300 bytes, or 83200 bytes
    // of curves.
    if (unanswered_.size() == kMostUnanswered) unanswered_.pop_front();
    unanswered_.emplace_back();
    // Entered before write_, so an answer delivered from inside that call already finds its entry.
    std::memcpy(unanswered_.back().data(), curves_, sizeof curves_);
    const auto* atom = reinterpret_cast<const LV2_Atom*>(buffer);
    // atom->size leaves out the 8-byte atom header, so it is added: a body of 1400 bytes is
    // written as 1408.
    write_(controller_, layout_.messagesIn, std::uint32_t(sizeof(LV2_Atom) + atom->size),
           uris_.atomEventTransfer, buffer);
}

// The request is not entered in unanswered_, so its answer is treated as news and loaded into the
// mirror.
void CCompressorUi::askForCurves() {
    alignas(8) std::uint8_t buffer[256];
    lv2_atom_forge_set_buffer(&forge_, buffer, sizeof buffer);
    if (!forgeCurvesGet(forge_, uris_)) return;
    const auto* atom = reinterpret_cast<const LV2_Atom*>(buffer);
    write_(controller_, layout_.messagesIn, std::uint32_t(sizeof(LV2_Atom) + atom->size),
           uris_.atomEventTransfer, buffer);
}
