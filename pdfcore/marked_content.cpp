#include "pdfcore/marked_content.h"

#include <algorithm>

#include <Dict.h>

namespace quillmark {

namespace {

struct MarkedContentState {
    std::vector<MarkedContentEntry> stack;

    // The page being drawn: how to scan it, the scan once made, and how far the device's reports
    // have come through it.
    std::function<std::vector<ScannedOperator>()> scanPage;
    std::optional<std::vector<ScannedOperator>> scan;
    size_t cursor = 0;
    int textsBeforeScan = 0;  // text reports that arrived before the scan was needed

    // Without a scan (a page drawn some other way): closes apply only while a sequence opened on
    // this page is open, since the core also reports the close of a sequence it did not report.
    int openedOnPage = 0;
};

MarkedContentState& state() {
    static MarkedContentState instance;
    return instance;
}

void pushNamed(const ScannedOperator& op) {
    MarkedContentEntry entry;
    entry.operandCount = 2;
    entry.tag = op.tag;
    entry.propertiesName = op.name;
    entry.mcid = op.mcid;
    entry.streamNum = op.streamNum;
    entry.streamGen = op.streamGen;
    state().stack.push_back(std::move(entry));
}

void popNewest() {
    if (!state().stack.empty()) state().stack.pop_back();
}

// Applies the operators the device does not hear of, up to the next one of the given kind, and
// consumes that one, which it returns. Null when another reported operator comes first (the scan
// is out of step): nothing further is consumed then.
const ScannedOperator* advanceTo(ScannedOperator::Kind kind) {
    MarkedContentState& s = state();
    if (!s.scan) return nullptr;
    while (s.cursor < s.scan->size()) {
        const ScannedOperator& op = (*s.scan)[s.cursor];
        if (op.kind == kind) {
            ++s.cursor;
            return &op;
        }
        if (op.kind == ScannedOperator::kNamedBegin) {
            pushNamed(op);
        } else if (op.kind == ScannedOperator::kStrayEnd) {
            popNewest();
        } else {
            return nullptr;
        }
        ++s.cursor;
    }
    return nullptr;
}

// Makes the scan when first needed: at page start when sequences are open (a stray close may
// apply before anything is reported), otherwise at the first begin or end report. Text reports
// that came before are replayed; before the first begin or end only named opens can precede them,
// and with an empty stack nothing else changes it.
void ensureScan() {
    MarkedContentState& s = state();
    if (s.scan || !s.scanPage) return;
    s.scan = s.scanPage();
    s.cursor = 0;
    for (int i = 0; i < s.textsBeforeScan; ++i) advanceTo(ScannedOperator::kText);
    s.textsBeforeScan = 0;
}

}  // namespace

void markedContentPlanPage(std::function<std::vector<ScannedOperator>()> scan) {
    MarkedContentState& s = state();
    s.scanPage = std::move(scan);
    s.scan.reset();
    s.cursor = 0;
    s.textsBeforeScan = 0;
}

void markedContentPageStart() {
    MarkedContentState& s = state();
    s.openedOnPage = 0;
    if (!s.stack.empty()) ensureScan();
}

void markedContentPageEnd() {
    MarkedContentState& s = state();
    if (s.scan) {
        for (; s.cursor < s.scan->size(); ++s.cursor) {
            const ScannedOperator& op = (*s.scan)[s.cursor];
            if (op.kind == ScannedOperator::kNamedBegin) pushNamed(op);
            if (op.kind == ScannedOperator::kStrayEnd) popNewest();
        }
    } else if (s.scanPage && !s.stack.empty()) {
        // Nothing reported on the page but a stray close could still end an open sequence.
        ensureScan();
        markedContentPageEnd();
        return;
    }
    s.scanPage = nullptr;
    s.scan.reset();
    s.cursor = 0;
    s.textsBeforeScan = 0;
}

void markedContentBegin(const char* tag, Dict* properties) {
    MarkedContentState& s = state();
    ensureScan();
    const ScannedOperator* scanned = s.scan ? advanceTo(ScannedOperator::kReportedBegin) : nullptr;
    MarkedContentEntry entry;
    entry.tag = tag ? tag : "";
    if (properties) {
        entry.operandCount = 2;
        entry.properties = Object(properties->deepCopy());
        const Object mcid = properties->lookup("MCID");
        if (mcid.isInt() && mcid.getInt() >= 0) entry.mcid = mcid.getInt();
    }
    if (scanned && scanned->tag == entry.tag) {
        entry.streamNum = scanned->streamNum;
        entry.streamGen = scanned->streamGen;
    }
    s.stack.push_back(std::move(entry));
    ++s.openedOnPage;
}

void markedContentEnd() {
    MarkedContentState& s = state();
    ensureScan();
    if (s.scan) {
        advanceTo(ScannedOperator::kReportedEnd);
        popNewest();
        if (s.openedOnPage > 0) --s.openedOnPage;
        return;
    }
    if (s.openedOnPage == 0) return;
    popNewest();
    --s.openedOnPage;
}

void markedContentText() {
    MarkedContentState& s = state();
    if (s.scan) {
        advanceTo(ScannedOperator::kText);
    } else if (s.scanPage) {
        ++s.textsBeforeScan;
    }
}

bool isVerticalPointText() {
    for (const MarkedContentEntry& entry : state().stack) {
        if (entry.operandCount != 2 || entry.tag != "PointText" || !entry.properties ||
            !entry.properties->isDict()) {
            continue;
        }
        const Object& vertical = entry.properties->dictLookupNF("Vertical");
        if (vertical.isBool() && vertical.getBool()) return true;
    }
    return false;
}

const MarkedContentEntry* innermostMarkedContentId() {
    const std::vector<MarkedContentEntry>& stack = state().stack;
    for (auto entry = stack.rbegin(); entry != stack.rend(); ++entry) {
        if (entry->mcid >= 0) return &*entry;
    }
    return nullptr;
}

bool insideArtifact() {
    const std::vector<MarkedContentEntry>& stack = state().stack;
    return std::any_of(stack.begin(), stack.end(), [](const MarkedContentEntry& entry) { return entry.tag == "Artifact"; });
}

const std::vector<MarkedContentEntry>& markedContentStack() { return state().stack; }

void clearMarkedContentStack() {
    MarkedContentState& s = state();
    s.stack.clear();
    s.openedOnPage = 0;
    s.scanPage = nullptr;
    s.scan.reset();
    s.cursor = 0;
    s.textsBeforeScan = 0;
}

}  // namespace quillmark
