/*
 * Assigns a file to a share of a batch by hashing its folded path and taking the remainder, so
 * machines agree without talking to each other.
 */
#include "cli/shard.h"

#include "platform/program_directory.h"

namespace quillmark::cli {

std::string shardKey(std::string_view path) {
    // The extension goes as the output document's name replaces it.
    std::string key = replaceExtension(std::string(path), "");
    for (char& c : key) {
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    }
    return key;
}

std::uint64_t shardHash(std::string_view key) {
    std::uint64_t hash = 0xcbf29ce484222325ULL;
    // Read as unsigned, since a signed char would change the hash of bytes above 0x7F.
    for (unsigned char byte : key) {
        hash ^= byte;
        hash *= 0x100000001b3ULL;
    }
    return hash;
}

bool inShard(std::string_view key, const Shard& shard) {
    if (shard.count <= 1) return true;
    // With 4 shares, a hash that leaves remainder 2 belongs to share 3.
    return shardHash(key) % static_cast<std::uint64_t>(shard.count) == static_cast<std::uint64_t>(shard.index - 1);
}

}  // namespace quillmark::cli
