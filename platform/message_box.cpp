/*
 * Passes each message box to one replaceable handler held in an atomic pointer; by default, or
 * after null is installed, the text goes to stderr, with null strings printed as empty.
 */
#include "platform/message_box.h"

#include <atomic>
#include <cstdio>

namespace platform {
namespace {

void printToStderr(const char* caption, const char* text, unsigned) {
    std::fprintf(stderr, "%s: %s\n", caption ? caption : "", text ? text : "");
    std::fflush(stderr);
}

std::atomic<MessageBoxHandler> g_handler{&printToStderr};

}  // namespace

void showMessageBox(const char* caption, const char* text, unsigned style) {
    g_handler.load()(caption, text, style);
}

MessageBoxHandler setMessageBoxHandler(MessageBoxHandler handler) {
    return g_handler.exchange(handler ? handler : &printToStderr);
}

}  // namespace platform
