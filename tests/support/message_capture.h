/*
 * Installs a static handler that appends each box to one list shared by the whole process, which a
 * test then reads back. Creating a capture empties that list, even one an outer capture was
 * filling; destroying it puts the previous handler back.
 */
#pragma once
// Records the message boxes shown while it lives, instead of printing them.

#include <string>
#include <vector>

#include "platform/message_box.h"

namespace testwav {

struct ShownBox {
    std::string caption;
    std::string text;
    unsigned style;
};

class MessageCapture {
public:
    MessageCapture() {
        previous_ = platform::setMessageBoxHandler(&record);
        boxes().clear();
    }
    ~MessageCapture() { platform::setMessageBoxHandler(previous_); }
    MessageCapture(const MessageCapture&) = delete;
    MessageCapture& operator=(const MessageCapture&) = delete;

    const std::vector<ShownBox>& shown() const { return boxes(); }
    std::string lastText() const { return boxes().empty() ? std::string() : boxes().back().text; }

private:
    static std::vector<ShownBox>& boxes() {
        static std::vector<ShownBox> list;
        return list;
    }
    static void record(const char* caption, const char* text, unsigned style) {
        // A null caption or text is stored as an empty string, since std::string cannot be built
        // from null.
        boxes().push_back({caption ? caption : "", text ? text : "", style});
    }
    platform::MessageBoxHandler previous_;
};

}  // namespace testwav
