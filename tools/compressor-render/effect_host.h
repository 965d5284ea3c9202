#pragma once
// CEffectHost: the renderer's side of the effect interface. It creates the
// compressor through its factory and drives it only through the descriptor,
// like any host: it learns the parameters (names, units, kinds, ranges, value
// texts) from the effect, sets them by program chunks and parameter texts,
// then gives pins, sample rate and block size, resumes, and sends full blocks
// through the replacing process entry.

#include <cstdint>
#include <string>
#include <vector>

#include "dsp/band_meter_publisher.h"
#include "effect/effect_descriptor.h"

class CEffectHost {
public:
    CEffectHost();
    ~CEffectHost();
    CEffectHost(const CEffectHost&) = delete;
    CEffectHost& operator=(const CEffectHost&) = delete;

    // False when the factory refused or the descriptor is not one of ours.
    bool isReady() const { return effect_ != nullptr; }

    // Loads a 1360- or 1424-byte program chunk into the current program.
    bool loadProgram(const void* data, std::int32_t size);
    void setProgramName(const char* name);
    // Makes program 0 .. 9 of the effect's bank the current one.
    void selectProgram(int program);
    // The current program as a 1424-byte chunk (settings and name).
    std::vector<std::uint8_t> exportProgram();

    // Every parameter the effect describes, by index (also those beyond the
    // ones the host's parameter entries reach).
    const std::vector<EffectParameterInfo>& parameters() const { return parameters_; }
    // Index of the parameter with this name (any case), -1 if there is none.
    int findParameter(const std::string& name) const;
    std::string parameterName(int index) const;
    // Sets a parameter to a value in its own unit (clamped to its range by the effect).
    // Allocates nothing and takes no lock (an audio thread may call it), except
    // for "Bands", whose new band count the effect builds at once.
    void setParameterValue(int index, float value);
    // The parameter's value in its own unit.
    float parameterValue(int index) const;
    // The meter ("Peak", -1 when there is none), and the editor's half of the
    // meter hand-shake: after this the effect publishes a fresh value at the
    // end of the next block. The effect interface has no opcode for it, so
    // this goes to the effect's parameter set.
    float takeMeter();
    // The meter as the UI of a plugin learns it from the plugin (the effect
    // here runs no audio): shown by the editor at its next idle pass.
    void showMeter(float value);
    // Every band's input level and gain as the effect last published them
    // (false before the first reading); lock-free, an audio thread may call
    // it. And the UI's side: a reading learnt from the plugin, shown by the
    // editor at its next idle pass.
    bool readBandMeters(dsp::CBandMeterPublisher::Reading& reading) const;
    void showBandMeters(const dsp::CBandMeterPublisher::Reading& reading);
    // The five band curves (1300 bytes), read or written apart from the rest
    // of the program; a write is repaired into drawable curves, and the
    // effect's audio side takes it at its next block. Like the meter these
    // reach past the effect interface, which has no opcode for them.
    bool readCurves(void* target) const;
    bool writeCurves(const void* source);

    // Suspends, tells the effect which pins are connected (channels of the file),
    // sets rate and block size, resumes. Returns the latency in frames.
    std::int32_t prepare(double sampleRate, std::int32_t blockSize, int channels);
    // One block of blockSize frames: inputs[0..1] -> outputs[0..1].
    void process(float** inputs, float** outputs, std::int32_t frames);

    // The effect's editor, through the dispatcher as any host drives it.
    bool hasEditor() const;
    // Width and height the editor asks for; false without an editor.
    bool editorSize(int& width, int& height) const;
    bool openEditor(void* window);
    void idleEditor();
    void closeEditor();
    // Called when the effect asks for idle time (a widget tracking the mouse).
    void setIdleHandler(void (*handler)(void* context), void* context);

    // The block a host of this effect uses: 40 ms at the rate, as the demo's player.
    static std::int32_t blockFramesFor(double sampleRate);

private:
    static std::int32_t hostCallback(EffectDescriptor* descriptor, std::int32_t opcode,
                                     std::int32_t index, std::int32_t value, void* ptr, float opt);
    std::int32_t dispatch(std::int32_t opcode, std::int32_t index = 0, std::int32_t value = 0,
                          void* ptr = nullptr, float opt = 0.0f) const;

    EffectDescriptor* effect_ = nullptr;
    std::vector<EffectParameterInfo> parameters_;
    int channels_ = 2;
    void (*idleHandler_)(void*) = nullptr;
    void* idleContext_ = nullptr;
};
