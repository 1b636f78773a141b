// The solver's verdicts kept between runs, in a folder outside the sources
// (the build folder): hours of flights are flown once. A verdict is keyed by
// the match's clock value and settings, the fall, the side and a digest of
// the field, since a hit's taunt draws the game's random numbers and so the
// later fields of a match depend on how its earlier falls went.
#pragma once

#include "bench/computer/match_run.h"
#include "bench/computer/solver.h"

#include <map>
#include <string>

namespace computer_bench {

std::string verdict_key(const match_settings &settings, int fall, int side, const gameview &view);

class verdict_cache {
  public:
    // Reads every *.txt in `folder` (made if missing); unreadable lines are skipped.
    explicit verdict_cache(std::string folder);

    const verdict *find(const std::string &key) const;
    void store(const std::string &key, const verdict &found);
    // Writes the verdicts stored since loading, if any, to a new file of the
    // folder named after `name`, atomically.
    bool save(const std::string &name) const;

  private:
    std::string folder_;
    std::map<std::string, verdict> known_;
    std::map<std::string, verdict> added_;
};

} // namespace computer_bench
