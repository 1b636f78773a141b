// The ground profile of a fall: flat ends, a bounded random walk between them,
// and a shift that puts the lowest point on row 400.
#include "field/terrain.h"

namespace {

constexpr int FLAT_LEFT_END = 13;     // columns 0..13 hold the start row
constexpr int WALK_LAST_COLUMN = 625; // the walk writes columns 14..625
constexpr int BLOCK = 4;              // the slope changes every four columns
constexpr int BOTTOM_LIMIT = 399;
constexpr int TOP_LIMIT = 80;
constexpr int LOWEST_ROW = 400;

} // namespace

void SetGround(int16 *ground, int Ground) {
    int16 y = static_cast<int16>(Ground);
    for (int i = 0; i <= FLAT_LEFT_END; ++i) {
        ground[i] = y;
    }

    for (int c = FLAT_LEFT_END + 1; c <= WALK_LAST_COLUMN; c += BLOCK) {
        int16 step = static_cast<int16>(pc::rand() % 5 - 2);
        y = static_cast<int16>(y + step);
        // The limits are looked at only here, at a block start; inside a block
        // the walk runs on unchecked.
        if (y >= BOTTOM_LIMIT) {
            y = static_cast<int16>(y - step);
            step = -2;
        } else if (y <= TOP_LIMIT) {
            y = static_cast<int16>(y + step);
            step = 2;
        }
        ground[c] = y;
        // Four advances for four columns: the fourth lands on the next block's
        // start, which that block overwrites, but y keeps it.
        for (int k = 1; k <= BLOCK && c + k <= WALK_LAST_COLUMN; ++k) {
            y = static_cast<int16>(y + step);
            ground[c + k] = y;
        }
    }

    for (int i = WALK_LAST_COLUMN + 1; i < FIELD_WIDTH; ++i) {
        ground[i] = ground[WALK_LAST_COLUMN];
    }

    int16 minpos = 0;
    for (int i = 0; i < FIELD_WIDTH; ++i) {
        if (ground[i] >= ground[minpos]) {
            minpos = static_cast<int16>(i);
        }
    }
    const int16 lowerfactor = static_cast<int16>(LOWEST_ROW - ground[minpos]);
    for (int i = 0; i < FIELD_WIDTH; ++i) {
        ground[i] = static_cast<int16>(ground[i] + lowerfactor);
    }
}
