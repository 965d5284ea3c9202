// effect_base.h: CEffect, the base of every effect. It owns the descriptor,
// routes the descriptor's entry functions to virtual operations and supplies
// a default for each of them.
//
// Contents: the fields, the virtual operations in slot order (0 to 45), the
// editor registration and the host requests.
//
// Nothing here throws across the interface: the entry functions catch
// everything and answer 0.
#pragma once

#include <atomic>
#include <cstdint>

#include "effect/effect_descriptor.h"

class CEditor;

class CEffect {
public:
    CEffect(HostCallback host, int32_t programCount, int32_t parameterCount);
    // Deletes the editor, if any.
    virtual ~CEffect();

    CEffect(const CEffect&) = delete;
    CEffect& operator=(const CEffect&) = delete;

    // --- slots 1 to 45 ---
    virtual void setParameter(int32_t index, float value);
    virtual float getParameter(int32_t index);
    virtual void setParameterAndReport(int32_t index, float value);
    virtual void processAccumulate(float** inputs, float** outputs, int32_t frames) = 0;
    virtual void processOverwrite(float** inputs, float** outputs, int32_t frames);
    virtual int32_t dispatch(int32_t opcode, int32_t index, int32_t value, void* ptr, float opt);
    virtual void open();
    virtual void close();
    virtual int32_t getProgram();
    virtual void setProgram(int32_t program);
    virtual void setProgramName(char* text);
    virtual void getProgramName(char* text);
    virtual void getParameterUnit(int32_t index, char* text);
    virtual void getParameterText(int32_t index, char* text);
    virtual void getParameterName(int32_t index, char* text);
    virtual float getMeter();
    virtual int32_t exportChunk(void** data, bool programOnly);
    virtual int32_t importChunk(const void* data, int32_t size, bool programOnly);
    virtual void setSampleRate(float rate);
    virtual void setBlockSize(int32_t frames);
    virtual void suspend();
    virtual void resume();
    virtual void setUniqueId(int32_t id);
    virtual void setInputCount(int32_t count);
    virtual void setOutputCount(int32_t count);
    // Flag setters (slots 26 to 30): bits 0x04, 0x02, 0x08, 0x10, 0x20.
    virtual void setFlag0004(bool on);
    virtual void setFlag0002(bool on);
    virtual void setAcceptsMonoInput(bool on);
    virtual void setProcessesReplacing(bool on);
    virtual void setUsesProgramChunks(bool on);
    virtual void setReserved3(int32_t value);
    virtual void setReserved4(int32_t value);
    virtual void setLatency(int32_t samples);
    virtual float getSampleRate();
    virtual int32_t getBlockSize();
    virtual int32_t hostVersion();
    virtual int32_t hostCurrentId();
    virtual int32_t hostIdle();
    virtual bool isInputConnected(int32_t pin);
    virtual bool isOutputConnected(int32_t pin);
    virtual void levelToText(float value, char* text);
    virtual void samplesToHzText(float samples, char* text);
    virtual void samplesToMsText(float samples, char* text);
    virtual void floatToText(float value, char* text);
    virtual void intToText(int32_t value, char* text);

    // --- not virtual ---
    EffectDescriptor* descriptor() { return &descriptor_; }
    const EffectDescriptor* descriptor() const { return &descriptor_; }
    CEditor* editor() const { return editor_; }
    HostCallback host() const { return host_; }
    int32_t programCount() const { return programCount_; }
    int32_t parameterCount() const { return parameterCount_; }

    // An editor announces itself here from its constructor: the effect owns it
    // from now on and the descriptor gains the has-editor flag.
    void registerEditor(CEditor* editor);

    // Sends any host opcode; 0 without a host callback.
    int32_t callHost(int32_t opcode, int32_t index, int32_t value, void* ptr, float opt);

    // The effect object behind a descriptor, or null when it is not one of ours.
    static CEffect* fromDescriptor(EffectDescriptor* descriptor);

protected:
    void setFlag(int32_t bit, bool on);

    // Read by the audio thread while the host thread may set them, hence atomic.
    std::atomic<float> sampleRate_{44100.0f};
    CEditor* editor_ = nullptr;
    HostCallback host_;
    int32_t programCount_;
    int32_t parameterCount_;
    int32_t currentProgram_ = 0;
    std::atomic<int32_t> blockSize_{1024};
    EffectDescriptor descriptor_;
};
