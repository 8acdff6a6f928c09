#pragma once
// What the libFuzzer targets share: the input as a file for readers that take
// a path, kept in a private temporary folder that is removed at exit, and
// the seed inputs a target writes for the run script.
#include <cstddef>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace fuzz {

using Seed = std::pair<std::string, std::vector<std::uint8_t>>;

// Writes the input to the one file of this process's private folder (made
// under $TMPDIR at the first call, removed with its content at exit) and
// returns its path.
const std::string& InputFile(const std::uint8_t* data, std::size_t size);

// When $SKIT_FUZZ_SEEDS names a folder, writes each seed there under its
// name; the run script passes that folder as the fuzzer's corpus.
void WriteSeeds(const std::vector<Seed>& seeds);

std::vector<std::uint8_t> Bytes(const std::string& text);

}  // namespace fuzz
