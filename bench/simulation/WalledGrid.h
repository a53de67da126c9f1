#pragma once

#include <cstdint>
#include <random>
#include <string>
#include <utility>
#include <vector>

namespace ZephBench
{
// A level-sized ground: 600 x 500 cells cut into rooms of 40 x 40 by walls one cell thick, each
// wall pierced by a door seven cells wide (three walkable beside the walls' two-cell margins) at a random place. Rooms
// are floored with one of five grounds, so that some rooms meet others of the same ground through their doors.
struct WalledGrid
{
    static constexpr int kWidth = 600;
    static constexpr int kHeight = 500;
    static constexpr int kRoom = 40;
    static constexpr int kDoor = 7;

    WalledGrid() : ground(size_t(kWidth) * kHeight)
    {
        std::mt19937 random(41);
        for (int z = 0; z < kHeight; ++z)
            for (int x = 0; x < kWidth; ++x)
            {
                const bool wall = x % kRoom == kRoom - 1 || z % kRoom == kRoom - 1;
                ground[size_t(z) * kWidth + size_t(x)] = wall ? 0 : 1 + (x / kRoom + 3 * (z / kRoom)) % 5;
            }
        std::uniform_int_distribution<int> door(1, kRoom - 9);
        for (int z = 0; z < kHeight; z += kRoom)
            for (int x = 0; x < kWidth; x += kRoom)
            {
                // The room's east and south walls.
                const int east = x + kRoom - 1, south = z + kRoom - 1;
                const int eastDoor = z + door(random), southDoor = x + door(random);
                for (int d = 0; d < kDoor; ++d)
                {
                    if (east < kWidth && eastDoor + d < kHeight)
                        ground[size_t(eastDoor + d) * kWidth + size_t(east)] = GroundAt(east - 1, eastDoor + d);
                    if (south < kHeight && southDoor + d < kWidth)
                        ground[size_t(south) * kWidth + size_t(southDoor + d)] = GroundAt(southDoor + d, south - 1);
                }
            }
    }

    bool IsWall(int x, int z) const { return GroundAt(x, z) == 0; }
    uint8_t GroundAt(int x, int z) const { return ground[size_t(z) * kWidth + size_t(x)]; }
    static std::string GroundName(uint8_t ground)
    {
        return ground == 0 ? "BrickWall" : "Floor" + std::to_string(ground);
    }

    // Pairs of open cells, one in the westmost rooms and one in the eastmost, for long searches.
    std::vector<std::pair<std::pair<int, int>, std::pair<int, int>>> FarPairs(int count) const
    {
        std::mt19937 random(4955);
        std::uniform_int_distribution<int> west(0, kRoom * 2), east(kWidth - kRoom * 2, kWidth - 1),
            row(0, kHeight - 1);
        std::vector<std::pair<std::pair<int, int>, std::pair<int, int>>> pairs;
        while (int(pairs.size()) < count)
        {
            const std::pair<int, int> from(west(random), row(random)), to(east(random), row(random));
            if (!IsWall(from.first, from.second) && !IsWall(to.first, to.second))
                pairs.push_back({from, to});
        }
        return pairs;
    }

    // 0 for a wall, else the room's ground.
    std::vector<uint8_t> ground;
};
} // namespace ZephBench
