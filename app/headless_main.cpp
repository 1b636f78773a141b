// skyhurlers-headless: runs the game with scripted keys and a virtual clock,
// writing its trace, pictures and moving picture of the screen, keeping it as
// a match file or playing one, or replays a recorded trace.
#include "game/main.h"
#include "platform/backend.h"
#include "platform/framebuffer.h"
#include "platform/headless/gif.h"
#include "platform/headless/headless.h"
#include "platform/headless/options.h"
#include "platform/headless/png.h"
#include "platform/headless/replay.h"
#include "platform/headless/snapshots.h"
#include "platform/trace.h"
#include "record/match_file.h"
#include "record/match_format.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <ctime>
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

// The whole file, or nothing if it cannot be read.
std::optional<std::string> read_file(const std::string &path) {
    std::FILE *file = std::fopen(path.c_str(), "rb");
    if (file == nullptr) {
        return std::nullopt;
    }
    std::string bytes;
    char chunk[1 << 14];
    std::size_t count = 0;
    while ((count = std::fread(chunk, 1, sizeof chunk, file)) > 0) {
        bytes.append(chunk, count);
    }
    const bool failed = std::ferror(file) != 0;
    std::fclose(file);
    if (failed) {
        return std::nullopt;
    }
    return bytes;
}

// A file opened for writing before the run, so that an unusable path is
// reported before anything is drawn.
class output_file {
  public:
    bool open(const std::string &path) {
        path_ = path;
        if (path == "-") {
            file_ = stdout;
            return true;
        }
        file_ = std::fopen(path.c_str(), "wb");
        return file_ != nullptr;
    }
    std::FILE *get() const { return file_; }
    const std::string &path() const { return path_; }
    // Flushes and closes; false if anything written was lost.
    bool close() {
        if (file_ == nullptr) {
            return true;
        }
        bool ok = std::fflush(file_) == 0 && std::ferror(file_) == 0;
        if (file_ != stdout) {
            ok = std::fclose(file_) == 0 && ok;
        }
        file_ = nullptr;
        return ok;
    }
    ~output_file() { close(); }

  private:
    std::string path_;
    std::FILE *file_ = nullptr;
};

// A snapshot that could not be written ends the run with the reason.
struct snapshot_failed {
    std::string reason;
};

// The keys and the clock value of the run: from the command line or a match file.
struct run_input {
    std::string keys;
    std::optional<long> time_value;
    std::vector<long> key_times_ms; // when each key is typed; empty: as soon as asked
    long key_gap_ms = 0;            // or this long after the game starts waiting for it
};

bool read_input(const pc::harness_options &options, run_input &input, std::string &error) {
    input.time_value = options.time_value;
    input.key_gap_ms = options.key_gap_ms.value_or(0);
    if (options.keys) {
        pc::decode_keys(*options.keys, input.keys, error);
    } else if (options.keys_file) {
        const std::optional<std::string> bytes = read_file(*options.keys_file);
        if (!bytes) {
            error = "cannot read key file " + *options.keys_file + ": " + system_reason();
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
        for (const record::recorded_key &key : played.keys) {
            input.keys += static_cast<char>(key.code);
            input.key_times_ms.push_back(static_cast<long>(key.at_ms));
        }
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

// The run kept as a match: each key with the virtual time the game took it.
record::match recorded_match(const run_input &input, const std::vector<long> &key_waits) {
    record::match played;
    played.clock_value = *input.time_value;
    const std::size_t taken = std::min(key_waits.size(), input.keys.size());
    for (std::size_t i = 0; i < taken; ++i) {
        played.keys.push_back({key_waits[i], static_cast<unsigned char>(input.keys[i])});
    }
    return played;
}

int run(const pc::harness_options &options) {
    run_input input;
    std::string error;
    if (!read_input(options, input, error)) {
        return fail(error);
    }
    std::optional<std::string> recorded;
    if (options.replay_path) {
        recorded = read_file(*options.replay_path);
        if (!recorded) {
            return fail("cannot read trace " + *options.replay_path + ": " + system_reason());
        }
    }
    if (options.snap_dir && !pc::prepare_snapshot_directory(*options.snap_dir, error)) {
        return fail(error);
    }
    if (options.record_path && !can_create(*options.record_path)) {
        return fail("cannot write match file " + *options.record_path + ": " + system_reason());
    }
    output_file trace;
    if (options.trace_path && !trace.open(*options.trace_path)) {
        return fail("cannot write trace file " + *options.trace_path + ": " + system_reason());
    }
    output_file screenshot;
    if (options.screenshot_path && !screenshot.open(*options.screenshot_path)) {
        return fail("cannot write screenshot " + *options.screenshot_path + ": " + system_reason());
    }
    output_file gif_file;
    pc::gif_movie movie;
    if (options.gif_path &&
        (!gif_file.open(*options.gif_path) || !movie.start(gif_file.get(), error))) {
        return fail("cannot write GIF " + *options.gif_path + ": " +
                    (error.empty() ? system_reason() : error));
    }
    if (options.trace_path) {
        pc::trace_to_file(trace.get());
    }

    if (recorded) {
        pc::reset_machine();
        if (!pc::replay_trace(std::string_view(*recorded), &error)) {
            return fail(*options.replay_path + ": " + error);
        }
    } else {
        pc::headless_backend machine(input.keys, input.time_value);
        std::optional<pc::snapshot_series> snaps;
        if (options.snap_dir) {
            snaps.emplace(*options.snap_dir);
        }
        std::vector<long> key_waits;
        const auto show = [&] {
            std::string reason;
            if (options.gif_path && !movie.show(pc::screen(), machine.elapsed_ms(), reason)) {
                throw snapshot_failed{"GIF: " + reason};
            }
        };
        machine.on_key_wait([&] {
            std::string reason;
            if (snaps && !snaps->take(reason)) {
                throw snapshot_failed{reason};
            }
            show();
            // The virtual clock runs on to the moment the next key is typed.
            const std::size_t next = key_waits.size();
            long typed_ms = machine.elapsed_ms() + input.key_gap_ms;
            if (next < input.key_times_ms.size()) {
                typed_ms = std::max(typed_ms, input.key_times_ms[next]);
            }
            if (next < input.keys.size() && typed_ms > machine.elapsed_ms()) {
                machine.wait(static_cast<int>(typed_ms - machine.elapsed_ms()));
            }
            key_waits.push_back(machine.elapsed_ms());
        });
        machine.on_time_wait(show);
        try {
            pc::run_headless([] { GameMain(); }, machine);
        } catch (const snapshot_failed &failure) {
            pc::trace_off();
            pc::use_backend(nullptr);
            return fail("cannot write snapshot: " + failure.reason);
        }
        if (options.gif_path && (!movie.finish(machine.elapsed_ms(), error) || !gif_file.close())) {
            return fail("cannot write GIF " + *options.gif_path + ": " +
                        (error.empty() ? system_reason() : error));
        }
        if (options.record_path &&
            !record::save_match(*options.record_path, recorded_match(input, key_waits), error)) {
            return fail(error);
        }
    }

    pc::trace_off();
    if (!trace.close()) {
        return fail("cannot write trace file " + trace.path() + ": " + system_reason());
    }
    if (screenshot.get() != nullptr) {
        if (!pc::write_png(screenshot.get(), pc::screen(), error) || !screenshot.close()) {
            return fail("cannot write screenshot " + screenshot.path() + ": " +
                        (error.empty() ? system_reason() : error));
        }
    }
    return 0;
}

} // namespace

int main(int argc, char **argv) {
    const std::vector<std::string> arguments(argv + 1, argv + argc);
    pc::harness_options options;
    std::string error;
    if (!pc::parse_options(arguments, options, error)) {
        return fail(error + " (see --help)");
    }
    if (options.help) {
        std::fputs(pc::harness_usage(), stdout);
        return 0;
    }
    return run(options);
}
