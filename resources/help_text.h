// help_text.h: the help texts of the info window, as a list of blocks that
// help_art lays out (title, headings, paragraphs, term-and-description items).
#pragma once

#include <span>

namespace help_text {

enum class Kind { Title, Subtitle, Heading, Paragraph, Item, Footer };

struct Block {
    Kind kind;
    const char* term;  // Item: the term in the left column; otherwise null
    const char* text;
};

std::span<const Block> english();
std::span<const Block> german();

}  // namespace help_text
