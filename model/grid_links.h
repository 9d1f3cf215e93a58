// Topology of the 2D grid model: 20 states on 4 rows of 5, state 5(r-1)+c in
// row r and column c; 31 links numbered row by row, each row's four
// horizontal links first (to the right neighbour), then its five vertical
// links (to the state below).
#pragma once

#include <array>

namespace ivale {

constexpr int NUM_GRID_STATES = 20;
constexpr int NUM_GRID_LINKS = 31;
constexpr int GRID_ROWS = 4;
constexpr int GRID_COLUMNS = 5;

struct GridLink {
    int lower;   // state the forward rate Kn_on leaves
    int higher;  // state the backward rate Kn_off leaves
};

// gridLinks[n] for n = 1..31; entry 0 is unused.
constexpr std::array<GridLink, NUM_GRID_LINKS + 1> makeGridLinks() {
    std::array<GridLink, NUM_GRID_LINKS + 1> links{};
    int n = 1;
    for (int r = 1; r <= GRID_ROWS; ++r) {
        for (int c = 1; c <= 4; ++c, ++n) links[n] = {5 * (r - 1) + c, 5 * (r - 1) + c + 1};
        if (r < GRID_ROWS)
            for (int c = 1; c <= 5; ++c, ++n) links[n] = {5 * (r - 1) + c, 5 * r + c};
    }
    return links;
}
inline constexpr auto gridLinks = makeGridLinks();

// Link joining states a and b (either order), or 0 when they are not neighbours.
constexpr int gridLinkBetween(int a, int b) {
    for (int n = 1; n <= NUM_GRID_LINKS; ++n)
        if ((gridLinks[n].lower == a && gridLinks[n].higher == b) ||
            (gridLinks[n].lower == b && gridLinks[n].higher == a))
            return n;
    return 0;
}

static_assert(gridLinks[1].lower == 1 && gridLinks[1].higher == 2);
static_assert(gridLinks[5].lower == 1 && gridLinks[5].higher == 6);
static_assert(gridLinks[14].lower == 6 && gridLinks[14].higher == 11);
static_assert(gridLinks[27].lower == 15 && gridLinks[27].higher == 20);
static_assert(gridLinks[31].lower == 19 && gridLinks[31].higher == 20);

}  // namespace ivale
