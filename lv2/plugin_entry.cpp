// plugin_entry.cpp: the LV2 entry points. Each forwards to CCompressorPlugin;
// nothing may escape into a C host, so every entry catches.
#include <lv2/core/lv2.h>
#include <lv2/state/state.h>
#include <lv2/worker/worker.h>

#include <cstring>

#include "lv2/compressor_plugin.h"

namespace {

// A host reaches the compressor through one static descriptor. instantiate gives the host a raw
// object pointer as its LV2_Handle, the callbacks cast that handle back and pass the call on, and
// cleanup deletes the object. State and worker functions are not in the descriptor: the host asks
// extensionData for them by URI.
CCompressorPlugin* plugin(LV2_Handle instance) { return static_cast<CCompressorPlugin*>(instance); }

LV2_Handle instantiate(const LV2_Descriptor*, double rate, const char*,
                       const LV2_Feature* const* features) {
    try {
        // release() passes ownership to the host, which gives it back through cleanup. A null
        // handle tells the host that no instance was made.
        return CCompressorPlugin::create(rate, features).release();
    } catch (...) {
        return nullptr;
    }
}

void connectPort(LV2_Handle instance, uint32_t port, void* data) {
    plugin(instance)->connectPort(port, data);
}

void activate(LV2_Handle instance) {
    try {
        plugin(instance)->activate();
    } catch (...) {
    }
}

void run(LV2_Handle instance, uint32_t frames) {
    try {
        plugin(instance)->run(frames);
    } catch (...) {
    }
}

// The descriptor needs a function here, but deactivation leaves the object as it was.
void deactivate(LV2_Handle) {}

void cleanup(LV2_Handle instance) { delete plugin(instance); }

LV2_State_Status save(LV2_Handle instance, LV2_State_Store_Function store, LV2_State_Handle handle,
                      uint32_t, const LV2_Feature* const*) {
    try {
        return plugin(instance)->save(store, handle);
    } catch (...) {
        // An exception turns into a status code, so the host learns that the save failed.
        return LV2_STATE_ERR_UNKNOWN;
    }
}

LV2_State_Status restore(LV2_Handle instance, LV2_State_Retrieve_Function retrieve,
                         LV2_State_Handle handle, uint32_t, const LV2_Feature* const*) {
    try {
        return plugin(instance)->restore(retrieve, handle);
    } catch (...) {
        return LV2_STATE_ERR_UNKNOWN;
    }
}

LV2_Worker_Status work(LV2_Handle instance, LV2_Worker_Respond_Function respond,
                       LV2_Worker_Respond_Handle handle, uint32_t size, const void* data) {
    try {
        return plugin(instance)->work(respond, handle, size, data);
    } catch (...) {
        return LV2_WORKER_ERR_UNKNOWN;
    }
}

LV2_Worker_Status workResponse(LV2_Handle instance, uint32_t size, const void* data) {
    try {
        return plugin(instance)->workResponse(size, data);
    } catch (...) {
        return LV2_WORKER_ERR_UNKNOWN;
    }
}

const LV2_State_Interface kState = {save, restore};
// The null slot is end_run, which LV2 lets a plugin leave out.
const LV2_Worker_Interface kWorker = {work, workResponse, nullptr};

const void* extensionData(const char* uri) {
    if (!uri) return nullptr;
    if (std::strcmp(uri, LV2_STATE__interface) == 0) return &kState;
    if (std::strcmp(uri, LV2_WORKER__interface) == 0) return &kWorker;
    // Null tells the host that the extension is not supported.
    return nullptr;
}

const LV2_Descriptor kDescriptor = {kCompressorPluginUri, instantiate, connectPort,  activate, run,
                                    deactivate,           cleanup,     extensionData};

}  // namespace

// LV2_SYMBOL_EXPORT carries the C linkage.
LV2_SYMBOL_EXPORT const LV2_Descriptor* lv2_descriptor(uint32_t index) {
    // Hosts count the index up from 0 until they get null, so this announces exactly one plugin.
    return index == 0 ? &kDescriptor : nullptr;
}
