// Flood fill: a scanline fill with an explicit stack of runs, so that a fill of
// the whole screen costs a few passes over it and never deepens the call stack.
#include "raster.h"

#include <algorithm>
#include <cstring>
#include <vector>

namespace pc {

namespace {

// A filled run of one row whose neighbouring rows are still to be scanned, with
// the run it was found from: on row y + source_offset (0 for the seed's run).
struct pending_run {
    int y;
    int left;
    int right;
    int source_offset;
    int source_left;
    int source_right;
};

// Storage kept from one fill to the next. Runs are always filled whole, so a
// run is marked as filled at its left end only, with the number of the fill;
// the marks need clearing only when that number comes round again.
struct fill_scratch {
    std::vector<pending_run> pending;
    std::vector<std::uint8_t> filled_marks;
    std::uint8_t generation = 0;

    void start() {
        pending.clear();
        if (filled_marks.empty()) {
            filled_marks.assign(static_cast<std::size_t>(SCREEN_WIDTH) * SCREEN_HEIGHT, 0);
        }
        if (++generation == 0) {
            std::fill(filled_marks.begin(), filled_marks.end(), std::uint8_t{0});
            generation = 1;
        }
    }
    std::uint8_t &mark(int x, int y) {
        return filled_marks[static_cast<std::size_t>(y) * SCREEN_WIDTH + x];
    }
};

// The first x in from .. end - 1 whose pixel is not `value`, or end; eight at a time.
int first_other_than(const std::uint8_t *row, int from, int end, std::uint8_t value) {
    const std::uint64_t all_value = 0x0101010101010101ull * value;
    int x = from;
    for (; x + 8 <= end; x += 8) {
        std::uint64_t eight;
        std::memcpy(&eight, row + x, sizeof eight);
        if (eight != all_value) {
            break;
        }
    }
    while (x < end && row[x] == value) {
        ++x;
    }
    return x;
}

// The last x of the run of non-border pixels that holds x.
int run_end(const std::uint8_t *row, int x, std::uint8_t border) {
    const void *found = std::memchr(row + x, border, static_cast<std::size_t>(SCREEN_WIDTH - x));
    return found == nullptr ? SCREEN_WIDTH - 1
                            : static_cast<int>(static_cast<const std::uint8_t *>(found) - row) - 1;
}

int run_start(const std::uint8_t *row, int x, std::uint8_t border) {
    while (x > 0 && row[x - 1] != border) {
        --x;
    }
    return x;
}

class filler {
  public:
    filler(framebuffer &fb, fill_scratch &scratch, std::uint8_t border, std::uint8_t fill)
        : fb_(fb), scratch_(scratch), border_(border), fill_(fill) {}

    void fill_run(int y, int left, int right, int source_y, int source_left, int source_right) {
        scratch_.mark(left, y) = scratch_.generation;
        std::memset(fb_.row(y) + left, fill_, static_cast<std::size_t>(right - left + 1));
        scratch_.pending.push_back({y, left, right, source_y - y, source_left, source_right});
    }

    // Fills every unfilled run of row y that touches columns from .. to, each
    // found from the run `source` of the neighbouring row.
    void scan(int y, int from, int to, const pending_run &source) {
        if (y < 0 || y >= SCREEN_HEIGHT || from > to) {
            return;
        }
        const std::uint8_t *row = fb_.row(y);
        int x = from;
        while (x <= to) {
            x = first_other_than(row, x, to + 1, border_);
            if (x > to) {
                return;
            }
            const int left = x == from ? run_start(row, x, border_) : x;
            const int right = run_end(row, x, border_);
            if (scratch_.mark(left, y) != scratch_.generation) {
                fill_run(y, left, right, source.y, source.left, source.right);
            }
            x = right + 2;
        }
    }

    void run() {
        while (!scratch_.pending.empty()) {
            const pending_run run = scratch_.pending.back();
            scratch_.pending.pop_back();
            if (run.source_offset == 0) {
                scan(run.y - 1, run.left, run.right, run);
                scan(run.y + 1, run.left, run.right, run);
                continue;
            }
            // Away from the row it came from, the whole width; back toward it
            // only beyond that row's run, which is filled already.
            scan(run.y - run.source_offset, run.left, run.right, run);
            const int back = run.y + run.source_offset;
            scan(back, run.left, std::min(run.right, run.source_left - 1), run);
            scan(back, std::max(run.left, run.source_right + 1), run.right, run);
        }
    }

  private:
    framebuffer &fb_;
    fill_scratch &scratch_;
    std::uint8_t border_;
    std::uint8_t fill_;
};

} // namespace

void flood_fill(framebuffer &fb, int x, int y, std::uint8_t border, std::uint8_t fill) {
    fb.mark_all(); // a fill can reach any row
    if (x < 0 || x >= SCREEN_WIDTH || y < 0 || y >= SCREEN_HEIGHT || fb.at(x, y) == border) {
        return;
    }
    static fill_scratch scratch;
    scratch.start();
    filler region(fb, scratch, border, fill);
    const std::uint8_t *row = fb.row(y);
    region.fill_run(y, run_start(row, x, border), run_end(row, x, border), y, 0, -1);
    region.run();
}

} // namespace pc
