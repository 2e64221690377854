#include "scenes/common.h"
#include "scenes/scenes.h"
namespace orv::scenegen {
BakedScene buildKuja(TextureSink&) {
    SceneBuilder sb("kuja.sol", 800);
    int t = sb.marker("Camera01.Target");
    int c = sb.camera("Camera01", {}, t);
    sb.place(c, {0, 0, 100});
    return sb.bake();
}
}  // namespace orv::scenegen
