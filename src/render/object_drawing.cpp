/*
 * Turns one object's visible triangles into device draw calls, a group at a time. drawObject
 * brings the frustum planes into model space, drops the object if its first root box is outside,
 * then for each group of the pass resets the scratch, locks the shared vertex buffer and calls
 * collectVisibleTriangles, whose Emitter walks the octree and writes compacted vertices and 16-bit
 * indices. Scratch and planes are file-wide, so two draws must not overlap. Blending, depth-write
 * and culling states changed for a group go back to fixed values after its draw, because the next
 * group relies on them.
 */
#include "render/object_drawing.h"

#include <cmath>
#include <cstring>

#include "gfx/colour_byte.h"
#include "gfx/d3dx.h"
#include "gfx/device.h"
#include "gfx/renderer.h"
#include "render/frustum.h"
#include "scene/scene_pose.h"
#include "scene/octree.h"
#include "scene/scene.h"

namespace orv {

namespace {

EmitScratch gScratch;
// Rebuilt by each drawObject call that gets past its early checks, and valid for that object
// alone.
FrustumPlanes gPlanes;

// The working state for emitting one group. It owns nothing: vertices go to the locked buffer,
// indices to the group and the vertex count to the scratch, so it must not outlive the lock.
struct Emitter {
    TriangleGroup& group;
    const SceneVertex* vertices;
    int32_t vertexCount;
    TextureMode mode;
    SceneVertex* buffer;
    const D3DXMATRIX& worldView;
    EmitScratch& scratch;

    void emitTriangle(const uint32_t* triangle) {
        // The loader keeps every index inside the object and at or above the
        // group's first index; a stray one is skipped rather than trusted.
        for (int k = 0; k < 3; ++k) {
            // Widened to 64 bits so that an index below the base turns negative instead of
            // wrapping to a large unsigned value. All three corners are checked before one is
            // written, so a rejected triangle leaves no partial entry in the index list.
            const int64_t local = static_cast<int64_t>(triangle[k]) - group.vertexBase;
            if (local < 0 || local >= kVertexRemapSize || triangle[k] >= static_cast<uint32_t>(vertexCount))
                return;
        }
        for (int k = 0; k < 3; ++k) {
            const uint32_t index = triangle[k];
            // The slot maps a source vertex to its place in the buffer, with 0xFFFF for not yet
            // emitted. With base 100, index 105 uses slot 5; its first use copies the vertex, and
            // later triangles reuse the number. At most 50000 vertices are emitted, so a real
            // number cannot reach 0xFFFF.
            uint16_t& slot = scratch.vertexRemap[index - static_cast<uint32_t>(group.vertexBase)];
            if (slot == 0xFFFF) {
                slot = static_cast<uint16_t>(scratch.emittedVertexCount);
                SceneVertex& out = buffer[scratch.emittedVertexCount];
                out = vertices[index];
                // Works on the copy in the buffer, so the scene's own vertices keep their second
                // pair.
                generateSecondPair(out);
                ++scratch.emittedVertexCount;
            }
            group.drawIndices[group.drawIndexCount++] = slot;
        }
    }

    void generateSecondPair(SceneVertex& v) const {
        if (mode == TextureReflection || mode == TextureBaseReflection) {
            // With w at 0, translation does not affect the normal.
            const D3DXVECTOR4 normal{v.nx, v.ny, v.nz, 0.0f};
            D3DXVECTOR4 viewNormal;
            D3DXVec4Transform(&viewNormal, &normal, &worldView);
            const float length = std::sqrt(viewNormal.x * viewNormal.x + viewNormal.y * viewNormal.y +
                                           viewNormal.z * viewNormal.z + viewNormal.w * viewNormal.w);
            // The world matrix may scale, so the length is divided out again. A zero normal yields
            // 0 here and lands on the map's centre, (0.5, 0.5), as does a normal along the view
            // axis; x = 1 gives tu1 = 0 and x = -1 gives tu1 = 1.
            const float x = length > 0.0f ? viewNormal.x / length : 0.0f;
            const float y = length > 0.0f ? viewNormal.y / length : 0.0f;
            v.tu1 = 0.5f - 0.5f * x;
            v.tv1 = 0.5f - 0.5f * y;
        } else if (mode == TextureDetail || mode == TextureBaseDetail) {
            v.tu1 = 4.0f * v.tu0;
            v.tv1 = 4.0f * v.tv0;
        }
    }

    // Needs no box tests: child boxes lie within their parent's box, so once a node is inside all
    // planes its whole subtree is too.
    void emitSubtree(const OctreeNode& node) {
        for (int32_t t = 0; t < node.triangleCount; ++t) emitTriangle(&node.triangles[3 * static_cast<size_t>(t)]);
        for (const auto& child : node.children)
            if (child) emitSubtree(*child);
    }

    void walk(const OctreeNode& node, const FrustumPlanes& planes) {
        // These triangles fit no single child box, so there is no tighter box to test and they go
        // out whenever the node is reached.
        for (int32_t t = 0; t < node.triangleCount; ++t) emitTriangle(&node.triangles[3 * static_cast<size_t>(t)]);
        for (const auto& child : node.children) {
            if (!child) continue;
            switch (classifyBox(planes, *child)) {
                case BoxInside: emitSubtree(*child); break;
                case BoxCrossing: walk(*child, planes); break;
                case BoxOutside: break;
            }
        }
    }
};

uint32_t textureFactor(float amount) {
    // The same byte fills all four channels, so 0x80 becomes 0x80808080. The stage 1 blend
    // operation reads the alpha one.
    const uint32_t a = colourByte(amount);
    return (a << 24) | (a << 16) | (a << 8) | a;
}

IDirectDrawSurface7* deviceTexture(const SceneTexture* texture) {
    return texture ? texture->texture : nullptr;
}

}  // namespace

TextureMode textureModeOf(const SceneMaterial& m) {
    const bool base = m.baseTexture != nullptr;
    int mode = base ? TextureBase : TexturePlain;
    if (m.reflectionMap) mode = base ? TextureBaseReflection : TextureReflection;
    // Tested last, so a detail map wins over a reflection map: a material with base, reflection
    // and detail gives TextureBaseDetail.
    if (m.detailMap) mode = base ? TextureBaseDetail : TextureDetail;
    return static_cast<TextureMode>(mode);
}

void collectVisibleTriangles(TriangleGroup& group, const SceneVertex* vertices, int32_t vertexCount,
                             TextureMode mode, SceneVertex* buffer, const D3DXMATRIX& worldView,
                             const FrustumPlanes& planes, EmitScratch& scratch) {
    // Allocated once for the case where every triangle is visible, then reused each frame. The
    // tree holds each triangle once and no more than triangleCount of them, so the list fits; code
    // that raises triangleCount later must also drop this array.
    if (!group.drawIndices)
        group.drawIndices = std::make_unique<uint16_t[]>(static_cast<size_t>(group.triangleCount) * 3);
    // Cleared before the octree test, so a group without a tree ends with an empty list and
    // drawObject skips it instead of drawing old indices.
    group.drawIndexCount = 0;
    if (!group.octree) return;
    Emitter emitter{group, vertices, vertexCount, mode, buffer, worldView, scratch};
    switch (classifyBox(planes, *group.octree)) {
        case BoxInside: emitter.emitSubtree(*group.octree); break;
        case BoxCrossing: emitter.walk(*group.octree, planes); break;
        case BoxOutside: break;
    }
}

void drawObject(Renderer& renderer, Scene& scene, int32_t objectIndex, DrawPass pass) {
    IDirect3DDevice7* device = renderer.device;
    if (objectIndex < 0 || objectIndex >= static_cast<int32_t>(scene.objects.size())) return;

    // A singular matrix has no inverse and D3DXMatrixInverse leaves its
    // output untouched: culling then works as if that matrix were identity.
    D3DXMATRIX view, inverseView;
    D3DXMatrixIdentity(&inverseView);
    device->GetTransform(D3DTRANSFORMSTATE_VIEW, &view);
    D3DXMatrixInverse(&inverseView, nullptr, &view);

    SceneObject& object = scene.objects[static_cast<size_t>(objectIndex)];
    if (object.vertexCount == 0 || object.visible == 0 || object.groups.empty()) return;

    D3DXMATRIX world, inverseWorld;
    D3DXMatrixIdentity(&inverseWorld);
    nodeWorldMatrix(&world, object.transform);
    D3DXMatrixInverse(&inverseWorld, nullptr, &world);
    buildFrustum(gPlanes, scene, inverseWorld, inverseView);

    // The whole object is judged by its first group's root box.
    const TriangleGroup& first = object.groups[0];
    if (!first.octree || classifyBox(gPlanes, *first.octree) == BoxOutside) return;

    device->SetTransform(D3DTRANSFORMSTATE_WORLD, &world);
    D3DXMATRIX worldView;
    D3DXMatrixMultiply(&worldView, &world, &view);
    ++scene.drawnObjects;

    for (TriangleGroup& group : object.groups) {
        const SceneMaterial* material = group.material;
        if (!material || group.triangleCount == 0 || group.triangles.empty()) continue;
        const bool translucent = material->opacity < 1.0f;
        // Skips groups that belong to the other pass. Opacity 1 is opaque and 0.99 translucent; in
        // the opaque pass the latter compares true with true and is skipped.
        if ((pass == OpaquePass) == translucent) continue;

        // Slots count from the group's first index, so a group far into an object with more than
        // 50000 vertices can still fit the remap table.
        group.vertexBase = static_cast<int32_t>(group.triangles[0]);
        const TextureMode mode = textureModeOf(*material);
        gScratch.emittedVertexCount = 0;
        // emitTriangle rejects indices at or past vertexCount and offsets past the table, so
        // clearing this many slots covers those it can use.
        const int32_t remapCount = object.vertexCount < kVertexRemapSize ? object.vertexCount : kVertexRemapSize;
        std::memset(gScratch.vertexRemap, 0xFF, sizeof(uint16_t) * static_cast<size_t>(remapCount));

        void* memory = nullptr;
        // The buffer is refilled from the start for each group, and the discard flag tells the
        // driver that the old contents are not needed. If the lock fails, the group is left out of
        // this frame.
        if (FAILED(renderer.mainVertexBuffer->Lock(DDLOCK_DISCARDCONTENTS, &memory, nullptr)) || !memory)
            continue;
        collectVisibleTriangles(group, object.vertices.data(), object.vertexCount, mode,
                                static_cast<SceneVertex*>(memory), worldView, gPlanes, gScratch);
        renderer.mainVertexBuffer->Unlock();
        // No device state has been changed for this group yet, so there is nothing to restore.
        if (group.drawIndexCount == 0) continue;

        if (mode == TextureBase || mode == TextureBaseReflection || mode == TextureBaseDetail)
            device->SetTexture(0, deviceTexture(material->baseTexture));
        if (mode != TexturePlain && mode != TextureBase) {
            const bool reflection = mode == TextureReflection || mode == TextureBaseReflection;
            device->SetTexture(1, deviceTexture(reflection ? material->reflectionMap : material->detailMap));
            // Blends the second map over the stage 0 result by the alpha of the texture factor,
            // using the second texture pair filled in during emission.
            device->SetTextureStageState(1, D3DTSS_COLOROP, D3DTOP_BLENDFACTORALPHA);
            device->SetTextureStageState(1, D3DTSS_TEXCOORDINDEX, 1);
            device->SetRenderState(D3DRENDERSTATE_TEXTUREFACTOR,
                                   textureFactor(reflection ? material->reflectionAmount : material->detailAmount));
        }

        D3DMATERIAL7 deviceMaterial{};
        // The diffuse alpha carries the opacity, which stage 0 selects as its alpha for
        // translucent groups, so the base texture's own alpha is ignored.
        deviceMaterial.diffuse = {material->diffuse[0], material->diffuse[1], material->diffuse[2], material->opacity};
        deviceMaterial.ambient = {material->ambient[0], material->ambient[1], material->ambient[2], material->opacity};
        deviceMaterial.specular = {material->specular[0], material->specular[1], material->specular[2], 0.0f};
        deviceMaterial.emissive = {0.0f, 0.0f, 0.0f, 0.0f};
        deviceMaterial.power = 0.0f;

        if (translucent) {
            device->SetRenderState(D3DRENDERSTATE_ALPHABLENDENABLE, 1);
            // Depth is still tested but not written, so a translucent surface does not hide others
            // drawn after it.
            device->SetRenderState(D3DRENDERSTATE_ZWRITEENABLE, 0);
            device->SetTextureStageState(0, D3DTSS_ALPHAOP, D3DTOP_SELECTARG1);
            device->SetTextureStageState(0, D3DTSS_ALPHAARG1, D3DTA_DIFFUSE);
            // At opacity 0.25 the normal blend gives a quarter of the new colour plus three
            // quarters of the old; the additive one keeps all of the old.
            device->SetRenderState(D3DRENDERSTATE_DESTBLEND,
                                   material->additive == 1 ? D3DBLEND_ONE : D3DBLEND_INVSRCALPHA);
            device->SetRenderState(D3DRENDERSTATE_SRCBLEND, D3DBLEND_SRCALPHA);
        }
        if (material->twoSided) device->SetRenderState(D3DRENDERSTATE_CULLMODE, D3DCULL_NONE);
        device->SetMaterial(&deviceMaterial);

        device->DrawIndexedPrimitiveVB(D3DPT_TRIANGLELIST, renderer.mainVertexBuffer, 0,
                                       static_cast<uint32_t>(gScratch.emittedVertexCount),
                                       group.drawIndices.get(), static_cast<uint32_t>(group.drawIndexCount), 0);
        scene.drawnPolygons += group.drawIndexCount / 3;
        scene.drawnVertices += gScratch.emittedVertexCount;

        device->SetTexture(0, nullptr);
        if (translucent) {
            device->SetRenderState(D3DRENDERSTATE_ALPHABLENDENABLE, 0);
            device->SetRenderState(D3DRENDERSTATE_ZWRITEENABLE, 1);
        }
        if (material->twoSided) device->SetRenderState(D3DRENDERSTATE_CULLMODE, D3DCULL_CCW);
        // Switching the colour operation off ends the texture cascade here, so a map still bound
        // to stage 1 has no effect on the next group.
        device->SetTextureStageState(1, D3DTSS_COLOROP, D3DTOP_DISABLE);
    }
}

}  // namespace orv
