/*
 * Makes table modules by trial: for each wanted catalogue entry it builds a plan, draws the plan's
 * numbers from a seeded generator, writes the module to a scratch folder, loads it back and checks
 * it, and keeps the first attempt without failures. Entries are made in catalogue order, and a
 * kept table joins `made`, where later entries can copy it or be measured against it. Figures that
 * speak of tables not yet there are put off to a last pass over the finished set. Output files are
 * written only after that pass succeeds.
 */
#include "atlas/synthesizer.h"

#include <algorithm>
#include <atomic>
#include <fstream>
#include <set>
#include <unistd.h>

#include "atlas/loader.h"
#include "atlas/synth_plan.h"
#include "atlas/writer.h"
#include "platform/engine/file_utils.h"

namespace startline::atlas {

namespace {

constexpr int kAttempts = 40;

// A scratch folder that holds the modules while they are checked.
class Staging {
 public:
  // The process id separates programs running at once, and the atomic counter separates stagings
  // within one process, so no two of them share a folder.
  Staging() {
    static std::atomic<int> counter{0};
    dir_ = std::filesystem::temp_directory_path() /
           ("startline-atlas-" + std::to_string(::getpid()) + "-" + std::to_string(counter++));
    std::filesystem::create_directories(dir_);
  }
  // The error_code form reports a failed removal instead of throwing, since an exception leaving a
  // destructor would end the program.
  ~Staging() {
    std::error_code ec;
    std::filesystem::remove_all(dir_, ec);
  }
  const std::filesystem::path& dir() const { return dir_; }
  // `file` may carry folders of its own, hence the parent path is created first. Truncating lets a
  // new attempt replace the text of the failed one.
  void write(const std::string& file, const std::string& text) const {
    auto path = dir_ / file;
    std::filesystem::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary | std::ios::trunc) << text;
  }

 private:
  std::filesystem::path dir_;
};

std::string module_file(const TableEntry& e) { return e.module + ".lua"; }

// Rows hold indices into the plan's pictures and offsets, so several rows can share one of either.
// Call it after choose(), which fills in the sizes, places and offsets read here. Offsets are kept
// in hundredths: an `ox` of -1250 is written as -12.5.
std::string assemble(const Plan& plan) {
  const TableEntry& e = *plan.entry;
  auto frame_of = [&](const PlanRow& r) {
    const PictureSlot& p = plan.pictures[r.picture];
    const OffsetSlot& o = plan.offsets[r.offsets];
    return AtlasFrame{p.x, p.y, p.width, p.height, static_cast<double>(o.ox) / 100.0, static_cast<double>(o.oy) / 100.0,
                      p.rotated, p.page};
  };
  if (e.animation()) {
    ActionTable t;
    t.name = e.name;
    t.paths = e.pages;
    // Every key gets its list before rows are added, so a key without rows still appears, empty,
    // and `r.list` must be an index in key_list() order.
    for (AnimationKey k : e.key_list()) t.lists.push_back({k, {}});
    for (const auto& r : plan.rows) t.lists[r.list].frames.push_back(frame_of(r));
    return write_action_table(t);
  }
  IconAtlas a;
  a.slot = e.name;
  a.paths = e.pages;
  for (const auto& r : plan.rows) a.items.push_back({r.item, frame_of(r)});
  return write_icon_atlas(a);
}

// Only the name and page files change; the frames, with their page numbers, are taken over as they
// stand.
std::string copy_of(const TableEntry& e, const LoadedTable& other) {
  if (!other.action) throw SynthError(e.id + ": same_as names a table without animations");
  ActionTable t = *other.action;
  t.name = e.name;
  t.paths = e.pages;
  return write_action_table(t);
}

// Reads the module back from the scratch folder, so staging.write() must have run for this entry
// first.
LoadedTable load(const TableEntry& e, const Staging& staging, const std::string& text) {
  TableSource source(staging.dir());
  LoadedTable t = load_table(source, e);
  t.text = text;
  return t;
}

// Figures that speak of a table not made yet are checked once it is.
bool waits_for_others(const Figure& f, const LoadedTables& made, const std::string& self) {
  // The table under check is not in `made` yet, so a figure naming it must not count as waiting.
  auto missing = [&](const std::string& id) { return id != self && !made.count(id); };
  const auto refs = f.references();
  return std::any_of(refs.begin(), refs.end(), missing);
}

// Checks a candidate as if it were already kept, by adding it to a copy of `made`; the caller's
// set stays untouched if the attempt fails. Waiting figures are dropped by label, while format
// findings are always kept.
std::vector<Finding> failures_of(const Catalogue& catalogue, const LoadedTable& t, const LoadedTables& made) {
  LoadedTables all = made;
  all.emplace(t.entry->id, t);
  std::set<std::string> waiting;
  for (const auto* list : {&t.entry->figures, &t.entry->choices})
    for (const auto& f : *list)
      if (waits_for_others(f, made, t.entry->id)) waiting.insert(f.label);
  std::vector<Finding> found = check_format(all.at(t.entry->id));
  auto figures = check_figures(all.at(t.entry->id), all);
  for (auto& f : figures)
    if (!waiting.count(f.figure)) found.push_back(std::move(f));
  CheckReport report;
  file_findings(catalogue, std::move(found), report);
  return report.failures;
}

// Tables tied by made_with() must be made together, whichever of the two names the other, so the
// set grows until a pass adds nothing. If A is made with B and B with C, asking for C brings in B,
// and then A. An empty `only` selects all tables.
std::set<std::string> with_references(const Catalogue& c, const std::vector<std::string>& only) {
  std::set<std::string> ids;
  for (const auto& t : c.tables)
    if (only.empty() || std::count(only.begin(), only.end(), t.id) || std::count(only.begin(), only.end(), t.module))
      ids.insert(t.id);
  for (bool grew = true; grew;) {
    grew = false;
    for (const auto& t : c.tables)
      for (const auto& f : t.figures) {
        for (const auto& r : f.made_with()) {
          bool a = ids.count(t.id), b = ids.count(r);
          if (a != b) {
            ids.insert(t.id);
            ids.insert(r);
            grew = true;
          }
        }
      }
  }
  return ids;
}

// The tables outside `ids` that their figures speak of, read from
// `resources` as they are there.
LoadedTables read_others(const Catalogue& c, const std::set<std::string>& ids, const std::filesystem::path& resources) {
  LoadedTables others;
  if (resources.empty()) return others;
  const std::set<std::string> wanted = tables_referred_to(c, ids);
  TableSource source(resources);
  for (const auto& id : wanted) {
    const TableEntry* e = c.find(id);
    if (!e) continue;
    try {
      others.emplace(id, load_table(source, *e));
    } catch (const std::exception&) {
      // Left out: the figure that needs it says the table is not loaded.
    }
  }
  return others;
}

}  // namespace

std::vector<MadeModule> synthesize(const Catalogue& catalogue, const std::vector<std::string>& only,
                                   const std::filesystem::path& others) {
  if (!only.empty())
    for (const auto& name : only)
      if (!catalogue.find(name)) throw SynthError(name + ": no such table in the catalogue");
  std::set<std::string> ids = with_references(catalogue, only);
  Staging staging;
  // The tables not made but measured against; made tables join them below.
  LoadedTables made = only.empty() ? LoadedTables{} : read_others(catalogue, ids, others);
  std::vector<MadeModule> out;
  for (const auto& entry : catalogue.tables) {
    if (!ids.count(entry.id)) continue;
    std::string last;
    bool done = false;
    for (int attempt = 0; attempt < kAttempts && !done; ++attempt) {
      // A fresh generator per attempt, seeded from id and attempt number, keeps a table's draws
      // independent of how many attempts other tables took.
      Generator gen(Generator::seed_for(entry.id, attempt));
      try {
        // The plan is rebuilt on each attempt because choose() writes its results into it.
        Plan plan = make_plan(entry, catalogue, made);
        std::string text;
        if (plan.same_as) {
          auto other = made.find(*plan.same_as);
          if (other == made.end()) throw SynthError(entry.id + ": same_as names " + *plan.same_as + ", which is made after it");
          text = copy_of(entry, other->second);
        } else {
          // Integer division raises the bias every third attempt: attempts 0 to 2 give 1, 3 to 5
          // give 2, and attempt 39 gives 14, so later attempts lean towards smaller pictures.
          choose(plan, gen, Bias{1 + attempt / 3});
          text = assemble(plan);
        }
        staging.write(module_file(entry), text);
        LoadedTable t = load(entry, staging, text);
        auto failures = failures_of(catalogue, t, made);
        if (failures.empty()) {
          made.emplace(entry.id, std::move(t));
          out.push_back({entry.id, module_file(entry), text});
          done = true;
        } else {
          // Only the latest attempt is reported, with eight failures at most: eleven give eight
          // lines and "and 3 more".
          last.clear();
          for (std::size_t i = 0; i < failures.size() && i < 8; ++i) last += "\n  " + failures[i].text();
          if (failures.size() > 8) last += "\n  and " + std::to_string(failures.size() - 8) + " more";
        }
      } catch (const SynthError& e) {
        last = std::string("\n  ") + e.what();
      }
    }
    if (!done)
      throw SynthError(entry.id + ": no table met its catalogue entry in " + std::to_string(kAttempts) +
                       " attempts; the last one failed:" + last);
  }
  // The figures that waited for tables made after their own, and those over several tables.
  std::vector<Finding> findings = check_group_figures(catalogue, made, &ids);
  // `made` also holds tables read from `others`; their own figures are not tested here. For the
  // new tables all figures run again, now with the later tables present.
  for (const auto& [id, t] : made) {
    if (!ids.count(id)) continue;
    auto figures = check_figures(t, made);
    findings.insert(findings.end(), figures.begin(), figures.end());
  }
  CheckReport report;
  file_findings(catalogue, std::move(findings), report);
  // There is no retry at this stage: one failing figure rejects the whole run.
  if (!report.ok()) {
    std::string s = "the tables made fail figures:";
    for (const auto& f : report.failures) s += "\n  " + f.text();
    throw SynthError(s);
  }
  // Tables that were pulled in only through references have been made and checked, but are not
  // handed back.
  if (!only.empty()) {
    std::vector<MadeModule> picked;
    for (auto& m : out)
      if (std::count(only.begin(), only.end(), m.id) || std::count(only.begin(), only.end(), catalogue.find(m.id)->module))
        picked.push_back(std::move(m));
    return picked;
  }
  return out;
}

// All modules are made before the first write, so a SynthError leaves `out` unchanged. If a write
// fails, the files already replaced stay replaced.
std::vector<std::string> synthesize_into(const Catalogue& catalogue, const std::filesystem::path& out,
                                         const std::vector<std::string>& only, const std::filesystem::path& others) {
  std::vector<MadeModule> modules = synthesize(catalogue, only, others);
  std::vector<std::string> written;
  for (const auto& m : modules) {
    std::string path = (out / m.file).string();
    std::string error;
    if (!engine::FileUtils::write_file_atomic(path, m.text, &error)) throw std::runtime_error("cannot write " + path + ": " + error);
    written.push_back(path);
  }
  return written;
}

}  // namespace startline::atlas
