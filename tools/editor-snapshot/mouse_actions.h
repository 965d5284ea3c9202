#pragma once
// Scripted mouse actions for editor-snapshot, one a line ('#' starts a comment):
//
//   press X Y [shift] [control] [right]   a button goes down at panel point X Y
//   move X Y [shift] [control]            the cursor moves (keys as at the press
//                                         unless the line names its own)
//   release [X Y] [shift] [control]       the button goes up (a key named here stays
//                                         held for one more step, then everything is let go)
//   idle [N]                              N idle passes (during a drag: N polls)
//   wheel X Y NOTCHES [control]           the mouse wheel over X Y
//   shot FILE.png                         the window as it is now (also during a drag)

#include <string>
#include <vector>

struct MouseAction {
    enum Kind { Press, Move, Release, Idle, Wheel, Shot } kind = Idle;
    int x = 0, y = 0;
    bool hasPoint = false;
    bool shift = false, control = false, right = false;
    bool keysGiven = false;  // the line named its own modifier keys
    int count = 1;           // idle passes or wheel notches
    std::string file;
    int line = 0;
};

// Parses the text of an actions file; false with "LINE: what" in error.
bool parseMouseActions(const std::string& text, std::vector<MouseAction>& out, std::string& error);
