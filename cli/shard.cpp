#include "cli/shard.h"

namespace quillmark::cli {

std::uint64_t shardHash(std::string_view key) {
    std::uint64_t hash = 0xcbf29ce484222325ULL;
    for (unsigned char byte : key) {
        hash ^= byte;
        hash *= 0x100000001b3ULL;
    }
    return hash;
}

bool inShard(std::string_view key, const Shard& shard) {
    if (shard.count <= 1) return true;
    return shardHash(key) % static_cast<std::uint64_t>(shard.count) == static_cast<std::uint64_t>(shard.index - 1);
}

}  // namespace quillmark::cli
