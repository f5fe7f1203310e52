#include "pdfcore/marked_content.h"

#include <Dict.h>

namespace quillmark {

namespace {

// The process-wide stack and, for the page being interpreted, how many of its entries were
// opened on that page. The core reports the closing operator of a "BDC" whose properties are a
// named resource although it never reported the opening one; such a close must not remove an
// entry opened by another operator, so a close is applied only while an entry opened on this
// page is still open.
struct MarkedContentState {
    std::vector<MarkedContentEntry> stack;
    int openedOnPage = 0;
};

MarkedContentState& state() {
    static MarkedContentState instance;
    return instance;
}

}  // namespace

void markedContentBegin(const char* tag, Dict* properties) {
    MarkedContentEntry entry;
    entry.tag = tag ? tag : "";
    if (properties) {
        entry.operandCount = 2;
        entry.properties = Object(properties->deepCopy());
    }
    state().stack.push_back(std::move(entry));
    ++state().openedOnPage;
}

void markedContentEnd() {
    MarkedContentState& s = state();
    if (s.openedOnPage == 0 || s.stack.empty()) return;
    s.stack.pop_back();
    --s.openedOnPage;
}

void markedContentPageStart() { state().openedOnPage = 0; }

bool isVerticalPointText() {
    for (const MarkedContentEntry& entry : state().stack) {
        if (entry.operandCount != 2 || entry.tag != "PointText" || !entry.properties ||
            !entry.properties->isDict()) {
            continue;
        }
        Object vertical = entry.properties->dictLookupNF("Vertical").copy();
        if (vertical.isBool() && vertical.getBool()) return true;
    }
    return false;
}

const std::vector<MarkedContentEntry>& markedContentStack() { return state().stack; }

void clearMarkedContentStack() {
    state().stack.clear();
    state().openedOnPage = 0;
}

}  // namespace quillmark
