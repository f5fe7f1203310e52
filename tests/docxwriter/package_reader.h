#pragma once
// Reading a Word document back in tests: the parts of its package (libzip) and their XML (expat),
// as a flat list of elements in document order, each with its attributes, its own character data
// and its parent.

#include <map>
#include <optional>
#include <string>
#include <vector>

namespace quillmark::test {

struct XmlElement {
    std::string name;  // qualified, as written ("w:p")
    std::map<std::string, std::string> attributes;
    std::string text;  // character data directly inside it
    int parent = -1;   // index of the parent element, -1 for the root
};

struct XmlDocument {
    std::string error;  // empty when well-formed
    std::vector<XmlElement> elements;

    // The indices of the elements of that name, in document order; within `ancestor` only when given.
    std::vector<int> all(const std::string& name, int ancestor = -1) const;
    bool within(int element, int ancestor) const;
    // The text of an element as a reader sees it: w:t texts, w:tab a tab, w:br a line feed (a
    // column break nothing), w:softHyphen U+00AD.
    std::string runText(int element) const;
    // The value of an attribute of an element, "" when absent.
    std::string attribute(int element, const std::string& name) const;
};

XmlDocument parseXml(const std::string& text);

class PackageReader {
public:
    explicit PackageReader(const std::string& path);
    bool ok() const { return error_.empty(); }
    const std::string& error() const { return error_; }
    const std::vector<std::string>& names() const { return names_; }
    // The bytes of a part; nothing when the package has no such part.
    std::optional<std::string> part(const std::string& name) const;

private:
    std::map<std::string, std::string> parts_;
    std::vector<std::string> names_;
    std::string error_;
};

}  // namespace quillmark::test
