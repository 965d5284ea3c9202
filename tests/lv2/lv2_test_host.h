/*
 * Lets tests drive one plugin through lilv the way a host would. A CWorld loads the bundle and
 * owns the URID map and feature list that a CInstance takes by default, so the world must outlive
 * its instances. A test checks ok(), connects the ports, activates and then calls process(), which
 * copies audio into the instance's buffers, runs the plugin and copies the result out. Control
 * values sit in an array the plugin reads through connected pointers. State goes through callbacks
 * that collect or hand back one keyed blob.
 */
#pragma once
// A small LV2 host on lilv for the plugin's tests: loads the bundle from the
// build tree, maps URIDs, instantiates, connects every port (or not) and runs
// stereo signals through the plugin in blocks of chosen sizes.

#include <lilv/lilv.h>
#include <lv2/atom/atom.h>
#include <lv2/state/state.h>
#include <lv2/urid/urid.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#ifndef LV2_BUNDLE_DIR
#error "LV2_BUNDLE_DIR must name the built compressor.lv2 folder"
#endif

namespace lv2test {

inline constexpr const char* kPluginUri = "urn:compressor-demo:lv2:compressor";
inline constexpr const char* kProgramKey = "urn:compressor-demo:lv2:compressor#program";
inline constexpr std::uint32_t kMaxBlock = 8192;

// URIs to numbers and back, as a host keeps them.
class CUridMap {
public:
    CUridMap() {
        // The C callbacks get this object back through the handle, so the map must stay at its
        // address while a plugin can still call it; a copy would keep pointing at the original.
        map_.handle = this;
        map_.map = [](LV2_URID_Map_Handle h, const char* uri) {
            return static_cast<CUridMap*>(h)->id(uri);
        };
        unmap_.handle = this;
        unmap_.unmap = [](LV2_URID_Unmap_Handle h, LV2_URID id) -> const char* {
            auto* self = static_cast<CUridMap*>(h);
            return id >= 1 && id <= self->uris_.size() ? self->uris_[id - 1].c_str() : nullptr;
        };
    }
    // Searches linearly and appends an unknown URI, so a number never changes once given. Numbers
    // start at 1 because LV2 keeps 0 for no URID: the first URI gets 1, the second 2, and asking
    // for the first again returns 1.
    LV2_URID id(const char* uri) {
        for (std::size_t i = 0; i < uris_.size(); ++i)
            if (uris_[i] == uri) return LV2_URID(i + 1);
        uris_.emplace_back(uri);
        return LV2_URID(uris_.size());
    }
    LV2_URID_Map* map() { return &map_; }
    LV2_URID_Unmap* unmap() { return &unmap_; }

private:
    std::vector<std::string> uris_;
    LV2_URID_Map map_;
    LV2_URID_Unmap unmap_;
};

// The world with only our bundle (and the installed specifications) loaded.
class CWorld {
public:
    CWorld() : world_(lilv_world_new()) {
        lilv_world_load_specifications(world_);
        // The trailing slash makes the URI name a folder; lilv needs it to resolve the files in
        // the bundle.
        LilvNode* bundle = lilv_new_file_uri(world_, nullptr, LV2_BUNDLE_DIR "/");
        lilv_world_load_bundle(world_, bundle);
        lilv_node_free(bundle);
        LilvNode* uri = lilv_new_uri(world_, kPluginUri);
        // Null when the bundle does not declare the plugin's URI.
        plugin_ = lilv_plugins_get_by_uri(lilv_world_get_all_plugins(world_), uri);
        lilv_node_free(uri);
        features_[0] = {LV2_URID__map, urids_.map()};
        features_[1] = {LV2_URID__unmap, urids_.unmap()};
        featureList_[0] = &features_[0];
        featureList_[1] = &features_[1];
    }
    ~CWorld() { lilv_world_free(world_); }
    // A copy would free the same lilv world twice, and its feature pointers would still lead into
    // the original.
    CWorld(const CWorld&) = delete;
    CWorld& operator=(const CWorld&) = delete;

    LilvWorld* world() const { return world_; }
    const LilvPlugin* plugin() const { return plugin_; }
    CUridMap& urids() { return urids_; }
    // urid:map and urid:unmap, null-terminated.
    const LV2_Feature* const* features() const { return featureList_; }

    // UINT32_MAX stands for an unknown symbol and is not an index, so callers that use the result
    // directly need a symbol the plugin has.
    std::uint32_t portIndex(const char* symbol) const {
        LilvNode* s = lilv_new_string(world_, symbol);
        const LilvPort* port = lilv_plugin_get_port_by_symbol(plugin_, s);
        lilv_node_free(s);
        return port ? lilv_port_get_index(plugin_, port) : UINT32_MAX;
    }

private:
    LilvWorld* world_;
    const LilvPlugin* plugin_ = nullptr;
    CUridMap urids_;
    LV2_Feature features_[2];
    const LV2_Feature* featureList_[3] = {nullptr, nullptr, nullptr};
};

// Stereo signal, channel-major.
struct Stereo {
    std::vector<float> left, right;
    std::size_t frames() const { return left.size(); }
};

// Music-like: a bass note that swells, a high tone and noise, left and right apart.
inline Stereo testSignal(std::size_t frames, double rate) {
    Stereo s;
    s.left.resize(frames);
    s.right.resize(frames);
    // The fixed seed makes the signal the same in each call, so results of separate runs can be
    // compared.
    std::uint32_t noise = 12345;
    for (std::size_t i = 0; i < frames; ++i) {
        const double t = double(i) / rate;
        noise = noise * 1664525u + 1013904223u;
        // The upper 24 bits become a value from -0.5 up to just under 0.5. With the swell between
        // 0 and 1, the left side stays within 0.6 + 0.05 = 0.65 and the right within 0.3 + 0.1 =
        // 0.4, clear of full scale.
        const double n = double(noise >> 8) / double(1 << 24) - 0.5;
        const double swell = 0.5 + 0.5 * std::sin(2 * M_PI * 1.5 * t);
        s.left[i] = float(0.6 * swell * std::sin(2 * M_PI * 110 * t) + 0.1 * n);
        s.right[i] = float(0.3 * std::sin(2 * M_PI * 2500 * t) + 0.2 * swell * n);
    }
    return s;
}

// One plugin instance with every port connected to buffers of its own.
class CInstance {
public:
    CInstance(CWorld& world, double rate, const LV2_Feature* const* features = nullptr)
        : world_(world) {
        // Null when the plugin cannot be instantiated; ok() tells, and the calls that go to the
        // instance need it to be true.
        instance_ =
            lilv_plugin_instantiate(world.plugin(), rate, features ? features : world.features());
        const std::uint32_t ports = lilv_plugin_get_num_ports(world.plugin());
        controls_.assign(ports, 0.0f);
        std::vector<float> minimum(ports), maximum(ports);
        // Fills controls_ with the ports' default values. lilv gives NaN for a port without one,
        // which the loop below turns into 0.
        lilv_plugin_get_port_ranges_float(world.plugin(), minimum.data(), maximum.data(),
                                          controls_.data());
        for (float& v : controls_)
            if (std::isnan(v)) v = 0.0f;
        // Sized once and not resized later, so the addresses given to the plugin in connectAll()
        // stay valid.
        for (auto& b : audio_) b.assign(kMaxBlock, 0.0f);
    }
    ~CInstance() {
        if (instance_) lilv_instance_free(instance_);
    }
    CInstance(const CInstance&) = delete;
    CInstance& operator=(const CInstance&) = delete;

    bool ok() const { return instance_ != nullptr; }
    LilvInstance* lilv() const { return instance_; }

    // Audio and control ports to their buffers; the message ports to an
    // empty input sequence and an output of 8 KiB (the host sets its room
    // before each run, see prepareMessages).
    void connectAll() {
        LilvNode* atomPort = lilv_new_uri(world_.world(), LV2_ATOM__AtomPort);
        LilvNode* input = lilv_new_uri(world_.world(), LV2_CORE__InputPort);
        for (std::uint32_t p = 0; p < controls_.size(); ++p) {
            const LilvPort* port = lilv_plugin_get_port_by_index(world_.plugin(), p);
            // The first four ports are taken to be audio: 0 and 1 in, 2 and 3 out, the order
            // process() relies on.
            if (p < 4)
                lilv_instance_connect_port(instance_, p, audio_[p].data());
            else if (lilv_port_is_a(world_.plugin(), port, atomPort))
                lilv_instance_connect_port(
                    instance_, p,
                    lilv_port_is_a(world_.plugin(), port, input) ? messagesIn_ : messagesOut_);
            else
                lilv_instance_connect_port(instance_, p, &controls_[p]);
        }
        lilv_node_free(atomPort);
        lilv_node_free(input);
        prepareMessages();
    }
    // The message input emptied, the output's room given back.
    void prepareMessages() {
        auto* in = reinterpret_cast<LV2_Atom_Sequence*>(messagesIn_);
        in->atom.size = sizeof(LV2_Atom_Sequence_Body);
        in->atom.type = world_.urids().id(LV2_ATOM__Sequence);
        auto* out = reinterpret_cast<LV2_Atom_Sequence*>(messagesOut_);
        // Before a run the size field tells the plugin how many bytes may follow the atom header:
        // 8192 - 8 = 8184. The plugin replaces it with the size it wrote, so a reused buffer needs
        // this again.
        out->atom.size = sizeof messagesOut_ - sizeof(LV2_Atom);
        out->atom.type = 0;
    }
    std::uint8_t* messagesIn() { return messagesIn_; }
    const LV2_Atom_Sequence* messagesOut() const {
        return reinterpret_cast<const LV2_Atom_Sequence*>(messagesOut_);
    }
    void connect(std::uint32_t port, void* data) {
        lilv_instance_connect_port(instance_, port, data);
    }
    void activate() { lilv_instance_activate(instance_); }
    void set(const char* symbol, float value) { controls_[world_.portIndex(symbol)] = value; }
    float get(const char* symbol) const { return controls_[world_.portIndex(symbol)]; }
    float* control(std::uint32_t port) { return &controls_[port]; }
    float* audio(int port) { return audio_[port].data(); }

    // Runs the whole signal through in blocks whose sizes come from next().
    template <typename NextBlock>
    Stereo process(const Stereo& in, NextBlock&& next) {
        Stereo out;
        out.left.resize(in.frames());
        out.right.resize(in.frames());
        std::size_t done = 0;
        while (done < in.frames()) {
            // Cuts the last block to what is left: 1000 frames in blocks of 512 run as 512 and
            // 488. next() has to return from 1 to kMaxBlock, since 0 would never advance and more
            // would not fit the buffers. The output keeps the plugin's latency; nothing is shifted
            // here.
            const std::size_t n = std::min<std::size_t>(next(), in.frames() - done);
            std::memcpy(audio_[0].data(), &in.left[done], n * sizeof(float));
            std::memcpy(audio_[1].data(), &in.right[done], n * sizeof(float));
            lilv_instance_run(instance_, std::uint32_t(n));
            std::memcpy(&out.left[done], audio_[2].data(), n * sizeof(float));
            std::memcpy(&out.right[done], audio_[3].data(), n * sizeof(float));
            done += n;
        }
        return out;
    }
    Stereo processFixed(const Stereo& in, std::uint32_t block) {
        return process(in, [block] { return block; });
    }

    const LV2_State_Interface* stateInterface() const {
        return static_cast<const LV2_State_Interface*>(
            lilv_instance_get_extension_data(instance_, LV2_STATE__interface));
    }

    // The saved program chunk; empty when the plugin stored nothing.
    std::vector<std::uint8_t> saveProgram() {
        // The callback is a plain C function pointer and cannot capture, so the store travels
        // through the handle.
        struct Store {
            LV2_URID key;
            std::vector<std::uint8_t> bytes;
        } store{world_.urids().id(kProgramKey), {}};
        const LV2_State_Interface* state = stateInterface();
        if (!state) return {};
        state->save(
            lilv_instance_get_handle(instance_),
            [](LV2_State_Handle h, uint32_t key, const void* value, size_t size, uint32_t,
               uint32_t) {
                auto* s = static_cast<Store*>(h);
                if (key == s->key) {
                    const auto* b = static_cast<const std::uint8_t*>(value);
                    // Copied here because the plugin's value need only live until the callback
                    // returns. Other keys are accepted and dropped.
                    s->bytes.assign(b, b + size);
                }
                return LV2_STATE_SUCCESS;
            },
            &store, LV2_STATE_IS_POD | LV2_STATE_IS_PORTABLE, nullptr);
        return store.bytes;
    }

    // Restores whatever the test hands in under the program key (null: nothing).
    LV2_State_Status restoreProgram(const void* data, std::size_t size, LV2_URID type) {
        struct Retrieve {
            LV2_URID key;
            const void* data;
            std::size_t size;
            LV2_URID type;
        } retrieve{world_.urids().id(kProgramKey), data, size, type};
        // Size and type pass through unchecked, so a test can offer a wrong type or a cut chunk
        // and see the status the plugin returns.
        return stateInterface()->restore(
            lilv_instance_get_handle(instance_),
            [](LV2_State_Handle h, uint32_t key, size_t* size, uint32_t* type,
               uint32_t* flags) -> const void* {
                auto* r = static_cast<Retrieve*>(h);
                if (key != r->key || !r->data) return nullptr;
                *size = r->size;
                *type = r->type;
                *flags = LV2_STATE_IS_POD | LV2_STATE_IS_PORTABLE;
                return r->data;
            },
            &retrieve, 0, nullptr);
    }
    LV2_URID chunkType() { return world_.urids().id(LV2_ATOM__Chunk); }

private:
    CWorld& world_;
    LilvInstance* instance_ = nullptr;
    std::vector<float> controls_;
    std::vector<float> audio_[4];
    // LV2 atoms must start on a 64-bit boundary, which a plain byte array does not promise.
    alignas(8) std::uint8_t messagesIn_[8192] = {};
    alignas(8) std::uint8_t messagesOut_[8192] = {};
};

}  // namespace lv2test
