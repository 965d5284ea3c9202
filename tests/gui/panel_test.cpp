// The panel: full paint order, click routing (inclusive edges, last added
// wins, modal rules), update passes only after the first paint, list growth,
// the panel window and its class.
#include <gtest/gtest.h>

#include <cstring>

#include "gui/panel.h"
#include "gui/picture.h"
#include "headless_host.h"
#include "platform/draw_context.h"
#include "test_pictures.h"

using testhost::HostWindow;
using testhost::Log;
using testhost::RecordingWidget;

namespace {

// Tests CPanel in two settings. DetachedPanel has no window and calls mouse(), update() and draw()
// directly with a painter on a plain surface; the other tests put a panel on a HostWindow, where
// paints and clicks arrive only when pump() handles the queue. RecordingWidgets write their calls
// to a Log, whose order shows how the panel passed them on. Widgets handed to addWidget() belong
// to the panel, while the pointers kept by tests are only borrowed.
struct DetachedPanel {
    // A panel without window, driven with a painter on a plain surface.
    CPanel panel{CBounds(0, 0, 100, 100), nullptr, nullptr};
    // Surface, context and painter are each built on the one before, so their order must stay.
    platform::Surface surface{100, 100};
    platform::DrawContext context{surface};
    CPainter painter{&panel, &context, nullptr};
    Log log;
    RecordingWidget* add(const CBounds& b, const char* name) {
        auto* w = new RecordingWidget(b, name, &log);
        // EXPECT rather than ASSERT, since an ASSERT can only be used in a function returning
        // void.
        EXPECT_TRUE(panel.addWidget(w));
        return w;
    }
    std::string click(int x, int y) {
        // Leaves only this click in the result; "" means that no widget was hit.
        log.events.clear();
        panel.mouse(painter, CPos(x, y));
        return log.joined();
    }
};

TEST(Panel, ClicksGoToTheLastAddedWidgetUnderThemEdgesIncluded) {
    DetachedPanel d;
    d.add(CBounds(10, 10, 20, 20), "a");
    d.add(CBounds(15, 15, 30, 30), "b");  // overlaps a, added later
    struct Case {
        int x, y;
        const char* expected;
    };
    // Both widgets cover (15, 15) to (20, 20), and b wins there because it was added later. (20,
    // 12) is on the right edge of a, above b.
    const Case cases[] = {
        {10, 10, "mouse:a"},
        {20, 12, "mouse:a"},
        {12, 20, "mouse:a"},  // left/top/right/bottom edges
        {9, 10, ""},
        {10, 9, ""},
        {21, 12, ""} /* beside a, above b */,
        {15, 15, "mouse:b"},
        {20, 20, "mouse:b"},
        {30, 30, "mouse:b"},
        {31, 30, ""},
        {30, 31, ""},
        {50, 50, ""},
    };
    for (const Case& k : cases) {
        EXPECT_EQ(d.click(k.x, k.y), k.expected) << k.x << "," << k.y;
    }
}

TEST(Panel, ModalWidgetTakesClicksInsideItOnlyAndIsTheOnlyOneUpdated) {
    DetachedPanel d;
    auto* a = d.add(CBounds(0, 0, 50, 50), "a");
    auto* m = d.add(CBounds(40, 40, 60, 60), "m");
    auto* c = d.add(CBounds(45, 45, 90, 90), "c");
    (void)a;
    EXPECT_TRUE(d.panel.setModal(m));
    // A refusal leaves m in place, as the next line checks.
    EXPECT_FALSE(d.panel.setModal(c));  // one modal at a time
    EXPECT_EQ(d.panel.modalWidget(), m);
    EXPECT_EQ(d.click(50, 50), "mouse:m");  // c lies on top, but m is modal
    // A click outside the modal widget is dropped, not passed to the widget below it: (10, 10) is
    // in a only, (80, 80) in c only.
    EXPECT_EQ(d.click(10, 10), "");
    EXPECT_EQ(d.click(80, 80), "");

    d.log.events.clear();
    // Called directly, update() works before anything was painted; the wait for the first paint
    // shows in idle().
    d.panel.update(d.painter);
    EXPECT_EQ(d.log.joined(), "update:m");

    d.log.events.clear();
    d.panel.draw(d.painter);
    // The modal widget is drawn in its turn and once more at the end, so that it lies above c,
    // which was added later.
    EXPECT_EQ(d.log.joined(), "draw:a draw:m draw:c draw:m");

    EXPECT_TRUE(d.panel.setModal(nullptr));
    // Clearing succeeds even when no widget is modal.
    EXPECT_TRUE(d.panel.setModal(nullptr));
    EXPECT_EQ(d.click(50, 50), "mouse:c");
    d.log.events.clear();
    d.panel.update(d.painter);
    EXPECT_EQ(d.log.joined(), "update:a update:m update:c");
}

TEST(Panel, ListGrowsInStepsOfTen) {
    DetachedPanel d;
    EXPECT_EQ(d.panel.widgetCapacity(), 0);
    // The first widget takes the capacity from 0 to 10, and the tenth still fits.
    for (int i = 0; i < 10; ++i) d.add(CBounds(i, 0, i + 1, 1), "w");
    EXPECT_EQ(d.panel.widgetCapacity(), 10);
    d.add(CBounds(0, 0, 1, 1), "w11");
    EXPECT_EQ(d.panel.widgetCapacity(), 20);
    EXPECT_EQ(d.panel.widgetCount(), 11);
    // Index 10 is the eleventh widget, the one that made the list grow; adding it also set its
    // panel.
    EXPECT_EQ(d.panel.widget(10)->panel(), &d.panel);
    EXPECT_FALSE(d.panel.addWidget(nullptr));
    EXPECT_EQ(d.panel.widgetCount(), 11);
}

TEST(Panel, DeletesItsWidgetsAndReleasesItsBackground) {
    // Keeps the bitmap from being registered twice when the test is repeated in one process.
    static bool registered = false;
    if (!registered) {
        testpics::registerBitmap(9301, 4, 4, [](int, int) { return platform::Pixel{0x00112233}; });
        registered = true;
    }
    // Counts live instances in an int of the test, so the count can be read after the panel has
    // deleted them.
    struct Counted : CWidget {
        explicit Counted(int* n) : CWidget(CBounds()), alive(n) { ++*alive; }
        ~Counted() override { --*alive; }
        int* alive;
    };
    int alive = 0;
    CPicture* background = new CPicture(9301);
    {
        CPanel panel(CBounds(0, 0, 10, 10), nullptr, nullptr);
        EXPECT_EQ(panel.window(), nullptr);
        panel.addWidget(new Counted(&alive));
        panel.addWidget(new Counted(&alive));
        panel.setBackground(background);
        // One reference from creation and one taken by the panel.
        EXPECT_EQ(background->refCount(), 2);
        EXPECT_EQ(alive, 2);
    }
    EXPECT_EQ(alive, 0);
    // The panel gave back only its own reference; the test's is still held and released next.
    EXPECT_EQ(background->refCount(), 1);
    background->forget();
}

TEST(Panel, FullPaintDrawsTheBackgroundThenTheWidgets) {
    static bool registered = false;
    if (!registered) {
        // Red on the left and blue on the right, so the two corner checks would notice a picture
        // that was shifted or cut off.
        testpics::registerBitmap(9302, 30, 20, [](int x, int) {
            return platform::Pixel(x < 15 ? 0x00FF0000 : 0x000000FF);
        });
        registered = true;
    }
    DetachedPanel d;
    CPicture* background = new CPicture(9302);
    d.panel.setBackground(background);
    background->forget();  // the panel's reference keeps it
    d.add(CBounds(0, 0, 5, 5), "w");
    EXPECT_TRUE(d.panel.isFirstDraw());
    d.panel.draw(d.painter);
    EXPECT_FALSE(d.panel.isFirstDraw());
    EXPECT_EQ(d.surface.at(0, 0), 0x00FF0000u);
    EXPECT_EQ(d.surface.at(29, 19), 0x000000FFu);
    EXPECT_EQ(d.surface.at(30, 19), 0x00FFFFFFu);  // outside the picture: untouched
    EXPECT_EQ(d.log.joined(), "draw:w");
}

TEST(Panel, WindowClassIsNamedAfterTheModuleAndCountedPerPanel) {
    HostWindow host;
    const std::string& name = CPanel::windowClassName();
    // Six letters of "Plugin" and eight lower-case hex digits.
    ASSERT_EQ(name.size(), 14u);
    EXPECT_EQ(name.rfind("Plugin", 0), 0u);
    for (char ch : name.substr(6))
        EXPECT_TRUE((ch >= '0' && ch <= '9') || (ch >= 'a' && ch <= 'f')) << name;

    // Other panels may be alive, so counts are compared with this starting value.
    const int before = CPanel::windowClassUses();
    auto* first = new CPanel(CBounds(0, 0, 200, 100), host.window, nullptr);
    auto* second = new CPanel(CBounds(0, 0, 100, 50), host.window, nullptr);
    EXPECT_EQ(CPanel::windowClassUses(), before + 2);
    ASSERT_NE(first->window(), nullptr);
    EXPECT_EQ(platform::windowClassName(first->window()), name);
    EXPECT_EQ(platform::windowTitle(first->window()), "Window");
    EXPECT_EQ(platform::windowStyle(first->window()), 0x50000000u);
    EXPECT_EQ(platform::parentWindow(first->window()), host.window);
    EXPECT_EQ(platform::clientRect(first->window()).right, 200);
    EXPECT_EQ(platform::clientRect(first->window()).bottom, 100);
    EXPECT_EQ(platform::windowUserData(first->window()), first);
    delete first;
    // The second panel still uses the class, so it must outlast the first.
    EXPECT_TRUE(platform::isWindowClassRegistered(name));
    delete second;
    EXPECT_EQ(CPanel::windowClassUses(), before);
    // The class can be gone only if no panel used it before this test.
    if (before == 0) {
        EXPECT_FALSE(platform::isWindowClassRegistered(name));
    }
}

TEST(Panel, NoUpdatePassBeforeTheFirstPaint) {
    HostWindow host;
    auto* panel = new CPanel(CBounds(0, 0, 200, 100), host.window, nullptr);
    Log log;
    panel->addWidget(new RecordingWidget(CBounds(0, 0, 10, 10), "w", &log));
    // The paint is still waiting in the queue, so this idle pass must not reach the widget.
    panel->idle();
    EXPECT_EQ(log.joined(), "");
    HostWindow::pump();  // the paint message arrives
    EXPECT_EQ(log.joined(), "draw:w");
    log.events.clear();
    panel->idle();
    EXPECT_EQ(log.joined(), "update:w");
    delete panel;
}

TEST(Panel, LeftButtonPressesAloneReachTheWidgetInPanelCoordinates) {
    HostWindow host;
    auto* panel = new CPanel(CBounds(0, 0, 200, 100), host.window, nullptr);
    Log log;
    auto* w = new RecordingWidget(CBounds(50, 20, 80, 40), "w", &log);
    panel->addWidget(w);
    HostWindow::pump();
    log.events.clear();
    namespace hl = platform::headless;
    for (unsigned button :
         {platform::kHeldLeftButton, platform::kHeldRightButton, platform::kHeldMiddleButton}) {
        log.events.clear();
        // (80, 40) is the widget's bottom right corner, which counts as a hit. lastClick holds the
        // same numbers: the position is relative to the panel, not to the widget.
        hl::pressAt(panel->window(), platform::Point{80, 40}, button);
        hl::releaseAt(panel->window(), platform::Point{80, 40});
        HostWindow::pump();
        if (button != platform::kHeldLeftButton) {
            EXPECT_EQ(log.joined(), "") << button;  // only the left button clicks
        } else {
            EXPECT_EQ(log.joined(), "mouse:w") << button;
            EXPECT_EQ(w->lastClick, CPos(80, 40));
        }
    }
    delete panel;
}

TEST(Panel, DestroyedWindowStopsUpdatesAndTheDestructorCopes) {
    HostWindow host;
    auto* panel = new CPanel(CBounds(0, 0, 200, 100), host.window, nullptr);
    Log log;
    panel->addWidget(new RecordingWidget(CBounds(0, 0, 10, 10), "w", &log));
    HostWindow::pump();
    EXPECT_TRUE(panel->isOpen());
    // Destroying the parent also destroys the panel's window, but the CPanel object lives on and
    // must forget both handles.
    platform::destroyWindow(host.window);  // the host goes first, taking the panel's window
    EXPECT_FALSE(panel->isOpen());
    EXPECT_EQ(panel->parentWindow(), nullptr);
    log.events.clear();
    panel->idle();
    DetachedPanel d;
    // Uses a painter of its own, so it is the panel's closed state that stops the update, not the
    // lack of something to draw on.
    panel->update(d.painter);
    EXPECT_EQ(log.joined(), "");
    // The window is already gone, so the destructor has only the object and its widgets to clear
    // away.
    delete panel;
}

}  // namespace
