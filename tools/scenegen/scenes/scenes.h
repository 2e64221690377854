// The ten scenes of the demo, one builder each, in the driver's scene-list
// order, with the timeline parts that show them (for previews).
#pragma once

#include <string>
#include <vector>

#include "kit/scene_builder.h"
#include "kit/texture_out.h"

namespace orv::scenegen {

// Where a scene puts the pictures it paints for itself (names start with
// the scene's name).
struct TextureSink {
    std::string dir;
    std::string previewDir;  // when set, a PNG copy goes there for viewing
    bool ok = true;
    void jpeg(const std::string& name, const Canvas& c, int quality = 90, bool progressive = false);
};

BakedScene buildKimble(TextureSink& out);
BakedScene buildKuja(TextureSink& out);
BakedScene buildHall(TextureSink& out);
BakedScene buildCar(TextureSink& out);
BakedScene buildCloser(TextureSink& out);
BakedScene buildSlerssii(TextureSink& out);
BakedScene buildHallintaa(TextureSink& out);
BakedScene buildPoks(TextureSink& out);
BakedScene buildLamppu(TextureSink& out);
BakedScene buildHolo(TextureSink& out);

struct ScenePart {
    int camera, startFrame, length;
};

struct SceneEntry {
    const char* fileName;
    BakedScene (*build)(TextureSink&);
    std::vector<ScenePart> parts;  // the timeline parts that show it
};

const std::vector<SceneEntry>& sceneTable();

}  // namespace orv::scenegen
