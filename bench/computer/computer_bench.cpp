// The computer player's benchmark: seeded nine-fall matches of two computers
// at one level, each fall's first field judged by the exhaustive solver (its
// verdicts cached), one line of JSON a match for bench/computer/figures.py.
// Usage: skyhurlers_computer_bench --level easy|normal|hard [--tuning]
//          [--first N] [--count N] --cache FOLDER --name NAME
//        or, for one match of one's own (the solver's verdicts on its falls):
//        skyhurlers_computer_bench --level L --time T --gravity G --drag D
//          --windset W [--falls N] --cache FOLDER --name NAME
#include "bench/computer/match_run.h"
#include "bench/computer/verdict_cache.h"

#include <cstdio>
#include <cstdlib>
#include <string>

namespace {

// Turns the command line into matches, plays them and prints each as one line of JSON on standard
// output, with messages kept to standard error. Each fall's first field is judged through the
// verdict cache, and the solver runs only for a key the cache lacks. The cache is read before the
// first match and saved once after the last, so a run that is stopped early loses the verdicts it
// found.
struct bench_options {
    computer::level skill = computer::level::normal;
    bool tuning = false;
    int first = 0;
    int count = 10;
    std::string cache;
    std::string name;
    bool own_match = false; // --time given: that match alone
    computer_bench::match_settings settings;
};

// Takes the whole text as a decimal number from 0 to `most`, and leaves `value` alone on failure.
// Text without digits stops at its own start, "12x" stops at the x, and a number too large for
// long comes back as the largest long, which the range check refuses.
bool read_count(const char *text, int &value, long most = 10000000) {
    char *end = nullptr;
    const long read = std::strtol(text, &end, 10);
    if (end == text || *end != '\0' || read < 0 || read > most) {
        return false;
    }
    value = static_cast<int>(read);
    return true;
}

// Stops at the first option it can't use. A repeated option overrides the earlier one. The level
// falls back to normal when it isn't given, but the cache folder and the name are required.
bool read_options(int argc, char **argv, bench_options &options) {
    for (int index = 1; index < argc; ++index) {
        const std::string option = argv[index];
        if (option == "--tuning") {
            options.tuning = true;
            continue;
        }
        // Every option but --tuning needs a value, so a last word without one is refused here,
        // before the step to the next argument would pass the end.
        if (index + 1 == argc) {
            return false;
        }
        const char *value = argv[++index];
        if (option == "--level") {
            const auto named = computer::level_named(value);
            if (!named) {
                return false;
            }
            options.skill = *named;
        } else if (option == "--first" || option == "--count") {
            if (!read_count(value, option == "--first" ? options.first : options.count)) {
                return false;
            }
        } else if (option == "--time") {
            // The clock value is a long while read_count fills an int, hence the detour through a
            // local.
            int clock_value = 0;
            if (!read_count(value, clock_value, 65535)) {
                return false;
            }
            options.settings.clock_value = clock_value;
            // Only --time selects a match of one's own. Without it the gravity, drag, windset and
            // falls given here are read but not played, since seeded_match supplies its own
            // settings.
            options.own_match = true;
        } else if (option == "--gravity" || option == "--drag") {
            if (!read_count(value,
                            option == "--gravity" ? options.settings.gravity
                                                  : options.settings.drag_units,
                            99)) {
                return false;
            }
        } else if (option == "--windset") {
            if (!read_count(value, options.settings.windset, 2)) {
                return false;
            }
        } else if (option == "--falls") {
            if (!read_count(value, options.settings.falls, 9)) {
                return false;
            }
        } else if (option == "--cache") {
            options.cache = value;
        } else if (option == "--name") {
            options.name = value;
        } else {
            return false;
        }
    }
    return !options.cache.empty() && !options.name.empty();
}

// Answers from the cache, or solves the fall's field for `side` and stores the result.
computer_bench::verdict judged(computer_bench::verdict_cache &cache,
                               const computer_bench::match_settings &settings, int fall, int side,
                               const gameview &view, bool shortest) {
    // A verdict found without asking for the shortest hit may hold just the first hit met. The
    // suffix keeps it under its own key, so that it can't answer a question about the shortest
    // flight.
    const std::string key =
        computer_bench::verdict_key(settings, fall, side, view) + (shortest ? "" : "/any");
    if (const computer_bench::verdict *known = cache.find(key)) {
        return *known;
    }
    const computer_bench::verdict found =
        computer_bench::solve(computer::field_for(view, side), shortest);
    cache.store(key, found);
    return found;
}

// A fall keeps the last name when the match stopped before a shot that ended it.
const char *ending_name(computer_bench::fall_ending ending) {
    switch (ending) {
    case computer_bench::fall_ending::hit:
        return "hit";
    case computer_bench::fall_ending::own_goal:
        return "own_goal";
    case computer_bench::fall_ending::given_up:
        return "given_up";
    default:
        return "unended";
    }
}

// The line is printed in pieces and gets its newline only at the end, so nothing else may write to
// standard output in between.
void print_match(const computer_bench::match_settings &settings,
                 const computer_bench::match_record &record, computer_bench::verdict_cache &cache) {
    std::printf("{\"clock\":%ld,\"gravity\":%d,\"drag\":%d,\"windset\":%d,\"ended\":%s,\"falls\":[",
                settings.clock_value, settings.gravity, settings.drag_units, settings.windset,
                record.ended ? "true" : "false");
    for (std::size_t index = 0; index < record.falls.size(); ++index) {
        const computer_bench::fall_record &fall = record.falls[index];
        // Falls are numbered from 1 here, as in the turn records, so the numbers in the cache keys
        // match those in the turns.
        const int number = static_cast<int>(index) + 1;
        // The side that opens the fall is judged for its shortest hit. The other side, 1 -
        // first_side, is asked only whether it has a hit at all, which lets the solver stop early.
        // Both are judged on the field before the first shot.
        const computer_bench::verdict first =
            judged(cache, settings, number, fall.first_side, fall.first_view, true);
        const computer_bench::verdict second =
            judged(cache, settings, number, 1 - fall.first_side, fall.first_view, false);
        // When the first side has no hit, the verdict's zeros are printed as the shortest flight
        // and its shot, so a reader must look at first_has_hit before using them.
        std::printf("%s{\"first_side\":%d,\"turns\":%d,\"ending\":\"%s\",\"last_side\":%d,"
                    "\"first_has_hit\":%s,\"shortest\":%d,\"shortest_shot\":[%d,%d],"
                    "\"other_has_hit\":%s}",
                    index == 0 ? "" : ",", fall.first_side, fall.turns, ending_name(fall.ending),
                    fall.last_side, first.hit_exists ? "true" : "false", first.shortest_frames,
                    first.speed, first.angle, second.hit_exists ? "true" : "false");
    }
    std::printf("],\"turns\":[");
    for (std::size_t index = 0; index < record.turns.size(); ++index) {
        const computer_bench::turn_record &turn = record.turns[index];
        // Turns are bare arrays to keep the line short, so a reader depends on the order of the
        // values. The outcome goes out as its enum number, and reordering that enum would change
        // the meaning of the output.
        std::printf("%s[%d,%d,%d,%d,%d,%d,%d,%d,%.3f]", index == 0 ? "" : ",", turn.fall, turn.side,
                    turn.own_shot, turn.speed, turn.angle, turn.foreseen.frames,
                    turn.foreseen.off_field ? 1 : 0, static_cast<int>(turn.foreseen.result),
                    turn.decision_ms);
    }
    std::printf("]}\n");
}

} // namespace

int main(int argc, char **argv) {
    bench_options options;
    if (!read_options(argc, argv, options)) {
        std::fprintf(stderr, "usage: skyhurlers_computer_bench --level easy|normal|hard "
                             "[--tuning] [--first N] [--count N] --cache FOLDER --name NAME\n"
                             "   or: skyhurlers_computer_bench --level L --time 0-65535 "
                             "--gravity 0-99 --drag 0-99 --windset 0-2 [--falls 0-9] "
                             "--cache FOLDER --name NAME\n");
        return 2;
    }
    computer_bench::verdict_cache cache(options.cache);
    if (options.own_match) {
        // --level is kept apart from the settings while options are read, and joins them here
        // whatever the order of the options.
        options.settings.skill = options.skill;
        print_match(options.settings, computer_bench::play_match(options.settings), cache);
        return cache.save(options.name) ? 0 : 1;
    }
    // With --first 20 --count 10 this plays the matches 20 to 29, so separate runs can share out
    // one set of seeds.
    for (int index = options.first; index < options.first + options.count; ++index) {
        const computer_bench::match_settings settings =
            computer_bench::seeded_match(options.tuning, index, options.skill);
        print_match(settings, computer_bench::play_match(settings), cache);
        // Sends each finished match on at once, so a reader at the other end of a pipe keeps those
        // already played if the run is stopped.
        std::fflush(stdout);
    }
    // The figures are already printed by now, so a failed save is reported without failing the
    // run. The cost is solving the same fields again next time.
    if (!cache.save(options.name)) {
        std::fprintf(stderr, "skyhurlers_computer_bench: the verdicts could not be kept in %s\n",
                     options.cache.c_str());
    }
    return 0;
}
