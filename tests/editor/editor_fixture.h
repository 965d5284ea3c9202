// The compressor hosted as a host does, with its editor open in a headless
// window: the factory installed, the effect made by createEffect, driven
// through its descriptor, blocks of a steady sine through the replacing
// entry, and scripted mouse input on the panel.
#pragma once

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "editor/compressor_editor.h"
#include "editor/editor_installation.h"
#include "effect/compressor_effect.h"
#include "effect/effect_descriptor.h"
#include "effect/param_set.h"
#include "gui/panel.h"
#include "gui/tick_source.h"
#include "tests/gui/headless_host.h"

namespace editortest {

namespace hl = platform::headless;

// Answers the version query with 1 and every other request with 0, so the editor's idle and
// parameter reports have no side effects here.
inline int32_t host(EffectDescriptor*, int32_t opcode, int32_t, int32_t, void*, float) {
    return opcode == HOST_OPCODE_VERSION ? 1 : 0;
}

// Shared by all tests in the process and never reset, so only differences between readings mean
// anything. Time moves 20 per reading, not with the wall clock.
inline uint32_t gTicks = 0;
inline uint32_t steppingTicks() { return gTicks += 20; }

// The window member exists before SetUp and outlives TearDown, so the editor is closed while its
// parent window still stands.
class EditorFixture : public ::testing::Test {
protected:
    // 1764 frames at 44100 Hz last 40 ms, exactly 40 periods of the 1 kHz sine, so a block's RMS
    // doesn't depend on its starting phase.
    static constexpr int kFrames = 1764;

    void SetUp() override {
        gui::setTickSource(&steppingTicks);
        installCompressorEditor();
        // hostCallback is read here, so a derived fixture must set it earlier, for example in its
        // constructor.
        fx = createEffect(hostCallback);
        ASSERT_NE(fx, nullptr);
        effect = static_cast<CCompressorEffect*>(CEffect::fromDescriptor(fx));
        op(EFFECT_OPEN);
        op(EFFECT_SET_SAMPLE_RATE, 0, 0, nullptr, 44100.0f);
        op(EFFECT_SET_BLOCK_SIZE, 0, kFrames);
        op(EFFECT_SUSPEND_RESUME, 0, 1);
        ASSERT_EQ(op(EFFECT_EDITOR_OPEN, 0, 0, window.window), 1);
        editor = static_cast<CCompressorEditor*>(effect->editor());
        ASSERT_NE(editor, nullptr);
        testhost::HostWindow::pump();  // the first paint
        hl::setPollPacing(false);
        idle();
    }
    void TearDown() override {
        // TearDown runs even when an assertion in SetUp failed, so fx may still be null.
        if (fx) {
            op(EFFECT_EDITOR_CLOSE);
            op(EFFECT_CLOSE);
        }
        uninstallCompressorEditor();
        gui::setTickSource(nullptr);
    }

    int32_t op(int32_t opcode, int32_t index = 0, int32_t value = 0, void* ptr = nullptr,
               float opt = 0.0f) {
        return fx->dispatch(fx, opcode, index, value, ptr, opt);
    }
    CParamSet& params() { return *effect->paramSet(); }
    void idle() { op(EFFECT_EDITOR_IDLE); }

    // --- mouse ---
    platform::WindowHandle panelWindow() { return editor->panel()->window(); }
    // Input scripts take screen positions, while pressAt and releaseAt take panel ones.
    platform::Point screen(CPos p) {
        return hl::screenPoint(panelWindow(), platform::Point{p.x, p.y});
    }
    void click(CPos at, unsigned held = platform::kHeldLeftButton) {
        hl::pressAt(panelWindow(), platform::Point{at.x, at.y}, held);
        testhost::HostWindow::pump();
        hl::releaseAt(panelWindow(), platform::Point{at.x, at.y});
        testhost::HostWindow::pump();
        idle();
    }
    // Two path points give three steps: two with the button held, then a release at the last
    // point. An empty path gives only a release at the start.
    void drag(CPos from, const std::vector<CPos>& path, unsigned held = platform::kHeldLeftButton) {
        hl::pressAt(panelWindow(), platform::Point{from.x, from.y}, held);
        std::vector<hl::InputStep> steps;
        for (const CPos& p : path) steps.push_back({screen(p), held});
        steps.push_back({screen(path.empty() ? from : path.back()), 0});
        // The script must be in place before the pump, because a drag loop started by the press
        // reads its moves from there.
        hl::setInputScript(steps);
        testhost::HostWindow::pump();
        idle();
    }
    // Integer division drops the half: edges 10 and 15 give 12.
    static CPos middle(const CBounds& b) {
        return CPos((b.left + b.right) / 2, (b.top + b.bottom) / 2);
    }

    // --- audio ---
    // RMS of the last block after `blocks` blocks of a steady 1 kHz sine.
    double renderRms(int blocks, float amplitude = 0.1f) {
        std::vector<float> inL(kFrames), inR(kFrames), outL(kFrames), outR(kFrames);
        float* in[2] = {inL.data(), inR.data()};
        float* out[2] = {outL.data(), outR.data()};
        double sum = 0.0;
        for (int b = 0; b < blocks; ++b) {
            for (int i = 0; i < kFrames; ++i) {
                // The phase carries over between blocks and calls, keeping the sine continuous.
                const double t = double(phase_++) / 44100.0;
                inL[i] = inR[i] = amplitude * float(std::sin(2.0 * M_PI * 1000.0 * t));
            }
            fx->processOverwrite(fx, in, out, kFrames);
            // Restarting the sum leaves only the last block's left channel in the result; with
            // zero blocks it is 0.
            sum = 0.0;
            for (int i = 0; i < kFrames; ++i) sum += double(outL[i]) * outL[i];
        }
        return std::sqrt(sum / kFrames);
    }

    HostCallback hostCallback = &host;  // a derived fixture may host differently
    testhost::HostWindow window{700, 400};
    EffectDescriptor* fx = nullptr;
    CCompressorEffect* effect = nullptr;
    CCompressorEditor* editor = nullptr;
    long phase_ = 0;
};

}  // namespace editortest
