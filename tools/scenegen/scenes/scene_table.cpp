// The scene list with the timeline parts that show each scene: camera,
// first scene frame and length in frames.
#include "scenes/scenes.h"

namespace orv::scenegen {

const std::vector<SceneEntry>& sceneTable() {
    static const std::vector<SceneEntry> table = {
        {"kimble.sol", buildKimble, {{0, 0, 650}}},
        {"kuja.sol", buildKuja, {{0, 0, 590}}},
        {"hall.sol", buildHall, {{2, 0, 360}, {0, 0, 364}}},
        {"car.sol", buildCar, {{3, 170, 84}, {0, 0, 98}, {1, 75, 187}, {2, 200, 182}}},
        {"closer.sol", buildCloser, {{0, 0, 554}}},
        {"slerssii.sol", buildSlerssii, {{0, 0, 184}, {1, 50, 185}}},
        {"hallintaa.sol", buildHallintaa, {{0, 0, 187}}},
        {"poks.sol", buildPoks, {{0, 5, 184}}},
        {"lamppu.sol", buildLamppu, {{0, 0, 191}, {1, 191, 557}}},
        {"holo.sol", buildHolo, {{0, 0, 353}}},
    };
    return table;
}

}  // namespace orv::scenegen
