// Helpers for the sprite-sheet table tests: scratch folders, and a catalogue
// with a few made-up monster tables beside the built-in one.
#pragma once

#include <filesystem>
#include <string>

#include "atlas/catalogue.h"
#include "atlas/checker.h"
#include "support/files.h"

namespace startline::test_atlas {

// A scratch folder, removed at the end.
struct TempDir {
  testing_support::ScratchDir dir{"atlas"};
  const std::filesystem::path& path = dir.path();
};

using testing_support::read_file;
using testing_support::write_file;

// The built-in catalogue and eight monster tables 7001 to 7008 of our own:
// two pages, a short list, a declared repeat, a page order, the half-pixel
// rule; a stand-and-run table; a copy of it under another id; uniform frames
// in a grid with empty lists; offsets in twentieths; rows drawn like others
// with pictures of their own, on a page that starts away from its corner; a
// count of rows whose picture lies above the anchor point; lists spread over
// three pages as told.
atlas::Catalogue catalogue_with_monsters();

// Every table of the catalogue as loaded with the stand-and-run keys, each
// list empty, for tests that fill in the rows they need.
atlas::LoadedTables empty_stand_and_run_tables(const atlas::Catalogue& catalogue);

}  // namespace startline::test_atlas
