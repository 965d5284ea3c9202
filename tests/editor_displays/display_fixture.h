// A panel on the headless screen that hosts one graphic display the way the
// compressor editor does, a listener that writes down every notification,
// scripted drags in panel coordinates and pixel reads of the panel window.
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

#include "gui/offscreen_painter.h"
#include "gui/panel.h"
#include "gui/panel_editor.h"
#include "gui/param_widget.h"
#include "gui/widget_listener.h"
#include "platform/headless/headless.h"
#include "platform/png_file.h"
#include "tests/gui/headless_host.h"
#include "tests/gui/test_effect.h"

namespace displaytest {

namespace hl = platform::headless;

// Stands in for the compressor editor: hears every notification and may
// answer it (an echo through the parameters, a program change).
class Listener : public CWidgetListener {
public:
    void valueChanged(CPainter& p, CParamWidget* w) override {
        ++calls;
        if (onChange) onChange(p, w);
    }
    int calls = 0;
    std::function<void(CPainter&, CParamWidget*)> onChange;
};

class HostEditor : public CPanelEditor {
public:
    explicit HostEditor(CEffect* effect) : CPanelEditor(effect) {}
    void build(platform::WindowHandle parent) {
        panel_ = new CPanel(CBounds(0, 0, 615, 312), parent, this);
    }
    void close() override {
        delete panel_;
        panel_ = nullptr;
    }
};

struct Step {
    int x;
    int y;
    unsigned held;  // platform::kHeld... bits; 0 releases
};

class PanelHost {
public:
    PanelHost() : host_(700, 400) {
        editor_ = new HostEditor(&effect_);
        editor_->build(host_.window);
        hl::setPollPacing(false);
    }
    ~PanelHost() { editor_->close(); }

    // Adds the widget (the panel owns it) and paints the panel once.
    template <typename W>
    W* add(W* widget) {
        editor_->panel()->addWidget(widget);
        widget->attachEditor();
        testhost::HostWindow::pump();
        return widget;
    }

    platform::WindowHandle window() const { return editor_->panel()->window(); }

    // Presses at the first step (with its held bits), walks the rest through
    // the input script and handles everything; the last step should release.
    void drag(const std::vector<Step>& steps) {
        if (steps.empty()) return;
        hl::pressAt(window(), platform::Point{steps[0].x, steps[0].y}, steps[0].held);
        std::vector<hl::InputStep> script;
        for (size_t i = 1; i < steps.size(); ++i) {
            script.push_back({hl::screenPoint(window(), platform::Point{steps[i].x, steps[i].y}),
                              steps[i].held});
        }
        hl::setInputScript(script);
        testhost::HostWindow::pump();
    }
    void click(int x, int y, unsigned held = platform::kHeldLeftButton) {
        drag({{x, y, held}, {x, y, 0}});
    }

    // One pixel of the panel as the screen shows it.
    platform::Pixel pixel(int x, int y) const {
        const platform::Surface screen = hl::screenshot();
        const platform::Point s = hl::screenPoint(window(), platform::Point{x, y});
        return screen.at(s.x, s.y);
    }

    CPanel* panel() const { return editor_->panel(); }

private:
    testhost::HostWindow host_;
    testeffect::TestEffect effect_;
    HostEditor* editor_;
};

inline platform::Pixel px(CRgb c) { return platform::toPixel(c.value()); }

// Where pictures to look at go: COMPRESSOR_PICTURES_DIR, else the test
// framework's temporary folder.
inline std::string picturePath(const std::string& name) {
    const char* dir = std::getenv("COMPRESSOR_PICTURES_DIR");
    std::string base = dir && *dir ? dir : ::testing::TempDir();
    if (!base.empty() && base.back() != '/') base += '/';
    return base + name;
}

// A widget drawn alone into an offscreen of its panel's size (no window).
struct Drawn {
    COffscreenPainter target;
    explicit Drawn(int w = 615, int h = 312) : target(nullptr, w, h, kWhite) {}
    platform::Pixel at(int x, int y) const { return target.bitmap().at(x, y); }
    bool writePng(const std::string& name) const {
        return platform::writePng(target.bitmap(), picturePath(name));
    }
};

}  // namespace displaytest
