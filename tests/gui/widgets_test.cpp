// Standard widgets: the toggle switch, the value display and the popup
// picture, driven the way the panel drives them.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>

#include "gui/painter.h"
#include "gui/panel.h"
#include "gui/picture.h"
#include "gui/popup_picture.h"
#include "gui/toggle_switch.h"
#include "gui/value_display.h"
#include "gui/widget_listener.h"
#include "platform/draw_context.h"
#include "test_pictures.h"

namespace {

// Each picture has flat colours of its own, so a single pixel tells which picture, or which half
// of the switch, was drawn last.
constexpr platform::Pixel kOff = 0x00800000;    // upper half of the switch picture
constexpr platform::Pixel kOn = 0x00008000;     // lower half
constexpr platform::Pixel kAbout = 0x00000080;  // the popup's picture
constexpr platform::Pixel kPanelBack = 0x00404040;
constexpr platform::Pixel kReadoutBack = 0x00102030;

enum : int { kSwitchPic = 9401, kAboutPic = 9402, kPanelPic = 9403, kReadoutPic = 9404 };

// Remembers the latest notification. The value is read from the widget during the call, which
// shows whether the widget had stored its new value before telling the listener.
struct Listener : CWidgetListener {
    int calls = 0;
    CParamWidget* last = nullptr;
    float valueSeen = -1.0f;
    void valueChanged(CPainter&, CParamWidget* w) override {
        ++calls;
        last = w;
        valueSeen = w->getValue();
    }
};

class Widgets : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        testpics::registerBitmap(kSwitchPic, 27, 26,
                                 [](int, int y) { return y < 13 ? kOff : kOn; });
        testpics::registerBitmap(kAboutPic, 80, 60, [](int, int) { return kAbout; });
        testpics::registerBitmap(kPanelPic, 100, 80, [](int, int) { return kPanelBack; });
        testpics::registerBitmap(kReadoutPic, 53, 12, [](int, int) { return kReadoutBack; });
    }
    void SetUp() override {
        // The panel has the size of the surface, so panel and surface coordinates agree in the
        // tests.
        panel = new CPanel(CBounds(0, 0, 100, 80), nullptr, nullptr);
        painter = new CPainter(panel, &context, nullptr);
    }
    void TearDown() override {
        // The painter was built with a pointer to the panel, so it goes first. Deleting the panel
        // also deletes the widgets added to it, so tests must not delete those themselves.
        delete painter;
        delete panel;
    }
    platform::Pixel at(int x, int y) const { return surface.at(x, y); }

    platform::Surface surface{100, 80, 0x00FFFFFF};
    platform::DrawContext context{surface};
    CPanel* panel = nullptr;
    CPainter* painter = nullptr;
    Listener listener;
};

TEST_F(Widgets, ToggleSwitchShowsOnForAnyNonZeroValueAndFlipsByTruncation) {
    CPicture* pic = new CPicture(kSwitchPic);
    auto* sw = new CToggleSwitch(CBounds(10, 10, 37, 23), &listener, 4, pic);
    // The switch holds its own reference by now, so the test can drop the one from new and the
    // picture lives as long as the switch.
    pic->forget();
    panel->addWidget(sw);

    struct Case {
        float before;
        platform::Pixel shown;  // drawn with this value
        float afterClick;
    };
    // A click cuts the value to an integer and flips that: 0.7 becomes 0 and turns to 1, although
    // it was drawn as on, while 2.5 becomes 2 and turns to 0.
    const Case cases[] = {
        {0.0f, kOff, 1.0f}, {0.7f, kOn, 1.0f}, {1.0f, kOn, 0.0f}, {2.5f, kOn, 0.0f}};
    for (const Case& k : cases) {
        sw->setValue(k.before);
        sw->draw(*painter);
        EXPECT_EQ(at(10, 10), k.shown) << k.before;
        // The 27 x 13 bounds match one half of the picture, so the last pixel inside, (36, 22),
        // must have the same colour as the first.
        EXPECT_EQ(at(36, 22), k.shown) << k.before;
        EXPECT_EQ(at(37, 23), 0x00FFFFFFu);
        // The listener serves all cases in turn, so only the increase by one per click is checked.
        int calls = listener.calls;
        panel->mouse(*painter, CPos(20, 15));
        EXPECT_EQ(sw->getValue(), k.afterClick) << k.before;
        EXPECT_EQ(listener.calls, calls + 1);
        EXPECT_EQ(listener.last, sw);
        EXPECT_EQ(listener.valueSeen, k.afterClick);  // the listener hears the new value
        EXPECT_EQ(at(10, 10), k.afterClick != 0.0f ? kOn : kOff);  // drawn at once
    }
}

TEST_F(Widgets, DisabledToggleSwitchKeepsItsValueAndStaysSilent) {
    auto* sw = new CToggleSwitch(CBounds(10, 10, 37, 23), &listener, 5, nullptr);
    panel->addWidget(sw);
    sw->setValue(1.0f);
    sw->setMouseEnabled(false);
    panel->mouse(*painter, CPos(10, 10));
    EXPECT_EQ(sw->getValue(), 1.0f);
    EXPECT_EQ(listener.calls, 0);
    // Without a picture it draws nothing at all.
    sw->setMouseEnabled(true);
    // The click now flips 1 to 0 even without a picture: the value does not depend on there being
    // something to draw.
    panel->mouse(*painter, CPos(10, 10));
    EXPECT_EQ(sw->getValue(), 0.0f);
    EXPECT_EQ(at(10, 10), 0x00FFFFFFu);
}

// Counts draws of a value display.
struct CountingDisplay : CValueDisplay {
    using CValueDisplay::CValueDisplay;
    // The panel calls draw() through the base class, so this override sees its draws and then
    // passes them on to the real one.
    void draw(CPainter& p) override {
        ++draws;
        CValueDisplay::draw(p);
    }
    int draws = 0;
};

TEST_F(Widgets, UpdateDrawsOnlyAfterAChange) {
    auto* d = new CountingDisplay(CBounds(0, 0, 50, 12), nullptr, 0);
    panel->addWidget(d);
    panel->update(*painter);
    EXPECT_EQ(d->draws, 1);  // first pass: never drawn yet
    panel->update(*painter);
    EXPECT_EQ(d->draws, 1);
    d->setValue(0.25f);
    panel->update(*painter);
    // The repeated update proves that drawing clears the mark left by setValue(): two updates
    // after one change add one draw, from 1 to 2.
    panel->update(*painter);
    EXPECT_EQ(d->draws, 2);
}

TEST_F(Widgets, ValueDisplayRedrawsOnlyForRealChangesOfItsLook) {
    auto* d = new CountingDisplay(CBounds(0, 0, 50, 12), nullptr, 0);
    panel->addWidget(d);
    panel->update(*painter);
    ASSERT_EQ(d->draws, 1);
    struct Step {
        const char* what;
        void (*apply)(CValueDisplay*);
        bool redraw;
    };
    // The steps run in order on one display and build on each other. Each "same" step repeats the
    // value the display was created with, so it has to come before the "new" step that changes
    // that property.
    const Step steps[] = {
        {"same text colour", [](CValueDisplay* v) { v->setTextColour(kWhite); }, false},
        {"fourth byte only", [](CValueDisplay* v) { v->setTextColour(CRgb(255, 255, 255, 9)); },
         false},
        {"new text colour", [](CValueDisplay* v) { v->setTextColour(kGreen); }, true},
        {"same back colour", [](CValueDisplay* v) { v->setBackColour(kBlack); }, false},
        {"new back colour", [](CValueDisplay* v) { v->setBackColour(kBlue); }, true},
        {"new frame colour", [](CValueDisplay* v) { v->setFrameColour(kRed); }, true},
        {"same shadow colour", [](CValueDisplay* v) { v->setShadowColour(kRed); }, false},
        {"new shadow colour", [](CValueDisplay* v) { v->setShadowColour(kYellow); }, true},
        {"same font", [](CValueDisplay* v) { v->setFontId(3); }, false},
        {"new font", [](CValueDisplay* v) { v->setFontId(4); }, true},
        {"same align", [](CValueDisplay* v) { v->setAlign(1); }, false},
        {"new align", [](CValueDisplay* v) { v->setAlign(2); }, true},
    };
    for (const Step& s : steps) {
        int before = d->draws;
        s.apply(d);
        // The update draws only if the setter marked the display as changed, so the difference in
        // draws is 0 or 1.
        panel->update(*painter);
        EXPECT_EQ(d->draws - before, s.redraw ? 1 : 0) << s.what;
    }
}

void percentText(float value, char* text) {
    // Adding 0.5 before the cast rounds to the nearest percent: 0.25 gives 25.5, cut to 25. The
    // converter is told no buffer size and brings its own limit.
    std::snprintf(text, 256, "%d%%", static_cast<int>(value * 100.0f + 0.5f));
}

TEST_F(Widgets, ValueDisplayTextComesFromItsConverter) {
    CValueDisplay d(CBounds(0, 0, 50, 12), nullptr, 0);
    char text[CValueDisplay::kTextSize];
    d.setValue(0.5f);
    // No converter is set yet, so the display uses its default format with two decimals.
    d.formatText(text);
    EXPECT_STREQ(text, "0.50");
    d.setValue(-3.14159f);
    d.formatText(text);
    EXPECT_STREQ(text, "-3.14");
    d.setConverter(percentText);
    d.setValue(0.25f);
    d.formatText(text);
    EXPECT_STREQ(text, "25%");
}

TEST_F(Widgets, ValueDisplayBoxOutlineAndThreeDFrames) {
    struct Case {
        int style;
        platform::Pixel topLeftEdge, bottomRightEdge;
    };
    // The inside is filled with the back colour too, so an edge expected to be "back" looks like
    // the inside.
    const platform::Pixel back = platform::toPixel(kBlue.value());
    const platform::Pixel frame = platform::toPixel(kRed.value());
    const Case cases[] = {
        {0, frame, frame},                                    // plain outline in the frame colour
        {kValueFrame3D, back, frame},                         // raised: back above and left
        {kValueFrame3DInverse, frame, back},                  // sunken: the other way round
        {kValueFrame3D | kValueFrame3DInverse, back, frame},  // 0x80 decides
    };
    for (const Case& k : cases) {
        // Starts each case on a white surface, so that a frame left by the previous style cannot
        // pass for this one.
        surface = platform::Surface(100, 80, 0x00FFFFFF);
        context.setTarget(&surface);
        CPainter p(nullptr, &context, nullptr);
        // Lives on the stack and is not added to the panel, which would delete it.
        CValueDisplay d(CBounds(10, 10, 60, 30), nullptr, k.style);
        d.setBackColour(kBlue);
        d.setFrameColour(kRed);
        // An empty text keeps glyph pixels away from the inside point probed below.
        d.setConverter([](float, char* text) { text[0] = '\0'; });
        d.draw(p);
        EXPECT_EQ(at(10, 20), k.topLeftEdge) << k.style;      // left edge
        EXPECT_EQ(at(30, 10), k.topLeftEdge) << k.style;      // top edge
        // The outline includes the right and bottom bounds: with right = 60 it is drawn on column
        // 60, and column 61 is the first one untouched. Picture copies stop one pixel earlier.
        EXPECT_EQ(at(60, 20), k.bottomRightEdge) << k.style;  // right edge
        EXPECT_EQ(at(30, 30), k.bottomRightEdge) << k.style;  // bottom edge
        EXPECT_EQ(at(30, 20), back) << k.style;               // inside
        EXPECT_EQ(at(61, 20), 0x00FFFFFFu) << k.style;
    }
}

TEST_F(Widgets, ValueDisplayOnAPictureWithAShadow) {
    CPicture* pic = new CPicture(kReadoutPic);
    CValueDisplay d(CBounds(10, 10, 63, 22), pic, kValueShadow);
    pic->forget();
    d.setConverter([](float, char* text) { std::strcpy(text, "8.8 dB"); });
    d.setTextColour(kGreen);
    d.setShadowColour(kRed);
    d.draw(*painter);
    EXPECT_EQ(at(10, 10), kReadoutBack);  // the picture, not a box
    int green = 0, reddish = 0;
    for (int y = 10; y < 22; ++y)
        for (int x = 10; x < 63; ++x) {
            platform::Pixel v = at(x, y);
            // Counts only strong ink: the channel wanted above 192 and the other below 64. The
            // readout background, with red 0x10 and green 0x20, counts as neither, and faint
            // antialiased edges drop out.
            green += ((v >> 8) & 0xFF) > 0xC0 && ((v >> 16) & 0xFF) < 0x40;
            reddish += ((v >> 16) & 0xFF) > 0xC0 && ((v >> 8) & 0xFF) < 0x40;
        }
    EXPECT_GT(green, 5);
    // One pixel is enough, because the green text is drawn over most of its red shadow.
    EXPECT_GT(reddish, 0);  // the shadow shows below and right of the text
    EXPECT_EQ(at(9, 9), 0x00FFFFFFu);
}

TEST_F(Widgets, PopupOpensModalOverItsAreaAndAnyClickInsideClosesIt) {
    CPicture* back = new CPicture(kPanelPic);
    panel->setBackground(back);
    back->forget();
    CPicture* about = new CPicture(kAboutPic);
    // The first bounds are the logo to click, the second the area the picture takes while open.
    // The popup switches its own bounds between the two, so hit tests follow its state.
    auto* popup = new CPopupPicture(CBounds(70, 60, 90, 70), &listener, 0, about,
                                    CBounds(0, 0, 80, 60), CPos(0, 0));
    about->forget();
    // This switch lies wholly inside the area of the open popup, to show which of the two gets a
    // click there.
    auto* sw = new CToggleSwitch(CBounds(10, 10, 37, 23), &listener, 4, nullptr);
    panel->addWidget(sw);
    panel->addWidget(popup);
    panel->draw(*painter);
    EXPECT_EQ(at(20, 20), kPanelBack);

    // The point (90, 70) equals right and bottom of the logo, so hit tests include those edges,
    // unlike picture drawing.
    panel->mouse(*painter, CPos(90, 70));  // bottom-right corner of the logo
    EXPECT_TRUE(popup->isOpen());
    EXPECT_EQ(panel->modalWidget(), popup);
    EXPECT_EQ(popup->bounds(), CBounds(0, 0, 80, 60));
    // No panel draw comes between the click and this check, so the popup has painted itself on
    // opening.
    EXPECT_EQ(at(20, 20), kAbout);
    EXPECT_EQ(listener.calls, 1);

    // This point is inside the closed logo bounds but outside the open ones; ignoring it shows
    // that only the current bounds count.
    panel->mouse(*painter, CPos(85, 65));  // outside the open picture: ignored
    EXPECT_TRUE(popup->isOpen());
    panel->draw(*painter);  // a full paint draws it on top again
    EXPECT_EQ(at(20, 20), kAbout);

    panel->mouse(*painter, CPos(20, 15));  // on the switch's spot, but inside the picture
    EXPECT_FALSE(popup->isOpen());
    EXPECT_EQ(sw->getValue(), 0.0f);
    EXPECT_EQ(panel->modalWidget(), nullptr);
    EXPECT_EQ(popup->bounds(), CBounds(70, 60, 90, 70));
    EXPECT_EQ(at(20, 20), kPanelBack);  // the panel was repainted
    EXPECT_EQ(listener.calls, 2);

    // The same point as the closing click, which left the switch at 0; with no modal widget it now
    // flips to 1.
    panel->mouse(*painter, CPos(20, 15));  // the switch is reachable again
    EXPECT_EQ(sw->getValue(), 1.0f);
    panel->mouse(*painter, CPos(40, 40));  // where the picture was: no popup there now
    EXPECT_FALSE(popup->isOpen());
    // A click on the logo opens the popup a second time, so closing has fully restored its first
    // state.
    panel->mouse(*painter, CPos(75, 62));
    EXPECT_TRUE(popup->isOpen());
}

TEST_F(Widgets, DeletedOpenPopupLeavesNoModalWidgetBehind) {
    // The popup has no picture here and must still open and become modal, since the test is about
    // ownership, not drawing.
    auto* popup = new CPopupPicture(CBounds(0, 0, 10, 10), &listener, 0, nullptr,
                                    CBounds(0, 0, 50, 50), CPos());
    // Uses a panel of its own, because the test deletes it while TearDown still deletes the one of
    // the fixture.
    CPanel* p = new CPanel(CBounds(0, 0, 100, 80), nullptr, nullptr);
    p->addWidget(popup);
    CPainter painter2(p, &context, nullptr);
    p->mouse(painter2, CPos(5, 5));
    EXPECT_EQ(p->modalWidget(), popup);
    delete p;  // deletes the popup while it is modal; must not touch freed memory
    SUCCEED();
}

}  // namespace
