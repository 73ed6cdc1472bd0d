// The synthesizer: the artwork behind the tables is not ours, so the tables are
// made from their catalogue entries. Deterministic: a table's numbers come from
// a generator seeded from its id, so every run writes the same bytes. Each
// table is checked, read back through the script host, before it is kept.
#pragma once

#include <filesystem>
#include <stdexcept>
#include <string>
#include <vector>

#include "atlas/catalogue.h"

namespace startline::atlas {

// A shape that cannot be met; the message names the table and the figure.
class SynthError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

struct MadeModule {
  std::string id;
  std::string file;  // relative to the resources root: "config/action/hair/12700.lua"
  std::string text;
};

// Makes the modules of the catalogue's tables (all, or the ids and modules in
// `only`, with the tables they are made together with). When only some are
// made, the other tables their figures speak of are read from `others`, a
// resources folder, so that those figures are checked as well. Throws
// SynthError when a table's figures cannot all be met.
std::vector<MadeModule> synthesize(const Catalogue& catalogue, const std::vector<std::string>& only = {},
                                   const std::filesystem::path& others = {});

// Makes them and writes each under `out`, replacing the file atomically.
// Returns the files written.
std::vector<std::string> synthesize_into(const Catalogue& catalogue, const std::filesystem::path& out,
                                         const std::vector<std::string>& only = {},
                                         const std::filesystem::path& others = {});

}  // namespace startline::atlas
