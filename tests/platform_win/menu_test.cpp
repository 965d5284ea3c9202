// Popup menus: drawn in the owner, picked with the mouse or keys, the choice
// posted as a command, the pixels under the menu restored.

#include "platform/menu.h"
#include "platform/backend.h"
#include "tests/platform_win/fixture.h"

namespace platform::testing {
namespace {

class PopupMenu : public WindowFixture {
protected:
    void SetUp() override {
        WindowFixture::SetUp();
        // With the 10 pixels of frame width that the paint tests also count on, the client is 615
        // wide. The point at x = 613 is therefore close to its right edge, and a right-aligned
        // menu extends left from there.
        owner_ = topLevel(194, 164, 625, 387);
        showWindow(owner_);
        // The first paint has to be done before a test compares pixels or looks for messages.
        drain();
        menu_ = createPopupMenu();
        // Ids follow the position, so item i has the id 4711 + i, and itemCentre(1) belongs to
        // 4712.
        for (std::uint32_t id : {4711u, 4712u, 4713u, 4714u})
            appendMenuItem(menu_, id, "Item " + std::to_string(id));
        Point at{613, 46};
        clientToScreen(owner_, at);
        at_ = at;
        // Worked out without opening the menu. It matches the open menu only if the test passes
        // the same alignment, point and owner to trackPopupMenu.
        layout_ = popupMenuLayout(menu_, kMenuRightAlign, at_.x, at_.y, owner_);
    }
    void TearDown() override {
        // The menu goes first, while its owner window still exists.
        destroyMenu(menu_);
        WindowFixture::TearDown();
    }
    // The result is in screen coordinates, as the input script expects; i counts from 0.
    Point itemCentre(int i) const {
        return Point{(layout_.screen.left + layout_.screen.right) / 2,
                     layout_.itemTop + i * layout_.itemHeight + layout_.itemHeight / 2};
    }
    WindowHandle owner_ = nullptr;
    MenuHandle menu_ = nullptr;
    Point at_;
    PopupMenuLayout layout_;
};

TEST_F(PopupMenu, RightAlignedAtThePointInsideTheOwner) {
    EXPECT_EQ(layout_.screen.right, at_.x);
    EXPECT_EQ(layout_.screen.top, at_.y);
    EXPECT_EQ(menuItemCount(menu_), 4);
}

TEST_F(PopupMenu, AClickOnAnItemPostsItsCommandAndRestoresThePixels) {
    const Surface before = headless::screenshot();
    // Opened by a press that is released in place, then a click on item 1.
    headless::setInput({at_, kHeldLeftButton});
    // The first step lets go of the button at the opening point, which must not count as a pick.
    // The pointer then moves to item 1 and makes a full click there.
    headless::setInputScript(
        {{at_, 0}, {itemCentre(1), 0}, {itemCentre(1), kHeldLeftButton}, {itemCentre(1), 0}});
    // Without kMenuReturnCommand the result is just 1, and the id travels in the posted command.
    EXPECT_EQ(trackPopupMenu(menu_, kMenuRightAlign, at_.x, at_.y, owner_), 1u);
    const Surface after = headless::screenshot();
    // Compares the whole screen, so leftovers outside the menu's rectangle would show up too.
    EXPECT_TRUE(
        std::equal(before.data(), before.data() + before.width() * before.height(), after.data()));
    drain();
    const auto commands = seen(kMsgCommand);
    ASSERT_EQ(commands.size(), 1u);
    EXPECT_EQ(lowWord(commands[0].wparam), 4712u);
    EXPECT_TRUE(seen(kMsgLeftButtonDown).empty());  // the menu's clicks do not reach the window
}

TEST_F(PopupMenu, TheOpenMenuReachesTheScreenWithTheHoveredItemHighlighted) {
    std::vector<Surface> shown;
    headless::setPresentHook([&](WindowHandle w, const Surface& pixels) {
        if (w == owner_) shown.push_back(pixels);
    });
    headless::setInput({at_, 0});
    // Ten steps of hovering without a button give the menu time to be presented but never pick an
    // item.
    headless::setInputScript(std::vector<headless::InputStep>(10, {itemCentre(2), 0}));
    trackPopupMenu(menu_, kMenuRightAlign, at_.x, at_.y,
                   owner_);  // gives up when the script is used up
    // The hook refers to the local vector shown, so it is removed before the function ends.
    headless::setPresentHook(nullptr);
    Point hovered = itemCentre(2), plain = itemCentre(0);
    screenToClient(owner_, hovered);
    screenToClient(owner_, plain);
    // Left part of the rows (before the text): highlight vs menu face.
    const int x = layout_.screen.left - windowContentRect(owner_).left + 6;
    bool highlighted = false;
    for (const Surface& s : shown) {
        // Before the menu opens both points are black and therefore equal. Asking for a plain
        // pixel that is not 0 also makes sure that a menu face is there to compare with.
        highlighted =
            highlighted || (s.at(x, hovered.y) != s.at(x, plain.y) && s.at(x, plain.y) != 0u);
    }
    EXPECT_TRUE(highlighted);
    ASSERT_FALSE(shown.empty());
    EXPECT_EQ(shown.back().at(x, plain.y), 0u);  // closed: the black window again
}

TEST_F(PopupMenu, ReturnCommandGivesTheIdAndPostsNothing) {
    // The pointer already rests on item 3, with no opening press to release, so one press and
    // release is enough.
    headless::setInput({itemCentre(3), 0});
    headless::setInputScript({{itemCentre(3), kHeldLeftButton}, {itemCentre(3), 0}});
    EXPECT_EQ(trackPopupMenu(menu_, kMenuRightAlign | kMenuReturnCommand, at_.x, at_.y, owner_),
              4714u);
    drain();
    EXPECT_TRUE(seen(kMsgCommand).empty());
}

TEST_F(PopupMenu, PressOutsideOrEscapeCancels) {
    // 300 pixels left and 100 down from the menu's top right corner, beyond its left edge.
    const Point outside{at_.x - 300, at_.y + 100};
    headless::setInput({at_, 0});
    headless::setInputScript({{outside, 0}, {outside, kHeldLeftButton}, {outside, 0}});
    EXPECT_EQ(trackPopupMenu(menu_, kMenuRightAlign | kMenuReturnCommand, at_.x, at_.y, owner_),
              0u);

    headless::setInput({itemCentre(0), 0});
    headless::setInputScript(std::vector<headless::InputStep>(5, {itemCentre(0), 0}));
    // Queued before the menu opens, so the menu's own loop has to pick the key up.
    headless::keyDown(kKeyEscape);
    // The result is 1 even though nothing was chosen: without kMenuReturnCommand it does not tell
    // a cancel from a pick. Only the absence of a command does.
    EXPECT_EQ(trackPopupMenu(menu_, kMenuRightAlign, at_.x, at_.y, owner_), 1u);
    drain();
    EXPECT_TRUE(seen(kMsgCommand).empty());
    // Covers the press of the first part as well: it closed the menu and was not passed on to the
    // owner.
    EXPECT_TRUE(seen(kMsgLeftButtonDown).empty());
}

TEST_F(PopupMenu, KeysPickAnItem) {
    headless::setInput({at_, 0});
    headless::setInputScript(std::vector<headless::InputStep>(10, {at_, 0}));
    // The first Down selects item 0 and the second item 1, so Return picks 4712.
    for (std::uint32_t key : {kKeyDown, kKeyDown, kKeyReturn}) headless::keyDown(key);
    // Opened without right alignment, so layout_ does not describe this menu. That does no harm
    // because only keys are used.
    EXPECT_EQ(trackPopupMenu(menu_, kMenuReturnCommand, at_.x, at_.y, owner_), 4712u);
}

}  // namespace
}  // namespace platform::testing
