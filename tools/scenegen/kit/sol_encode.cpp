// Baked scene to engine records; see sol_encode.h.
#include "kit/sol_encode.h"

#include "scene/scene_writer.h"

namespace orv::scenegen {

namespace {
// Copies a BakedScene into the engine's Scene records and serialises them through writeScene.
// toSceneRecords goes list by list and keeps the order and ids that bake() assigned, since nodes,
// materials and textures refer to one another by those numbers. The engine records carry explicit
// counts beside their vectors, so each count is set only after its vector is filled. Indices and
// ids are passed on without being checked.
TransformSample toSample(const Pose& p) {
    TransformSample t;
    t.position[0] = p.pos.x;
    t.position[1] = p.pos.y;
    t.position[2] = p.pos.z;
    t.rotation[0] = p.rot.x;
    t.rotation[1] = p.rot.y;
    t.rotation[2] = p.rot.z;
    t.rotation[3] = p.rot.w;
    return t;
}
// Handle 0 is a valid texture, so only negative values mean none: -1 becomes kNoId and 3 stays 3.
uint32_t slot(int handle) { return handle < 0 ? kNoId : static_cast<uint32_t>(handle); }
}  // namespace

Scene toSceneRecords(const BakedScene& b) {
    Scene s;
    s.frameCount = b.frameCount;
    s.ambient[0] = b.ambient.x;
    s.ambient[1] = b.ambient.y;
    s.ambient[2] = b.ambient.z;
    for (const auto& o : b.objects) {
        SceneObject so;
        so.id = o.id;
        so.name = o.name;
        so.transform = toSample(o.pose);
        for (const auto& v : o.verts) {
            SceneVertex sv;
            sv.x = v.p.x; sv.y = v.p.y; sv.z = v.p.z;
            sv.nx = v.n.x; sv.ny = v.n.y; sv.nz = v.n.z;
            // tv0 is the picture's row coordinate (0 at the top), as the
            // loader gives it back.
            sv.tu0 = v.uv.x; sv.tv0 = v.uv.y;
            so.vertices.push_back(sv);
        }
        for (const auto& [mat, tris] : o.groups) {
            TriangleGroup g;
            g.materialId = mat;
            // Flattens the corners into one index list: {0, 1, 2} and {0, 2, 3} become 0, 1, 2, 0,
            // 2, 3. The order must be kept, because bake() has put the group's smallest index
            // first.
            for (const auto& t : tris) g.triangles.insert(g.triangles.end(), {t.a, t.b, t.c});
            // Counts triangles, not indices: 2 for a list of six indices.
            g.triangleCount = static_cast<int32_t>(tris.size());
            so.groups.push_back(std::move(g));
        }
        // Both counts have to be taken before so is moved into the scene below.
        so.vertexCount = static_cast<int32_t>(so.vertices.size());
        so.groupCount = static_cast<int32_t>(so.groups.size());
        s.objects.push_back(std::move(so));
    }
    for (const auto& c : b.cameras) {
        SceneCamera sc;
        sc.id = c.id;
        sc.targetId = c.targetId;
        sc.name = c.name;
        sc.fieldOfView = c.desc.fieldOfView;
        sc.nearClip = c.desc.nearClip;
        sc.farClip = c.desc.farClip;
        sc.transform = toSample(c.pose);
        s.cameras.push_back(std::move(sc));
    }
    for (const auto& l : b.lights) {
        SceneLight sl;
        sl.id = l.id;
        sl.targetId = l.targetId;
        sl.name = l.name;
        // The enum's numeric value goes into the record, so renumbering LightKind would change the
        // meaning of the files.
        sl.kind = static_cast<int32_t>(l.desc.kind);
        sl.colour[0] = l.desc.colour.x;
        sl.colour[1] = l.desc.colour.y;
        sl.colour[2] = l.desc.colour.z;
        sl.multiplier = l.desc.multiplier;
        // LightDesc has no attenuation settings, so all lights get the same two values here.
        sl.attenuated = 0;
        sl.range = 200;
        sl.hotspot = l.desc.hotspot;
        sl.falloff = l.desc.falloff;
        sl.transform = toSample(l.pose);
        s.lights.push_back(std::move(sl));
    }
    for (const auto& m : b.materials) {
        SceneMaterial sm;
        sm.id = m.id;
        // MaterialDesc has no field for this slot, so it is marked empty for every material.
        sm.slotIds[kSlot1] = kNoId;
        sm.slotIds[kSlotBase] = slot(m.desc.baseTexture);
        sm.slotIds[kSlotDetail] = slot(m.desc.detailMap);
        sm.slotIds[kSlotReflection] = slot(m.desc.reflectionMap);
        // The two tables pair up by position, so a colour added or moved in one needs the same
        // change in the other.
        const Vec3* cols[3] = {&m.desc.ambient, &m.desc.diffuse, &m.desc.specular};
        float* outs[3] = {sm.ambient, sm.diffuse, sm.specular};
        for (int k = 0; k < 3; ++k) {
            outs[k][0] = cols[k]->x;
            outs[k][1] = cols[k]->y;
            outs[k][2] = cols[k]->z;
        }
        sm.twoSided = m.desc.twoSided ? 1 : 0;
        sm.reflectionAmount = m.desc.reflectionAmount;
        sm.detailAmount = m.desc.detailAmount;
        sm.opacity = m.desc.opacity;
        // Passed on as the number 1 or 2, not as a flag: turning it into 0 or 1 like twoSided
        // would change its meaning.
        sm.additive = m.desc.additive;
        s.materials.push_back(sm);
    }
    for (size_t i = 0; i < b.textures.size(); ++i) {
        SceneTexture t;
        // The id has to equal the index, because the material slots above store texture handles,
        // which are indices into this list.
        t.id = static_cast<uint32_t>(i);
        t.fileName = b.textures[i];
        s.textures.push_back(std::move(t));
    }
    for (const auto& t : b.tracks) {
        AnimationTrack at;
        at.nodeId = t.nodeId;
        for (const auto& p : t.samples) at.samples.push_back(toSample(p));
        // For tracks made by bake() this equals the scene's frameCount, one sample per frame.
        at.sampleCount = static_cast<int32_t>(at.samples.size());
        s.tracks.push_back(std::move(at));
    }
    s.objectCount = static_cast<int32_t>(s.objects.size());
    s.cameraCount = static_cast<int32_t>(s.cameras.size());
    s.lightCount = static_cast<int32_t>(s.lights.size());
    s.materialCount = static_cast<int32_t>(s.materials.size());
    s.textureCount = static_cast<int32_t>(s.textures.size());
    s.trackCount = static_cast<int32_t>(s.tracks.size());
    return s;
}

std::vector<uint8_t> encodeSol(const BakedScene& baked) { return writeScene(toSceneRecords(baked)); }

}  // namespace orv::scenegen
