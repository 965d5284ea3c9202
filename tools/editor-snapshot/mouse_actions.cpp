/*
 * Turns an actions script into a list of MouseAction records, one for each line that still holds a
 * word once its comment is cut off. Each line is split into words: the first picks the action and
 * how many operands follow, and the rest must be key names. A single index, next, marks the first
 * word not yet used. The first bad line ends the parse, leaving the actions of the lines before it
 * in out.
 */
#include "tools/editor-snapshot/mouse_actions.h"

#include <cerrno>
#include <cstdlib>
#include <sstream>

namespace {

// Accepts a whole word as a decimal number from -100000 to 100000; "12px" fails because *end is
// not the terminator. out is written only on success.
bool toInt(const std::string& word, int& out) {
    if (word.empty()) return false;
    char* end = nullptr;
    // strtol sets errno on overflow but never clears it, so an old value would reject a good
    // number.
    errno = 0;
    const long v = std::strtol(word.c_str(), &end, 10);
    if (errno || !end || *end || v < -100000 || v > 100000) return false;
    out = int(v);
    return true;
}

}  // namespace

bool parseMouseActions(const std::string& text, std::vector<MouseAction>& out, std::string& error) {
    std::istringstream lines(text);
    std::string line;
    int number = 0;
    while (std::getline(lines, line)) {
        ++number;
        if (const auto hash = line.find('#'); hash != std::string::npos) line.erase(hash);
        std::istringstream words(line);
        std::vector<std::string> w;
        for (std::string word; words >> word;) w.push_back(word);
        if (w.empty()) continue;
        MouseAction a;
        a.line = number;
        const std::string& verb = w[0];
        auto fail = [&](const std::string& what) {
            error = std::to_string(number) + ": " + what;
            return false;
        };
        std::size_t next = 1;
        // Moves next on only when both coordinates parse, so "release shift" leaves "shift" for
        // the key loop.
        auto point = [&]() {
            if (w.size() >= next + 2 && toInt(w[next], a.x) && toInt(w[next + 1], a.y)) {
                a.hasPoint = true;
                next += 2;
            }
            return a.hasPoint;
        };
        if (verb == "press") {
            a.kind = MouseAction::Press;
            if (!point()) return fail("press needs X Y");
        } else if (verb == "move") {
            a.kind = MouseAction::Move;
            if (!point()) return fail("move needs X Y");
        } else if (verb == "release") {
            a.kind = MouseAction::Release;
            point();
        } else if (verb == "idle") {
            a.kind = MouseAction::Idle;
            if (w.size() > 1) {
                if (!toInt(w[1], a.count) || a.count < 0) return fail("idle takes a count");
                next = 2;
            }
        } else if (verb == "wheel") {
            a.kind = MouseAction::Wheel;
            if (!point() || w.size() < next + 1 || !toInt(w[next], a.count))
                return fail("wheel needs X Y NOTCHES");
            ++next;
        } else if (verb == "shot") {
            a.kind = MouseAction::Shot;
            if (w.size() != 2) return fail("shot needs one FILE");
            a.file = w[1];
            next = 2;
        } else {
            return fail("unknown action \"" + verb + "\"");
        }
        for (; next < w.size(); ++next) {
            if (w[next] == "shift")
                a.shift = true;
            else if (w[next] == "control")
                a.control = true;
            else if (w[next] == "right" && a.kind == MouseAction::Press)
                a.right = true;
            else
                return fail("unexpected \"" + w[next] + "\"");
            a.keysGiven = true;
        }
        out.push_back(a);
    }
    return true;
}
