#pragma once
// Shares of a batch for runs on several machines (--shard K/N): every file belongs to exactly one
// of N shares, by a hash of its key that is the same on every machine, every run and every build.
// The key is the file's path relative to the folder argument it was found in, so machines that
// mount the same files at different places agree, without its extension and case-folded, so files
// that would write one document (a.pdf and a.PDF) fall in one share, where the run converts the
// first and names the other.

#include <cstdint>
#include <string>
#include <string_view>

#include "cli/convert_options.h"

namespace quillmark::cli {

// The key of a file by its path below the folder argument (or the file argument as given):
// "Sub/Report.PDF" gives "sub/report". ASCII letters are folded, so every machine agrees.
std::string shardKey(std::string_view path);

// 64-bit FNV-1a of the key's bytes: fixed for good, since runs of different builds must agree.
std::uint64_t shardHash(std::string_view key);

// Whether the file of this key is in the K-th (1-based) of N shares.
bool inShard(std::string_view key, const Shard& shard);

}  // namespace quillmark::cli
