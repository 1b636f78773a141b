// skyhurlers-headless: runs the game with scripted keys and a virtual clock,
// writing its trace and pictures of the screen, or replays a recorded trace.
#include "game/main.h"
#include "harness/options.h"
#include "harness/png.h"
#include "harness/replay.h"
#include "harness/snapshots.h"
#include "platform/backend.h"
#include "platform/framebuffer.h"
#include "platform/headless/backend.h"
#include "platform/headless/script_keys.h"
#include "platform/run.h"
#include "platform/trace.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <optional>
#include <string>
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

int run(const harness::harness_options &options) {
    std::string keys;
    std::string error;
    if (options.keys) {
        harness::decode_keys(*options.keys, keys, error);
    } else if (options.keys_file) {
        const std::optional<std::string> bytes = read_file(*options.keys_file);
        if (!bytes) {
            return fail("cannot read key file " + *options.keys_file + ": " + system_reason());
        }
        keys = *bytes;
    }
    std::optional<std::string> recorded;
    if (options.replay_path) {
        recorded = read_file(*options.replay_path);
        if (!recorded) {
            return fail("cannot read trace " + *options.replay_path + ": " + system_reason());
        }
    }
    if (options.snap_dir && !harness::prepare_snapshot_directory(*options.snap_dir, error)) {
        return fail(error);
    }
    output_file trace;
    if (options.trace_path && !trace.open(*options.trace_path)) {
        return fail("cannot write trace file " + *options.trace_path + ": " + system_reason());
    }
    output_file screenshot;
    if (options.screenshot_path && !screenshot.open(*options.screenshot_path)) {
        return fail("cannot write screenshot " + *options.screenshot_path + ": " + system_reason());
    }
    if (options.trace_path) {
        pc::trace_to_file(trace.get());
    }

    if (recorded) {
        pc::reset_machine();
        if (!harness::replay_trace(std::string_view(*recorded), &error)) {
            return fail(*options.replay_path + ": " + error);
        }
    } else {
        pc::headless::script_keys script(keys);
        pc::headless::backend machine(script, options.time_value);
        std::optional<harness::snapshot_series> snaps;
        if (options.snap_dir) {
            snaps.emplace(*options.snap_dir);
            machine.on_key_wait([&snaps] {
                std::string reason;
                if (!snaps->take(reason)) {
                    throw snapshot_failed{reason};
                }
            });
        }
        try {
            pc::run(machine, [] { GameMain(); });
        } catch (const snapshot_failed &failure) {
            pc::trace_off();
            return fail("cannot write snapshot: " + failure.reason);
        }
    }

    pc::trace_off();
    if (!trace.close()) {
        return fail("cannot write trace file " + trace.path() + ": " + system_reason());
    }
    if (screenshot.get() != nullptr) {
        if (!harness::write_png(screenshot.get(), pc::screen(), error) || !screenshot.close()) {
            return fail("cannot write screenshot " + screenshot.path() + ": " +
                        (error.empty() ? system_reason() : error));
        }
    }
    return 0;
}

} // namespace

int main(int argc, char **argv) {
    const std::vector<std::string> arguments(argv + 1, argv + argc);
    harness::harness_options options;
    std::string error;
    if (!harness::parse_options(arguments, options, error)) {
        return fail(error + " (see --help)");
    }
    if (options.help) {
        std::fputs(harness::harness_usage().c_str(), stdout);
        return 0;
    }
    return run(options);
}
