#pragma once
// The headless backend: an in-memory screen, scripted input, recorded message
// boxes and scripted dialog answers, screenshots. Tests and snapshot tools
// install it with startHeadless() and drive it through the functions below
// (all on the GUI thread).

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "platform/input.h"
#include "platform/message.h"
#include "platform/surface.h"

namespace platform::headless {

// Installs the headless backend (replacing any other) with a screen of this
// size. Resets the script, recordings and answers.
void startHeadless(int screenWidth = 1024, int screenHeight = 768);

// --- scripted input -----------------------------------------------------------
// One step of the script: where the cursor is and what is held. Every poll
// (heldKeys / pollInput) takes the next step; once the script is used up the
// state of the last step stays. A step that changes the held buttons also
// queues the matching button messages, as real input would.
struct InputStep {
    Point cursor;       // screen coordinates
    unsigned held = 0;  // kHeld... bits
};
void setInputScript(std::vector<InputStep> steps);
void appendInput(const InputStep& step);
std::size_t remainingInput();
// Polls keep the desktop's pace (kPollIntervalMs) unless turned off here, so a
// long script can run at full speed. startHeadless turns pacing on again.
void setPollPacing(bool on);
// Sets the state now (no poll needed) and queues the button messages the change
// implies: e.g. pressing the left button over a window posts kMsgLeftButtonDown.
void setInput(const InputStep& state);
// Client-coordinate helpers.
Point screenPoint(WindowHandle window, Point client);
// A device pixel of the top-level window's content (as it shows in a
// screenshot of it at the display scale) as a screen point, mapped back the
// way a desktop backend maps its pointer.
Point screenPointFromDevice(WindowHandle window, Point device);
void pressAt(WindowHandle window, Point client, unsigned held = kHeldLeftButton);
void releaseAt(WindowHandle window, Point client, unsigned held = 0);
void wheelAt(WindowHandle window, Point client, int notches);
void keyDown(std::uint32_t virtualKey);

// --- message boxes and dialogs -----------------------------------------------
struct RecordedMessageBox {
    std::string caption;
    std::string text;
    unsigned style = 0;
};
const std::vector<RecordedMessageBox>& messageBoxes();
void clearMessageBoxes();
// Answers for the next Open dialogs, in order (nullopt = cancel). With none left
// the dialog is cancelled. The requests are recorded.
void queueOpenFileAnswer(std::optional<std::string> path);
struct RecordedFileDialog {
    std::string title, filterName, pattern, initialFolder;
};
const std::vector<RecordedFileDialog>& fileDialogs();

// --- screen -------------------------------------------------------------------
// The screen as it would look: background, then every visible top-level window
// with its frame, bottom to top.
Surface screenshot();
bool writeScreenshot(const std::string& pngPath);
// How many times pixels were presented (each poll / message-loop turn that had
// something new).
unsigned presentCount();
// Called with a top-level window's pixels each time they are presented (null
// removes it): what a real screen would show at that moment.
void setPresentHook(std::function<void(WindowHandle, const Surface&)> hook);

}  // namespace platform::headless
