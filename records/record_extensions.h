#pragma once
// The bodies of the record file's extension records (kinds 5 and later), described once.
//
// Each body is a list of fields in a fixed order. describe() names that order for one record
// structure; the encoder that writes a body and the decoder that reads it both walk the same
// description, so the two sides cannot disagree. Field forms, all little-endian:
//   u8, u16, u32        unsigned integers
//   f32                 an IEEE single; a reader refuses one that is not finite
//   text                u32 byte length, then the bytes (UTF-8)
//   bytes               u32 byte length, then the bytes (binary data)
//   list                u32 count, then count elements, each described in turn
// A decoder checks every length and count against the bytes left in the body before it
// allocates, and a body must be used up exactly.

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "records/writer_model.h"

namespace quillmark {

// The version of each extension body that this build writes and reads.
constexpr std::uint32_t kTextDetailVersion = 4;
constexpr std::uint32_t kOldestTextDetailVersion = 1;  // still read
constexpr std::uint32_t kShapeVersion = 1;
constexpr std::uint32_t kEncodedPictureVersion = 1;
constexpr std::uint32_t kLinkVersion = 1;
constexpr std::uint32_t kOutlineEntryVersion = 1;

// Text detail, version 4:
//   f32 angle, u32 flags
//   list faces:  text family, u8 faceClass, bytes panose
//   list lines:  f32 x, f32 baseline, f32 width,
//                list spans: u16 face, u8 bold, u8 italic, u32 colour, f32 size, text text, u16 link,
//                            u16 role
//   list roles:  u8 kind, u8 headingLevel, u32 element, u32 list, u8 listDepth, u32 table,
//                u16 row, u16 column, u8 headerCell
// A reader also checks that every span's role is 0 or one of the roles. Version 3, still read and
// still written for a detail without roles (textDetailVersionFor), has no roles: its spans have
// none. Version 2 has no link either: its spans lie in none. Version 1 has no panose either: its
// faces have none.
template <typename Fields>
void describe(Fields& io, WriterTextDetail& detail, std::uint32_t version = kTextDetailVersion) {
    io.f32(detail.angle);
    io.u32(detail.flags);
    io.list(detail.faces, version >= 2 ? 9 : 5, [&io, version](WriterFace& face) {
        io.text(face.family);
        io.enumByte(face.faceClass);
        if (version >= 2) io.bytes(face.panose);
    });
    io.list(detail.lines, 16, [&io, version](WriterTextLine& line) {
        io.f32(line.x);
        io.f32(line.baseline);
        io.f32(line.width);
        io.list(line.spans, version >= 4 ? 20 : version >= 3 ? 18 : 16, [&io, version](WriterTextSpan& span) {
            io.u16(span.face);
            io.u8(span.bold);
            io.u8(span.italic);
            io.u32(span.colour);
            io.f32(span.size);
            io.text(span.text);
            if (version >= 3) io.u16(span.link);
            if (version >= 4) io.u16(span.role);
        });
    });
    if (version < 4) return;
    io.list(detail.roles, 20, [&io](WriterTextRole& role) {
        io.enumByte(role.kind);
        io.u8(role.headingLevel);
        io.u32(role.element);
        io.u32(role.list);
        io.u8(role.listDepth);
        io.u32(role.table);
        io.u16(role.row);
        io.u16(role.column);
        io.u8(role.headerCell);
    });
}

// The version a text detail is written in: the oldest that holds all it carries, so that text
// without roles is stored exactly as before roles existed.
inline std::uint32_t textDetailVersionFor(const WriterTextDetail& detail) {
    return detail.roles.empty() ? 3 : kTextDetailVersion;
}

// Whether every span of the detail names no role or one the detail has.
inline bool textDetailRolesValid(const WriterTextDetail& detail) {
    for (const WriterTextLine& line : detail.lines) {
        for (const WriterTextSpan& span : line.spans) {
            if (span.role > detail.roles.size()) return false;
        }
    }
    return true;
}

// Link, version 1:
//   f32 left, f32 top, f32 right, f32 bottom                       the link's area
//   u8 action (0 none, 1 URI, 2 a page of this document), text uri
//   u32 sourcePage, u32 targetPage, f32 targetTop
template <typename Fields>
void describe(Fields& io, WriterLink& link) {
    io.f32(link.left);
    io.f32(link.top);
    io.f32(link.right);
    io.f32(link.bottom);
    io.enumByte(link.action);
    io.text(link.uri);
    io.u32(link.sourcePage);
    io.u32(link.targetPage);
    io.f32(link.targetTop);
}

// Outline entry, version 1:
//   text title, u8 depth, f32 top
template <typename Fields>
void describe(Fields& io, WriterOutlineEntry& entry) {
    io.text(entry.title);
    io.u8(entry.depth);
    io.f32(entry.top);
}

// Shape, version 1:
//   u32 flags, u32 fillColour, f32 fillOpacity, u32 strokeColour, f32 strokeOpacity, f32 lineWidth,
//   u8 cap, u8 join, list dash: f32 length, f32 dashPhase,
//   list verbs: u8 verb, list points: f32 x, f32 y
// A reader also checks that the verbs start with a move and take exactly the points given.
template <typename Fields>
void describe(Fields& io, WriterShape& shape) {
    io.u32(shape.flags);
    io.u32(shape.fillColour);
    io.f32(shape.fillOpacity);
    io.u32(shape.strokeColour);
    io.f32(shape.strokeOpacity);
    io.f32(shape.lineWidth);
    io.u8(shape.cap);
    io.u8(shape.join);
    io.list(shape.dash, 4, [&io](float& length) { io.f32(length); });
    io.f32(shape.dashPhase);
    io.list(shape.verbs, 1, [&io](ShapeVerb& verb) { io.enumByte(verb); });
    io.list(shape.points, 8, [&io](ShapePoint& point) {
        io.f32(point.x);
        io.f32(point.y);
    });
}

// Encoded picture, version 1:
//   f32 x, f32 y, f32 width, f32 height                            placement
//   f32 visibleLeft, f32 visibleTop, f32 visibleRight, f32 visibleBottom
//   u8 encoding (1 PNG, 2 JPEG), u32 pixelWidth, u32 pixelHeight
//   bytes bytes                                                    the encoded picture
template <typename Fields>
void describe(Fields& io, WriterEncodedPicture& picture) {
    io.f32(picture.x);
    io.f32(picture.y);
    io.f32(picture.width);
    io.f32(picture.height);
    io.f32(picture.visibleLeft);
    io.f32(picture.visibleTop);
    io.f32(picture.visibleRight);
    io.f32(picture.visibleBottom);
    io.enumByte(picture.encoding);
    io.u32(picture.pixelWidth);
    io.u32(picture.pixelHeight);
    io.bytes(picture.bytes);
}

// Appends the fields of a body to a byte string.
class FieldEncoder {
public:
    explicit FieldEncoder(std::string& out) : out_(out) {}
    void u8(std::uint8_t value) { out_ += static_cast<char>(value); }
    void u16(std::uint16_t value) {
        u8(static_cast<std::uint8_t>(value));
        u8(static_cast<std::uint8_t>(value >> 8));
    }
    void u32(std::uint32_t value) {
        u16(static_cast<std::uint16_t>(value));
        u16(static_cast<std::uint16_t>(value >> 16));
    }
    void f32(float value) {
        std::uint32_t bits;
        std::memcpy(&bits, &value, sizeof bits);
        u32(bits);
    }
    template <typename Enum>
    void enumByte(Enum value) { u8(static_cast<std::uint8_t>(value)); }
    void text(const std::string& value) {
        u32(static_cast<std::uint32_t>(value.size()));
        out_ += value;
    }
    void bytes(const std::vector<std::uint8_t>& value) {
        u32(static_cast<std::uint32_t>(value.size()));
        out_.append(reinterpret_cast<const char*>(value.data()), value.size());
    }
    template <typename T, typename Each>
    void list(std::vector<T>& items, std::size_t /*smallest*/, Each each) {
        u32(static_cast<std::uint32_t>(items.size()));
        for (T& item : items) each(item);
    }

private:
    std::string& out_;
};

// Reads the fields of a body, refusing anything the body cannot hold. After the first fault every
// further field reads as zero and failed() stays true. With keepBytes false, a bytes field is
// checked and passed over but left empty (a pass that needs everything but the picture data).
class FieldDecoder {
public:
    FieldDecoder(const std::uint8_t* bytes, std::size_t size, bool keepBytes = true)
        : bytes_(bytes), left_(size), keepBytes_(keepBytes) {}
    bool failed() const { return !error_.empty(); }
    const std::string& error() const { return error_; }
    std::size_t left() const { return left_; }

    void u8(std::uint8_t& value) {
        value = 0;
        if (!need(1, "a field")) return;
        value = bytes_[0];
        advance(1);
    }
    void u16(std::uint16_t& value) {
        value = 0;
        if (!need(2, "a field")) return;
        value = static_cast<std::uint16_t>(bytes_[0] | bytes_[1] << 8);
        advance(2);
    }
    void u32(std::uint32_t& value) {
        value = 0;
        if (!need(4, "a field")) return;
        value = static_cast<std::uint32_t>(bytes_[0]) | static_cast<std::uint32_t>(bytes_[1]) << 8 |
                static_cast<std::uint32_t>(bytes_[2]) << 16 | static_cast<std::uint32_t>(bytes_[3]) << 24;
        advance(4);
    }
    void f32(float& value) {
        std::uint32_t bits = 0;
        u32(bits);
        std::memcpy(&value, &bits, sizeof value);
        if (!(value - value == 0)) {  // infinite or not a number
            value = 0;
            fail("a number that is not finite");
        }
    }
    template <typename Enum>
    void enumByte(Enum& value) {
        std::uint8_t byte = 0;
        u8(byte);
        value = static_cast<Enum>(byte);
    }
    void text(std::string& value) {
        std::uint32_t length = 0;
        u32(length);
        value.clear();
        if (!need(length, "a text")) return;
        value.assign(reinterpret_cast<const char*>(bytes_), length);
        advance(length);
    }
    void bytes(std::vector<std::uint8_t>& value) {
        std::uint32_t length = 0;
        u32(length);
        value.clear();
        if (!need(length, "a byte string")) return;
        if (keepBytes_) value.assign(bytes_, bytes_ + length);
        advance(length);
    }
    // smallest: the fewest bytes one element takes, so that a count is checked before allocating.
    template <typename T, typename Each>
    void list(std::vector<T>& items, std::size_t smallest, Each each) {
        std::uint32_t count = 0;
        u32(count);
        items.clear();
        if (failed()) return;
        if (smallest > 0 && count > left_ / smallest) {
            fail("a list of " + std::to_string(count) + " entries in " + std::to_string(left_) + " bytes");
            return;
        }
        items.resize(count);
        for (T& item : items) {
            each(item);
            if (failed()) return;
        }
    }

private:
    bool need(std::size_t size, const char* what) {
        if (failed()) return false;
        if (size > left_) {
            fail(std::string(what) + " of " + std::to_string(size) + " bytes where " + std::to_string(left_) +
                 " are left");
            return false;
        }
        return true;
    }
    void advance(std::size_t size) {
        bytes_ += size;
        left_ -= size;
    }
    void fail(const std::string& message) {
        if (error_.empty()) error_ = message;
    }

    const std::uint8_t* bytes_;
    std::size_t left_;
    bool keepBytes_;
    std::string error_;
};

}  // namespace quillmark
