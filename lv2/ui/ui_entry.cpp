// ui_entry.cpp: the LV2 UI entry points. Each forwards to CCompressorUi;
// nothing may escape into a C host, so every entry catches.
#include <lv2/ui/ui.h>

#include <cstdio>
#include <cstring>

#include "lv2/plugin_uris.h"
#include "lv2/ui/compressor_ui.h"

namespace {

// Lets a host create, feed and delete the editor through a C descriptor whose handle is a
// CCompressorUi pointer. instantiate fills in the widget and passes the object to the host, which
// owns it until cleanup. Port events and idle calls reach the object through the handle, and the
// host finds the idle function through extensionData.
CCompressorUi* ui(LV2UI_Handle handle) { return static_cast<CCompressorUi*>(handle); }

LV2UI_Handle instantiate(const LV2UI_Descriptor*, const char* pluginUri, const char*,
                         LV2UI_Write_Function write, LV2UI_Controller controller,
                         LV2UI_Widget* widget, const LV2_Feature* const* features) {
    try {
        // Refuses a plugin other than the compressor, and a call with nowhere to put the widget.
        if (!pluginUri || std::strcmp(pluginUri, kCompressorPluginUri) != 0 || !widget)
            return nullptr;
        std::string error;
        std::unique_ptr<CCompressorUi> made =
            CCompressorUi::create(write, controller, features, &error);
        if (!made) {
            // A null handle carries no reason, so the text goes to stderr.
            std::fprintf(stderr, "compressor UI: %s\n", error.c_str());
            return nullptr;
        }
        *widget = made->widget();
        return made.release();
    } catch (...) {
        return nullptr;
    }
}

void cleanup(LV2UI_Handle handle) {
    try {
        delete ui(handle);
    } catch (...) {
    }
}

void portEvent(LV2UI_Handle handle, uint32_t port, uint32_t size, uint32_t format,
               const void* buffer) {
    try {
        ui(handle)->portEvent(port, size, format, buffer);
    } catch (...) {
    }
}

int idle(LV2UI_Handle handle) {
    try {
        return ui(handle)->idle();
    } catch (...) {
        // Nonzero tells the host that the UI has ended and idle need not be called again.
        return 1;
    }
}

const LV2UI_Idle_Interface kIdle = {idle};

const void* extensionData(const char* uri) {
    // The UI has no thread of its own, so its input and drawing depend on the host finding this
    // interface.
    if (uri && std::strcmp(uri, LV2_UI__idleInterface) == 0) return &kIdle;
    return nullptr;
}

const LV2UI_Descriptor kDescriptor = {kCompressorUiUri, instantiate, cleanup, portEvent,
                                      extensionData};

}  // namespace

LV2_SYMBOL_EXPORT const LV2UI_Descriptor* lv2ui_descriptor(uint32_t index) {
    // Index 0 is the only UI; null ends the host's enumeration.
    return index == 0 ? &kDescriptor : nullptr;
}
