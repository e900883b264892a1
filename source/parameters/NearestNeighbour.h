#pragma once

#include <cmath>

// Of the normalised values within `reach` float steps either side of `start`, the one
// whose value, by distanceAt, lands nearest what is wanted. Ties keep the earlier one:
// `start`, then the steps towards 0, then those towards 1. Converting a value to its
// normalised form rounds twice, so the answer can sit a few steps from the nearest value
// a parameter holds; the processor restoring a state and the render tool setting a
// parameter both correct it this way.
template <typename DistanceAt>
float nearestAmongNeighbours (float start, int reach, DistanceAt&& distanceAt)
{
    auto best = start;
    auto bestDistance = distanceAt (start);

    for (const auto towards : { 0.0f, 1.0f })
    {
        auto neighbour = start;

        for (int step = 0; step < reach; ++step)
        {
            neighbour = std::nextafter (neighbour, towards);

            if (const auto distance = distanceAt (neighbour); distance < bestDistance)
            {
                best = neighbour;
                bestDistance = distance;
            }
        }
    }

    return best;
}
