// skyhurlers-headless: runs the game with scripted keys (or a match file's,
// or a computer player's) and a virtual clock, writing its trace, pictures and
// moving picture of the screen and keeping it as a match file, or replays a
// recorded trace.
// With --create, --join or --watch it is a client of a network room.
#include "app/headless_network.h"
#include "computer/typist.h"
#include "files/output_file.h"
#include "game/main.h"
#include "harness/gif.h"
#include "harness/key_gap.h"
#include "harness/options.h"
#include "harness/replay.h"
#include "harness/snapshots.h"
#include "image/png_file.h"
#include "platform/backend.h"
#include "platform/framebuffer.h"
#include "platform/headless/backend.h"
#include "platform/headless/script_keys.h"
#include "platform/run.h"
#include "platform/trace.h"
#include "record/match_file.h"
#include "record/match_format.h"
#include "record/playback.h"
#include "record/recorder.h"
#include "versions.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <memory>
#include <optional>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

int fail(const std::string &message) {
    std::fprintf(stderr, "skyhurlers-headless: %s\n", message.c_str());
    return 2;
}

std::string system_reason() { return std::strerror(errno); }

// Far more than any run's keys; a trace of a whole nine-fall match is 2.6 MB.
constexpr std::size_t LARGEST_KEY_FILE = 1 << 20;
constexpr std::size_t LARGEST_TRACE = 256 << 20;

// The whole file, or nothing with the reason in `error`: one that cannot be
// read, or holds more than `limit` bytes (/dev/zero is never read to its end).
std::optional<std::string> read_file(const std::string &path, std::size_t limit,
                                     std::string &error) {
    std::FILE *file = std::fopen(path.c_str(), "rb");
    if (file == nullptr) {
        error = system_reason();
        return std::nullopt;
    }
    std::string bytes;
    char chunk[1 << 14];
    std::size_t count = 0;
    while (bytes.size() <= limit && (count = std::fread(chunk, 1, sizeof chunk, file)) > 0) {
        bytes.append(chunk, count);
    }
    const bool failed = std::ferror(file) != 0;
    std::fclose(file);
    if (failed) {
        error = system_reason();
        return std::nullopt;
    }
    if (bytes.size() > limit) {
        error = "larger than " + std::to_string(limit) + " bytes";
        return std::nullopt;
    }
    return bytes;
}

// A snapshot that could not be written ends the run with the reason.
struct snapshot_failed {
    std::string reason;
};

// Where the keys and the clock value of the run come from: the command line
// or a match file.
struct run_input {
    std::string keys;
    std::optional<long> time_value;
    std::optional<record::match> played; // from --match
};

bool read_input(const harness::harness_options &options, run_input &input, std::string &error) {
    input.time_value = options.time_value;
    if (options.keys) {
        harness::decode_keys(*options.keys, input.keys, error);
    } else if (options.keys_file) {
        std::string why;
        const std::optional<std::string> bytes =
            read_file(*options.keys_file, LARGEST_KEY_FILE, why);
        if (!bytes) {
            error = "cannot read key file " + *options.keys_file + ": " + why;
            return false;
        }
        input.keys = *bytes;
    } else if (options.match_path) {
        record::match played;
        if (!record::load_match(*options.match_path, played, error)) {
            return false;
        }
        if (const std::string refusal = record::version_refusal(played); !refusal.empty()) {
            error = *options.match_path + ": " + refusal;
            return false;
        }
        input.time_value = static_cast<long>(played.clock_value);
        input.played = std::move(played);
    }
    // A recorded run needs the clock value it ran with.
    if (options.record_path && !input.time_value) {
        input.time_value = static_cast<long>(std::time(nullptr));
    }
    return true;
}

// Whether a file can be made at `path`: its folder exists and is writable.
bool can_create(const std::string &path) {
    const std::string::size_type slash = path.rfind('/');
    const std::string folder = slash == std::string::npos ? "." : path.substr(0, slash + 1);
    return access(folder.c_str(), W_OK | X_OK) == 0;
}

// The key sources of the run, innermost first: the script or the match, the
// pace of --key-gap, the computer player of --computer, and the recorder of
// --record, which so keeps every key the game took.
class run_keys {
  public:
    run_keys(const harness::harness_options &options, const run_input &input, long clock_value) {
        if (input.played) {
            playback_ = std::make_unique<record::playback>(input.played->keys);
            outer_ = playback_.get();
        } else {
            script_ = std::make_unique<pc::headless::script_keys>(input.keys);
            outer_ = script_.get();
        }
        if (options.key_gap_ms) {
            gap_ = std::make_unique<harness::key_gap>(*outer_, *options.key_gap_ms);
            outer_ = gap_.get();
        }
        if (options.computer.any()) {
            computer_ = std::make_unique<computer::typist>(*outer_, options.computer, clock_value);
            outer_ = computer_.get();
        }
        if (options.record_path) {
            recorder_ = std::make_unique<record::recorder>(*outer_);
            outer_ = recorder_.get();
        }
    }
    pc::key_source &source() { return *outer_; }
    const record::recorder *recorder() const { return recorder_.get(); }

  private:
    std::unique_ptr<pc::headless::script_keys> script_;
    std::unique_ptr<record::playback> playback_;
    std::unique_ptr<harness::key_gap> gap_;
    std::unique_ptr<computer::typist> computer_;
    std::unique_ptr<record::recorder> recorder_;
    pc::key_source *outer_ = nullptr;
};

int run(const harness::harness_options &options, const netplay::network_options &network) {
    run_input input;
    std::string error;
    if (!read_input(options, input, error)) {
        return fail(error);
    }
    std::optional<std::string> recorded;
    if (options.replay_path) {
        recorded = read_file(*options.replay_path, LARGEST_TRACE, error);
        if (!recorded) {
            return fail("cannot read trace " + *options.replay_path + ": " + error);
        }
    }
    if (options.snap_dir && !harness::prepare_snapshot_directory(*options.snap_dir, error)) {
        return fail(error);
    }
    if (options.record_path && !can_create(*options.record_path)) {
        return fail("cannot write match file " + *options.record_path + ": " + system_reason());
    }
    // Every output is opened before the run, so that an unusable path is said
    // before anything is drawn; each is put in its place only when the whole
    // run went well, and a failed run leaves what was there before.
    files::output_file trace;
    if (options.trace_path && !trace.open(*options.trace_path, error)) {
        return fail("cannot write trace file " + error);
    }
    files::output_file screenshot;
    if (options.screenshot_path && !screenshot.open(*options.screenshot_path, error)) {
        return fail("cannot write screenshot " + error);
    }
    files::output_file gif_file;
    harness::gif_movie movie;
    if (options.gif_path && !gif_file.open(*options.gif_path, error)) {
        return fail("cannot write GIF " + error);
    }
    if (options.gif_path && !movie.start(gif_file.stream(), error)) {
        return fail("cannot write GIF " + *options.gif_path + ": " + error);
    }
    if (options.trace_path) {
        pc::trace_to_file(trace.stream());
    }

    if (recorded) {
        pc::reset_machine();
        if (!harness::replay_trace(std::string_view(*recorded), &error)) {
            return fail(*options.replay_path + ": " + error);
        }
    } else if (network.room) {
        std::optional<harness::snapshot_series> snaps;
        if (options.snap_dir) {
            snaps.emplace(*options.snap_dir);
        }
        record::match played;
        const std::string fault =
            play_in_room(network, input.keys, options.computer, snaps ? &*snaps : nullptr, &played);
        if (!fault.empty()) {
            pc::trace_off();
            std::fprintf(stderr, "skyhurlers-headless: %s\n", fault.c_str());
            return 1;
        }
        if (options.record_path && !record::save_match(*options.record_path, played, error)) {
            return fail(error);
        }
    } else {
        // The clock value the game will read, which seeds a computer player too.
        const long clock_value =
            input.time_value ? *input.time_value : static_cast<long>(std::time(nullptr));
        run_keys keys(options, input, clock_value);
        pc::headless::backend headless(keys.source(), input.time_value);
        std::optional<harness::snapshot_series> snaps;
        if (options.snap_dir) {
            snaps.emplace(*options.snap_dir);
            headless.on_key_wait([&snaps] {
                std::string reason;
                if (!snaps->take(reason)) {
                    throw snapshot_failed{reason};
                }
            });
        }
        if (options.gif_path) {
            headless.on_present([&movie](const pc::framebuffer &shown, int, int, long at_ms) {
                std::string reason;
                if (!movie.show(shown, at_ms, reason)) {
                    throw snapshot_failed{"GIF: " + reason};
                }
            });
        }
        try {
            pc::run(headless, [] { GameMain(); });
        } catch (const snapshot_failed &failure) {
            pc::trace_off();
            return fail("cannot write snapshot: " + failure.reason);
        }
        if (options.gif_path && !movie.finish(headless.elapsed_ms(), error)) {
            return fail("cannot write GIF " + *options.gif_path + ": " + error);
        }
        if (const record::recorder *kept = keys.recorder()) {
            record::match played;
            played.clock_value = clock_value;
            played.keys = kept->keys();
            if (!record::save_match(*options.record_path, played, error)) {
                return fail(error);
            }
        }
    }

    pc::trace_off();
    if (screenshot.stream() != nullptr &&
        !image::write_screen_png(screenshot.stream(), pc::screen(), error)) {
        return fail("cannot write screenshot " + screenshot.path() + ": " + error);
    }
    for (files::output_file *output : {&trace, &gif_file, &screenshot}) {
        if (!output->commit(error)) {
            return fail("cannot write " + error);
        }
    }
    return 0;
}

} // namespace

int main(int argc, char **argv) {
    const std::vector<std::string> arguments(argv + 1, argv + argc);
    harness::harness_options options;
    netplay::network_options network;
    std::vector<cli::option> network_rows = netplay::harness_network_rows(network);
    const std::vector<cli::option> room_rows = netplay::room_option_rows(network);
    network_rows.insert(network_rows.end(), room_rows.begin(), room_rows.end());
    std::string error;
    if (!harness::parse_options(arguments, options, error, network_rows) ||
        !netplay::check_network_options(network, error)) {
        return fail(error + " (see --help)");
    }
    if (options.help) {
        std::fputs(harness::harness_usage(network_rows).c_str(), stdout);
        return 0;
    }
    if (options.version) {
        std::printf("skyhurlers-headless %s\n", versions::PACKAGE);
        return 0;
    }
    if (network.room && (options.replay_path || options.time_value)) {
        return fail("a network game takes its clock from the room and plays no trace (see --help)");
    }
    if (network.room && (options.match_path || options.gif_path || options.key_gap_ms)) {
        return fail("a network game takes its keys from the room: no --match, --gif "
                    "or --key-gap (see --help)");
    }
    if (network.room && network.room->wanted == net::role::watch && options.computer.any()) {
        return fail("a watcher does not type: --computer cannot be used with --watch (see --help)");
    }
    return run(options, network);
}
