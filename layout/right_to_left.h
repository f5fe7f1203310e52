#pragma once
// Right-to-left text (Arabic, Hebrew, ...) in the order a word processor reads it.
//
// A PDF draws a line from left to right, so the characters of a right-to-left word arrive last
// letter first. The word processor shows a paragraph's text by the Unicode bidirectional rules:
// the document must hold each right-to-left stretch in reading order, and the word processor turns
// it round again. The lines are written as left-to-right paragraphs, so every right-to-left stretch
// (from a right-to-left letter to the last one before a left-to-right letter, with the spaces,
// punctuation and numbers between) is reversed, numbers inside it kept in their own order, and
// brackets inside it mirrored; what the word processor then shows is what the PDF shows, and
// each stretch reads in its words' order.

#include <cstddef>
#include <string>
#include <vector>

namespace quillmark {

// One drawn character of a line, as UTF-8 (a ligature or a cluster may be several characters, in
// their reading order already), and the style run it belongs to.
struct DrawnCharacter {
    std::size_t style = 0;
    std::string text;
};

// Puts the line's characters, given in drawing order, in reading order as described above. A
// character made only of combining marks stays with the one drawn before it. Returns false, and
// leaves the line as it is, when it has no right-to-left letter.
bool putRightToLeftInReadingOrder(std::vector<DrawnCharacter>& line);

}  // namespace quillmark
