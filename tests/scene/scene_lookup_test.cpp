// Lookups by name and id: ASCII case folding only, first match in file
// order, and the object-camera-light order of node search.
#include <gtest/gtest.h>

#include "scene_fixtures.h"

namespace orv {
namespace {

Scene lookupScene() {
    Scene scene;
    scene.objects.push_back(test::dummy(1, "FLARE01"));
    scene.objects.push_back(test::dummy(2, "flare01"));
    scene.objects.push_back(test::dummy(3, "Lamp\t"));
    scene.objects.push_back(test::dummy(7, "\xC4rm"));   // a byte beyond ASCII
    scene.objects.push_back(test::dummy(3, "Duplicate id"));
    scene.cameras.push_back(test::camera(7, "Cam", kNoId));  // shares an object's id
    scene.cameras.push_back(test::camera(8, "Cam2", kNoId));
    scene.lights.push_back(test::light(8, "Omni", 0, kNoId));  // shares a camera's id
    scene.lights.push_back(test::light(9, "Spot", 1, kNoId));
    scene.materials.push_back(test::material(4, kNoId, kNoId, kNoId));
    scene.materials.push_back(test::material(4, 1, kNoId, kNoId));
    scene.textures.push_back(test::texture(5, "a.jpg"));
    scene.textures.push_back(test::texture(5, "b.jpg"));
    return scene;
}

TEST(SceneLookup, FindObjectByName) {
    Scene scene = lookupScene();
    struct Case {
        const char* name;
        int expected;  // object index, -1 for none
    };
    const Case cases[] = {
        {"FLARE01", 0}, {"flare01", 0}, {"Flare01", 0},  // first of two case variants
        {"Lamp\t", 2},  {"LAMP\t", 2},  {"Lamp", -1},    // the tab is part of the name
        {"Lamp\t ", -1}, {"FLARE0", -1}, {"FLARE011", -1},
        {"\xC4rm", 3},  {"\xE4rm", -1},                  // only ASCII letters fold
        {"", -1},       {"Nothing", -1},
    };
    for (const Case& c : cases) {
        SceneObject* found = findObjectByName(&scene, c.name);
        EXPECT_EQ(found, c.expected < 0 ? nullptr : &scene.objects[c.expected]) << '"' << c.name << '"';
    }
    EXPECT_EQ(findObjectByName(&scene, nullptr), nullptr);
    EXPECT_EQ(findObjectByName(nullptr, "FLARE01"), nullptr);
}

TEST(SceneLookup, FindById) {
    Scene scene = lookupScene();
    EXPECT_EQ(findObjectById(&scene, 3), &scene.objects[2]);  // first of two
    EXPECT_EQ(findObjectById(&scene, 8), nullptr);            // a camera: objects only
    EXPECT_EQ(findObjectById(&scene, 99), nullptr);

    struct Case {
        uint32_t id;
        TransformSample* expected;
    };
    const Case nodes[] = {
        {7, &scene.objects[3].transform},  // object before camera
        {8, &scene.cameras[1].transform},  // camera before light
        {9, &scene.lights[1].transform},
        {99, nullptr},
        {kNoId, nullptr},
    };
    for (const Case& c : nodes) EXPECT_EQ(findNodeTransform(&scene, c.id), c.expected) << c.id;

    EXPECT_EQ(findMaterial(&scene, 4), &scene.materials[0]);
    EXPECT_EQ(findMaterial(&scene, 5), nullptr);
    EXPECT_EQ(findTexture(&scene, 5), &scene.textures[0]);
    EXPECT_EQ(findTexture(&scene, kNoId), nullptr);
    EXPECT_EQ(findNodeTransform(nullptr, 7), nullptr);
}

}  // namespace
}  // namespace orv
